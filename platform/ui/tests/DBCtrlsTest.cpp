// Data-aware controls over an in-memory dataset.
#include <gtest/gtest.h>

#include "platform/db/MemData.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

using namespace ui;

namespace {

// A title screen: code, name, due date, amount, approval flag, state and a grid.
class TF_Titulo : public TForm {
public:
    TF_Titulo() {
        SetKeyPreview(true);
        Q_Titulo.AddField("NUMERO_TITULO", db::ftString, 20);
        Q_Titulo.AddField("NOME", db::ftString, 40);
        Q_Titulo.AddField("DATA_VENCIMENTO", db::ftDateTime);
        Q_Titulo.AddField("VALOR", db::ftFloat);
        Q_Titulo.AddField("APROVADO", db::ftString, 1);
        Q_Titulo.AddField("SITUACAO", db::ftString, 1);
        Q_Titulo.AddField("CODIGO_BANCO", db::ftInteger);
        Q_Titulo.CreateDataSet();
        AddRow("T-1", "ALFA", "N", "A", 341);
        AddRow("T-2", "BETA", "S", "B", 237);
        AddRow("T-3", "GAMA", "N", "A", 1);
        Q_Titulo.First();
        DS_Titulo.SetDataSet(&Q_Titulo);

        Q_Banco.AddField("CODIGO", db::ftInteger);
        Q_Banco.AddField("NOME", db::ftString, 30);
        Q_Banco.CreateDataSet();
        for (auto [code, name] : {std::pair{1, "BANCO DO BRASIL"}, {237, "BRADESCO"}, {341, "ITAU"}}) {
            Q_Banco.Append();
            Q_Banco.FieldByName("CODIGO").SetAsInteger(code);
            Q_Banco.FieldByName("NOME").SetAsString(name);
            Q_Banco.Post();
        }
        DS_Banco.SetDataSet(&Q_Banco);

        E_Numero = &Bind<TDBEdit>("E_Numero", "NUMERO_TITULO");
        E_Nome = &Bind<TDBEdit>("E_Nome", "NOME");
        E_Vencimento = &Bind<TDBDateEdit>("E_Vencimento", "DATA_VENCIMENTO");
        E_Valor = &Bind<TDBCalcEdit>("E_Valor", "VALOR");
        CB_Aprovado = &Bind<TDBCheckBox>("CB_Aprovado", "APROVADO");
        CB_Aprovado->ValueChecked = "S";
        CB_Aprovado->ValueUnchecked = "N";
        RG_Situacao = &Bind<TDBRadioGroup>("RG_Situacao", "SITUACAO");
        RG_Situacao->Items().SetCommaText("Aberto,Baixado");
        RG_Situacao->Values.SetCommaText("A,B");
        LC_Banco = &Bind<TDBLookupComboBox>("LC_Banco", "CODIGO_BANCO");
        LC_Banco->ListSource = &DS_Banco;
        LC_Banco->KeyField = "CODIGO";
        LC_Banco->ListField = "NOME";
        DBGrid1 = &CreateControl<TDBGrid>(*this, "DBGrid1", this);
        DBGrid1->AddColumn("NUMERO_TITULO", "Título");
        DBGrid1->AddColumn("NOME", "Nome");
        DBGrid1->AddColumn("APROVADO", "Ap.").Kind = TColumnKind::ckCheck;
        DBGrid1->SetDataSource(&DS_Titulo);
        OnKeyPress = [this](TObject*, char32_t& key) {
            if (key != U'\r') return;
            key = 0;
            if (ActiveControl() == DBGrid1) {
                // Enter in the grid moves to the next column, wrapping.
                int next = DBGrid1->SelectedIndex() + 1;
                DBGrid1->SetSelectedIndex(next < DBGrid1->ColumnCount() ? next : 0);
                return;
            }
            SelectNext(ActiveControl(), true, true);
        };
    }

    template <class T>
    T& Bind(const std::string& name, const std::string& field) {
        T& c = CreateControl<T>(*this, name, this);
        c.SetDataSource(&DS_Titulo);
        c.SetDataField(field);
        return c;
    }

    void AddRow(const char* numero, const char* nome, const char* aprovado, const char* situacao, int banco) {
        Q_Titulo.Append();
        Q_Titulo.FieldByName("NUMERO_TITULO").SetAsString(numero);
        Q_Titulo.FieldByName("NOME").SetAsString(nome);
        Q_Titulo.FieldByName("DATA_VENCIMENTO").SetAsDateTime(rtl::EncodeDate(2024, 3, 15));
        Q_Titulo.FieldByName("VALOR").SetAsFloat(100.5);
        Q_Titulo.FieldByName("APROVADO").SetAsString(aprovado);
        Q_Titulo.FieldByName("SITUACAO").SetAsString(situacao);
        Q_Titulo.FieldByName("CODIGO_BANCO").SetAsInteger(banco);
        Q_Titulo.Post();
    }

    // Data as members, as screens declare them; the controls are freed after them.
    db::TClientDataSet Q_Titulo{"Q_Titulo"};
    db::TDataSource DS_Titulo;
    db::TClientDataSet Q_Banco{"Q_Banco"};
    db::TDataSource DS_Banco;
    TDBEdit* E_Numero;
    TDBEdit* E_Nome;
    TDBDateEdit* E_Vencimento;
    TDBCalcEdit* E_Valor;
    TDBCheckBox* CB_Aprovado;
    TDBRadioGroup* RG_Situacao;
    TDBLookupComboBox* LC_Banco;
    TDBGrid* DBGrid1;


};

class DBCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &Application().CreateForm<TF_Titulo>("F_Titulo");
        form->Show();
    }
    void TearDown() override { Application().DestroyComponents(); }
    TScriptedInteraction script;
    TF_Titulo* form = nullptr;
};

TEST_F(DBCtrlsTest, ControlsShowTheCurrentRecord) {
    EXPECT_EQ(form->E_Numero->Text(), "T-1");
    EXPECT_EQ(form->E_Vencimento->Text(), "15/03/2024");
    EXPECT_FALSE(form->CB_Aprovado->Checked());
    EXPECT_EQ(form->RG_Situacao->ItemIndex(), 0);
    EXPECT_EQ(form->LC_Banco->Text(), "ITAU");
    form->Q_Titulo.Next();
    EXPECT_EQ(form->E_Nome->Text(), "BETA");
    EXPECT_TRUE(form->CB_Aprovado->Checked());
    EXPECT_EQ(form->RG_Situacao->Value(), "B");
    EXPECT_EQ(form->LC_Banco->Text(), "BRADESCO");
}

TEST_F(DBCtrlsTest, DataLabelFollowsTheRecord) {
    auto& label = form->Bind<TDBText>("DBText1", "NOME");
    label.Loaded();
    EXPECT_EQ(label.Caption(), "ALFA");
    form->Q_Titulo.Last();
    EXPECT_EQ(label.Caption(), "GAMA");
}

TEST_F(DBCtrlsTest, TypingPutsDatasetIntoEditAndExitWritesTheField) {
    TInteractionScope scope(script);
    TFormDriver d(*form);
    d.Focus("E_Nome");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
    d.Type("X");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsEdit);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "ALFA");  // not before the exit
    d.Key("Enter");
    EXPECT_EQ(form->ActiveControl(), form->E_Vencimento);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "X");
    script.Verify();
}

TEST_F(DBCtrlsTest, PostWritesThePendingTextOfTheFocusedControl) {
    TFormDriver d(*form);
    d.SetText("E_Numero", "T-9");
    form->Q_Titulo.Post();
    EXPECT_EQ(form->Q_Titulo.FieldByName("NUMERO_TITULO").AsString(), "T-9");
}

TEST_F(DBCtrlsTest, InvalidDateKeepsTheFocusWithTheMessage) {
    script.Message("31/02/2024");
    TInteractionScope scope(script);
    TFormDriver d(*form);
    d.SetText("E_Vencimento", "31/02/2024");
    d.Key("Enter");
    EXPECT_EQ(form->ActiveControl(), form->E_Vencimento);
    d.SetText("E_Vencimento", "29/02/2024");
    d.Key("Enter");
    EXPECT_EQ(form->ActiveControl(), form->E_Valor);
    EXPECT_EQ(form->Q_Titulo.FieldByName("DATA_VENCIMENTO").AsDateTime(), rtl::EncodeDate(2024, 2, 29));
    script.Verify();
}

TEST_F(DBCtrlsTest, ReadOnlyFieldRefusesTyping) {
    form->Q_Titulo.FieldByName("NOME").SetReadOnly(true);
    TFormDriver d(*form);
    d.SetText("E_Nome", "Z");
    EXPECT_EQ(form->E_Nome->Text(), "ALFA");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
}

TEST_F(DBCtrlsTest, EscGivesTheFieldValueBack) {
    TFormDriver d(*form);
    d.SetText("E_Nome", "ERRADO");
    d.Key("Esc");
    EXPECT_EQ(form->E_Nome->Text(), "ALFA");
    d.Key("Enter");
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "ALFA");
}

TEST_F(DBCtrlsTest, CheckBoxRadioAndLookupWriteTheirValues) {
    TFormDriver d(*form);
    d.Check("CB_Aprovado", true);
    d.Select("RG_Situacao", "Baixado");
    d.ChooseRow("LC_Banco", 2);  // BRADESCO: written at once
    EXPECT_EQ(form->Q_Titulo.FieldByName("CODIGO_BANCO").AsInteger(), 237);
    d.Focus("E_Numero");
    EXPECT_EQ(form->Q_Titulo.FieldByName("APROVADO").AsString(), "S");
    EXPECT_EQ(form->Q_Titulo.FieldByName("SITUACAO").AsString(), "B");
    EXPECT_EQ(form->LC_Banco->Text(), "BRADESCO");
}

TEST_F(DBCtrlsTest, GridRowsColumnsAndSelection) {
    TFormDriver d(*form);
    auto& g = *form->DBGrid1;
    d.ChooseRow("DBGrid1", 3);
    EXPECT_EQ(form->Q_Titulo.RecNo(), 3);
    EXPECT_EQ(form->E_Nome->Text(), "GAMA");
    // Enter in the grid: next column, and from the last back to the first.
    EXPECT_EQ(g.SelectedIndex(), 0);
    d.Key("Enter");
    d.Key("Enter");
    EXPECT_EQ(g.SelectedIndex(), 2);
    d.Key("Enter");
    EXPECT_EQ(g.SelectedIndex(), 0);
    EXPECT_EQ(g.FooterCount(), 3);
    // A check column toggles with the space bar.
    g.SetSelectedIndex(2);
    EXPECT_EQ(g.CellText(2), "[ ]");
    d.Type(" ");
    EXPECT_EQ(form->Q_Titulo.FieldByName("APROVADO").AsString(), "S");
    EXPECT_EQ(g.CellText(2), "[X]");
}

TEST_F(DBCtrlsTest, GridMultiSelectKeepsBookmarks) {
    TFormDriver d(*form);
    auto& g = *form->DBGrid1;
    g.Options |= dgMultiSelect;
    d.ChooseRow("DBGrid1", 1);
    d.MarkRow("DBGrid1", 3);
    EXPECT_EQ(g.SelectedRows().Count(), 2);
    d.MarkRow("DBGrid1", 1);
    ASSERT_EQ(g.SelectedRows().Count(), 1);
    form->Q_Titulo.GotoBookmark(g.SelectedRows().Items(0));
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "GAMA");
}

TEST_F(DBCtrlsTest, GridTitleClickNamesTheColumn) {
    TFormDriver d(*form);
    std::string clicked;
    form->DBGrid1->OnTitleClick = [&](TColumn& c) { clicked = c.FieldName; };
    d.ClickTitle("DBGrid1", "Nome");
    EXPECT_EQ(clicked, "NOME");
}

TEST_F(DBCtrlsTest, GridTypingEditsTheCell) {
    TFormDriver d(*form);
    d.ChooseRow("DBGrid1", 2);
    form->DBGrid1->SetSelectedIndex(1);
    d.Type("DELTA");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsEdit);
    d.Key("Down");
    EXPECT_EQ(form->Q_Titulo.RecNo(), 3);
    form->Q_Titulo.Prior();
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "DELTA");
}

TEST_F(DBCtrlsTest, DrawEventColoursTheCurrentRow) {
    auto& g = *form->DBGrid1;
    g.Options |= dgRowSelect;
    g.OnDrawCell = [this](TObject*, TColumn&, TCellStyle& style) {
        if (style.Selected) {
            style.Color = RGB(10, 36, 106);
            style.FontColor = clWhite;
        } else if (form->Q_Titulo.FieldByName("APROVADO").AsString() != "S") {
            style.FontColor = clRed;
        }
    };
    EXPECT_EQ(g.CellStyle(1).Color, 6956042);
    EXPECT_EQ(g.CellStyle(1).FontColor, clWhite);
    g.Options &= ~dgRowSelect;
    EXPECT_EQ(g.CellStyle(1).FontColor, clRed);  // row 1 is not approved
    EXPECT_EQ(g.CellStyle(0).Color, 6956042);     // the focused column
}

TEST_F(DBCtrlsTest, GridSuiteEditorsReadAndWriteTheirFields) {
    auto& data = form->Bind<TcxDBDateEdit>("cxE_Vencimento", "DATA_VENCIMENTO");
    auto& valor = form->Bind<TcxDBCalcEdit>("cxE_Valor", "VALOR");
    auto& aprovado = form->Bind<TcxDBCheckBox>("cxCB_Aprovado", "APROVADO");
    aprovado.ValueChecked = "S";
    aprovado.ValueUnchecked = "N";
    auto& situacao = form->Bind<TcxDBRadioGroup>("cxRG_Situacao", "SITUACAO");
    situacao.Items().SetCommaText("Aberto,Baixado");
    situacao.Values.SetCommaText("A,B");
    situacao.Loaded();
    EXPECT_EQ(data.Text(), "15/03/2024");
    EXPECT_EQ(valor.Text(), "100,50");
    EXPECT_FALSE(aprovado.Checked());
    EXPECT_EQ(situacao.ItemIndex(), 0);

    TFormDriver d(*form);
    d.SetText("cxE_Vencimento", "");
    d.SetText("cxE_Valor", "2.500,75");
    d.Check("cxCB_Aprovado", true);
    d.Select("cxRG_Situacao", "Baixado");
    d.Focus("E_Numero");
    EXPECT_TRUE(form->Q_Titulo.FieldByName("DATA_VENCIMENTO").IsNull());
    EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), 2500.75);
    EXPECT_EQ(form->Q_Titulo.FieldByName("APROVADO").AsString(), "S");
    EXPECT_EQ(form->Q_Titulo.FieldByName("SITUACAO").AsString(), "B");

    // Read-only editors refuse the user and leave the dataset alone.
    form->Q_Titulo.Cancel();
    situacao.SetReadOnly(true);
    d.Select("cxRG_Situacao", "Baixado");
    EXPECT_EQ(situacao.ItemIndex(), 0);
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
}

TEST_F(DBCtrlsTest, NavigatorDeletesAfterConfirmation) {
    script.Message("Delete record?", mrCancel).Message("Delete record?", mrOk);
    TInteractionScope scope(script);
    auto& nav = CreateControl<TDBNavigator>(*form, "DBNavigator1", form);
    nav.SetDataSource(&form->DS_Titulo);
    EXPECT_FALSE(nav.ButtonEnabled(TNavigateBtn::nbPrior));
    nav.BtnClick(TNavigateBtn::nbDelete);
    EXPECT_EQ(form->Q_Titulo.RecordCount(), 3);
    nav.BtnClick(TNavigateBtn::nbDelete);
    EXPECT_EQ(form->Q_Titulo.RecordCount(), 2);
    script.Verify();
}

}  // namespace
