// Data-aware controls over an in-memory dataset.
#include <gtest/gtest.h>

#include "platform/db/MemData.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

using namespace ui;

namespace {

// A title screen: code, name, due date, amount, approval flag, state and a grid.
class TF_Titulo : public TForm {
public:
    // Builds data first and controls second: both datasets are filled and the title cursor is on
    // T-1 before a control is bound. Tests rely on these three rows, on their order and on the
    // creation order of the controls, which Enter follows.
    TF_Titulo() {
        // Lets the form's OnKeyPress see a character before the focused control does; the Enter
        // rule below depends on it.
        SetKeyPreview(true);
        Q_Titulo.AddField("NUMERO_TITULO", db::ftString, 20);
        Q_Titulo.AddField("NOME", db::ftString, 40);
        Q_Titulo.AddField("DATA_VENCIMENTO", db::ftDateTime);
        Q_Titulo.AddField("VALOR", db::ftFloat);
        Q_Titulo.AddField("APROVADO", db::ftString, 1);
        Q_Titulo.AddField("SITUACAO", db::ftString, 1);
        Q_Titulo.AddField("CODIGO_BANCO", db::ftInteger);
        Q_Titulo.CreateDataSet();
        // The rows differ in approval, state and bank, so moving from T-1 to T-2 has to change the
        // check box, the radio group and the lookup.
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
        // These are the texts stored in the field. The check box translates between them and its
        // checked state, so "S" shows as checked and "N" as unchecked.
        CB_Aprovado->ValueChecked = "S";
        CB_Aprovado->ValueUnchecked = "N";
        RG_Situacao = &Bind<TDBRadioGroup>("RG_Situacao", "SITUACAO");
        RG_Situacao->Items().SetCommaText("Aberto,Baixado");
        // Runs parallel to Items: position 1 shows "Baixado" and stores "B". The two lists need
        // the same length and order.
        RG_Situacao->Values.SetCommaText("A,B");
        LC_Banco = &Bind<TDBLookupComboBox>("LC_Banco", "CODIGO_BANCO");
        // The lookup stores the key and shows the name: 341 in CODIGO_BANCO is looked up in CODIGO
        // and displayed as ITAU.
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
            // Marks the character as used, so the focused control does not handle Enter as well.
            key = 0;
            if (ActiveControl() == DBGrid1) {
                // Enter in the grid moves to the next column, wrapping.
                int next = DBGrid1->SelectedIndex() + 1;
                DBGrid1->SetSelectedIndex(next < DBGrid1->ColumnCount() ? next : 0);
                return;
            }
            // Moves forward to the next control that is a tab stop. Leaving the current one
            // triggers its exit, which is where a data edit writes its text to the field.
            SelectNext(ActiveControl(), true, true);
        };
    }

    // Creates a control on the form and ties it to a field of the title dataset. It also serves
    // tests that add controls after the form is shown; several of those then call Loaded()
    // themselves before reading the control.
    template <class T>
    T& Bind(const std::string& name, const std::string& field) {
        T& c = CreateControl<T>(*this, name, this);
        c.SetDataSource(&DS_Titulo);
        c.SetDataField(field);
        return c;
    }

    // Appends and posts one title. The due date 15/03/2024 and the amount 100.5 are the same in
    // the three rows, so tests on those fields do not depend on the current record.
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
    // Declared after its dataset and so destroyed before it, which keeps its pointer valid for its
    // whole life.
    db::TDataSource DS_Titulo;
    db::TClientDataSet Q_Banco{"Q_Banco"};
    db::TDataSource DS_Banco;
    // Non-owning pointers: the controls are created on this form and released with it, so nothing
    // here deletes them.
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
        // Shown before the test body starts, so the controls already display T-1 and can take the
        // focus.
        form->Show();
    }
    void TearDown() override { Application().DestroyComponents(); }
    // A test queues the expected messages and their answers here, puts a TInteractionScope around
    // the actions that raise them and calls Verify at the end.
    TScriptedInteraction script;
    TF_Titulo* form = nullptr;
};

TEST_F(DBCtrlsTest, ControlsShowTheCurrentRecord) {
    EXPECT_EQ(form->E_Numero->Text(), "T-1");
    EXPECT_EQ(form->E_Vencimento->Text(), "15/03/2024");
    EXPECT_FALSE(form->CB_Aprovado->Checked());
    EXPECT_EQ(form->RG_Situacao->ItemIndex(), 0);
    EXPECT_EQ(form->LC_Banco->Text(), "ITAU");
    // Moving the cursor is enough to refresh the bound controls; no control is told about the new
    // record directly.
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

// A display format given once the dataset is open (an AfterOpen handler)
// reaches the controls that show the field; what the user is typing in
// another field's edit stays, and the source reports no change of data.
TEST_F(DBCtrlsTest, AFormatSetOnAnOpenDatasetReachesItsControls) {
    auto& label = form->Bind<TDBText>("DBText1", "VALOR");
    label.Loaded();
    form->Q_Titulo.Edit();
    form->Q_Titulo.FieldByName("VALOR").SetAsFloat(500);
    form->Q_Titulo.Post();
    // Without a display format the amount shows bare, which gives the later checks a starting
    // point to differ from.
    EXPECT_EQ(label.Caption(), "500");
    int dataChanges = 0;
    // Assigned after the post, so the count covers just the typing and the format change that
    // follow.
    form->DS_Titulo.OnDataChange = [&](db::TDataSource&, db::TField*) { ++dataChanges; };
    TFormDriver d(*form);
    d.Focus("E_Nome");
    // Typed over the selected "ALFA" and not yet written. A refresh of all controls on the format
    // change would lose this text.
    d.Type("X");
    form->Q_Titulo.FieldByName("VALOR").SetDisplayFormat(",0.00");
    EXPECT_EQ(label.Caption(), "500,00");
    EXPECT_EQ(form->E_Valor->Text(), "500,00");
    EXPECT_EQ(form->E_Nome->Text(), "X");
    EXPECT_EQ(dataChanges, 0);
    // The second change shows that the link still works after the first. "500,000" is five hundred
    // with three decimals, as the comma is the decimal mark.
    form->Q_Titulo.FieldByName("VALOR").SetDisplayFormat("#,##0.000");
    EXPECT_EQ(label.Caption(), "500,000");
}

TEST_F(DBCtrlsTest, TypingPutsDatasetIntoEditAndExitWritesTheField) {
    TInteractionScope scope(script);
    TFormDriver d(*form);
    d.Focus("E_Nome");
    // Taking the focus alone does not start an edit; the first typed character does.
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
    d.Type("X");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsEdit);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "ALFA");  // not before the exit
    // The form turns Enter into a move to the next control, and the exit this causes writes the
    // text to the field.
    d.Key("Enter");
    EXPECT_EQ(form->ActiveControl(), form->E_Vencimento);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "X");
    script.Verify();
}

TEST_F(DBCtrlsTest, PostWritesThePendingTextOfTheFocusedControl) {
    TFormDriver d(*form);
    d.SetText("E_Numero", "T-9");
    // The focus has not left the edit, so no exit has written the text. Post has to collect it
    // from the focused control before it stores the record.
    form->Q_Titulo.Post();
    EXPECT_EQ(form->Q_Titulo.FieldByName("NUMERO_TITULO").AsString(), "T-9");
}

TEST_F(DBCtrlsTest, InvalidDateKeepsTheFocusWithTheMessage) {
    script.Message("31/02/2024");
    TInteractionScope scope(script);
    TFormDriver d(*form);
    d.SetText("E_Vencimento", "31/02/2024");
    // The exit fails to convert the text, the message appears and the focus stays, so the user can
    // correct the date.
    d.Key("Enter");
    EXPECT_EQ(form->ActiveControl(), form->E_Vencimento);
    // 2024 is a leap year, so this date exists. The same key now passes and moves on to E_Valor.
    d.SetText("E_Vencimento", "29/02/2024");
    d.Key("Enter");
    EXPECT_EQ(form->ActiveControl(), form->E_Valor);
    EXPECT_EQ(form->Q_Titulo.FieldByName("DATA_VENCIMENTO").AsDateTime(), rtl::EncodeDate(2024, 2, 29));
    script.Verify();
}

TEST_F(DBCtrlsTest, ReadOnlyFieldRefusesTyping) {
    // The restriction sits on the field, not on the edit. The edit must respect it: the typing is
    // dropped and the dataset is not put into edit state.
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
    // Leaving the edit after Esc must not bring the discarded text back, so the field is read once
    // more after the exit.
    d.Key("Enter");
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "ALFA");
}

TEST_F(DBCtrlsTest, CheckBoxRadioAndLookupWriteTheirValues) {
    TFormDriver d(*form);
    d.Check("CB_Aprovado", true);
    d.Select("RG_Situacao", "Baixado");
    // Rows count from 1, so this picks the second bank. The field receives its key 237, not the
    // name.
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
    // Rows count from 1 here, whereas SelectedIndex counts columns from 0. Choosing the row moves
    // the dataset's cursor, so the edits follow to GAMA.
    d.ChooseRow("DBGrid1", 3);
    EXPECT_EQ(form->Q_Titulo.RecNo(), 3);
    EXPECT_EQ(form->E_Nome->Text(), "GAMA");
    // Enter in the grid: next column, and from the last back to the first.
    EXPECT_EQ(g.SelectedIndex(), 0);
    // Two presses go from column 0 to 2, and the third wraps to 0 through the form's key handler.
    d.Key("Enter");
    d.Key("Enter");
    EXPECT_EQ(g.SelectedIndex(), 2);
    d.Key("Enter");
    EXPECT_EQ(g.SelectedIndex(), 0);
    EXPECT_EQ(g.FooterCount(), 3);
    // A check column toggles with the space bar.
    g.SetSelectedIndex(2);
    EXPECT_EQ(g.CellText(2), "[ ]");
    // GAMA starts with "N". The space bar writes "S" to the field at once, with no exit from the
    // cell, and the cell's text follows from the field.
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
    // Marking a marked row takes the mark off. Choosing row 1 and marking row 3 gave two, so now
    // just row 3 is left.
    d.MarkRow("DBGrid1", 1);
    // An ASSERT, because the next line reads item 0 and needs it to exist.
    ASSERT_EQ(g.SelectedRows().Count(), 1);
    form->Q_Titulo.GotoBookmark(g.SelectedRows().Items(0));
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "GAMA");
}

TEST_F(DBCtrlsTest, GridTitleClickNamesTheColumn) {
    TFormDriver d(*form);
    std::string clicked;
    form->DBGrid1->OnTitleClick = [&](TColumn& c) { clicked = c.FieldName; };
    // The column is found by its caption, while the handler receives the column itself, so its
    // field name "NOME" comes back rather than "Nome".
    d.ClickTitle("DBGrid1", "Nome");
    EXPECT_EQ(clicked, "NOME");
}

TEST_F(DBCtrlsTest, GridTypingEditsTheCell) {
    TFormDriver d(*form);
    d.ChooseRow("DBGrid1", 2);
    form->DBGrid1->SetSelectedIndex(1);
    d.Type("DELTA");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsEdit);
    // Moving off the row posts the edit first. Prior then returns to the row to show that DELTA
    // was stored in it.
    d.Key("Down");
    EXPECT_EQ(form->Q_Titulo.RecNo(), 3);
    form->Q_Titulo.Prior();
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "DELTA");
}

TEST_F(DBCtrlsTest, DrawEventColoursTheCurrentRow) {
    auto& g = *form->DBGrid1;
    // With row selection the whole current row counts as selected, so column 1 takes the selected
    // colours too. Without it just the focused cell does.
    g.Options |= dgRowSelect;
    g.OnDrawCell = [this](TObject*, TColumn&, TCellStyle& style) {
        if (style.Selected) {
            style.Color = RGB(10, 36, 106);
            style.FontColor = clWhite;
        } else if (form->Q_Titulo.FieldByName("APROVADO").AsString() != "S") {
            style.FontColor = clRed;
        }
    };
    // RGB puts red in the lowest byte: 10 + 36 * 256 + 106 * 65536 = 6956042.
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
    // The form is already shown, so this is called by hand, after the items and values it has to
    // work with are in place.
    situacao.Loaded();
    EXPECT_EQ(data.Text(), "15/03/2024");
    EXPECT_EQ(valor.Text(), "100,50");
    EXPECT_FALSE(aprovado.Checked());
    EXPECT_EQ(situacao.ItemIndex(), 0);

    TFormDriver d(*form);
    // An emptied date must be stored as null, not as a date of 0.
    d.SetText("cxE_Vencimento", "");
    d.SetText("cxE_Valor", "2.500,75");
    d.Check("cxCB_Aprovado", true);
    d.Select("cxRG_Situacao", "Baixado");
    // Takes the focus away from the editors before the fields are read, so a value still waiting
    // for an exit has been written.
    d.Focus("E_Numero");
    EXPECT_TRUE(form->Q_Titulo.FieldByName("DATA_VENCIMENTO").IsNull());
    EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), 2500.75);
    EXPECT_EQ(form->Q_Titulo.FieldByName("APROVADO").AsString(), "S");
    EXPECT_EQ(form->Q_Titulo.FieldByName("SITUACAO").AsString(), "B");

    // Read-only editors refuse the user and leave the dataset alone.
    form->Q_Titulo.Cancel();
    // The Cancel above has restored "A" and browse state. A refused selection must therefore leave
    // index 0 and must not start a new edit.
    situacao.SetReadOnly(true);
    d.Select("cxRG_Situacao", "Baixado");
    EXPECT_EQ(situacao.ItemIndex(), 0);
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
}

TEST_F(DBCtrlsTest, NavigatorDeletesAfterConfirmation) {
    // The answers are used in this order: the first click is cancelled and keeps 3 records, the
    // second is confirmed and leaves 2.
    script.Message("Delete record?", mrCancel).Message("Delete record?", mrOk);
    TInteractionScope scope(script);
    auto& nav = CreateControl<TDBNavigator>(*form, "DBNavigator1", form);
    nav.SetDataSource(&form->DS_Titulo);
    // The cursor is on the first record, so there is nothing to go back to.
    EXPECT_FALSE(nav.ButtonEnabled(TNavigateBtn::nbPrior));
    nav.BtnClick(TNavigateBtn::nbDelete);
    EXPECT_EQ(form->Q_Titulo.RecordCount(), 3);
    nav.BtnClick(TNavigateBtn::nbDelete);
    EXPECT_EQ(form->Q_Titulo.RecordCount(), 2);
    script.Verify();
}

TEST_F(DBCtrlsTest, TextSetInCodeIsWrittenWhileTheDatasetIsEdited) {
    // Assigning text in code does not start an edit as typing does. The dataset has to be in edit
    // state already for Post to take the text over.
    form->Q_Titulo.Edit();
    form->E_Nome->SetText("DELTA");
    form->Q_Titulo.Post();
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "DELTA");
    // Outside an edit the text is only shown; the next record replaces it.
    form->E_Nome->SetText("SEM EDICAO");
    form->Q_Titulo.Next();
    form->Q_Titulo.Prior();
    EXPECT_EQ(form->E_Nome->Text(), "DELTA");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
}

// A value typed and left shows under the field's display format; the edit
// holding that text when the record is posted stores nothing back from it,
// and the value stays as typed.
TEST_F(DBCtrlsTest, AValueShownUnderItsDisplayFormatIsNotStoredBack) {
    form->Q_Titulo.FieldByName("VALOR").SetDisplayFormat(",0.00");
    // A plain text edit on a numeric field, so what it holds is text that would have to be
    // converted back to a number.
    auto& valor = CreateControl<TDBEdit>(*form, "E_ValorTexto", form);
    valor.SetDataSource(&form->DS_Titulo);
    valor.SetDataField("VALOR");
    TFormDriver d(*form);
    d.SetText("E_ValorTexto", "1520,30");
    d.Focus("E_Nome");
    const std::string mostrado = form->Q_Titulo.FieldByName("VALOR").DisplayText();
    EXPECT_EQ(mostrado, "1.520,30");
    valor.SetText(mostrado);  // what a reload of the unfocused edit shows
    // "1.520,30" is display text with a thousands point, not input. Post must recognise that the
    // edit holds nothing new and leave 1520.30 alone.
    form->Q_Titulo.Post();
    EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), 1520.30);
}

// An edit of an amount shows the value to type over while focused and the
// field's display text once left, however it was left; the value stored is
// the one typed. An exit that refuses keeps the typed text and the focus.
TEST_F(DBCtrlsTest, AnAmountShowsItsDisplayFormatOnceTheEditIsLeft) {
    struct Row {
        const char* name;
        std::vector<std::string> typed;  // each typed over the edit's text, then left
        const char* leave;               // "Tab", "click", "disable" (the edit disabled)
        double stored;
    };
    const Row rows[] = {
        {"typed with its decimal comma, left by Tab", {"1234,56"}, "Tab", 1234.56},
        {"the thousands point refused as typed", {"1.234,56"}, "Tab", 1234.56},
        {"left by a click into another edit", {"1234,56"}, "click", 1234.56},
        {"left when it is disabled", {"1234,56"}, "disable", 1234.56},
        {"0 first, then the whole value over it", {"0", "1.234,56"}, "click", 1234.56},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        form->Q_Titulo.FieldByName("VALOR").SetDisplayFormat(",0.00");
        // Created for each row and freed at its end, so the name can be used again. The Cancel
        // before that restores the field, and no row inherits the value of another.
        auto& valor = CreateControl<TDBEdit>(*form, "E_ValorTexto", form);
        valor.SetDataSource(&form->DS_Titulo);
        valor.SetDataField("VALOR");
        TFormDriver d(*form);
        for (const std::string& t : r.typed) {
            // In "1.234,56" the point is rejected on the way in, so the edit holds "1234,56",
            // which converts to 1234.56.
            d.SetText("E_ValorTexto", t);
            if (std::string(r.leave) == "Tab") d.Key("Tab");
            else if (std::string(r.leave) == "click") d.Focus("E_Nome");
            else valor.SetEnabled(false);
            EXPECT_NE(form->ActiveControl(), &valor);
            // Enabled again, because a disabled edit could not take the focus for the next value
            // or for the check after the loop.
            if (!valor.Enabled()) valor.SetEnabled(true);
        }
        EXPECT_EQ(valor.Text(), "1.234,56");
        EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), r.stored);
        // entered again: the value to type over, without the thousands point
        d.Focus("E_ValorTexto");
        EXPECT_EQ(valor.Text(), "1234,56");
        form->Q_Titulo.Cancel();
        form->FreeComponent(valor);
    }
    // an exit that refuses the value: the typed text and the focus stay
    TInteractionScope scope(script);
    script.Message("Valor acima do limite");
    auto& valor = CreateControl<TDBEdit>(*form, "E_ValorTexto", form);
    valor.SetDataSource(&form->DS_Titulo);
    valor.SetDataField("VALOR");
    valor.OnExit = [&](TObject*) {
        // The handler reads the field, not the edit: the typed 20000 has already been written when
        // OnExit runs. Throwing here stops the move, so the focus and the unformatted text remain.
        if (form->Q_Titulo.FieldByName("VALOR").AsFloat() > 10000) throw rtl::Exception("Valor acima do limite");
    };
    TFormDriver d(*form);
    d.SetText("E_ValorTexto", "20000");
    d.Focus("E_Nome");
    EXPECT_EQ(form->ActiveControl(), &valor);
    EXPECT_EQ(valor.Text(), "20000");
    script.Verify();
}

TEST_F(DBCtrlsTest, StringFieldSizeLimitsTheTyping) {
    // The limit comes from the size given to AddField, not from the edit. Of the 24 characters
    // typed below, the first 20 are kept.
    EXPECT_EQ(form->E_Numero->MaxLength(), 20);
    EXPECT_EQ(form->E_Nome->MaxLength(), 40);
    TFormDriver d(*form);
    d.SetText("E_Numero", "123456789012345678901234");
    EXPECT_EQ(form->E_Numero->Text(), "12345678901234567890");
}

TEST_F(DBCtrlsTest, NumericFieldsRefuseOtherCharacters) {
    struct Row {
        const char* field;
        const char* typed;
        const char* shown;
        int beeps;
    };
    // Characters are filtered one by one, not the number as a whole: "34-1" passes on an integer
    // field since digits and minus are allowed. A comma is refused there but accepted for a float,
    // which also takes an exponent.
    const Row rows[] = {
        {"CODIGO_BANCO", "3a4-1", "34-1", 1},
        {"CODIGO_BANCO", "2,5", "25", 1},
        {"VALOR", "1,5x", "1,5", 1},
        {"VALOR", "-2E3", "-2E3", 0},
        {"NOME", "a1,x", "a1,x", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.field) + " " + r.typed);
        // The row's index is appended because two fields occur twice and the earlier edits stay on
        // the form: the names run from E_CODIGO_BANCO0 to E_NOME4.
        auto& e = form->Bind<TDBEdit>(std::string("E_") + r.field + std::to_string(&r - rows), r.field);
        e.Loaded();
        TFormDriver d(*form);
        d.Focus(e.Name());
        e.SelectAll();
        // The application keeps a running total, so the beeps of one row are the difference.
        const int before = Application().BeepCount();
        d.Type(r.typed);
        EXPECT_EQ(e.Text(), r.shown);
        EXPECT_EQ(Application().BeepCount() - before, r.beeps);
        // Drops the typed text before the next row moves the focus. Leaving with "34-1" would try
        // to store something that is not a number.
        d.Key("Esc");
    }
}

TEST_F(DBCtrlsTest, CheckBoxOverANullShowsGrayed) {
    form->Q_Titulo.Edit();
    form->Q_Titulo.FieldByName("APROVADO").Clear();
    form->Q_Titulo.Post();
    // Null matches neither ValueChecked nor ValueUnchecked, so the box shows the third state even
    // though AllowGrayed is false.
    EXPECT_EQ(form->CB_Aprovado->State(), TCheckBoxState::cbGrayed);
    EXPECT_FALSE(form->CB_Aprovado->AllowGrayed);
    form->Q_Titulo.Next();
    EXPECT_EQ(form->CB_Aprovado->State(), TCheckBoxState::cbChecked);
}

TEST_F(DBCtrlsTest, MaskedEditWritesOnlyAValidValue) {
    // Three required digits, a hyphen and one more digit. The 1 in the second part keeps the
    // hyphen in the stored value, and the underscore stands for an empty place.
    form->Q_Titulo.FieldByName("NUMERO_TITULO").SetEditMask("000-0;1;_");
    form->Q_Titulo.First();  // the edit takes the field's mask as it reads the record
    EXPECT_EQ(form->E_Numero->EditMask(), "000-0;1;_");
    struct Row {
        const char* typed;
        bool valid;
        const char* field;
    };
    // Two digits leave the mask incomplete, so the field keeps "T-1". Four fill it: "1234" is
    // stored as "123-4" with the hyphen from the mask.
    const Row rows[] = {{"12", false, "T-1"}, {"1234", true, "123-4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // A script for each row, so the message expected for the invalid text is not expected
        // again for the valid one.
        TScriptedInteraction s;
        if (!r.valid) s.Message("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações");
        TInteractionScope scope(s);
        TFormDriver d(*form);
        d.SetText("E_Numero", r.typed);
        d.Key("Enter");
        EXPECT_EQ(form->ActiveControl() == form->E_Numero, !r.valid);
        EXPECT_EQ(form->Q_Titulo.FieldByName("NUMERO_TITULO").AsString(), r.field);
        if (!r.valid) {
            // Nor does a post write it.
            EXPECT_THROW(form->Q_Titulo.Post(), rtl::Exception);
            EXPECT_EQ(form->Q_Titulo.FieldByName("NUMERO_TITULO").AsString(), r.field);
        }
        s.Verify();
    }
}

TEST_F(DBCtrlsTest, FieldTextHandlerShowsInTheEdit) {
    form->Q_Titulo.FieldByName("SITUACAO").OnGetText = [](db::TField& f, std::string& text, bool display) {
        // The flag separates reading from editing: the unfocused edit asks for display text and
        // shows "Aberto", the focused one gets the raw "A" to type over.
        text = display ? (f.AsString() == "A" ? "Aberto" : "Baixado") : f.AsString();
    };
    auto& e = form->Bind<TDBEdit>("E_Situacao", "SITUACAO");
    e.Loaded();
    EXPECT_EQ(e.Text(), "Aberto");
    TFormDriver d(*form);
    d.Focus("E_Situacao");
    EXPECT_EQ(e.Text(), "A");
}

// A row other than the current one reads its text as the current row does:
// through the field's own text handler.
TEST_F(DBCtrlsTest, EveryGridRowShowsTheFieldsTextHandler) {
    form->Q_Titulo.FieldByName("NOME").OnGetText = [](db::TField& f, std::string& text, bool display) {
        text = display ? "<" + f.AsString() + ">" : f.AsString();
    };
    auto& g = *form->DBGrid1;
    form->Q_Titulo.First();
    std::vector<std::string> nomes;
    for (form->Q_Titulo.First(); !form->Q_Titulo.Eof(); form->Q_Titulo.Next())
        nomes.push_back("<" + form->Q_Titulo.FieldByName("NOME").AsString() + ">");
    form->Q_Titulo.First();
    // With a single row the loop below would check just the current record and prove nothing about
    // the others.
    ASSERT_GE(nomes.size(), 2u);
    for (size_t i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(i);
        // The row index counts from 0. The text of rows 2 and 3 is read while the cursor stays on
        // record 1, which the last check confirms.
        EXPECT_EQ(g.CellTextAt(static_cast<int>(i), 1), nomes[i]);
    }
    EXPECT_EQ(form->Q_Titulo.RecNo(), 1);  // nothing scrolled
}

TEST_F(DBCtrlsTest, DisabledEditTakesNoTyping) {
    TFormDriver d(*form);
    d.Focus("E_Nome");
    form->E_Nome->SetEnabled(false);
    // the form is left with no active control: typing reaches no edit
    EXPECT_EQ(form->ActiveControl(), nullptr);
    // Typing with no active control is ignored without an exception, and the dataset must not
    // enter edit state because of it.
    d.Type("x");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
    EXPECT_EQ(form->E_Nome->Text(), "ALFA");
    EXPECT_THROW(d.SetText("E_Nome", "y"), rtl::Exception);  // cannot take the focus
}

// Tab in a data grid walks its columns and, past a row's end, goes on to the
// next row's first column (Shift+Tab to the prior row's last), posting the
// row left; at the last row it wraps to the row's first column, adding none.
TEST_F(DBCtrlsTest, TabInTheDataGridGoesOnToTheNextRowPastTheLastColumn) {
    struct Row {
        int recNo, column;  // where the grid stands
        const char* key;
        int toRecNo, toColumn;
    };
    // Record numbers start at 1 and columns at 0, so Tab from 1/2 goes to 2/0. The first row
    // mirrors the last: Shift+Tab from its first column has no prior row and wraps to its own
    // column 2.
    const Row rows[] = {
        {1, 0, "Tab", 1, 1},       {1, 1, "Tab", 1, 2},       {1, 2, "Tab", 2, 0},
        {2, 0, "Shift+Tab", 1, 2}, {1, 0, "Shift+Tab", 1, 2}, {3, 2, "Tab", 3, 0},
    };
    TFormDriver d(*form);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.recNo) + "/" + std::to_string(r.column) + " " + r.key);
        d.Focus("DBGrid1");
        // Placed after the focus is set, so the position the key starts from is the one the row
        // asks for.
        form->Q_Titulo.SetRecNo(r.recNo);
        form->DBGrid1->SetSelectedIndex(r.column);
        d.Key(r.key);
        EXPECT_EQ(form->Q_Titulo.RecNo(), r.toRecNo);
        EXPECT_EQ(form->DBGrid1->SelectedIndex(), r.toColumn);
        EXPECT_EQ(form->Q_Titulo.RecordCount(), 3);
        EXPECT_EQ(form->ActiveControl(), form->DBGrid1);
    }
    // a name typed in the first row's last text column is posted as Tab leaves the row
    form->Q_Titulo.SetRecNo(1);
    d.TypeInCell("DBGrid1", "NOME", "DELTA");
    EXPECT_EQ(form->Q_Titulo.State(), db::dsEdit);
    // The first Tab moves from NOME to the check column of the same row. The second crosses to row
    // 2 and posts the edit on the way.
    d.Key("Tab");
    d.Key("Tab");
    EXPECT_EQ(form->Q_Titulo.RecNo(), 2);
    EXPECT_EQ(form->Q_Titulo.State(), db::dsBrowse);
    form->Q_Titulo.SetRecNo(1);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "DELTA");
}

TEST_F(DBCtrlsTest, GridLeavingAnUntouchedInsertedRowDropsIt) {
    struct Row {
        const char* typed;  // into the new row's first cell
        int rows;
    };
    const Row rows[] = {{"", 3}, {"T-4", 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        TFormDriver d(*form);
        d.Focus("DBGrid1");
        // Inserted with the grid focused. Leaving the grid drops the row if nothing was typed, so
        // the count stays 3 and the second case starts from the same three records.
        form->Q_Titulo.Insert();
        d.Type(r.typed);
        d.Focus("E_Nome");
        // The typed row may still be open after the grid is left, so it is posted here if needed.
        // Posting in another state is avoided.
        if (form->Q_Titulo.State() == db::dsInsert) form->Q_Titulo.Post();
        EXPECT_EQ(form->Q_Titulo.RecordCount(), r.rows);
    }
}

TEST_F(DBCtrlsTest, DrawColumnCellPaintsWithTheCanvas) {
    TDBGrid& g = *form->DBGrid1;
    g.OnDrawColumnCell = [&g](TObject*, const TRect& rect, int dataCol, TColumn& column, TGridDrawState state) {
        // Returning without drawing leaves the cell with the grid's default look.
        if (column.Field()->DataSet()->FieldByName("NOME").AsString() != "BETA") return;
        g.Canvas().Brush.Color = clRed;
        g.Canvas().Font.Style = fsBold;
        // Canvas settings take effect when something is drawn with them. The selected cell skips
        // this call and so keeps clWindow, although the brush was set to red.
        if (!(state & gdSelected)) g.DefaultDrawColumnCell(rect, dataCol, column, state);
    };
    struct Row {
        int recNo;
        int column;
        TColor color;
        TFontStyles style;
    };
    const Row rows[] = {
        {1, 1, clWindow, 0},          // not BETA: the default drawing
        {2, 1, clRed, fsBold},        // BETA, drawn again by the handler
        {2, 0, clWindow, 0},          // the selected cell: colours set but nothing drawn
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.recNo) + "/" + std::to_string(r.column));
        // The selected column stays 0, which is why column 0 of row 2 is the selected cell and
        // column 1 is not.
        form->Q_Titulo.SetRecNo(r.recNo);
        TCellStyle st = g.CellStyle(r.column);
        EXPECT_EQ(st.Color, r.color);
        EXPECT_EQ(st.FontStyle, r.style);
    }
}

TEST_F(DBCtrlsTest, GridSuiteEditorValidatesBeforeWriting) {
    auto& e = form->Bind<TcxDBTextEdit>("cxNome", "NOME");
    e.Loaded();
    std::vector<std::string> changed;
    // Runs before the field is written and can do two things: refuse the value with a message, or
    // replace it through the reference, as "gama" becomes "GAMA" here.
    e.Properties.OnValidate = [](TObject*, rtl::Variant& value, std::string& error, bool& refuse) {
        if (value.AsString() == "X") {
            refuse = true;
            error = "Nome inválido";
        } else {
            value = rtl::Variant(rtl::UpperCase(value.AsString()));
        }
    };
    e.Properties.OnEditValueChanged = [&](TObject*) {
        // Logs the field instead of the editor's text, which shows that the event comes after the
        // write. The refused "X" must leave no entry.
        changed.push_back(form->Q_Titulo.FieldByName("NOME").AsString());
    };
    script.Message("Nome inválido");
    TInteractionScope scope(script);
    TFormDriver d(*form);
    d.SetText("cxNome", "X");
    d.Key("Tab");
    EXPECT_EQ(form->ActiveControl(), &e);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "ALFA");
    d.SetText("cxNome", "gama");
    d.Key("Tab");
    EXPECT_NE(form->ActiveControl(), &e);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "GAMA");
    EXPECT_EQ(changed, std::vector<std::string>{"GAMA"});  // once, after the write
    script.Verify();
}

TEST_F(DBCtrlsTest, LookupComboDropsDownAndClosesUpAroundTheChoice) {
    std::vector<std::string> events;
    form->LC_Banco->OnDropDown = [&](TObject*) { events.push_back("dropdown"); };
    form->LC_Banco->OnCloseUp = [&](TObject*) {
        // Reads the field at close-up: it already holds 237, so a handler may use the new key
        // there.
        events.push_back("closeup " + form->Q_Titulo.FieldByName("CODIGO_BANCO").AsString());
    };
    TFormDriver d(*form);
    d.ChooseRow("LC_Banco", 2);
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown", "closeup 237"}));
}

TEST_F(DBCtrlsTest, ControlGridShowsThePanelOfTheChosenRecord) {
    auto& grid = CreateControl<TDBCtrlGrid>(*form, "DBCtrlGrid1", form);
    grid.SetDataSource(&form->DS_Titulo);
    grid.AllowInsert = false;
    // The grid is the parent, so this edit is part of its panel and shows the record chosen in the
    // grid.
    auto& valor = CreateControl<TDBEdit>(*form, "DBEdit1", &grid);
    valor.SetDataSource(&form->DS_Titulo);
    valor.SetDataField("NOME");
    TFormDriver d(*form);
    d.ChooseRow("DBCtrlGrid1", 3);
    EXPECT_EQ(valor.Text(), "GAMA");
    EXPECT_EQ(grid.GetProperty("Row"), "3");
    d.Key("Up");
    EXPECT_EQ(valor.Text(), "BETA");
    d.SetText("DBEdit1", "BETA 2");
    d.Focus("DBCtrlGrid1");
    // Moving down from record 2 stores the text typed in the panel. The cursor is then on GAMA, so
    // the test goes back to record 2 to see "BETA 2".
    d.Key("Down");
    EXPECT_EQ(form->Q_Titulo.FieldByName("NOME").AsString(), "GAMA");
    form->Q_Titulo.SetRecNo(2);
    EXPECT_EQ(valor.Text(), "BETA 2");
}

TEST_F(DBCtrlsTest, GridMouseUpAndCheckColumnEditorEvents) {
    std::vector<std::string> events;
    form->DBGrid1->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int, int) {
        events.push_back(std::string(button == mbLeft ? "left" : "other") + " up on row " +
                         std::to_string(form->Q_Titulo.RecNo()));
    };
    form->DBGrid1->Columns(2).Properties.OnEditValueChanged = [&](TObject*) {
        events.push_back("changed " + form->Q_Titulo.FieldByName("APROVADO").AsString());
    };
    TFormDriver d(*form);
    d.ChooseRow("DBGrid1", 2);
    // A click on the check column toggles it: T-2 starts with "S" and becomes "N". The event reads
    // the new value from the field, and this call adds no second mouse-up entry.
    form->DBGrid1->CellClick(2);
    EXPECT_EQ(events, (std::vector<std::string>{"left up on row 2", "changed N"}));
}

TEST_F(DBCtrlsTest, GridEditorTakesTheFieldsEditMask) {
    form->Q_Titulo.FieldByName("NUMERO_TITULO").SetEditMask("000-0;1;_");
    script.Message("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações");
    TInteractionScope scope(script);
    TFormDriver d(*form);
    d.Focus("DBGrid1");
    // The mask takes digits, so the x is dropped and 1 and 2 fill the first places: "12_-_".
    d.Type("1x2");
    EXPECT_EQ(form->DBGrid1->EditorText(), "12_-_");
    d.Key("Enter");  // the next column would take the incomplete value
    EXPECT_EQ(form->DBGrid1->SelectedIndex(), 0);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NUMERO_TITULO").AsString(), "T-1");
    // The refused Enter kept the editor open with its text, so these digits fill the remaining
    // places and give "123-4", with the hyphen supplied by the mask.
    d.Type("34");
    d.Key("Enter");
    EXPECT_EQ(form->DBGrid1->SelectedIndex(), 1);
    EXPECT_EQ(form->Q_Titulo.FieldByName("NUMERO_TITULO").AsString(), "123-4");
    script.Verify();
}

}  // namespace

namespace {

// An amount typed plainly ("1200"), then entered again: the edit shows it
// with its edit format ("1.200,00") and, left unchanged, writes nothing
// back, so no formatted text has to read back as a number.
TEST_F(DBCtrlsTest, AFormattedAmountEnteredAndLeftUnchangedIsNotWrittenBack) {
    TFormDriver d(*form);
    auto& valor = form->Bind<TDBEdit>("E_ValorTexto", "VALOR");
    form->Q_Titulo.FieldByName("VALOR").SetDisplayFormat("#,##0.00");
    form->Q_Titulo.FieldByName("VALOR").SetEditFormat("#,##0.00");
    d.SetText("E_ValorTexto", "1200");
    d.Focus("E_Nome");
    // Leaving the edit wrote the field but did not post the record, so the amount is entered again
    // during the same edit.
    ASSERT_EQ(form->Q_Titulo.State(), db::dsEdit);
    EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), 1200);
    d.Focus("E_ValorTexto");
    EXPECT_EQ(valor.Text(), "1.200,00");
    // Leaves the edit with the formatted text untouched; the field must still hold 1200 after the
    // post.
    d.Focus("E_Nome");
    form->Q_Titulo.Post();
    EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), 1200);

    // The counterpart: text that was changed is written on exit, so the protection above does not
    // block real input. "1500,50" is stored as 1500.5.
    d.SetText("E_ValorTexto", "1500,50");
    d.Focus("E_Nome");
    form->Q_Titulo.Post();
    EXPECT_DOUBLE_EQ(form->Q_Titulo.FieldByName("VALOR").AsFloat(), 1500.5);
}

}  // namespace
