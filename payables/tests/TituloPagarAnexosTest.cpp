// The attached files of a payable title on the demo database (18/12/2026):
// the entry form's rules, the bytes stored with the row, the private copies
// a click opens and the entry note's attachments and due dates.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/routines/U_Arquivos.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "payables/tests/TelaTituloPagar.h"

namespace {

namespace fs = std::filesystem;
using rtl::Variant;

// Plays the attachment windows without a desktop: answers to dialogs and messages are queued on a
// script before the click that raises them, and the opener that would launch a file is swapped for
// one that records the path. The fixture keeps a scratch folder for source files and reads stored
// bytes back with SQL, so a test can compare what the screen did with what the database and the
// disk hold. The editor works on the list's own query, so the title has to be listed and current
// before its attachments page is shown.
std::string Le(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class AnexosTeste : public testes::TelaTituloPagar {
protected:
    AnexosTeste() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        pasta_ = fs::path(PastaTemporaria()) / ("anexos-teste-" + std::to_string(::getpid()));
        fs::create_directories(pasta_);
        // the desktop opener only records what it was asked to open
        abridor_ = AbridorArquivoArmazenado;
        AbridorArquivoArmazenado = [this](const std::string& a) {
            abertos_.push_back(a);
            return true;
        };
    }
    ~AnexosTeste() override {
        // The recorder captures this fixture, so the saved opener goes back before abertos_ is
        // destroyed; a later open would otherwise write into a dead object.
        AbridorArquivoArmazenado = abridor_;
        // Also covers a test that stopped at a failed ASSERT before it deleted its copies, which
        // lie outside pasta_ and would survive the next call.
        ApagaArquivosArmazenados();
        fs::remove_all(pasta_);
    }
    // Hands the editor the list's query as its main table, so that handlers called directly by a
    // test act on the row the list has current.
    TF_Titulo_Pagar_Detalhe& Editor() {
        TF_Titulo_Pagar_Detalhe& e = *Lista().F_Titulo_Pagar_Detalhe;
        e.MainTable = Lista().Q_TituloPagar.get();
        return e;
    }
    fs::path Arquivo(const std::string& nome, const std::string& conteudo) {
        const fs::path p = pasta_ / nome;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is handed to a dialog.
        std::ofstream(p, std::ios::binary) << conteudo;
        return p;
    }
    // A NULL column comes back as "(null)", which keeps a row stored without a file apart from one
    // holding zero bytes and reads clearly in a failed comparison.
    std::string Bytes(int id) {
        const Variant v = Valor("SELECT ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = " +
                                std::to_string(id));
        if (v.IsNull()) return "(null)";
        const rtl::Blob& b = v.AsBlob();
        return std::string(b.begin(), b.end());
    }
    // Counts in the table and not in the editor's query, so only stored rows are seen. The demo
    // title already has a file, hence the comparisons with a starting count.
    int Anexos() {
        return Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 80001")
            .AsInteger();
    }
    fs::path pasta_;
    std::vector<std::string> abertos_;
    // The opener that was in force before the test; the variable it came from is shared by the
    // whole process.
    std::function<bool(const std::string&)> abridor_;
};

TEST_F(AnexosTeste, EntryRulesAndTheBytesStoredWithTheRow) {
    EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& e = Editor();
    e.tabAnexosShow(nullptr);
    const int antes = Anexos();
    // The length is given because a plain C string would end at the first NUL. The 18 bytes are 8
    // for "%PDF-1.4", the NUL, 7 for "binario", the 0xFF and the literal's own terminator, so any
    // step that treated the file as text would show up in the byte comparison.
    const fs::path nota = Arquivo("nota.pdf", std::string("%PDF-1.4\0binario\xff", 18));
    // The lambda runs while B_AdicionaAnexosClick holds the modal form open, so the whole dialogue
    // is queued before that call. It tries three saves: without a file, with a file but no
    // description, and with both. The first two must leave the form visible.
    script_.Modal("F_Titulo_Pagar_Detalhe_Anexos", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(d.Form());
        script_.Message("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.");
        d.Click("B_Grava");
        EXPECT_TRUE(f.Visible());
        script_.OpenFile(nota.string());
        d.Click("B_Anexo");
        // The dialog returned a full path, but the row keeps the file name without its folder.
        EXPECT_EQ(f.MainTable->FieldByName("NOME_ARQUIVO").AsString(), "nota.pdf");
        script_.Message("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.");
        d.Click("B_Grava");
        EXPECT_TRUE(f.Visible());
        f.MainTable->FieldByName("DESCRICAO").SetValue(Variant("Nota fiscal"));
        d.Click("B_Grava");
    });
    e.B_AdicionaAnexosClick(nullptr);
    script_.Verify();
    ASSERT_EQ(Anexos(), antes + 1);
    // The row just stored is picked as the one with the highest id, so this relies on new ids
    // being above those of the demo data.
    const int id = Valor("SELECT MAX(ID_TITULO_PAGAR_ANEXOS) FROM KORVA_FIN.TITULO_PAGAR_ANEXOS").AsInteger();
    EXPECT_EQ(Bytes(id), Le(nota));
    EXPECT_TRUE(e.B_ModificaAnexos->Enabled());

    // a new description keeps the stored bytes
    ASSERT_TRUE(e.Q_TituloPagarAnexos->Locate("ID_TITULO_PAGAR_ANEXOS", Variant(id)));
    script_.Modal("F_Titulo_Pagar_Detalhe_Anexos", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(d.Form());
        f.MainTable->FieldByName("DESCRICAO").SetValue(Variant("Nota fiscal de entrada"));
        d.Click("B_Grava");
    });
    e.B_ModificaAnexosClick(nullptr);
    script_.Verify();
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = " +
                    std::to_string(id)).AsString(),
              "Nota fiscal de entrada");
    EXPECT_EQ(Bytes(id), Le(nota));

    // a file that cannot be read stores no row and keeps the form open
    const fs::path sumido = pasta_ / "sumido.pdf";
    // The path is chosen but the file was never created. The choice itself raises nothing; the
    // refusal is expected at the save. The form then still holds unsaved changes, so leaving it
    // asks, and No drops them.
    script_.Modal("F_Titulo_Pagar_Detalhe_Anexos", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(d.Form());
        script_.OpenFile(sumido.string());
        d.Click("B_Anexo");
        f.MainTable->FieldByName("DESCRICAO").SetValue(Variant("Sumido"));
        script_.Message("O arquivo não foi encontrado!");
        d.Click("B_Grava");
        EXPECT_TRUE(f.Visible());
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    e.B_AdicionaAnexosClick(nullptr);
    script_.Verify();
    EXPECT_EQ(Anexos(), antes + 1);

    // deleted with the question
    ASSERT_TRUE(e.Q_TituloPagarAnexos->Locate("ID_TITULO_PAGAR_ANEXOS", Variant(id)));
    script_.Message("Deseja excluir registro?", ui::mrYes);
    e.B_ExcluiAnexosClick(nullptr);
    script_.Verify();
    EXPECT_EQ(Anexos(), antes);
}

TEST_F(AnexosTeste, OpeningWritesAPrivateCopyPerClick) {
    // Both rows are written by SQL so that NOME_ARQUIVO can carry folder parts, one with slashes
    // and one climbing upwards with backslashes. The entry form above kept only the file name.
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, "
        "NOME_ARQUIVO, ARQUIVO) VALUES (29901, 80001, 'Nota', 'docs/2026/nota.pdf', :1)",
        {Variant::FromBlob(rtl::Blob{'%', 'P', 'D', 'F'})});
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, "
        "NOME_ARQUIVO, ARQUIVO) VALUES (29902, 80001, 'Script', '..\\\\..\\\\run.sh', :1)",
        {Variant::FromBlob(rtl::Blob{'r', 'm'})});
    EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& e = Editor();
    e.tabAnexosShow(nullptr);
    ASSERT_TRUE(e.Q_TituloPagarAnexos->Locate("ID_TITULO_PAGAR_ANEXOS", Variant(29901)));
    // Two clicks on one row must give two paths, so that opening again does not write over a copy
    // another program may still be using.
    e.cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(nullptr);
    e.cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(nullptr);
    ASSERT_EQ(abertos_.size(), 2u);
    EXPECT_NE(abertos_[0], abertos_[1]);
    for (const std::string& a : abertos_) {
        SCOPED_TRACE(a);
        const fs::path p(a);
        // only the last component, in a folder of its own inside the private folder
        EXPECT_EQ(p.parent_path().parent_path(), fs::path(PastaTemporaria()));
        EXPECT_EQ(p.filename(), "nota.pdf");
        EXPECT_EQ(Le(p), "%PDF");
        struct stat st {};
        ASSERT_EQ(::stat(a.c_str(), &st), 0);
        // The mask 0111 selects the execute bits of owner, group and others; a result of 0 means
        // that none of the three is set.
        EXPECT_EQ(st.st_mode & 0111, 0u);
    }
    // a runnable kind is saved, not opened, and the user told where
    ASSERT_TRUE(e.Q_TituloPagarAnexos->Locate("ID_TITULO_PAGAR_ANEXOS", Variant(29902)));
    script_.Message("não será aberto: é um programa.");
    e.cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(nullptr);
    script_.Verify();
    // Still the two paths from the earlier clicks, so the opener was not called for run.sh.
    EXPECT_EQ(abertos_.size(), 2u);
    // the copies go with the library
    ApagaArquivosArmazenados();
    for (const std::string& a : abertos_) EXPECT_FALSE(fs::exists(a)) << a;
}

TEST_F(AnexosTeste, EntryNoteAttachmentsAndDueDates) {
    // note 29900 with one title split in two due dates, a plain title of its own and one attachment each
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL) VALUES (29900, 1, 2, '29900', SYSDATE, SYSDATE, 1000)");
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL) VALUES (29901, 1, 2, '29901', SYSDATE, SYSDATE, 100)");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 29900, ORIGEM = 'M' WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    Sql("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (ID_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, "
        "DATA_VENCIMENTO, VALOR) VALUES (29900, 29900, 80001, SYSDATE, 500)");
    Sql("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (ID_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, "
        "DATA_VENCIMENTO, VALOR) VALUES (29901, 29900, 80001, SYSDATE + 30, 500)");
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, "
        "NOME_ARQUIVO) VALUES (29900, 29900, 'XML', 'nota.xml')");

    auto vencimentos = ui::MakeOwned<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>("F_Vencimentos");
    // The note number has to be in place before FormShow, which is called directly here to load
    // the rows without putting the window on screen.
    vencimentos->pb_Sequencial_Nota_Entrada = 29900;
    vencimentos->FormShow(nullptr);
    db::TQuery& v = *vencimentos->Q_VencimentosNotaEntrada;
    ASSERT_EQ(v.RecordCount(), 1);  // the split title once
    EXPECT_EQ(v.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger(), 80001);
    EXPECT_EQ(v.FieldByName("ORIGEM").AsString(), "Notas de Entradas");

    auto anexos = ui::MakeOwned<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>("F_Anexos_Nota");
    db::TQuery& a = *anexos->Q_NotaEntradaAnexos;
    a.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Variant(29900));
    a.Open();
    // the note's own file and the demo file of its split title
    ASSERT_EQ(a.RecordCount(), 2);
    EXPECT_EQ(a.FieldByName("ORIGEM").AsString(), "Nota Entrada");
    a.Next();
    EXPECT_EQ(a.FieldByName("ORIGEM").AsString(), "Título - AB-100");
    a.Close();

    // the editor's buttons: a note without attachments is told so
    EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& e = Editor();
    // Loads the note linked to the title, 29900 by the UPDATE above, after which the attachments
    // button must be on.
    e.AbreNotaEntrada();
    ASSERT_FALSE(e.Q_NotaEntrada->IsEmpty());
    EXPECT_TRUE(e.B_AnexosNotaEntrada->Enabled());
    script_.Modal("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada", [&](ui::TFormDriver& d) { d.Close(); });
    e.B_AnexosNotaEntradaClick(nullptr);
    script_.Verify();
    // Both tables are emptied because the window lists files from both: with only the note's rows
    // gone, the title's own file would remain and the message would not come.
    Sql("DELETE FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS");
    Sql("DELETE FROM KORVA_FIN.TITULO_PAGAR_ANEXOS");
    script_.Message("ATENÇÃO! A Nota Fiscal selecionada não possue anexos.");
    e.B_AnexosNotaEntradaClick(nullptr);
    script_.Verify();
    script_.Modal("F_Titulo_Pagar_Vencimentos_Notas_Entrada", [&](ui::TFormDriver& d) { d.Close(); });
    e.SpeedButton6Click(nullptr);
    script_.Verify();
}

}  // namespace
