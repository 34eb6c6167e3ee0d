/*
 * Ties controls to dataset fields in both directions. Dataset events reach
 * TFieldDataLink::DataEvent, which has the control reload through OnDataChange. A user's change
 * goes the other way: Edit() must succeed first, Modified() marks the change, and UpdateRecord()
 * stores it through OnUpdateData when the control is left or the dataset asks. The link's
 * modified_ flag stands for input not yet stored, and updating_ keeps a write in progress from
 * coming back as a reload. The functions at the top hold the conversions between field values and
 * checked states or buttons.
 */
#include "platform/ui/DBCtrls.h"

#include <sstream>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace ui {
namespace {

// Splits at semicolons and keeps spaces. The result has at least one entry even for an empty list,
// which lets StoreFieldChecked call front() without a test.
std::vector<std::string> SplitValues(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ';')) out.push_back(item);
    if (out.empty()) out.push_back(std::string());
    return out;
}

// Case is ignored, so "s" is found in "S;Y". An empty value matches an empty list.
bool InValues(const std::string& value, const std::string& list) {
    for (const auto& v : SplitValues(list))
        if (rtl::SameText(v, value)) return true;
    return false;
}

}  // namespace

void StoreFieldText(db::TField& field, const std::string& text) {
    // The text the field itself shows ("1.520,30" under its display format)
    // is its value already: storing it back changes nothing.
    if (!text.empty() && !field.IsNull() && text == field.DisplayText()) return;
    // Empty text makes the field null rather than storing an empty string.
    if (text.empty()) field.Clear();
    else field.SetAsString(text);
}

// Judges one character without its position: "1-2" passes for an integer field, and the whole text
// is judged only when it is stored. Types not listed, dates among them, take every character.
bool FieldAcceptsChar(const db::TField& field, char32_t ch) {
    const bool digitOrSign = (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-';
    switch (field.DataType()) {
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint: return digitOrSign;
        case db::ftFloat:
        case db::ftCurrency:
            return digitOrSign || ch == static_cast<char32_t>(rtl::FormatSettings().DecimalSeparator) || ch == U'E' ||
                   ch == U'e';
        default: return true;
    }
}

// A Boolean field answers for itself and valueChecked is not consulted. Null counts as unchecked
// here; TDBCheckBox tests for it beforehand to show it grayed.
bool FieldChecked(const db::TField& field, const std::string& valueChecked) {
    if (field.IsNull()) return false;
    if (field.DataType() == db::TFieldType::ftBoolean) return field.AsBoolean();
    return InValues(field.AsString(), valueChecked);
}

void StoreFieldChecked(db::TField& field, bool checked, const std::string& valueChecked,
                       const std::string& valueUnchecked) {
    if (field.DataType() == db::TFieldType::ftBoolean) field.SetAsBoolean(checked);
    else field.SetAsString(SplitValues(checked ? valueChecked : valueUnchecked).front());
}

int FieldButtonIndex(const db::TField* field, const rtl::TStringList& values, const rtl::TStringList& captions) {
    if (!field || field->IsNull()) return -1;
    const std::string v = field->AsString();
    // One value in the list is enough to put the captions out of use. The match is exact in case,
    // unlike that of the check boxes: values 1 and 2 with the field at 2 give index 1.
    const rtl::TStringList& list = values.Count() > 0 ? values : captions;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == v) return i;
    return -1;
}

// The reverse of FieldButtonIndex, with the same choice of list. A button beyond a short value
// list gives empty text and does not fall back on its caption: with two values, index 2 is empty.
std::string ButtonValue(int index, const rtl::TStringList& values, const rtl::TStringList& captions) {
    if (index < 0) return {};
    if (values.Count() > 0) return index < values.Count() ? values[index] : std::string();
    return index < captions.Count() ? captions[index] : std::string();
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const std::string& name) {
    fieldName_ = name;
    // Pending input belonged to the former field, so it is dropped before the control loads the
    // new one.
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

// The field is looked up by name on each call and not kept, so a closed dataset gives null instead
// of an old pointer. Callers must test the result.
db::TField* TFieldDataLink::Field() const {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.empty()) return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::Editing() const {
    db::TDataSet* ds = DataSet();
    return ds && (ds->State() == db::dsEdit || ds->State() == db::dsInsert);
}

bool TFieldDataLink::CanModify() const {
    db::TField* f = Field();
    return !readOnly_ && f && !f->ReadOnly() && !f->Calculated() && f->DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
    if (CanModify() && DataSource() && !Editing()) DataSource()->Edit();
    // Asked again because the source may have left the dataset browsing. Callers change the
    // control only when this is true, so a refused edit leaves the shown value alone.
    return CanModify() && Editing();
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

// Does nothing for a control that was not changed, so merely passing through it does not write the
// field. The updating_ test also stops a store that is triggered from within the store itself.
void TFieldDataLink::UpdateRecord() {
    if (!modified_ || updating_) return;
    updating_ = true;
    try {
        if (OnUpdateData) OnUpdateData();
    } catch (...) {
        // Only updating_ is lowered; modified_ stays set, so the next exit or post tries the same
        // input again.
        updating_ = false;
        throw;  // the value stays typed and the control keeps the focus
    }
    updating_ = false;
    modified_ = false;
}

void TFieldDataLink::DataEvent(db::TDataEvent event, db::TField* field) {
    switch (event) {
        case db::deUpdateRecord: UpdateRecord(); break;
        case db::deFieldChange:
            // Our own write comes back as a field change: nothing to reload.
            if (updating_ || (field && field != Field())) break;
            // A change made elsewhere wins over what was typed. A null field stands for a change
            // that may concern any field.
            modified_ = false;
            if (OnDataChange) OnDataChange();
            break;
        case db::deUpdateState:
            if (OnStateChange) OnStateChange();
            // Leaving the edit state, by post or cancel, drops pending input and shows the field
            // again. Entering it reloads nothing, so a control that has just called Edit() keeps
            // its content.
            if (!Editing()) {
                modified_ = false;
                if (OnDataChange) OnDataChange();
            }
            break;
        case db::deRecordChange:
        case db::deDataSetChange:
        case db::deDataSetScroll:
            // Input still pending at this point is discarded, not stored; storing it is the work
            // of deUpdateRecord.
            modified_ = false;
            if (OnDataChange) OnDataChange();
            break;
        case db::deFieldFormatChange:
            // the text shown again; what the user typed and did not write stays
            if (modified_ || (field && field != Field())) break;
            if (OnDataChange) OnDataChange();
            break;
        case db::deCheckBrowseMode: break;
    }
}

void TDataBinding::SetDataSource(db::TDataSource* source) {
    link_.SetDataSource(source);
    // Clears the pending mark and reloads, so nothing typed for the former source can be written
    // to the new one.
    link_.Reset();
}

void TDataBinding::SetDataField(const std::string& name) { link_.SetFieldName(name); }

// ---- TDBEdit ----

void TDBEdit::Load() {
    db::TField* f = link_.Field();
    // The field's mask is the edit's; while focused the edit shows the value
    // to type over, otherwise the value as displayed.
    SetEditMask(f ? f->EditMask() : std::string());
    // The text follows the mask because a masked edit lays its text into the mask it has at that
    // moment.
    SetText(!f ? std::string() : Focused() ? f->Text() : f->DisplayText());
    // Comes last: putting the field's text in the edit is not a change by the user.
    SetModified(false);
}

void TDBEdit::DoEnter() {
    // Runs before the entry event, so its handler sees the text to type over. Input left from a
    // store that failed is kept.
    if (!link_.IsModified()) LoadFromField();
    TDBEditOf<TCustomMaskEdit>::DoEnter();
}

void TDBEdit::WndKillFocus() {
    TDBEditOf<TCustomMaskEdit>::WndKillFocus();
    if (!link_.IsModified()) LoadFromField();
}

void TDBEdit::KeyPress(char32_t& key) {
    // The event comes first, so a handler can turn a point into the decimal comma before the field
    // judges the character. A key it sets to 0 passes both tests below untouched.
    TDBEditOf<TCustomMaskEdit>::KeyPress(key);
    // Control characters such as Backspace (8) are not field content and skip the filter.
    if (key >= 32) {
        if (db::TField* f = link_.Field(); f && !FieldAcceptsChar(*f, key)) {
            Application().Beep();
            key = 0;
            return;
        }
    }
    // Esc gives the field's value back.
    if (key == 27 && link_.IsModified()) {
        link_.Reset();
        SelectAll();
        // Swallowed, so that this Esc only undoes the typing and does nothing further; an Esc with
        // nothing pending passes on.
        key = 0;
    }
}

// ---- TDBText ----

TDBText::TDBText() {
    // Display only: with no OnUpdateData bound, nothing is ever written from here.
    link_.OnDataChange = [this] {
        db::TField* f = link_.Field();
        SetCaption(f ? f->DisplayText() : std::string());
    };
}

void TDBText::GetProperties(TPropertyList& list) const {
    TLabel::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBCheckBox ----

TDBCheckBox::TDBCheckBox() {
    link_.OnDataChange = [this] { LoadFromField(); };
    link_.OnUpdateData = [this] { StoreToField(); };
}

// The grayed case must be tested first because FieldChecked answers false for null. With S for
// checked and N for unchecked, X shows grayed; a Boolean is grayed only when null, and without a
// field the box is unchecked.
void TDBCheckBox::LoadFromField() {
    db::TField* f = link_.Field();
    // A null, or a value that is neither checked nor unchecked, shows grayed.
    TCheckBoxState s = TCheckBoxState::cbUnchecked;
    if (f && (f->IsNull() || (f->DataType() != db::TFieldType::ftBoolean && !InValues(f->AsString(), ValueChecked) &&
                              !InValues(f->AsString(), ValueUnchecked))))
        s = TCheckBoxState::cbGrayed;
    else if (f && FieldChecked(*f, ValueChecked))
        s = TCheckBoxState::cbChecked;
    loading_ = true;
    SetState(s);
    loading_ = false;
}

void TDBCheckBox::StoreToField() {
    db::TField* f = link_.Field();
    if (!f) return;
    // Grayed is stored as null, which LoadFromField shows as grayed again.
    if (State() == TCheckBoxState::cbGrayed) f->Clear();
    else StoreFieldChecked(*f, Checked(), ValueChecked, ValueUnchecked);
}

void TDBCheckBox::Toggle() {
    // Asked before the box changes, so a read-only field or a dataset that cannot be edited leaves
    // it as it was.
    if (!link_.Edit()) return;
    TCustomCheckBox::Toggle();
    link_.Modified();
}

void TDBCheckBox::DoExit() {
    // The value is stored before OnExit runs, so the handler reads the new field value. If storing
    // raises, OnExit does not run. The radio group and the combo box keep the same order.
    link_.UpdateRecord();
    TCustomCheckBox::DoExit();
}

void TDBCheckBox::GetProperties(TPropertyList& list) const {
    TCustomCheckBox::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBRadioGroup ----

TDBRadioGroup::TDBRadioGroup() {
    link_.OnDataChange = [this] { LoadFromField(); };
    link_.OnUpdateData = [this] { StoreToField(); };
}

std::string TDBRadioGroup::Value() const { return ButtonValue(ItemIndex(), Values, Items()); }

void TDBRadioGroup::LoadFromField() { SetItemIndex(FieldButtonIndex(link_.Field(), Values, Items())); }

void TDBRadioGroup::StoreToField() {
    // With no button chosen Value() is empty, so the field is cleared.
    if (db::TField* f = link_.Field()) StoreFieldText(*f, Value());
}

void TDBRadioGroup::UserSelect(int index) {
    if (!ItemEnabled(index) || !link_.Edit()) return;
    SetItemIndex(index);
    link_.Modified();
}

void TDBRadioGroup::DoExit() {
    link_.UpdateRecord();
    TCustomRadioGroup::DoExit();
}

void TDBRadioGroup::GetProperties(TPropertyList& list) const {
    TCustomRadioGroup::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBComboBox ----

TDBComboBox::TDBComboBox() {
    link_.OnDataChange = [this] {
        db::TField* f = link_.Field();
        std::string v = f ? f->Text() : std::string();
        int index = -1;
        for (int i = 0; i < Items().Count(); ++i)
            if (Items()[i] == v) index = i;
        // The search runs to the end, so of several equal items the last is chosen.
        if (index >= 0) SetItemIndex(index);
        else {
            SetItemIndex(-1);
            // Only a combo with free typing can show a value outside its list; in the other styles
            // such a value shows as no choice. The text is set after the index is cleared, so that
            // it is what remains.
            if (Style == TComboBoxStyle::csDropDown) TControl::SetText(v);
        }
    };
    link_.OnUpdateData = [this] {
        if (db::TField* f = link_.Field()) StoreFieldText(*f, Text());
    };
}

void TDBComboBox::UserSelect(int index) {
    if (!link_.Edit()) return;
    TCustomComboBox::UserSelect(index);
    link_.Modified();
}

void TDBComboBox::WndChar(char32_t ch) {
    // Printable characters and Backspace (8) alter the text and need the dataset in edit. Other
    // control characters pass through without starting one.
    if (ch >= 32 || ch == 8) {
        if (!link_.Edit()) return;
        TCustomComboBox::WndChar(ch);
        link_.Modified();
        return;
    }
    TCustomComboBox::WndChar(ch);
}

void TDBComboBox::DoExit() {
    link_.UpdateRecord();
    TCustomComboBox::DoExit();
}

void TDBComboBox::GetProperties(TPropertyList& list) const {
    TCustomComboBox::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBLookupComboBox ----

TDBLookupComboBox::TDBLookupComboBox() {
    SetTabStop(true);
    SetColor(clWindow);
    link_.OnDataChange = [this] { LoadFromField(); };
    // What is stored is the key; the text in the control is only its translation by LookupText.
    link_.OnUpdateData = [this] {
        if (db::TField* f = link_.Field()) f->SetValue(keyValue_);
    };
}

// Gives the list's text for a key, or the key field itself when ListField is empty. An empty key
// or a closed or absent list gives empty text, so the control shows blank while keyValue_ keeps
// the key.
std::string TDBLookupComboBox::LookupText(const rtl::Variant& key) const {
    if (key.IsNullOrEmpty() || !ListSource || !ListSource->DataSet() || !ListSource->DataSet()->Active())
        return {};
    db::TDataSet& list = *ListSource->DataSet();
    rtl::Variant text = list.Lookup(KeyField, {key}, ListField.empty() ? KeyField : ListField);
    return text.AsString();
}

void TDBLookupComboBox::LoadFromField() {
    db::TField* f = link_.Field();
    keyValue_ = f ? f->Value() : rtl::Variant::Null();
    SetText(LookupText(keyValue_));
}

// Changes the control alone; the field is written only by ChooseRow.
void TDBLookupComboBox::SetKeyValue(const rtl::Variant& key) {
    keyValue_ = key;
    SetText(LookupText(key));
}

int TDBLookupComboBox::ChooserRowCount() const {
    if (!ListSource || !ListSource->DataSet() || !ListSource->DataSet()->Active()) return 0;
    return ListSource->DataSet()->RecordCount();
}

void TDBLookupComboBox::ChooseRow(int row) {
    // Rows count from 1. Without an open list the row count is 0 and every row raises, so
    // ListSource can be used below without a test.
    if (row < 1 || row > ChooserRowCount())
        throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + Name());
    // Without a data source the control works unbound and merely keeps the key. With one, a
    // refused edit returns before the list is moved.
    if (DataSource() && !link_.Edit()) return;
    db::TDataSet& list = *ListSource->DataSet();
    list.SetRecNo(row);
    SetKeyValue(list.FieldByName(KeyField).Value());
    // The choice goes to the field at once, as the original does.
    if (link_.Field()) {
        // Needed first, since UpdateRecord skips a link that is not marked as modified.
        link_.Modified();
        link_.UpdateRecord();
    }
    // Comes last, so that OnClick already finds the key in the field.
    Click();
}

void TDBLookupComboBox::WndKeyDown(Word key, TShiftState) {
    int rows = ChooserRowCount();
    if (rows == 0) return;
    int current = 0;
    // Locate also moves the list to the key's row. A null or unknown key leaves current at 0, so
    // Down chooses row 1 and Up does nothing; with 3 rows and the third current, Down does
    // nothing.
    if (!keyValue_.IsNullOrEmpty() && ListSource->DataSet()->Locate(KeyField, keyValue_))
        current = ListSource->DataSet()->RecNo();
    if (key == VK_DOWN && current < rows) ChooseRow(current + 1);
    else if (key == VK_UP && current > 1) ChooseRow(current - 1);
}

void TDBLookupComboBox::GetProperties(TPropertyList& list) const {
    TCustomControl::GetProperties(list);
    list.push_back({"Text", Text()});
    list.push_back({"DataField", DataField()});
    list.push_back({"KeyValue", keyValue_.AsString()});
}

// ---- grid-suite editors ----

void TcxDBCheckBox::Load() {
    db::TField* f = link_.Field();
    // There is no grayed state here: a null, an unknown value and a missing field all show
    // unchecked.
    SetChecked(f && FieldChecked(*f, ValueChecked));
}

void TcxDBCheckBox::Store() {
    if (db::TField* f = link_.Field()) StoreFieldChecked(*f, Checked(), ValueChecked, ValueUnchecked);
}

void TcxDBRadioGroup::Load() { SetItemIndex(FieldButtonIndex(link_.Field(), Values, Items())); }

void TcxDBRadioGroup::Store() {
    db::TField* f = link_.Field();
    if (!f) return;
    // Having no button chosen is what makes the field null. A chosen button's value is stored as
    // it is, even when empty, whereas TDBRadioGroup clears the field for empty text.
    if (ItemIndex() < 0) f->Clear();
    else f->SetAsString(ButtonValue(ItemIndex(), Values, Items()));
}

// ---- TDBNavigator ----

TDBNavigator::TDBNavigator() = default;
TDBNavigator::~TDBNavigator() = default;

// Moving, inserting, deleting and refreshing wait until the edit is posted or cancelled. On the
// first record while browsing, First and Prior are off and Next stays on unless the end is
// reached. Insert does not need an existing record, but Delete and Edit do.
bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
    db::TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active() || !Enabled()) return false;
    const bool editing = ds->State() == db::dsEdit || ds->State() == db::dsInsert;
    const bool canModify = ds->CanModify();
    switch (button) {
        case TNavigateBtn::nbFirst:
        case TNavigateBtn::nbPrior: return !editing && !ds->Bof();
        case TNavigateBtn::nbNext:
        case TNavigateBtn::nbLast: return !editing && !ds->Eof();
        case TNavigateBtn::nbInsert: return canModify && !editing;
        case TNavigateBtn::nbDelete: return canModify && !editing && !ds->IsEmpty();
        case TNavigateBtn::nbEdit: return canModify && !editing && !ds->IsEmpty();
        case TNavigateBtn::nbPost:
        case TNavigateBtn::nbCancel: return editing;
        case TNavigateBtn::nbRefresh: return !editing;
    }
    return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    db::TDataSet* ds = link_.DataSet();
    // The same rules hold for a call from code: a button that would be disabled does nothing and
    // raises no OnClick.
    if (!ButtonEnabled(button) || !ds) return;
    switch (button) {
        case TNavigateBtn::nbFirst: ds->First(); break;
        case TNavigateBtn::nbPrior: ds->Prior(); break;
        case TNavigateBtn::nbNext: ds->Next(); break;
        case TNavigateBtn::nbLast: ds->Last(); break;
        case TNavigateBtn::nbInsert: ds->Insert(); break;
        case TNavigateBtn::nbDelete:
            // Anything but OK leaves at once, so a refused deletion does not reach OnClick either.
            if (ConfirmDelete && MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) return;
            ds->Delete();
            break;
        case TNavigateBtn::nbEdit: ds->Edit(); break;
        case TNavigateBtn::nbPost: ds->Post(); break;
        case TNavigateBtn::nbCancel: ds->Cancel(); break;
        case TNavigateBtn::nbRefresh: ds->Refresh(); break;
    }
    // Runs after the dataset has done its work; if that raises, the event is skipped.
    if (OnClick) OnClick(this, button);
}

}  // namespace ui
