/*
 * Records which unit declares which type descriptor, and under what namespace and XML name, and
 * answers look-ups by either route. RegisterXSInfo and RegisterXSClass both go through Register,
 * which fills units_, names_ and byXSName_ together; UnregisterUnit takes those entries out again.
 * Item names of array properties stand apart, keyed by class and property. One mutex guards the
 * containers and is not recursive, so a method that holds it must not call another that locks.
 */
#include "platform/soap/RemClassRegistry.h"

#include <algorithm>

namespace soap {

TRemotableClassRegistry::TRemotableClassRegistry() = default;
TRemotableClassRegistry::~TRemotableClassRegistry() = default;

// The local static is built on the first call, and only once even when several threads arrive
// together.
TRemotableClassRegistry& RemClassRegistry() {
    static TRemotableClassRegistry registry;
    return registry;
}

// Finds the attribute, then cuts out what stands between its quotes. In [ArrayItemName="int"] the
// name is found at 1, the pair =" at 14, the value starts at 16 and the closing quote is at 19,
// which gives int.
std::string AttributeValue(std::string_view text, std::string_view attribute) {
    std::size_t at = 0;
    while ((at = text.find(attribute, at)) != std::string_view::npos) {
        // The name must start an attribute: a search for ItemName must not stop inside
        // ArrayItemName, where the character before it is a y.
        const bool starts = at == 0 || text[at - 1] == '[' || text[at - 1] == ' ' || text[at - 1] == ',';
        std::size_t after = at + attribute.size();
        if (starts && text.substr(after, 2) == "=\"") {
            after += 2;
            const std::size_t end = text.find('"', after);
            // A value without its closing quote counts as absent.
            if (end == std::string_view::npos) break;
            return std::string(text.substr(after, end - after));
        }
        at = after;
    }
    return {};
}

// Adopted descriptors stay in owned_ even after UnregisterUnit, so pointers to them that a look-up
// returned earlier still point at live objects.
void TRemotableClassRegistry::Adopt(std::vector<std::unique_ptr<TTypeInfo>> types) {
    std::lock_guard lock(mutex_);
    for (auto& type : types) owned_.push_back(std::move(type));
}

void TRemotableClassRegistry::Register(const std::string& unit, const TTypeInfo& type, const std::string& ns,
                                       const std::string& name, const std::string& xmlName) {
    if (name != type.Name()) throw ESOAPDeclarationError(unit + ": " + type.Name() + " registered as " + name);
    std::lock_guard lock(mutex_);
    // Names must be unique within a unit because FindType returns the first match; different units
    // may each have their own type of the same name.
    auto& unitTypes = units_[unit];
    for (const TTypeInfo* known : unitTypes) {
        if (known == &type) return;  // registering a unit again adds nothing
        if (known->Name() == type.Name()) throw ESOAPDeclarationError(unit + ": " + type.Name() + " registered twice");
    }
    TXSName wire{ns, xmlName.empty() ? name : xmlName};
    // emplace leaves an existing entry alone. When another unit has already registered this
    // descriptor, `added` is false and both registrations must agree on namespace and XML name,
    // since names_ holds one pair per descriptor.
    auto [at, added] = names_.emplace(&type, wire);
    if (!added && (at->second.Namespace != wire.Namespace || at->second.XMLName != wire.XMLName))
        throw ESOAPDeclarationError(unit + ": " + type.Name() + " is already registered under another XML name");
    unitTypes.push_back(&type);
    // A shared descriptor enters the global list once, at the place its first registration gave
    // it.
    if (added) byXSName_.push_back(Entry{&type, wire});
}

void TRemotableClassRegistry::RegisterXSInfo(const std::string& unit, const TTypeInfo& type, const std::string& ns,
                                             const std::string& name, const std::string& xmlName) {
    if (type.Kind() != TTypeKind::Enumeration && type.Kind() != TTypeKind::Array && type.Kind() != TTypeKind::Text)
        throw ESOAPDeclarationError(unit + ": " + type.Name() + " is no array, enumeration or text type");
    Register(unit, type, ns, name, xmlName);
}

void TRemotableClassRegistry::RegisterXSClass(const std::string& unit, const TClassInfo& cls, const std::string& ns,
                                              const std::string& name, const std::string& xmlName) {
    Register(unit, cls, ns, name, xmlName);
}

void TRemotableClassRegistry::RegisterExternalPropName(const TClassInfo& cls, const std::string& property,
                                                       const std::string& text) {
    // The registration is stored under the class passed in, even if the property comes from a
    // base; ItemName finds it from there and from classes derived from it.
    const TPropInfo* prop = cls.FindProperty(property);
    if (!prop || prop->Type->Kind() != TTypeKind::Array)
        throw ESOAPDeclarationError(cls.Name() + "." + property + " is no array property");
    const std::string item = AttributeValue(text, "ArrayItemName");
    if (item.empty()) throw ESOAPDeclarationError(cls.Name() + "." + property + ": no ArrayItemName in " + text);
    std::lock_guard lock(mutex_);
    // A second registration for the same class and property replaces the first.
    itemNames_[{&cls, property}] = item;
}

void TRemotableClassRegistry::UnregisterUnit(const std::string& unit) {
    std::lock_guard lock(mutex_);
    auto at = units_.find(unit);
    if (at == units_.end()) return;
    // The list is moved out and the unit erased before the loop, so that the search below sees the
    // other units alone. Otherwise the unit's own list could keep its types registered.
    std::vector<const TTypeInfo*> gone = std::move(at->second);
    units_.erase(at);
    for (const TTypeInfo* type : gone) {
        const bool elsewhere = std::any_of(units_.begin(), units_.end(), [type](const auto& other) {
            return std::find(other.second.begin(), other.second.end(), type) != other.second.end();
        });
        // A descriptor that another unit still lists keeps its XML name, its place in byXSName_
        // and its item names. FindInUnit relies on that when it reads names_ for the remaining
        // unit.
        if (elsewhere) continue;
        names_.erase(type);
        std::erase_if(byXSName_, [type](const Entry& e) { return e.Type == type; });
        std::erase_if(itemNames_, [type](const auto& item) { return item.first.first == type; });
    }
}

bool TRemotableClassRegistry::IsUnitRegistered(std::string_view unit) const {
    std::lock_guard lock(mutex_);
    return units_.find(unit) != units_.end();
}

const TTypeInfo* TRemotableClassRegistry::FindType(std::string_view unit, std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto at = units_.find(unit);
    if (at == units_.end()) return nullptr;
    for (const TTypeInfo* type : at->second)
        if (type->Name() == name) return type;
    return nullptr;
}

const TClassInfo* TRemotableClassRegistry::FindClass(std::string_view unit, std::string_view name) const {
    // No lock is taken here, as FindType takes it. The kind is tested before the cast, so a name
    // that belongs to an enumeration or array gives nullptr.
    const TTypeInfo* type = FindType(unit, name);
    return type && type->Kind() == TTypeKind::Class ? static_cast<const TClassInfo*>(type) : nullptr;
}

const TClassInfo* TRemotableClassRegistry::GetXSClass(std::string_view ns, std::string_view xmlName) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : byXSName_)
        if (e.Type->Kind() == TTypeKind::Class && e.Name.Namespace == ns && e.Name.XMLName == xmlName) {
            const auto* cls = static_cast<const TClassInfo*>(e.Type);
            // An element class with the same pair is passed over and the search goes on, so a
            // complex-type class registered later can still be found.
            if (!cls->IsElementClass()) return cls;
        }
    return nullptr;
}

const TTypeInfo* TRemotableClassRegistry::GetXSType(std::string_view ns, std::string_view xmlName) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : byXSName_)
        if (e.Type->Kind() != TTypeKind::Class && e.Name.Namespace == ns && e.Name.XMLName == xmlName) return e.Type;
    return nullptr;
}

const TTypeInfo* TRemotableClassRegistry::FindInUnit(std::string_view unit, std::string_view ns,
                                                    std::string_view xmlName, bool classes) const {
    std::lock_guard lock(mutex_);
    auto at = units_.find(unit);
    if (at == units_.end()) return nullptr;
    for (const TTypeInfo* type : at->second) {
        // `classes` splits the unit's types in two: true looks at classes only, false at the other
        // kinds only. A class and an array may therefore share one XML name without hiding each
        // other.
        if ((type->Kind() == TTypeKind::Class) != classes) continue;
        if (classes && static_cast<const TClassInfo*>(type)->IsElementClass()) continue;
        // at() finds an entry for each listed type, because Register fills names_ before it lists
        // the type and UnregisterUnit erases the name only when no unit lists it.
        const TXSName& name = names_.at(type);
        if (name.Namespace == ns && name.XMLName == xmlName) return type;
    }
    return nullptr;
}

const TClassInfo* TRemotableClassRegistry::GetXSClass(std::string_view unit, std::string_view ns,
                                                      std::string_view xmlName) const {
    // The cast holds because a search with `classes` true returns only types of kind Class, or
    // nullptr.
    return static_cast<const TClassInfo*>(FindInUnit(unit, ns, xmlName, true));
}

const TTypeInfo* TRemotableClassRegistry::GetXSType(std::string_view unit, std::string_view ns,
                                                    std::string_view xmlName) const {
    return FindInUnit(unit, ns, xmlName, false);
}

const TXSName* TRemotableClassRegistry::XSName(const TTypeInfo& type) const {
    std::lock_guard lock(mutex_);
    auto at = names_.find(&type);
    // The pointer leads into the map itself. Later registrations do not move map nodes, but it
    // dangles once the last unit listing the type is unregistered.
    return at == names_.end() ? nullptr : &at->second;
}

std::string TRemotableClassRegistry::ItemName(const TClassInfo& cls, std::string_view property) const {
    std::lock_guard lock(mutex_);
    // An element class or a derived class reads its base's registration.
    for (const TClassInfo* c = &cls; c; c = c->Base()) {
        auto at = itemNames_.find({c, std::string(property)});
        if (at != itemNames_.end()) return at->second;
    }
    return {};
}

std::vector<const TTypeInfo*> TRemotableClassRegistry::UnitTypes(std::string_view unit) const {
    std::lock_guard lock(mutex_);
    auto at = units_.find(unit);
    // Returns a copy, so the caller can walk it without the lock while other units register.
    return at == units_.end() ? std::vector<const TTypeInfo*>{} : at->second;
}

}  // namespace soap
