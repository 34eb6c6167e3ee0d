// The sales-order statement on the demo database: the summary row and the
// sections of the demo orders, the company list, the order look-up and its
// messages, the arrangement of the sections and the laid-out A4 pages.
#include "reportplug/U_RExtratoOrdemVenda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "database/testing/BancoTeste.h"
#include "platform/print/Render.h"
#include "platform/print/tests/TestFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

// Each test gets its own database object, search form and statement form. The form is created but
// not shown, so the query tests drive its queries directly through Abre, while the tests on focus,
// look-up and layout call Show first and work the controls through a TFormDriver with scripted
// dialogs.
class ExtratoOrdemVendaTeste : public ::testing::Test {
protected:
    ExtratoOrdemVendaTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        // Company 1 is set on the session before the form is created. The tests expect it
        // preselected in the company list and add their own orders under it.
        banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        // The look-up test reaches the search screen through this global, so it has to exist
        // before F3 or the button is used.
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        form_ = ui::MakeOwned<TF_RExtratoOrdemVenda>("F_RExtratoOrdemVenda");
    }
    // The statement form goes first, then the search form, and the global is cleared so the next
    // test does not start with a pointer to a freed form.
    void TearDown() override {
        form_.reset();
        if (F_PesquisaGlobal5) ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
    }
    // Opens the statement's queries for the order as "&Visualiza" does, without the preview.
    void Abre(double ordem) {
        // The same form is opened for several orders in one test, so the query is closed before
        // the parameter changes and opened again to fetch the new order's row. Nothing here checks
        // the company or shows a message; that path is exercised only through the buttons.
        form_->Q_Relatorio->Close();
        form_->Q_Relatorio->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(ordem));
        form_->Q_Relatorio->Open();
        // The sections take the same parameter as the summary but are separate queries. All six
        // must be reopened together, or a section would still hold the rows of the order opened
        // before.
        for (db::TQuery* q : {form_->Q_Produtos.get(), form_->Q_Faturas.get(), form_->Q_ComprasEfetuadas.get(),
                              form_->Q_OrdensCompra.get(), form_->Q_Despesas.get(), form_->Q_Creditos.get()}) {
            q->Close();
            q->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(ordem));
            q->Open();
        }
    }
    // Both readers act on the row the query currently stands on, so the caller positions it first.
    // Where a missing value matters, the tests ask the field for IsNull instead of going through
    // these.
    double Num(db::TQuery& q, const char* campo) { return q.FieldByName(campo).AsFloat(); }
    std::string Texto(db::TQuery& q, const char* campo) { return q.FieldByName(campo).AsString(); }

    // Members are destroyed in reverse order, so the form, whose queries use the database, goes
    // before it even if TearDown has not released it.
    testes::BancoTeste banco_;
    ui::TOwned<TF_RExtratoOrdemVenda> form_;
};

// Pins each figure of order 1001's summary and then the arithmetic between them, so an amount that
// moves to another column shows up in the totals as well.
TEST_F(ExtratoOrdemVendaTeste, SummaryOfTheDemoOrder) {
    Abre(1001);
    db::TQuery& r = *form_->Q_Relatorio;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(Texto(r, "RAZAO_SOCIAL_IMPORTADOR"), "Shanghai Meat Import Co.");
    EXPECT_EQ(Texto(r, "PORTO_DESTINO"), "Xangai");
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_COMPRA"), 201000);
    EXPECT_DOUBLE_EQ(Num(r, "PESO_VENDA"), 23500);
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_VENDA"), 531360);
    EXPECT_DOUBLE_EQ(Num(r, "FRETE_RODOVIARIO"), 9250);
    EXPECT_EQ(Texto(r, "ORIGEM"), "2583, 4401");
    // The two returns make 1092, which both margins below subtract.
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_DEVOLUCAO"), 884 + 208);
    EXPECT_EQ(Texto(r, "NOME_RESPONSAVEL"), "Ricardo Menezes Prado");
    EXPECT_EQ(Texto(r, "NOTAS_SAIDA"), "10234, 10235, 10241");
    EXPECT_EQ(Texto(r, "SITUACAO"), "A");
    EXPECT_EQ(Texto(r, "RAZAO_SOCIAL_VENDEDOR"), "Orient Agents Ltd");
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", r.FieldByName("ETA").AsDateTime()), "15/02/2027");
    // 2400 dollars at 5.0, 8750 + 1200, 2300, 1850.50 and the cold storage 4800
    EXPECT_DOUBLE_EQ(Num(r, "DESPESAS"), 12000 + 9950 + 2300 + 1850.5 + 4800);
    EXPECT_DOUBLE_EQ(Num(r, "CREDITOS"), 950);
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_JUROS_CONTRATO"), 1875);
    // Road freight and contract interest are added to the expenses and credits are taken off:
    // 30900.50 + 9250 + 1875 - 950 = 41075.50.
    EXPECT_DOUBLE_EQ(Num(r, "TOTAL_DESPESAS_CREDITOS"), 30900.5 + 9250 + 1875 - 950);
    // Sales less purchases less returns: 531360 - 201000 - 1092 = 329268. Taking off the 41075.50
    // above leaves a net margin of 288192.50.
    EXPECT_DOUBLE_EQ(Num(r, "MARGEM_BRUTA"), 531360 - 201000 - 1092);
    EXPECT_DOUBLE_EQ(Num(r, "MARGEM_LIQUIDA"), 531360 - 201000 - 1092 - (30900.5 + 9250 + 1875 - 950));
    // Adds up the rows of the expense section and compares them with the summary. The two come
    // from different queries, so a rule changed in one but not in the other fails here.
    double despesas = 0;
    for (form_->Q_Despesas->First(); !form_->Q_Despesas->Eof(); form_->Q_Despesas->Next())
        despesas += Num(*form_->Q_Despesas, "VALOR");
    EXPECT_DOUBLE_EQ(despesas, Num(r, "DESPESAS"));
}

// Two orders of company 1 built for the edge cases: 9001 sells nothing yet
// (no shipped note) but has a return, credits, road freight and an interest
// title reached through two containers; 9002 ships one note through two
// containers and has two expenses on one account, one of them apportioned.
void InsereCasos(db::Connection& c) {
    // Two chains matter here. Containers 99011 and 99012 both relate to receivable title 9001,
    // which leads through its receipt and settlement to the payable title of 50. Containers 9003
    // and 9004 both carry 99021, the number on note 777. Keep these shared numbers when editing
    // the rows, since the duplicates they cause are what the test checks.
    for (const char* sql : {
             "INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, USUARIO_CRIACAO) "
             "VALUES (9001, 1, 'Casos', 'KORVA')",
             "INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, USUARIO_CRIACAO) "
             "VALUES (9002, 1, 'Casos 2', 'KORVA')",
             "INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, "
             "TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (9001, 9001, 5101, 'P', 12500, 2)",
             "INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, "
             "TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (9002, 9001, 5103, 'C', 0, 7)",
             "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (9001, 9001, 'C-1')",
             "INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, SEQUENCIAL_PEDIDO, VALOR_FRETE) "
             "VALUES (9001, 9001, 99011, 60)",
             "INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, SEQUENCIAL_PEDIDO, VALOR_FRETE) "
             "VALUES (9002, 9001, 99012, 40)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (9001, 99011)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "CODIGO_UNIDADE_MEDIDA, PESO, QUANTIDADE, VALOR_UNITARIO) VALUES (9001, 9001, NULL, 10, 3, 2)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "CODIGO_UNIDADE_MEDIDA, PESO, QUANTIDADE, VALOR_UNITARIO) VALUES (9002, 9001, 'cx', 10, 3, 2)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "CODIGO_UNIDADE_MEDIDA, PESO, QUANTIDADE, VALOR_UNITARIO) VALUES (9003, 9001, 'KG', 1, 1, 0.005)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "CODIGO_UNIDADE_MEDIDA, PESO, QUANTIDADE, VALOR_UNITARIO) VALUES (9004, 9001, 'KG', 1, 1, 0.005)",
             "INSERT INTO KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO (ID_ORDEM_PAGAMENTO_MOVIMENTO, ID_ORDEM_PAGAMENTO, "
             "ID_ORDEM_VENDA, CODIGO_CONTA_CONTABIL, CODIGO_HISTORICO, DATA, VALOR) "
             "VALUES (9001, 6401, 9001, 6405, 12, TO_DATE('08/01/2027', 'DD/MM/YYYY'), 300)",
             // one interest title, related to both containers
             "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (9001, 99011)",
             "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (9001, 99012)",
             "INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER) VALUES (9001, 9001)",
             "INSERT INTO KORVA_FIN.TRANSACAO_LIQUIDACAO (ID_TRANSACAO_LIQUIDACAO) VALUES (9001)",
             "INSERT INTO KORVA_FIN.TRANSACAO_RECEBER_PAGAR (ID_TRANSACAO_RECEBER_PAGAR, SEQUENCIAL_RECEBIMENTO_FATURA, "
             "ID_TRANSACAO_LIQUIDACAO, ID_TRANSACAO_PAGAMENTO) VALUES (9001, 9001, 9001, 9001)",
             "INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_TIPO_BAIXA, ID_TRANSACAO_LIQUIDACAO, CODIGO_TIPO_BAIXA) "
             "VALUES (9001, 9001, 64)",
             "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, "
             "VALOR) VALUES (9001, 1, 6401, 'JUR-9001', 50)",
             "INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) "
             "VALUES (9001, 9001, 50)",
             // 9002
             "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (9002, 9002, 'C-2')",
             "INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, SEQUENCIAL_PEDIDO) VALUES (9003, 9002, 99021)",
             "INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, SEQUENCIAL_PEDIDO) VALUES (9004, 9002, 99021)",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_PEDIDO, VALOR_TOTAL) "
             "VALUES (9001, 777, 'I', 99021, 1000)",
             "INSERT INTO KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO (ID_ORDEM_PAGAMENTO_MOVIMENTO, ID_ORDEM_PAGAMENTO, "
             "ID_ORDEM_VENDA, CODIGO_CONTA_CONTABIL, CODIGO_HISTORICO, DATA, VALOR) "
             "VALUES (9002, 6401, 9002, 6402, 21, TO_DATE('08/01/2027', 'DD/MM/YYYY'), 200)",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, NUMERO_NOTA) VALUES (9001, 6404, 1)",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES (9001, 9002)",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL, VALOR) VALUES (9001, 6402, 100)",
         })
        c.Execute(sql);
}

// The references r, p and d name the form's query objects, not their rows, so they stay valid
// across the calls to Abre and show whichever order was opened last.
TEST_F(ExtratoOrdemVendaTeste, EdgeCasesOfTheQueries) {
    InsereCasos(banco_.Host());
    Abre(9001);
    db::TQuery& r = *form_->Q_Relatorio;
    ASSERT_FALSE(r.IsEmpty());
    // nothing shipped yet
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_VENDA"), 0);
    EXPECT_DOUBLE_EQ(Num(r, "PESO_VENDA"), 0);
    EXPECT_EQ(Texto(r, "NOTAS_SAIDA"), "");
    // return lines: weight when the unit is missing, boxes, each product rounded
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_DEVOLUCAO"), 20.00 + 6.00 + 0.02);
    // The return adds up as follows: no unit, weight 10 x 2 = 20.00; 'cx', quantity 3 x 2 = 6.00;
    // two 'KG' lines of 0.005, each rounded up to 0.01, giving 0.02. Rounding only the sum would
    // give 0.01 for the last two. With no sales and no purchases, the gross margin is minus that
    // total.
    EXPECT_DOUBLE_EQ(Num(r, "MARGEM_BRUTA"), -26.02);
    // credits only: the total may be negative, the net margin then exceeds the gross one
    EXPECT_DOUBLE_EQ(Num(r, "DESPESAS"), 0);
    // The freight of the two containers, 60 + 40.
    EXPECT_DOUBLE_EQ(Num(r, "FRETE_RODOVIARIO"), 100);
    // Both containers lead to the same title, so a plain sum over the joined rows would give 100.
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_JUROS_CONTRATO"), 50) << "the title reached twice counts once";
    // No expenses, 100 of freight, 50 of interest and 300 of credits: 0 + 100 + 50 - 300 = -150.
    EXPECT_DOUBLE_EQ(Num(r, "TOTAL_DESPESAS_CREDITOS"), -150);
    // Subtracting a negative total raises the margin: -26.02 + 150 = 123.98.
    EXPECT_GT(Num(r, "MARGEM_LIQUIDA"), Num(r, "MARGEM_BRUTA"));
    EXPECT_EQ(Texto(r, "SITUACAO"), "A");
    // products: kilograms shown in tons and priced per ton; quantity 0 keeps its line, without a unit value
    db::TQuery& p = *form_->Q_Produtos;
    // Stops the test here if a line is missing, since the checks below step through exactly two
    // rows and rely on the 'P' line coming first.
    ASSERT_EQ(p.RecordCount(), 2);
    p.First();
    EXPECT_EQ(Texto(p, "UNIDADE_MEDIDA"), "TON");
    // The 'P' line holds 12500 at 2 each. Shown in tons it becomes 12.5, the total stays 12500 x 2
    // = 25000, and the unit value is worked back from them: 25000 / 12.5 = 2000.
    EXPECT_DOUBLE_EQ(Num(p, "QUANTIDADE"), 12.5);
    EXPECT_DOUBLE_EQ(Num(p, "VALOR_TOTAL"), 25000);
    EXPECT_DOUBLE_EQ(Num(p, "VALOR_UNITARIO"), 2000);
    p.Next();
    EXPECT_EQ(Texto(p, "UNIDADE_MEDIDA"), "UN");
    // With quantity 0 there is nothing to divide the total by. The field must come out null, and
    // the row must neither fail the query nor drop out of the list.
    EXPECT_TRUE(p.FieldByName("VALOR_UNITARIO").IsNull());

    // The situation follows the shipping completion date alone here: the same order reads A while
    // the date is empty and F once it is filled. The queries are reopened because the rows already
    // fetched would not show the update.
    banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET DATA_CONCLUSAO_EXPEDICAO = SYSDATE WHERE ID_ORDEM_VENDA = 9001");
    Abre(9001);
    EXPECT_EQ(Texto(r, "SITUACAO"), "F");

    // one note reached through two containers: listed twice, sold once
    Abre(9002);
    // The note section keeps one row for each container that leads to note 777, whereas the sales
    // figure must count its 1000 once and not add up to 2000.
    EXPECT_EQ(form_->Q_Faturas->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_VENDA"), 1000);
    // a movement and an apportioned cost on one account: one row with their sum
    db::TQuery& d = *form_->Q_Despesas;
    // The movement of 200 names the order directly, while the cost of 100 reaches it through the
    // incoming note tied to invoice 9002. Both are on account 6402, so they merge into one row of
    // 300, and the summary has to agree.
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(Texto(d, "DESCRICAO"), "Despesas Portuarias");
    EXPECT_DOUBLE_EQ(Num(d, "VALOR"), 300);
    EXPECT_DOUBLE_EQ(Num(r, "DESPESAS"), 300);

    // an order whose creator is no employee still has its summary
    Abre(1004);
    // The row itself must survive the missing employee, which is why its presence is asserted
    // before the name is tested for null. A join that demanded a match would lose the whole
    // statement.
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_TRUE(r.FieldByName("NOME_RESPONSAVEL").IsNull());
}

// Checks the state of the screen right after Show: the companies offered, the one selected and
// where the cursor stands.
TEST_F(ExtratoOrdemVendaTeste, CompaniesTheUserMayUse) {
    form_->Show();
    db::TQuery& e = *form_->Q_Empresa;
    std::vector<std::string> nomes;
    for (e.First(); !e.Eof(); e.Next()) nomes.push_back(Texto(e, "RAZAO_SOCIAL"));
    // The whole list is compared, so the order, the two-digit code in front of each name and the
    // absence of other companies all count.
    EXPECT_EQ(nomes, (std::vector<std::string>{"( 01) Frigorífico Vale do Sertão Ltda", "( 02) Vale do Sertão Alimentos S.A.",
                                               "( 06) Frigorifico Vale do Formoso Ltda", "( 07) Frigo Sul Alimentos Ltda",
                                               "( 51) Sertão Trading Exportadora Ltda",
                                               "( 54) Frigorífico Sertão Norte Ltda"}));
    EXPECT_EQ(form_->cmbEmpresa->KeyValue().AsInt64(), 1);
    EXPECT_EQ(form_->ActiveControl(), form_->edtOrdemVenda);
    // Zero stands for no order chosen; a refused order brings the field back to the same value.
    EXPECT_EQ(form_->edtOrdemVenda->Value(), 0);
}

// The texts of the laid-out pages, with their boxes.
std::vector<print::TTextOp> Textos(const print::TPage& pagina) {
    std::vector<print::TTextOp> textos;
    // A page mixes several kinds of drawing operation in one variant, and get_if yields null for
    // those that are not text. The texts keep the order in which they were drawn, which the golden
    // comparison depends on.
    for (const print::TDrawOp& op : pagina.Ops)
        if (auto* t = std::get_if<print::TTextOp>(&op)) textos.push_back(*t);
    return textos;
}

std::optional<print::TTextOp> Acha(const print::TPage& pagina, const std::string& texto) {
    // The text must match in full, so looking for "Despesas" does not stop at "Despesas
    // Portuarias". The first match in drawing order wins, and a copy is returned, so it does not
    // depend on the page staying alive.
    for (const print::TTextOp& t : Textos(pagina))
        if (t.Text == texto) return t;
    return std::nullopt;
}

// "&Visualiza" of the shown form: the laid-out pages of the preview, which the test then closes.
print::TDocument Visualiza(TF_RExtratoOrdemVenda& form, ui::TScriptedInteraction& dialogos) {
    // The handler is registered before the click because the preview is modal: it runs while Click
    // is still under way, copies the document out and then closes the preview. The captured
    // reference to doc is therefore still valid. If no preview opens, doc stays without pages,
    // which is why callers assert the page count before indexing.
    print::TDocument doc;
    dialogos.Modal("F_Preview", [&](ui::TFormDriver& p) {
        doc = static_cast<TF_Preview&>(p.Form()).Model()->Document();
        p.Click("B_Sair");
    });
    form.B_Visualiza->Click();
    return doc;
}

// Walks the order field through choosing, cancelling, refusal and changing company on one form, so
// each step starts from what the previous one left. Every dialog or message is scripted before the
// action that brings it up.
TEST_F(ExtratoOrdemVendaTeste, OrderLookUpAndItsMessages) {
    ui::TScriptedInteraction dialogos;
    ui::TInteractionScope escopo(dialogos);
    form_->Show();
    ui::TFormDriver d(*form_);
    // F3 opens the search over company 1's orders, newest first, description and "Contendo" preset
    dialogos.Modal("F_PesquisaGlobal5", [](ui::TFormDriver& p) {
        auto& pesquisa = *F_PesquisaGlobal5;
        EXPECT_TRUE(rtl::SameText(pesquisa.Query->Fields()[0].FieldName(), "Código"));
        EXPECT_TRUE(rtl::SameText(pesquisa.Query->Fields()[1].FieldName(), "Descrição"));
        std::vector<int64_t> ordens;
        for (pesquisa.Query->First(); !pesquisa.Query->Eof(); pesquisa.Query->Next())
            ordens.push_back(pesquisa.Query->Fields()[0].AsVariant().AsInt64());
        // Order 1002 is absent because it belongs to company 7, as the last part of the test
        // shows.
        EXPECT_EQ(ordens, (std::vector<int64_t>{1004, 1003, 1001, 502, 501}));
        EXPECT_TRUE(rtl::SameText(pesquisa.ComboBox1->Text(), "Descrição"));
        EXPECT_EQ(pesquisa.ComboBox2->Text(), "Contendo");
        // Rows are counted from 1: in the list above, the third is 1001, the number expected in
        // the field afterwards.
        p.ChooseRow("DBGrid1", 3);
        p.Click("B_OK");
    });
    // F3 is handled by the order field, so it must have the focus before the key is sent.
    d.Focus("edtOrdemVenda");
    d.Key("F3");
    EXPECT_EQ(form_->edtOrdemVenda->Value(), 1001);
    EXPECT_EQ(form_->txtOrdemVenda->Caption(), "Cortes dianteiros e miúdos para Xangai");
    // cancelled: nothing changes
    dialogos.Modal("F_PesquisaGlobal5", [](ui::TFormDriver& p) { p.Click("B_Cancela"); });
    // The button opens the same search as F3. Cancelling must keep both the number and the
    // description of the earlier choice.
    form_->btnOrdemVenda->Click();
    EXPECT_EQ(form_->edtOrdemVenda->Value(), 1001);
    EXPECT_EQ(form_->txtOrdemVenda->Caption(), "Cortes dianteiros e miúdos para Xangai");
    // an order of another company: refused, reset, no report
    dialogos.Message("Ordem Venda não localizada! Por favor verifique!");
    d.SetText("edtOrdemVenda", "1002");
    d.Click("B_Visualiza");
    EXPECT_EQ(form_->edtOrdemVenda->Value(), 0);
    EXPECT_EQ(form_->txtOrdemVenda->Caption(), "");
    // The refusal has to come before the summary query is opened; an open query here would mean
    // that the statement went ahead with another company's order.
    EXPECT_FALSE(form_->Q_Relatorio->Active());
    // no order at all
    dialogos.Message("Por favor, informe uma Ordem de venda!");
    d.Click("B_Visualiza");
    // The refusal above left the field at zero, so this click takes the other path: a different
    // message, no query opened, and the focus back in the field so the user can type a number.
    EXPECT_FALSE(form_->Q_Relatorio->Active());
    EXPECT_EQ(form_->ActiveControl(), form_->edtOrdemVenda);
    // the company changed after the order was accepted: looked up again for the new one
    d.SetText("edtOrdemVenda", "1002");
    dialogos.Message("Ordem Venda não localizada! Por favor verifique!");
    // Leaving the field triggers the check by itself, without a report button. Under company 1 it
    // refuses 1002 again.
    d.Key("Tab");
    form_->cmbEmpresa->SetKeyValue(rtl::Variant(7));
    // The number is typed again under company 7, and this time leaving the field accepts it: no
    // message is scripted and the description is filled in.
    d.SetText("edtOrdemVenda", "1002");
    d.Key("Tab");
    EXPECT_EQ(form_->txtOrdemVenda->Caption(), "Costela congelada para Valparaíso");
    dialogos.Verify();
}

// Prints 1001 and then 1003 on the same form, in that order on purpose. The first has notes and
// credits and the second has neither, so sections moved or left visible by the first run would
// show in the second.
TEST_F(ExtratoOrdemVendaTeste, PresentSectionsFollowEachOther) {
    ui::TScriptedInteraction dialogos;
    ui::TInteractionScope escopo(dialogos);
    form_->Show();
    ui::TFormDriver d(*form_);
    d.SetText("edtOrdemVenda", "1001");
    print::TDocument todas = Visualiza(*form_, dialogos);
    ASSERT_EQ(todas.Pages.size(), 1u);
    d.SetText("edtOrdemVenda", "1003");
    print::TDocument doc = Visualiza(*form_, dialogos);
    ASSERT_EQ(doc.Pages.size(), 1u);
    const print::TPage& p = doc.Pages[0];
    // Produtos, then TOTALIZAÇÃO right below its summary line, then Despesas; no Faturas
    ASSERT_TRUE(Acha(p, "Produtos") && Acha(p, "TOTALIZAÇÃO") && Acha(p, "Despesas"));
    EXPECT_FALSE(Acha(p, "Faturas"));
    EXPECT_FALSE(Acha(p, "Créditos"));
    const double produtos = Acha(p, "Produtos")->Top;
    const double totalizacao = Acha(p, "TOTALIZAÇÃO")->Top;
    const double despesas = Acha(p, "Despesas")->Top;
    // title 12.4, one line 4.0, summary 5.0; the bar's text sits 1.9 into the region
    EXPECT_NEAR(totalizacao - produtos, (12.4 - 0.8) + 4.0 + 5.0 + 1.9, 0.01);
    // From text to text again: the totals region is 7.7 high, its text already sits 1.9 into it,
    // and the next title's text starts 0.8 into its own band, which gives 6.6.
    EXPECT_NEAR(despesas - totalizacao, 7.7 - 1.9 + 0.8, 0.01);
    // the statement of 1003 in a fresh form is laid out the same
    auto outro = ui::MakeOwned<TF_RExtratoOrdemVenda>("F_RExtratoOrdemVenda2");
    // This form never printed another order, so it shows where the sections belong without any
    // earlier move. Only the length of the text and the place of the last section are compared.
    outro->Show();
    ui::TFormDriver d2(*outro);
    d2.SetText("edtOrdemVenda", "1003");
    print::TDocument fresco = Visualiza(*outro, dialogos);
    EXPECT_EQ(print::PageText(fresco.Pages[0]).size(), print::PageText(p).size());
    EXPECT_NEAR(Acha(fresco.Pages[0], "Despesas")->Top, despesas, 0.01);
    dialogos.Verify();
}

// Checks positions in millimetres from the edge of the paper, so the 6.35 left margin is part of
// every expected value.
TEST_F(ExtratoOrdemVendaTeste, LaidOutPage) {
    ui::TScriptedInteraction dialogos;
    ui::TInteractionScope escopo(dialogos);
    form_->Show();
    ui::TFormDriver d(*form_);
    d.SetText("edtOrdemVenda", "1001");
    print::TDocument doc = Visualiza(*form_, dialogos);
    ASSERT_EQ(doc.Pages.size(), 1u);
    const print::TPage& p = doc.Pages[0];
    EXPECT_DOUBLE_EQ(p.Width, 210);
    EXPECT_DOUBLE_EQ(p.Height, 297);
    EXPECT_TRUE(print::PageText(p).find("15/02/2027") != std::string::npos) << print::PageText(p);
    const auto titulo = Acha(p, "Resultado da Exportação");
    ASSERT_TRUE(titulo);
    // The title is aligned to the right, so its right edge is the one that has to hold: 202.45 on
    // paper 210 wide.
    EXPECT_NEAR(titulo->Left + titulo->Width, 202.45, 0.01);
    EXPECT_EQ(titulo->Alignment, print::TAlignment::Right);
    struct Caso {
        const char* texto;
        double fim;  // right edge from the paper's left edge; 0: not checked
    } const casos[] = {
        {"201.000,00", 6.35 + 52.7},       // purchase value
        {"23.500,00 KG", 6.35 + 106.1},    // weight
        {"1.092,00", 6.35 + 52.7},         // return
        {"Usuário: KORVA", 0},
        {"QUILTORA Software", 0},
        {"Ricardo Menezes Prado", 0},
        {"TON", 0},
    };
    // The trace names the text that failed. The amounts are checked by their right edge, for
    // example 6.35 + 52.7 = 59.05 for the purchase value; a zero in the table asks only that the
    // text be present.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto t = Acha(p, c.texto);
        ASSERT_TRUE(t);
        if (c.fim > 0) {
            EXPECT_NEAR(t->Left + t->Width, c.fim, 0.01);
        }
    }
    // six expense accounts in lines of three: 6.35, 72.15 and 137.95 from the paper's edge
    std::vector<double> colunas;
    for (const char* conta : {"Armazenagem Frigorificada", "Despachante Aduaneiro", "Despesas Portuarias",
                              "Frete Internacional", "Seguro De Carga"}) {
        const auto t = Acha(p, conta);
        // Leaves the test when an account is missing, so the indexes into colunas below always
        // find their entry.
        ASSERT_TRUE(t) << conta;
        colunas.push_back(t->Left);
    }
    EXPECT_NEAR(colunas[0], 6.35, 0.01);
    EXPECT_NEAR(colunas[1], 72.15, 0.01);
    EXPECT_NEAR(colunas[2], 137.95, 0.01);
    // The columns are 65.8 apart and fill across before going down, so the fourth account returns
    // to the first column on a lower line. Top grows down the page, hence the greater value
    // expected below.
    EXPECT_NEAR(colunas[3], 6.35, 0.01);
    EXPECT_GT(Acha(p, "Frete Internacional")->Top, Acha(p, "Armazenagem Frigorificada")->Top);
    EXPECT_NEAR(Acha(p, "Despachante Aduaneiro")->Top, Acha(p, "Armazenagem Frigorificada")->Top, 0.01);
    dialogos.Verify();
}

// Many product lines: the section runs on to the next page under the
// repeated page header, each footer numbering its page; a negative margin
// and a missing ETA.
TEST_F(ExtratoOrdemVendaTeste, LongStatementRunsOnToTheNextPage) {
    banco_.Host().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, USUARIO_CRIACAO) "
                          "VALUES (9003, 1, 'Muitas linhas', 'KORVA')");
    // Eighty lines of 4.0 millimetres need 320, more than the 297 of the whole page, so the
    // section has to break. Changing the count or the line height can change the two pages
    // expected below.
    for (int i = 1; i <= 80; ++i)
        banco_.Host().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, "
                              "SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (" +
                              std::to_string(9100 + i) + ", 9003, 5101, 'C', 1, 1)");
    // The only expense of the order. With nothing sold, bought or returned, it becomes the net
    // margin of -10,00 checked at the end.
    banco_.Host().Execute(
        "INSERT INTO KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO (ID_ORDEM_PAGAMENTO_MOVIMENTO, ID_ORDEM_PAGAMENTO, "
        "ID_ORDEM_VENDA, CODIGO_CONTA_CONTABIL, CODIGO_HISTORICO, DATA, VALOR) "
        "VALUES (9003, 6401, 9003, 6402, 21, TO_DATE('08/01/2027', 'DD/MM/YYYY'), 10)");
    ui::TScriptedInteraction dialogos;
    ui::TInteractionScope escopo(dialogos);
    form_->Show();
    ui::TFormDriver d(*form_);
    d.SetText("edtOrdemVenda", "9003");
    print::TDocument doc = Visualiza(*form_, dialogos);
    // The loop below indexes both pages, so any other count stops the test first.
    ASSERT_EQ(doc.Pages.size(), 2u);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const print::TPage& p = doc.Pages[n - 1];
        EXPECT_TRUE(Acha(p, "Resultado da Exportação"));
        EXPECT_TRUE(Acha(p, std::to_string(n) + "/2"));
        // The order has no arrival date, yet the label must still print on both pages.
        EXPECT_TRUE(Acha(p, "ETA:"));
        EXPECT_EQ(Acha(p, "Produtos").has_value(), n == 1) << "the title prints once";
    }
    // The totals follow the last product line, so they belong on the second page.
    EXPECT_TRUE(Acha(doc.Pages[1], "TOTALIZAÇÃO"));
    EXPECT_TRUE(Acha(doc.Pages[1], "-10,00")) << "net margin";
    dialogos.Verify();
}

// Every text of the pages with its box, font and alignment, rounded to a tenth of a millimetre.
std::string Disposicao(const print::TDocument& doc) {
    // Writes one line per text: page number, left, top and width, a letter for the alignment, font
    // size with b and i marks, then the text. The order is that of drawing, so a text drawn
    // earlier or later also changes the result.
    std::ostringstream out;
    for (size_t n = 0; n < doc.Pages.size(); ++n)
        for (const print::TTextOp& t : Textos(doc.Pages[n])) {
            char linha[160];
            // Only the fixed-width part goes through the buffer, whose size snprintf respects; the
            // text is added through the stream and may be of any length.
            std::snprintf(linha, sizeof linha, "p%zu %6.1f %6.1f %6.1f %c %4.1f%s%s ", n + 1, t.Left, t.Top, t.Width,
                          t.Alignment == print::TAlignment::Left ? 'L' : t.Alignment == print::TAlignment::Right ? 'R' : 'C',
                          t.Font.Size, t.Font.Bold ? "b" : "", t.Font.Italic ? "i" : "");
            out << linha << t.Text << "\n";
        }
    return out.str();
}

// The statement of demo order 1001 as laid out: compared with the reviewed
// golden file; a missing golden file fails (the layout just made is left
// beside the build for review).
TEST_F(ExtratoOrdemVendaTeste, DemoStatementMatchesItsGoldenLayout) {
    ui::TScriptedInteraction dialogos;
    ui::TInteractionScope escopo(dialogos);
    form_->Show();
    // The print time is pinned before the report runs, since the clock would otherwise make the
    // layout differ from the golden file on each run. A date and a time of day add up to one
    // value: whole days plus a fraction of a day.
    form_->Relatorio->PrintDateTime = rtl::EncodeDate(2027, 1, 20) + rtl::EncodeTime(14, 30, 0, 0);
    ui::TFormDriver d(*form_);
    d.SetText("edtOrdemVenda", "1001");
    const std::string feita = Disposicao(Visualiza(*form_, dialogos));
    const std::string nome = KORVA_SOURCE_DIR "/reportplug/tests/golden/extrato_1001.txt";
    // Written before the golden file is opened, so the new layout is there to inspect even when
    // the assertion below ends the test. The temporary stream closes at the end of the statement.
    // Both files use binary mode, which keeps line ends the same on either side.
    std::ofstream(KORVA_BINARY_DIR "/extrato_1001.actual.txt", std::ios::binary) << feita;
    std::ifstream arquivo(nome, std::ios::binary);
    ASSERT_TRUE(arquivo) << "golden file missing: " << nome;
    std::stringstream golden;
    golden << arquivo.rdbuf();
    EXPECT_EQ(feita, golden.str());
}

// "&Imprime" to a file: the print dialog names it, the PDF holds the texts.
TEST_F(ExtratoOrdemVendaTeste, PrintToFileWritesThePdf) {
    print::testing::TempDir dir;
    const std::string pdf = dir.File("extrato.pdf");
    ui::TScriptedInteraction dialogos;
    ui::TInteractionScope escopo(dialogos);
    form_->Show();
    ui::TFormDriver d(*form_);
    d.SetText("edtOrdemVenda", "1001");
    // The dialog's answer, accepted with this path, is scripted before the click because the
    // dialog opens during it.
    dialogos.Print(true, pdf);
    d.Click("B_Imprime");
    dialogos.Verify();
    // Sending the output to a file still counts as printing, so the device stays the printer.
    EXPECT_EQ(form_->Relatorio->DeviceType, "Printer");
    // Needs the pdftotext tool on the machine running the tests; the final dash sends the
    // extracted text to standard output, where it is captured.
    const std::string texto = print::testing::RunCommand("pdftotext " + pdf + " -");
    for (const char* parte : {"Resultado da Exportação", "TOTALIZAÇÃO", "QUILTORA Software"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte;
    // the logo is read once per form, the user label set on every run
    EXPECT_EQ(form_->ppImage1->Tag, 1);
    // Blanked by hand so that the check below can pass only if the next run fills the label again,
    // not because the first run's text is still there.
    form_->ppNomeUsuario->Caption = "";
    Visualiza(*form_, dialogos);
    EXPECT_EQ(form_->ppNomeUsuario->Caption, "Usuário: KORVA");
}

}  // namespace
