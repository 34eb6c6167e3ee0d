#pragma once
// Data-aware controls: each follows one field of the dataset behind a data
// source. Typing (or a click) puts the dataset into edit; the control writes
// its value to the field when it loses the focus or when the dataset posts.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

// The link between one control and one field.
class TFieldDataLink : public db::TDataLink {
public:
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    // The field of the dataset, or null (no dataset, closed, or no such field).
    db::TField* Field() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // The dataset is in edit or insert state.
    bool Editing() const;
    // Whether the field may be changed: a field, not read-only, dataset modifiable.
    bool CanModify() const;
    // Puts the dataset into edit (when the data source allows); true when editing.
    bool Edit();
    // The control's value differs from the field's.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Reloads the control from the field, dropping what was typed.
    void Reset();
    // Writes a modified value to the field.
    void UpdateRecord();

    std::function<void()> OnDataChange;    // load the control from the field
    std::function<void()> OnUpdateData;    // store the control's value into the field
    std::function<void()> OnStateChange;   // editing state or activity changed

    void DataEvent(db::TDataEvent event, db::TField* field) override;

private:
    std::string fieldName_;
    bool readOnly_ = false;
    bool modified_ = false;
    bool updating_ = false;
};

// What every data-aware control offers: DataSource, DataField, Field.
class TDataBinding {
public:
    virtual ~TDataBinding() = default;
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source);
    const std::string& DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name);
    db::TField* Field() const { return link_.Field(); }
    TFieldDataLink& DataLink() { return link_; }

protected:
    TFieldDataLink link_;
};

// Field helpers shared by the edits, check boxes and radio groups of both suites.
// An empty text clears the field (a null), as the original edits do.
void StoreFieldText(db::TField& field, const std::string& text);
// Whether a character typed into an edit may go into the field (numbers take
// digits, signs and their separators; other fields any character).
bool FieldAcceptsChar(const db::TField& field, char32_t ch);
// Whether the field holds one of the ";"-separated checked values (or true).
bool FieldChecked(const db::TField& field, const std::string& valueChecked);
void StoreFieldChecked(db::TField& field, bool checked, const std::string& valueChecked,
                       const std::string& valueUnchecked);
// The button whose stored value (or caption, when values is empty) the field holds; -1 for none.
int FieldButtonIndex(const db::TField* field, const rtl::TStringList& values, const rtl::TStringList& captions);
std::string ButtonValue(int index, const rtl::TStringList& values, const rtl::TStringList& captions);

// An edit of either suite bound to a field: typing starts the edit of the
// dataset (EditCanModify), the exit and the dataset's post write the text,
// once the edit has validated it. Text set in code while the dataset is
// being edited is written too. A string field's size limits the typing
// when the edit has no MaxLength of its own.
template <class Base>
class TDBEditOf : public Base, public TDataBinding {
public:
    TDBEditOf() {
        link_.OnDataChange = [this] { LoadFromField(); };
        link_.OnUpdateData = [this] {
            this->ValidateEdit();
            Store();
            if constexpr (std::is_base_of_v<TcxCustomEdit, Base>) this->EditValueCommitted();
        };
    }
    void SetReadOnly(bool v) override {
        Base::SetReadOnly(v);
        link_.SetReadOnly(v);
    }
    void Loaded() override { link_.Reset(); }
    void DoExit() override {
        // A value the edit or the field refuses raises here and the focus stays.
        link_.UpdateRecord();
        Base::DoExit();
    }
    void GetProperties(TPropertyList& list) const override {
        Base::GetProperties(list);
        list.push_back({"DataField", link_.FieldName()});
    }

protected:
    // The field's text put into the edit: not a change of the user's, so
    // nothing to write back (a formatted text would not even read back).
    void LoadFromField() {
        struct Loading {
            bool& flag;
            ~Loading() { flag = false; }
        } loading{loading_};
        loading_ = true;
        TakeFieldSize();
        Load();
    }
    bool EditCanModify() override { return !Base::ReadOnly() && link_.Edit(); }
    void UserEdited() override {
        Base::UserEdited();
        link_.Modified();
    }
    void TextChanged() override {
        Base::TextChanged();
        if (!loading_ && link_.Editing()) link_.Modified();
    }
    void TakeFieldSize() {
        db::TField* f = link_.Field();
        if (!f || f->DataType() != db::ftString || f->Size() <= 0) return;
        if constexpr (std::is_base_of_v<TCustomEdit, Base>) {
            if (this->MaxLength() == 0) this->SetMaxLength(f->Size());
        } else {
            if (this->MaxLength == 0) this->MaxLength = f->Size();
        }
    }
    virtual void Load() {
        db::TField* f = link_.Field();
        this->SetText(f ? f->AsString() : std::string());
    }
    virtual void Store() {
        if (db::TField* f = link_.Field()) StoreFieldText(*f, this->FieldText());
    }

private:
    bool loading_ = false;  // the text comes from the field
};

// Date edits: a blank text is a null date.
template <class Base>
class TDBDateEditOf : public TDBEditOf<Base> {
protected:
    void Load() override {
        db::TField* f = this->link_.Field();
        this->SetDate(f && !f->IsNull() ? f->AsDateTime() : 0);
    }
    void Store() override {
        db::TField* f = this->link_.Field();
        if (!f) return;
        if (this->IsEmpty()) f->Clear();
        else f->SetAsDateTime(this->Date());  // a text that is no date raises here
    }
};

// Calculator edits: a blank text is a null number.
template <class Base>
class TDBCalcEditOf : public TDBEditOf<Base> {
protected:
    void Load() override {
        db::TField* f = this->link_.Field();
        if (!f || f->IsNull()) this->SetText(std::string());
        else this->SetValue(f->AsFloat());
    }
    void Store() override {
        db::TField* f = this->link_.Field();
        if (!f) return;
        if (rtl::Trim(this->Text()).empty()) f->Clear();
        else f->SetAsFloat(this->Value());
    }
};

// Takes the field's edit mask; shows the field's text (OnGetText) while
// focused and its display text otherwise.
class TDBEdit : public TDBEditOf<TCustomMaskEdit> {
public:
    void DoEnter() override;
    // Left, with its value written: the field's display text again ("1.234,56").
    void WndKillFocus() override;
    // Characters the field cannot hold (a letter in a number) are refused
    // with a beep; Esc gives the field's value back.
    void KeyPress(char32_t& key) override;

protected:
    void Load() override;
};

class TDBMemo : public TDBEditOf<TCustomMemo> {};
// Formatted text in the original; plain text here.
class TDBRichEdit : public TDBEditOf<TCustomMemo> {};

// A label showing a field as displayed.
class TDBText : public TLabel, public TDataBinding {
public:
    TDBText();
    void Loaded() override { link_.Reset(); }
    void GetProperties(TPropertyList& list) const override;
};

// ValueChecked and ValueUnchecked may list several values separated by ";";
// the first one is written.
class TDBCheckBox : public TCustomCheckBox, public TDataBinding {
public:
    TDBCheckBox();
    void Loaded() override { link_.Reset(); }
    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool v) { link_.SetReadOnly(v); }
    void Toggle() override;
    void DoExit() override;
    void GetProperties(TPropertyList& list) const override;

private:
    void LoadFromField();
    void StoreToField();
    bool loading_ = false;
};

// Values holds the stored value of each button; when empty the captions are stored.
class TDBRadioGroup : public TCustomRadioGroup, public TDataBinding {
public:
    TDBRadioGroup();
    void Loaded() override { link_.Reset(); }
    rtl::TStringList Values;
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool v) { link_.SetReadOnly(v); }
    // The stored value of the chosen button ("" when none).
    std::string Value() const;
    void UserSelect(int index) override;
    void DoExit() override;
    void GetProperties(TPropertyList& list) const override;

private:
    void LoadFromField();
    void StoreToField();
};

class TDBComboBox : public TCustomComboBox, public TDataBinding {
public:
    TDBComboBox();
    void Loaded() override { link_.Reset(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool v) { link_.SetReadOnly(v); }
    void UserSelect(int index) override;
    void WndChar(char32_t ch) override;
    void DoExit() override;
    void GetProperties(TPropertyList& list) const override;
};

// Shows ListField of the row of ListSource whose KeyField equals the field;
// choosing a row writes its key into the field at once.
class TDBLookupComboBox : public TCustomControl, public TDataBinding, public TRowChooser {
public:
    TDBLookupComboBox();
    void Loaded() override { link_.Reset(); }
    db::TDataSource* ListSource = nullptr;
    std::string KeyField;
    std::string ListField;
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool v) { link_.SetReadOnly(v); }
    rtl::Variant KeyValue() const { return keyValue_; }
    void SetKeyValue(const rtl::Variant& key);
    // The list opening and closing under a user's mouse.
    void DropDown() {
        if (OnDropDown) OnDropDown(this);
    }
    void CloseUp() {
        if (OnCloseUp) OnCloseUp(this);
    }
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    int ChooserRowCount() const override;
    void ChooseRow(int row) override;
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;

private:
    void LoadFromField();
    std::string LookupText(const rtl::Variant& key) const;
    rtl::Variant keyValue_;
};

class TDBDateEdit : public TDBDateEditOf<TCustomDateEdit> {};
class TDBCalcEdit : public TDBCalcEditOf<TCustomCalcEdit> {};

// ---- grid-suite data-aware editors ----

// The suite's editors keep their binding in DataBinding; the same link here.
class TcxDBTextEdit : public TDBEditOf<TcxTextEdit> {};
class TcxDBMaskEdit : public TDBEditOf<TcxMaskEdit> {};
class TcxDBMemo : public TDBEditOf<TcxMemo> {};
class TcxDBSpinEdit : public TDBEditOf<TcxSpinEdit> {};
class TcxDBDateEdit : public TDBDateEditOf<TcxDateEdit> {};
class TcxDBCalcEdit : public TDBCalcEditOf<TcxCalcEdit> {};

class TcxDBCheckBox : public TDBEditOf<TcxCheckBox> {
public:
    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";

protected:
    void Load() override;
    void Store() override;
};

class TcxDBRadioGroup : public TDBEditOf<TcxRadioGroup> {
public:
    rtl::TStringList Values;  // stored value per button; captions when empty

protected:
    void Load() override;
    void Store() override;
};

// ---- navigator ----

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

class TDBNavigator : public TCustomPanel {
public:
    TDBNavigator();
    ~TDBNavigator() override;
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    bool ConfirmDelete = true;
    // Whether a button can act now (dataset open, state, position).
    bool ButtonEnabled(TNavigateBtn button) const;
    // A click on a button; delete asks "Delete record?" first when ConfirmDelete.
    void BtnClick(TNavigateBtn button);
    std::function<void(TObject* Sender, TNavigateBtn Button)> OnClick;

private:
    struct Link : db::TDataLink {
        void DataEvent(db::TDataEvent, db::TField*) override {}
    } link_;
};

}  // namespace ui
