// The products tab of the order editor driven as a user would: the line
// total with and without the FOB basis, the advance amount, the produced
// quantity check and the refusals before an item is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/tests/PastaDoTeste.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/orders/tests/ListaOrdemVendaTeste.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "exportorders/documents/U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "exportorders/products/U_OrdemVendaExportacaoCopia.h"
#include "exportorders/products/U_OrdemVendaExportacaoDetalheProduto.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

// Fixture for the products tab. SetUp prepares order 503 with one item, Produtos opens the editor
// on it and hands the tab to a test, and Numero and Texto read back what reached the database, so
// a test can compare the grid with the stored row.
class ProdutosOrdemVendaTeste : public ListaOrdemVendaTeste {
protected:
    void SetUp() override {
        // The base set-up runs first because the statements below need its database. The DELETE
        // has to precede SetUpOrdem, which inserts its item under the same key, 501.
        ListaOrdemVendaTeste::SetUp();
        // order 503 hands its demo item over from order 501 (whose company distributes production)
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501");
        SetUpOrdem();
    }
    // Order 503 of company 2 (plain export parameters) with a liver item of 20000 kg at 1,9.
    void SetUpOrdem() {
        // The sale price equals the FOB price plus the freight, 1.9 + 0 = 1.9, so the row already
        // agrees with the FOB rule before a test types in it.
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, "
                "TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_UNITARIO_FOB, VALOR_FRETE, RESUMIDO) "
                "VALUES (501, 503, 5103, 'P', 20000, 1.9, 1.9, 0, 0)");
        // One production company, the order's own, is what lets a save write the distribution
        // without asking for it.
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO, ID_ORDEM_VENDA, "
                "CODIGO_EMPRESA) VALUES (503, 503, 2)");
    }
    // Opens order 503 on its "Produtos" tab; drive runs there. The order posted by the tab's first
    // visit is still unsaved when the editor closes unless drive saved it (Salva).
    void Produtos(std::function<void(TFormDriver&, TAbaProdutoOrdemVenda&)> drive, bool Salva = false) {
        // Order 503 is listed under company 2 without contract. A test that gives it category 'C'
        // has to choose the other radio button, as Documentos does.
        lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
        lista_->rbSemContrato->Click();
        lista_->RdBtnAmbas->Click();
        ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", rtl::Variant(503)));
        // Queued before B_Altera is clicked at the end, since that click shows the editor modally
        // and the script runs inside it.
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
            // the header is posted on the tab's first visit; its distribution is checked only by a save,
            // which writes it first (one production company), so no message here
            d.Select("PageControl1", "Produtos");
            drive(d, *f.AbaProduto);
            // Cancel ends the edit of the order row in the list's table. The order may still hold
            // unsaved changes from the first visit to the tab, so the question below is a separate
            // matter.
            lista_->MainTable->Cancel();
            // Salva has to match what drive did. If the order was saved meanwhile the question
            // does not come, and a scripted answer would be left over.
            if (!Salva) script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            d.Click("B_Sair");
        });
        TFormDriver(*lista_).Click("B_Altera");
        script_.Verify();
    }
    void Executa(const std::string& sql) { banco_.Valor(sql); }
    // Counts and keys come back as double too; whole numbers of this size are exact, so tests may
    // compare them with EXPECT_EQ.
    double Numero(const std::string& sql) { return banco_.Valor(sql).AsFloat(); }
    // A value as text; bytes as they are, "<null>" for none.
    std::string Texto(const std::string& sql) {
        const rtl::Variant v = banco_.Valor(sql);
        // A LISTAGG over no rows is null, so "<null>" is also what a test sees when an order has
        // no rows left.
        if (v.IsNull()) return "<null>";
        const rtl::Blob b = BytesDe(v);
        return std::string(b.begin(), b.end());
    }
};

// Types cells as a user would and checks the unit price and the total first in the row, then the
// price in the database, with the company's FOB parameter on and off.
TEST_F(ProdutosOrdemVendaTeste, LineTotalWithAndWithoutTheFobBasis) {
    struct Caso {
        const char* nome;
        int fob;
        // Column and value pairs, typed in this order. A column may appear twice, and the second
        // value then replaces the first.
        std::vector<std::pair<const char*, const char*>> celulas;
        double unitario, total;
    };
    // With the FOB basis the unit price is FOB plus freight: 10.5 + 0.25 = 10.75, times 2 is 21.5.
    // Retyping the freight as 0.5 gives 11 and 22. Without the basis the typed price counts as it
    // is: 7.5 times 2 is 15.
    const Caso casos[] = {
        {"FOB basis", 1, {{"Quantidade", "2"}, {"Unitário FOB", "10,5"}, {"Frete", "0,25"}}, 10.75, 21.5},
        {"freight alone changed", 1, {{"Quantidade", "2"}, {"Unitário FOB", "10,5"}, {"Frete", "0,25"}, {"Frete", "0,5"}}, 11, 22},
        {"FOB basis off", 0, {{"Quantidade", "2"}, {"Unitário Venda", "7,5"}}, 7.5, 15},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The parameter is stored before the editor opens, because the column checks come right
        // after the tab is shown.
        Executa("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = " + std::to_string(c.fob) +
                " WHERE CODIGO_EMPRESA = 2");
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            ui::TcxGridDBTableView& g = *aba.DTVProduto;
            EXPECT_EQ(g.Columns(g.FindColumn("Unitário FOB")).Visible, c.fob == 1);
            EXPECT_EQ(g.Columns(g.FindColumn("Frete")).Visible, c.fob == 1);
            // Under the FOB basis the sale price is a result, so its column must not take typing;
            // without it the user types the price there.
            EXPECT_EQ(g.Columns(g.FindColumn("Unitário Venda")).ReadOnly, c.fob == 1);
            d.ChooseRow("DTVProduto", 1);
            for (const auto& [coluna, valor] : c.celulas) d.TypeInCell("DTVProduto", coluna, valor);
            // Read before Post: the price and the total follow the typing and do not wait for the
            // row to be written.
            EXPECT_DOUBLE_EQ(aba.Q_Produto->FieldByName("VALOR_UNITARIO").AsFloat(), c.unitario);
            EXPECT_DOUBLE_EQ(aba.Q_Produto->FieldByName("VALOR_TOTAL").AsFloat(), c.total);
            // the row is written as soon as it is posted
            aba.Q_Produto->Post();
            EXPECT_DOUBLE_EQ(Numero("SELECT VALOR_UNITARIO FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"),
                             c.unitario);
            // The footer shows three decimals with a decimal comma, so a quantity of 2 reads
            // "2,000".
            EXPECT_EQ(g.FooterSummaryTextOf("QUANTIDADE"), "2,000");
        });
    }
}

// The advance is the payment form's percentage of the order's total. The two items give 100 x 10 +
// 50 x 10 = 1500, and 30 % of that is 450.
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
    // The payment form is pasted into the statement without quotes, so "NULL" really empties the
    // column; the caption is then empty too.
    const Caso casos[] = {{"30 %", "1", "450,00"}, {"no payment form", "NULL", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(std::string("UPDATE KORVA_VEN.ORDEM_VENDA SET ID_FORMA_PAGAMENTO_EXPORTACAO = ") + c.forma +
                " WHERE ID_ORDEM_VENDA = 503");
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            // Both rows are visited to show that the caption belongs to the order. An advance by
            // row would read 300 on the first and 150 on the second.
            for (int linha : {1, 2}) {
                d.ChooseRow("DTVProduto", linha);
                EXPECT_EQ(aba.dbAdiantamento->Caption(), c.adiantamento) << linha;
            }
            EXPECT_EQ(aba.DTVProduto->FooterSummaryTextOf("VALOR_TOTAL"), "1.500,00");
            EXPECT_EQ(aba.lblAdiantamento->Caption(), "Adiantamento");
        });
    }
}

// Lowers the quantity of an item that already has production and checks the limit in both units:
// weight against the 75.4 kg produced, units against the three boxes.
TEST_F(ProdutosOrdemVendaTeste, QuantityBelowWhatWasProducedIsRefused) {
    // The liver item has three boxes of 25,4 + 25,1 + 24,9 kg (the demo production of order 502, moved to order 503).
    Executa("UPDATE KORVA_PCP.TABELA_PCP SET ID_ORDEM_VENDA = 503 WHERE ID_TABELA_PCP = 5201");
    // The table row and its item row each carry the order's key, so both are moved to order 503.
    Executa("UPDATE KORVA_PCP.ITEM_TABELA_PCP SET ID_ORDEM_VENDA = 503 WHERE ID_ITEM_TABELA_PCP = 5201");
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* quantidade;
        const char* mensagem;  // null: accepted
    };
    // The limit itself is allowed. In weight 75 is below 75.4 and refused, while 76 passes; in
    // units 2 is below 3 and refused, while 3 passes because it is equal.
    const Caso casos[] = {
        {"weight below", "P", "75", "A Quantidade da Ordem de Venda não pode ser menor que a produzida(75,4)"},
        {"weight above", "P", "76", nullptr},
        {"units below", "U", "2", "A Quantidade da Ordem de Venda não pode ser menor que a produzida(3)"},
        {"units equal", "U", "3", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Putting the quantity back to 20000 gives each case the same start, whatever the case
        // before stored, and gives a refused case a known value to return to.
        Executa(std::string("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET TIPO_UNIDADE = '") + c.tipo +
                "', QUANTIDADE = 20000 WHERE ID_ORDEM_VENDA_ITEM = 501");
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            // Queued before the key press, because the message appears while the row is being
            // posted.
            if (c.mensagem) script_.Message(std::string("Operação não Permitida! ") + c.mensagem);
            d.ChooseRow("DTVProduto", 1);
            d.TypeInCell("DTVProduto", "Quantidade", c.quantidade);
            d.Key("Down");  // leaving the row posts it
            // A refused quantity also ends in browse state: the edit is given up and the row shows
            // its old values, unlike the refusals of the next test, which leave the row in edit.
            EXPECT_EQ(aba.Q_Produto->State(), db::dsBrowse);
            // refused: the row is back to its stored values
            const double esperado = c.mensagem ? 20000 : std::stod(c.quantidade);
            EXPECT_DOUBLE_EQ(aba.Q_Produto->FieldByName("QUANTIDADE").AsFloat(), esperado);
            // The stored quantity must agree with the grid in both outcomes, 20000 after a refusal
            // and the typed value otherwise.
            EXPECT_DOUBLE_EQ(Numero("SELECT QUANTIDADE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"),
                             esperado);
        });
    }
}

// Four lookups that fail when the row is posted, each with its own message, followed by a
// technical sheet that is accepted. They share one visit to the editor, so each refusal has to be
// undone before the next.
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
            // The values go in by field name, so the cases do not depend on which columns the grid
            // shows.
            aba.Q_Produto->Edit();
            aba.Q_Produto->FieldByName(c.coluna).SetAsString(c.valor);
            d.Key("Down");  // leaving the row posts it
            // The post was stopped and the row is still being edited, so the user could correct
            // the value.
            EXPECT_EQ(aba.Q_Produto->State(), db::dsEdit);
            // Without this the bad value would stay in the row and the next case would fail on it
            // and not on its own.
            aba.Q_Produto->Cancel();
        }
        // An unknown product code must not reach the table as an item without product key.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE SEQUENCIAL_PRODUTO IS NULL"), 0);
        // a finished-product sheet is taken with its key
        aba.Q_Produto->Edit();
        aba.Q_Produto->FieldByName("CODIGO_FICHA_TECNICA").SetAsString("FT-1001");
        aba.Q_Produto->Post();
        // The test gave just the code FT-1001; posting found the sheet and stored its key, 5201.
        EXPECT_EQ(Numero("SELECT ID_FICHA_TECNICA FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"), 5201);
        // "Exclui Item" answered No keeps the row
        script_.Message("Deseja excluir registro?", ui::mrNo);
        d.Click("b_ExcluiProduto");
        EXPECT_EQ(aba.Q_Produto->RecordCount(), 1);
    });
}

// The same search is reached by the cell's button and by F3. The first picks 1002 and the second
// 1001, so each choice shows as a change in the row.
TEST_F(ProdutosOrdemVendaTeste, ProductSearchByButtonOrF3UnlessTheOrderHasAProforma) {
    Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
        d.ChooseRow("DTVProduto", 1);
        // The search form is scripted before the button is clicked, since it opens modally. The
        // row is found by the column title "Código", and B_OK takes it.
        script_.Modal("F_PesquisaGlobal5", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal5&>(p.Form());
            ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant("1002")));
            p.Click("B_OK");
        });
        d.ClickCellButton("DTVProduto", "Produto");
        EXPECT_EQ(aba.Q_Produto->FieldByName("CODIGO_PRODUTO").AsString(), "1002");
        // The description comes along with the code while the row is still unposted.
        EXPECT_EQ(aba.Q_Produto->FieldByName("DESC_PRODUTO").AsString(), "CARNE BOVINA DESOSSADA CONGELADA - PATINHO");
        script_.Modal("F_PesquisaGlobal5", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal5&>(p.Form());
            ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant("1001")));
            p.Click("B_OK");
        });
        d.Key("F3");
        EXPECT_EQ(aba.Q_Produto->FieldByName("CODIGO_PRODUTO").AsString(), "1001");
        aba.Q_Produto->Post();
        // The chosen code 1001 is stored as the product's key, 5101.
        EXPECT_EQ(Numero("SELECT SEQUENCIAL_PRODUTO FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"), 5101);
        // with a proforma the search opens nothing
        lista_->MainTable->FieldByName("ID_PROFORMA").SetAsInteger(5101);
        // No search form is scripted this time, and the code stays at 1001. The proforma set on
        // the order is an unposted edit of the list's table, which Produtos cancels on leaving.
        d.ClickCellButton("DTVProduto", "Produto");
        EXPECT_EQ(aba.Q_Produto->FieldByName("CODIGO_PRODUTO").AsString(), "1001");
    });
}

// ---------------------------------------------------------------- item editor

// A file of the test's own folder with the given bytes.
std::string Arquivo(const std::string& nome, const std::string& conteudo) {
    const std::string pasta = PastaTemporaria() + "/entrada";
    // Creates the folder on first use and does nothing when it is already there.
    std::filesystem::create_directories(pasta);
    // The stream is a temporary that ends with this statement, so the bytes are written and the
    // file is closed before its path is returned. A file of the same name is replaced.
    std::ofstream(pasta + "/" + nome, std::ios::binary) << conteudo;
    return pasta + "/" + nome;
}

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, which then fails the comparison in the test.
std::string Conteudo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fixture for the item editor. It switches the product data on for company 2 and replaces the
// global opener of stored files by one that just records the paths, so tests can see which files
// would be opened without starting a program.
class EditorItemTeste : public ProdutosOrdemVendaTeste {
protected:
    void SetUp() override {
        ProdutosOrdemVendaTeste::SetUp();
        Executa("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_ESPECIFICACAO_PRODUTO = 1 WHERE CODIGO_EMPRESA = 2");
        // Keeps the opener in force before replacing it, for TearDown to put back.
        abridor_ = AbridorArquivoArmazenado;
        // The lambda holds this fixture by pointer, so it must not stay in the global after the
        // test. Returning true reports the file as opened.
        AbridorArquivoArmazenado = [this](const std::string& a) {
            abertos_.push_back(a);
            return true;
        };
    }
    void TearDown() override {
        // Done before the base is torn down, so the global no longer points into this fixture.
        AbridorArquivoArmazenado = abridor_;
        ProdutosOrdemVendaTeste::TearDown();
    }
    // The item editor opened by the tab's button (b_AdicionaProduto or SpeedButton8) on order 503.
    void Editor(const char* botao, std::function<void(TFormDriver&, TF_OrdemVendaExportacaoDetalheProduto&, db::TDataSet&)> drive) {
        // The item editor runs inside the order editor's script, which is why its own script is
        // queued here. The last argument is true just for b_AdicionaProduto: adding an item saves
        // the order, so no question follows on leaving, while modifying one leaves the order
        // unsaved.
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            d.ChooseRow("DTVProduto", 1);
            script_.Modal("F_OrdemVendaExportacaoDetalheProduto", [&](TFormDriver& p) {
                drive(p, static_cast<TF_OrdemVendaExportacaoDetalheProduto&>(p.Form()), *aba.Q_Produto);
            });
            d.Click(botao);
        }, std::string(botao) == "b_AdicionaProduto");
    }
    std::function<bool(const std::string&)> abridor_;
    // Paths handed to the opener, in order. Tests that check the number within a loop empty it
    // after each case.
    std::vector<std::string> abertos_;
};

// Follows one new item through a series of product codes, checking which fields the product's
// template fills, keeps or clears, and then what is stored after the last code.
TEST_F(EditorItemTeste, NewItemTakesItsProductsTemplateOncePerCode) {
    Editor("b_AdicionaProduto", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto& f, db::TDataSet& q) {
        // Setting the text is not enough. The lookup runs when the focus leaves the code field, so
        // the helper moves on to the quantity.
        auto produto = [&](const char* codigo) {
            p.SetText("dbeProduto", codigo);
            p.Focus("dbeQuantidade");
        };
        EXPECT_FALSE(f.btnVisualizarArquivo->Enabled());
        produto("1001");
        EXPECT_EQ(q.FieldByName("EMBALAGEM_PRIMARIA").AsString(), "SACO VÁCUO");
        EXPECT_EQ(q.FieldByName("DESC_FICHA_TECNICA").AsString(), "ACEM CONGELADO - PRODUTO ACABADO");
        EXPECT_EQ(q.FieldByName("DESCRICAO_LAYOUT_TESTEIRA").AsString(), "TESTEIRA PADRÃO EXPORTAÇÃO");
        EXPECT_EQ(q.FieldByName("ARQUIVO").AsString(), "acem.bmp");
        EXPECT_TRUE(q.FieldByName("PREVISAO_INICIO_PRODUCAO").IsNull());  // an empty template date stays empty
        // The flag is on after a template with artwork and off after one without, so that artwork
        // of an earlier code does not go with a later product.
        EXPECT_TRUE(f.gravaArquivoEtiqueta);
        EXPECT_TRUE(f.btnExcluirArquivo->Enabled());
        // the same code again keeps what was typed since
        p.SetText("dbeEmbalagemPrimaria", "saco simples");
        produto("1001");
        // The typed text was put in capitals by the field, and entering 1001 again did not bring
        // "SACO VÁCUO" back.
        EXPECT_EQ(q.FieldByName("EMBALAGEM_PRIMARIA").AsString(), "SACO SIMPLES");
        // another code: its template, whose zero references and missing artwork clear the fields
        produto("1002");
        EXPECT_EQ(q.FieldByName("EMBALAGEM_SECUNDARIA").AsString(), "CAIXA 20 KG");
        // Keys, codes, names and file alike must be empty, or the item would keep references of
        // product 1001 under product 1002.
        for (const char* campo : {"ID_FICHA_TECNICA", "CODIGO_FICHA_TECNICA", "LAYOUT_TESTEIRA", "LAYOUT_INTERNA",
                                  "ID_IMAGEM_ETIQUETA", "DESC_IMAGEM_ETIQUETA", "NOME_ARQUIVO_ETIQUETA", "ARQUIVO"})
            EXPECT_TRUE(q.FieldByName(campo).IsNull()) << campo;
        EXPECT_FALSE(f.gravaArquivoEtiqueta);
        // a code without template clears the fields its template filled
        produto("2001");
        EXPECT_TRUE(q.FieldByName("EMBALAGEM_SECUNDARIA").IsNull());
        // After other codes 1001 counts as a new code, so its template is taken again. That is why
        // the stored row has "SACO VÁCUO" and not the text typed earlier.
        produto("1001");
        p.SetText("dbeQuantidade", "10");
        p.Click("B_Grava");
    });
    script_.Verify();
    // The new item's key comes from the sequence, so it is found by its product: item 501 of the
    // same order has product 5103.
    const std::string item = " FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 503 AND SEQUENCIAL_PRODUTO = 5101";
    EXPECT_EQ(Texto("SELECT NOME_ARQUIVO_ETIQUETA || '/' || EMBALAGEM_PRIMARIA || '/' || ID_FICHA_TECNICA || '/' || QUANTIDADE" + item),
              "acem.bmp/SACO VÁCUO/5201/10");
    // The artwork's bytes come from the template, as no file was loaded in this test.
    EXPECT_EQ(Texto("SELECT ARQUIVO_ETIQUETA" + item), "BM-DEMO-ARTWORK");
}

// An item opened for modifying may change its product, but what a template would fill is left
// alone. An unknown code is refused as the field is left.
TEST_F(EditorItemTeste, ExistingItemNeverTakesATemplateAndAnUnknownCodeKeepsTheFocus) {
    Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto& f, db::TDataSet& q) {
        EXPECT_EQ(q.State(), db::dsEdit);
        script_.Message("Produto inválido ou não cadastrado.");
        p.SetText("dbeProduto", "9999");
        p.Focus("dbeQuantidade");
        // The test moved the focus to the quantity, and the refusal brought it back to the code.
        EXPECT_EQ(f.ActiveControl(), f.dbeProduto);
        p.SetText("dbeProduto", "1001");
        p.Focus("dbeQuantidade");
        // Code 1001 has a template, as the test above shows, yet the packing stays empty because
        // the item is not new.
        EXPECT_TRUE(q.FieldByName("EMBALAGEM_PRIMARIA").IsNull());
        EXPECT_FALSE(f.gravaArquivoEtiqueta);
        p.Click("B_Grava");
    });
    script_.Verify();
    // The product went from 5103 to 5101, and the dash stands for an artwork name that is still
    // null.
    EXPECT_EQ(Texto("SELECT SEQUENCIAL_PRODUTO || '/' || NVL(NOME_ARQUIVO_ETIQUETA, '-') FROM KORVA_VEN.ORDEM_VENDA_ITEM "
                    "WHERE ID_ORDEM_VENDA_ITEM = 501"),
              "5101/-");
}

// Loads an artwork file by extension, views it, saves the item and reads the bytes back. The last
// part removes the file from the item and opens the editor once more.
TEST_F(EditorItemTeste, ArtworkOfBitmapOrJpegIsStoredWithItsItemAndOpensAsACopy) {
    struct Caso {
        const char* arquivo;
        bool aceito;
    };
    // The extension's case matters: "jpg" and "JPG" are taken, while the mixed "Jpg" is refused,
    // and so is "jpeg".
    const Caso casos[] = {{"x.Jpg", false}, {"x.jpeg", false}, {"x.jpg", true}, {"x.JPG", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Clears what the case before stored, so that a refused file must leave both columns null.
        Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET NOME_ARQUIVO_ETIQUETA = NULL, ARQUIVO_ETIQUETA = NULL "
                "WHERE ID_ORDEM_VENDA_ITEM = 501");
        // The content carries the file's name, for example "arte de x.jpg", so bytes left over
        // from another case would show.
        const std::string caminho = Arquivo(c.arquivo, std::string("arte de ") + c.arquivo);
        Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto& f, db::TDataSet& q) {
            // The answer to the file dialog is queued first and the message second, the order in
            // which they appear during the click.
            script_.OpenFile(caminho);
            if (!c.aceito) script_.Message(" Tipo de Arquivo inválido! ");
            p.Click("btnCarregarArquivo");
            // Viewing becomes possible with an accepted file and stays off after a refused one.
            EXPECT_EQ(f.btnVisualizarArquivo->Enabled(), c.aceito);
            EXPECT_EQ(q.State(), db::dsEdit);
            if (c.aceito) {
                // viewing twice: two copies, neither replacing the other
                p.Click("btnVisualizarArquivo");
                p.Click("btnVisualizarArquivo");
                EXPECT_EQ(abertos_.size(), 2u);
                EXPECT_NE(abertos_[0], abertos_[1]);
                for (const std::string& a : abertos_) {
                    // The copy keeps the original file name, so the two copies differ in their
                    // folder.
                    EXPECT_EQ(std::filesystem::path(a).filename().string(), c.arquivo);
                    EXPECT_EQ(Conteudo(a), std::string("arte de ") + c.arquivo);
                    // A copy taken out of the database must not be executable for its owner.
                    EXPECT_EQ(std::filesystem::status(a).permissions() & std::filesystem::perms::owner_exec,
                              std::filesystem::perms::none);
                }
                // The count above is for one case, so the list is emptied for the next.
                abertos_.clear();
            }
            // Saved in the refused cases too, to show that a refused file leaves nothing in the
            // item.
            p.Click("B_Grava");
        });
        script_.Verify();
        EXPECT_EQ(Texto("SELECT NOME_ARQUIVO_ETIQUETA FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"),
                  c.aceito ? c.arquivo : "<null>");
        EXPECT_EQ(Texto("SELECT ARQUIVO_ETIQUETA FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 501"),
                  c.aceito ? std::string("arte de ") + c.arquivo : "<null>");
    }
    // "Excluir Arquivo": the name goes, the bytes stay, and both buttons stay off on the next showing
    Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto&, db::TDataSet&) {
        p.Click("btnExcluirArquivo");
        p.Click("B_Grava");
    });
    Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto& f, db::TDataSet&) {
        // Both buttons follow the file name, which is gone, and not the bytes, which are still
        // stored.
        EXPECT_FALSE(f.btnExcluirArquivo->Enabled());
        EXPECT_FALSE(f.btnVisualizarArquivo->Enabled());
        p.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(Texto("SELECT NVL(NOME_ARQUIVO_ETIQUETA, '-') || '/' || ARQUIVO_ETIQUETA FROM KORVA_VEN.ORDEM_VENDA_ITEM "
                    "WHERE ID_ORDEM_VENDA_ITEM = 501"),
              "-/arte de x.JPG");
}

// A stored name that ends in a program's extension is written to disk, but the user gets a message
// instead of an opened file.
TEST_F(EditorItemTeste, StoredFileOfAProgramIsSavedNotOpened) {
    // The name also tries to climb two folders. Just its last part, run.sh, may end up in the path
    // of the copy.
    Executa("UPDATE KORVA_VEN.IMAGEM_ETIQUETA SET DESCRICAO_ARQUIVO_IMAGEM_JPG = '../../run.sh' WHERE ID_IMAGEM_ETIQUETA = 5201");
    Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET ID_IMAGEM_ETIQUETA = 5201 WHERE ID_ORDEM_VENDA_ITEM = 501");
    Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto&, db::TDataSet&) {
        // A part of the text is given here; the full message, which holds the path of the copy, is
        // looked up below in what was shown.
        script_.Message("não será aberto");
        p.Click("btnVisualizarImagem");
        EXPECT_TRUE(abertos_.empty());
        p.Click("B_Sair");
    });
    script_.Verify();
    // the copy stayed inside the program's folder under the last component of the name
    std::string aviso;
    for (const std::string& m : script_.Shown())
        if (m.find("não será aberto") != std::string::npos) aviso = m;
    // The path begins in the temporary folder under a name with "anexo-", so the "../../" had no
    // effect. The message is printed if the check fails.
    EXPECT_NE(aviso.find(PastaTemporaria() + "/anexo-"), std::string::npos) << aviso;
    EXPECT_NE(aviso.find("/run.sh"), std::string::npos) << aviso;
}

// Two switches decide the form's layout: the supply switch of the installation and the product
// data parameter of the company.
TEST_F(EditorItemTeste, LayoutFollowsTheSupplySwitchAndTheProductDataParameter) {
    struct Caso {
        int suprimento, especificacao;
        bool grupo, resumo;
        int altura;  // 0: unchanged
    };
    // With product data on, the supply switch chooses between the full group at height 700 and the
    // small forecast panel at height 300. With the parameter off and the switch on, neither shows
    // and the height is not checked.
    const Caso casos[] = {{0, 1, true, false, 700}, {1, 1, false, true, 300}, {1, 0, false, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.suprimento) + "/" + std::to_string(c.especificacao));
        Executa("UPDATE KORVA.CONFIG_KORVA SET ATIVA_CAD_PRODUTO_SUPRIMENTO = " + std::to_string(c.suprimento));
        Executa("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_ESPECIFICACAO_PRODUTO = " +
                std::to_string(c.especificacao) + " WHERE CODIGO_EMPRESA = 2");
        Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto& f, db::TDataSet&) {
            EXPECT_EQ(f.gbEspecificacao->Visible(), c.grupo);
            EXPECT_EQ(f.pnlPrevisao->Visible(), c.resumo);
            if (c.altura) EXPECT_EQ(f.Height(), c.altura);
            // No case here turns the FOB basis on, so its panel stays hidden.
            EXPECT_FALSE(f.pnlFOB->Visible());
            p.Click("B_Sair");
        });
        script_.Verify();
    }
}

// Ticking "ckResumido" enables the name list and fills it with names already used by items of the
// order; clearing it disables the list and empties the text.
TEST_F(EditorItemTeste, SummaryNameOffersTheOrdersNamesWhileResumidoIsTicked) {
    Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, NOME, RESUMIDO) "
            "VALUES (502, 503, 5101, 'CORTES DIANTEIROS', 0)");
    Editor("SpeedButton8", [&](TFormDriver& p, TF_OrdemVendaExportacaoDetalheProduto& f, db::TDataSet&) {
        EXPECT_FALSE(f.cbNome->Enabled());
        p.Check("ckResumido", true);
        EXPECT_TRUE(f.cbNome->Enabled());
        // One name with its line end. Item 501 was inserted without a name and adds no line.
        EXPECT_EQ(f.cbNome->Items().Text(), "CORTES DIANTEIROS\n");
        p.Check("ckResumido", false);
        EXPECT_FALSE(f.cbNome->Enabled());
        EXPECT_EQ(f.cbNome->Text(), "");
        p.Click("B_Sair");
    });
    script_.Verify();
}

// Ins, Alt+Enter and Ctrl+Del on the grid do the work of the three buttons. Produtos gets true at
// the end, because starting a new item saves the order.
TEST_F(EditorItemTeste, MenuKeysOfTheGridAddModifyAndDelete) {
    Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
        d.ChooseRow("DTVProduto", 1);
        d.Focus("DTVProduto");
        script_.Modal("F_OrdemVendaExportacaoDetalheProduto", [&](TFormDriver& p) {
            EXPECT_EQ(aba.Q_Produto->State(), db::dsInsert);
            // The row is in insert state, so leaving asks. Answering No drops the new item.
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            p.Click("B_Sair");
        });
        d.Key("Ins");
        script_.Modal("F_OrdemVendaExportacaoDetalheProduto", [&](TFormDriver& p) {
            // Alt+Enter opens the existing item, and with nothing changed in it B_Sair closes
            // without a question.
            EXPECT_EQ(aba.Q_Produto->State(), db::dsEdit);
            p.Click("B_Sair");
        });
        // The grid needs the focus again before the next key, as keys go to the focused control.
        d.Focus("DTVProduto");
        d.Key("Alt+Enter");
        script_.Message("Deseja excluir registro?", ui::mrNo);
        d.Focus("DTVProduto");
        d.Key("Ctrl+Del");
        // Still one row: the inserted item was dropped and the deletion was declined.
        EXPECT_EQ(aba.Q_Produto->RecordCount(), 1);
    }, true);
}

// ---------------------------------------------------------------- item copy

class CopiaItensTeste : public ProdutosOrdemVendaTeste {
protected:
    // Fixture for the copy dialog. Source order 505 is of the same company as 503, and its
    // products 5101 and 5102 are not in 503, which holds 5103, so both could be copied.
    void SetUp() override {
        ProdutosOrdemVendaTeste::SetUp();
        // order 505 of company 2 with two items, the first with its artwork bytes
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, TIPO_CONSIGNATARIO, TIPO_COMISSAO, "
                "PERCENTUAL_COMISSAO, VALOR_ADIANTAMENTO, EXIGENCIA, USUARIO_CRIACAO, PRE_PAGAMENTO, CATEGORIA, TIPO) "
                "VALUES (505, 2, 'Modelo de cortes', 'N', 'G', 0, 0, 0, 'KORVA', 'P', 'S', 'ED')");
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                "VALOR_UNITARIO, NOME_ARQUIVO_ETIQUETA, ARQUIVO_ETIQUETA) VALUES (551, 505, 5101, 100, 4.5, 'a.bmp', 'BYTES')");
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                "VALOR_UNITARIO) VALUES (552, 505, 5102, 200, 5)");
    }
    // The copy dialog shown by "Copia Itens" on order 503's products.
    void Copia(std::function<void(TFormDriver&, TF_OrdemVendaExportacaoCopia&)> drive) {
        // The dialog is closed here, so drive must leave it open. No save is announced to
        // Produtos, which therefore still expects the question when the order editor closes.
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            script_.Modal("F_OrdemVendaExportacaoCopia", [&](TFormDriver& c) {
                drive(c, static_cast<TF_OrdemVendaExportacaoCopia&>(c.Form()));
                c.Click("B_Sair");
            });
            d.Click("btnCopiar");
            // Read after the dialog has closed and while the order editor is still open, as the
            // tab's query belongs to that editor.
            linhas_ = aba.Q_Produto->RecordCount();
        });
    }
    // Rows count from 1. The click lands on the cell with index 2, the tick, and toggles it on the
    // chosen row.
    void Marca(TFormDriver& c, TF_OrdemVendaExportacaoCopia& f, int linha) {
        c.ChooseRow("grdItens", linha);
        f.grdItens->CellClick(2);
    }
    // One character a row, in the query's order: "10" means that the first of two rows is ticked.
    // Rows are read by index, so no record has to be located.
    std::string Marcas(TF_OrdemVendaExportacaoCopia& f) {
        std::string s;
        for (int r = 0; r < f.qryOrdemVendas->RecordCount(); ++r)
            s += f.qryOrdemVendas->ValueAt(r, f.qryOrdemVendas->FieldByName("SELECIONADO")).AsString();
        return s;
    }
    // Rows the products grid showed after the last copy dialog closed.
    int linhas_ = 0;
};

// Copies one of two items and checks the grid, the new row's contents and that the source is
// untouched.
TEST_F(CopiaItensTeste, ChosenItemsAreCopiedWithTheirBytesUnderNewKeys) {
    Copia([&](TFormDriver& c, TF_OrdemVendaExportacaoCopia& f) {
        c.SetText("edtOrdemOrigem", "505");
        // Leaving the order field is what loads the source's description and items.
        c.Focus("grdItens");
        EXPECT_EQ(f.lblOrdemOrigem->Caption(), "Modelo de cortes");
        ASSERT_EQ(f.qryOrdemVendas->RecordCount(), 2);
        // nothing ticked: told, nothing called
        script_.Message("É necessário selecionar ao menos um item para copiar");
        c.Click("B_Novo");
        Marca(c, f, 1);
        EXPECT_EQ(Marcas(f), "10");
        // Inverting turns "10" into "01", and the second click turns it back.
        c.Click("btnInverter");
        c.Click("btnInverter");
        EXPECT_EQ(Marcas(f), "10");
        script_.Message("Produto(s) copiado(s) com sucesso!");
        c.Click("B_Novo");
        // After a successful copy the dialog is ready for another source: order 0, no description
        // and no rows.
        EXPECT_EQ(f.edtOrdemOrigem->Text(), "0");
        EXPECT_EQ(f.lblOrdemOrigem->Caption(), "");
        EXPECT_EQ(f.qryOrdemVendas->RecordCount(), 0);
    });
    script_.Verify();
    // The item the order had plus the one copied.
    EXPECT_EQ(linhas_, 2);  // the grid shows the copy
    // Keys from the sequence start at 1000, above the fixed keys used here, so this condition
    // picks just the copied rows. A single entry in the result shows that the unticked product
    // 5102 was not copied.
    EXPECT_EQ(Texto("SELECT LISTAGG(SEQUENCIAL_PRODUTO || ':' || QUANTIDADE || ':' || NOME_ARQUIVO_ETIQUETA || ':' || "
                    "ARQUIVO_ETIQUETA, ' ') WITHIN GROUP (ORDER BY ID_ORDEM_VENDA_ITEM) FROM KORVA_VEN.ORDEM_VENDA_ITEM "
                    "WHERE ID_ORDEM_VENDA = 503 AND ID_ORDEM_VENDA_ITEM >= 1000"),
              "5101:100:a.bmp:BYTES");
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 505"), 2);
}

// The source must exist, belong to the same company and differ from the destination. 501 is of
// another company, 503 is the destination itself and 9999 does not exist; the three get the same
// message.
TEST_F(CopiaItensTeste, SourceOfAnotherCompanyOrTheOrderItselfIsRefused) {
    for (const char* origem : {"501", "503", "9999"}) {
        SCOPED_TRACE(origem);
        Copia([&](TFormDriver& c, TF_OrdemVendaExportacaoCopia& f) {
            // Queued before the field is filled, since the message comes as the focus leaves it.
            script_.Message("Ordem de Venda origem inválida!");
            c.SetText("edtOrdemOrigem", origem);
            c.Focus("grdItens");
            EXPECT_EQ(f.qryOrdemVendas->RecordCount(), 0);
            EXPECT_EQ(f.lblOrdemOrigem->Caption(), "");
        });
        script_.Verify();
    }
}

// The copy is all or nothing: when one ticked item cannot be copied, the others are not written
// either.
TEST_F(CopiaItensTeste, FailedCopyWritesNothingAndKeepsTheDialog) {
    Copia([&](TFormDriver& c, TF_OrdemVendaExportacaoCopia& f) {
        c.SetText("edtOrdemOrigem", "505");
        c.Focus("grdItens");
        c.Click("btnMarcar");
        // the second item goes away before the copy: the first must not be copied alone
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = 552");
        // Just the beginning of the message is given, as the text after it depends on the error.
        script_.Message("ATENÇÃO: Não foi possível copiar os produtos! Ocorreu o seguinte erro: ");
        c.Click("B_Novo");
        // The source and both ticks are still there, so the user can try again without choosing
        // anew.
        EXPECT_EQ(f.edtOrdemOrigem->Text(), "505");
        EXPECT_EQ(Marcas(f), "11");
    });
    script_.Verify();
    // Just the item the order had before.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 503"), 1);
}

// An order holds one line a product: a product the destination has already,
// or one chosen twice, refuses the whole copy by its code.
TEST_F(CopiaItensTeste, AProductTheDestinationHasOrChosenTwiceIsRefused) {
    // Two more items for order 505: 553 has product 5103, which order 503 already holds, and 554
    // repeats product 5101 of item 551.
    Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, "
            "VALOR_UNITARIO) VALUES (553, 505, 5103, 10, 2)");
    Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, "
            "VALOR_UNITARIO) VALUES (554, 505, 5101, 30, 4.5)");
    struct Caso {
        std::vector<int> itens;  // ticked
        // The product that causes the refusal. Ticking 551 and 553 fails on 5103, already in the
        // destination; ticking 551 and 554 fails on 5101, chosen twice.
        double produto;
    } const casos[] = {{{551, 553}, 5103}, {{551, 554}, 5101}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.produto);
        // The message names the product's code and not its key, so the code is read first. The key
        // is written with decimals, such as 5103.000000, which is equal to it as a number.
        const std::string codigo =
            Texto("SELECT CODIGO_PRODUTO FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = " + std::to_string(caso.produto));
        Copia([&](TFormDriver& c, TF_OrdemVendaExportacaoCopia& f) {
            c.SetText("edtOrdemOrigem", "505");
            c.Focus("grdItens");
            ASSERT_EQ(f.qryOrdemVendas->RecordCount(), 4);
            for (int item : caso.itens) {
                // Rows are found by item key, so the test does not depend on how the four items
                // are sorted. The click then ticks the current row.
                ASSERT_TRUE(f.qryOrdemVendas->Locate("ID_ORDEM_VENDA_ITEM", rtl::Variant(item)));
                f.grdItens->CellClick(2);
            }
            const std::string marcas = Marcas(f);
            // Confirms that two different rows were ticked before the copy is tried.
            EXPECT_EQ(std::count(marcas.begin(), marcas.end(), '1'), 2) << marcas;
            script_.Message("ATENÇÃO: Não foi possível copiar os produtos! Ocorreu o seguinte erro: O produto " + codigo +
                            " já está na ordem de venda destino.");
            c.Click("B_Novo");
        });
        script_.Verify();
        // Item 551 alone could have been copied in the first case; a count of 1 shows that it was
        // not.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 503"), 1);
    }
}

// ---------------------------------------------------------------- attachments

class AnexosTeste : public EditorItemTeste {};

// Adds an image row, loads a file through the cell's button and views it. An accepted file is
// stored at once with its row; a refused one leaves the row unsaved. The end checks that a
// declined deletion keeps the image.
TEST_F(AnexosTeste, ProductImagesStoreTheirBytesWithTheRowAndOpenAsCopies) {
    struct Caso {
        const char* arquivo;
        bool aceito;
    };
    const Caso casos[] = {{"x.jPg", false}, {"x.bmp", true}, {"x.JPG", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const std::string caminho = Arquivo(c.arquivo, std::string("imagem ") + c.arquivo);
        Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
            d.Click("SpeedButton6");
            EXPECT_EQ(aba.Q_Anexos->State(), db::dsInsert);
            // a row never stored has nothing to show
            d.Click("SpeedButton5");
            // The button was clicked on a row still being inserted, so there were no stored bytes
            // to copy.
            EXPECT_TRUE(abertos_.empty());
            d.TypeInCell("cxGrid5DBTableView1", "Descrição", "Rótulo");
            script_.OpenFile(caminho);
            if (!c.aceito) script_.Message(" Tipo de Arquivo inválido! ");
            d.ClickCellButton("cxGrid5DBTableView1", "Nome Arquivo");
            // An accepted file posts the new row, which then goes on in edit state. After a
            // refusal the row is still in insert.
            EXPECT_EQ(aba.Q_Anexos->State(), c.aceito ? db::dsEdit : db::dsInsert);
            if (c.aceito) {
                d.Click("SpeedButton5");
                ASSERT_EQ(abertos_.size(), 1u);
                EXPECT_EQ(Conteudo(abertos_[0]), std::string("imagem ") + c.arquivo);
                abertos_.clear();
            }
            // Drops just what is pending: the refused row disappears, while the accepted one is
            // already in the database, as the query below shows.
            aba.Q_Anexos->Cancel();
        }, true);
        script_.Verify();
        EXPECT_EQ(Texto("SELECT LISTAGG(DESCRICAO || ':' || NOME_ARQUIVO || ':' || ARQUIVO, ' ') WITHIN GROUP "
                        "(ORDER BY ID_ORDEM_VENDA_ANEXO) FROM KORVA_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA = 503"),
                  c.aceito ? std::string("Rótulo:") + c.arquivo + ":imagem " + c.arquivo : "<null>");
        // The next case expects to find its own image alone in the order.
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA = 503");
        // the save before the image wrote the production distribution: back to the demo's
        Executa("DELETE FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = 503");
    }
    // "Exclui Anexo" answered No keeps the image
    Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ANEXO SET ID_ORDEM_VENDA = 503 WHERE ID_ORDEM_VENDA_ANEXO = 5201");
    Produtos([&](TFormDriver& d, TAbaProdutoOrdemVenda& aba) {
        script_.Message("Deseja excluir registro?", ui::mrNo);
        d.Click("SpeedButton7");
        EXPECT_EQ(aba.Q_Anexos->RecordCount(), 1);
    });
    script_.Verify();
}

// Fixture for the attached documents tab, with the recording opener of the item editor tests. The
// order gets one document from the demo data.
class DocumentosTeste : public EditorItemTeste {
protected:
    void SetUp() override {
        EditorItemTeste::SetUp();
        // order 503 with contract, so that its documents tab shows, holding the demo document
        Executa("UPDATE KORVA_VEN.ORDEM_VENDA SET CATEGORIA = 'C' WHERE ID_ORDEM_VENDA = 503");
        Executa("UPDATE KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO SET ID_ORDEM_VENDA = 503 WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = 5201");
    }
    // Order 503 on its "Documentos Anexos" tab.
    void Documentos(std::function<void(TFormDriver&, TAbaDocsAnexosOrdemVenda&)> drive) {
        // Like Produtos, but on the list with contract, where order 503 now belongs. The products
        // tab is not visited, so the order is not posted and no save question is expected.
        lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
        lista_->rbComContrato->Click();
        lista_->RdBtnAmbas->Click();
        ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", rtl::Variant(503)));
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
            d.Select("PageControl1", "Documentos Anexos");
            drive(d, *f.AbaDocsAnexos);
            lista_->MainTable->Cancel();
            d.Click("B_Sair");
        });
        TFormDriver(*lista_).Click("B_Altera");
        script_.Verify();
    }
    // The order's documents as one text, fields parted by colons and rows by blanks, with a dash
    // for a missing note or file. Without rows it gives "<null>".
    std::string Documentos503() {
        return Texto("SELECT LISTAGG(NOME_ARQUIVO || ':' || NVL(OBSERVACAO, '-') || ':' || NVL(ANEXO, '-'), ' ') WITHIN GROUP "
                     "(ORDER BY ID_ORDEM_VENDA_DOCUMENTO_ANEXO) FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO "
                     "WHERE ID_ORDEM_VENDA = 503");
    }
};

// A new document needs a file before it can be saved. Once a file is attached it is fixed, and
// altering the document later changes the note alone.
TEST_F(DocumentosTeste, DocumentIsStoredWithItsFileAndOnlyItsNoteChangesLater) {
    const std::string caminho = Arquivo("laudo.pdf", "%PDF laudo");
    Documentos([&](TFormDriver& d, TAbaDocsAnexosOrdemVenda& aba) {
        EXPECT_EQ(aba.qryDocsAnexos->RecordCount(), 1);
        script_.Modal("F_OrdemVendaExportacaoDetalheDocsAnexos", [&](TFormDriver& e) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalheDocsAnexos&>(e.Form());
            EXPECT_TRUE(f.btnAnexarDocumento->Enabled());
            e.SetText("dbmObservacao", "Laudo do laboratório");
            // no file yet
            script_.Message("É necessário anexar um arquivo! Por favor verifique!");
            // Saving without a file is refused and the dialog stays open, so the script can go on
            // in it.
            e.Click("B_Grava");
            // No file of that name exists. After the message the button still works, and the next
            // click attaches the real one.
            script_.OpenFile(caminho + ".sumiu").Message("O arquivo não foi encontrado!");
            e.Click("btnAnexarDocumento");
            script_.OpenFile(caminho);
            e.Click("btnAnexarDocumento");
            // One file for a document: the button goes off as soon as a file is attached.
            EXPECT_FALSE(f.btnAnexarDocumento->Enabled());
            e.Click("B_Grava");
        });
        d.Click("btnAdicionarDoc");
        EXPECT_EQ(aba.qryDocsAnexos->RecordCount(), 2);
        // altering keeps the file and its name
        script_.Modal("F_OrdemVendaExportacaoDetalheDocsAnexos", [&](TFormDriver& e) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalheDocsAnexos&>(e.Form());
            EXPECT_FALSE(f.btnAnexarDocumento->Enabled());
            e.SetText("dbmObservacao", "Laudo revisado");
            e.Click("B_Grava");
        });
        // the new document (key from the sequence) comes first
        d.ChooseRow("grdDocsAnexosDBTableView1", 1);
        d.Click("btnAlterarDoc");
        // one click on the name opens a copy
        d.ChooseRow("grdDocsAnexosDBTableView1", 1);
        // Column 0 holds the file name; a click there hands a copy to the opener.
        aba.grdDocsAnexosDBTableView1->CellClick(0);
        ASSERT_EQ(abertos_.size(), 1u);
        EXPECT_EQ(Conteudo(abertos_[0]), "%PDF laudo");
    });
    // in key order: the new document's key, from the sequence, is below the demo's
    EXPECT_EQ(Documentos503(), "laudo.pdf:Laudo revisado:%PDF laudo contrato.pdf:Contrato assinado pelo importador:%PDF-1.4 demo");
}

// As with the item's image, a stored program is announced and not opened. The same visit then
// deletes the document.
TEST_F(DocumentosTeste, StoredProgramIsSavedNotOpened) {
    Executa("UPDATE KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO SET NOME_ARQUIVO = 'run.sh' WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = 5201");
    Documentos([&](TFormDriver& d, TAbaDocsAnexosOrdemVenda& aba) {
        script_.Message("não será aberto");
        d.ChooseRow("grdDocsAnexosDBTableView1", 1);
        aba.grdDocsAnexosDBTableView1->CellClick(0);
        EXPECT_TRUE(abertos_.empty());
        // "Excluir Documento" asks first
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("btnExcluirDoc");
        EXPECT_TRUE(aba.qryDocsAnexos->IsEmpty());
    });
    // The one document was deleted after the answer Yes, so the list over no rows is null.
    EXPECT_EQ(Documentos503(), "<null>");
}

// ---------------------------------------------------------------- never-saved order

TEST_F(AnexosTeste, NewRowsOnANeverSavedOrderSaveTheOrderFirst) {
    struct Caso {
        const char* nome;
        std::function<void(TFormDriver&, TF_OrdemVendaExportacaoDetalhe&)> acao;
    };
    // Orders made in this test take their key from the sequence, 1000 or above, so this counts new
    // orders without the prepared ones.
    const std::string novas = "SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA >= 1000";
    const Caso casos[] = {
        {"item in the new-item row",
         [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
             // Clicking the new-item row is enough to save the order, before a product is typed:
             // the item needs the key of a stored order.
             d.ClickNewItemRow("DTVProduto");
             EXPECT_EQ(Numero(novas), 1);
             d.TypeInCell("DTVProduto", "Produto", "1001");
             f.AbaProduto->Q_Produto->Post();
         }},
        {"image", [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
             // Adding the image row saves the order. The row itself is cancelled, yet the order
             // stays, as the count after closing shows.
             d.Click("SpeedButton6");
             EXPECT_EQ(Numero(novas), 1);
             f.AbaProduto->Q_Anexos->Cancel();
         }},
        {"copied item", [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) {
             script_.Modal("F_OrdemVendaExportacaoCopia", [&](TFormDriver& c) {
                 auto& copia = static_cast<TF_OrdemVendaExportacaoCopia&>(c.Form());
                 c.SetText("edtOrdemOrigem", "503");
                 c.Focus("grdItens");
                 c.Click("btnMarcar");
                 script_.Message("Produto(s) copiado(s) com sucesso!");
                 c.Click("B_Novo");
                 // The order had to be written before its items could be copied into it.
                 EXPECT_EQ(Numero(novas), 1);
                 EXPECT_EQ(copia.qryOrdemVendas->RecordCount(), 0);
                 c.Click("B_Sair");
             });
             d.Click("btnCopiar");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Items go before their orders, as they refer to them. This also removes what the case
        // before created, so that the counts start at 0.
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA >= 1000");
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA >= 1000");
        lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
        lista_->rbSemContrato->Click();
        lista_->RdBtnAmbas->Click();
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
            d.SetText("DBEdit1", "Ordem nova");
            d.SetText("DBEdit6", "1600");
            // the production companies are chosen on their own tab (not built here): none asked
            f.TabLinhaProducao->SetTabVisible(false);
            d.Select("PageControl1", "Produtos");
            // Visiting the tab does not yet write a new order; the action of the case does.
            EXPECT_EQ(Numero(novas), 0);
            c.acao(d, f);
            d.Click("B_Sair");
        });
        TFormDriver(*lista_).Click("B_Novo");
        script_.Verify();
        // Still one order after closing: it was neither saved twice nor removed, and leaving asked
        // nothing.
        EXPECT_EQ(Numero(novas), 1);
    }
    // The case that ran last copied the single item of order 503, and the items of earlier cases
    // were deleted, so one is left.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM I JOIN KORVA_VEN.ORDEM_VENDA O "
                     "ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA WHERE O.ID_ORDEM_VENDA >= 1000"),
              1);
}

}  // namespace
