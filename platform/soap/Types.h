#pragma once
// Type descriptors of the SOAP declarations: scalars, enumerations, arrays,
// text types and message classes with their properties. A declaration unit
// builds its descriptors once, the registries keep them for the library's
// life, and every message (TRemotable) is made from its class descriptor.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace soap {

// A declaration or a call that does not fit what was declared.
class ESOAPDeclarationError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Index flags of a property, parameter or result: how a serialiser writes it.
enum TIndexFlag : unsigned {
    OPTN = 1,    // optional (minOccurs 0): Specified flag, setter, stored test
    UNBD = 2,    // unbounded: one element per item, no wrapping element
    NLBL = 4,    // nillable: an empty reference is written as a nil element
    UNQL = 8,    // unqualified: written without a namespace
    ATTR = 16,   // an attribute of the parent
    TEXT = 32,   // the text content of the parent
    ANY = 64,    // any XML content
    REF = 128,   // a reference to a global element of the schema
    QUAL = 256,  // qualified with its namespace
};
using TIndexFlags = unsigned;

// "OPTN|NLBL" and the like; "-" or "" for none. Unknown names throw.
TIndexFlags ParseIndexFlags(std::string_view text);
// The flags as "OPTN|NLBL", "-" for none, bits in ascending order.
std::string IndexFlagsText(TIndexFlags flags);

enum class TTypeKind {
    String,       // string: UTF-8 text here
    WideString,   // the same text, as the rpc and ASMX units declare it
    Integer,      // int, 32-bit
    SmallInt,     // short, 16-bit
    Int64,        // long
    Byte,         // unsignedByte
    Double,
    Boolean,
    Variant,      // anyType
    DateTime,     // TXSDateTime, an owned object
    Decimal,      // TXSDecimal, an owned object
    XMLDocument,  // IXMLDocument, a counted reference
    Text,         // a text type of a unit (a string under its own XML name)
    Enumeration,
    Array,
    Class,
};

class TTypeInfo {
public:
    TTypeInfo(TTypeKind kind, std::string unit, std::string name);
    virtual ~TTypeInfo() = default;
    TTypeInfo(const TTypeInfo&) = delete;
    TTypeInfo& operator=(const TTypeInfo&) = delete;

    TTypeKind Kind() const { return kind_; }
    // The declaring unit; empty for the built-in scalars.
    const std::string& Unit() const { return unit_; }
    const std::string& Name() const { return name_; }
    // Held by value: every kind but the objects, arrays and document.
    bool IsValue() const;
    // An owned object: a message, a date-time or a decimal.
    bool IsObject() const;

private:
    TTypeKind kind_;
    std::string unit_;
    std::string name_;
};

// The scalar and XML Schema types by the names the declarations use
// ("string", "Integer", "TXSDateTime", "IXMLDocument", ...); nullptr otherwise.
const TTypeInfo* ScalarType(std::string_view name);

class TEnumTypeInfo : public TTypeInfo {
public:
    TEnumTypeInfo(std::string unit, std::string name, std::vector<std::string> values);
    // Values in ordinal order.
    const std::vector<std::string>& Values() const { return values_; }
    // -1 when the name is not a value (case-sensitive).
    int Ordinal(std::string_view value) const;

private:
    std::vector<std::string> values_;
};

class TArrayTypeInfo : public TTypeInfo {
public:
    TArrayTypeInfo(std::string unit, std::string name);
    const TTypeInfo* ElementType() const { return element_; }
    void SetElementType(const TTypeInfo& element) { element_ = &element; }

private:
    const TTypeInfo* element_ = nullptr;
};

class TClassInfo;

struct TPropInfo {
    std::string Name;
    const TTypeInfo* Type = nullptr;
    TIndexFlags Flags = 0;
    const TClassInfo* Owner = nullptr;  // the class that declares it
    std::size_t Slot = 0;               // index among the class's properties, base's first

    bool Optional() const { return (Flags & OPTN) != 0; }
    // An array whose items are owned objects.
    bool IsObjectArray() const;
};

class TClassInfo : public TTypeInfo {
public:
    TClassInfo(std::string unit, std::string name);

    // The class it derives from: nullptr for TRemotable.
    const TClassInfo* Base() const { return base_; }
    // An element class adds nothing to its base and shares its XML name.
    bool IsElementClass() const { return element_; }
    void SetBase(const TClassInfo& base, bool elementClass);
    // Properties declared by this class, in declaration order.
    const std::vector<std::unique_ptr<TPropInfo>>& OwnProperties() const { return own_; }
    TPropInfo& AddProperty(std::string name, const TTypeInfo& type, TIndexFlags flags);

    // Every property, the base's first; valid once Seal has run.
    const std::vector<const TPropInfo*>& Properties() const { return all_; }
    const TPropInfo* FindProperty(std::string_view name) const;
    bool InheritsFrom(const TClassInfo& other) const;
    // Holds objects it frees: class-typed properties or arrays of messages.
    bool OwnsObjects() const;
    // Lays out the slots once the base is laid out; throws when it is not.
    void Seal();
    bool Sealed() const { return sealed_; }

private:
    const TClassInfo* base_ = nullptr;
    bool element_ = false;
    bool sealed_ = false;
    std::vector<std::unique_ptr<TPropInfo>> own_;
    std::vector<const TPropInfo*> all_;
};

}  // namespace soap
