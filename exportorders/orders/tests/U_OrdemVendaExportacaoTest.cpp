// The export order list on the demo database: situation and category filters,
// a company without export parameters, the week names and the latest queue row.
#include "exportorders/orders/U_OrdemVendaExportacao.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"

namespace {

class ListaOrdemVendaTeste : public ::testing::Test {
protected:
    ListaOrdemVendaTeste() : banco_("KORVA", true) {}
    void SetUp() override { lista_ = ui::MakeOwned<TF_OrdemVendaExportacao>("F_OrdemVendaExportacao"); }
    // Shows the list and searches the company's orders with the given situation.
    void Lista(int empresa, ui::TRadioButton* situacao, ui::TRadioButton* categoria) {
        if (!lista_->Visible()) lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
        categoria->Click();
        situacao->Click();
        lista_->B_Localiza->Click();
    }
    std::vector<int64_t> Ordens() {
        std::vector<int64_t> ids;
        for (lista_->MainTable->First(); !lista_->MainTable->Eof(); lista_->MainTable->Next())
            ids.push_back(lista_->MainTable->FieldByName("ID_ORDEM_VENDA").AsVariant().AsInt64());
        return ids;
    }
    testes::BancoTeste banco_;
    ui::TOwned<TF_OrdemVendaExportacao> lista_;
};

TEST_F(ListaOrdemVendaTeste, SituationCategoryAndCompanyChooseTheOrders) {
    struct Caso {
        const char* nome;
        int empresa;
        int situacao;  // 0 open, 1 closed, 2 both
        bool comContrato;
        std::vector<int64_t> ordens;
    } const casos[] = {
        {"open orders", 1, 0, true, {501}},
        {"closed orders", 1, 1, true, {502}},
        {"both, newest first", 1, 2, true, {502, 501}},
        {"without contract", 2, 2, false, {503}},
        {"company without export parameters", 51, 2, true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::TRadioButton* situacoes[] = {lista_->RdBtnAbertas, lista_->RdBtnFechadas, lista_->RdBtnAmbas};
        Lista(c.empresa, situacoes[c.situacao], c.comContrato ? lista_->rbComContrato : lista_->rbSemContrato);
        EXPECT_EQ(lista_->MainTable->ParamByName("situacao").Value().AsString(),
                  std::string(c.situacao == 0 ? "A" : c.situacao == 1 ? "F" : "AB"));
        EXPECT_EQ(Ordens(), c.ordens);
    }
}

TEST_F(ListaOrdemVendaTeste, ClosedOrderShowsWhoClosedItAndWhen) {
    Lista(1, lista_->RdBtnFechadas, lista_->rbComContrato);
    EXPECT_EQ(lista_->MainTable->FieldByName("FECHAMENTO").AsString(), "KORVA - 30/09/2026 17:45:00");
    EXPECT_EQ(lista_->MainTable->FieldByName("DESCRICAO_PAIS").AsString(), "Chile");
}

TEST_F(ListaOrdemVendaTeste, WeekSelectorsOfferFiftyTwoWeeks) {
    lista_->Show();
    auto& semanas = *lista_->cdsSemanas;
    EXPECT_EQ(semanas.RecordCount(), 52);
    semanas.First();
    EXPECT_EQ(semanas.FieldByName("SEMANA").AsString(), "Week 01");
    semanas.Last();
    EXPECT_EQ(semanas.FieldByName("SEMANA").AsString(), "Week 52");
    EXPECT_EQ(semanas.FieldByName("NUMERO_SEMANA").AsVariant().AsInt64(), 52);
}

TEST_F(ListaOrdemVendaTeste, CompanySelectorOffersTheCompaniesWithTheirCodes) {
    lista_->Show();
    EXPECT_EQ(lista_->DBLookupComboBox1->ChooserRowCount(), 3);
    lista_->Q_Empresa->First();
    EXPECT_EQ(lista_->Q_Empresa->FieldByName("RAZAO_SOCIAL").AsString(), "(01) Frigorífico Vale do Sertão Ltda");
}

TEST_F(ListaOrdemVendaTeste, IntegrationColumnShowsTheLatestQueueRow) {
    struct Caso {
        const char* nome;
        const char* insere;
        const char* estado;
    } const casos[] = {
        {"done inclusion", nullptr, "REALIZADA"},
        {"a later pending update", "(601, TO_DATE('11/11/2026 09:00:00', 'DD/MM/YYYY HH24:MI:SS'), 'U', 'P')", "PENDENTE"},
        {"same time, greater key wins", "(602, TO_DATE('11/11/2026 09:00:00', 'DD/MM/YYYY HH24:MI:SS'), 'U', 'E')", "ERRO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.insere) {
            std::string v = c.insere;
            banco_.Host().Execute("INSERT INTO KORVA_VEN.INTEGRACAO_OSGT (ID_INTEGRACAO_OSGT, DATA_TRANSACAO, TIPO_TRANSACAO, "
                                  "STATUS_INTEGRACAO, CHAVE, TABELA, CODIGO_EMPRESA, USUARIO) VALUES " +
                                  v.substr(0, v.size() - 1) + ", 501, 'ORDEM_VENDA', 1, 'KORVA')");
        }
        Lista(1, lista_->RdBtnAbertas, lista_->rbComContrato);
        EXPECT_EQ(lista_->MainTable->FieldByName("STATUS_INTEGRACAO").AsString(), c.estado);
    }
}

}  // namespace
