// The products tab of the order editor driven as a user would: the line
// total with and without the FOB basis, the advance amount, the produced
// quantity check and the refusals before an item is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

class ProdutosOrdemVendaTeste : public ::testing::Test {
protected:
    ProdutosOrdemVendaTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        lista_ = ui::MakeOwned<TF_OrdemVendaExportacao>("F_OrdemVendaExportacao");
        // order 503 hands its demo item over from order 501 (whose company distributes production)
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501");
        SetUpOrdem();
    }
    void TearDown() override {
        lista_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    // Order 503 of company 2 (plain export parameters) with a liver item of 20000 kg at 1,9.
    void SetUpOrdem() {
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, "
                "TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_UNITARIO_FOB, VALOR_FRETE, RESUMIDO) "
                "VALUES (501, 503, 5103, 'P', 20000, 1.9, 1.9, 0, 0)");
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO, ID_ORDEM_VENDA, "
                "CODIGO_EMPRESA) VALUES (503, 503, 2)");
    }
    // Opens order 503 on its "Produtos" tab; drive runs there.
    void Produtos(std::function<void(TFormDriver&, TAbaProdutoOrdemVenda&)> drive) {
        lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
        lista_->rbSemContrato->Click();
        lista_->RdBtnAmbas->Click();
        ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", rtl::Variant(503)));
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
            // the header is posted on the tab's first visit; its items are not distributed in production
            script_.Message("ATENÇÃO: É necessário ajustar a distribuição de volume a produzir.");
            d.Select("PageControl1", "Produtos");
            drive(d, *f.AbaProduto);
            lista_->MainTable->Cancel();
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            d.Click("B_Sair");
        });
        TFormDriver(*lista_).Click("B_Altera");
        script_.Verify();
    }
    void Executa(const std::string& sql) { banco_.Valor(sql); }
    double Numero(const std::string& sql) { return banco_.Valor(sql).AsFloat(); }

    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_OrdemVendaExportacao> lista_;
};

TEST_F(ProdutosOrdemVendaTeste, LineTotalWithAndWithoutTheFobBasis) {
    struct Caso {
        const char* nome;
        int fob;
        std::vector<std::pair<const char*, const char*>> celulas;
        double unitario, total;
    };
    const Caso casos[] = {
        {"FOB basis", 1, {{"Quantidade", "2"}, {"Unitário FOB", "10,5"}, {"Frete", "0,25"}}, 10.75, 21.5},
        {"freight alone changed", 1, {{"Quantidade", "2"}, {"Unitário FOB", "10,5"}, {"Frete", "0,25"}, {"Frete", "0,5"}}, 11, 22},
        {"FOB basis off", 0, {{"Quantidade", "2"}, {"Unitário Venda", "7,5"}}, 7.5, 15},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = " + std::to_string(c.fob) +
                " WHERE CODIGO_EMPRESA = 2");
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            ui::TcxGridDBTableView& g = *aba.DTVProduto;
            EXPECT_EQ(g.Columns(g.FindColumn("Unitário FOB")).Visible, c.fob == 1);
            EXPECT_EQ(g.Columns(g.FindColumn("Frete")).Visible, c.fob == 1);
            EXPECT_EQ(g.Columns(g.FindColumn("Unitário Venda")).ReadOnly, c.fob == 1);
            d.ChooseRow("DTVProduto", 1);
            for (const auto& [coluna, valor] : c.celulas) d.TypeInCell("DTVProduto", coluna, valor);
            EXPECT_DOUBLE_EQ(aba.Q_Produto->FieldByName("VALOR_UNITARIO").AsFloat(), c.unitario);
            EXPECT_DOUBLE_EQ(aba.Q_Produto->FieldByName("VALOR_TOTAL").AsFloat(), c.total);
            // the row is written as soon as it is posted
            aba.Q_Produto->Post();
            EXPECT_DOUBLE_EQ(Numero("SELECT VALOR_UNITARIO FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"),
                             c.unitario);
            EXPECT_EQ(g.FooterSummaryTextOf("QUANTIDADE"), "2,000");
        });
    }
}

TEST_F(ProdutosOrdemVendaTeste, AdvanceOfThePaymentForm) {
    Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET QUANTIDADE = 100, VALOR_UNITARIO = 10 WHERE ID_ORDEM_VENDA_ITEM = 501");
    Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, TIPO_UNIDADE, "
            "QUANTIDADE, VALOR_UNITARIO) VALUES (502, 503, 5101, 'P', 50, 10)");
    Executa("UPDATE KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO SET PERCENTUAL_ADIANTAMENTO = 30 WHERE ID_FORMA_PAGAMENTO_EXPORTACAO = 1");
    struct Caso {
        const char* nome;
        const char* forma;
        const char* adiantamento;
    };
    const Caso casos[] = {{"30 %", "1", "450,00"}, {"no payment form", "NULL", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(std::string("UPDATE KORVA_VEN.ORDEM_VENDA SET ID_FORMA_PAGAMENTO_EXPORTACAO = ") + c.forma +
                " WHERE ID_ORDEM_VENDA = 503");
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            for (int linha : {1, 2}) {
                d.ChooseRow("DTVProduto", linha);
                EXPECT_EQ(aba.dbAdiantamento->Caption(), c.adiantamento) << linha;
            }
            EXPECT_EQ(aba.DTVProduto->FooterSummaryTextOf("VALOR_TOTAL"), "1.500,00");
            EXPECT_EQ(aba.lblAdiantamento->Caption(), "Adiantamento");
        });
    }
}

TEST_F(ProdutosOrdemVendaTeste, QuantityBelowWhatWasProducedIsRefused) {
    // The liver item has three boxes of 25,4 + 25,1 + 24,9 kg (the demo production of order 502, moved to order 503).
    Executa("UPDATE KORVA_PCP.TABELA_PCP SET ID_ORDEM_VENDA = 503 WHERE ID_TABELA_PCP = 5201");
    Executa("UPDATE KORVA_PCP.ITEM_TABELA_PCP SET ID_ORDEM_VENDA = 503 WHERE ID_ITEM_TABELA_PCP = 5201");
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* quantidade;
        const char* mensagem;  // null: accepted
    };
    const Caso casos[] = {
        {"weight below", "P", "75", "A Quantidade da Ordem de Venda não pode ser menor que a produzida(75,4)"},
        {"weight above", "P", "76", nullptr},
        {"units below", "U", "2", "A Quantidade da Ordem de Venda não pode ser menor que a produzida(3)"},
        {"units equal", "U", "3", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(std::string("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET TIPO_UNIDADE = '") + c.tipo +
                "', QUANTIDADE = 20000 WHERE ID_ORDEM_VENDA_ITEM = 501");
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            if (c.mensagem) script_.Message(std::string("Operação não Permitida! ") + c.mensagem);
            d.ChooseRow("DTVProduto", 1);
            d.TypeInCell("DTVProduto", "Quantidade", c.quantidade);
            d.Key("Down");  // leaving the row posts it
            EXPECT_EQ(aba.Q_Produto->State(), db::dsBrowse);
            // refused: the row is back to its stored values
            const double esperado = c.mensagem ? 20000 : std::stod(c.quantidade);
            EXPECT_DOUBLE_EQ(aba.Q_Produto->FieldByName("QUANTIDADE").AsFloat(), esperado);
            EXPECT_DOUBLE_EQ(Numero("SELECT QUANTIDADE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"),
                             esperado);
        });
    }
}

TEST_F(ProdutosOrdemVendaTeste, RefusalsBeforeAnItemIsWritten) {
    struct Caso {
        const char* nome;
        const char* coluna;
        const char* valor;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"unknown product", "CODIGO_PRODUTO", "9999", "Produto inválido ou não cadastrado."},
        {"sheet of another type", "CODIGO_FICHA_TECNICA", "FT-MP-01", "A ficha técnica deve ser do tipo 'Produto Acabado' !"},
        {"missing sheet", "CODIGO_FICHA_TECNICA", "FT-NADA", "Ficha técnica inexistente !"},
        {"image not of products", "ID_IMAGEM_ETIQUETA", "5202", "Imagem não cadastrada ou não é do tipo produtos!"},
    };
    Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
        d.ChooseRow("DTVProduto", 1);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            script_.Message(c.mensagem);
            aba.Q_Produto->Edit();
            aba.Q_Produto->FieldByName(c.coluna).SetAsString(c.valor);
            d.Key("Down");  // leaving the row posts it
            EXPECT_EQ(aba.Q_Produto->State(), db::dsEdit);
            aba.Q_Produto->Cancel();
        }
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE SEQUENCIAL_PRODUTO IS NULL"), 0);
        // a finished-product sheet is taken with its key
        aba.Q_Produto->Edit();
        aba.Q_Produto->FieldByName("CODIGO_FICHA_TECNICA").SetAsString("FT-1001");
        aba.Q_Produto->Post();
        EXPECT_EQ(Numero("SELECT ID_FICHA_TECNICA FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"), 5201);
        // "Exclui Item" answered No keeps the row
        script_.Message("Deseja excluir registro?", ui::mrNo);
        d.Click("b_ExcluiProduto");
        EXPECT_EQ(aba.Q_Produto->RecordCount(), 1);
    });
}

TEST_F(ProdutosOrdemVendaTeste, ProductSearchByButtonOrF3UnlessTheOrderHasAProforma) {
    Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
        d.ChooseRow("DTVProduto", 1);
        script_.Modal("F_PesquisaGlobal5", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal5&>(p.Form());
            ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant("1002")));
            p.Click("B_OK");
        });
        d.ClickCellButton("DTVProduto", "Produto");
        EXPECT_EQ(aba.Q_Produto->FieldByName("CODIGO_PRODUTO").AsString(), "1002");
        EXPECT_EQ(aba.Q_Produto->FieldByName("DESC_PRODUTO").AsString(), "CARNE BOVINA DESOSSADA CONGELADA - PATINHO");
        script_.Modal("F_PesquisaGlobal5", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal5&>(p.Form());
            ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant("1001")));
            p.Click("B_OK");
        });
        d.Key("F3");
        EXPECT_EQ(aba.Q_Produto->FieldByName("CODIGO_PRODUTO").AsString(), "1001");
        aba.Q_Produto->Post();
        EXPECT_EQ(Numero("SELECT SEQUENCIAL_PRODUTO FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"), 5101);
        // with a proforma the search opens nothing
        lista_->MainTable->FieldByName("ID_PROFORMA").SetAsInteger(5101);
        d.ClickCellButton("DTVProduto", "Produto");
        EXPECT_EQ(aba.Q_Produto->FieldByName("CODIGO_PRODUTO").AsString(), "1001");
    });
}

}  // namespace
