/*
 * Reads declarations out of the two registries, either handing one back or checking a whole unit
 * with gtest expectations. The lookups throw when a name is missing, so a test stops at the wrong
 * name itself. Fill and Destroy work as a pair: Fill builds a message and records the addresses in
 * the order they should be freed, Destroy records the addresses actually reported, and the test
 * compares the two vectors. After destruction those addresses serve only as identities and must
 * not be dereferenced.
 */
#pragma once
// Checks every declaration unit's tests share: counts by kind, the unit's
// scope closed over every type it names, the golden dump, and the order in
// which a filled message frees what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"
#include "platform/soap/Remotable.h"
#include "webservices/Catalogue.h"

namespace declarations {

inline const soap::TClassInfo& Class(const soap::TRemotableClassRegistry& rem, std::string_view unit,
                                     std::string_view name) {
    const soap::TClassInfo* cls = rem.FindClass(unit, name);
    if (!cls) throw std::runtime_error("no class " + std::string(unit) + "." + std::string(name));
    return *cls;
}

inline const soap::TPropInfo& Prop(const soap::TRemotableClassRegistry& rem, std::string_view unit,
                                   std::string_view cls, std::string_view name) {
    const soap::TPropInfo* prop = Class(rem, unit, cls).FindProperty(name);
    if (!prop) throw std::runtime_error("no property " + std::string(cls) + "." + std::string(name));
    return *prop;
}

// Every property's name, the base's first.
inline std::vector<std::string> Names(const soap::TClassInfo& cls) {
    std::vector<std::string> names;
    for (const soap::TPropInfo* prop : cls.Properties()) names.push_back(prop->Name);
    return names;
}

// The plain counts cover whatever UnitTypes lists for the unit; the Own counts only those whose
// Unit() is that unit, so the difference is what it takes from other units.
struct Counts {
    int Operations = 0;
    int Enums = 0, OwnEnums = 0;
    int Arrays = 0, OwnArrays = 0;
    int Texts = 0;
    int Classes = 0, OwnClasses = 0;
};

inline Counts Count(std::string_view unit, const soap::TInvokableClassRegistry& inv,
                    const soap::TRemotableClassRegistry& rem) {
    Counts c;
    for (const soap::TInterfaceEntry* entry : inv.UnitInterfaces(unit))
        c.Operations += static_cast<int>(entry->Decl->Operations.size());
    for (const soap::TTypeInfo* type : rem.UnitTypes(unit)) {
        const bool own = type->Unit() == unit;
        switch (type->Kind()) {
        case soap::TTypeKind::Enumeration: ++c.Enums; c.OwnEnums += own; break;
        case soap::TTypeKind::Array: ++c.Arrays; c.OwnArrays += own; break;
        case soap::TTypeKind::Text: ++c.Texts; break;
        // Any kind that is not an enumeration, array or text lands here and counts as a class.
        default: ++c.Classes; c.OwnClasses += own; break;
        }
    }
    return c;
}

// Every type a unit's interfaces and types name is, under that name, the very
// descriptor of the unit's scope.
inline void ExpectClosed(const std::string& unit, const soap::TInvokableClassRegistry& inv,
                         const soap::TRemotableClassRegistry& rem) {
    SCOPED_TRACE(unit);
    // Compares addresses, not names: a second descriptor with the same name fails, and so does a
    // null type. Scalars are looked up apart from the unit.
    const auto inScope = [&](const soap::TTypeInfo* type) {
        return type && (soap::ScalarType(type->Name()) == type || rem.FindType(unit, type->Name()) == type);
    };
    for (const soap::TTypeInfo* type : rem.UnitTypes(unit)) {
        SCOPED_TRACE(type->Name());
        // ASSERT leaves the whole function, so one type without an XML name also skips the unit's
        // remaining types and its interfaces.
        ASSERT_NE(rem.XSName(*type), nullptr);
        if (type->Kind() == soap::TTypeKind::Array) {
            EXPECT_TRUE(inScope(static_cast<const soap::TArrayTypeInfo*>(type)->ElementType()));
        }
        if (type->Kind() != soap::TTypeKind::Class) continue;
        const auto* cls = static_cast<const soap::TClassInfo*>(type);
        if (cls->Base()) {
            EXPECT_TRUE(inScope(cls->Base()));
        }
        for (const soap::TPropInfo* prop : cls->Properties()) EXPECT_TRUE(inScope(prop->Type)) << prop->Name;
    }
    for (const soap::TInterfaceEntry* entry : inv.UnitInterfaces(unit))
        for (const soap::TOperationDecl& op : entry->Decl->Operations) {
            SCOPED_TRACE(op.Name);
            // A null Result marks an operation that returns nothing, so it is not an unresolved
            // type.
            if (op.Result) {
                EXPECT_TRUE(inScope(op.Result));
            }
            for (const soap::TParamDecl& p : op.Params) EXPECT_TRUE(inScope(p.Type)) << p.Name;
        }
}

inline void ExpectGolden(const std::string& unit, const soap::TInvokableClassRegistry& inv,
                         const soap::TRemotableClassRegistry& rem) {
    SCOPED_TRACE(unit);
    const std::string dump = webservices::DumpUnit(unit, inv, rem);
    const auto golden = std::filesystem::path(KORVA_SOURCE_DIR) / "webservices/tests/golden" / (unit + ".txt");
    // Binary mode here and for the written dump keeps line ends as they are, so the comparison is
    // byte for byte.
    std::ifstream in(golden, std::ios::binary);
    // Without a golden file the dump is saved in the build tree for inspection and the check
    // fails; FAIL returns from this function only, so a caller's loop goes on to the next unit.
    if (!in) {
        const auto actual = std::filesystem::path(KORVA_BINARY_DIR) / (unit + ".actual.txt");
        std::ofstream(actual, std::ios::binary) << dump;
        FAIL() << "missing golden file " << golden << "; this run's dump is in " << actual;
    }
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str());
}

// Dates and decimals have C++ classes of their own. Every other type passed in must be a class
// descriptor, because the cast is unchecked.
inline std::unique_ptr<soap::TRemotable> Make(const soap::TTypeInfo& type) {
    if (type.Kind() == soap::TTypeKind::DateTime) return std::make_unique<soap::TXSDateTime>();
    if (type.Kind() == soap::TTypeKind::Decimal) return std::make_unique<soap::TXSDecimal>();
    return std::make_unique<soap::TRemotable>(static_cast<const soap::TClassInfo&>(type));
}

// A message of `cls` with `items` empty messages in each of its arrays of
// messages and an empty object in each class-typed property; `expected` gets
// the order the destruction must follow: the message, then per class from the
// most derived to the base the array items property by property, then the
// objects property by property.
struct Filled {
    std::unique_ptr<soap::TRemotable> Message;
    std::vector<const soap::TRemotable*> Expected;
    int Arrays = 0, Objects = 0;
};

inline Filled Fill(const soap::TClassInfo& cls, int items) {
    Filled f;
    f.Message = std::make_unique<soap::TRemotable>(cls);
    f.Expected.push_back(f.Message.get());
    for (const soap::TClassInfo* level = &cls; level; level = level->Base()) {
        // Arrays and objects need separate passes: a single loop would record them interleaved by
        // property, not arrays first within each level.
        for (const auto& prop : level->OwnProperties()) {
            if (!prop->IsObjectArray()) continue;
            ++f.Arrays;
            const auto& element = *static_cast<const soap::TArrayTypeInfo&>(*prop->Type).ElementType();
            soap::TObjectArray array;
            for (int i = 0; i < items; ++i) {
                array.push_back(Make(element));
                // The address is taken while the array is still local; moving the array into the
                // message moves the owning pointers, not the objects.
                f.Expected.push_back(array.back().get());
            }
            f.Message->Set(prop->Name, std::move(array));
        }
        for (const auto& prop : level->OwnProperties()) {
            if (!prop->Type->IsObject()) continue;
            ++f.Objects;
            auto object = Make(*prop->Type);
            f.Expected.push_back(object.get());
            f.Message->Set(prop->Name, std::move(object));
        }
    }
    return f;
}

// The objects destroyed while `message` is destroyed, in order.
inline std::vector<const soap::TRemotable*> Destroy(std::unique_ptr<soap::TRemotable> message) {
    std::vector<const soap::TRemotable*> freed;
    // The observer holds a reference to the local vector, so it is installed just before the reset
    // and removed before the function returns.
    soap::SetFreeObserver([&freed](const soap::TRemotable& object) { freed.push_back(&object); });
    message.reset();
    soap::SetFreeObserver(nullptr);
    return freed;
}

}  // namespace declarations
