// The export order list on the demo database: situation and category filters,
// a company without export parameters, the week names and the latest queue row.
#include "exportorders/orders/U_OrdemVendaExportacao.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

// Fixture for the list tests. Google Test builds a new one for each test, so rows inserted or
// masks changed through one test's banco_ are set up by that test itself. The form is created here
// but not shown; a test shows it directly or through Lista.
class ListaOrdemVendaTeste : public ::testing::Test {
protected:
    ListaOrdemVendaTeste() : banco_("KORVA", true) {}
    void SetUp() override { lista_ = ui::MakeOwned<TF_OrdemVendaExportacao>("F_OrdemVendaExportacao"); }
    // Shows the list and searches the company's orders with the given situation.
    void Lista(int empresa, ui::TRadioButton* situacao, ui::TRadioButton* categoria) {
        // Tests call this repeatedly on the same form, so the list is shown only on the first
        // call.
        if (!lista_->Visible()) lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
        categoria->Click();
        situacao->Click();
        // The search comes last, once company, category and situation are all set, so that it runs
        // with the complete set of choices.
        lista_->B_Localiza->Click();
    }
    // Collects the keys in row order, so comparing the result checks sorting as well as
    // membership. An empty result gives an empty vector, and the cursor is left at the end of the
    // table.
    std::vector<int64_t> Ordens() {
        std::vector<int64_t> ids;
        for (lista_->MainTable->First(); !lista_->MainTable->Eof(); lista_->MainTable->Next())
            ids.push_back(lista_->MainTable->FieldByName("ID_ORDEM_VENDA").AsVariant().AsInt64());
        return ids;
    }
    // Declared before lista_ because members are destroyed in reverse order: the form goes first,
    // while its database still exists.
    testes::BancoTeste banco_;
    ui::TOwned<TF_OrdemVendaExportacao> lista_;
};

TEST_F(ListaOrdemVendaTeste, SituationCategoryAndCompanyChooseTheOrders) {
    struct Caso {
        const char* nome;
        int empresa;
        // Doubles as the index into situacoes in the loop below, so the numbering and that array
        // must stay in step.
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
    // The cases share one form, so each sets all three choices again instead of relying on what
    // the previous case left selected.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::TRadioButton* situacoes[] = {lista_->RdBtnAbertas, lista_->RdBtnFechadas, lista_->RdBtnAmbas};
        Lista(c.empresa, situacoes[c.situacao], c.comContrato ? lista_->rbComContrato : lista_->rbSemContrato);
        // Checks the code passed to the query apart from the rows found: 0 gives "A", 1 gives "F"
        // and 2 gives "AB". This still tests something for company 51, where no rows come back.
        EXPECT_EQ(lista_->MainTable->ParamByName("situacao").Value().AsString(),
                  std::string(c.situacao == 0 ? "A" : c.situacao == 1 ? "F" : "AB"));
        EXPECT_EQ(Ordens(), c.ordens);
    }
}

TEST_F(ListaOrdemVendaTeste, ClosedOrderShowsWhoClosedItAndWhen) {
    Lista(1, lista_->RdBtnFechadas, lista_->rbComContrato);
    // The closing is a single text: user, " - ", then the date with the day first and the time.
    // The fields are read from the current row right after the search, which for these filters is
    // order 502 alone.
    EXPECT_EQ(lista_->MainTable->FieldByName("FECHAMENTO").AsString(), "KORVA - 30/09/2026 17:45:00");
    EXPECT_EQ(lista_->MainTable->FieldByName("DESCRICAO_PAIS").AsString(), "Chile");
}

TEST_F(ListaOrdemVendaTeste, WeekSelectorsOfferFiftyTwoWeeks) {
    lista_->Show();
    auto& semanas = *lista_->cdsSemanas;
    // The list is fixed at 52 rows, so week 53, which some ISO years have, cannot be chosen.
    EXPECT_EQ(semanas.RecordCount(), 52);
    semanas.First();
    EXPECT_EQ(semanas.FieldByName("SEMANA").AsString(), "Week 01");
    semanas.Last();
    EXPECT_EQ(semanas.FieldByName("SEMANA").AsString(), "Week 52");
    // The number is a field of its own beside the padded caption: "Week 01" is for reading, while
    // 52 here is compared as an integer.
    EXPECT_EQ(semanas.FieldByName("NUMERO_SEMANA").AsVariant().AsInt64(), 52);
}

TEST_F(ListaOrdemVendaTeste, CompanySelectorOffersTheCompaniesWithTheirCodes) {
    lista_->Show();
    // 1, 2, the certificates' plant (6), the trading company, the southern plant (7) and the labels' plant (54)
    EXPECT_EQ(lista_->DBLookupComboBox1->ChooserRowCount(), 6);
    lista_->Q_Empresa->First();
    // The company code is part of the displayed name, padded to two digits: company 1 becomes
    // "(01) " before its name. The check also fixes which company sorts first.
    EXPECT_EQ(lista_->Q_Empresa->FieldByName("RAZAO_SOCIAL").AsString(), "(01) Frigorífico Vale do Sertão Ltda");
}

TEST_F(ListaOrdemVendaTeste, IntegrationColumnShowsTheLatestQueueRow) {
    struct Caso {
        const char* nome;
        // The first four column values, with both parentheses; the loop supplies the other four. A
        // nullptr inserts nothing and tests the row already in the demo data.
        const char* insere;
        const char* estado;
    } const casos[] = {
        {"done inclusion", nullptr, "REALIZADA"},
        {"a later pending update", "(601, TO_DATE('11/11/2026 09:00:00', 'DD/MM/YYYY HH24:MI:SS'), 'U', 'P')", "PENDENTE"},
        {"same time, greater key wins", "(602, TO_DATE('11/11/2026 09:00:00', 'DD/MM/YYYY HH24:MI:SS'), 'U', 'E')", "ERRO"},
    };
    // Inserted rows stay for the following cases, so the order matters. Row 602 has the same time
    // as 601, and only its greater key can make "ERRO" replace "PENDENTE".
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.insere) {
            // The closing parenthesis is cut off so that the shared values can follow: "(601, ...,
            // 'P')" becomes "(601, ..., 'P', 501, 'ORDEM_VENDA', 1, 'KORVA')". This ties the row
            // to order 501 of company 1, the order the search below finds.
            std::string v = c.insere;
            banco_.Host().Execute("INSERT INTO KORVA_VEN.INTEGRACAO_OSGT (ID_INTEGRACAO_OSGT, DATA_TRANSACAO, TIPO_TRANSACAO, "
                                  "STATUS_INTEGRACAO, CHAVE, TABELA, CODIGO_EMPRESA, USUARIO) VALUES " +
                                  v.substr(0, v.size() - 1) + ", 501, 'ORDEM_VENDA', 1, 'KORVA')");
        }
        // Searching again reloads the table, so the row just inserted can show up in the column.
        Lista(1, lista_->RdBtnAbertas, lista_->rbComContrato);
        EXPECT_EQ(lista_->MainTable->FieldByName("STATUS_INTEGRACAO").AsString(), c.estado);
    }
}

TEST_F(ListaOrdemVendaTeste, AfterOpenSetsMasksFormatsAndTheIntegrationColumn) {
    // Only company 1 gets masks, and it gets them before the first search. Company 2 can then show
    // that a company without masks ends up with empty ones.
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET MASCARA_REFERENCIA_FRIGORIFICO = '!AAA-9999;1;_', "
                          "MASCARA_CONTRATO_CAMBIO = '9999/99' WHERE CODIGO_EMPRESA = 1");
    struct Caso {
        const char* nome;
        int empresa;
        bool semContrato;
        bool integracao;
        const char* mascaraReferencia;
        const char* mascaraContrato;
    } const casos[] = {
        {"company with OSGT and masks", 1, false, true, "!AAA-9999;1;_", "9999/99;0"},
        {"company without OSGT, no masks", 2, true, false, "", ""},
        {"no orders at all", 51, false, false, "", ""},
    };
    // The company with masks comes first on purpose for the check: the later cases expect "", so
    // masks must be cleared when the table reopens, not merely left unset.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Lista(c.empresa, lista_->RdBtnAmbas, c.semContrato ? lista_->rbSemContrato : lista_->rbComContrato);
        auto& m = *lista_->MainTable;
        EXPECT_EQ(lista_->grdOV->Columns(0).FieldName, "STATUS_INTEGRACAO");
        // The integration column keeps position 0 for every company and is only hidden where it
        // does not apply, so column indexes do not shift.
        EXPECT_EQ(lista_->grdOV->Columns(0).Visible, c.integracao);
        EXPECT_EQ(m.FieldByName("NUMERO_REFERENCIA_FRIGORIFICO").EditMask(), c.mascaraReferencia);
        // The contract mask gains ";0": "9999/99" is stored and "9999/99;0" is expected. In an
        // edit mask that second part keeps the literal characters out of the field's value. The
        // reference mask already has its own parts and is expected unchanged.
        EXPECT_EQ(m.FieldByName("NUMERO_CONTRATO_PREFERENCIA").EditMask(), c.mascaraContrato);
        EXPECT_EQ(m.FieldByName("VALOR_ADIANTAMENTO").DisplayFormat(), ",0.00");
    }
}

TEST_F(ListaOrdemVendaTeste, ChoosingACompanySearchesAgain) {
    Lista(1, lista_->RdBtnAmbas, lista_->rbSemContrato);
    EXPECT_EQ(lista_->MainTable->ParamByName("codigo_empresa").Value().AsInt64(), 1);
    lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
    // Closing the drop-down must trigger the search by itself, since B_Localiza is not clicked
    // here. Situation and category stay as chosen before, so company 2 yields its order without
    // contract, 503.
    lista_->DBLookupComboBox1->CloseUp();
    EXPECT_EQ(Ordens(), (std::vector<int64_t>{503}));
}

// A new order of company 1 saved with a few fields set: the message each rule
// shows, or the saved row.
TEST_F(ListaOrdemVendaTeste, SaveRulesRefuseWithTheirMessages) {
    // The cases also pin the order of the rules. Each sets just enough fields to pass the earlier
    // ones: the first sets nothing and stops at the description, the second adds it and stops at
    // the Incoterms. Several cases lack a buyer yet get another message, so the buyer rule comes
    // after those.
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, rtl::Variant>> campos;
        const char* mensagem;  // nullptr: saved
    } const casos[] = {
        {"no description", {}, "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda."},
        {"OSGT without Incoterms", {{"DESCRICAO", rtl::Variant("x")}}, "ATENÇÃO: É necessário informar o código Incoterms."},
        {"no country", {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}},
         "ATENÇÃO: É necessário informar o País."},
        {"only the initial year",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"SHIP_ANO_INICIO", rtl::Variant(2026)}},
         "O ano do Shipments Date não pode ser maior que o ano do Shipments Date Finish"},
        {"equal years, weeks 12 to 10",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"SHIP_ANO_INICIO", rtl::Variant(2026)}, {"SHIP_ANO_FINAL", rtl::Variant(2026)},
          {"SHIP_SEMANA_INICIO", rtl::Variant(12)}, {"SHIP_SEMANA_FINAL", rtl::Variant(10)}},
         "A semana do Shipments Date não pode ser maior que a semana do Shipments Date Finish"},
        {"blocked importer after an older unblock",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"CODIGO_CLIENTE", rtl::Variant(5103)}},
         "Não é possível realizar esta operação com um Cliente Bloqueado!"},
        {"inactive importer",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"CODIGO_CLIENTE", rtl::Variant(5106)}},
         "Atenção! Esse Importador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"agent without commission type",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"CODIGO_AGENTE", rtl::Variant(5102)}},
         "Agente não possui \"Tipo de Comissão\""},
        {"preferred contract of another group",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"NUMERO_CONTRATO_PREFERENCIA", rtl::Variant("999")}},
         "Contrato câmbio preferêncial inexistente nesta empresa!"},
        {"buyer required",
         {{"DESCRICAO", rtl::Variant("x")}, {"CODIGO_INCOTERMS", rtl::Variant("FOB")}, {"CODIGO_PAIS", rtl::Variant(1600)}},
         "É necessário informar o campo Comprador!"},
        {"saved",
         {{"DESCRICAO", rtl::Variant("Nova ordem")}, {"CODIGO_INCOTERMS", rtl::Variant("CFR")}, {"CODIGO_PAIS", rtl::Variant(1600)},
          {"CODIGO_CLIENTE", rtl::Variant(5101)}, {"CODIGO_COMPRADOR", rtl::Variant(5101)},
          {"NUMERO_CONTRATO_PREFERENCIA", rtl::Variant("000123456")}, {"NUMERO_PROFORMA", rtl::Variant("PF-2026-001")}},
         nullptr},
    };
    Lista(1, lista_->RdBtnAbertas, lista_->rbComContrato);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        // The expected message is registered before Post, because the message appears while Post
        // is running.
        if (c.mensagem) script.Message(c.mensagem);
        auto& m = *lista_->MainTable;
        m.Append();
        // These defaults must be present right after Append, before any field of the case is
        // assigned.
        EXPECT_EQ(m.FieldByName("TIPO_COMISSAO").AsString(), "G");
        EXPECT_EQ(m.FieldByName("CIFRA_MOEDA_NACIONAL").AsString(), "R$");
        for (const auto& [campo, valor] : c.campos) m.FieldByName(campo).SetValue(valor);
        if (c.mensagem) {
            EXPECT_THROW(m.Post(), rtl::EAbort);
            // A refused Post leaves the row in insert state, so the typed values can still be
            // corrected. Cancel then drops the row, and the next case appends a fresh one.
            EXPECT_EQ(m.State(), db::dsInsert);
            m.Cancel();
        } else {
            // The key already exists before Post, so it is kept here to find the saved row in the
            // database afterwards.
            const int64_t id = m.FieldByName("ID_ORDEM_VENDA").AsVariant().AsInt64();
            m.Post();
            // Post alone leaves the row among the cached changes; ApplyUpdates sends it to the
            // database and CommitUpdates then clears the cache.
            m.ApplyUpdates();
            m.CommitUpdates();
            auto st = banco_.Host().Prepare("SELECT PAIS_DESTINO || '/' || ID_INCOTERMS || '/' || ID_PROFORMA || '/' || "
                                            "ID_CONTRATO_CAMBIO_PREFERENCIA || '/' || TIPO || '/' || PRE_PAGAMENTO "
                                            "FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = :1");
            st->Bind(0, rtl::Variant(id));
            ASSERT_TRUE(st->Step());
            // The case typed codes, but the row stores keys: country 1600 becomes 2, CFR becomes
            // 2, and the proforma and contract numbers both become 5101. ED and P were not set by
            // the case.
            EXPECT_EQ(st->Column(0).AsString(), "2/2/5101/5101/ED/P");
        }
        script.Verify();
    }
}

}  // namespace
