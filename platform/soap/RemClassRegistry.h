#pragma once
// The remotable-type registry: every enumeration, array, text type and
// message class of the library's declaration units, by unit and name and by
// (namespace, XML name), with the item names of array properties. The
// registry keeps the descriptors it is given for the library's life; a
// descriptor that several units declare is one object registered for each.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/Types.h"

namespace soap {

// Where a type stands on the wire.
struct TXSName {
    std::string Namespace;
    std::string XMLName;
};

class TRemotableClassRegistry {
public:
    TRemotableClassRegistry();
    ~TRemotableClassRegistry();
    TRemotableClassRegistry(const TRemotableClassRegistry&) = delete;
    TRemotableClassRegistry& operator=(const TRemotableClassRegistry&) = delete;

    // Keeps a unit's descriptors alive as long as the registry.
    void Adopt(std::vector<std::unique_ptr<TTypeInfo>> types);

    // An array, enumeration or text type of `unit`: its namespace, its own
    // name and the XML name where it differs (empty: the name).
    void RegisterXSInfo(const std::string& unit, const TTypeInfo& type, const std::string& ns,
                        const std::string& name, const std::string& xmlName = "");
    // A message class of `unit`, complex-type or element class.
    void RegisterXSClass(const std::string& unit, const TClassInfo& cls, const std::string& ns,
                         const std::string& name, const std::string& xmlName = "");
    // The item element name of an array property: [ArrayItemName="Motorista"].
    void RegisterExternalPropName(const TClassInfo& cls, const std::string& property, const std::string& text);

    // Forgets what `unit` registered (a unit whose registration failed).
    void UnregisterUnit(const std::string& unit);

    bool IsUnitRegistered(std::string_view unit) const;
    // The type of that name in the unit's scope; nullptr when none.
    const TTypeInfo* FindType(std::string_view unit, std::string_view name) const;
    const TClassInfo* FindClass(std::string_view unit, std::string_view name) const;
    // The complex-type class of (namespace, XML name): the first registered
    // where several share the pair; never an element class.
    const TClassInfo* GetXSClass(std::string_view ns, std::string_view xmlName) const;
    // The enumeration, array or text type of (namespace, XML name), first registered.
    const TTypeInfo* GetXSType(std::string_view ns, std::string_view xmlName) const;
    // The same look-ups among one unit's registrations, in its order: what a
    // reader of that unit's messages uses, so that no other unit's type of the
    // same class name stands in.
    const TClassInfo* GetXSClass(std::string_view unit, std::string_view ns, std::string_view xmlName) const;
    const TTypeInfo* GetXSType(std::string_view unit, std::string_view ns, std::string_view xmlName) const;
    // Where a registered type stands; nullptr when it was never registered.
    const TXSName* XSName(const TTypeInfo& type) const;
    // The item name of an array property; empty when none was registered.
    std::string ItemName(const TClassInfo& cls, std::string_view property) const;
    // The unit's types in registration order.
    std::vector<const TTypeInfo*> UnitTypes(std::string_view unit) const;

private:
    struct Entry {
        const TTypeInfo* Type;
        TXSName Name;
    };
    void Register(const std::string& unit, const TTypeInfo& type, const std::string& ns, const std::string& name,
                  const std::string& xmlName);
    const TTypeInfo* FindInUnit(std::string_view unit, std::string_view ns, std::string_view xmlName,
                                bool classes) const;

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TTypeInfo>> owned_;
    std::map<const TTypeInfo*, TXSName> names_;
    std::vector<Entry> byXSName_;  // registration order decides who comes first
    std::map<std::string, std::vector<const TTypeInfo*>, std::less<>> units_;
    std::map<std::pair<const TClassInfo*, std::string>, std::string> itemNames_;
};

// The library's registry.
TRemotableClassRegistry& RemClassRegistry();

// Reads the value of one attribute of a registration text such as
// [Namespace="urn:x", ArrayItemName="int"]; empty when absent.
std::string AttributeValue(std::string_view text, std::string_view attribute);

}  // namespace soap
