#pragma once
// TRemotable: one generic message made from its class descriptor. It holds
// a slot per property (the base's first), a Specified flag per optional
// property, and owns the objects of its class-typed properties and of its
// arrays of messages. TXSDateTime and TXSDecimal are the XML Schema values
// that messages hold as owned objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/soap/Types.h"

namespace pugi {
class xml_document;
}

namespace soap {

class TRemotable;

using TObjectArray = std::vector<std::unique_ptr<TRemotable>>;
// An item of an array of scalars; an enumeration item is its ordinal (int32_t).
using TScalar = std::variant<std::string, int32_t, int16_t, int64_t, uint8_t, double, bool, rtl::Variant>;
using TScalarArray = std::vector<TScalar>;
// The XML document of a dataset result, held by counted reference.
using IXMLDocument = std::shared_ptr<pugi::xml_document>;

// A property's value: text, Integer or enumeration ordinal, SmallInt, Int64,
// Byte, Double, Boolean, Variant, an owned object, an array of owned objects,
// an array of scalars, a document reference.
using TValue = std::variant<std::string, int32_t, int16_t, int64_t, uint8_t, double, bool, rtl::Variant,
                            std::unique_ptr<TRemotable>, TObjectArray, TScalarArray, IXMLDocument>;

class TRemotable {
public:
    // A message of the given class, every property at its empty value and
    // every Specified flag false. The class must be laid out (Seal).
    explicit TRemotable(const TClassInfo& cls);
    // Frees what the message owns: per class from the most derived to the
    // base, first each array of messages in declaration order (items first
    // to last, then the array emptied), then each class-typed property in
    // declaration order; a document reference is released.
    virtual ~TRemotable();
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    const TTypeInfo& Type() const { return *type_; }
    // The message class; nullptr for TXSDateTime and TXSDecimal.
    const TClassInfo* ClassInfo() const;

    // Reading a property reads its slot.
    const TValue& Get(std::string_view property) const;
    // Writing: a non-optional property takes the value; an optional one takes
    // it and becomes stored, also when the value is empty, zero or nil. The
    // object or array items the property held before are destroyed; an
    // object that another message holds, or that holds this one, is refused.
    void Set(std::string_view property, TValue value);
    // Takes the object out of a class-typed property, leaving it empty.
    std::unique_ptr<TRemotable> Release(std::string_view property);
    // The stored test: the Specified flag of an optional property, true for
    // any other.
    bool IsStored(std::string_view property) const;
    bool Specified(std::string_view property) const;

    // Typed readers over Get.
    const std::string& GetString(std::string_view property) const;
    int32_t GetInteger(std::string_view property) const;  // also an enumeration's ordinal
    int64_t GetInt64(std::string_view property) const;
    bool GetBoolean(std::string_view property) const;
    double GetDouble(std::string_view property) const;
    TRemotable* GetObject(std::string_view property) const;
    const TObjectArray& GetObjects(std::string_view property) const;
    const TScalarArray& GetScalars(std::string_view property) const;

    // The message that holds this object; nullptr when the caller holds it.
    const TRemotable* Holder() const { return holder_; }

protected:
    explicit TRemotable(const TTypeInfo& xsType);

private:
    struct Slot {
        TValue value;
        bool specified = false;
    };
    const TPropInfo& Property(std::string_view name) const;
    void Adopt(TRemotable& object, const TTypeInfo& expected, const TPropInfo& prop);
    void FreeOwned(const TClassInfo& cls);

    const TTypeInfo* type_;
    std::vector<Slot> slots_;
    const TRemotable* holder_ = nullptr;
};

// A traced release of every object destroyed while set (nullptr: none); the
// destructor reports the object before it frees what it owns.
using TFreeObserver = std::function<void(const TRemotable& object)>;
void SetFreeObserver(TFreeObserver observer);

// dateTime: a date, a time with milliseconds, and an offset from UTC when the
// text carries one.
class TXSDateTime : public TRemotable {
public:
    TXSDateTime();
    // Reads "yyyy-mm-ddThh:nn:ss[.fff][Z|(+|-)hh:nn]"; throws EConvertError.
    void XSToNative(std::string_view text);
    // The XML Schema text: the fraction only when not zero, the offset when set.
    std::string NativeToXS() const;
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime value);
    // Minutes east of UTC; empty when the value carries no offset.
    const std::optional<int>& Offset() const { return offset_; }
    void SetOffset(std::optional<int> minutes);

private:
    int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
    std::optional<int> offset_;
};

// decimal: the digits as given, never through floating point.
class TXSDecimal : public TRemotable {
public:
    TXSDecimal();
    // Takes "[+-]digits[.digits]"; throws EConvertError on anything else.
    void XSToNative(std::string_view text);
    const std::string& DecimalString() const { return text_; }

private:
    std::string text_ = "0";
};

}  // namespace soap
