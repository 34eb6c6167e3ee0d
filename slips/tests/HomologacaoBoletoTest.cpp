// The slip homologation check on the demo database: an account in
// homologation records its set-up as the key; a homologated one compares
// every slip's set-up with it, records each difference and refuses the slip;
// the key's count of values, line breaks and layout versions.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <variant>
#include <string>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_Rel_DivergenciaHomologacao.h"
#include "slips/U_ValidacaoHomologacaoBoleto.h"
#include "platform/print/Render.h"
#include "common/forms/U_Preview.h"

namespace {

// Drives slip generation, key comparison and the divergence report against the demo database, then
// reads the resulting rows back with SQL. One path runs the whole form for title 33004, with the
// two desktop steps replaced by a check that the slip file exists. The other fills the record
// returned by HomologacaoBoleto() by hand and calls the comparison or recording functions
// directly. That record and the selection list live outside the fixture, so helpers and tests
// clear them around each use. Expected messages and modal forms are scripted before the call that
// raises them and verified after it.
class Boletos : public TF_eDocImpressaoBoleto {
protected:
    bool AbreArquivoBoleto(const std::string& c) override { return std::filesystem::exists(c); }
    bool ImprimeArquivoBoleto(const std::string& c) override { return std::filesystem::exists(c); }
};

class HomologacaoBoletoTest : public ::testing::Test {
protected:
    // Replaces whatever account 102 had with a single row, number 900, whose HOMOLOGADO is NULL
    // and which holds no key. The first slip therefore takes the recording path, and the tests can
    // address the row by its fixed number.
    void SetUp() override {
        Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 102");
        Exec("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE, "
             "ID_ESPECIE_COBRANCA, HOMOLOGADO) VALUES (900, 102, 4, NULL)");
    }
    void TearDown() override { rtl::SetClock(nullptr); }
    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql) { return banco_.Valor(sql); }
    int64_t Conta(const std::string& sql) { return Valor(sql).AsInt64(); }
    // Counts stored slips of the one title that Gera uses. The count grows by one per accepted
    // run, so an unchanged value after a refusal shows that nothing was kept.
    int64_t Slips() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 33004"); }
    // Generates the slip of title 33004 (Bradesco, account 102, species 4) from the title screen.
    void Gera() {
        // The selection list outlives the form, so it is emptied before the title is added;
        // otherwise a second call in the same test would add to the earlier selection.
        LimpaClausulaIn(10);
        InsereClausulaIn(10, rtl::Variant(33004.0));
        Boletos f;
        f.ImpressaoBoletoPelaTelaTituloReceber = true;
        f.Imprimir = 0;
        // The result is dropped: a refusal for a divergence arrives as an rtl::Exception, which
        // passes through to the test, and success is judged by the stored rows.
        f.GerarBoleto("M", "I", 0, rtl::EncodeDate(2026, 12, 18), "", true, false, false);
    }
    // Returns each row as label, old value, new value and title number, all as text. Sorting by
    // label makes the result independent of the order in which the differences were written, so
    // tests can compare whole lists.
    std::vector<std::vector<std::string>> Divergencias() {
        std::vector<std::vector<std::string>> linhas;
        auto st = banco_.Host().Prepare(
            "SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO, TO_CHAR(SEQUENCIAL_TITULO_RECEBER) FROM "
            "KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO ORDER BY CAMPO_ALTERADO");
        while (st->Step())
            linhas.push_back({st->Column(0).AsString(), st->Column(1).AsString(), st->Column(2).AsString(),
                              st->Column(3).AsString()});
        return linhas;
    }

    // The divergences of a check of title 33004 (account 102, species 4) on this connection.
    static void RegistraDivergencias(const std::vector<std::array<const char*, 3>>& linhas) {
        ApagaDivergenciasHomologacao();
        // GravaDivergenciaHomologacao receives only the label and the two values; account, species
        // and title have to be in this record before the loop. The record is cleared afterwards,
        // while the rows stay for the test to read.
        THomologacaoBoleto& r = HomologacaoBoleto();
        r.sequencial_conta_corrente = 102;
        r.Id_especie_cobranca = 4;
        r.Sequencial_titulo_receber = 33004;
        for (const auto& [campo, antigo, novo] : linhas) GravaDivergenciaHomologacao(campo, antigo, novo);
        LimpaHomologacaoBoleto();
    }

    testes::BancoTeste banco_{"JOAO", true};
    // Declared before scope_, which holds a reference to it: members are built in this order and
    // destroyed in reverse, so the scope is gone before the script.
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

// Walks row 900 through its states in one sequence, each step relying on the one before: key
// recorded, same set-up accepted, changed wallet refused, changed minimum value refused. The slip
// count goes 1, 2, 2, 2.
TEST_F(HomologacaoBoletoTest, InHomologationTheKeyIsRecordedThenCompared) {
    // company 1's minimum slip value and its fee below it
    Exec("UPDATE KORVA_VEN.PARAMETROS SET VALOR_MINIMO_BOLETO = 50, TAXA_ADICIONAL = 2.5 WHERE CODIGO_EMPRESA = 1");
    script_.Message("ATENÇÃO! Conta Corrente em Homologação!");
    Gera();
    script_.Verify();
    EXPECT_EQ(Slips(), 1);
    EXPECT_EQ(Valor("SELECT HOMOLOGADO FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 900").AsString(), "0");
    EXPECT_EQ(Valor("SELECT VERSAO_CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 900").AsInt64(), 1);
    EXPECT_EQ(Valor("SELECT USUARIO_CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 900").AsString(),
              UsuarioBanco());
    const std::string chave =
        Valor("SELECT CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 900").AsString();
    // The column holds the key encrypted, so it is decrypted before being split at the bars.
    // Indexes here start at 0, so valores[8] is the ninth value.
    const rtl::TStringList valores = SeparaTexto(CriptografaTexto("D", chave, ""), "|");
    ASSERT_EQ(valores.Count(), 58);
    EXPECT_EQ(valores[8], "09");  // the wallet
    EXPECT_EQ(valores[3], "50");  // the minimum slip value
    EXPECT_EQ(valores[5], "2,5");  // the fee below it, as the field shows it
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_HOMOLOGACAO WHERE TIPO = 'B' AND "
                    "SEQUENCIAL_TITULO_RECEBER = 33004 AND SEQUENCIAL_CONTA_CORRENTE = 102 AND ID_ESPECIE_COBRANCA = 4"),
              1);

    // Homologated, the same set-up: no divergence, the slip is stored.
    Exec("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = '1' WHERE ID_HOMOLOGACAO_BOLETO = 900");
    Gera();
    EXPECT_EQ(Slips(), 2);
    EXPECT_TRUE(Divergencias().empty());
    EXPECT_FALSE(ExisteDivergenciaHomologacao());

    // The wallet changed: one divergence, the slip is refused and nothing stored.
    Exec("UPDATE KORVA_FIN.CARTEIRA SET CARTEIRA = '19' WHERE ID_CARTEIRA = 3303");
    // Caught by hand rather than with EXPECT_THROW because the exact text shown to the user is
    // checked too.
    try {
        Gera();
        ADD_FAILURE() << "not refused";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!");
    }
    EXPECT_EQ(Slips(), 2);
    // The row is still readable after the exception, so the refusal does not take the recorded
    // difference with it.
    EXPECT_EQ(Divergencias(), (std::vector<std::vector<std::string>>{{"Carteira", "09", "19", "33004"}}));
    EXPECT_TRUE(ExisteDivergenciaHomologacao());
    // The key stays as homologated.
    EXPECT_EQ(Valor("SELECT CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 900").AsString(),
              chave);

    // The company's minimum slip value is part of the homologated set-up too.
    Exec("UPDATE KORVA_FIN.CARTEIRA SET CARTEIRA = '09' WHERE ID_CARTEIRA = 3303");
    Exec("UPDATE KORVA_VEN.PARAMETROS SET VALOR_MINIMO_BOLETO = 80 WHERE CODIGO_EMPRESA = 1");
    EXPECT_THROW(Gera(), rtl::Exception);
    EXPECT_EQ(Slips(), 2);
    // Only one row is expected: the wallet is back to 09, and the Carteira row of the previous
    // refusal was cleared by this new check.
    EXPECT_EQ(Divergencias(), (std::vector<std::vector<std::string>>{{"Valor Mínimo Boleto", "50", "80", "33004"}}));
}

// A key of 58 values, the n-th (1-based) replaced.
std::string Chave(int n = 0, const std::string& valor = "") {
    std::string c;
    // Builds v1|v2|...|v58. With n = 0 no position matches and the key stays plain; Chave(9, "19")
    // gives ...|v8|19|v10|..., changing the value labelled Carteira.
    for (int i = 1; i <= 58; ++i) c += (i > 1 ? "|" : "") + (i == n ? valor : "v" + std::to_string(i));
    return c;
}

// Runs the comparison without generating slips. A count difference is reported as the last 0-based
// index of each key: a bar inside value 43 makes 59 pieces, hence 57 against 58, and an empty key
// gives -1 against 57. In that case the single count row replaces any value-by-value rows. A
// stored version of 2 yields no divergence even though the ninth value differs.
TEST_F(HomologacaoBoletoTest, ComparingKeys) {
    struct Caso {
        const char* nome;
        std::string guardada;  // plain; "" stores an empty key
        std::string versao;
        std::string atual;
        std::vector<std::vector<std::string>> divergencias;
        bool mensagem;  // the count message
    } casos[] = {
        {"same", Chave(), "1", Chave(), {}, false},
        {"line breaks", Chave(43, "linha\r\num"), "1", Chave(43, "linhaum"), {}, false},
        {"observation with a bar", Chave(), "1", Chave(43, "a|b"),
         {{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE", "57", "58", "7"}}, true},
        {"empty stored key", "", "1", Chave(), {{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE", "-1", "57", "7"}},
         true},
        {"another layout", Chave(), "2", Chave(9, "19"), {}, false},
        {"two values", Chave(9, "09"), "1", Chave(9, "19").replace(0, 2, "x1"),
         {{"Carteira", "09", "19", "7"}, {"Número Documento", "v1", "x1", "7"}}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ApagaDivergenciasHomologacao();
        // Clears what the previous case left in the shared record before the fields of this one
        // are set.
        LimpaHomologacaoBoleto();
        THomologacaoBoleto& r = HomologacaoBoleto();
        r.Chave_boleto = caso.guardada.empty() ? std::string() : CriptografaTexto("E", caso.guardada, "");
        r.Versao_chave_boleto = caso.versao;
        r.Sequencial_titulo_receber = 7;
        r.sequencial_conta_corrente = 102;
        r.Id_especie_cobranca = 4;
        if (caso.mensagem) script_.Message("Houve Alteração na quantidade de registro que compõem a chave de homologação!");
        // The function returns true when it found a divergence, not when the keys match.
        EXPECT_EQ(ComparaChaveHomologacao(caso.atual), !caso.divergencias.empty());
        script_.Verify();
        EXPECT_EQ(Divergencias(), caso.divergencias);
    }
    LimpaHomologacaoBoleto();
}

TEST_F(HomologacaoBoletoTest, TheKeyHas58LabelledPositions) {
    EXPECT_EQ(RotulosHomologacao().size(), 58u);
    EXPECT_EQ(RotulosHomologacao()[8], "Carteira");
    EXPECT_EQ(RotulosHomologacao()[57], "Exibir Aviso de Término da Faixa");
}

TEST_F(HomologacaoBoletoTest, TheReportListsTheDivergencesByLabel) {
    RegistraDivergencias({{"Multa", "2", "3"},
                          {"Carteira", "09", "19"},
                          {"Local Pagamento", "Pagável em qualquer banco", "Somente no Bradesco"}});
    EXPECT_TRUE(ExisteDivergenciaHomologacao());

    // The current company's logo goes on the report, read once per report form.
    const rtl::Blob logo = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00,
                            0x00, 0xb5, 0x1c, 0x0c, 0x02, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
                            0xda, 0x63, 0x64, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00, 0x02, 0x30, 0x81, 0xd0, 0x2f,
                            0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    banco_.Database1().ExecSQL("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {rtl::Variant(1)});
    Exec("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :1 WHERE CODIGO_EMPRESA = 1", {rtl::Variant::FromBlob(logo)});
    // Collects the pictures drawn on the first page, in drawing order, so one comparison checks
    // both their number and their bytes.
    auto imagens = [](const print::TDocument& d) {
        std::vector<rtl::Blob> v;
        for (const print::TDrawOp& op : d.Pages.at(0).Ops)
            if (const auto* imagem = std::get_if<print::TImageOp>(&op)) v.push_back(imagem->Picture);
        return v;
    };

    auto relatorio = ui::MakeOwned<TF_Rel_DivergenciaHomologacao>("F_Rel_DivergenciaHomologacao");
    const print::TDocument doc = relatorio->GeraRelatorio();
    ASSERT_EQ(doc.Pages.size(), 1u);
    EXPECT_EQ(imagens(doc), std::vector<rtl::Blob>{logo});
    Exec("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = NULL WHERE CODIGO_EMPRESA = 1");
    // The column is already NULL, yet the same form still prints the logo it read for the first
    // report. The new form on the next line reads the column again and prints none.
    EXPECT_EQ(imagens(relatorio->GeraRelatorio()), std::vector<rtl::Blob>{logo});
    EXPECT_TRUE(imagens(ui::MakeOwned<TF_Rel_DivergenciaHomologacao>("F_Rel_Sem_Logo")->GeraRelatorio()).empty());
    const std::string texto = print::PageText(doc.Pages[0]);
    EXPECT_NE(texto.find("Divergências Homologação Boleto"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Usuário: " + UsuarioBanco()), std::string::npos) << texto;
    const size_t carteira = texto.find("Carteira"), local = texto.find("Local Pagamento"), multa = texto.find("Multa");
    // Checking multa alone is enough: npos is the largest size_t, so a missing Carteira or Local
    // Pagamento fails one of the two order checks below. The rows were inserted with Multa first,
    // so the order comes from the report.
    ASSERT_NE(multa, std::string::npos) << texto;
    EXPECT_LT(carteira, local);
    EXPECT_LT(local, multa);
    EXPECT_NE(texto.find("Somente no Bradesco"), std::string::npos);
    EXPECT_FALSE(relatorio->Q_DivergenciaHomologacaoBoleto->Active());
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::string pdf = (std::filesystem::temp_directory_path() / ("divergencias-" + std::to_string(::getpid()) + ".pdf")).string();
    print::SavePdf(doc, pdf);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    std::filesystem::remove(pdf);

    int paginas = 0;
    // The handler runs while the preview is open, inside the print call below; it reads the page
    // count and then leaves through the exit button.
    script_.Modal("F_Preview", [&](ui::TFormDriver& d) {
        paginas = static_cast<TF_Preview&>(d.Form()).PageCount();
        d.Click("B_Sair");
    });
    relatorio->Pr_ImprimeDivergenciaHomologacao();
    script_.Verify();
    EXPECT_EQ(paginas, 1);
    EXPECT_FALSE(relatorio->Q_DivergenciaHomologacaoBoleto->Active());
}

// Another workstation's check clears and writes only its own rows.
TEST_F(HomologacaoBoletoTest, DivergenceRowsArePrivateToEachConnection) {
    RegistraDivergencias({{"Carteira", "09", "19"}});

    db::OpenOptions opcoes;
    opcoes.user = "MARIA";
    auto outra = db::Connection::Open(banco_.Path(), opcoes);
    // Counts the rows as the second connection sees them; -1 would mean the query gave no row,
    // which cannot be mistaken for a real count.
    auto contaOutra = [&outra] {
        auto st = outra->Prepare("SELECT COUNT(*) FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
        return st->Step() ? st->Column(0).AsInt64() : -1;
    };
    EXPECT_EQ(contaOutra(), 0);
    outra->Execute("DELETE FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
    outra->Execute("INSERT INTO KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
                   "SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) "
                   "VALUES (101, 3, 33005, 'Multa', '2', '3')");
    EXPECT_EQ(contaOutra(), 1);
    // The other connection's unfiltered DELETE and its own Multa row have left this connection's
    // Carteira row as it was.
    EXPECT_EQ(Divergencias(), (std::vector<std::vector<std::string>>{{"Carteira", "09", "19", "33004"}}));
    EXPECT_TRUE(ExisteDivergenciaHomologacao());
    ApagaDivergenciasHomologacao();
    EXPECT_FALSE(ExisteDivergenciaHomologacao());
    // The reverse direction: clearing through the application's function on the first connection
    // leaves the other one's row in place.
    EXPECT_EQ(contaOutra(), 1);
}

}  // namespace
