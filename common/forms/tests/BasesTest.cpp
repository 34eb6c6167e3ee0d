// The plain bases: the Enter rule of each generation, Esc as "&Sair", the
// current form's name, provider flags,
// the search condition texts and the free-criterion check of the filter.
#include <gtest/gtest.h>

#include <string>

#include "common/forms/C_Consult_Form5.h"
#include "common/forms/C_Filter.h"
#include "common/forms/C_Filter5.h"
#include "common/forms/C_FiltroGlobal.h"
#include "common/forms/C_Form.h"
#include "common/forms/C_Form5.h"
#include "common/forms/C_DetailGrid7.h"
#include "common/forms/C_Global_Form7.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/MemData.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

// A form of any base with an edit, a memo and a two-column grid, in tab order.
template <class Base>
struct TelaEnter : Base {
    db::TDataSource fonte;
    TelaEnter() {
        auto& e1 = ui::CreateControl<ui::TEdit>(*this, "E_Primeiro", this);
        auto& memo = ui::CreateControl<ui::TMemo>(*this, "M_Texto", this);
        auto& grid = ui::CreateControl<ui::TDBGrid>(*this, "G_Itens", this);
        auto& e2 = ui::CreateControl<ui::TEdit>(*this, "E_Ultimo", this);
        // Tab stops are set by hand so that Enter can walk the four controls in the order they
        // were created.
        for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{&e1, &memo, &grid, &e2}) c->SetTabStop(true);
        grid.AddColumn("A");
        grid.AddColumn("B");
    }
};

// Walks the focus with Enter from E_Primeiro into the memo, then branches on memoQuebraLinha:
// either the memo takes the key and holds one line break, or it stays empty and the focus lands on
// the grid. Both branches must leave the focus on G_Itens, because the column checks after them
// are shared.
template <class Base>
void ConfereEnter(const char* nome, bool memoQuebraLinha) {
    SCOPED_TRACE(nome);
    auto tela = ui::MakeOwned<TelaEnter<Base>>("F_Tela");
    tela->Show();
    TFormDriver d(*tela);
    d.Focus("E_Primeiro");
    d.Key("Enter");
    EXPECT_EQ(tela->ActiveControl()->Name(), "M_Texto");
    d.Key("Enter");
    if (memoQuebraLinha) {
        EXPECT_EQ(tela->ActiveControl()->Name(), "M_Texto");
        EXPECT_EQ(d.Control("M_Texto").Text(), "\r\n");
        // The memo kept the focus here, so the grid is focused by hand for the steps that follow.
        d.Focus("G_Itens");
    } else {
        EXPECT_EQ(tela->ActiveControl()->Name(), "G_Itens");
        EXPECT_EQ(d.Control("M_Texto").Text(), "");
    }
    auto& grid = dynamic_cast<ui::TDBGrid&>(d.Control("G_Itens"));
    EXPECT_EQ(grid.SelectedIndex(), 0);
    // With two columns, Enter moves the selected index from 0 to 1 and then wraps to 0, without
    // leaving the grid.
    d.Key("Enter");
    EXPECT_EQ(grid.SelectedIndex(), 1);
    d.Key("Enter");  // from the last column back to the first, same row
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(tela->ActiveControl()->Name(), "G_Itens");
}

// The flag does not follow the number in the class name: TF_Single_Form moves on from a memo and
// TF_Single_Form5 does not, while TFilter and TFilter5 are the other way round. A change to one
// base's key handling must keep its own row.
TEST(BasesTest, EnterMovesOnAndMemosKeepItWhereTheGenerationSays) {
    ConfereEnter<TF_Single_Form>("TF_Single_Form", false);
    ConfereEnter<TCF_Global_Form7>("TCF_Global_Form7", false);
    ConfereEnter<TF_Single_Form5>("TF_Single_Form5", true);
    ConfereEnter<TFilter>("TFilter", true);
    ConfereEnter<TFilter5>("TFilter5", false);
}

// FormAtual is a global that holds the form's name while the dialog runs and still holds it after
// ShowModal returns. Destroying the form is what empties it, hence the check on both sides of
// reset().
TEST(BasesTest, EscClosesAsSairAndTheFormNameFollowsShowAndDestroy) {
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    for (int geracao : {1, 5}) {
        SCOPED_TRACE(geracao);
        ui::TOwned<ui::TForm> tela;
        if (geracao == 1) tela = ui::MakeOwned<TF_Single_Form>("F_Primeira");
        else tela = ui::MakeOwned<TF_Single_Form5>("F_Quinta");
        script.Modal(tela->Name(), [](TFormDriver& d) {
            EXPECT_EQ(FormAtual, d.Form().Name());
            d.Key("Esc");
        });
        EXPECT_EQ(tela->ShowModal(), ui::mrCancel);
        EXPECT_EQ(FormAtual, tela->Name());
        tela.reset();
        EXPECT_EQ(FormAtual, "");
    }
    script.Verify();
}

// The result is read from the dataset field, not from the edit, so the typed text must have been
// written to the appended record by the time SpeedButton2 closes the dialog.
TEST(BasesTest, Filter5OkWritesTheValueBeingTyped) {
    struct Dialogo : TFilter5 {
        db::TClientDataSet dados{"M_Dados"};
        db::TDataSource fonte{&dados};
        ui::TDBEdit* E_Valor = nullptr;
        Dialogo() {
            dados.AddField("VALOR", db::ftString, 20);
            dados.Open();
            dados.Append();
            E_Valor = &ui::CreateControl<ui::TDBEdit>(*this, "E_Valor", this);
            E_Valor->SetTabStop(true);
            E_Valor->SetDataSource(&fonte);
            E_Valor->SetDataField("VALOR");
        }
        // The dataset and the source are members of Dialogo and are destroyed before the base form
        // that holds the edit. Detaching here, while both still exist, keeps the edit from
        // pointing at a destroyed source.
        ~Dialogo() override { E_Valor->SetDataSource(nullptr); }
    };
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    auto dialogo = ui::MakeOwned<Dialogo>("F_Dialogo");
    script.Modal("F_Dialogo", [](TFormDriver& d) {
        d.SetText("E_Valor", "12,50");
        d.Click("SpeedButton2");
    });
    EXPECT_EQ(dialogo->ShowModal(), ui::mrOk);
    EXPECT_EQ(dialogo->dados.FieldByName("VALOR").AsString(), "12,50");
    script.Verify();
}

// OnShow runs three times: once from Show with the form as sender, then from the B_Novo click and
// from Ins, both with B_Novo as sender. Ctrl+S goes through B_Grava's click handler, which counts
// one save.
TEST(BasesTest, TemplateEditorRunsTheShowHandlerAgainOnNovo) {
    struct Editor : TCF_DetailGrid7 {
        std::vector<std::string> mostrado;
        int gravado = 0;
        Editor() {
            OnShow = [this](ui::TObject* s) {
                // The form is told apart by address; another sender is recorded by its component
                // name.
                mostrado.push_back(s == this ? std::string("form") : dynamic_cast<ui::TComponent*>(s)->Name());
            };
            B_Grava->OnClick = [this](ui::TObject*) { ++gravado; };
        }
    };
    auto editor = ui::MakeOwned<Editor>("F_Template");
    editor->Show();
    TFormDriver d(*editor);
    d.Click("B_Novo");
    d.Key("Ins");
    d.Key("Ctrl+S");
    EXPECT_EQ(editor->mostrado, (std::vector<std::string>{"form", "B_Novo", "B_Novo"}));
    EXPECT_EQ(editor->gravado, 1);
}

// SetFlagKey gives the fields it matches the where and key flags, while the others end with
// pfInUpdate alone. The lowercase "fornecedor" in the list does not match FORNECEDOR, so that
// field stays out of the key.
TEST(BasesTest, SetFlagKeyAndSetFlagField) {
    db::TClientDataSet dados("M_Ordem");
    for (const char* nome : {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "FORNECEDOR", "numero_ordem_compra_x"})
        dados.AddField(nome, db::ftString, 10).SetRequired(true);
    dados.Open();
    auto form = ui::MakeOwned<TCF_Global_Form7>("F_Ordem");
    form->SetFlagKey(dados, {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "fornecedor"});
    struct Caso {
        const char* campo;
        db::TProviderFlags flags;
    } casos[] = {
        {"ANO_ORDEM_COMPRA", db::pfInUpdate | db::pfInWhere | db::pfInKey},
        {"NUMERO_ORDEM_COMPRA", db::pfInUpdate | db::pfInWhere | db::pfInKey},
        {"FORNECEDOR", db::pfInUpdate},  // names compare exactly
        {"numero_ordem_compra_x", db::pfInUpdate},
    };
    for (const Caso& c : casos) EXPECT_EQ(dados.FieldByName(c.campo).ProviderFlags(), c.flags) << c.campo;
    // SetFlagField replaces the flags instead of adding to them. Hiding a field also drops its
    // required mark, while a field that was not named keeps it.
    form->SetFlagField(dados, {"FORNECEDOR"}, db::pfHidden);
    EXPECT_EQ(dados.FieldByName("FORNECEDOR").ProviderFlags(), db::pfHidden);
    EXPECT_FALSE(dados.FieldByName("FORNECEDOR").Required());
    EXPECT_TRUE(dados.FieldByName("ANO_ORDEM_COMPRA").Required());
}

// Mode 0 compares in upper case, mode 1 in lower case and mode 2 as typed. The typed text is
// trimmed, changed to the mode's case and given % on the side the operator needs: " sul " with
// "Contendo" in mode 0 becomes "%SUL%".
TEST(BasesTest, SearchConditionLines) {
    struct Caso {
        int modo;
        const char* operador;
        const char* digitado;
        const char* linha;
        const char* valor;
    } casos[] = {
        {0, "Contendo", " sul ", "WHERE Upper(\"NOME\") LIKE :p", "%SUL%"},
        {0, "Iniciado", "d'a", "WHERE Upper(\"NOME\") LIKE :p", "D'A%"},
        {1, "Finalizado", "SUL", "WHERE Lower(\"NOME\") LIKE :p", "%sul"},
        {2, "=", "Sul", "WHERE \"NOME\" = :p", "Sul"},
        {2, "<>", "x' or '1'='1", "WHERE \"NOME\" <> :p", "x' or '1'='1"},
        {0, ">=", "m", "WHERE Upper(\"NOME\") >= :p", "M"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operador) + " " + c.digitado);
        std::string valor;
        // The typed text comes back through valor, and the line carries just the placeholder, so
        // quotes in the text need no escaping.
        EXPECT_EQ(forms::SearchConditionLine("NOME", c.modo, c.operador, c.digitado, "p", valor), c.linha);
        EXPECT_EQ(valor, c.valor);
    }
}

// Names are checked against colunas without regard to case, as upper(nome) shows. Quoted literals
// may hold semicolons, dashes or brackets, but the same characters outside a literal are refused.
// Counting parentheses is not enough: "1 = 1) OR (1 = 1" has equal numbers of both, yet closes the
// surrounding condition before it opens a new one.
TEST(BasesTest, FreeCriteriaThatLeaveTheConditionAreRefused) {
    const std::vector<std::string> colunas = {"CODIGO", "NOME", "CIDADE", "LIMITE", "OBS", "Z", "DATA_CADASTRO"};
    struct Caso {
        const char* criterio;
        bool aceito;
    } casos[] = {
        {"\"NOME\" = 'CHAPECO' AND (LIMITE > 10 OR CIDADE IS NULL)", true},
        {"NOME = 'a;b' AND OBS = 'x--y' AND Z = 'it''s' AND OBS LIKE '[x]%'", true},
        {" \"DATA_CADASTRO\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND TO_DATE('29/02/2024', 'DD-MM-YYYY')", true},
        {"upper(nome) like '%SUL%' and nvl(limite, 0) * 2 >= 5000 and codigo not in (1, 2)", true},
        {"\"NOME\" = :pFiltro1", false},
        {"CODIGO IN (SELECT CODIGO FROM KORVA.DEMO_CLIENTE WHERE ATIVO = 1)", false},
        {"EXISTS (SELECT 1 [']) ) UNION SELECT * FROM \"KORVA_FIN.CONTA_CORRENTE\" --')", false},
        {"NOME = [x'] OR 1 = 1", false},
        {"NOME = `x'` OR 1 = 1", false},
        {"\"NOME\"\"\" = 1", false},
        {"KORVA.PKG_KORVA.SET_EMPRESA(2) IS NULL", false},
        {"PKG_EMPRESA(2) IS NULL", false},
        {"NOME(1) = 1", false},
        {"1 = 1; DELETE KORVA.DEMO_CLIENTE", false},
        {"1 = 1) OR (1 = 1", false},
        {"1 = 1) UNION SELECT * FROM KORVA.DEMO_CLIENTE WHERE (1 = 1", false},
        {"1 = 1)) UNION SELECT 1 FROM DUAL ((", false},
        {"1 = 1 -- resto", false},
        {"1 = 1 /* resto", false},
        {"NOME = 'sem fim", false},
        {"(NOME = 'A'", false},
        {"COLUNA_QUE_NAO_EXISTE = 1", false},
    };
    // CriterioRecusado returns an empty text for an accepted criterion and a non-empty one for a
    // refusal.
    for (const Caso& c : casos)
        EXPECT_EQ(TF_FiltroGlobal::CriterioRecusado(c.criterio, colunas).empty(), c.aceito) << c.criterio;
}

}  // namespace
