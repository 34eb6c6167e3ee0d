// The Resquino certificate through the page loop: the demo load's three
// orders (11 items) under both billing settings, kept as golden call logs
// and text pages; then the page geometry with item and memo counts.
#include <gtest/gtest.h>

#include <string>

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Resquino.h"
#include "common/routines/Rotinas.h"

namespace {

using certificados::PerfilCertificadoSanitarioResquino;

// Runs the page loop on the fixture's screen and judges it by the calls that RDprint1 recorded.
// Each test changes the database or the screen's edits, lets Prepara fill Q_Relatorio, calls
// ImprimePaginas and then compares texts by page, row and column. Fechamento reduces a job to its
// closing marks and observation pieces, so that the geometry tests can state short expected lists.
// Items have rows 12 to 21 of a page, ten in all, and the expected positions follow from that.
class ResquinoTest : public CertificadoFixture {};

TEST_F(ResquinoTest, CargaDemoNasDuasConfiguracoesConfereComOsArquivos) {
    struct Caso {
        bool metodoC;
        const char* nome;
    } casos[] = {{false, "resquino"}, {true, "resquino_metodo_c"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets its own setup and teardown on top of the pair gtest runs around the test
        // body, so the fixture has to bear two SetUp calls in a row and, at the end, two TearDown
        // calls.
        SetUp();
        MetodoC(c.metodoC);
        tela_->edVias->SetText("3");
        tela_->edCertificado->SetText("4471");
        tela_->RaruzoDateTimeEdit3->SetText("18:30");
        tela_->Memo1->SetText("Produtos mantidos sob refrigeração.\r\nTransporte em veículo isotérmico lacrado.");
        Prepara({5901, 5902, 5903}, &PerfilCertificadoSanitarioResquino());
        certificados::ImprimePaginas(PerfilCertificadoSanitarioResquino(), *tela_);
        // An empty Resultado means that the position was accepted and the text fitted; a refused
        // or cut text carries a word there, and the message then shows which text it was.
        for (const auto& chamada : tela_->RDprint1->Chamadas()) EXPECT_EQ(chamada.Resultado, "") << chamada.Texto;
        // Each case has two golden files, for example "resquino.chamadas" for the calls and
        // "resquino.txt" for the joined pages, so a change of layout shows in both.
        ComparaComArquivo(std::string(c.nome) + ".chamadas", Chamadas());
        ComparaComArquivo(std::string(c.nome) + ".txt", Junta(Paginas()));
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

// Where the texts of the closing part landed: "page:row:column:text" of the
// "CONTINUA...", "FINALIZADO" and asterisk rows and of the observation pieces.
std::vector<std::string> Fechamento(const print::TRDprint& rd, int colunaObs) {
    std::vector<std::string> r;
    for (const auto& c : rd.Chamadas()) {
        // rfind with position 0 can match only at the start of the text, which makes it a prefix
        // test.
        const bool marca = c.Texto.rfind("CONTINUA", 0) == 0 || c.Texto.rfind("FINALIZADO", 0) == 0 ||
                           c.Texto.rfind("*****", 0) == 0;
        // Marks count at any column and in any font, while an observation piece must sit at
        // colunaObs in exactly comp17. Texts over 15 bytes are shortened to their first 12 and
        // their size: the row of 89 asterisks becomes "************~89".
        if (marca || (c.Coluna == colunaObs && c.Fonte == print::TFonte(print::comp17).Bits() && !c.Texto.empty()))
            r.push_back(std::to_string(c.Pagina) + ":" + std::to_string(c.Linha) + ":" + std::to_string(c.Coluna) +
                        ":" + (c.Texto.size() > 15 ? c.Texto.substr(0, 12) + "~" + std::to_string(c.Texto.size()) : c.Texto));
    }
    return r;
}

TEST_F(ResquinoTest, FinalizadoEContinuaPelaQuantidadeDeItens) {
    // Nine items end on row 20 and leave row 21 for the asterisks. Ten fill the page, so
    // FINALIZADO goes beside the last item, at column 140. With eleven, row 21 gets CONTINUA...
    // and page 2 holds the last item on row 12 and the asterisks on row 13.
    struct Caso {
        const char* nome;
        std::vector<int64_t> pedidos;
        bool itemExtra;  // a tenth product on order 5902's note
        std::vector<std::string> esperado;
    } casos[] = {
        {"9 itens", {5901, 5902}, false, {"1:21:15:************~89"}},
        {"10 itens", {5901, 5902}, true, {"1:21:140:FINALIZADO   "}},
        {"11 itens", {5901, 5902, 5903}, false,
         {"1:21:140:CONTINUA...", "2:12:140:FINALIZADO   ", "2:13:15:************~89"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // The row must be in the table before Prepara runs, because that is where the report query
        // is filled.
        if (c.itemExtra)
            conn_->Execute("INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ITEM, "
                           "SEQUENCIAL_PRODUTO, PESO) VALUES (5902, 9, 5910, 100)");
        Prepara(c.pedidos, &PerfilCertificadoSanitarioResquino());
        certificados::ImprimePaginas(PerfilCertificadoSanitarioResquino(), *tela_);
        EXPECT_EQ(Fechamento(*tela_->RDprint1, 15), c.esperado);
        EXPECT_EQ(tela_->RDprint1->QuantidadePaginas(), c.pedidos.size() == 3 ? 2 : 1);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(ResquinoTest, SemItensNadaECarimbadoEOBlocoSaiUmaVez) {
    conn_->Execute("DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 5902");
    Prepara({5902}, &PerfilCertificadoSanitarioResquino());
    ASSERT_TRUE(tela_->Q_Relatorio->IsEmpty());
    certificados::ImprimePaginas(PerfilCertificadoSanitarioResquino(), *tela_);
    // The count covers the whole table, so it also relies on the demo load starting with no
    // TIPO_DOCUMENTO filled in.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"), 0);
    int itens = 0, blocos = 0;
    for (const auto& c : tela_->RDprint1->Chamadas()) {
        // Any call in the item rows counts, even one with an empty text, so asterisks or a
        // CONTINUA mark would fail the test too.
        if (c.Linha >= 12 && c.Linha <= 21) ++itens;
        if (c.Linha == 26 && c.Coluna == 37) ++blocos;  // the company's town in the lower block
    }
    EXPECT_EQ(itens, 0);
    EXPECT_EQ(blocos, 1);
    EXPECT_EQ(tela_->RDprint1->QuantidadePaginas(), 1);
}

TEST_F(ResquinoTest, ObservacaoLinhaALinhaOuJuntaECortada) {
    using certificados::TTratamentoObservacao;
    // Eight items leave rows 20 and 21: asterisks on the first, one observation line on the
    // second, the rest on page 2 from row 12. In the joined case "OBS: linha um dois tres" has 23
    // characters; the cut at 20 leaves "res", filled up with 17 asterisks.
    struct Caso {
        const char* nome;
        certificados::TObservacao observacao;
        std::vector<std::string> esperado;  // "page:row:text" at column 15 after the items
    } casos[] = {
        {"linha a linha, rótulo em cada página",
         {TTratamentoObservacao::LinhaALinha, 0, {}, 15, print::normal},
         {"1:20:*****", "1:21:OBS : ", "1:21:      um", "2:12:OBS : ", "2:12:      dois"}},
        {"juntas e cortadas em 20, completadas com asteriscos",
         {TTratamentoObservacao::JuntaECorta, 20, {}, 15, print::comp17, U'*'},
         {"1:20:*****", "1:21:OBS: linha um dois t", "2:12:res*****************"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // A copy, because the function returns a reference and the changed Observacao must not
        // reach the profile that other tests use.
        certificados::TPerfilCertificado perfil = PerfilCertificadoSanitarioResquino();
        perfil.Observacao = c.observacao;
        tela_->Memo1->SetText(c.observacao.Tratamento == TTratamentoObservacao::LinhaALinha ? "um\r\ndois"
                                                                                           : " linha um\r\n dois tres ");
        Prepara({5901, 5903}, &perfil);  // eight items: rows 12 to 19
        certificados::ImprimePaginas(perfil, *tela_);
        std::vector<std::string> obtido;
        for (const auto& ch : tela_->RDprint1->Chamadas())
            if (ch.Coluna == 15 && !ch.Texto.empty() && ch.Linha >= 12 && ch.Linha <= 21)
                obtido.push_back(std::to_string(ch.Pagina) + ":" + std::to_string(ch.Linha) + ":" +
                                 (ch.Texto.rfind("*****", 0) == 0 && ch.Texto.size() == 89 ? "*****" : ch.Texto));
        EXPECT_EQ(obtido, c.esperado);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

// Pieces hold 126 characters: 253 gives 126 + 126 + 1, and 300 gives 126 + 126 + 48. Only the
// first fits on page 1, and CONTINUA... then goes back to row 19, that of the last item.
TEST_F(ResquinoTest, PecasDaObservacaoEDeslocamentoDoMetodoC) {
    // The repeating alphabet makes a piece's first letter tell its offset: the second piece starts
    // at index 126, and 126 % 26 = 22 is 'w'.
    auto texto = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
        return t;
    };
    struct Caso {
        const char* nome;
        bool metodoC;
        std::string memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {"1 caractere", false, "x", {"1:20:15:************~89", "1:21:15:x"}},
        {"253 caracteres", false, texto(253),
         {"1:20:15:************~89", "1:21:15:abcdefghijkl~126", "1:19:140:CONTINUA...", "2:12:15:wxyzabcdefgh~126",
          "2:13:15:s"}},
        {"300 caracteres", false, texto(300),
         {"1:20:15:************~89", "1:21:15:abcdefghijkl~126", "1:19:140:CONTINUA...", "2:12:15:wxyzabcdefgh~126",
          "2:13:15:stuvwxyzabcd~48"}},
        {"METODO_C: 10 colunas à esquerda", true, "x", {"1:20:5:************~89", "1:21:5:x"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        MetodoC(c.metodoC);
        tela_->Memo1->SetText(c.memo);
        // eight items: rows 12 to 19
        Prepara({5901, 5903}, &PerfilCertificadoSanitarioResquino());
        certificados::ImprimePaginas(PerfilCertificadoSanitarioResquino(), *tela_);
        EXPECT_EQ(Fechamento(*tela_->RDprint1, c.metodoC ? 5 : 15), c.esperado);
        // Cutting the observation into pieces must leave the memo's own text as it was typed.
        EXPECT_EQ(tela_->Memo1->Text(), c.memo);
        bool descricao = false;
        for (const auto& ch : tela_->RDprint1->Chamadas())
            if (ch.Linha == 12 && ch.Pagina == 1 && ch.Coluna == (c.metodoC ? 10 : 20)) descricao = true;
        EXPECT_TRUE(descricao);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

}  // namespace
