// The order editor hosts the production pages: the counter-marks when the
// destination market asks for them, the release by company only where the
// company distributes production, and the order's labels.
#include <gtest/gtest.h>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/orders/tests/ListaOrdemVendaTeste.h"
#include "exportorders/labels/U_OrdemVendaExportacaoEtiquetas.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "exportorders/products/U_OrdemVendaExportacaoContraMarca.h"
#include "exportorders/products/U_OrdemVendaExportacaoProducao.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

// Fixture for tests that open an order of company 54 in the modal editor and look at its
// production pages. Altera does the opening and closing, and Executa changes parameters in the
// database beforehand.
class EditorProducaoTeste : public ListaOrdemVendaTeste {
protected:
    // The editor's script is queued before B_Altera is clicked, because that click shows the
    // editor modally and the script has to drive it. The order must be in the chosen list, company
    // 54 with contract, or Locate finds nothing and drive does not run.
    void Altera(int ordem, const std::function<void(TFormDriver&, TF_OrdemVendaExportacaoDetalhe&)>& drive) {
        lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(54));
        lista_->rbComContrato->Click();
        lista_->RdBtnAmbas->Click();
        ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", rtl::Variant(ordem)));
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            drive(d, static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form()));
            // Drops a pending edit of the order before leaving, as no save question is scripted
            // here.
            lista_->MainTable->Cancel();
            d.Click("B_Sair");
        });
        TFormDriver(*lista_).Click("B_Altera");
        script_.Verify();
    }
    // Runs the statement through Valor and drops the value it gives back.
    void Executa(const std::string& sql) { banco_.Valor(sql); }
};

TEST_F(EditorProducaoTeste, ThePagesOfTheOrdersProduction) {
    struct Caso {
        const char* nome;
        int distribui;
    } casos[] = {{"company does not distribute production", 0}, {"company distributes it", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Written before the editor opens, so that the pages are built under this case's
        // parameter.
        Executa("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET DISTRIBUI_PRODUCAO_ENCOMENDADA = " + std::to_string(c.distribui) +
                " WHERE CODIGO_EMPRESA = 54");
        Altera(542, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
            // the market (China) asks for counter-marks: the tab shows the order's mark
            EXPECT_TRUE(f.tbContraMarca->TabVisible());
            EXPECT_EQ(f.AbaContraMarca->Q_ContraMarca->RecordCount(), 1);
            EXPECT_EQ(f.AbaContraMarca->grdContraMarca->FooterSummaryTextOf("PESO"), "13.500,00");
            EXPECT_TRUE(f.TabLinhaProducao->TabVisible());
            d.Select("PageControl1", "Produção");
            // With 0 the release panel is hidden and its query stays closed; with 1 both are
            // there.
            EXPECT_EQ(f.AbaProducao->pnlLiberacao->Visible(), c.distribui == 1);
            EXPECT_EQ(f.AbaProducao->Q_OrdemLinhaOP->Active(), c.distribui == 1);
            if (c.distribui == 1) {
                // Locate has to come first, since LIBERADO is read from the current record.
                ASSERT_TRUE(f.AbaProducao->Q_OrdemLinhaOP->Locate("EMPRESA", rtl::Variant(54)));
                EXPECT_EQ(f.AbaProducao->Q_OrdemLinhaOP->FieldByName("LIBERADO").AsString(), "1");
            }
            // the destination has no labels yet
            EXPECT_TRUE(f.AbaEtiquetas->Q_EtqOv->IsEmpty());
        });
    }
    // The counterpart of order 542, whose label query is empty: order 541 brings eight rows.
    Altera(541, [&](TFormDriver&, TF_OrdemVendaExportacaoDetalhe& f) {
        EXPECT_EQ(f.AbaEtiquetas->Q_EtqOv->RecordCount(), 8);
    });
}

}  // namespace
