#pragma once
// Fields of a dataset: one typed view on one column of the current record.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

namespace db {

class TDataSet;
class TField;
struct TCell;

// Text of a field for display (displayText true) or editing; the handler
// writes it into text, which it receives empty.
using TFieldGetTextEvent = std::function<void(TField& sender, std::string& text, bool displayText)>;

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftMemo,
    ftGraphic,
};
using enum TFieldType;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
using enum TFieldKind;

// What the generated insert/update/delete statements may do with a field.
enum TProviderFlag : unsigned {
    pfInUpdate = 1,  // written by INSERT and UPDATE
    pfInWhere = 2,   // compared with its old value in the WHERE of UPDATE/DELETE
    pfInKey = 4,     // part of the record key
    pfHidden = 8,
};
using TProviderFlags = unsigned;

class TField {
public:
    TField(std::string fieldName, TFieldType type, int size = 0);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    // Characters a string field holds (0: no limit); longer texts are cut.
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
    bool Calculated() const { return fieldKind_ != fkData; }
    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; }  // position in the dataset's Fields

    // Label shown as a column caption; the field name when unset.
    std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(std::string v) { displayLabel_ = std::move(v); }
    // Number or date mask used by DisplayText (FormatFloat / FormatDateTime).
    // Changed while the dataset is open (an AfterOpen handler, say), the
    // controls showing the field take the new text at once.
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string v);
    // Number mask of the text an editor shows (Text). Unset, an editor shows
    // the plain number: the text it writes back must read as one.
    const std::string& EditFormat() const { return editFormat_; }
    void SetEditFormat(std::string v);
    // Mask of the controls that edit the field ("99/99/0000;1;_"); the field
    // itself stores what they write.
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string v) { editMask_ = std::move(v); }
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TProviderFlags ProviderFlags() const { return providerFlags_; }
    void SetProviderFlags(TProviderFlags v) { providerFlags_ = v; }
    // Column of the update table when it differs from the field name.
    const std::string& Origin() const { return origin_; }
    void SetOrigin(std::string v) { origin_ = std::move(v); }

    // Value of the active record (edit buffer while editing). Null reads as
    // 0, "" or false through the typed getters.
    rtl::Variant Value() const;
    bool IsNull() const;
    virtual std::string AsString() const;
    virtual double AsFloat() const;
    virtual int AsInteger() const;
    virtual int64_t AsLargeInt() const;
    virtual rtl::TDateTime AsDateTime() const;
    virtual bool AsBoolean() const;
    rtl::Currency AsCurrency() const;
    rtl::Variant AsVariant() const { return Value(); }
    // The value as shown in a grid: OnGetText when set, else DisplayFormat applied.
    std::string DisplayText() const;
    // The value as an editor shows it: OnGetText when set, else EditText.
    std::string Text() const;
    TFieldGetTextEvent OnGetText;
    // Any value of this field (another row's, say) as DisplayText shows it.
    virtual std::string FormatValue(const rtl::Variant& v) const;
    // The active value as an editor shows it without OnGetText: AsString,
    // or a number field's EditFormat.
    virtual std::string EditText() const { return AsString(); }

    // Setters need the dataset in edit, insert or calc state; they convert to
    // the field's type and raise EConvertError naming the value.
    void SetValue(const rtl::Variant& v);
    void SetAsVariant(const rtl::Variant& v) { SetValue(v); }
    virtual void SetAsString(const std::string& v);
    void SetAsFloat(double v) { SetValue(rtl::Variant(v)); }
    void SetAsInteger(int v) { SetValue(rtl::Variant(v)); }
    void SetAsLargeInt(int64_t v) { SetValue(rtl::Variant(v)); }
    void SetAsDateTime(rtl::TDateTime v) { SetValue(rtl::Variant::FromDate(v)); }
    void SetAsBoolean(bool v) { SetValue(rtl::Variant(v)); }
    void SetAsCurrency(rtl::Currency v) { SetValue(rtl::Variant(v)); }
    void Clear() { SetValue(rtl::Variant::Null()); }

    // Value as read from the database (or as of the last CommitUpdates) and
    // the value being written; equal outside edits.
    rtl::Variant OldValue() const;
    rtl::Variant NewValue() const { return Value(); }

    // Converts a value to what this field stores (raises EConvertError).
    virtual rtl::Variant Coerce(const rtl::Variant& v) const;

protected:
    // The active record's value without a copy.
    const rtl::Variant& Ref() const;
    // The active value for a getter: the record's own Variant, or one made
    // for the call from the value as read, which the record then need not keep.
    class Reading {
    public:
        explicit Reading(const TField& field);
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        const rtl::Variant& operator*() const { return *value_; }

    private:
        rtl::Variant made_;
        const rtl::Variant* value_;
    };
    // The active value as read, while the record keeps no Variant of it.
    const TCell* Cell() const;
    // The getters' way through a Variant, apart from the cell's short way.
    [[gnu::noinline]] double FloatOfValue() const;
    [[gnu::noinline]] std::string StringOfValue() const;
    [[gnu::noinline]] int64_t LargeIntOfValue() const;
    // A property that changes the text shown: the open dataset's controls redraw.
    void PropertyChanged();

private:
    friend class TDataSet;
    friend class TFields;
    std::string fieldName_;
    TFieldType dataType_;
    int size_;
    TFieldKind fieldKind_ = fkData;
    TDataSet* dataSet_ = nullptr;
    int index_ = -1;
    int slot_ = -1;  // position of the value in a record
    bool persistent_ = false;  // defined in code; survives Close
    std::string displayLabel_;
    std::string displayFormat_;
    std::string editFormat_;
    std::string editMask_;
    int displayWidth_ = 0;
    bool visible_ = true;
    bool required_ = false;
    bool readOnly_ = false;
    TProviderFlags providerFlags_ = pfInUpdate | pfInWhere;
    std::string origin_;
};

class TStringField : public TField {
public:
    explicit TStringField(std::string name, int size = 0) : TField(std::move(name), ftString, size) {}
    // The text read as a whole number: "2,5" raises EConvertError.
    int AsInteger() const override;
    int64_t AsLargeInt() const override;
    rtl::Variant Coerce(const rtl::Variant& v) const override;
};

// Whole numbers. A value with a fraction is rounded as the platform's Round
// does (half to even: 2.5 -> 2, 3.5 -> 4); DisplayFormat and EditFormat are
// FormatFloat masks ("#,##0" shows 1234567 as "1.234.567").
class TIntegerField : public TField {
public:
    explicit TIntegerField(std::string name, TFieldType type = ftInteger) : TField(std::move(name), type) {}
    std::string FormatValue(const rtl::Variant& v) const override;
    std::string EditText() const override;
    rtl::Variant Coerce(const rtl::Variant& v) const override;
};
using TSmallintField = TIntegerField;

class TLargeintField : public TIntegerField {
public:
    explicit TLargeintField(std::string name) : TIntegerField(std::move(name), ftLargeint) {}
};

class TFloatField : public TField {
public:
    explicit TFloatField(std::string name, TFieldType type = ftFloat) : TField(std::move(name), type) {}
    // Rounded half to even, as the platform's Round (2.5 -> 2, 3.5 -> 4).
    int AsInteger() const override;
    int64_t AsLargeInt() const override;
    // Without a mask: the shortest text, or for a currency field the amount
    // in the settings' currency ("R$ 1.234,50"; "1234,50" to edit).
    std::string FormatValue(const rtl::Variant& v) const override;
    std::string EditText() const override;
    rtl::Variant Coerce(const rtl::Variant& v) const override;

private:
    std::string Formatted(double d, bool display) const;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(std::string name) : TFloatField(std::move(name), ftCurrency) {}
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(std::string name) : TField(std::move(name), ftBoolean) {}
    rtl::Variant Coerce(const rtl::Variant& v) const override;
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(std::string name, TFieldType type = ftDateTime) : TField(std::move(name), type) {}
    std::string AsString() const override;
    std::string FormatValue(const rtl::Variant& v) const override;
    rtl::Variant Coerce(const rtl::Variant& v) const override;
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(std::string name) : TDateTimeField(std::move(name), ftDate) {}
};

// Binary content; Modified tells whether it was assigned since the record
// was read, posted or cancelled.
class TBlobField : public TField {
public:
    explicit TBlobField(std::string name, TFieldType type = ftBlob) : TField(std::move(name), type) {}
    bool Modified() const;
    void SetModified(bool v);
    rtl::Blob AsBytes() const;
    void SetAsBytes(rtl::Blob bytes) { SetValue(rtl::Variant::FromBlob(std::move(bytes))); }
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    rtl::Variant Coerce(const rtl::Variant& v) const override;
};

class TMemoField : public TBlobField {
public:
    explicit TMemoField(std::string name) : TBlobField(std::move(name), ftMemo) {}
    rtl::Variant Coerce(const rtl::Variant& v) const override;
};

class TGraphicField : public TBlobField {
public:
    explicit TGraphicField(std::string name) : TBlobField(std::move(name), ftGraphic) {}
};

// Builds the field class that suits a type.
std::unique_ptr<TField> CreateField(const std::string& name, TFieldType type, int size = 0);
const char* FieldTypeName(TFieldType type);

// The fields of a dataset in order; owns them.
class TFields {
public:
    int Count() const { return static_cast<int>(fields_.size()); }
    TField& operator[](int index) const;  // raises on a bad index
    TField* FindField(const std::string& name) const;  // case-insensitive, nullptr when absent
    int IndexOf(const std::string& name) const;
    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }

private:
    friend class TDataSet;
    std::vector<std::unique_ptr<TField>> fields_;
};

}  // namespace db
