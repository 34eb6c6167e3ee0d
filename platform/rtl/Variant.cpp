/*
 * Keeps a dynamically typed value as a type tag plus one slot that matters for that tag: i_ for
 * ordinals, Boolean and Currency (raw ten-thousandths), d_ for Single, Double and Date, s_ for
 * text and b_ for bytes. Each conversion picks the slot by the tag, so a tag and its slot must be
 * set together. AsInteger narrows what AsInt64 gives, while AsCurrency, AsBoolean and AsDateTime
 * fall back on AsFloat for the types they don't treat themselves. What can't be converted ends in
 * CannotConvert, which throws EConvertError. Empty reads as zero, false or "", whereas Null is
 * refused by everything except AsString and ToDebugString.
 */
#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

const char* TypeName(VarType t) {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::SmallInt: return "SmallInt";
        case VarType::Integer: return "Integer";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::Currency: return "Currency";
        case VarType::Byte: return "Byte";
        case VarType::Date: return "Date";
        case VarType::String: return "String";
        case VarType::Boolean: return "Boolean";
        case VarType::Int64: return "Int64";
        case VarType::Blob: return "Blob";
    }
    // Reached only by a value outside the enum; with no default above, a compiler can warn when a
    // new VarType has no name here.
    return "?";
}

}  // namespace

Variant Variant::Make(VarType type, int64_t i, double d) {
    Variant v;
    v.type_ = type;
    v.i_ = i;
    v.d_ = d;
    return v;
}

Variant Variant::Null() { return Make(VarType::Null); }
Variant Variant::SmallInt(int16_t x) { return Make(VarType::SmallInt, x); }
Variant Variant::Byte(uint8_t x) { return Make(VarType::Byte, x); }
// The value goes into d_, so the integer slot is passed as 0; widening a float to double is exact.
Variant Variant::Single(float x) { return Make(VarType::Single, 0, x); }
Variant Variant::FromDate(TDateTime x) { return Make(VarType::Date, 0, x); }

Variant Variant::FromCurrency(Currency x) { return Variant(x); }

Variant Variant::FromBlob(Blob x) {
    Variant v = Make(VarType::Blob);
    v.b_ = std::move(x);
    return v;
}

Variant::Variant(int v) : type_(VarType::Integer), i_(v) {}
Variant::Variant(int64_t v) : type_(VarType::Int64), i_(v) {}
Variant::Variant(long long v) : type_(VarType::Int64), i_(static_cast<int64_t>(v)) {}
Variant::Variant(double v) : type_(VarType::Double), d_(v) {}
Variant::Variant(bool v) : type_(VarType::Boolean), i_(v ? 1 : 0) {}
// A null pointer becomes an empty String, not a Null variant. Without this overload a string
// literal would pick the bool constructor, since pointer to bool is a built-in conversion and
// std::string is not.
Variant::Variant(const char* v) : type_(VarType::String), s_(v ? v : "") {}
Variant::Variant(std::string v) : type_(VarType::String), s_(std::move(v)) {}
Variant::Variant(Currency v) : type_(VarType::Currency), i_(v.Raw()) {}

bool Variant::IsOrdinal() const {
    return type_ == VarType::SmallInt || type_ == VarType::Integer || type_ == VarType::Byte ||
           type_ == VarType::Int64;
}

// Currency counts as a float although its value sits in i_, so code that reads d_ must single it
// out first.
bool Variant::IsFloat() const {
    return type_ == VarType::Single || type_ == VarType::Double || type_ == VarType::Currency;
}

bool Variant::IsNumeric() const { return IsOrdinal() || IsFloat(); }

namespace {

// The text comes from ToDebugString, which handles every type without converting through here, so
// building the message can't recurse.
[[noreturn]] void CannotConvert(const Variant& v, const char* target) {
    throw EConvertError("Could not convert variant " + v.ToDebugString() + " into type " + target);
}

}  // namespace

int64_t Variant::AsInt64() const {
    if (IsOrdinal() || type_ == VarType::Boolean) return i_;
    switch (type_) {
        case VarType::Empty: return 0;
        // Integer division cuts toward zero, so half a unit is added on the side of the sign: raw
        // 25000 (2.5) gives 3 and raw -25000 gives -3.
        case VarType::Currency: return i_ >= 0 ? (i_ + 5000) / 10000 : (i_ - 5000) / 10000;
        case VarType::Single:
        case VarType::Double:
        case VarType::Date: {
            double r = RoundTo(d_, 0);
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too. The bound lies just below 2^63, which keeps the cast defined.
            if (!(r >= -9.2e18 && r <= 9.2e18)) CannotConvert(*this, "Int64");
            return static_cast<int64_t>(r);
        }
        case VarType::String: {
            int64_t n;
            // Whole numbers are parsed as integers first because a double holds 53 bits:
            // 9007199254740993 would come back as 9007199254740992. Other numeric text is rounded
            // to a whole number below.
            if (TryStrToInt(s_, n)) return n;
            double d;
            if (TryStrToFloat(s_, d) && std::fabs(d) <= 9.2e18) return static_cast<int64_t>(RoundTo(d, 0));
            CannotConvert(*this, "Int64");
        }
        default: CannotConvert(*this, "Int64");
    }
}

int Variant::AsInteger() const {
    int64_t v = AsInt64();
    // A value such as 3000000000 passes AsInt64 but is refused here instead of being cut to 32
    // bits.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) CannotConvert(*this, "Integer");
    return static_cast<int>(v);
}

double Variant::AsFloat() const {
    if (IsOrdinal() || type_ == VarType::Boolean) return static_cast<double>(i_);
    switch (type_) {
        case VarType::Empty: return 0;
        case VarType::Currency: return Currency::FromRaw(i_).ToDouble();
        case VarType::Single:
        case VarType::Double:
        case VarType::Date: return d_;
        case VarType::String: {
            double d;
            if (TryStrToFloat(s_, d)) return d;
            CannotConvert(*this, "Double");
        }
        default: CannotConvert(*this, "Double");
    }
}

Currency Variant::AsCurrency() const {
    if (type_ == VarType::Currency) return Currency::FromRaw(i_);
    if (IsOrdinal() || type_ == VarType::Boolean) {
        // Checked before multiplying, since signed overflow is undefined. The largest whole amount
        // that passes is 922337203685477.
        if (i_ > std::numeric_limits<int64_t>::max() / 10000 || i_ < std::numeric_limits<int64_t>::min() / 10000)
            CannotConvert(*this, "Currency");
        return Currency::FromRaw(i_ * 10000);
    }
    double d = AsFloat();
    // Floats, dates and numeric text arrive here. The bound times 10000 is 9.2e18, which still
    // fits an int64_t, and the negated test refuses NaN.
    if (!(std::fabs(d) < 9.2e14)) CannotConvert(*this, "Currency");
    return Currency::FromDouble(d);
}

bool Variant::AsBoolean() const {
    switch (type_) {
        case VarType::Empty: return false;
        case VarType::Boolean: return i_ != 0;
        case VarType::String: {
            // The words are tried first, in any case, then numeric text: "0" is false, "2" is
            // true, and text that is neither throws.
            if (SameText(s_, "true")) return true;
            if (SameText(s_, "false")) return false;
            double d;
            if (TryStrToFloat(s_, d)) return d != 0;
            CannotConvert(*this, "Boolean");
        }
        default:
            if (IsNumeric() || type_ == VarType::Date) return AsFloat() != 0;
            CannotConvert(*this, "Boolean");
    }
}

TDateTime Variant::AsDateTime() const {
    if (type_ == VarType::String) {
        TDateTime d;
        // Text goes to the date parser alone, not through AsFloat, so it has to read as a date.
        if (TryStrToDate(s_, d)) return d;
        CannotConvert(*this, "Date");
    }
    // Boolean is left out on purpose of the types accepted here: AsFloat would take it as 0 or 1,
    // but as a date it throws, like Null and Blob.
    if (type_ == VarType::Date || IsNumeric() || type_ == VarType::Empty) return AsFloat();
    CannotConvert(*this, "Date");
}

std::string Variant::AsString() const {
    switch (type_) {
        case VarType::Empty:
        case VarType::Null: return "";
        case VarType::String: return s_;
        case VarType::Boolean: return i_ ? "True" : "False";
        case VarType::Currency: return FloatToStr(Currency::FromRaw(i_).ToDouble());
        case VarType::Single: return FloatToStr(static_cast<double>(static_cast<float>(d_)));
        case VarType::Double: return FloatToStr(d_);
        case VarType::Date: return DateTimeToStr(d_);
        // The bytes are copied as they are, so the result may hold zeros or be no valid UTF-8.
        case VarType::Blob: return std::string(b_.begin(), b_.end());
        default: return IntToStr(i_);
    }
}

// Returns a reference into this variant, good only while the variant lives and is not assigned to.
const Blob& Variant::AsBlob() const {
    if (type_ != VarType::Blob) CannotConvert(*this, "Blob");
    return b_;
}

std::string Variant::ToDebugString() const {
    switch (type_) {
        case VarType::Empty:
        case VarType::Null: return TypeName(type_);
        // Quoting keeps an empty text, String(''), apart from Null and Empty in messages.
        case VarType::String: return std::string("String(") + QuotedStr(s_) + ")";
        case VarType::Blob: return "Blob(" + std::to_string(b_.size()) + " bytes)";
        default: return std::string(TypeName(type_)) + "(" + AsString() + ")";
    }
}

bool Variant::operator==(const Variant& o) const {
    if (IsNumeric() && o.IsNumeric()) {
        // Ordinals of different widths compare as integers, and two Currency values by their raw
        // amounts, both exact. Any other numeric pair meets as double, so Integer 1 equals Double
        // 1.0.
        if (IsOrdinal() && o.IsOrdinal()) return i_ == o.i_;
        if (type_ == VarType::Currency && o.type_ == VarType::Currency) return i_ == o.i_;
        return AsFloat() == o.AsFloat();
    }
    // From here the tags must match: Null differs from Empty, and Boolean true differs from
    // Integer 1.
    if (type_ != o.type_) return false;
    switch (type_) {
        case VarType::Empty:
        case VarType::Null: return true;
        case VarType::String: return s_ == o.s_;
        case VarType::Blob: return b_ == o.b_;
        case VarType::Date: return d_ == o.d_;
        // Only Boolean gets here, since numeric pairs have returned above.
        default: return i_ == o.i_;
    }
}

}  // namespace rtl
