/*
 * Builds the type descriptors that messages are made from and turns index flags into text and
 * back. A class descriptor is given its base and its properties first; Seal then fixes the slot
 * numbers by copying the base's list and appending the class's own. FindProperty and OwnsObjects
 * walk that list, so they find nothing before Seal has run. Descriptors refer to one another by
 * plain pointers, so each must outlive the ones that name it.
 */
#include "platform/soap/Types.h"

#include <array>
#include <utility>

namespace soap {

namespace {

// IndexFlagsText writes names in the order of this table, so a new flag belongs at the place of
// its bit.
constexpr std::array<std::pair<TIndexFlag, std::string_view>, 9> kFlagNames{{
    {OPTN, "OPTN"}, {UNBD, "UNBD"}, {NLBL, "NLBL"}, {UNQL, "UNQL"}, {ATTR, "ATTR"},
    {TEXT, "TEXT"}, {ANY, "ANY"}, {REF, "REF"}, {QUAL, "QUAL"}}};

}  // namespace

TIndexFlags ParseIndexFlags(std::string_view text) {
    TIndexFlags flags = 0;
    if (text.empty() || text == "-") return flags;
    while (true) {
        // Without a further bar, find gives npos and substr takes all that is left. "OPTN|NLBL"
        // adds 1, then 4, and returns 5; "OPTN|" leaves an empty last name, which throws.
        const std::size_t bar = text.find('|');
        const std::string_view name = text.substr(0, bar);
        bool known = false;
        for (const auto& [flag, flagName] : kFlagNames)
            if (name == flagName) {
                flags |= flag;
                known = true;
            }
        if (!known) throw ESOAPDeclarationError("unknown index flag \"" + std::string(name) + "\"");
        if (bar == std::string_view::npos) return flags;
        text.remove_prefix(bar + 1);
    }
}

std::string IndexFlagsText(TIndexFlags flags) {
    std::string text;
    for (const auto& [flag, name] : kFlagNames)
        if (flags & flag) {
            if (!text.empty()) text += '|';
            text += name;
        }
    return text.empty() ? "-" : text;
}

TTypeInfo::TTypeInfo(TTypeKind kind, std::string unit, std::string name)
    : kind_(kind), unit_(std::move(unit)), name_(std::move(name)) {}

bool TTypeInfo::IsValue() const { return !IsObject() && kind_ != TTypeKind::Array && kind_ != TTypeKind::XMLDocument; }

bool TTypeInfo::IsObject() const {
    return kind_ == TTypeKind::Class || kind_ == TTypeKind::DateTime || kind_ == TTypeKind::Decimal;
}

const TTypeInfo* ScalarType(std::string_view name) {
    // The table is static, so a name yields the same pointer at every call and types can be
    // compared by address.
    static const TTypeInfo types[] = {
        {TTypeKind::String, "", "string"},       {TTypeKind::WideString, "", "WideString"},
        {TTypeKind::Integer, "", "Integer"},     {TTypeKind::SmallInt, "", "SmallInt"},
        {TTypeKind::Int64, "", "Int64"},         {TTypeKind::Byte, "", "Byte"},
        {TTypeKind::Double, "", "Double"},       {TTypeKind::Boolean, "", "Boolean"},
        {TTypeKind::Variant, "", "Variant"},     {TTypeKind::DateTime, "", "TXSDateTime"},
        {TTypeKind::Decimal, "", "TXSDecimal"},  {TTypeKind::XMLDocument, "", "IXMLDocument"},
    };
    for (const TTypeInfo& type : types)
        if (type.Name() == name) return &type;
    return nullptr;
}

TEnumTypeInfo::TEnumTypeInfo(std::string unit, std::string name, std::vector<std::string> values)
    : TTypeInfo(TTypeKind::Enumeration, std::move(unit), std::move(name)), values_(std::move(values)) {}

int TEnumTypeInfo::Ordinal(std::string_view value) const {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (values_[i] == value) return static_cast<int>(i);
    return -1;
}

TArrayTypeInfo::TArrayTypeInfo(std::string unit, std::string name)
    : TTypeInfo(TTypeKind::Array, std::move(unit), std::move(name)) {}

bool TPropInfo::IsObjectArray() const {
    if (Type->Kind() != TTypeKind::Array) return false;
    // The element type is null until SetElementType is called; such an array counts as holding no
    // objects.
    const TTypeInfo* element = static_cast<const TArrayTypeInfo*>(Type)->ElementType();
    return element && element->IsObject();
}

TClassInfo::TClassInfo(std::string unit, std::string name)
    : TTypeInfo(TTypeKind::Class, std::move(unit), std::move(name)) {}

void TClassInfo::SetBase(const TClassInfo& base, bool elementClass) {
    base_ = &base;
    element_ = elementClass;
}

TPropInfo& TClassInfo::AddProperty(std::string name, const TTypeInfo& type, TIndexFlags flags) {
    if (sealed_) throw ESOAPDeclarationError(Name() + ": properties added after the class was laid out");
    // Each property is allocated separately so that its address holds when own_ grows: all_ here
    // and in derived classes keeps these pointers.
    auto prop = std::make_unique<TPropInfo>();
    prop->Name = std::move(name);
    prop->Type = &type;
    prop->Flags = flags;
    prop->Owner = this;
    own_.push_back(std::move(prop));
    return *own_.back();
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    for (const TPropInfo* prop : all_)
        if (prop->Name == name) return prop;
    return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // The walk starts at the class itself, so a class inherits from itself.
    for (const TClassInfo* c = this; c; c = c->base_)
        if (c == &other) return true;
    return false;
}

bool TClassInfo::OwnsObjects() const {
    for (const TPropInfo* prop : all_)
        if (prop->Type->IsObject() || prop->IsObjectArray()) return true;
    return false;
}

void TClassInfo::Seal() {
    if (sealed_) return;
    all_.clear();
    if (base_) {
        // The base's list is copied once, so it must be final by now. After this throw the class
        // is still unsealed and Seal can be called again.
        if (!base_->sealed_) throw ESOAPDeclarationError(Name() + ": its base " + base_->Name() + " is not laid out");
        all_ = base_->all_;
    }
    for (auto& prop : own_) {
        // Own slots continue after the base's: with three inherited properties (slots 0 to 2), the
        // first own one gets slot 3.
        prop->Slot = all_.size();
        all_.push_back(prop.get());
    }
    sealed_ = true;
}

}  // namespace soap
