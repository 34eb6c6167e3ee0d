// Direct purchase orders on the demo database: the list's session, numbering,
// header checks and marks, and the editor's totals, instalments and close.
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/U_Global_Library.h"

namespace {

using rtl::Variant;

// DecodeDate hands back the date in three parts, and only the year is needed, because order
// numbers are stored per year.
int AnoDe(rtl::TDateTime data) {
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(data, ano, mes, dia);
    return ano;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own banco_ and
// starts with lista_ empty until it calls AbreLista.
class OrdemCompraTeste : public ::testing::Test {
protected:
    OrdemCompraTeste() : banco_("KORVA", true) {}
    // The list as the export order's tab makes it: overload, origin 'O'.
    void AbreLista(double ordemVenda = 5701, double empresa = 2) {
        lista_ = ui::MakeOwned<TF_OrdemCompraDireta>("F_OrdemCompraDireta", banco_.Path(), std::string("KORVA"),
                                                     std::string("segredo"), std::string("2"));
        // Origin, sales order and company are set before FormShow is called by hand, so that the
        // list already has its context when it loads. The defaults, order 5701 and company 2, are
        // the values later assertions expect back.
        lista_->OrigemOrdemCompra = "O";
        lista_->IdOrdemVenda = ordemVenda;
        lista_->vCodEmpresa = empresa;
        lista_->FormShow(lista_.get());
    }
    // The list goes before banco_, so its connection never outlives the database object. A test
    // that has already reset lista_ can still pass through here.
    void TearDown() override { lista_.reset(); }
    // Reads through the test's own connection, not the one the list works on, so it checks what
    // has reached the database rather than what the form holds in memory.
    std::string Valor(const std::string& sql) { return banco_.Valor(sql).AsString(); }
    int Ano() { return AnoDe(rtl::Now()); }

    // Declared before lista_ because members are destroyed in reverse order: the database object
    // must be the last to go.
    testes::BancoTeste banco_;
    ui::TOwned<TF_OrdemCompraDireta> lista_;
};

TEST_F(OrdemCompraTeste, ExportOrderModeListsItsOrdersNewestFirst) {
    AbreLista();
    EXPECT_EQ(lista_->cbxEmpresa->KeyValue().AsInt64(), 2);
    // The numbers are collected in cursor order, so the comparison checks the sorting as well as
    // the filter.
    std::vector<int64_t> numeros;
    for (lista_->MainTable->First(); !lista_->MainTable->Eof(); lista_->MainTable->Next())
        numeros.push_back(lista_->MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant().AsInt64());
    EXPECT_EQ(numeros, (std::vector<int64_t>{902, 901}));
}

// Ownership of the global session depends on the constructor. A list built with connection
// arguments opens Global_Library and frees it when destroyed; one built with only a name uses a
// session opened elsewhere and must leave it running.
TEST_F(OrdemCompraTeste, OverloadFreesTheSessionThePlainConstructorLeavesIt) {
    AbreLista();
    ASSERT_NE(Global_Library, nullptr);
    lista_.reset();
    EXPECT_EQ(Global_Library, nullptr);

    auto dono = ui::MakeOwned<ui::TForm>("Dono");
    AbreGlobalLibrary(*dono, banco_.Path(), "KORVA", "segredo", "2");
    {
        auto simples = ui::MakeOwned<TF_OrdemCompraDireta>("F_OrdemCompraDireta");
        // This flag is what keeps the destructor from freeing a session the form did not open.
        EXPECT_FALSE(simples->destroyGlobalLibrary);
    }
    // The inner block has already destroyed the plain list here, so a session that is still
    // connected proves it was left alone. The owner form is released only after these checks.
    ASSERT_NE(Global_Library, nullptr);
    EXPECT_TRUE(Global_Library->DBXConnection->Connected());
    dono.reset();
}

TEST_F(OrdemCompraTeste, NumberStoredByOtherMeansIsSkipped) {
    AbreLista();
    const std::string ano = std::to_string(Ano());
    // The two rows go in behind the open list's back, with sequentials 91000 and 91001, so its
    // dataset knows nothing of them.
    for (const char* n : {"1000", "1001"})
        banco_.Host().Execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, "
                              "SEQUENCIAL_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (" + ano + ", " + n + ", 9" + n + ", 2)");
    auto& m = *lista_->MainTable;
    m.Append();
    // The number given on Append is provisional: 1000 is shown although it is already taken. Post
    // settles it, passing over 1000 and 1001 to reach 1002, and NUMERO_ORDEM follows the final
    // number.
    EXPECT_EQ(m.FieldByName("NUMERO_ORDEM_COMPRA").AsInteger(), 1000);
    EXPECT_EQ(m.FieldByName("ORIGEM_DESCRICAO").AsString(), "Ordem Venda");
    EXPECT_EQ(m.FieldByName("DESCRICAO_MOEDA_CIFRA").AsString(), "(R$) Real");
    m.Post();
    EXPECT_EQ(m.FieldByName("NUMERO_ORDEM_COMPRA").AsInteger(), 1002);
    EXPECT_EQ(m.FieldByName("NUMERO_ORDEM").AsString(), ano + "/1002");
    // Post only changes the cached dataset. ApplyUpdates must write the row, with zero errors,
    // before the query below can find it.
    EXPECT_EQ(m.ApplyUpdates(), 0);
    m.CommitUpdates();
    EXPECT_EQ(Valor("SELECT ID_ORDEM_VENDA || '/' || ORIGEM || '/' || ID_CATEGORIA_COMPRA_DIRETA || '/' || "
                    "SEQUENCIAL_LOCAL_ENTREGA FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1002"),
              "5701/O/2/1");
}

TEST_F(OrdemCompraTeste, ForecastBeforeEmissionIsRefused) {
    AbreLista();
    struct Caso {
        const char* nome;
        // Dates are floating-point day counts, so -1 is the day before emission and 0 is the
        // boundary that is still accepted.
        double dias;  // forecast minus emission
        const char* mensagem;
    } const casos[] = {
        {"same day", 0, nullptr},
        {"one day earlier", -1,
         "ATENÇÃO! Data de Previsão de Entrega precisa ser maior ou igual a Data de Emissão. Por favor verifique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        // The expected message has to be scripted before Post, which raises it. A null message
        // means the case must pass without any dialog.
        if (c.mensagem) script.Message(c.mensagem);
        auto& m = *lista_->MainTable;
        m.Append();
        m.FieldByName("PREVISAO_ENTREGA").SetValue(Variant::FromDate(m.FieldByName("DATA_EMISSAO").AsFloat() + c.dias));
        if (c.mensagem) {
            EXPECT_THROW(m.Post(), rtl::EAbort);
            // EAbort leaves the new record unposted and still in insert state, so it is cancelled
            // before the next use of the table.
            m.Cancel();
        } else {
            m.Post();
            EXPECT_EQ(m.FieldByName("PRAZO_ENTREGA").AsInteger(), 0);
        }
        script.Verify();
    }
    // Drops the row the accepted case posted, which was never applied to the database.
    lista_->MainTable->CancelUpdates();
}

TEST_F(OrdemCompraTeste, MarksRefuseOrdersThatCannotBeSent) {
    AbreLista();
    auto& m = *lista_->MainTable;
    ASSERT_TRUE(m.Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    {
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        script.Message("OPERAÇÃO NÃO PERMITIDA! Não é permitido selecionar uma Ordem de Compra com a situação Pendente. "
                       "Por favor verifique!");
        EXPECT_THROW(lista_->MarcaLinha(true), rtl::EAbort);
        script.Verify();
    }
    // The refusal must also leave the mark unset, not just show the message.
    EXPECT_EQ(m.FieldByName("SELECIONADO").AsInteger(), 0);
    // Marking everything passes over order 901 instead of stopping at it, so one of the two listed
    // orders ends up marked.
    lista_->SelecionaTodos(true);
    EXPECT_EQ(lista_->QuantidadeSelecionada(), 1);  // only the sent order 902
    lista_->GravaSelecaoClausulaIn();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 20"), "0")
        << "the key list belongs to the second connection";
    // The selection keys are visible only on the list's own connection, so this query has to use
    // it; the same table read through banco_ counted zero.
    db::TFDQuery q;
    q.SetConnection(Global_Library->DBXConnection.get());
    q.SQL().SetText("SELECT MAX(NUMERO) || '/' || MAX(CASE WHEN CHAVE = 21 THEN NUMERO END) X FROM KORVA.CLAUSULA_IN "
                    "WHERE CHAVE IN (20, 21)");
    q.Open();
    EXPECT_EQ(q.FieldByName("X").AsString(), "2026/2026") ;
    // Inverting clears 902, and 901 still cannot be marked because it is pending, so nothing
    // remains selected.
    lista_->InverterSelecao();
    EXPECT_EQ(lista_->QuantidadeSelecionada(), 0);
}

// Order 901: one item of 1,000.00.
TEST_F(OrdemCompraTeste, DiscountTotalsOfTheCommercialConditions) {
    AbreLista();
    auto& m = *lista_->MainTable;
    ASSERT_TRUE(m.Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    // Type P is a percentage and V an amount. The second discount applies to what the first one
    // leaves: 1,000 - 50 = 950, less 2 % (19) gives 931, where 2 % of the full 1,000 would give
    // 930. A surcharge in value keeps its third decimal.
    struct Caso {
        const char* nome;
        double desconto;
        const char* tipo;
        double desconto2;
        double acrescimos;
        const char* tipoAcrescimo;
        double total;
    } const casos[] = {
        {"10 %", 10, "P", 0, 0, "P", 900},
        {"50 in value and 2 % for the term", 50, "V", 2, 0, "P", 931},
        {"only 2 % for the term", 0, "P", 2, 0, "P", 980},
        {"surcharge of 1.5 %", 0, "P", 0, 1.5, "P", 1015},
        {"surcharge in value, unrounded", 0, "P", 0, 12.345, "V", 1012.345},
    };
    auto& editor = *F_OrdemCompraDiretaDetalhe;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m.Edit();
        m.FieldByName("DESCONTO").SetAsFloat(c.desconto);
        m.FieldByName("TIPO_DESCONTO").SetAsString(c.tipo);
        m.FieldByName("DESCONTO2").SetAsFloat(c.desconto2);
        m.FieldByName("ACRESCIMOS").SetAsFloat(c.acrescimos);
        m.FieldByName("TIPO_ACRESCIMO").SetAsString(c.tipoAcrescimo);
        // The editor works on the list's current record, so the fields set on m are its input and
        // VALOR_TOTAL comes back in the same record.
        editor.AtualizaTotaisOrdemCompra();
        EXPECT_DOUBLE_EQ(m.FieldByName("VALOR_TOTAL").AsFloat(), c.total);
        // Discards the edit so that each case starts again from the stored order.
        m.Cancel();
    }
}

TEST_F(OrdemCompraTeste, InstalmentsSplitTheTotalAndTheLastTakesTheRest) {
    AbreLista();
    auto& m = *lista_->MainTable;
    ASSERT_TRUE(m.Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    auto& editor = *F_OrdemCompraDiretaDetalhe;
    // Each share is rounded to cents and the last instalment absorbs the difference: 100 in three
    // gives 33.33 twice, and 100 - 66.66 leaves 33.34. An even split such as 1,000 in two leaves
    // no remainder.
    struct Caso {
        int condicao;
        double total;
        const char* parcelas;
    } const casos[] = {{1, 100, "33.33;33.33;33.34"}, {2, 1000, "500.00;500.00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicao);
        m.Edit();
        m.FieldByName("ID_CONDICAO_PAGAMENTO_COMPRA").SetAsInteger(c.condicao);
        m.FieldByName("VALOR_TOTAL").SetAsFloat(c.total);
        // Takes the payment condition and the total from the record being edited, so both must be
        // set first; the resulting instalments are read from Q_CondicaoPagamento.
        editor.GeraParcelas();
        std::string parcelas;
        auto& p = *editor.Q_CondicaoPagamento;
        for (p.First(); !p.Eof(); p.Next()) {
            char texto[32];
            std::snprintf(texto, sizeof texto, "%.2f", p.FieldByName("VALOR_PARCELA").AsFloat());
            parcelas += (parcelas.empty() ? "" : ";") + std::string(texto);
        }
        EXPECT_EQ(parcelas, c.parcelas);
        m.Cancel();
    }
    // the advance line falls due on the emission day (02/12/2026, a Wednesday)
    EXPECT_EQ(Valor("SELECT TO_CHAR(MIN(DATA_VENCIMENTO), 'DD/MM/YYYY') FROM KORVA_MAT.PAGAMENTO_ORDEM "
                    "WHERE NUMERO_ORDEM_COMPRA = 901 AND GERAR_ADIANTAMENTO = 1"),
              "02/12/2026");
}

TEST_F(OrdemCompraTeste, ClosingWithoutCompetenceReleasesToTheWorkflow) {
    // A limit of 10 is far below the order's 1,000.00, so the user may not approve it. It is
    // lowered before the list opens.
    banco_.Host().Execute("UPDATE KORVA_MAT.USUARIO_ALCADA SET VALOR_LIMITE = 10");
    AbreLista();
    auto& m = *lista_->MainTable;
    ASSERT_TRUE(m.Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    // AlteraRegistro shows the editor modally and would block the test, so the clicks are scripted
    // beforehand and run while the dialog is open.
    script.Modal("F_OrdemCompraDiretaDetalhe", [](ui::TFormDriver& d) {
        d.Click("btnFecharReabrir");
        d.Click("B_Sair");
    });
    script.Message("Confirma o Fechamento da Ordem de Compra Direta?", ui::mrYes);
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(m);
    script.Verify();
    // NVL turns a null APROVADO into a dash, so the expected text means released to the workflow,
    // not yet decided and not sent.
    EXPECT_EQ(Valor("SELECT WORKFLOW || '/' || NVL(APROVADO, '-') || '/' || ENVIADA FROM KORVA_MAT.ORDEM_COMPRA "
                    "WHERE NUMERO_ORDEM_COMPRA = 901"),
              "1/-/0");
    EXPECT_EQ(Valor("SELECT SITUACAO_COMPRA FROM KORVA_MAT.V_ORDEM_COMPRA_DIRETA WHERE NUMERO_ORDEM_COMPRA = 901"),
              "Liberado Aprovação");
}

TEST_F(OrdemCompraTeste, ClosingWithoutInstalmentsReportsTheDivergence) {
    // With no instalments their sum is 0.00 against a total of 1,000.00, which is the mismatch the
    // close must report.
    banco_.Host().Execute("DELETE FROM KORVA_MAT.PAGAMENTO_ORDEM WHERE NUMERO_ORDEM_COMPRA = 901");
    AbreLista();
    auto& m = *lista_->MainTable;
    ASSERT_TRUE(m.Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    script.Modal("F_OrdemCompraDiretaDetalhe", [](ui::TFormDriver& d) {
        d.Click("btnFecharReabrir");
        d.Click("B_Sair");
    });
    script.Message("Confirma o Fechamento da Ordem de Compra Direta?", ui::mrYes);
    // Comes after the confirmation: the user first agrees to close, then the totals are compared
    // and the close stops.
    script.Message("ATENÇÃO! O Valor Total das Parcelas das Condições Comerciais(R$ 0,00) está divergente do Valor "
                   "Total da Compra(R$ 1.000,00). Por favor verifique.");
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(m);
    script.Verify();
    // The order must stay outside the workflow after the refused close.
    EXPECT_EQ(Valor("SELECT WORKFLOW FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 901"), "0");
}

}  // namespace
