#include "platform/ui/DBCtrls.h"

#include <sstream>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace ui {
namespace {

std::vector<std::string> SplitValues(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ';')) out.push_back(item);
    if (out.empty()) out.push_back(std::string());
    return out;
}

bool InValues(const std::string& value, const std::string& list) {
    for (const auto& v : SplitValues(list))
        if (rtl::SameText(v, value)) return true;
    return false;
}

// An empty text clears the field (a null), as the original edits do.
void StoreText(db::TField& field, const std::string& text) {
    if (text.empty()) field.Clear();
    else field.SetAsString(text);
}

}  // namespace

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const std::string& name) {
    fieldName_ = name;
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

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
    return CanModify() && Editing();
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UpdateRecord() {
    if (!modified_ || updating_) return;
    updating_ = true;
    try {
        if (OnUpdateData) OnUpdateData();
    } catch (...) {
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
            modified_ = false;
            if (OnDataChange) OnDataChange();
            break;
        case db::deUpdateState:
            if (OnStateChange) OnStateChange();
            if (!Editing()) {
                modified_ = false;
                if (OnDataChange) OnDataChange();
            }
            break;
        case db::deRecordChange:
        case db::deDataSetChange:
        case db::deDataSetScroll:
            modified_ = false;
            if (OnDataChange) OnDataChange();
            break;
    }
}

void TDataBinding::SetDataSource(db::TDataSource* source) {
    link_.SetDataSource(source);
    link_.Reset();
}

void TDataBinding::SetDataField(const std::string& name) { link_.SetFieldName(name); }

// ---- TDBEdit ----

TDBEdit::TDBEdit() {
    link_.OnDataChange = [this] { LoadFromField(); };
    link_.OnUpdateData = [this] { StoreToField(); };
}

void TDBEdit::SetReadOnly(bool v) {
    TCustomMaskEdit::SetReadOnly(v);
    link_.SetReadOnly(v);
}

bool TDBEdit::EditCanModify() { return !ReadOnly() && link_.Edit(); }

void TDBEdit::LoadFromField() {
    db::TField* f = link_.Field();
    if (!f) {
        SetText(std::string());
        return;
    }
    // While focused the edit shows the value to type over; otherwise as displayed.
    SetText(Focused() ? f->AsString() : f->DisplayText());
    SetModified(false);
}

void TDBEdit::StoreToField() {
    if (db::TField* f = link_.Field()) StoreText(*f, Text());
}

void TDBEdit::DoEnter() {
    if (!link_.IsModified()) LoadFromField();
    TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
    link_.UpdateRecord();
    TCustomMaskEdit::DoExit();
}

void TDBEdit::KeyPress(char32_t& key) {
    TCustomMaskEdit::KeyPress(key);
    if (key == 27) {
        // Esc gives the field's value back.
        if (link_.IsModified()) {
            link_.Reset();
            SelectAll();
            key = 0;
        }
    }
}

void TDBEdit::GetProperties(TPropertyList& list) const {
    TCustomMaskEdit::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBMemo ----

TDBMemo::TDBMemo() {
    link_.OnDataChange = [this] {
        db::TField* f = link_.Field();
        SetText(f ? f->AsString() : std::string());
    };
    link_.OnUpdateData = [this] {
        if (db::TField* f = link_.Field()) StoreText(*f, Text());
    };
}

void TDBMemo::SetReadOnly(bool v) {
    TCustomMemo::SetReadOnly(v);
    link_.SetReadOnly(v);
}

bool TDBMemo::EditCanModify() { return !ReadOnly() && link_.Edit(); }

void TDBMemo::DoExit() {
    link_.UpdateRecord();
    TCustomMemo::DoExit();
}

void TDBMemo::GetProperties(TPropertyList& list) const {
    TCustomMemo::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBCheckBox ----

TDBCheckBox::TDBCheckBox() {
    link_.OnDataChange = [this] { LoadFromField(); };
    link_.OnUpdateData = [this] { StoreToField(); };
}

void TDBCheckBox::LoadFromField() {
    db::TField* f = link_.Field();
    TCheckBoxState s = TCheckBoxState::cbUnchecked;
    if (f && f->IsNull()) s = AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked;
    else if (f && f->DataType() == db::TFieldType::ftBoolean)
        s = f->AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    else if (f && InValues(f->AsString(), ValueChecked)) s = TCheckBoxState::cbChecked;
    else if (f && InValues(f->AsString(), ValueUnchecked)) s = TCheckBoxState::cbUnchecked;
    else if (f) s = AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked;
    loading_ = true;
    SetState(s);
    loading_ = false;
}

void TDBCheckBox::StoreToField() {
    db::TField* f = link_.Field();
    if (!f) return;
    if (State() == TCheckBoxState::cbGrayed) f->Clear();
    else if (f->DataType() == db::TFieldType::ftBoolean) f->SetAsBoolean(Checked());
    else f->SetAsString(SplitValues(Checked() ? ValueChecked : ValueUnchecked).front());
}

void TDBCheckBox::Toggle() {
    if (!link_.Edit()) return;
    TCustomCheckBox::Toggle();
    link_.Modified();
}

void TDBCheckBox::DoExit() {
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

std::string TDBRadioGroup::Value() const {
    int i = ItemIndex();
    if (i < 0) return {};
    if (Values.Count() > 0) return i < Values.Count() ? Values[i] : std::string();
    return Items()[i];
}

void TDBRadioGroup::LoadFromField() {
    db::TField* f = link_.Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const std::string v = f->AsString();
        const rtl::TStringList& list = Values.Count() > 0 ? Values : Items();
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] == v) {
                index = i;
                break;
            }
    }
    SetItemIndex(index);
}

void TDBRadioGroup::StoreToField() {
    if (db::TField* f = link_.Field()) StoreText(*f, Value());
}

void TDBRadioGroup::UserSelect(int index) {
    if (!link_.Edit()) return;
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
        std::string v = f ? f->AsString() : std::string();
        int index = -1;
        for (int i = 0; i < Items().Count(); ++i)
            if (Items()[i] == v) index = i;
        if (index >= 0) SetItemIndex(index);
        else {
            SetItemIndex(-1);
            if (Style == TComboBoxStyle::csDropDown) TControl::SetText(v);
        }
    };
    link_.OnUpdateData = [this] {
        if (db::TField* f = link_.Field()) StoreText(*f, Text());
    };
}

void TDBComboBox::UserSelect(int index) {
    if (!link_.Edit()) return;
    TCustomComboBox::UserSelect(index);
    link_.Modified();
}

void TDBComboBox::WndChar(char32_t ch) {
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
    link_.OnUpdateData = [this] {
        if (db::TField* f = link_.Field()) f->SetValue(keyValue_);
    };
}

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

void TDBLookupComboBox::SetKeyValue(const rtl::Variant& key) {
    keyValue_ = key;
    SetText(LookupText(key));
}

int TDBLookupComboBox::ChooserRowCount() const {
    if (!ListSource || !ListSource->DataSet() || !ListSource->DataSet()->Active()) return 0;
    return ListSource->DataSet()->RecordCount();
}

void TDBLookupComboBox::ChooseRow(int row) {
    if (row < 1 || row > ChooserRowCount())
        throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + Name());
    if (DataSource() && !link_.Edit()) return;
    db::TDataSet& list = *ListSource->DataSet();
    list.SetRecNo(row);
    SetKeyValue(list.FieldByName(KeyField).Value());
    // The choice goes to the field at once, as the original does.
    if (link_.Field()) {
        link_.Modified();
        link_.UpdateRecord();
    }
    Click();
}

void TDBLookupComboBox::WndKeyDown(Word key, TShiftState) {
    int rows = ChooserRowCount();
    if (rows == 0) return;
    int current = 0;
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

// ---- TDBDateEdit ----

TDBDateEdit::TDBDateEdit() {
    link_.OnDataChange = [this] {
        db::TField* f = link_.Field();
        SetDate(f && !f->IsNull() ? f->AsDateTime() : 0);
    };
    link_.OnUpdateData = [this] {
        db::TField* f = link_.Field();
        if (!f) return;
        if (IsEmpty()) f->Clear();
        else f->SetAsDateTime(Date());  // a text that is no date raises here and keeps the focus
    };
}

void TDBDateEdit::SetReadOnly(bool v) {
    TCustomDateEdit::SetReadOnly(v);
    link_.SetReadOnly(v);
}

bool TDBDateEdit::EditCanModify() { return !ReadOnly() && link_.Edit(); }

void TDBDateEdit::DoExit() {
    link_.UpdateRecord();
    TCustomDateEdit::DoExit();
}

void TDBDateEdit::GetProperties(TPropertyList& list) const {
    TCustomDateEdit::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- TDBCalcEdit ----

TDBCalcEdit::TDBCalcEdit() {
    link_.OnDataChange = [this] {
        db::TField* f = link_.Field();
        if (!f || f->IsNull()) SetText(std::string());
        else SetValue(f->AsFloat());
    };
    link_.OnUpdateData = [this] {
        db::TField* f = link_.Field();
        if (!f) return;
        if (rtl::Trim(Text()).empty()) f->Clear();
        else f->SetAsFloat(Value());
    };
}

void TDBCalcEdit::SetReadOnly(bool v) {
    TCustomCalcEdit::SetReadOnly(v);
    link_.SetReadOnly(v);
}

bool TDBCalcEdit::EditCanModify() { return !ReadOnly() && link_.Edit(); }

void TDBCalcEdit::DoExit() {
    link_.UpdateRecord();
    TCustomCalcEdit::DoExit();
}

void TDBCalcEdit::GetProperties(TPropertyList& list) const {
    TCustomCalcEdit::GetProperties(list);
    list.push_back({"DataField", DataField()});
}

// ---- grid-suite editors ----

void TcxDBDateEdit::Load() {
    db::TField* f = link_.Field();
    SetDate(f && !f->IsNull() ? f->AsDateTime() : 0);
}

void TcxDBDateEdit::Store() {
    db::TField* f = link_.Field();
    if (!f) return;
    if (rtl::Trim(Text()).empty()) f->Clear();
    else f->SetAsDateTime(Date());
}

void TcxDBCalcEdit::Load() {
    db::TField* f = link_.Field();
    if (!f || f->IsNull()) SetText(std::string());
    else SetValue(f->AsFloat());
}

void TcxDBCalcEdit::Store() {
    db::TField* f = link_.Field();
    if (!f) return;
    if (rtl::Trim(Text()).empty()) f->Clear();
    else f->SetAsFloat(Value());
}

void TcxDBCheckBox::Load() {
    db::TField* f = link_.Field();
    bool checked = false;
    if (f && !f->IsNull())
        checked = f->DataType() == db::TFieldType::ftBoolean ? f->AsBoolean() : InValues(f->AsString(), ValueChecked);
    SetChecked(checked);
}

void TcxDBCheckBox::Store() {
    db::TField* f = link_.Field();
    if (!f) return;
    if (f->DataType() == db::TFieldType::ftBoolean) f->SetAsBoolean(Checked());
    else f->SetAsString(SplitValues(Checked() ? ValueChecked : ValueUnchecked).front());
}

void TcxDBRadioGroup::Load() {
    db::TField* f = link_.Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const rtl::TStringList& list = Values.Count() > 0 ? Values : Items();
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] == f->AsString()) index = i;
    }
    SetItemIndex(index);
}

void TcxDBRadioGroup::Store() {
    db::TField* f = link_.Field();
    if (!f) return;
    int i = ItemIndex();
    if (i < 0) {
        f->Clear();
        return;
    }
    f->SetAsString(Values.Count() > 0 ? (i < Values.Count() ? Values[i] : std::string()) : Items()[i]);
}

// ---- TDBNavigator ----

TDBNavigator::TDBNavigator() = default;
TDBNavigator::~TDBNavigator() = default;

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
    if (!ButtonEnabled(button) || !ds) return;
    switch (button) {
        case TNavigateBtn::nbFirst: ds->First(); break;
        case TNavigateBtn::nbPrior: ds->Prior(); break;
        case TNavigateBtn::nbNext: ds->Next(); break;
        case TNavigateBtn::nbLast: ds->Last(); break;
        case TNavigateBtn::nbInsert: ds->Insert(); break;
        case TNavigateBtn::nbDelete:
            if (ConfirmDelete && MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) return;
            ds->Delete();
            break;
        case TNavigateBtn::nbEdit: ds->Edit(); break;
        case TNavigateBtn::nbPost: ds->Post(); break;
        case TNavigateBtn::nbCancel: ds->Cancel(); break;
        case TNavigateBtn::nbRefresh: ds->Refresh(); break;
    }
    if (OnClick) OnClick(this, button);
}

}  // namespace ui
