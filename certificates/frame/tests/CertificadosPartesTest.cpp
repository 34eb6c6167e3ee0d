// The certificates that print the memo and the order's certificate
// observation in pieces: Antrevo (pieces of 126 while text is left, then
// "Temp.: "), Antrevo Para (three pieces of 126 and the temperature, on
// RDprint2) and Pirendo (three lines of 86 on its own 94-column page, the
// billing date), on the demo loads: order 59101 (company 6, 20 lines, no
// billing date) and 59102 (company 2, billing on the 15th); invoices of the 16th.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo_Para.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Pirendo.h"
#include "platform/rtl/DateTime.h"

namespace {

using certificados::TPerfilCertificado;

// A text of n characters that shows where each character came from: "a".."z" by tens.
std::string Texto(int n) {
    // Blocks of ten equal letters make an offset readable: counting from 0, character 86 is an "i"
    // (86 / 10 = 8) and character 252 a "z". After 260 characters the letters start again at "a".
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + (i / 10) % 26);
    return s;
}

// Runs one of the three exports on a prepared screen and reads back the log of the component the
// job was opened on. The table tests call SetUp at the start of a case and Fecha at its end, on
// top of the calls GoogleTest makes itself, so SetUp and TearDown can both run twice in a row and
// must stand it.
class CertificadoPecas : public CertificadoFixture {
protected:
    void SetUp() override {
        CertificadoFixture::SetUp();
        // The exports join this column to the memo. With it cleared, the observation is exactly
        // what a test types and the piece lengths can be counted from Memo1 alone. A test that
        // wants an order observation has to set it after SetUp.
        conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = NULL");
    }
    // The job opened on the profile's component, as the host opens it, and the export called.
    void Roda(const TPerfilCertificado& perfil, const std::vector<int64_t>& pedidos, void (*exporta)(hostscreens::TF_CertificadoInspecao* const*)) {
        // Stored first, because Log, ComponenteEm and Fecha choose the component through it.
        perfil_ = &perfil;
        hostscreens::PreparaCertificado(*tela_, pedidos, perfil.Desenho);
        certificados::PreparaPagina(perfil, *tela_);
        // The export prints into a job that is already open, so the job is opened here, after the
        // page was set; Fecha closes it.
        certificados::Componente(perfil, *tela_).Abrir();
        // The export takes the address of a form pointer, so the owner's raw pointer needs a named
        // variable that can be pointed at.
        hostscreens::TF_CertificadoInspecao* variavel = tela_.get();
        exporta(&variavel);
    }
    void Antrevo(const std::vector<int64_t>& pedidos) {
        Roda(certificados::PerfilCertificadoSanitarioAntrevo(), pedidos, ImprimeCertificadoSanitarioAntrevo);
    }
    void Para(const std::vector<int64_t>& pedidos) {
        Roda(certificados::PerfilCertificadoSanitarioAntrevoPara(), pedidos, ImprimeCertificadoSanitarioAntrevoPara);
    }
    void Pirendo(const std::vector<int64_t>& pedidos) {
        Roda(certificados::PerfilCertificadoSanitarioPirendo(), pedidos, ImprimeCertificadoSanitarioPirendo);
    }
    // Before Roda and after Fecha there is no profile and the log is that of RDprint1.
    const print::TRDprint& Log() const override {
        return perfil_ ? certificados::Componente(*perfil_, *tela_) : *tela_->RDprint1;
    }
    // An accepted call leaves Resultado empty. The check does not stop at the first refusal, so a
    // failing job lists all of them by row, column and text.
    void SemRecusas() const {
        for (const auto& c : Log().Chamadas()) EXPECT_EQ(c.Resultado, "") << c.Linha << ":" << c.Coluna << " " << c.Texto;
    }
    // The component a position's text was given to ("-" when none).
    std::string ComponenteEm(int pagina, int linha, int coluna) const {
        // When several texts were given to one position the last one decides. A single job log can
        // hold texts of both RDprint1 and RDprint2, which is why the component is looked up call
        // by call.
        std::string r = "-";
        for (const auto& c : Log().Chamadas())
            if (c.Operacao != "Novapagina" && c.Pagina == pagina && c.Linha == linha && c.Coluna == coluna)
                r = c.Componente;
        return r;
    }
    // The job is closed while perfil_ still names its component and the screen still exists; only
    // then may the profile be dropped and the fixture torn down.
    void Fecha() {
        if (perfil_) certificados::Componente(*perfil_, *tela_).Fechar();
        perfil_ = nullptr;
        TearDown();
    }
    void TearDown() override {
        perfil_ = nullptr;
        CertificadoFixture::TearDown();
    }
    // The profile of the latest Roda, not owned; null until then and again after Fecha.
    const TPerfilCertificado* perfil_ = nullptr;
};

TEST_F(CertificadoPecas, ConfereComOsArquivos) {
    // The memo lengths leave a short last piece: 200 = 126 + 74, 253 = 126 + 126 + 1 and 173 = 86
    // + 86 + 1. The item counts take the jobs over a page break.
    struct Caso {
        const char* nome;
        int itens;
        int observacao;  // characters typed in the memo
    } casos[] = {
        {"certificado_antrevo_11", 11, 200},
        {"certificado_antrevo_para_15", 15, 253},
        {"certificado_pirendo_9", 9, 173},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, c.itens);
        tela_->Memo1->SetText(Texto(c.observacao));
        tela_->edGrau1->SetText("-18");
        tela_->edGrau2->SetText("°C");
        tela_->edVias->SetText("2");
        tela_->edSerie->SetText("1");
        const std::string nome = c.nome;
        // "para" has to be looked for before falling back to Antrevo, because
        // "certificado_antrevo_para_15" names both.
        if (nome.find("para") != std::string::npos) Para({59101});
        else if (nome.find("pirendo") != std::string::npos) Pirendo({59101});
        else Antrevo({59101});
        SemRecusas();
        // The call log pins font and component of each call, the second file the pages as text.
        ComparaComArquivo(nome + ".chamadas", TextoChamadas(Log()));
        ComparaComArquivo(nome + ".txt", Junta(Log().TextoPaginas()));
        Fecha();
    }
}

// The item counts sit on both sides of the page limit: 10 rows fit one Antrevo page and 14 one
// Para page, and one more item opens a second page.
TEST_F(CertificadoPecas, AntrevoPaginasContinuaETotaisDeCadaPagina) {
    struct Caso {
        bool para;
        int itens;
        int paginas;
        std::vector<std::string> continua;
    } casos[] = {
        {false, 10, 1, {}},
        {false, 11, 2, {"1:24:124:CONTINUA..."}},
        {true, 14, 1, {}},
        {true, 15, 2, {"1:28:122:CONTINUA..."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.para) + " " + std::to_string(c.itens));
        SetUp();
        Itens(59101, c.itens);
        if (c.para) Para({59101});
        else Antrevo({59101});
        SemRecusas();
        EXPECT_EQ(Log().QuantidadePaginas(), c.paginas);
        EXPECT_EQ(Onde("CONTINUA"), c.continua);
        // These cases type no memo, yet a two-page job has one row of asterisks and a one-page job
        // none.
        EXPECT_EQ(Onde("*****").size(), c.paginas == 1 ? 0u : 1u);
        // the closing block holds the last page's rows alone
        const int linha = c.para ? 30 : 25, coluna = c.para ? 66 : 68;
        if (c.paginas == 2) {
            // One item over the limit leaves a single row on page 2. The query is not moved after
            // the export, so the row it was left on must be that item for the weights to agree.
            EXPECT_EQ(Em(2, linha, coluna),
                      certificados::FormataPeso(tela_->Q_Relatorio->FieldByName("PESO").AsFloat(), 15));
        }
        // Page 1 carries a weight of its own, not a zero kept back for the last page.
        EXPECT_NE(Em(1, linha, coluna), certificados::FormataPeso(0, 15));
        Fecha();
    }
}

// Antrevo prints as many pieces as the text needs and puts "Temp.: " on the next row. Para stops
// after three pieces, so 400 characters are cut at 3 * 126 = 378; its one-character memo prints no
// piece and no unlabelled temperature.
TEST_F(CertificadoPecas, PecasDaObservacaoETemperatura) {
    struct Caso {
        const char* nome;
        bool para;
        int caracteres;
        std::vector<std::string> pecas;  // "row:length" of each piece, in order
        size_t impressos;                // characters printed, from the first
        int linhaTemperatura;            // row of the temperature without label (0: none)
        int linhaTemp;                   // row of "Temp.: "
    } casos[] = {
        {"Antrevo 126", false, 126, {"19:126"}, 126, 0, 20},
        {"Antrevo 200", false, 200, {"19:126", "20:74"}, 200, 0, 21},
        {"Antrevo 1", false, 1, {"19:1"}, 1, 0, 20},
        {"Antrevo 127: o último sozinho", false, 127, {"19:126", "20:1"}, 127, 0, 21},
        {"Para 1", true, 1, {}, 0, 0, 19},
        {"Para 253", true, 253, {"19:126", "20:126", "21:1"}, 253, 22, 23},
        {"Para 400", true, 400, {"19:126", "20:126", "21:126"}, 378, 22, 23},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // Three items put the asterisks on row 18 of both forms, so the first piece falls on 19
        // and the rows in the table hold. Another item count would shift them all.
        Itens(59101, 3);
        const std::string texto = Texto(c.caracteres);
        tela_->Memo1->SetText(texto);
        tela_->edGrau1->SetText("5");
        tela_->edGrau2->SetText("C");
        if (c.para) Para({59101});
        else Antrevo({59101});
        const int coluna = c.para ? 4 : 6;
        EXPECT_EQ(Em(1, 18, coluna), std::string(73, '*'));
        std::vector<std::string> pecas;
        std::string impresso;
        // A piece is recognised by its column, a row below the asterisks and a text of nothing but
        // lower-case letters. That keeps out "5 C" and "Temp.: 5 C", which share the column.
        for (const auto& ch : Log().Chamadas())
            if (ch.Coluna == coluna && ch.Linha > 18 && !ch.Texto.empty() &&
                ch.Texto.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
                pecas.push_back(std::to_string(ch.Linha) + ":" + std::to_string(ch.Texto.size()));
                impresso += ch.Texto;
            }
        EXPECT_EQ(pecas, c.pecas);
        // no character twice, none skipped
        EXPECT_EQ(impresso, texto.substr(0, c.impressos));
        // Row 0 stands for "not printed": no call has that row, so Em answers "-".
        EXPECT_EQ(Em(1, c.linhaTemperatura, coluna), c.linhaTemperatura ? "5 C" : "-");
        EXPECT_EQ(Em(1, c.linhaTemp, coluna), "Temp.: 5 C");
        // The export works on the joined text without writing it back to the screen.
        EXPECT_EQ(tela_->Memo1->Text(), texto);
        Fecha();
    }
}

// Memo and order observation are joined with one blank. The order's own leading blank stays, which
// gives the two blanks in the expected text.
TEST_F(CertificadoPecas, ObservacaoDoPedidoAtualJuntaAoMemo) {
    conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = ' Manter congelado. '");
    Itens(59101, 2);
    tela_->Memo1->SetText("Carga lacrada.");
    Antrevo({59101});
    EXPECT_EQ(Em(1, 18, 6), "Carga lacrada.  Manter congelado.");  // the order's text keeps its blank
    EXPECT_EQ(tela_->Memo1->Text(), "Carga lacrada.");
    Fecha();
    // an empty memo: the order's observation alone
    SetUp();
    // Set again because SetUp has just cleared the column for the new case.
    conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'Manter congelado.'");
    Itens(59101, 2);
    Pirendo({59101});
    // Pirendo's items start on row 12, so two items put the asterisks on 14 and the observation on
    // 15.
    EXPECT_EQ(Em(1, 14, 3), std::string(90, '*'));
    EXPECT_EQ(Em(1, 15, 4), "Manter congelado.");
    Fecha();
}

// Shows which source wins for the shipper: the split edits when CheckBox2 is ticked, else a typed
// shipper, else the sender of the data. An edit holding blanks counts as empty.
TEST_F(CertificadoPecas, AntrevoRemetenteEmbarcadorEData) {
    struct Caso {
        const char* nome;
        bool para;
        bool dividido;
        const char* embarcadorDigitado;
        // 0 leaves the date edit alone, and the day is then the invoice's, the 16th.
        rtl::TDateTime data;
        std::string embarcador;  // at (29, 90) or (34, 88)
        const char* componenteEmbarcador;
        const char* dia;
    } casos[] = {
        {"edit de brancos: o remetente", false, false, "   ", 0, "", "RDprint1", "16"},
        {"edit preenchido", false, false, "EMBARCADOR DIGITADO", rtl::EncodeDate(2026, 12, 3), "EMBARCADOR DIGITADO",
         "RDprint1", "03"},
        {"dividido: pelo RDprint2", false, true, "", 0, "EMBARCADOR DIVIDIDO", "RDprint2", "16"},
        {"Para dividido", true, true, "", 0, "EMBARCADOR DIVIDIDO", "RDprint2", "16"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, 3);
        tela_->CheckBox2->SetChecked(c.dividido);
        // The split edits are filled in all cases, so the ones without the tick also prove that
        // their text is ignored.
        tela_->edtEmbarcador->SetText("EMBARCADOR DIVIDIDO");
        tela_->edtRemetente->SetText("REMETENTE DIVIDIDO");
        tela_->edit_embarcador->SetText(c.embarcadorDigitado);
        if (c.data > 0) tela_->edit_data_emissao->SetDate(c.data);
        if (c.para) Para({59101});
        else Antrevo({59101});
        SemRecusas();
        // Para's block lies five rows lower and two columns further left: (29, 90) becomes (34,
        // 88).
        const int d = c.para ? 5 : 0, col = c.para ? 88 : 90;
        // The export has moved the query, so it goes back to the first row before the expected
        // names are read.
        tela_->Q_Relatorio->First();
        const std::string sif = tela_->Q_Relatorio->FieldByName("SIF_EMPRESA").AsString();
        const std::string remetente = tela_->Q_Relatorio->FieldByName("REMETENTE").AsString();
        // A split shipper prints as typed, without the SIF number in front; a typed shipper and
        // the sender both get it.
        EXPECT_EQ(Em(1, 29 + d, col),
                  c.embarcador.empty() ? sif + " - " + remetente
                  : c.dividido         ? c.embarcador
                                       : sif + " - " + c.embarcador);
        EXPECT_EQ(ComponenteEm(1, 29 + d, col), c.componenteEmbarcador);
        // the Para sender always goes through RDprint1
        EXPECT_EQ(Em(1, 27 + d, col), c.dividido ? "REMETENTE DIVIDIDO" : sif + " - " + remetente);
        EXPECT_EQ(ComponenteEm(1, 27 + d, col), "RDprint1");
        EXPECT_EQ(Em(1, c.para ? 40 : 35, c.para ? 75 : 92), c.dia);
        EXPECT_EQ(Em(1, c.para ? 40 : 35, c.para ? 125 : 132), c.para ? "2026" : "26");
        EXPECT_EQ(tela_->RDprint2->FonteTamanhoPadrao, print::S17cpp);
        Fecha();
    }
}

TEST_F(CertificadoPecas, ParaQuebraAntesDaTerceiraPecaNomeiaAEmpresaComoEmbarcador) {
    // 11 items, the asterisks on 26, pieces 1 and 2 on 27 and 28: the third starts page 2
    Itens(59101, 11);
    tela_->Memo1->SetText(Texto(253));
    Para({59101});
    SemRecusas();
    EXPECT_EQ(Log().QuantidadePaginas(), 2);
    EXPECT_EQ(Onde("CONTINUA"), (std::vector<std::string>{"1:25:122:CONTINUA..."}));
    const std::string sif = tela_->Q_Relatorio->FieldByName("SIF_EMPRESA").AsString();
    // The block closed by the page break names the company as shipper, while the last page's block
    // names the sender.
    EXPECT_EQ(Em(1, 34, 88), sif + " - " + tela_->Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
    EXPECT_EQ(Em(2, 34, 88), sif + " - " + tela_->Q_Relatorio->FieldByName("REMETENTE").AsString());
    // Pieces 1 and 2 use characters 0 to 251. The one left is character 252, a "z", at the top of
    // page 2.
    EXPECT_EQ(Em(2, 15, 4), "z");
    // Page 2 holds no item, so its weight is a printed zero.
    EXPECT_EQ(Em(2, 30, 66), certificados::FormataPeso(0, 15));
    Fecha();
}

// Items occupy rows 12 to 21. Ten items leave no room for the asterisks, which are then dropped,
// and the observation moves to page 2; with nine the asterisks still fit on 21. Without items the
// text starts on row 12 with no asterisks.
TEST_F(CertificadoPecas, PirendoPaginasSeparadorELinhas) {
    struct Caso {
        const char* nome;
        int itens;
        int caracteres;
        int paginas;
        std::vector<std::string> esperado;  // asterisks, "CONTINUA..." and observation lines
    } casos[] = {
        {"10 itens sem observação", 10, 0, 1, {}},
        {"10 itens com observação", 10, 5, 2, {"1:22:4:CONTINUA...", "2:12:4:aaaaa"}},
        {"9 itens com observação", 9, 5, 2,
         {"1:21:3:********************~", "1:21:4:CONTINUA...", "2:12:4:aaaaa"}},
        {"3 itens, 173", 3, 173, 1,
         {"1:15:3:********************~", "1:16:4:aaaaaaaaaabbbbbbbbbb~", "1:17:4:iiiijjjjjjjjjjkkkkkk~",
          "1:18:4:r"}},
        {"3 itens, 300", 3, 300, 1,
         {"1:15:3:********************~", "1:16:4:aaaaaaaaaabbbbbbbbbb~", "1:17:4:iiiijjjjjjjjjjkkkkkk~",
          "1:18:4:rrrrrrrrsssssssssstt~"}},
        {"sem itens", 0, 1, 1, {"1:12:4:a"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, c.itens);
        tela_->Memo1->SetText(Texto(c.caracteres));
        Pirendo({59101});
        SemRecusas();
        EXPECT_EQ(Log().QuantidadePaginas(), c.paginas);
        std::vector<std::string> r;
        // Item descriptions share column 4, so the first character decides: an asterisk,
        // "CONTINUA" or a lower-case letter is kept, a capital is not.
        for (const auto& ch : Log().Chamadas())
            if (ch.Operacao != "Novapagina" && ch.Coluna <= 4 && ch.Linha >= 12 && ch.Linha <= 22 &&
                (ch.Texto[0] == '*' || ch.Texto.rfind("CONTINUA", 0) == 0 || ch.Texto[0] >= 'a'))
                r.push_back(std::to_string(ch.Pagina) + ":" + std::to_string(ch.Linha) + ":" + std::to_string(ch.Coluna) +
                            ":" + (ch.Texto.size() > 20 ? ch.Texto.substr(0, 20) + "~" : ch.Texto));
        EXPECT_EQ(r, c.esperado);
        if (c.caracteres == 300) {
            // The third line is characters 172 to 257; what lies beyond 3 * 86 = 258 is not
            // printed.
            EXPECT_EQ(Em(1, 18, 4), Texto(258).substr(172));
        }
        Fecha();
    }
}

TEST_F(CertificadoPecas, PirendoPaginaDescricaoEFonteDosItens) {
    conn_->Execute("UPDATE KORVA_VEN.PRODUTO SET DESCRICAO = RPAD('ACEM', 60, 'X') WHERE SEQUENCIAL_PRODUTO = 59101");
    Itens(59101, 2);
    tela_->edVias->SetText("0");
    Pirendo({59101});
    SemRecusas();
    // Without this flag the loop would pass even if the description had never been printed.
    bool descricao = false;
    for (const auto& ch : Log().Chamadas()) {
        if (ch.Texto.rfind("ACEM", 0) == 0) {
            descricao = true;
            // The 60 characters are cut to 50: "ACEM" and 46 of the X.
            EXPECT_EQ(ch.Texto, "ACEM" + std::string(46, 'X'));
            EXPECT_EQ(ch.Coluna, 4);
            EXPECT_EQ(ch.Operacao, "ImpF");
        }
        if (ch.Linha == 12 && ch.Coluna == 55) {
            EXPECT_EQ(ch.Operacao, "Imp");
        }
    }
    EXPECT_TRUE(descricao);
    EXPECT_EQ(Em(1, 27, 17), "PIRENDO - SIF " + tela_->Q_Relatorio->FieldByName("SIF").AsString());
    EXPECT_EQ(Em(1, 32, 55), "-");  // no copies
    EXPECT_EQ(tela_->RDprint1->TamanhoQteLinhas, 44);
    EXPECT_EQ(tela_->RDprint1->TamanhoQteColunas, 94);
    EXPECT_EQ(tela_->RDprint1->FonteTamanhoPadrao, print::S10cpp);
    Fecha();
}

// A typed date wins, then the order's billing date, then today's date, which the fixture's clock
// sets to the 18th.
TEST_F(CertificadoPecas, PirendoDataDeFaturamento) {
    struct Caso {
        const char* nome;
        int64_t pedido;
        rtl::TDateTime digitada;
        const char* dia;
    } casos[] = {
        {"empresa 2: o dia 15", 59102, 0, "15"},
        {"empresa 6, sem data: hoje", 59101, 0, "18"},
        {"digitada", 59102, rtl::EncodeDate(2026, 12, 2), "02"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(c.pedido, 2);
        if (c.digitada > 0) tela_->edit_data_emissao->SetDate(c.digitada);
        Pirendo({c.pedido});
        EXPECT_EQ(Em(1, 34, 66), c.dia);
        EXPECT_EQ(Em(1, 34, 89), "26");
        Fecha();
    }
    // a failing query: an error and nothing printed
    SetUp();
    Itens(59102, 2);
    // Roda is not used here because the table has to disappear between the preparation and the
    // export. perfil_ therefore stays null.
    hostscreens::PreparaCertificado(*tela_, {59102}, hostscreens::TDesenhoRelatorio::Produto);
    certificados::PreparaPagina(certificados::PerfilCertificadoSanitarioPirendo(), *tela_);
    tela_->RDprint1->Abrir();
    conn_->Execute("DROP TABLE KORVA_VEN.PARAMETROS");
    hostscreens::TF_CertificadoInspecao* variavel = tela_.get();
    EXPECT_ANY_THROW(ImprimeCertificadoSanitarioPirendo(&variavel));
    // An empty log shows that the failing query runs ahead of the first print call.
    EXPECT_TRUE(tela_->RDprint1->Chamadas().empty());
    // Closed directly, since Fecha would find no profile and leave the job open.
    tela_->RDprint1->Fechar();
}

}  // namespace
