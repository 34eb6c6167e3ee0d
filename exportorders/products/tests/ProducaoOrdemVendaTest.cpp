// The counter-marks tab with its mark editor and the release of an order to
// the producing companies, hosted on a plain form over the demo orders 541
// (labelled production) and 542 (one mark) as the order editor hosts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/products/U_OrdemVendaExportacaoContraMarca.h"
#include "exportorders/products/U_OrdemVendaExportacaoDetalheContraMarca.h"
#include "exportorders/products/U_OrdemVendaExportacaoProducao.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Runs the products, counter-marks and production tabs on one host form and checks what they leave
// in the database and on screen. The marks tab holds no order of its own: it reaches the order
// header and the items through two callbacks, so the fixture's Abre loads header, products and
// marks in that order. Expected dialogs are queued in script_ before the click that raises them,
// and Verify follows the click. Changes made by SQL reach the screens after another Abre, which is
// why data is prepared first. The production tab is opened separately, by the release test.
class ProducaoOrdemTeste : public ::testing::Test {
protected:
    ProducaoOrdemTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        // The screens reach the error form through this global, while erro_ keeps the fixture's
        // own pointer for the exception handler and for freeing it.
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        host_ = ui::MakeOwned<ui::TForm>("F_Host");
        host_->Show();
        ordem_ = std::make_unique<db::TQuery>("Q_Ordem");
        ordem_->SetDatabaseName("Data_Base");
        ordem_->SQL().SetText(
            "SELECT OV.ID_ORDEM_VENDA, OV.ID_DESTINO_ABATE, DA.DESCRICAO DESCRICAO_DESTINO_ABATE,\n"
            "       DA.VOLUME_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_VOLUME, DA.PESO_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_PESO\n"
            "  FROM KORVA_VEN.ORDEM_VENDA OV LEFT JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
            " WHERE OV.ID_ORDEM_VENDA = :ID");
        produtos_ = std::make_unique<TAbaProdutoOrdemVenda>();
        produtos_->Monta(*host_, *host_);
        marcas_ = std::make_unique<TAbaContraMarcaOrdemVenda>();
        marcas_->Monta(*host_, *host_);
        // Both callbacks look the dataset up at call time, so the query and the products tab have
        // to outlive the marks tab.
        marcas_->Ordem = [this]() -> db::TDataSet& { return *ordem_; };
        marcas_->Itens = [this]() -> db::TDataSet& { return *produtos_->Q_Produto; };
        producao_ = std::make_unique<TAbaProducaoOrdemVenda>();
        producao_->Monta(*host_, *host_);
    }
    void TearDown() override {
        // The marks tab goes before produtos_ and ordem_, which its callbacks dereference, and the
        // tabs go before the form they were mounted on. The exception handler is cleared before
        // the error form it calls is freed.
        producao_.reset();
        marcas_.reset();
        produtos_.reset();
        host_.reset();
        ordem_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    void Abre(int ordem) {
        // The query is closed first so that reopening it runs with the new ID, including when the
        // same order is loaded again after an SQL change.
        ordem_->Close();
        ordem_->ParamByName("ID").SetValue(Variant(ordem));
        ordem_->Open();
        produtos_->Abre(ordem);
        marcas_->Abre(ordem);
    }
    // Order 542 with items of 1000 kg (1001), 500 kg (1002) and 300 kg (2001), and another mark
    // holding 500, 250 and 300 of them.
    void OrdemComMarca() {
        // Items are deleted before the marks they point to. The deletes also let this helper run
        // repeatedly in one test, since the fixed keys inserted below would otherwise collide.
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM");
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA");
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM IN (5491, 5492)");
        // Item 5403 belongs to the demo data and is updated rather than inserted; this also undoes
        // a quantity set by an earlier case of the same test.
        Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET QUANTIDADE = 1000 WHERE ID_ORDEM_VENDA_ITEM = 5403");
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, TIPO_UNIDADE, "
                "QUANTIDADE, VALOR_UNITARIO) VALUES (5491, 542, 5102, 'P', 500, 1)");
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, TIPO_UNIDADE, "
                "QUANTIDADE, VALOR_UNITARIO) VALUES (5492, 542, 5103, 'P', 300, 1)");
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA (ID_ORDEM_VENDA_CONTRA_MARCA, ID_ORDEM_VENDA, CONTRA_MARCA, "
                "QUANTIDADE_MAXIMA_VOLUME, QUANTIDADE_MAXIMA_PESO) VALUES (5490, 542, 'OUTRA', 1800, 27000)");
        // Pairs of order item and quantity held by the mark. The mark item keys run from 5490, so
        // key 5490 is the 500 kg of item 5403, 5491 the 250 of item 5491 and 5492 the 300 of item
        // 5492. What remains for another mark is 500, 250 and 0.
        const int itens[][2] = {{5403, 500}, {5491, 250}, {5492, 300}};
        int chave = 5490;
        for (const auto& i : itens)
            Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM (ID_OV_CONTRA_MARCA_ITEM, ID_ORDEM_VENDA_CONTRA_MARCA, "
                    "ID_ORDEM_VENDA_ITEM, QUANTIDADE) VALUES (" + std::to_string(chave++) + ", 5490, " +
                    std::to_string(i[0]) + ", " + std::to_string(i[1]) + ")");
        Abre(542);
    }
    // Runs an action of a screen as the message loop does (its refusal shown, nothing raised).
    void Acao(const std::function<void()>& f) { ui::Application().Guard(nullptr, f); }
    // The statement goes through the same call that reads a single value; its result is dropped.
    void Executa(const std::string& sql) { banco_.Valor(sql); }
    // NULL counts as 0, so a SUM over no rows can be compared like any number.
    double Numero(const std::string& sql) {
        const Variant v = banco_.Valor(sql);
        return v.IsNull() ? 0 : v.AsFloat();
    }
    // The rows of the mark editor's list: product code -> quantity (ticked rows only when asked).
    std::map<std::string, double> Lista(TF_OrdemVendaExportacaoDetalheContraMarca& f, bool SoMarcados) {
        // The rows are keyed by product code, so two rows of one product would collapse into the
        // later one. The walk also moves the editor's cursor to the end of its list.
        std::map<std::string, double> r;
        db::TDataSet& d = *f.Q_ContraMarcaItem;
        for (d.First(); !d.Eof(); d.Next())
            if (!SoMarcados || d.FieldByName("SELECIONADO").AsString() == "1")
                r[d.FieldByName("CODIGO_PRODUTO").AsString()] = d.FieldByName("QUANTIDADE").AsFloat();
        return r;
    }
    void Quantidade(TF_OrdemVendaExportacaoDetalheContraMarca& f, const std::string& produto, double valor) {
        db::TDataSet& d = *f.Q_ContraMarcaItem;
        // A failed ASSERT leaves this helper but not the test that called it: the failure is
        // recorded and the caller goes on.
        ASSERT_TRUE(d.Locate("CODIGO_PRODUTO", Variant(produto)));
        d.Edit();
        d.FieldByName("QUANTIDADE").SetAsFloat(valor);
        d.Post();
    }

    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    // Declared after script_, which it refers to, so it is built later and destroyed earlier.
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<ui::TForm> host_;
    std::unique_ptr<db::TQuery> ordem_;
    std::unique_ptr<TAbaProdutoOrdemVenda> produtos_;
    std::unique_ptr<TAbaContraMarcaOrdemVenda> marcas_;
    std::unique_ptr<TAbaProducaoOrdemVenda> producao_;
};

TEST_F(ProducaoOrdemTeste, LabelledProductionFreezesTheMarks) {
    // order 541 has labelled boxes of its production table; 542 has none
    struct Caso {
        int ordem;
        const char* botao;
        const char* mensagem;
    } casos[] = {
        {541, "AddContraMarca", "Atenção! Ordem de Venda possui itens produzidos! "},
        {541, "AltContraMarca", "Atenção! Ordem de Venda possui itens produzidos! "},
        {541, "ExclContraMarca", "Atenção! Ordem de Venda, possui itens produzidos! "},
    };
    // Gives order 541 a mark, so that the edit and delete buttons have a row to act on. It is
    // inserted before Abre loads the tab.
    Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA (ID_ORDEM_VENDA_CONTRA_MARCA, ID_ORDEM_VENDA, CONTRA_MARCA) "
            "VALUES (5495, 541, 'PRODUZIDA')");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        Abre(c.ordem);
        // The delete refusal has a comma after "Venda" that the other two lack, hence a text per
        // case.
        script_.Message(c.mensagem);
        TFormDriver(*host_).Click(c.botao);
        script_.Verify();
        // Still exactly the inserted mark: nothing was added by the first button or deleted by the
        // last.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE ID_ORDEM_VENDA = 541"), 1);
    }
}

TEST_F(ProducaoOrdemTeste, NewMarkOffersWhatOtherMarksLeft) {
    OrdemComMarca();
    // The handler is only queued here; it runs when the click further down opens the editor, and
    // its checks happen inside that click.
    script_.Modal("F_OrdemVendaExportacaoDetalheContraMarca", [&](TFormDriver& d) {
        auto& f = static_cast<TF_OrdemVendaExportacaoDetalheContraMarca&>(d.Form());
        // 1000 - 500 and 500 - 250 ticked; the liver is fully taken and absent
        EXPECT_EQ(Lista(f, true), (std::map<std::string, double>{{"1001", 500}, {"1002", 250}}));
        // Unticked rows are included this time and the count is still 2, so product 2001 is
        // missing from the list, not merely unticked.
        EXPECT_EQ(Lista(f, false).size(), 2u);
        EXPECT_FALSE(f.edtContraMarca->ReadOnly());
        d.SetText("edtContraMarca", "NOVA");
        d.Click("B_Grava");
    });
    TFormDriver(*host_).Click("AddContraMarca");
    script_.Verify();
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE CONTRA_MARCA = 'NOVA' "
                     "AND QUANTIDADE_MAXIMA_PESO = 27000 AND ID_ORDEM_VENDA = 542"),
              1);
    // The offered quantities were saved unchanged: 500 + 250 = 750.
    EXPECT_EQ(Numero("SELECT SUM(I.QUANTIDADE) FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM I JOIN "
                     "KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA M ON M.ID_ORDEM_VENDA_CONTRA_MARCA = I.ID_ORDEM_VENDA_CONTRA_MARCA "
                     "WHERE M.CONTRA_MARCA = 'NOVA'"),
              750);
    // the tab shows both marks again, grouped
    EXPECT_EQ(marcas_->grdContraMarca->GroupCount(), 2);
}

TEST_F(ProducaoOrdemTeste, AnExistingMarksNameIsLockedWhileAnItemIsTicked) {
    OrdemComMarca();
    script_.Modal("F_OrdemVendaExportacaoDetalheContraMarca", [&](TFormDriver& d) {
        auto& f = static_cast<TF_OrdemVendaExportacaoDetalheContraMarca&>(d.Form());
        ui::TcxGridDBBandedTableView& g = *f.grdItens;
        EXPECT_TRUE(f.edtContraMarca->ReadOnly());
        // untick every item: the name is free again
        for (db::TDataSet& lista = *f.Q_ContraMarcaItem; lista.RecNo() <= lista.RecordCount();) {
            // The click on column 0 toggles the current row, so rows that are already unticked
            // must be skipped or they would be ticked again.
            if (lista.FieldByName("SELECIONADO").AsString() == "1") Acao([&] { g.CellClick(0); });
            // Stops on the last record explicitly, so the loop does not depend on what RecNo
            // reports after moving past the end.
            if (lista.RecNo() == lista.RecordCount()) break;
            lista.Next();
        }
        EXPECT_FALSE(f.edtContraMarca->ReadOnly());
        d.Click("B_Sair");
    });
    TFormDriver(*host_).Click("AltContraMarca");
    script_.Verify();
}

TEST_F(ProducaoOrdemTeste, SavingAMarkChecksQuantitiesProductionAndMaxima) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::map<std::string, double> quantidades;
        // May be just a piece of the message, such as ", 26.000 Kg! ", where the rest of the
        // sentence does not matter to the case.
        const char* mensagem;
    } casos[] = {
        {"ticked item without quantity", [] {}, {{"1001", 0}}, "Atenção! É Necessário informar a quantidade!"},
        {"more than the item leaves", [] {}, {{"1001", 600}},
         "Atenção! Peso programado nas contra marcas (NOVA), é maior que o informado para o item da O.V, produto "
         "(1001 - CARNE BOVINA DESOSSADA CONGELADA - ACEM)! "},
        {"weight maximum of the market",
         [this] { Executa("UPDATE KORVA_PEC.DESTINO_ABATE SET PESO_MAXIMO_CONTRA_MARCA = 600 WHERE ID_DESTINO_ABATE = 1"); },
         {{"1001", 400}, {"1002", 250}},
         "máximo permitido no mercado de destino 1 - China, 600 Kg! "},
        {"weight maximum with thousands",
         [this] {
             // With 30000 on the item and 500 held by OUTRA, 29500 remain, so 27000 passes the
             // item check and the refusal comes from the market's maximum: 27000 + 0.5 is above
             // 26000.
             Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET QUANTIDADE = 30000 WHERE ID_ORDEM_VENDA_ITEM = 5403");
             Executa("UPDATE KORVA_PEC.DESTINO_ABATE SET PESO_MAXIMO_CONTRA_MARCA = 26000 WHERE ID_DESTINO_ABATE = 1");
         },
         {{"1001", 27000}, {"1002", 0.5}}, ", 26.000 Kg! "},
        {"box maximum of a unit order",
         [this] {
             // Turns all items of the order to units, so the box maximum applies: 500 + 250 = 750
             // is above 700. The weight maximum of 26000 set by the previous case is still in the
             // table, as OrdemComMarca does not restore the market's row.
             Executa("UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET TIPO_UNIDADE = 'U' WHERE ID_ORDEM_VENDA = 542");
             Executa("UPDATE KORVA_PEC.DESTINO_ABATE SET VOLUME_MAXIMO_CONTRA_MARCA = 700 WHERE ID_DESTINO_ABATE = 1");
         },
         {{"1001", 500}, {"1002", 250}}, "mercado de destino 1 - China, 700 Caixas! "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The order of these three steps matters: the base data first, since it would overwrite
        // the item quantity a case sets, then the case's own changes, then a reload so the tabs
        // see them.
        OrdemComMarca();
        c.prepara();
        Abre(542);
        script_.Modal("F_OrdemVendaExportacaoDetalheContraMarca", [&](TFormDriver& d) {
            auto& f = static_cast<TF_OrdemVendaExportacaoDetalheContraMarca&>(d.Form());
            d.SetText("edtContraMarca", "NOVA");
            // Products a case does not name keep the quantity the editor offered. In the second
            // case 1001 asks for 600 while 1000 - 500 = 500 remain; in the third, 400 + 250 = 650
            // exceeds 600.
            for (const auto& [produto, valor] : c.quantidades) Quantidade(f, produto, valor);
            script_.Message(c.mensagem);
            d.Click("B_Grava");
            // The refused save leaves the editor open with its changes, so leaving asks whether to
            // save. Answering No lets it close with nothing written.
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            d.Click("B_Sair");
        });
        TFormDriver(*host_).Click("AddContraMarca");
        script_.Verify();
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE CONTRA_MARCA = 'NOVA'"), 0);
    }
}

TEST_F(ProducaoOrdemTeste, AMarkCannotGoBelowItsProductionOrders) {
    OrdemComMarca();
    // Two production orders of 200 each against mark item 5490 make 400 the least that item may
    // hold.
    for (int op : {12, 13})
        Executa("INSERT INTO KORVA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, "
                "ID_OV_CONTRA_MARCA_ITEM, QUANTIDADE_PRODUZIR) VALUES (" + std::to_string(5480 + op) + ", " +
                std::to_string(op) + ", 5101, 5490, 200)");
    script_.Modal("F_OrdemVendaExportacaoDetalheContraMarca", [&](TFormDriver& d) {
        auto& f = static_cast<TF_OrdemVendaExportacaoDetalheContraMarca&>(d.Form());
        // 399 is one below the programmed 400 and is refused with both orders named. The editor
        // stays open, and exactly 400 is then accepted, which pins the limit as inclusive.
        Quantidade(f, "1001", 399);
        script_.Message("não pode ser menor que a programada na Ordem de Produção (OP 12, OP 13) ! ");
        d.Click("B_Grava");
        Quantidade(f, "1001", 400);
        d.Click("B_Grava");
    });
    TFormDriver(*host_).Click("AltContraMarca");
    script_.Verify();
    EXPECT_EQ(Numero("SELECT QUANTIDADE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM WHERE ID_OV_CONTRA_MARCA_ITEM = 5490"),
              400);
}

TEST_F(ProducaoOrdemTeste, DeletingAMarkDeletesItsItems) {
    OrdemComMarca();
    script_.Message("Deseja excluir registro?", ui::mrYes);
    TFormDriver(*host_).Click("ExclContraMarca");
    script_.Verify();
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE ID_ORDEM_VENDA_CONTRA_MARCA = 5490"), 0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM WHERE ID_ORDEM_VENDA_CONTRA_MARCA = 5490"),
              0);
    // OUTRA was the order's sole mark, so an empty dataset shows that the tab reloaded after the
    // delete.
    EXPECT_TRUE(marcas_->Q_ContraMarca->IsEmpty());
}

TEST_F(ProducaoOrdemTeste, ReleaseByCompany) {
    // company 2's only line is inactive: it is not offered
    Executa("UPDATE KORVA_PCP.LINHA_PRODUCAO SET ATIVA = 0 WHERE CODIGO_EMPRESA = 2");
    // Company 51 gets an active line of its own, the counterpart of company 2, whose line was just
    // switched off.
    Executa("INSERT INTO KORVA_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA) "
            "VALUES (5499, 51, 'TRADING', 1)");
    // This tab is loaded by order number alone; the header, products and marks are not opened
    // here.
    producao_->Abre(542);
    db::TDataSet& d = *producao_->Q_OrdemLinhaOP;
    std::vector<std::string> empresas;
    for (d.First(); !d.Eof(); d.Next()) empresas.push_back(d.FieldByName("EMPRESA").AsString());
    EXPECT_EQ(std::find(empresas.begin(), empresas.end(), "2"), empresas.end());
    EXPECT_NE(std::find(empresas.begin(), empresas.end(), "51"), empresas.end());
    ui::TcxGridDBTableView& g = *producao_->DbtvProducao;
    // The column is found by name, so the clicks below do not depend on its position in the grid.
    const int liberado = g.FindColumn("Liberado");
    // Moves the grid to a company's row, on which the next cell click acts. The ASSERT inside ends
    // the lambda, not the test.
    auto empresa = [&](int codigo) { ASSERT_TRUE(d.Locate("EMPRESA", Variant(codigo))); };
    auto liberacoes = [&](int codigo) {
        return Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = 542 AND "
                      "CODIGO_EMPRESA = " + std::to_string(codigo));
    };
    // a tick releases company 51, an untick without distribution withdraws it unasked
    empresa(51);
    Acao([&] { g.CellClick(liberado); });
    EXPECT_EQ(liberacoes(51), 1);
    Acao([&] { g.CellClick(liberado); });
    EXPECT_EQ(liberacoes(51), 0);
    // The row on screen has to follow the table, so the flag is checked besides the count of
    // releases.
    EXPECT_EQ(d.FieldByName("LIBERADO").AsString(), "0");
    // company 54 has production distributed to it: No keeps everything, Yes deletes the items then the release
    Executa("INSERT INTO KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO (ID_ITEM_DISTRIBUICAO_PRODUCAO, CODIGO_EMPRESA, ID_ORDEM_VENDA, "
            "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (5491, 54, 542, 5101, 1000)");
    // Company 54 is already released in the demo data, so the first click on it is an untick.
    empresa(54);
    script_.Message("Existe Distribuição feita para a Empresa \"", ui::mrNo);
    Acao([&] { g.CellClick(liberado); });
    script_.Verify();
    // After No, the tick is back on screen and both the release and the distributed item are still
    // stored.
    EXPECT_EQ(d.FieldByName("LIBERADO").AsString(), "1");
    EXPECT_EQ(liberacoes(54), 1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = 542"), 1);
    // The same click is repeated with the other answer; this time a later part of the question is
    // matched.
    script_.Message("Deseja desmarcá-la e excluir os itens distribuídos relativos a esta Empresa?", ui::mrYes);
    Acao([&] { g.CellClick(liberado); });
    script_.Verify();
    EXPECT_EQ(liberacoes(54), 0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = 542"), 0);
    // the grid never gains rows
    Acao([&] { d.Append(); });
    // The dataset is back to browsing instead of holding a new row. The append runs through Acao,
    // so a refusal raised by the tab would be shown and not end the test.
    EXPECT_EQ(d.State(), db::dsBrowse);
}

}  // namespace
