/*
 * Turns the values of a dataset's active record into typed reads, display texts and checked
 * writes. The fields keep no value themselves: a getter asks the dataset first for the raw cell as
 * read and, when there is none, for the record's Variant slot. Writes go through SetValue, which
 * lets the field class convert the value in Coerce before the dataset stores it, so a rejected
 * value raises and leaves the record as it was. Texts come from OnGetText when set, else from
 * FormatValue for display and EditText for editing. CreateField picks the class for a column type,
 * and TFields looks fields up by position or name.
 */
#include "platform/db/Fields.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/db/DataSet.h"
#include "platform/db/Names.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// Being noreturn, it may end a function that has to return a value, as the catch blocks of the
// Coerce methods do.
[[noreturn]] void BadValue(const TField& f, const std::string& text, const char* what) {
    throw rtl::EConvertError("'" + text + "' não é " + what + " para o campo '" + f.FieldName() + "'");
}

// The whole number a text holds (blanks around it allowed).
int64_t WholeNumber(const TField& f, const rtl::Variant& v) {
    int64_t n;
    if (!rtl::TryStrToInt(rtl::Trim(v.AsString()), n)) BadValue(f, v.AsString(), "um valor inteiro válido");
    return n;
}

// d rounded to a whole number; v is the value it came from (the field's own
// when null), read for the error's text only.
int64_t Rounded(const TField& f, double d, const rtl::Variant* v = nullptr) {
    // The negated test also rejects NaN, for which every comparison is false. The limit lies just
    // under 2^63 (about 9.223e18), so the cast below cannot overflow.
    if (!(std::fabs(d) <= 9.2e18)) BadValue(f, (v ? *v : f.Value()).AsString(), "um valor inteiro válido");
    return static_cast<int64_t>(std::nearbyint(d));  // the default rounding mode: half to even
}

// n (the number the field holds) as an Integer, whose range is 32 bits.
int Narrowed(const TField& f, int64_t n) {
    // 3000000000 fits the int64_t but not an int, so it raises here instead of wrapping to a
    // negative number.
    if (n < INT32_MIN || n > INT32_MAX) BadValue(f, f.Value().AsString(), "um valor inteiro válido");
    return static_cast<int>(n);
}

}  // namespace

TField::TField(std::string fieldName, TFieldType type, int size)
    : fieldName_(std::move(fieldName)), dataType_(type), size_(size) {}

// A field without a dataset reads as null. The null is static because the caller gets a reference
// that must outlive the call.
const rtl::Variant& TField::Ref() const {
    static const rtl::Variant null = rtl::Variant::Null();
    return dataSet_ ? dataSet_->FieldSlot(*this) : null;
}

const TCell* TField::Cell() const { return dataSet_ ? dataSet_->FieldCell(*this) : nullptr; }

// Either converts the raw cell into made_ or points at the record's slot. value_ may thus point
// into this object, which is why it cannot be copied, and a reference taken from it must not
// outlive the Reading.
TField::Reading::Reading(const TField& field) {
    if (const TCell* c = field.Cell()) {
        made_ = c->ToVariant();
        value_ = &made_;
    } else {
        value_ = &field.Ref();
    }
}

rtl::Variant TField::Value() const {
    if (const TCell* c = Cell()) return c->ToVariant();
    return Ref();
}

bool TField::IsNull() const {
    // The cell's kind answers this without building a Variant.
    if (const TCell* c = Cell()) return c->kind == TCell::Kind::Null;
    return Ref().IsNullOrEmpty();
}

rtl::Variant TField::OldValue() const {
    if (!dataSet_) return rtl::Variant::Null();
    return dataSet_->OldFieldSlot(*this);
}

std::string TField::AsString() const {
    // The length comes from the cell, so the bytes need no terminator and a zero byte inside the
    // text is kept. Cells of other kinds get their text through a Variant.
    if (const TCell* c = Cell(); c && c->kind == TCell::Kind::Text) return std::string(c->bytes, c->size);
    return StringOfValue();
}

std::string TField::StringOfValue() const {
    const Reading v(*this);
    return (*v).AsString();
}

// Numbers and dates come straight from the cell. A text cell falls through to FloatOfValue, where
// the Variant does the conversion.
double TField::AsFloat() const {
    if (const TCell* c = Cell()) {
        // a number as read needs no Variant
        if (c->kind == TCell::Kind::Float || c->kind == TCell::Kind::Date) return c->number;
        if (c->kind == TCell::Kind::Integer) return static_cast<double>(c->integer);
        if (c->kind == TCell::Kind::Null) return 0.0;
    }
    return FloatOfValue();
}

double TField::FloatOfValue() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? 0.0 : v.AsFloat();
}

int TField::AsInteger() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? 0 : v.AsInteger();
}

int64_t TField::AsLargeInt() const {
    // Only an integer cell is taken directly; a null or any other kind goes through
    // LargeIntOfValue, which gives 0 for null.
    if (const TCell* c = Cell(); c && c->kind == TCell::Kind::Integer) return c->integer;
    return LargeIntOfValue();
}

int64_t TField::LargeIntOfValue() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? 0 : v.AsInt64();
}

rtl::TDateTime TField::AsDateTime() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? 0.0 : v.AsDateTime();
}

bool TField::AsBoolean() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? false : v.AsBoolean();
}

rtl::Currency TField::AsCurrency() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? rtl::Currency() : v.AsCurrency();
}

std::string TField::FormatValue(const rtl::Variant& v) const {
    if (v.IsNullOrEmpty()) return "";
    // Binary content shows as its type name in parentheses, such as "(Blob)" or "(Graphic)",
    // instead of raw bytes.
    if (v.Type() == rtl::VarType::Blob) return std::string("(").append(FieldTypeName(DataType())).append(")");
    return v.AsString();
}

std::string TField::DisplayText() const {
    if (!OnGetText) {
        const Reading v(*this);
        return FormatValue(*v);
    }
    std::string text;
    // The handler replaces FormatValue altogether, so a text it leaves empty shows as empty. It
    // may read the sender's AsString or Value, but calling DisplayText on the sender would run the
    // handler again without end.
    OnGetText(const_cast<TField&>(*this), text, true);
    return text;
}

std::string TField::Text() const {
    if (!OnGetText) return EditText();
    std::string text;
    OnGetText(const_cast<TField&>(*this), text, false);
    return text;
}

void TField::SetValue(const rtl::Variant& v) {
    if (!dataSet_) throw rtl::EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    // Null skips Coerce, so a field of any type can be cleared without its conversion being asked
    // to accept null.
    dataSet_->SetFieldSlot(*this, v.IsNullOrEmpty() ? rtl::Variant::Null() : Coerce(v));
}

void TField::SetAsString(const std::string& v) {
    // An empty text is a null value, as the database stores it.
    SetValue(v.empty() ? rtl::Variant::Null() : rtl::Variant(v));
}

rtl::Variant TField::Coerce(const rtl::Variant& v) const { return v; }

void TField::SetDisplayFormat(std::string v) {
    // Setting the same mask again stops here and causes no redraw.
    if (v == displayFormat_) return;
    displayFormat_ = std::move(v);
    PropertyChanged();
}

void TField::SetEditFormat(std::string v) {
    if (v == editFormat_) return;
    editFormat_ = std::move(v);
    PropertyChanged();
}

void TField::PropertyChanged() {
    if (dataSet_) dataSet_->FieldFormatChanged(*this);
}

rtl::Variant TStringField::Coerce(const rtl::Variant& v) const {
    // Length and Copy count characters from 1: with Size 5, "ABCDEFG" is stored as "ABCDE". A Size
    // of 0 turns the cut off.
    std::string text = v.AsString();
    // The field keeps at most Size characters, as the column does; the rest is cut.
    if (Size() > 0 && rtl::Length(text) > Size()) return rtl::Variant(rtl::Copy(text, 1, Size()));
    if (v.IsString()) return v;
    return rtl::Variant(std::move(text));
}

// Text is parsed strictly, not rounded: " 42 " gives 42, while text that is not a whole number
// raises. Null gives 0 before any parsing.
int64_t TStringField::AsLargeInt() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    return v.IsNullOrEmpty() ? 0 : WholeNumber(*this, v);
}

int TStringField::AsInteger() const { return Narrowed(*this, AsLargeInt()); }

std::string TIntegerField::FormatValue(const rtl::Variant& v) const {
    if (v.IsNullOrEmpty() || DisplayFormat().empty()) return TField::FormatValue(v);
    // The mask formatter takes a double, so whole numbers beyond 2^53 may lose their last digits
    // when a mask is set.
    return rtl::FormatFloat(DisplayFormat(), static_cast<double>(v.AsInt64()));
}

std::string TIntegerField::EditText() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    if (v.IsNullOrEmpty() || EditFormat().empty()) return AsString();
    return rtl::FormatFloat(EditFormat(), static_cast<double>(v.AsInt64()));
}

// Ordinals are kept as they are, floating values are rounded half to even (2.5 becomes 2) and text
// must hold a whole number. Other types use the Variant's own conversion, whose error is replaced
// by one naming the field.
rtl::Variant TIntegerField::Coerce(const rtl::Variant& v) const {
    if (v.IsOrdinal()) return v;
    if (v.Type() == rtl::VarType::Double || v.Type() == rtl::VarType::Single)
        return rtl::Variant(Rounded(*this, v.AsFloat(), &v));
    if (v.IsString()) return rtl::Variant(WholeNumber(*this, v));
    try {
        return rtl::Variant(v.AsInt64());
    } catch (const rtl::EConvertError&) {
        BadValue(*this, v.AsString(), "um valor inteiro válido");
    }
}

rtl::Variant TFloatField::Coerce(const rtl::Variant& v) const {
    if (v.Type() == rtl::VarType::Double) return v;
    if (v.IsString()) {
        double d;
        // Blanks around the number are trimmed for parsing, but the error quotes the text as it
        // was given.
        if (!rtl::TryStrToFloat(rtl::Trim(v.AsString()), d)) BadValue(*this, v.AsString(), "um valor de ponto flutuante válido");
        return rtl::Variant(d);
    }
    try {
        return rtl::Variant(v.AsFloat());
    } catch (const rtl::EConvertError&) {
        BadValue(*this, v.AsString(), "um valor de ponto flutuante válido");
    }
}

int64_t TFloatField::AsLargeInt() const { return Rounded(*this, AsFloat()); }

// Rounds first, then checks the range: 2147483647.4 becomes 2147483647 and passes, while
// 2147483647.6 becomes 2147483648 and raises.
int TFloatField::AsInteger() const { return Narrowed(*this, AsLargeInt()); }

std::string TFloatField::Formatted(double d, bool display) const {
    const std::string& mask = display ? DisplayFormat() : EditFormat();
    // A mask wins over the currency rule. Without one, a currency is shown with CurrToStrF but
    // edited with two plain decimals, as an editor's text must read back as a number.
    if (!mask.empty()) return rtl::FormatFloat(mask, d);
    if (DataType() != ftCurrency) return rtl::FloatToStr(d);
    return display ? rtl::CurrToStrF(d) : rtl::FormatFloat("0.00", d);
}

std::string TFloatField::FormatValue(const rtl::Variant& v) const {
    if (v.IsNullOrEmpty()) return "";
    // Formats the value passed in, not the active one, so the text of another row can be made
    // without moving the record.
    return Formatted(v.AsFloat(), true);
}

std::string TFloatField::EditText() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    if (v.IsNullOrEmpty()) return "";
    return Formatted(v.AsFloat(), false);
}

rtl::Variant TBooleanField::Coerce(const rtl::Variant& v) const {
    try {
        return rtl::Variant(v.AsBoolean());
    } catch (const rtl::EConvertError&) {
        BadValue(*this, v.AsString(), "um valor lógico válido");
    }
}

rtl::Variant TDateTimeField::Coerce(const rtl::Variant& v) const {
    if (v.IsDate()) return v;
    if (v.IsString()) {
        rtl::TDateTime d;
        std::string text = rtl::Trim(v.AsString());
        if (rtl::TryStrToDate(text, d)) return rtl::Variant::FromDate(d);
        // Text that is no date ends here, so the conversion below sees only values that are
        // neither dates nor text.
        BadValue(*this, v.AsString(), "uma data válida");
    }
    try {
        return rtl::Variant::FromDate(v.AsDateTime());
    } catch (const rtl::EConvertError&) {
        BadValue(*this, v.AsString(), "uma data válida");
    }
}

namespace {

// A date without time shows as a date only.
std::string DateText(TFieldType type, rtl::TDateTime d) {
    // The whole part of a TDateTime counts days and the fraction is the time: 45000.0 shows the
    // date only, 45000.75 adds 18:00. A date-time at exactly midnight therefore shows no time.
    if (type == ftDate || d == std::floor(d)) return rtl::DateToStr(d);
    return rtl::DateTimeToStr(d);
}

}  // namespace

std::string TDateTimeField::AsString() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    // DisplayFormat is left out here, so the inherited EditText gives an editor the plain date,
    // not the masked one.
    return v.IsNullOrEmpty() ? "" : DateText(DataType(), v.AsDateTime());
}

std::string TDateTimeField::FormatValue(const rtl::Variant& v) const {
    if (v.IsNullOrEmpty()) return "";
    rtl::TDateTime d = v.AsDateTime();
    return DisplayFormat().empty() ? DateText(DataType(), d) : rtl::FormatDateTime(DisplayFormat(), d);
}

// The flag lives in the dataset. Without one, the field reads as unmodified and SetModified does
// nothing.
bool TBlobField::Modified() const { return DataSet() && DataSet()->BlobModified(*this); }

void TBlobField::SetModified(bool v) {
    if (DataSet()) DataSet()->SetBlobModified(*this, v);
}

// Null gives no bytes, and a value held as text gives the bytes of that text unchanged.
rtl::Blob TBlobField::AsBytes() const {
    const Reading read(*this);
    const rtl::Variant& v = *read;
    if (v.IsNullOrEmpty()) return {};
    if (v.Type() == rtl::VarType::Blob) return v.AsBlob();
    std::string s = v.AsString();
    return rtl::Blob(s.begin(), s.end());
}

void TBlobField::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::Exception("Cannot open file \"" + path + "\"");
    // The whole file is read into memory before the field is assigned, in binary mode so that line
    // ends are not translated.
    rtl::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetAsBytes(std::move(bytes));
}

void TBlobField::SaveToFile(const std::string& path) const {
    // An existing file is emptied on opening, before the value is read; a null field leaves it
    // with zero bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::Exception("Cannot create file \"" + path + "\"");
    rtl::Blob bytes = AsBytes();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw rtl::Exception("Cannot write file \"" + path + "\"");
}

rtl::Variant TBlobField::Coerce(const rtl::Variant& v) const {
    if (v.Type() == rtl::VarType::Blob) return v;
    std::string s = v.AsString();
    return rtl::Variant::FromBlob(rtl::Blob(s.begin(), s.end()));
}

// The reverse of the blob conversion: bytes become text one for one, with no change of encoding,
// so a memo stores text even when assigned through SetAsBytes.
rtl::Variant TMemoField::Coerce(const rtl::Variant& v) const {
    if (v.Type() == rtl::VarType::Blob) {
        const rtl::Blob& b = v.AsBlob();
        return rtl::Variant(std::string(b.begin(), b.end()));
    }
    return rtl::Variant(v.AsString());
}

// Size reaches only string and unknown fields. A new type needs a case here and in FieldTypeName,
// or it ends up as a plain TField that stores values unconverted.
std::unique_ptr<TField> CreateField(const std::string& name, TFieldType type, int size) {
    switch (type) {
        case ftString: return std::make_unique<TStringField>(name, size);
        case ftSmallint:
        case ftInteger: return std::make_unique<TIntegerField>(name, type);
        case ftLargeint: return std::make_unique<TLargeintField>(name);
        case ftBoolean: return std::make_unique<TBooleanField>(name);
        case ftFloat: return std::make_unique<TFloatField>(name);
        case ftCurrency: return std::make_unique<TCurrencyField>(name);
        case ftDate: return std::make_unique<TDateField>(name);
        case ftTime:
        case ftDateTime: return std::make_unique<TDateTimeField>(name, type);
        case ftBlob: return std::make_unique<TBlobField>(name);
        case ftMemo: return std::make_unique<TMemoField>(name);
        case ftGraphic: return std::make_unique<TGraphicField>(name);
        case ftUnknown: break;
    }
    // A column whose type the database does not tell (all nulls, say).
    return std::make_unique<TField>(name, ftUnknown, size);
}

const char* FieldTypeName(TFieldType type) {
    switch (type) {
        case ftString: return "String";
        case ftSmallint: return "Smallint";
        case ftInteger: return "Integer";
        case ftLargeint: return "Largeint";
        case ftBoolean: return "Boolean";
        case ftFloat: return "Float";
        case ftCurrency: return "Currency";
        case ftDate: return "Date";
        case ftTime: return "Time";
        case ftDateTime: return "DateTime";
        case ftBlob: return "Blob";
        case ftMemo: return "Memo";
        case ftGraphic: return "Graphic";
        case ftUnknown: break;
    }
    return "Unknown";
}

TField& TFields::operator[](int index) const {
    // Raises for -1 too, so an IndexOf result that found nothing cannot be used as an index
    // unnoticed.
    if (index < 0 || index >= Count())
        throw rtl::EDatabaseError("Field index out of range: " + std::to_string(index));
    return *fields_[index];
}

// Searches in field order; if two fields share a name, the first one is found.
int TFields::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameName(fields_[i]->FieldName(), name)) return i;
    return -1;
}

TField* TFields::FindField(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : fields_[i].get();
}

}  // namespace db
