// The certificates and guides with joined observations padded with "*" on
// the demo loads: order 59101 (company 6, 20 edible lines), 59103 (same load,
// 10 edible lines) and 59102 (company 2, 20 inedible lines).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificates/frame/MotorJunta.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioHadrolin.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioKeldrin.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioTramonel.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioZefranoAlimentos.h"
#include "platform/ui/Dialogs.h"
#include "common/routines/Rotinas.h"
#include "guides/U_ImpressaoGuiaTransitoHadrolin.h"
#include "guides/U_ImpressaoGuiaTransitoKeldrin.h"
#include "guides/U_ImpressaoGuiaTransitoTramonel.h"
#include "guides/U_ImpressaoGuiaTransitoZefranoAlimentos.h"

namespace {

using namespace certificados;

// Gives n letters running from a to z over and over, so the letter at index i depends only on i %
// 26 and a row cut at a wrong offset shows different letters. Texto(28) ends in "ab"; an n of zero
// gives an empty string.
std::string Texto(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
    return t;
}

// n must not be negative: the cast to size_t would turn it into a huge length and the string
// constructor would throw.
std::string Asteriscos(int n) { return std::string(static_cast<size_t>(n), '*'); }

// Each test trims the invoice with Itens, types into the screen's fields, prints with Roda and
// then reads the calls recorded by RDprint1 through Em, Linhas or Confere. Trimming and typing
// have to come before Roda, which prepares and prints in one go.
class MotorJuntaTest : public CertificadoFixture {
protected:
    // Deletes the invoice lines numbered above n, so it can only shorten an invoice: an n at or
    // above the highest line number changes nothing. The tests pass an order number here, which in
    // the demo load is also the invoice's sequence number.
    void Itens(int64_t nota, int n) {
        conn_->Execute("DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = " +
                       std::to_string(nota) + " AND SEQUENCIAL_ITEM > " + std::to_string(n));
    }
    // Prepara must run first, with the same profile, because ImprimeJunta prints from the screen
    // as Prepara leaves it.
    void Roda(const TPerfilJunta& perfil, const std::vector<int64_t>& pedidos) {
        Prepara(pedidos, &perfil);
        ImprimeJunta(perfil, *tela_);
    }
    // The text printed at (page, row, column); "-" when nothing was asked there.
    std::string Em(int pagina, int linha, int coluna) const {
        // The loop does not stop at a match, so the last call at a position wins over earlier
        // ones. Novapagina calls are passed over because they are page changes, not text. A
        // printed text of just "-" could not be told from nothing printed.
        std::string r = "-";
        for (const auto& c : tela_->RDprint1->Chamadas())
            if (c.Pagina == pagina && c.Linha == linha && c.Coluna == coluna && c.Operacao != "Novapagina")
                r = c.Texto;
        return r;
    }
    // The rows of a page that hold a text at the column, as "first-last" runs.
    std::string Linhas(int pagina, int coluna, const std::string& prefixo = "") const {
        // Rows stay in the order of the calls, neither sorted nor made unique, so a run forms only
        // when rows are printed one below the other: calls on 15, 16, 17 and 25 give "15-17 25",
        // and the same row twice gives "15 15". An empty prefix lets every text through.
        std::vector<int> linhas;
        for (const auto& c : tela_->RDprint1->Chamadas())
            if (c.Pagina == pagina && c.Coluna == coluna && c.Operacao != "Novapagina" &&
                c.Texto.rfind(prefixo, 0) == 0)
                linhas.push_back(c.Linha);
        std::string s;
        for (size_t i = 0; i < linhas.size(); ++i) {
            // j moves to the last row of the run that starts at i; a run of one row is written
            // without a dash.
            size_t j = i;
            while (j + 1 < linhas.size() && linhas[j + 1] == linhas[j] + 1) ++j;
            if (!s.empty()) s += " ";
            s += std::to_string(linhas[i]) + (j > i ? "-" + std::to_string(linhas[j]) : "");
            // With the loop's ++i this goes on at the first row after the run.
            i = j;
        }
        return s;
    }
    // Every call must have an empty Resultado, and a failure names its row, column and text. Then
    // the call log and the page text are each compared with a file of their own, named after nome.
    void Confere(const std::string& nome) {
        for (const auto& c : tela_->RDprint1->Chamadas())
            EXPECT_EQ(c.Resultado, "") << c.Linha << ":" << c.Coluna << " " << c.Texto;
        ComparaComArquivo(nome + ".chamadas", Chamadas());
        ComparaComArquivo(nome + ".txt", Junta(Paginas()));
    }
    int Paginas1() const { return tela_->RDprint1->QuantidadePaginas(); }
    // Itens cannot bring deleted lines back, so a loop that asks for 10 lines and then 11 needs
    // the fixture built anew between cases. The printer is closed before TearDown. Since gtest
    // itself runs the first SetUp and the last TearDown, calling this at the end of each pass
    // keeps the two in step.
    void Proximo() {
        tela_->RDprint1->Fechar();
        TearDown();
        SetUp();
    }
};

TEST_F(MotorJuntaTest, KeldrinCertificadoOnzeComestiveisConfereComOsArquivos) {
    // One item more than the ten rows of a page (15 to 24), which forces the second page.
    Itens(59101, 11);
    tela_->edCertificado->SetText("777");
    tela_->edVias->SetText("2");
    tela_->RaruzoDateTimeEdit3->SetText("21:15");
    Roda(PerfilCertificadoSanitarioKeldrin(), {59101});
    Confere("keldrin_comestivel_11");
    // ASSERT rather than EXPECT, since the checks below read page 2 and mean nothing without it.
    ASSERT_EQ(Paginas1(), 2);
    EXPECT_EQ(Linhas(1, 72), "15-25");  // ten items, then the block's weight total
    EXPECT_EQ(Em(1, 25, 124), "CONTINUA...");
    // The eleventh item stands alone on row 15 and the weight total again on 25; the nine rows
    // between them are stars.
    EXPECT_EQ(Linhas(2, 72), "15 25");
    EXPECT_EQ(Linhas(2, 4, "*"), "16-24");
    EXPECT_EQ(Em(2, 31, 33), "21:15:00");
}


TEST_F(MotorJuntaTest, KeldrinCertificadoLayoutPeloComestivel) {
    // The same profile moves its rows and columns with the kind of load. With 3 items, order 59101
    // gives weights on "15-17 25" and stars on 18-24, while 59102 gives "12-14 25" and stars on
    // 15-23. The total stays on row 25 in both, but the stars of the inedible layout end one row
    // earlier.
    struct Caso {
        int64_t pedido;
        int primeira, colunaPeso, ultimaFiller, colunaDia;
    } casos[] = {{59101, 15, 72, 24, 94}, {59102, 12, 76, 23, 75}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        Itens(c.pedido, 3);
        Roda(PerfilCertificadoSanitarioKeldrin(), {c.pedido});
        EXPECT_EQ(Linhas(1, c.colunaPeso), std::to_string(c.primeira) + "-" + std::to_string(c.primeira + 2) + " 25");
        EXPECT_EQ(Linhas(1, 4, "*"), std::to_string(c.primeira + 3) + "-" + std::to_string(c.ultimaFiller));
        EXPECT_EQ(Em(1, 35, c.colunaDia), "18");
        EXPECT_EQ(Paginas1(), 1);
        Proximo();
    }
}

TEST_F(MotorJuntaTest, KeldrinCertificadoObservacaoEFillers) {
    // The observation is cut into rows of 132 characters. With "OBS: " in front, 300 characters
    // become 305: 132 on row 18 (5 + 127), 132 on row 19 and the last 41 on row 20, padded with 91
    // stars. Row 21 is all stars. Parts that hold only blanks count as no observation, so row 18
    // is stars from its start.
    struct Caso {
        const char* nome;
        int itens;
        std::string obsGeral, memo;
        std::vector<std::string> esperado;  // rows 15 + itens.. of column 4
    } casos[] = {
        {"dez sem observação", 10, "", "", {}},
        {"300 caracteres", 3, "", Texto(300),
         {"OBS: " + Texto(127), Texto(300).substr(127, 132), Texto(300).substr(259) + Asteriscos(132 - 41),
          Asteriscos(132)}},
        {"partes em branco", 3, "   ", "  ", {Asteriscos(132)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Itens(59101, c.itens);
        tela_->edObsGeral->SetText(c.obsGeral);
        tela_->Memo1->SetText(c.memo);
        Roda(PerfilCertificadoSanitarioKeldrin(), {59101});
        EXPECT_EQ(Paginas1(), 1);
        for (size_t i = 0; i < c.esperado.size(); ++i)
            EXPECT_EQ(Em(1, 15 + c.itens + static_cast<int>(i), 4), c.esperado[i]) << i;
        // Ten items leave no free row between the list and the total, so no filler row may appear.
        if (c.esperado.empty()) EXPECT_EQ(Linhas(1, 4, "*"), "");
        // Ten items end on row 24 and run into the total on 25, which Linhas reports as one run;
        // three items give "15-17 25".
        EXPECT_EQ(Linhas(1, 72), c.itens == 10 ? "15-25" : "15-" + std::to_string(14 + c.itens) + " 25");
        // The memo must come out of the job exactly as typed, without the joined or padded text.
        EXPECT_EQ(tela_->Memo1->Text(), c.memo);
        Proximo();
    }
}

// An empty item query still prints a form: ten rows of stars, a zero weight total and no seal
// time. With no item there is no batch to mark with number 777.
TEST_F(MotorJuntaTest, KeldrinCertificadoSemItensNaConsultaELacreZero) {
    // The check finds the invoices' products; the item query finds no row.
    tela_->edCertificado->SetText("777");
    Prepara({59101}, &PerfilCertificadoSanitarioKeldrin());
    db::TQuery& q = *tela_->Q_Relatorio;
    const std::string sql = q.SQL().Text();
    q.Close();
    // Wrapping the original text keeps all its column names, so fields can still be looked up
    // although no row comes back.
    q.SQL().SetText("SELECT * FROM (" + sql + ") WHERE 1 = 0");
    q.Open();
    ImprimeJunta(PerfilCertificadoSanitarioKeldrin(), *tela_);
    EXPECT_EQ(Linhas(1, 4, "*"), "15-24");
    EXPECT_EQ(Em(1, 25, 72), FormataPeso(0, 15));
    EXPECT_EQ(Em(1, 31, 33), "-");  // seal time 00:00
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 777"), 0);
}

TEST_F(MotorJuntaTest, KeldrinGuiaPaginas) {
    // Items take rows 15 to 24 and the block starts on 26. Ten items fill the page, so an
    // observation alone already needs a second page, whose weight column then holds only the
    // block's row. "CONTINUA..." appears on page 1 only when another page follows.
    struct Caso {
        const char* nome;
        int itens;
        std::string memo;
        std::vector<std::string> linhasPeso;  // per page: item rows and the block's row (column 77)
        std::string continua;                 // page 1 (26, 125)
    } casos[] = {
        {"dez itens", 10, "", {"15-24 26"}, "-"},
        {"dez itens e observação", 10, "texto", {"15-24 26", "26"}, "CONTINUA..."},
        {"onze itens", 11, "", {"15-24 26", "15 26"}, "CONTINUA..."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Itens(59101, c.itens);
        tela_->Memo1->SetText(c.memo);
        Roda(PerfilGuiaTransitoKeldrin(), {59101});
        ASSERT_EQ(Paginas1(), static_cast<int>(c.linhasPeso.size()));
        for (size_t p = 0; p < c.linhasPeso.size(); ++p)
            EXPECT_EQ(Linhas(static_cast<int>(p) + 1, 77), c.linhasPeso[p]) << p;
        EXPECT_EQ(Em(1, 26, 125), c.continua);
        EXPECT_EQ(Em(1, 36, 95), "18");
        // Only the case with a memo has the observation on page 2. "OBS: texto" is 10 characters,
        // so 122 stars fill the row of 132, and the rows that start with a star begin one below
        // it.
        if (c.linhasPeso.size() == 2 && !c.memo.empty()) {
            EXPECT_EQ(Em(2, 15, 5), "OBS: texto" + Asteriscos(122));
            EXPECT_EQ(Linhas(2, 5, "*"), "16-24");
            // The total counts the items of its own page, and page 2 has none.
            EXPECT_EQ(Em(2, 26, 77), FormataPeso(0, 15));
        }
        Proximo();
    }
}

// Three sources feed the observation here: the general field " A ", the memo "B" and the order's
// own "C". They come out trimmed, in that order and with nothing between them, as "ABC".
TEST_F(MotorJuntaTest, KeldrinGuiaTextosDoBloco) {
    Itens(59101, 1);
    conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'C' WHERE SEQUENCIAL_PEDIDO = 59101");
    tela_->edObsGeral->SetText(" A ");
    tela_->Memo1->SetText("B");
    tela_->edVias->SetText("0");
    tela_->edGrau1->SetText("0");
    tela_->edGrau2->SetText("GRAUS");
    tela_->edit_remetente->SetText("OUTRO");
    tela_->edCertificado->SetText("777");
    tela_->RaruzoRadioGroup1->SetItemIndex(0);
    Roda(PerfilGuiaTransitoKeldrin(), {59101});
    // "OBS: ABC" is 8 characters, so 124 stars complete the row of 132.
    EXPECT_EQ(Em(1, 16, 5), "OBS: ABC" + Asteriscos(124));
    EXPECT_EQ(Em(1, 15, 97), FormataQuantidade(10, 9));
    EXPECT_EQ(Em(1, 26, 97), "   10,000");
    EXPECT_EQ(Em(1, 34, 70), "00");
    EXPECT_EQ(Em(1, 26, 114), "0 GRAUS");
    // With the radio group at index 0 the typed sender "OUTRO" is not printed here; the text comes
    // from the query.
    EXPECT_EQ(Em(1, 28, 90), tela_->Q_Relatorio->FieldByName("REMETENTE").AsString());
    EXPECT_GT(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 777 AND "
                    "TIPO_DOCUMENTO = 'G'"),
              0);
    // The pair of counts shows that the guide marks batches with type 'G' and leaves no other type
    // under number 777.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 777 AND "
                    "TIPO_DOCUMENTO <> 'G'"),
              0);
}

TEST_F(MotorJuntaTest, TramonelPaginasPelaQuantidadeDeItens) {
    // Without date rows each item takes one row. The certificate has room for 22 (rows 15 to 36)
    // and the guide for 21 (rows 15 to 35), so one more item in either goes to row 15 of a second
    // page.
    struct Caso {
        const TPerfilJunta* perfil;
        int itens;  // order 59101's 20 and the rest from 59103
        std::vector<std::string> linhasPeso;  // per page, column 93 (items, the block's weight and destination)
        std::string continua, fill2;
    } casos[] = {
        {&PerfilCertificadoSanitarioTramonel(), 22, {"15-36 38 44"}, "-", ""},
        {&PerfilCertificadoSanitarioTramonel(), 23, {"15-36 38 44", "15 38 44"}, "CONTINUA...", "16-36"},
        {&PerfilGuiaTransitoTramonel(), 21, {"15-35 38 44"}, "-", ""},
        {&PerfilGuiaTransitoTramonel(), 22, {"15-35 38 44", "15 38 44"}, "CONTINUA...", "16-36"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.perfil->Export + " " + std::to_string(c.itens));
        // Order 59101 brings 20 items, so 59103 is cut to the remainder: 22 items leave it 2
        // lines.
        Itens(59103, c.itens - 20);
        tela_->CheckBox1->SetChecked(false);
        Roda(*c.perfil, {59101, 59103});
        ASSERT_EQ(Paginas1(), static_cast<int>(c.linhasPeso.size()));
        for (size_t p = 0; p < c.linhasPeso.size(); ++p)
            EXPECT_EQ(Linhas(static_cast<int>(p) + 1, 93), c.linhasPeso[p]) << p;
        EXPECT_EQ(Em(1, 36, 135), c.continua);
        // On a single page only the guide with 21 items has a row left, 36, and it is starred. On
        // two pages the stars are checked on page 2, from below its one item down to row 36.
        if (c.linhasPeso.size() == 1)
            EXPECT_EQ(Linhas(1, 7, "*"), c.itens == 21 ? "36" : "");
        else
            EXPECT_EQ(Linhas(2, 7, "*"), c.fill2);
        EXPECT_EQ(Em(1, 51, 152), "2026");
        Proximo();
    }
}

TEST_F(MotorJuntaTest, TramonelObservacaoEDesdobramento) {
    // Rows here hold 150 characters. "OBS: " and the 155 letters make 160, so row 17 takes 5 + 145
    // and row 18 the last 10 with 140 stars.
    Itens(59101, 2);
    tela_->Memo1->SetText(Texto(155));
    tela_->CheckBox1->SetChecked(false);
    tela_->CheckBox2->SetChecked(true);
    Roda(PerfilCertificadoSanitarioTramonel(), {59101});
    EXPECT_EQ(Em(1, 17, 7), "OBS: " + Texto(145));
    EXPECT_EQ(Em(1, 18, 7), Texto(155).substr(145) + Asteriscos(140));
    // With CheckBox2 on, these five places of the lower block must stay without any call.
    for (auto [linha, coluna] : std::vector<std::pair<int, int>>{{41, 29}, {41, 96}, {42, 28}, {43, 35}, {43, 95}})
        EXPECT_EQ(Em(1, linha, coluna), "-") << linha << ":" << coluna;
}

TEST_F(MotorJuntaTest, TramonelLinhaDeDatasNaUltimaLinhaLevaOProximoItemAOutraPagina) {
    // The first line (ACEM) has no batch dates: item 12 starts on row 36, its dates on 37.
    conn_->Execute(
        "UPDATE KORVA_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = NULL, DATA_VALIDADE = NULL WHERE ID_ITEM_PEDIDO_LOTE IN "
        "(SELECT IPL.ID_ITEM_PEDIDO_LOTE FROM KORVA_VEN.ITEM_PEDIDO_LOTE IPL JOIN KORVA_VEN.ITEM_PEDIDO IP ON "
        "IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = "
        "IP.SEQUENCIAL_PRODUTO WHERE IP.SEQUENCIAL_PEDIDO = 59101 AND P.DESCRICAO LIKE '%ACEM')");
    // Thirteen items, so that one is left after the item on row 36 and has to open page 2.
    Itens(59101, 13);
    Roda(PerfilCertificadoSanitarioTramonel(), {59101});
    // Row 16 already starting with a product shows that the first item printed no row of dates.
    EXPECT_EQ(Em(1, 16, 7).rfind("CARNE", 0), 0u);
    EXPECT_EQ(Em(1, 36, 7).rfind("CARNE", 0), 0u);
    EXPECT_EQ(Em(1, 37, 7).rfind("PROD: ", 0), 0u);
    ASSERT_EQ(Paginas1(), 2);
    EXPECT_EQ(Em(2, 15, 7).rfind("CARNE", 0), 0u);
}

TEST_F(MotorJuntaTest, TramonelCertificadoComDatasConfereComOsArquivos) {
    Itens(59103, 3);
    tela_->CheckBox1->SetChecked(true);
    tela_->Memo1->SetText("CARGA LACRADA");
    tela_->edCertificado->SetText("777");
    Roda(PerfilCertificadoSanitarioTramonel(), {59101, 59103});
    Confere("tramonel_23_datas");
}


// Hadrolin: 10 rows from 14, weight at 78; Zefrano: 11 rows from 12, weight at 75.
struct HadrolinZefrano {
    // The last item row is primeira + linhas - 1, which is 23 for the first profile and 22 for the
    // second, and the lower block starts on 24 for both. largura is the length of a padded
    // observation row, printed at colunaObs.
    const TPerfilJunta* perfil;
    int primeira, linhas, colunaPeso, colunaObs, largura;
};
const HadrolinZefrano kHadrolinZefrano[] = {
    {&PerfilCertificadoSanitarioHadrolin(), 14, 10, 78, 5, 132},
    {&PerfilCertificadoSanitarioZefranoAlimentos(), 12, 11, 75, 7, 130},
};

TEST_F(MotorJuntaTest, HadrolinZefranoPaginas) {
    for (const HadrolinZefrano& h : kHadrolinZefrano) {
        // The limits follow from h.linhas, so both profiles run the same three cases: exactly
        // full, full with an observation, and one item too many. The last two need page 2 for
        // different reasons, the observation or the item.
        struct Caso {
            const char* nome;
            int itens;
            std::string memo;
            int paginas;
        } casos[] = {{"página cheia", h.linhas, "", 1},
                     {"página cheia e observação", h.linhas, "texto", 2},
                     {"um item a mais", h.linhas + 1, "", 2}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(h.perfil->Export + " " + c.nome);
            Itens(59101, c.itens);
            tela_->Memo1->SetText(c.memo);
            Roda(*h.perfil, {59101});
            ASSERT_EQ(Paginas1(), c.paginas);
            const std::string itens = std::to_string(h.primeira) + "-" + std::to_string(h.primeira + h.linhas - 1);
            // Hadrolin's last item row (23) touches the block's row 24
            EXPECT_EQ(Linhas(1, h.colunaPeso),
                      h.primeira + h.linhas == 24 ? std::to_string(h.primeira) + "-24" : itens + " 24");
            EXPECT_EQ(Em(1, 25, 125), c.paginas == 1 ? "-" : "CONTINUA...");
            if (c.paginas == 2) {
                const std::string primeira = std::to_string(h.primeira);
                // With a memo, page 2 has no item and its weight column shows the block alone;
                // with one item too many that item stands on the first row above it.
                EXPECT_EQ(Linhas(2, h.colunaPeso), (c.memo.empty() ? primeira + " 24" : std::string("24")));
                if (!c.memo.empty()) {
                    EXPECT_EQ(Em(2, h.primeira, h.colunaObs), "OBS: texto" + Asteriscos(h.largura - 10));
                    EXPECT_EQ(Em(2, 24, h.colunaPeso), FormataPeso(0, 15));
                }
            }
            Proximo();
        }
    }
}

TEST_F(MotorJuntaTest, HadrolinZefranoObservacaoEConsignatario) {
    for (const HadrolinZefrano& h : kHadrolinZefrano) {
        SCOPED_TRACE(h.perfil->Export);
        // The row width serves to tell the two profiles apart, as 130 occurs only in the second.
        const bool zefrano = h.largura == 130;
        Itens(59101, 2);
        tela_->Memo1->SetText(Texto(h.largura - 5));  // with "OBS: " exactly one line
        tela_->edit_notas->SetText("   ");
        tela_->edit_consignatario->SetText(std::string(40, 'C'));
        // Two items put the observation on primeira + 2. It fills its row exactly, so no star is
        // added to it and full rows of stars start right below: 17-23 for the first profile and
        // 15-22 for the second.
        Roda(*h.perfil, {59101});
        EXPECT_EQ(Em(1, h.primeira + 2, h.colunaObs), "OBS: " + Texto(h.largura - 5));
        EXPECT_EQ(Linhas(1, h.colunaObs, "*"),
                  std::to_string(h.primeira + 3) + "-" + std::to_string(h.primeira + h.linhas - 1));
        // A field of blanks is printed as typed.
        EXPECT_EQ(Em(1, 24, zefrano ? 25 : 20), "   ");
        // The second form cuts the consignee to 34 characters and the first takes all 40;
        // PrimeiroConsignatario keeps the text as cut.
        EXPECT_EQ(Em(1, 27, zefrano ? 89 : 94), std::string(zefrano ? 34 : 40, 'C'));
        EXPECT_EQ(tela_->PrimeiroConsignatario, std::string(zefrano ? 34 : 40, 'C'));
        Proximo();
    }
}

TEST_F(MotorJuntaTest, HadrolinObservacaoJuntaComBrancos) {
    // This certificate joins the two parts with a blank between them, while the guides tested in
    // this file run them together.
    Itens(59101, 1);
    tela_->edObsGeral->SetText("A");
    tela_->Memo1->SetText("B");
    Roda(PerfilCertificadoSanitarioHadrolin(), {59101});
    EXPECT_EQ(Em(1, 15, 5), "OBS: A B" + Asteriscos(124));
}

TEST_F(MotorJuntaTest, HadrolinSemItensNaNotaNaoImprimeNemCarimba) {
    conn_->Execute("DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 59101");
    // The scope collects the messages shown by the job, and has to be alive while ImprimeJunta
    // runs.
    Mensagens mensagens;
    ui::TInteractionScope escopo(mensagens);
    // A number is typed so that the final count can show that the stopped job marked no batch with
    // it.
    tela_->edCertificado->SetText("777");
    Prepara({59101}, &PerfilCertificadoSanitarioHadrolin());
    EXPECT_THROW(ImprimeJunta(PerfilCertificadoSanitarioHadrolin(), *tela_), rtl::EAbort);
    EXPECT_EQ(mensagens.vistas, (std::vector<std::string>{"Error: Não há produtos para imprimir!"}));
    EXPECT_TRUE(tela_->RDprint1->Chamadas().empty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 777"), 0);
}

TEST_F(MotorJuntaTest, ZefranoDozeItensConfereComOsArquivos) {
    // One more than the 11 item rows of this form, so the files cover a second page with the
    // observation on it.
    Itens(59101, 12);
    tela_->edCertificado->SetText("777");
    tela_->Memo1->SetText("MANTER CONGELADO");
    tela_->edVias->SetText("3");
    Roda(PerfilCertificadoSanitarioZefranoAlimentos(), {59101});
    Confere("zefrano_12");
}


TEST_F(MotorJuntaTest, GuiasHadrolinZefranoPaginas) {
    // ModeloGuia moves the whole layout of the first guide: 0 has nine rows (15 to 23) with the
    // block on 25, and 1 has twelve (16 to 27) with the block on 29. The other guide has twelve
    // rows (12 to 23) with the block right below on 24, hence the joined run "12-24".
    struct Caso {
        const TPerfilJunta* perfil;
        int modelo, itens;
        std::vector<std::string> linhasPeso;  // per page: item rows and the block's first row
        int colunaPeso;
        std::pair<int, int> continua;  // (row, column) of "CONTINUA..." on page 1; (0, 0): none
        int linhaData, colunaDia;
    } casos[] = {
        {&PerfilGuiaTransitoHadrolin(), 0, 9, {"15-23 25"}, 70, {0, 0}, 35, 95},
        {&PerfilGuiaTransitoHadrolin(), 0, 10, {"15-23 25", "15 25"}, 70, {26, 125}, 35, 95},
        {&PerfilGuiaTransitoHadrolin(), 1, 12, {"16-27 29"}, 70, {0, 0}, 49, 92},
        {&PerfilGuiaTransitoZefranoAlimentos(), 1, 13, {"12-24", "12 24"}, 75, {24, 125}, 33, 84},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.perfil->Export + " " + std::to_string(c.itens));
        Itens(59101, c.itens);
        tela_->ModeloGuia = c.modelo;
        Roda(*c.perfil, {59101});
        ASSERT_EQ(Paginas1(), static_cast<int>(c.linhasPeso.size()));
        for (size_t p = 0; p < c.linhasPeso.size(); ++p)
            EXPECT_EQ(Linhas(static_cast<int>(p) + 1, c.colunaPeso), c.linhasPeso[p]) << p;
        // A pair of zeros only skips this check; it does not assert that the text is absent.
        if (c.continua.first) EXPECT_EQ(Em(1, c.continua.first, c.continua.second), "CONTINUA...");
        EXPECT_EQ(Em(1, c.linhaData, c.colunaDia), "18");
        Proximo();
    }
}

TEST_F(MotorJuntaTest, GuiaHadrolinObservacaoEEmbarcador) {
    Itens(59101, 1);
    tela_->edObsGeral->SetText("PALAVRA");
    tela_->Memo1->SetText("OUTRA " + Texto(187));  // 200 with the first word, "OBS: " in front
    tela_->edit_embarcador->SetText("EMBARCADOR DIGITADO");
    Roda(PerfilGuiaTransitoHadrolin(), {59101});
    // Rows hold 128 characters: the 205 split into 128 on row 16 and 77 on row 17, which 51 stars
    // complete.
    const std::string obs = "OBS: PALAVRAOUTRA " + Texto(187);  // the two words run together
    ASSERT_EQ(obs.size(), 205u);
    EXPECT_EQ(Em(1, 16, 8), obs.substr(0, 128));
    EXPECT_EQ(Em(1, 17, 8), obs.substr(128) + Asteriscos(51));
    // The shipper stands in two places with two sources: the query's at (29, 95) and the typed one
    // at (30, 55).
    EXPECT_EQ(Em(1, 29, 95), tela_->Q_Relatorio->FieldByName("EMBARCADOR").AsString());
    EXPECT_EQ(Em(1, 30, 55), "EMBARCADOR DIGITADO");
}

TEST_F(MotorJuntaTest, GuiaZefranoMarcaPeloDesdobramento) {
    // The brand moves with the split: the typed one goes to column 30 when CheckBox2 is on, and
    // otherwise column 34 is filled. The last two checks together demand that exactly one of the
    // two columns is used in each case.
    for (bool dividido : {false, true}) {
        SCOPED_TRACE(dividido);
        Itens(59101, 1);
        tela_->CheckBox2->SetChecked(dividido);
        tela_->edtMarca->SetText("MARCA DIGITADA");
        Roda(PerfilGuiaTransitoZefranoAlimentos(), {59101});
        EXPECT_EQ(Em(1, 26, 30), dividido ? "MARCA DIGITADA" : "-");
        EXPECT_NE(Em(1, 26, 34), dividido ? "MARCA DIGITADA" : "-");
        EXPECT_EQ(Em(1, 26, 34) == "-", dividido);
        Proximo();
    }
}

TEST_F(MotorJuntaTest, GuiaHadrolinPaginaLongaConfereComOsArquivos) {
    // Twelve items take all the rows of this layout, 16 to 27, so the files also fix where the
    // memo goes when the item area is full.
    Itens(59101, 12);
    tela_->ModeloGuia = 1;
    tela_->Memo1->SetText("TRANSPORTE REFRIGERADO A -18 GRAUS");
    tela_->edCertificado->SetText("777");
    tela_->edVias->SetText("2");
    Roda(PerfilGuiaTransitoHadrolin(), {59101});
    Confere("guia_hadrolin_longa_12");
}

}  // namespace
