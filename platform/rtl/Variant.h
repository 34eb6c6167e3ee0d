#pragma once
// Variant: the dynamically typed value that fields, parameters and the
// routines' "value or null" results carry.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace rtl {

enum class VarType {
    Empty,     // unassigned
    Null,
    SmallInt,  // 16-bit
    Integer,   // 32-bit
    Single,
    Double,
    Currency,
    Byte,
    Date,      // TDateTime
    String,    // UTF-8
    Boolean,
    Int64,
    Blob,      // raw bytes
};

using Blob = std::vector<uint8_t>;

class Variant {
public:
    Variant() = default;  // Empty
    static Variant Null();
    static Variant SmallInt(int16_t v);
    static Variant Byte(uint8_t v);
    static Variant Single(float v);
    static Variant FromDate(TDateTime v);
    static Variant FromCurrency(Currency v);
    static Variant FromBlob(Blob v);
    Variant(int v);
    Variant(int64_t v);
    Variant(long long v);  // sqlite3_int64 and literals like 5LL: a type apart from int64_t here
    Variant(double v);
    Variant(bool v);
    Variant(const char* v);
    Variant(std::string v);
    Variant(Currency v);

    VarType Type() const { return type_; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNullOrEmpty() const { return IsNull() || IsEmpty(); }
    bool IsNumeric() const;   // small int, integer, byte, int64, single, double, currency
    bool IsOrdinal() const;   // small int, integer, byte, int64
    bool IsFloat() const;     // single, double, currency
    bool IsString() const { return type_ == VarType::String; }
    bool IsDate() const { return type_ == VarType::Date; }
    bool IsBoolean() const { return type_ == VarType::Boolean; }

    // Conversions raise EConvertError (naming the value) when impossible;
    // Null converts to 0, "" or false only through the *Def forms.
    int64_t AsInt64() const;
    int AsInteger() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    std::string AsString() const;  // Null/Empty -> ""
    const Blob& AsBlob() const;
    std::string ToDebugString() const;

    // Same type and value, or both numeric and equal; Null equals Null.
    bool operator==(const Variant& o) const;

private:
    static Variant Make(VarType type, int64_t i = 0, double d = 0);
    VarType type_ = VarType::Empty;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    Blob b_;
};

}  // namespace rtl
