// The receipt offered after a confirmation: layout A (a page per client,
// the cheques once at the end) and B (a two-copy declaration per client),
// in the client's or another name.
#include <gtest/gtest.h>

#include <string>

#include "common/forms/U_Preview.h"
#include "platform/print/Page.h"
#include "platform/rtl/DateTime.h"
#include "settlement/Controles.h"
#include "settlement/tests/EditorLiquidacaoFixture.h"
#include "settlement/tests/PortaCaixaTeste.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

class LiquidacaoReciboTest : public EditorLiquidacaoFixture {
protected:
    void SetUp() override {
        EditorLiquidacaoFixture::SetUp();
        Executa("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_RECIBO_RECEBER = 1, UTILIZA_CAIXA_FINANCEIRA = 0");
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 10) + 0.4; });
    }
    void TearDown() override {
        rtl::SetClock({});
        EditorLiquidacaoFixture::TearDown();
    }
    // Confirms the titles paid by the bank; the receipt in the other name
    // when one is given; f looks at the preview.
    void Confirma(std::initializer_list<int> chaves, const std::string& total, const std::string& outro,
                  std::function<void(TF_Preview&)> f) {
        Liquida(chaves, [&](TFormDriver& d, Editor& e) {
            script_.Modal("F_LiquidacaoTitulo_ImprimeRecibo", [outro](TFormDriver& r) {
                if (!outro.empty()) {
                    r.Click("adrckOutro");
                    r.SetText("edtOutro", outro);
                }
                r.Click("B_OK");
            });
            script_.Modal("F_Preview", [f](TFormDriver& p) {
                f(static_cast<TF_Preview&>(p.Form()));
                p.Click("B_Sair");
            });
            d.SetText("DBEdit1", "56789");
            d.Focus("DBGrid1");
            Digita(d, e, 1, total);
            ASSERT_TRUE(e.B_OK->Enabled());
            d.Click("B_OK");
            EXPECT_EQ(e.v_id_transacao_liquidacao, 0);
        });
        script_.Verify();
    }
    static bool Tem(const TF_Preview& p, const std::string& texto, int pagina = 1) {
        return p.Model()->FindPage(texto, pagina) == pagina;
    }
    // The text of every page, a form feed between pages, against its golden file.
    static void ConfereTexto(const TF_Preview& p, const std::string& golden) {
        std::string texto;
        for (int i = 1; i <= p.PageCount(); ++i) texto += (i > 1 ? "\f\n" : "") + print::PageText(p.Model()->Page(i));
        PortaCaixaTeste::ConfereGolden(golden, texto);
    }
};

TEST_F(LiquidacaoReciboTest, LayoutAOnePagePerClientWithItsTotalInFiguresAndWords) {
    NovoTitulo(81301, 40001, 100);
    NovoTitulo(81302, 4, 1234.5);
    Executa("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_INVOICE, "
            "NUMERO_ORDEM_VENDA) VALUES (81302, 'NF-77', 5301)");
    Confirma({81301, 81302}, "1334,50", "", [](TF_Preview& p) {
        ASSERT_EQ(p.PageCount(), 2);
        // by client code: client 4 first
        EXPECT_TRUE(Tem(p, "Recebemos de Supermercados Planalto Ltda", 1));
        EXPECT_TRUE(Tem(p, "R$1.234,50", 1));
        EXPECT_TRUE(Tem(p, "mil duzentos e trinta e quatro reais e cinquenta centavos", 1));
        EXPECT_TRUE(Tem(p, "NF-77 / 5301", 1));
        EXPECT_TRUE(Tem(p, "Recebemos de Churrascaria Dois Irmãos Ltda", 2));
        EXPECT_TRUE(Tem(p, "R$100,00", 2));
        EXPECT_TRUE(Tem(p, "cem reais ************************", 2));
        EXPECT_TRUE(Tem(p, "DIVERSOS", 2));
        // no cheques: no clearing warning
        EXPECT_EQ(p.Model()->FindPage("QUITAÇÃO POSITIVA"), 0);
        ConfereTexto(p, "recibo_a_dois_clientes.txt");
    });
}

TEST_F(LiquidacaoReciboTest, LayoutBTwoCopiesPerClientInTheOtherName) {
    Executa("UPDATE KORVA.CONFIG_KORVA SET LAYOUT_RECIBO = 'LAYOUT_B'");
    NovoTitulo(81311, 40001, 100);
    NovoTitulo(81312, 4, 50);
    Confirma({81311, 81312}, "150,00", "José da Silva", [](TF_Preview& p) {
        ASSERT_EQ(p.PageCount(), 2);
        for (int pagina : {1, 2}) {
            SCOPED_TRACE(pagina);
            EXPECT_TRUE(Tem(p, "1ª Via", pagina));
            EXPECT_TRUE(Tem(p, "2ª Via", pagina));
            EXPECT_TRUE(Tem(p, "José da Silva    a  importância  líquida  de  R$", pagina));
            EXPECT_TRUE(Tem(p, "Eu, Frigorífico Vale do Sertão Ltda", pagina));
        }
        EXPECT_TRUE(Tem(p, "cinquenta reais", 1));
        EXPECT_TRUE(Tem(p, "T81312", 1));
        EXPECT_TRUE(Tem(p, "cem reais", 2));
        EXPECT_EQ(p.Model()->FindPage("Churrascaria"), 0);
        ConfereTexto(p, "recibo_b_outro_nome.txt");
    });
}

}  // namespace
