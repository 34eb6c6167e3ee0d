// The order print: the layout the configuration chooses, party blocks with
// and without a free-text address, totals and the advance, countries in
// English, and the technical sheets of the order's products after it.
#include "exportorders/products/U_OrdemVendaImpressao.h"

#include <gtest/gtest.h>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/products/tests/TextosRelatorio.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

using testes_relatorio::Conta;
using testes_relatorio::Textos;

// Prints a purpose-built order through the print dialog and checks the texts and paper of the
// resulting documents. SetUp stores the parties, payment terms, order, products and items;
// Visualiza then opens the dialog, collects the document of each expected preview and returns them
// in the order shown. The dialog obtains the order's items through a callback over itens_, which
// is opened on first use and then stays open. A test that prints a second order therefore has to
// close that query in between. The tests search the document's texts joined by "|", so a pattern
// with bars on both sides matches a whole text.
class ImpressaoOrdemTeste : public ::testing::Test {
protected:
    ImpressaoOrdemTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        Executa("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 1, NUMERO = '1500' WHERE CODIGO_EMPRESA = 1");
        // This entity has a full address of its own although the order also carries a free text
        // for it, so a test can tell which of the two was printed.
        Executa("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, ENDERECO, NUMERO, CIDADE, ID_PAIS, TELEFONE, E_MAIL) "
                "VALUES (58001, 'Shanghai Food Imports', 'Nanjing Road', '88', 'Shanghai', 2, '+86 21 5555', 'buy@sfi.example')");
        Executa("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, ENDERECO, CIDADE, ID_PAIS, TELEFONE) "
                "VALUES (58002, 'Harbour Logistics', 'Dock 4', 'Santos', 1, '+55 13 3333')");
        Executa("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (58001, 'Shanghai Food Imports', 58001)");
        Executa("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (58002, 'Harbour Logistics', 58002)");
        // The 30 percent is what the advance is computed from: 30% of 80,800.00 is 24,240.00.
        Executa("INSERT INTO KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO (ID_FORMA_PAGAMENTO_EXPORTACAO, CODIGO_FORMA_PAGAMENTO, "
                "DESCRICAO, PERCENTUAL_ADIANTAMENTO) VALUES (58001, 58, '30% advance, 70% against documents', 30)");
        // Client 58001 is both buyer and notified party, each with a free-text address, while
        // consignee 58002 has none. The remark holds a line break and the shipment weeks cross a
        // year end, two cases the texts are checked for.
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, NUMERO_REFERENCIA_CLIENTE, "
                "NUMERO_REFERENCIA_FRIGORIFICO, CODIGO_CLIENTE, CODIGO_CONSIGNATARIO, CODIGO_NOTIFICADO, PAIS_DESTINO, "
                "ID_INCOTERMS, ID_FORMA_PAGAMENTO_EXPORTACAO, ENDERECO_CLIENTE, ENDERECO_NOTIFICADO, MARCA, "
                "OBSERVACAO_CONDICAO, SHIP_ANO_INICIO, SHIP_SEMANA_INICIO, SHIP_ANO_FINAL, SHIP_SEMANA_FINAL) VALUES "
                "(58001, 1, 'Contrato China', 'PO-7781', 'CT-58001', 58001, 58002, 58001, 1, 1, 58001, "
                "'Room 1201, Bund Center, Shanghai', 'Notify by e-mail only', 'Vale do Sertão', "
                "'Payment' || CHR(13) || CHR(10) || 'on time', 2026, 50, 2027, 2)");
        Produto(58011, "58011", "Beef striploin");
        // The product with the higher key has the lower code, 58010, so sorting by key and sorting
        // by code give different orders.
        Produto(58012, "58010", "Beef tenderloin");
        // The two items come to 12000 x 4.10 = 49,200.00 and 8000 x 3.95 = 31,600.00, together
        // 20,000 units and 80,800.00.
        Item(58011, 58011, 12000, 4.10);
        Item(58012, 58012, 8000, 3.95);
        relatorios_ = std::make_unique<TRelatoriosOrdemVenda>();
        itens_ = std::make_unique<db::TQuery>("Q_Produto");
        itens_->SetDatabaseName("Data_Base");
        itens_->SQL().SetText(
            "SELECT I.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
            "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
            " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA ORDER BY P.CODIGO_PRODUTO");
    }
    void TearDown() override {
        // The global search form and the error form are released by hand, with the handler cleared
        // before the error form goes. The reports and the item query follow with the fixture's
        // members.
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    void Executa(const std::string& sql) { banco_.Host().Execute(sql); }
    void Produto(int seq, const std::string& codigo, const std::string& descricao) {
        // The parameters are bound by number: :3 appears twice, so one value fills both
        // descriptions.
        banco_.Host().Execute("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, DESCRICAO_EXPORTACAO) "
                              "VALUES (:1, :2, :3, :3)",
                              {rtl::Variant(seq), rtl::Variant(codigo), rtl::Variant(descricao)});
    }
    void Item(int id, int produto, double quantidade, double valor, int ordem = 58001) {
        banco_.Host().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, "
                              "QUANTIDADE, VALOR_UNITARIO) VALUES (:1, :2, :3, :4, :5)",
                              {rtl::Variant(id), rtl::Variant(ordem), rtl::Variant(produto), rtl::Variant(quantidade),
                               rtl::Variant(valor)});
    }
    // "&Visualiza": the order's preview, then the sheets' when ticked.
    std::vector<print::TDocument> Visualiza(double ordem, bool fichas, int previews) {
        auto dialogo = ui::MakeOwned<TF_OrdemVendaImpressao>("F_OrdemVendaImpressao", *relatorios_, ordem,
                                                             [this, ordem]() -> db::TDataSet& {
                                                                 // An open query is returned as it stands, whatever
                                                                 // order it was opened for; the parameter is set only
                                                                 // when it is closed.
                                                                 if (!itens_->Active()) {
                                                                     itens_->ParamByName("ID_ORDEM_VENDA").SetAsFloat(ordem);
                                                                     itens_->Open();
                                                                 }
                                                                 return *itens_;
                                                             });
        dialogo->Show();
        TFormDriver d(*dialogo);
        d.Check("chkFichaTecnica", fichas);
        std::vector<print::TDocument> docs;
        // All previews are queued before the click, because they open one after another while
        // B_Visualiza is still running.
        for (int i = 0; i < previews; ++i)
            script_.Modal("F_Preview", [&](TFormDriver& p) {
                // The document is taken while the preview is open, before B_Sair closes the form
                // that holds it.
                docs.push_back(static_cast<TF_Preview&>(p.Form()).Model()->Document());
                p.Click("B_Sair");
            });
        // Sheets ticked with a single preview expected means the order has no product to print a
        // sheet for, so the warning takes the place of the second preview.
        if (fichas && previews == 1)
            script_.Message("Atenção! É necessário informar um produto. Por favor verifique!");
        d.Click("B_Visualiza");
        script_.Verify();
        return docs;
    }

    // Declared first and so destroyed last, after the item query and the reports.
    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    std::unique_ptr<TRelatoriosOrdemVenda> relatorios_;
    std::unique_ptr<db::TQuery> itens_;
};

TEST_F(ImpressaoOrdemTeste, LayoutByConfiguration) {
    struct Caso {
        // An SQL literal with its own quotes, so that NULL can be written into the statement as
        // well as a letter.
        const char* valor;
        print::TPaperSize papel;
        bool trader;
    } casos[] = {{"'A'", print::TPaperSize::A4, true}, {"'B'", print::TPaperSize::Letter, false},
                 {"NULL", print::TPaperSize::Letter, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        Executa(std::string("UPDATE KORVA.CONFIG_KORVA SET LAYOUT_ORDEM_VENDA = ") + c.valor);
        // The same relatorios_ serves all three cases, so the layout has to be chosen again at
        // each print. NULL gives the same result as 'B'.
        auto docs = Visualiza(58001, false, 1);
        EXPECT_EQ(relatorios_->Layout().PageSetup.PaperSize, c.papel);
        const std::string texto = Textos(docs.at(0));
        EXPECT_EQ(texto.find("|Trader|") != std::string::npos, c.trader) << texto;
        EXPECT_NE(texto.find(c.trader ? "|UNIT PRICE US$|" : "|US$|"), std::string::npos);
    }
}

TEST_F(ImpressaoOrdemTeste, PartiesTotalsAndCountries) {
    const std::string texto = Textos(Visualiza(58001, false, 1).at(0));
    // the buyer's free text replaces its lines; the consignee prints its own
    EXPECT_NE(texto.find("Room 1201, Bund Center, Shanghai"), std::string::npos);
    // Buyer and notified party print their free text without this label, which leaves two of the
    // four parties.
    EXPECT_EQ(Conta(texto, "|Address|"), 2) << "the exporter's and the consignee's: " << texto;
    EXPECT_NE(texto.find("Dock 4|"), std::string::npos);
    EXPECT_EQ(texto.find("Nanjing Road"), std::string::npos);
    // totals and the advance
    EXPECT_NE(texto.find("|20.000,000|"), std::string::npos) << texto;
    // The order's total, 49,200.00 + 31,600.00; the next check is its 30% advance.
    EXPECT_NE(texto.find("|80.800,00|"), std::string::npos);
    EXPECT_NE(texto.find("|24.240,00|"), std::string::npos);
    EXPECT_NE(texto.find("|49.200,00|"), std::string::npos) << "12000 x 4.10";
    // countries in English, the remark on one line, the shipment window
    EXPECT_NE(texto.find("|BRAZIL|"), std::string::npos);
    EXPECT_EQ(texto.find("Brasil"), std::string::npos);
    // The line break is removed without putting a space in its place, so the two words run
    // together.
    EXPECT_NE(texto.find("Paymenton time"), std::string::npos);
    EXPECT_NE(texto.find("2026/Week 50-2027/Week 2"), std::string::npos);
    // The brand is stored as "Vale do Sertão" and printed in capitals, the accented letter
    // included.
    EXPECT_NE(texto.find("|VALE DO SERTÃO|"), std::string::npos);
}

TEST_F(ImpressaoOrdemTeste, TechnicalSheetsAfterTheOrder) {
    // A third item repeats product 58011, so the query returns three rows for two products.
    Item(58013, 58011, 500, 4.10);
    auto docs = Visualiza(58001, true, 2);
    ASSERT_EQ(docs.size(), 2u);
    const std::string fichas = Textos(docs[1]);
    EXPECT_EQ(Conta(fichas, "FICHA TÉCNICA DE CORTES"), 2) << "one sheet per distinct product";
    EXPECT_LT(fichas.find("58010"), fichas.find("58011")) << "in product-code order";
    // The nutritional heading is looked for because its absence tells the export layout from one
    // that prints that section.
    EXPECT_EQ(fichas.find("INFORMAÇÃO NUTRICIONAL"), std::string::npos) << "the export layout";

    // an order without items: the order, then the sheet's warning
    Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (58002, 1, 'Vazia')");
    // The query is still open on order 58001, and the callback would hand those items to the new
    // order if it were not closed.
    itens_->Close();
    // One preview is expected, that of the order itself; Visualiza adds the warning to the script
    // for this combination.
    Visualiza(58002, true, 1);
}

}  // namespace
