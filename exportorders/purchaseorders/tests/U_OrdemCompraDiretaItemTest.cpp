// The items of a direct purchase order on the demo database: the item editor's
// amounts and checks, the financial distribution rows, and the supplier's
// payment data completed while an order is closed.
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItem.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItemDistribuicao.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhePagamentoDadosBancarios.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/C_PesquisaGlobalXE.h"
#include "salesplug/U_Global_Library.h"

namespace {

using rtl::Variant;

// Tests reach the screens in two ways. Some call the editors' methods directly on the datasets,
// without a window; others queue handlers in a script and let AlteraRegistro open the windows. In
// both cases AbreLista comes first, because Editor and Itens work on the order the list stands on.
class ItemCompraTeste : public ::testing::Test {
protected:
    ItemCompraTeste() : banco_("KORVA", true) {}
    // The export order's list of company 2 standing on order 901 (one stock item of 1,000.00).
    void AbreLista() {
        lista_ = ui::MakeOwned<TF_OrdemCompraDireta>("F_OrdemCompraDireta", banco_.Path(), std::string("KORVA"),
                                                     std::string("segredo"), std::string("2"));
        // Origin, export order and company must be set before FormShow, which opens the list for
        // them.
        lista_->OrigemOrdemCompra = "O";
        lista_->IdOrdemVenda = 5701;
        lista_->vCodEmpresa = 2;
        lista_->FormShow(lista_.get());
        // A failed ASSERT in a helper leaves only the helper, not the test, so the failure is
        // recorded but the test goes on.
        ASSERT_TRUE(lista_->MainTable->Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    }
    // Releases the list and its session while the database fixture still exists.
    void TearDown() override { lista_.reset(); }
    // Reads a single value as text; a decimal number comes back with a comma, as in "333,41".
    std::string Valor(const std::string& sql) { return banco_.Valor(sql).AsString(); }
    // Posts the row, or expects it refused with the message (the row is then cancelled).
    void PostaOuRecusa(db::TDataSet& d, const char* mensagem) {
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        // A refused Post raises EAbort and leaves the row being edited, hence the Cancel; the next
        // Append would otherwise meet an unfinished row.
        if (mensagem) {
            script.Message(mensagem);
            EXPECT_THROW(d.Post(), rtl::EAbort);
            d.Cancel();
        } else {
            d.Post();
        }
        script.Verify();
    }
    // The order editor's "+" opens the item editor, driven by passos; then the order editor closes.
    void IncluiItem(ui::TScriptedInteraction& script, std::function<void(ui::TFormDriver&)> passos) {
        // Nothing opens here: the handlers are only queued and run once the caller invokes
        // AlteraRegistro. The order editor's handler is queued first, since its click on
        // btnIncluiItem opens the item editor inside it.
        script.Modal("F_OrdemCompraDiretaDetalhe", [](ui::TFormDriver& d) {
            d.Click("btnIncluiItem");
            d.Click("B_Sair");
        });
        script.Modal("F_OrdemCompraDiretaDetalheItem", std::move(passos));
    }
    // The order editor is a global form. It is reached here after AbreLista, with the list
    // standing on the wanted order.
    TF_OrdemCompraDiretaDetalhe& Editor() { return *F_OrdemCompraDiretaDetalhe; }
    // The item rows belong to the order editor, and the item editor works on the same dataset: a
    // field set here is what ItemEditor calculates and checks.
    db::TFDQuery& Itens() { return *Editor().Q_ItemCompra; }

    testes::BancoTeste banco_;
    ui::TOwned<TF_OrdemCompraDireta> lista_;
};

// CalculaTotalItem is run on unsaved rows for both kinds of IPI: "P", where the typed number is a
// percentage, and "V", where it is an amount.
TEST_F(ItemCompraTeste, ItemAmountsFollowQuantityValueAndIpiType) {
    AbreLista();
    // The editor is not shown here, so its totals are refreshed by hand; tests that use Itens
    // without a window do this before the first Append.
    Editor().AtualizaTotaisOrdemCompra();
    auto& item = *Editor().ItemEditor;
    struct Caso {
        const char* nome;
        double quantidade, unitario, ipi;
        const char* tipo;
        // 3 x 0.3333 is 0.9999, rounded to 1.00, and 10 % of it is 0.10. An amount of 15.00 on
        // 200.00 works back to 7.50 %. With quantity 0 the total is 0, so the percentage is set to
        // 0 instead of being divided by it, while the 15.00 stays.
        double total, valorIpi, percentualIpi;
    } const casos[] = {
        {"3 x 0.3333 with 10 %", 3, 0.3333, 10, "P", 1.00, 0.10, 10},
        {"value-type 15.00 on 200.00", 100, 2, 15, "V", 200.00, 15.00, 7.50},
        {"value-type on nothing", 0, 5, 15, "V", 0, 15.00, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Itens().Append();
        Itens().FieldByName("QUANTIDADE").SetAsFloat(c.quantidade);
        Itens().FieldByName("VALOR_UNITARIO").SetAsFloat(c.unitario);
        Itens().FieldByName("IPI").SetAsFloat(c.ipi);
        Itens().FieldByName("TIPO_IPI").SetAsString(c.tipo);
        item.CalculaTotalItem();
        EXPECT_DOUBLE_EQ(Itens().FieldByName("VALOR_TOTAL").AsFloat(), c.total);
        EXPECT_DOUBLE_EQ(Itens().FieldByName("VALOR_IPI").AsFloat(), c.valorIpi);
        EXPECT_DOUBLE_EQ(Itens().FieldByName("PERCENTUAL_IPI").AsFloat(), c.percentualIpi);
        // The row is dropped without a Post, so a case leaves nothing for the next one.
        Itens().Cancel();
    }
}

// Adds an item as a user does, from the order editor's button to the stored row, including the
// fields the user never typed.
TEST_F(ItemCompraTeste, StockItemAddedThroughTheEditorsScreens) {
    AbreLista();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    IncluiItem(script, [](ui::TFormDriver& d) {
        d.Select("rgAplicacao", "Estoque");
        d.SetText("edtMaterial", "2001");
        d.SetText("edtQuantidade", "4");
        // Typed with a decimal comma. The discount below is an amount, not a percentage: 4 x 12.50
        // = 50.00, less 5.00, gives the 45 stored.
        d.SetText("edtValorUnitario", "12,5");
        d.SetText("edtDesconto", "5");
        // Moving the focus on makes the discount field lose it, so its exit code runs before the
        // save.
        d.Focus("edtST");
        d.Click("B_Grava");
    });
    // The new item changed the order's total, so the order editor asks about saving when it
    // closes. No is answered, yet the item stays, because B_Grava in its own window had stored it.
    script.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
    // Brand and unit were not typed: DEFAULT and UN are filled in by the editor.
    EXPECT_EQ(Valor("SELECT TIPO_APLICACAO || '/' || QUANTIDADE_GERADA || '/' || VALOR_TOTAL || '/' || MARCA || '/' || "
                    "CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 901 AND CODIGO_MATERIAL = 2001"),
              "E/4/45/DEFAULT/UN");
}

// The look-up runs when the material field is left. What it accepts depends on the application:
// "E" asks for an available stock material, "A" for a group the user may buy.
TEST_F(ItemCompraTeste, MaterialLookUpRefusesWhatCannotBeBoughtHere) {
    AbreLista();
    Editor().AtualizaTotaisOrdemCompra();
    auto& item = *Editor().ItemEditor;
    struct Caso {
        const char* nome;
        int material;
        const char* aplicacao;
        const char* descricao;  // nullptr: refused
    } const casos[] = {
        {"available stock material", 2001, "E", "Rolamento 6205"},
        {"unavailable material", 2002, "E", nullptr},
        {"direct application, user may buy the group", 1001, "A", "Caixa de papelão 30 kg"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        // The message must be queued before edtMaterialExit, which shows it while running.
        if (!c.descricao) script.Message("ATENÇÃO! Material não localizada. Por favor verifique.");
        Itens().Append();
        Itens().FieldByName("TIPO_APLICACAO").SetAsString(c.aplicacao);
        Itens().FieldByName("CODIGO_MATERIAL").SetAsInteger(c.material);
        if (c.descricao) {
            item.edtMaterialExit(nullptr);
            EXPECT_EQ(Itens().FieldByName("DESCRICAO_MATERIAL").AsString(), c.descricao);
        } else {
            // A refusal aborts and leaves the description empty, so a row never shows a name for a
            // material it may not hold.
            EXPECT_THROW(item.edtMaterialExit(nullptr), rtl::EAbort);
            EXPECT_TRUE(Itens().FieldByName("DESCRICAO_MATERIAL").IsNull());
        }
        Itens().Cancel();
        script.Verify();
    }
}

// Company 1 asks for traceability: supplier 1 is homologated for type 1, supplier 2's homologation expired.
TEST_F(ItemCompraTeste, TraceableAndPlainItemsDoNotMix) {
    // Switched on for company 2, the one AbreLista works with, and before the forms open.
    banco_.Host().Execute("UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET UTILIZA_NORMATIVA_BRC = 1 WHERE CODIGO_EMPRESA = 2");
    AbreLista();
    struct Caso {
        const char* nome;
        // The state of the order before the new item: -1 no item yet, 0 plain items, 1 traceable
        // ones. With -1 there is nothing to mix with, so the last case can be refused on account
        // of the supplier alone.
        int itensRastreados;  // FItensRastreados before the post
        int fornecedor;
        int material;
        const char* mensagem;  // nullptr: accepted
    } const casos[] = {
        {"first item, traceable", -1, 1, 1002, nullptr},
        {"plain after traceable", 1, 1, 1001,
         "ATENÇÃO! Já existe(m) item(s) rastreado(s) e não é permitido inserir um item não rastreado. Por favor verifique."},
        {"traceable after plain", 0, 1, 1002,
         "ATENÇÃO! Já existe(m) item(s) não rastreado(s) e não é permitido inserir um item rastreado. Por favor verifique."},
        {"homologation expired", -1, 2, 1002,
         "ATENÇÃO! O Fornecedor informado não está com homologação vigente. Por favor verifique."},
    };
    auto& ordem = *lista_->MainTable;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The supplier is changed on the order in edit mode and never posted; the Cancel at the
        // end of the case restores it.
        ordem.Edit();
        ordem.FieldByName("CODIGO_FORNECEDOR").SetAsInteger(c.fornecedor);
        Editor().AtualizaTotaisOrdemCompra();
        Itens().Append();
        Itens().FieldByName("CODIGO_MATERIAL").SetAsInteger(c.material);
        Itens().FieldByName("TIPO_APLICACAO").SetAsString("E");
        Editor().ItemEditor->edtMaterialExit(nullptr);
        // Set last, just before the post, so that neither the refreshed totals nor the material
        // look-up replaces the state under test.
        Editor().FItensRastreados = c.itensRastreados;
        PostaOuRecusa(Itens(), c.mensagem);
        // An accepted post is kept as a pending change in the dataset; discarding it lets each
        // case start from the same items.
        Itens().CancelUpdates();
        ordem.Cancel();
    }
}

// With purchase approval rules switched on, a stock item needs a rule for its family and group,
// and it must be the same rule as that of the items already in the order.
TEST_F(ItemCompraTeste, StockItemRulesMustMatchTheFirstItemsRules) {
    banco_.Host().Execute("UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET ATIVAR_ALCADAS_COMPRAS = 1 WHERE CODIGO_EMPRESA = 2");
    banco_.Host().Execute("INSERT INTO KORVA_GER.ALCADA_WF (ID_ALCADA_WF, CODIGO_EMPRESA, ALCADA_VALOR, NIVEL_1) "
                          "VALUES (1, 2, 10000, 'KORVA')");
    banco_.Host().Execute("INSERT INTO KORVA_GER.ALCADA_WF (ID_ALCADA_WF, CODIGO_EMPRESA, ALCADA_VALOR, NIVEL_1) "
                          "VALUES (2, 2, 20000, 'KORVA')");
    // Ties family 10, group 1 to rule 1, which gives the order's existing item its rule. Family
    // 20, the one of material 2001, is left without a rule for the first case.
    banco_.Host().Execute("INSERT INTO KORVA_GER.ALCADA_WF_GRUPO (ID_ALCADA_WF, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (1, 10, 1)");
    AbreLista();
    struct Caso {
        const char* nome;
        // The statements add up from case to case: the second inserts the row for family 20 with
        // rule 2 and the third changes that same row to rule 1, so the cases cannot be reordered.
        const char* regraFamilia20;  // SQL run first, nullptr: none
        const char* mensagem;
    } const casos[] = {
        {"no rule for family 20", nullptr,
         "Essa solicitação não pode ser incluída no processo de compras porque não possui Regras de Alçada de compras "
         "tipo \"Estoque\" para a Família: 20 - Manutenção e o Grupo: 1 - Peças mecânicas"},
        {"another rule than the first item's",
         "INSERT INTO KORVA_GER.ALCADA_WF_GRUPO (ID_ALCADA_WF, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (2, 20, 1)",
         "Essa solicitação não pode ser incluída no processo de compras porque a Regra de Alçada para a Família 20 - "
         "Manutenção e o Grupo 1 - Peças mecânicas diverge da regra dos ítens já incluídos!"},
        {"the same rule",
         "UPDATE KORVA_GER.ALCADA_WF_GRUPO SET ID_ALCADA_WF = 1 WHERE CODIGO_FAMILIA = 20", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.regraFamilia20) banco_.Host().Execute(c.regraFamilia20);
        Editor().AtualizaTotaisOrdemCompra();
        // Cleared for each case because a refused post sets it; otherwise the accepted last case
        // would still find it set.
        Editor().ItemEditor->vNaoValidarDistribuicao = false;
        Itens().Append();
        Itens().FieldByName("CODIGO_MATERIAL").SetAsInteger(2001);
        Itens().FieldByName("TIPO_APLICACAO").SetAsString("E");
        PostaOuRecusa(Itens(), c.mensagem);
        // Removes the accepted row as well, so that the item of material 2001 does not pile up in
        // the order.
        Itens().CancelUpdates();
        // after a warning the window may close without the distribution check
        EXPECT_EQ(Editor().ItemEditor->vNaoValidarDistribuicao, c.mensagem != nullptr);
    }
}

// Item 901 of direct application, 100.00, with stored rows 60.00 and 40.00.
class DistribuicaoTeste : public ItemCompraTeste {
protected:
    // Runs before a test opens the list, so the forms load the changed item. The two rows use up
    // the item's 100.00 exactly; tests that need free value delete or alter row 2 first.
    void SetUp() override {
        banco_.Host().Execute("UPDATE KORVA_MAT.ITEM_COMPRA SET TIPO_APLICACAO = 'A', VALOR_TOTAL = 100 WHERE ID_ITEM_COMPRA = 901");
        banco_.Host().Execute("INSERT INTO KORVA_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, "
                              "CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 901, 57102, 5710, 60)");
        banco_.Host().Execute("INSERT INTO KORVA_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, "
                              "CODIGO_OBJETO_CUSTO, VALOR) VALUES (2, 901, 57102, 5720, 40)");
    }
    // The steps build on each other: the list gives the order, the totals load its items,
    // ConfiguraDistribuicao prepares the distribution of the current item, and
    // AbreTotalDistribuicao reads how much of it is distributed.
    void AbreDistribuicao() {
        AbreLista();
        Editor().AtualizaTotaisOrdemCompra();
        Editor().ItemEditor->ConfiguraDistribuicao();
        Editor().ItemEditor->AbreTotalDistribuicao();
    }
    // The distribution rows of the item the editor stands on; usable after AbreDistribuicao.
    db::TFDQuery& Linhas() { return *Editor().ItemEditor->Q_Distrib; }
};

// Checks the value still free when a row is posted, both for new rows and for changed ones, whose
// old value must not be counted twice.
TEST_F(DistribuicaoTeste, RowsMayNotExceedTheItemValue) {
    // Leaves 60.00 stored and 40.00 free, the figures the cases are built on.
    banco_.Host().Execute("DELETE FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 2");
    AbreDistribuicao();
    // Stops here if the item was not set up for distribution, because the later checks would then
    // mean nothing.
    ASSERT_NE(Editor().ItemEditor->Distribuicao, nullptr);
    struct Caso {
        const char* nome;
        int linha;  // 0: a new row
        // A new row may take up to the free 40.00, so 41.00 is refused and 40.00 accepted.
        // Changing row 1 first gives back its 60.00, leaving 100.00 available: 70.00 and 60.00
        // pass and 100.01 does not.
        double valor;
        const char* mensagem;
    } const casos[] = {
        {"zero", 0, 0, "O Valor deve ser maior do que 0 (zero)."},
        {"41.00 with 40.00 free", 0, 41, "Valor a ser distribuído foi ultrapassado !"},
        {"60.00 -> 100.01", 1, 100.01, "Valor a ser distribuído foi ultrapassado !"},
        {"60.00 -> 70.00, the old value given back first", 1, 70, nullptr},
        {"60.00 unchanged", 1, 60, nullptr},
        {"exactly the 40.00 free", 0, 40, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Reads the distributed total again, so that each case starts with 60.00 used, whatever
        // the case before posted.
        Editor().ItemEditor->AbreTotalDistribuicao();
        if (c.linha == 0) {
            Linhas().Append();
        } else {
            // Row 1 is looked up by its key, because the previous case may have left the dataset
            // on another row.
            ASSERT_TRUE(Linhas().Locate("ID_ITEM_COMPRA_CUSTO", Variant(c.linha)));
            Linhas().Edit();
        }
        Linhas().FieldByName("VALOR").SetAsFloat(c.valor);
        PostaOuRecusa(Linhas(), c.mensagem);
        // Drops the accepted change too, which returns row 1 to its stored 60.00.
        Linhas().CancelUpdates();
    }
}

// 60.00 and 40.00 leave nothing free, so even a single cent in a third row goes over.
TEST_F(DistribuicaoTeste, ThirdRowOverTheItemValueIsRefused) {
    AbreDistribuicao();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    script.Message("Valor a ser distribuído foi ultrapassado !");
    Linhas().Append();
    Linhas().FieldByName("VALOR").SetAsFloat(0.01);
    EXPECT_THROW(Linhas().Post(), rtl::EAbort);
    Linhas().Cancel();
    // Posting row 2 again must stay silent although nothing is free: its own 40.00 is given back
    // before the check. One message is queued, for the first post.
    ASSERT_TRUE(Linhas().Locate("ID_ITEM_COMPRA_CUSTO", Variant(2)));
    Linhas().Edit();
    Linhas().Post();  // the stored 40.00 again, unchanged
    script.Verify();
}

TEST_F(DistribuicaoTeste, DivergentDistributionKeepsTheItemEditorOpen) {
    // 60.00 + 39.99 = 99.99, one cent short of the item's 100.00.
    banco_.Host().Execute("UPDATE KORVA_MAT.ITEM_COMPRA_CUSTO SET VALOR = 39.99 WHERE ID_ITEM_COMPRA_CUSTO = 2");
    AbreLista();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    const char* divergencia = "Valor da distribuição divergente!\rValor do Item: 100,00 , Valor distribuido: 99,99";
    // The click on btnAlteraItem returns only after the item window has closed, so the check of
    // the total sees the order as the item editor left it: 100 instead of the former 1,000.
    script.Modal("F_OrdemCompraDiretaDetalhe", [this](ui::TFormDriver& d) {
        d.Click("btnAlteraItem");
        EXPECT_EQ(lista_->MainTable->FieldByName("VALOR_TOTAL").AsFloat(), 100) << "the order's total follows its item";
        d.Click("B_Sair");
    });
    testes::BancoTeste& banco = banco_;
    script.Modal("F_OrdemCompraDiretaDetalheItem", [&banco](ui::TFormDriver& d) {
        EXPECT_TRUE(d.Control("gbDistribuicao").Visible());
        // Saving and leaving are both held back by the difference, which is why the same message
        // is queued twice below.
        d.Click("B_Grava");
        d.Click("B_Sair");
        // the user completes the distribution; now the window closes
        banco.Host().Execute("UPDATE KORVA_MAT.ITEM_COMPRA_CUSTO SET VALOR = 40 WHERE ID_ITEM_COMPRA_CUSTO = 2");
        // The correction was written straight to the table, outside the window, so this attempt
        // succeeds only if the check reads the stored rows again: 60.00 + 40.00 now match.
        d.Click("B_Sair");
    });
    script.Message(divergencia);
    script.Message(divergencia);
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
}

TEST_F(ItemCompraTeste, NewItemOfDirectApplicationMayBeLeftUnsaved) {
    AbreLista();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    // The application is not chosen here, unlike in the stock item test, so the new item keeps the
    // direct application it starts with and needs a distribution.
    IncluiItem(script, [](ui::TFormDriver& d) {
        d.SetText("edtMaterial", "1001");
        d.SetText("edtQuantidade", "2");
        d.SetText("edtValorUnitario", "10");
        d.Focus("edtST");
        d.Click("B_Sair");  // Yes: not distributed, not saved, the window stays
        d.Click("B_Sair");  // No: the item is dropped
    });
    // The order of the answers follows the two clicks: Yes leads to the distribution check, where
    // 2 x 10.00 = 20.00 stands against nothing distributed, and the save is refused; No then lets
    // the window close.
    script.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
    script.Message("Valor da distribuição divergente!\rValor do Item: 20,00 , Valor distribuido: 0,00");
    script.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
    // Just the item the order had before; nothing of the dropped one was stored.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_MAT.ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 901"), "1");
}

TEST_F(DistribuicaoTeste, SharingTableGeneratesTheRowsOfTheItem) {
    // Starts with no rows, so the two found at the end can only come from the sharing table.
    banco_.Host().Execute("DELETE FROM KORVA_MAT.ITEM_COMPRA_CUSTO");
    AbreLista();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    script.Modal("F_OrdemCompraDiretaDetalhe", [](ui::TFormDriver& d) {
        d.Click("btnAlteraItem");
        d.Click("B_Sair");
    });
    std::string grade;
    script.Modal("F_OrdemCompraDiretaDetalheItem", [&grade](ui::TFormDriver& d) {
        d.SetText("edtTabela", "1");
        // Tab leaves the table field, which looks the table up before the button uses it.
        d.Key("Tab");
        d.Click("btnGerarDistribuicao");
        // The window's state is kept in a variable because the window is closed when it is
        // checked.
        grade = d.State();
        d.Click("B_Grava");
    });
    // The question quotes the table's description, so it also shows that table 1 was the one
    // found.
    script.Message("Deseja incluir a Distribuição Financeira com base na Tabela Abate 60% / Desossa 40%?", ui::mrYes);
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
    EXPECT_NE(grade.find("grdDistrib TDBGrid Rows=\"2\""), std::string::npos) << grade;
    // 60 % and 40 % of the item's 100.00 make 60 and 40. Together they cover the whole value, so
    // B_Grava could close the window without a warning about a difference.
    EXPECT_EQ(Valor("SELECT LISTAGG(CODIGO_OBJETO_CUSTO || ':' || VALOR, ' ') WITHIN GROUP (ORDER BY CODIGO_OBJETO_CUSTO) "
                    "FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = 901"),
              "5710:60 5720:40");
}

TEST_F(ItemCompraTeste, ItemOfAClosedOrderOpensReadOnly) {
    AbreLista();
    // Moves the list from 901, where AbreLista leaves it, to the closed order 902.
    ASSERT_TRUE(lista_->MainTable->Locate("NUMERO_ORDEM_COMPRA", Variant(902)));
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    // Starts as true so that the final check fails if the handler never runs.
    bool incluiHabilitado = true;
    script.Modal("F_OrdemCompraDiretaDetalhe", [&incluiHabilitado](ui::TFormDriver& d) {
        incluiHabilitado = d.Control("btnIncluiItem").Enabled();
        // The same button that alters an item still opens it on a closed order, but then for
        // reading: fields locked, save and material search disabled.
        d.Click("btnAlteraItem");
        d.Click("B_Sair");
    });
    script.Modal("F_OrdemCompraDiretaDetalheItem", [](ui::TFormDriver& d) {
        EXPECT_TRUE(static_cast<ui::TDBEdit&>(d.Control("edtQuantidade")).ReadOnly());
        EXPECT_FALSE(d.Control("B_Grava").Enabled());
        EXPECT_FALSE(d.Control("btnMaterial").Enabled());
        d.Click("B_Sair");
    });
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
    EXPECT_FALSE(incluiHabilitado);
}

TEST_F(DistribuicaoTeste, SharingTableNumberWithLettersLeavesTheLabelEmpty) {
    AbreDistribuicao();
    auto& item = *Editor().ItemEditor;
    // Text that is not a whole number, or no text, empties the label without a search or a
    // message. A number is searched for; when it is not found the user is warned, but the handler
    // does not abort, so no exception is expected.
    struct Caso {
        const char* texto;
        const char* rotulo;
        const char* mensagem;
    } const casos[] = {
        {"1", "Abate 60% / Desossa 40%", nullptr},
        {"1A", "", nullptr},
        {"", "", nullptr},
        {"99", "", "ATENÇÃO! Tabela Distribuição não localizada. Por favor verifique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        if (c.mensagem) script.Message(c.mensagem);
        // An old caption is put in first; otherwise a label that was never touched would look the
        // same as one that was cleared.
        item.lblTabela->SetCaption("anterior");
        item.edtTabela->SetText(c.texto);
        item.edtTabelaExit(nullptr);
        EXPECT_EQ(item.lblTabela->Caption(), c.rotulo);
        script.Verify();
    }
}

// An account is accepted by the rules of the material's group: the group's own one, one allowed
// for the family and group, or, where the group is open to all accounts, any active one. The last
// case shows that being open does not admit an inactive account.
TEST_F(DistribuicaoTeste, CommitmentMustBelongToTheItemsMaterial) {
    AbreDistribuicao();
    auto& d = *Editor().ItemEditor->Distribuicao;
    const char* aviso = "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo "
                        "famila deste material! Verifique o cadastro de Conta Contábil!";
    struct Caso {
        const char* nome;
        int material;
        int empenho;
        const char* descricao;  // nullptr: refused
    } const casos[] = {
        {"the group's own commitment", 1001, 57101, "Material de embalagem"},
        {"another commitment than the group's", 1001, 57102, nullptr},
        {"a commitment allowed for the family and group", 2001, 57102, "Manutenção de equipamentos"},
        {"a commitment not allowed for them", 2001, 57101, nullptr},
        {"an inactive commitment of a group open to all", 1002, 57103, nullptr},
    };
    banco_.Host().Execute("UPDATE KORVA_MAT.GRUPO SET PERMITE_TODAS_CONTAS_CONSUMO = 1 WHERE CODIGO_FAMILIA = 10");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // groups of family 10 allow every account only for material 1002's case
        banco_.Host().Execute(std::string("UPDATE KORVA_MAT.GRUPO SET PERMITE_TODAS_CONTAS_CONSUMO = ") +
                              (c.material == 1002 ? "1" : "0") + " WHERE CODIGO_FAMILIA = 10");
        // The material is changed on the item without posting, since the check looks at the
        // current item's material and not at the distribution row.
        Itens().Edit();
        Itens().FieldByName("CODIGO_MATERIAL").SetAsInteger(c.material);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        if (!c.descricao) script.Message(aviso);
        // The row is added after the material is set, and the account is checked as its field is
        // left, before a Post.
        Linhas().Append();
        Linhas().FieldByName("CODIGO_EMPENHO").SetAsInteger(c.empenho);
        if (c.descricao) {
            d.edtEmpenhoExit(nullptr);
            EXPECT_EQ(Linhas().FieldByName("DESCRICAO_EMPENHO").AsString(), c.descricao);
        } else {
            // A refused account warns and aborts, unlike the cost object look-up further down,
            // which only warns.
            EXPECT_THROW(d.edtEmpenhoExit(nullptr), rtl::EAbort);
        }
        // The distribution row is given up before the item it belongs to, and the item then gets
        // its own material back.
        Linhas().Cancel();
        Itens().Cancel();
        script.Verify();
    }
}

// With one chart of accounts for all, the account decides the cost object: a single permitted one
// is filled in, several leave the choice to the user, and an account without cost centre takes
// none.
TEST_F(DistribuicaoTeste, UnifiedChartFillsFreesOrClearsTheCostObject) {
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    AbreDistribuicao();
    auto& d = *Editor().ItemEditor->Distribuicao;
    // Company and chart setting are also given to the form directly, because
    // verifica_conta_contabil is called here without the form being shown.
    d.Empresa = 2;
    d.plano_contas_unificado = 1;
    struct Caso {
        const char* nome;
        const char* antes;  // SQL run first, nullptr: none
        int empenho;
        // Every row starts with cost object 9, a value none of the accounts would supply. 5710
        // then means it was replaced, 9 that it was left alone, and empty that it was cleared.
        const char* objeto;  // the row's cost object afterwards ("" = empty)
        bool travado;
    } const casos[] = {
        {"one cost object: taken and locked", nullptr, 57101, "5710", true},
        {"two cost objects: free", nullptr, 57102, "9", false},
        {"no cost centre: cleared and locked", "UPDATE KORVA_FIS.CONTA_CONTABIL SET POSSUI_CENTRO_CUSTO = 0", 57102, "",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Not undone afterwards: from here on the accounts have no cost centre, so this case has
        // to be the last.
        if (c.antes) banco_.Host().Execute(c.antes);
        Linhas().Append();
        Linhas().FieldByName("CODIGO_OBJETO_CUSTO").SetAsInteger(9);
        d.verifica_conta_contabil(Variant(c.empenho));
        EXPECT_EQ(Linhas().FieldByName("CODIGO_OBJETO_CUSTO").AsString(), c.objeto);
        // The edit and its search button are locked together; otherwise the search could still
        // change a locked code. The cases go locked, free, locked, so each call must set both
        // anew.
        EXPECT_EQ(d.edtObjetoCusto->ReadOnly(), c.travado);
        EXPECT_EQ(d.btnObjetoCusto->Enabled(), !c.travado);
        Linhas().Cancel();
    }
}

// The same rule seen from the post: a cost object that was typed although the account does not
// permit it is stopped before it is stored.
TEST_F(DistribuicaoTeste, UnifiedChartRefusesACostObjectTheAccountDoesNotAllow) {
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // Frees 40.00, so that the posts of 40.00 below cannot fail for exceeding the item's value and
    // the cost object alone decides.
    banco_.Host().Execute("DELETE FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 2");
    AbreDistribuicao();
    auto& d = *Editor().ItemEditor->Distribuicao;
    d.Empresa = 2;
    d.plano_contas_unificado = 1;
    struct Caso {
        int objeto;
        const char* mensagem;
    } const casos[] = {
        {5730, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "},
        {5720, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.objeto);
        Editor().ItemEditor->AbreTotalDistribuicao();
        Linhas().Append();
        Linhas().FieldByName("VALOR").SetAsFloat(40);
        Linhas().FieldByName("CODIGO_EMPENHO").SetAsInteger(57102);
        Linhas().FieldByName("CODIGO_OBJETO_CUSTO").SetAsInteger(c.objeto);
        PostaOuRecusa(Linhas(), c.mensagem);
        // Clears the row accepted in the second case, which was posted to the dataset but is not
        // meant to be kept.
        Linhas().CancelUpdates();
    }
}

// An inactive or unknown cost object is only reported: the handler does not abort, the typed code
// stays and the description is left empty. The post has a check of its own.
TEST_F(DistribuicaoTeste, CostObjectLookUpWarnsAndKeepsTheCode) {
    AbreDistribuicao();
    auto& d = *Editor().ItemEditor->Distribuicao;
    struct Caso {
        int objeto;
        const char* aviso;
        const char* descricao;
    } const casos[] = {
        {5720, nullptr, "Desossa"},
        {5730, "\"Objeto de Custo\" não ativado!", ""},
        {9999, "\"Objeto de Custo\" não encontrado!", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.objeto);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        if (c.aviso) script.Message(c.aviso);
        Linhas().Append();
        Linhas().FieldByName("CODIGO_OBJETO_CUSTO").SetAsInteger(c.objeto);
        // Called as if the user left the field; the absence of an exception for 5730 and 9999 is
        // part of what is tested.
        d.edtObjetoCustoExit(nullptr);
        EXPECT_EQ(Linhas().FieldByName("CODIGO_OBJETO_CUSTO").AsInteger(), c.objeto);
        EXPECT_EQ(Linhas().FieldByName("DESCRICAO_OBJ").AsString(), c.descricao);
        Linhas().Cancel();
        script.Verify();
    }
}

// Delivery place and carrier follow one pattern: a known code fills in the name, an unknown one
// warns and aborts with the name left empty.
TEST_F(ItemCompraTeste, DeliveryLookUpsFillOrRefuse) {
    AbreLista();
    auto& ordem = *lista_->MainTable;
    struct Caso {
        const char* campo;
        int codigo;
        // An empty text is not a refusal: code 0 stands for no delivery place and is accepted
        // without a message.
        const char* nome;  // nullptr: refused
        const char* mensagem;
    } const casos[] = {
        {"SEQUENCIAL_LOCAL_ENTREGA", 2, "Portaria da expedição", nullptr},
        {"SEQUENCIAL_LOCAL_ENTREGA", 0, "", nullptr},
        {"SEQUENCIAL_LOCAL_ENTREGA", 99, nullptr, "ATENÇÃO! Local de Entrega não localizado. Por favor verifique."},
        {"SEQUENCIAL_TRANSPORTADORA", 1, "Transportes Cerrado Ltda", nullptr},
        {"SEQUENCIAL_TRANSPORTADORA", 99, nullptr, "ATENÇÃO! Transportadora não localizada. Por favor verifique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.codigo));
        // The code field decides which name field is read and which exit handler is called below.
        const bool local = std::string(c.campo) == "SEQUENCIAL_LOCAL_ENTREGA";
        const char* nome = local ? "LOCAL_ENTREGA" : "RAZAO_SOCIAL_TRANSPORTADORA";
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        if (c.mensagem) script.Message(c.mensagem);
        ordem.Edit();
        ordem.FieldByName(c.campo).SetAsInteger(c.codigo);
        // Wrapped in a lambda so that the same call can be made plainly or inside EXPECT_THROW.
        auto saida = [&] { local ? Editor().edtLocalEntregaExit(nullptr) : Editor().edtTransportadoraExit(nullptr); };
        if (c.nome) {
            saida();
            EXPECT_EQ(ordem.FieldByName(nome).AsString(), c.nome);
        } else {
            EXPECT_THROW(saida(), rtl::EAbort);
            EXPECT_TRUE(ordem.FieldByName(nome).IsNull());
        }
        ordem.Cancel();
        script.Verify();
    }
}

TEST_F(ItemCompraTeste, ChangedInstalmentIsStoredAtOnce) {
    AbreLista();
    // The tab's query, the permission and the enabled state are set by hand, because the editor is
    // not shown in this test.
    Editor().AbreCondicoesPagamento();
    Editor().permiteAlteracao = true;
    Editor().HabilitaEdicao();
    auto& parcelas = *Editor().Q_CondicaoPagamento;
    ASSERT_TRUE(parcelas.Locate("ID_PAGAMENTO_ORDEM", Variant(903)));
    // The button unlocks the grid and puts the instalment in edit mode, so the value can be set
    // without a separate Edit.
    Editor().btnAlteraParcelaClick(nullptr);
    EXPECT_FALSE(Editor().grdParcelas->ReadOnly());
    parcelas.FieldByName("VALOR_PARCELA").SetAsFloat(333.41);
    parcelas.Post();
    // Posting locks the grid again, so each instalment has to be released by the button before it
    // is changed.
    EXPECT_TRUE(Editor().grdParcelas->ReadOnly());
    // The table already has the new value although the order itself was never saved.
    EXPECT_EQ(Valor("SELECT VALOR_PARCELA FROM KORVA_MAT.PAGAMENTO_ORDEM WHERE ID_PAGAMENTO_ORDEM = 903"), "333,41");
}

TEST_F(ItemCompraTeste, DivergencesTabListsTheOrdersOccurrences) {
    // Rows that others refer to go in first: divergence type and purchase occurrence, then the
    // occurrence of order 901, then its item and its two log entries.
    for (const char* sql : {
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_DIVERGENCIA, DESCRICAO, TIPO) VALUES (1, 'Quantidade a maior', 'NO')",
             "INSERT INTO KORVA_MAT.OCORRENCIAS_COMPRAS (ID_OCORRENCIA_COMPRA, DESCRICAO, EXIGE_JUSTIFICATIVA) "
             "VALUES (1, 'Aceitar a maior', 1)",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_OCORRENCIA (ID_OCORRENCIA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SITUACAO) "
             "VALUES (1, 2026, 901, 'X')",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_OCORRENCIA_ITEM, ID_OCORRENCIA, ID_DIVERGENCIA, "
             "ID_OCORRENCIA_COMPRA, CODIGO_MATERIAL, SITUACAO) VALUES (1, 1, 1, 1, 1001, 'N')",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_OCORR_LOG (ID_OCORRENCIA_LOG, ID_OCORRENCIA, DATA, DESCRICAO, SITUACAO) "
             "VALUES (1, 1, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 'Aberta', 'P')",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_OCORR_LOG (ID_OCORRENCIA_LOG, ID_OCORRENCIA, DATA, DESCRICAO, SITUACAO) "
             "VALUES (2, 1, TO_DATE('11/12/2026', 'DD/MM/YYYY'), 'Enviada para aprovação', 'A')"})
        banco_.Host().Execute(sql);
    AbreLista();
    Editor().AbreDivergencias();
    auto& o = *Editor().Q_ItensOcorencias;
    // The count must hold before fields are read, as the checks below look at the current row.
    ASSERT_EQ(o.RecordCount(), 1);
    // The stored code NO is turned into a readable text by the query.
    EXPECT_EQ(o.FieldByName("TIPO_DIVERGENCIA").AsString(), "Nota Entrada x Ordem Compra");
    EXPECT_EQ(o.FieldByName("SITUACAO_ITEM").AsString(), "Aguardando Aprovação");
    EXPECT_EQ(o.FieldByName("SITUACAO_OCORRENCIA").AsString(), "Pendente");
    auto& h = *Editor().Q_Historico;
    ASSERT_EQ(h.RecordCount(), 2);
    // The history comes newest first: the entry of 11/12 is the current row, ahead of the one of
    // 10/12.
    EXPECT_EQ(h.FieldByName("DESCRICAO").AsString(), "Enviada para aprovação");
    EXPECT_EQ(h.FieldByName("SITUACAO_OCORRENCIA").AsString(), "Aguardando Aprovação");
}

// F3 on a code field opens the global search; the chosen code goes into the order and the look-up
// then fills the label beside the field.
TEST_F(ItemCompraTeste, F3SearchesStoreTheChosenCodeAndLookItUp) {
    auto pesquisa = ui::MakeOwned<TF_PesquisaGlobalXE>("F_PesquisaGlobalXE");
    // The editors reach the search through this global pointer, which does not own the form;
    // pesquisa keeps it alive until the end of the test.
    F_PesquisaGlobalXE = pesquisa.get();
    AbreLista();
    struct Caso {
        const char* edit;
        const char* palavra;
        const char* rotulo;
        const char* esperado;
        // Searching for the supplier returns the one the order already has, so nothing changes and
        // closing asks nothing. The other searches bring a different value and with it the
        // question about saving.
        bool altera;  // another value than the order's
    } const casos[] = {
        {"edtFornecedor", "Boa Esperan", "lblFornecedor", "Agropecuária Boa Esperança Ltda", false},
        {"edtLocalEntrega", "Portaria", "lblLocalEntrega", "Portaria da expedição", true},
        {"edtTransportadora", "Tocantins", "lblTransportadora", "Rodoviário Tocantins S.A.", true},
        {"edtCategoria", "Reposi", "lblCategoria", "Reposição de estoque", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.edit);
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        std::string visto;
        script.Modal("F_OrdemCompraDiretaDetalhe", [&](ui::TFormDriver& d) {
            // These two fields are on the "Entrega" page, which has to be showing before one of
            // them can take the focus.
            if (std::string(c.edit) == "edtLocalEntrega" || std::string(c.edit) == "edtTransportadora")
                d.Select("pgcOrdemCompra", "Entrega");
            d.Focus(c.edit);
            // The search window opens and closes within this key press, so the label can be read
            // on the next line.
            d.Key("F3");
            visto = static_cast<ui::TDBText&>(d.Control(c.rotulo)).Caption();
            d.Click("B_Sair");
        });
        script.Modal("F_PesquisaGlobalXE", [&](ui::TFormDriver& d) {
            d.Select("ComboBox2", "Contendo");
            // Searches for the word anywhere in the name: "Tocantins" finds a carrier whose name
            // begins with another word.
            d.SetText("Word_Search", c.palavra);
            d.Click("B_Localiza");
        });
        if (c.altera) script.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
        script.Verify();
        EXPECT_EQ(visto, c.esperado);
    }
    // The list goes first, then the global is cleared, because pesquisa is destroyed on leaving
    // the test and would leave the pointer dangling.
    lista_.reset();
    F_PesquisaGlobalXE = nullptr;
}

// Answering Yes on closing takes the same path as a save: the order's checks run first, and a
// failed one keeps the window open with nothing stored.
TEST_F(ItemCompraTeste, SavingOnCloseRunsTheOrdersChecksFirst) {
    AbreLista();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    script.Modal("F_OrdemCompraDiretaDetalhe", [](ui::TFormDriver& d) {
        d.Select("pgcOrdemCompra", "Observação");
        d.SetText("mmoJustificativa", "Urgente!!");
        d.Click("B_Sair");  // nine characters: the category asks for ten, the window stays
        d.SetText("mmoJustificativa", "Urgente!!!");
        d.Click("B_Sair");
    });
    // Two questions for two attempts, with the refusal between them; the second Yes passes because
    // ten characters are enough.
    script.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
    script.Message("ATENÇÃO! A Categoria da Compra solicita que seja informado uma justificativa com mais de 10 caracteres.");
    script.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
    EXPECT_EQ(Valor("SELECT OBSERVACAO FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 901"), "Urgente!!!");
}

// KORVA approves up to 50,000.00 in company 2, family 20 (special rule) only up to 5,000.00.
TEST_F(ItemCompraTeste, CompetenceCoversEveryItemOrAnActiveWorkflowStep) {
    struct Caso {
        const char* nome;
        const char* antes;  // SQL run first, nullptr: none
        // The order's total is what is compared, not the item's value: the added family 20 item
        // costs 5,000.00, yet a total of 6,000.00 exceeds that family's 5,000.00. A total of
        // exactly 5,000.00 is within the limit.
        double total;
        bool competente;
    } const casos[] = {
        {"family 10 within the company's rule", nullptr, 6000, true},
        {"a family 20 item over its special rule",
         "INSERT INTO KORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, "
         "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, TIPO_APLICACAO) VALUES (9901, 2026, 901, 2001, 1, 5000, 5000, 'E')",
         6000, false},
        {"the family 20 item within its special rule", nullptr, 5000, true},
        {"an active approval step approves any value",
         "INSERT INTO KORVA_GER.WORKFLOW_ITEM (ID_WORKFLOW_ITEM, ID_WORKFLOW, OPERACAO, USERNAME, ATIVO) "
         "VALUES (1, 1, 'A', 'KORVA', 1)",
         900000, true},
    };
    AbreLista();
    auto& ordem = *lista_->MainTable;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // What a case inserts stays for those after it: the third relies on the family 20 item of
        // the second, and the approval step of the last overrides the limits that item brings.
        if (c.antes) banco_.Host().Execute(c.antes);
        // The total is set in edit mode and cancelled afterwards, so the stored order keeps its
        // own value.
        ordem.Edit();
        ordem.FieldByName("VALOR_TOTAL").SetAsFloat(c.total);
        EXPECT_EQ(Editor().UsuarioPossuiAlcada(), c.competente);
        ordem.Cancel();
    }
}

// Supplier 2 pays by instant payment but has no key.
class DadosBancariosTeste : public ItemCompraTeste {
protected:
    // Reads form of payment, bank, agency, account, key type and key in one text. NVL writes "-"
    // for a null, so an empty field remains visible in its position.
    std::string Fornecedor() {
        return Valor("SELECT FORMA_LANCAMENTO || '/' || NVL(TO_CHAR(CODIGO_BANCO), '-') || '/' || NVL(CODIGO_AGENCIA, '-') || "
                     "'/' || NVL(CONTA_CORRENTE_FORNECEDOR, '-') || '/' || NVL(TIPO_CHAVE, '-') || '/' || NVL(CHAVE_PIX, '-') "
                     "FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2");
    }
};

// Each case starts from the same incomplete supplier, drives the dialog with its steps and
// compares the stored row. After a refusal the row must be exactly as it was before,
// "P/1/-/-/01/-".
TEST_F(DadosBancariosTeste, PaymentDataStoredOrRefused) {
    AbreLista();  // the supplier's session
    // These texts must outlive casos, whose message lists hold just pointers into them.
    const std::string telefone = "Padrão tipo chave Telefone está incorreto! Por favor, verifique!";
    const std::string cpf = "Padrão tipo chave CPF/CNPJ está incorreto! Por favor, verifique!";
    const std::string numeros = "Atenção! Informe somente números no campo Agência/Conta! Por favor, verifique!!";
    struct Caso {
        const char* nome;
        // The user's steps. Those that end with B_Grava expect a successful save to close the
        // window; those that expect a refusal have to leave through B_Sair.
        std::function<void(ui::TFormDriver&)> passos;
        std::vector<const char*> mensagens;
        const char* gravado;
    };
    const std::vector<Caso> casos = {
        {"phone key of eleven digits",
         [](ui::TFormDriver& d) {
             d.Select("rgTipoChave", "Telefone");
             d.Focus("mmoChavePix");
             // Separators are dropped and the country code is put in front: 62-98123.4567 has the
             // digits 62981234567 and is stored as +5562981234567.
             d.Type("62-98123.4567");
             d.Click("B_Grava");
         },
         {},
         "P/1/-/-/01/+5562981234567"},
        {"phone key of ten digits",
         [](ui::TFormDriver& d) {
             d.Select("rgTipoChave", "Telefone");
             d.Focus("mmoChavePix");
             // Ten digits are one short of area code plus mobile number, so the key is refused at
             // the save.
             d.Type("6298123456");
             d.Click("B_Grava");
             d.Click("B_Sair");
         },
         {telefone.c_str(), "Dados alterados. Deseja gravar o registro?"},
         "P/1/-/-/01/-"},
        {"CPF/CNPJ key of twelve digits",
         [](ui::TFormDriver& d) {
             d.Select("rgTipoChave", "CPF/CNPJ");
             d.Focus("mmoChavePix");
             // A CPF has 11 digits and a CNPJ 14, so twelve fit neither.
             d.Type("123456789012");
             // Leaving the key field is enough for the check; the save button is not involved. The
             // field is then emptied, so that closing does not raise the same warning again.
             d.Focus("edtBanco");
             d.SetText("mmoChavePix", "");
             d.Click("B_Sair");
         },
         {cpf.c_str(), "Dados alterados. Deseja gravar o registro?"},
         "P/1/-/-/01/-"},
        {"instant payment to deposit, account with leading zeros",
         [](ui::TFormDriver& d) {
             // Changing the form of payment also clears the key type, which is why the expected
             // row shows "-" in both key positions.
             d.Select("rgFormaPagamento", "Depósito");
             d.SetText("edtAgencia", "1234");
             d.SetText("edtDigitoAgencia", "5");
             // Leading zeros are not kept: 00123 is stored as 123. The two check digits are typed
             // as well, but the comparison does not read them.
             d.SetText("edtConta", "00123");
             d.SetText("edtDigitoConta", "9");
             d.Click("B_Grava");
         },
         {},
         "D/1/1234/123/-/-"},
        {"account with a letter",
         [](ui::TFormDriver& d) {
             d.Select("rgFormaPagamento", "Depósito");
             d.SetText("edtAgencia", "1234");
             d.SetText("edtDigitoAgencia", "5");
             // The letter makes the save fail as a whole, so the form of payment stays "P"
             // although deposit was chosen in the dialog.
             d.SetText("edtConta", "12A4");
             d.SetText("edtDigitoConta", "9");
             d.Click("B_Grava");
             d.Click("B_Sair");
         },
         {numeros.c_str(), "Dados alterados. Deseja gravar o registro?"},
         "P/1/-/-/01/-"},
        {"bank slip needs the bank only",
         [](ui::TFormDriver& d) {
             // A bank slip asks for no agency, account or key; the supplier's bank 1 is sufficient
             // and remains as it was.
             d.Select("rgFormaPagamento", "Boleto Bancário");
             d.Click("B_Grava");
         },
         {},
         "B/1/-/-/-/-"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what the previous case stored. The bank is not reset, and each expected row keeps
        // bank 1.
        banco_.Host().Execute("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_LANCAMENTO = 'P', TIPO_CHAVE = '01', CHAVE_PIX = NULL, "
                              "CODIGO_AGENCIA = NULL, CONTA_CORRENTE_FORNECEDOR = NULL WHERE CODIGO_FORNECEDOR = 2");
        auto dialogo =
            ui::MakeOwned<TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios>("F_OrdemCompraDiretaDetalhePagamentoDadosBancarios");
        // The supplier is loaded before ShowModal, so the queued steps find its data in the
        // fields.
        dialogo->AbreFornecedor(Variant(2));
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        script.Modal("F_OrdemCompraDiretaDetalhePagamentoDadosBancarios", c.passos);
        // a refused save leaves the dialog open: the user leaves it without saving
        for (const char* m : c.mensagens)
            script.Message(m, std::string(m) == "Dados alterados. Deseja gravar o registro?" ? ui::mrNo : ui::mrOk);
        // Does not return until the queued steps have closed the dialog; the checks after it see
        // the final stored state.
        dialogo->ShowModal();
        script.Verify();
        EXPECT_EQ(Fornecedor(), c.gravado);
    }
}

// Closing the order stops when the supplier's payment data is incomplete and offers the dialog for
// it. The close goes on only if the data is complete once that dialog has closed.
TEST_F(DadosBancariosTeste, ClosingAnOrderAsksForTheMissingPaymentData) {
    // Gives the order the supplier that has no key, before the list loads it.
    banco_.Host().Execute("UPDATE KORVA_MAT.ORDEM_COMPRA SET CODIGO_FORNECEDOR = 2 WHERE NUMERO_ORDEM_COMPRA = 901");
    AbreLista();
    ui::TScriptedInteraction script;
    ui::TInteractionScope escopo(script);
    script.Modal("F_OrdemCompraDiretaDetalhe", [](ui::TFormDriver& d) {
        d.Click("btnFecharReabrir");  // the dialog is left without saving: the close stops
        d.Click("btnFecharReabrir");  // the key is typed: the order is approved
        d.Click("B_Sair");
    });
    // Each attempt takes the same three steps: the confirmation, the warning and the payment
    // dialog. They are queued twice because the first attempt ends with the dialog left unsaved
    // and the order still open.
    script.Message("Confirma o Fechamento da Ordem de Compra Direta?", ui::mrYes);
    const char* aviso = "Não foi possível Fechar a Ordem de Compra porque o Fornecedor 2 está com a Preferência de "
                        "Pagamento e Dados Bancários incompletos!";
    script.Message(aviso);
    script.Modal("F_OrdemCompraDiretaDetalhePagamentoDadosBancarios", [](ui::TFormDriver& d) { d.Click("B_Sair"); });
    script.Message("Confirma o Fechamento da Ordem de Compra Direta?", ui::mrYes);
    script.Message(aviso);
    script.Modal("F_OrdemCompraDiretaDetalhePagamentoDadosBancarios", [](ui::TFormDriver& d) {
        d.Focus("mmoChavePix");
        d.Type("62981234567");
        d.Click("B_Grava");
    });
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista_->MainTable);
    script.Verify();
    // One successful close leaves the order both approved, "S", and marked as sent, 1.
    EXPECT_EQ(Valor("SELECT APROVADO || '/' || ENVIADA FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 901"), "S/1");
    // The key typed with eleven digits was stored with its country code, which shows that the
    // second dialog really saved.
    EXPECT_EQ(Valor("SELECT CHAVE_PIX FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2"), "+5562981234567");
}

}  // namespace
