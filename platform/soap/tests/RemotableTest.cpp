// The generic message: empty values, Specified flags, setters, stored
// tests, ownership and the order in which a message frees what it owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/soap/Remotable.h"

namespace {

using namespace soap;

// A small family of message types: an item, a holder of items and objects,
// a class that derives from the holder, and a chain of borders.
struct Fixture : ::testing::Test {
    // Three values, so the valid ordinals run from 0 to 2.
    TEnumTypeInfo dia{"T", "DiaSemana", {"Domingo", "Segunda", "Terca"}};
    TClassInfo item{"T", "Item2"};
    TArrayTypeInfo itens{"T", "ArrayOfItem"};
    TArrayTypeInfo dias{"T", "ArrayOfDiaSemana"};
    TClassInfo holder{"T", "Holder2"};
    TClassInfo derived{"T", "Derived2"};
    TClassInfo element{"T", "Holder"};
    TClassInfo border{"T", "Fronteira2"};
    // Filled by the observer set below, one label per destroyed object in the order of
    // destruction.
    std::vector<std::string> freed;

    Fixture() {
        item.AddProperty("Nome", *ScalarType("string"), OPTN | NLBL);
        itens.SetElementType(item);
        dias.SetElementType(dia);
        holder.AddProperty("Primeiro", item, OPTN | NLBL);
        holder.AddProperty("Itens", itens, OPTN | NLBL);
        holder.AddProperty("Texto", *ScalarType("string"), OPTN | NLBL);
        holder.AddProperty("Data", *ScalarType("TXSDateTime"), OPTN);
        holder.AddProperty("Codigo", *ScalarType("Integer"), OPTN);
        // Exigido and Nulo lack OPTN: they are the required properties, one a value and one an
        // object.
        holder.AddProperty("Exigido", *ScalarType("Integer"), 0);
        holder.AddProperty("Nulo", item, NLBL);
        holder.AddProperty("Dia", dia, OPTN);
        holder.AddProperty("Dias", dias, OPTN | NLBL);
        holder.AddProperty("Protocolo", *ScalarType("Int64"), OPTN);
        // A second array of objects lets the tests tell "all arrays first" from plain declaration
        // order.
        holder.AddProperty("Outros", itens, OPTN | NLBL);
        derived.SetBase(holder, false);
        derived.AddProperty("Extra", item, OPTN | NLBL);
        derived.AddProperty("Mais", itens, OPTN | NLBL);
        element.SetBase(holder, true);
        border.AddProperty("Nome", *ScalarType("string"), OPTN | NLBL);
        // The class has a property of its own type, which works because a property keeps only the
        // address of its type. Chains of any length can be built from it.
        border.AddProperty("FronteiraOutroLado", border, OPTN | NLBL);
        // holder comes before derived and element, because a base must be laid out first.
        for (TClassInfo* c : {&item, &holder, &derived, &element, &border}) c->Seal();
        // The observer runs before the object frees what it owns, so its properties can still be
        // read. Objects with a Nome are logged by it, others by their type name; a TXSDateTime has
        // no class descriptor, hence the test for null.
        SetFreeObserver([this](const TRemotable& object) {
            const TClassInfo* cls = object.ClassInfo();
            if (cls && cls->FindProperty("Nome")) freed.push_back(object.GetString("Nome"));
            else freed.push_back(object.Type().Name());
        });
    }
    // The observer is shared by the whole program and captures this fixture, so it must be removed
    // before the fixture goes away.
    ~Fixture() override { SetFreeObserver(nullptr); }

    std::unique_ptr<TRemotable> Item(const std::string& nome) {
        auto it = std::make_unique<TRemotable>(item);
        it->Set("Nome", nome);
        return it;
    }
    TObjectArray Items(std::initializer_list<const char*> names) {
        TObjectArray items;
        // A null name makes an empty slot in the array, not an item with an empty Nome.
        for (const char* n : names) items.push_back(n ? Item(n) : nullptr);
        return items;
    }
};

TEST_F(Fixture, NeverWrittenFreesNothingAndStoresNoOptional) {
    {
        TRemotable m(holder);
        for (const char* p : {"Primeiro", "Itens", "Texto", "Data", "Codigo", "Dia", "Dias", "Protocolo"}) {
            SCOPED_TRACE(p);
            EXPECT_FALSE(m.IsStored(p));
            EXPECT_FALSE(m.Specified(p));
        }
        // A required property is always written, assigned or not.
        EXPECT_TRUE(m.IsStored("Exigido"));
        EXPECT_TRUE(m.IsStored("Nulo"));
        EXPECT_EQ(m.GetString("Texto"), "");
        EXPECT_EQ(m.GetInteger("Codigo"), 0);
        EXPECT_EQ(m.GetObject("Primeiro"), nullptr);
        EXPECT_TRUE(m.GetObjects("Itens").empty());
    }
    // The inner block has destroyed the message by now. Only the message itself is logged, under
    // its type name, since it has no Nome.
    EXPECT_EQ(freed, std::vector<std::string>{"Holder2"});
}

TEST_F(Fixture, EmptyZeroAndNilValuesAreStored) {
    struct Caso {
        const char* property;
        TValue (*value)();
    } casos[] = {
        {"Texto", [] { return TValue(std::string()); }},
        {"Codigo", [] { return TValue(int32_t{0}); }},
        {"Primeiro", [] { return TValue(std::unique_ptr<TRemotable>()); }},
        {"Itens", [] { return TValue(TObjectArray()); }},
        {"Dias", [] { return TValue(TScalarArray()); }},
        {"Data", [] { return TValue(std::unique_ptr<TRemotable>()); }},
    };
    // Each row makes its value on demand, because a TValue can hold owned objects and cannot be
    // copied. A fresh message per row keeps one row's Specified flag from hiding another's.
    for (auto& caso : casos) {
        SCOPED_TRACE(caso.property);
        TRemotable m(holder);
        m.Set(caso.property, caso.value());
        EXPECT_TRUE(m.IsStored(caso.property));
        // Writing a required property never touches a Specified flag.
        m.Set("Exigido", int32_t{7});
        EXPECT_FALSE(m.Specified("Exigido"));
    }
}

TEST_F(Fixture, ArrayItemsAreFreedFirstToLastBeforeClassProperties) {
    {
        TRemotable m(holder);
        m.Set("Primeiro", Item("primeiro"));
        m.Set("Nulo", Item("nulo"));
        m.Set("Itens", Items({"a1", nullptr, "a2", "a3"}));  // an empty slot is passed over
        m.Set("Outros", Items({"o1"}));
        auto data = std::make_unique<TXSDateTime>();
        m.Set("Data", std::move(data));
    }
    // The order follows the declaration, not the calls above: the items of Itens and Outros, then
    // Primeiro, Data and Nulo. "nulo" was set before the date-time and is still freed after it.
    EXPECT_EQ(freed, (std::vector<std::string>{"Holder2", "a1", "a2", "a3", "o1", "primeiro", "TXSDateTime", "nulo"}));
}

TEST_F(Fixture, DerivedClassFreesItsOwnObjectsThenItsBases) {
    {
        TRemotable m(derived);
        ASSERT_EQ(m.ClassInfo()->Properties().front()->Name, "Primeiro");  // the base's first
        m.Set("Extra", Item("extra"));
        m.Set("Mais", Items({"m1"}));
        m.Set("Primeiro", Item("primeiro"));
        m.Set("Itens", Items({"i1"}));
    }
    // Slots are laid out base first, but freeing runs the other way. Derived2 frees its array item
    // m1 and its object extra, then the base part does the same with i1 and primeiro.
    EXPECT_EQ(freed, (std::vector<std::string>{"Derived2", "m1", "extra", "i1", "primeiro"}));
}

TEST_F(Fixture, ReplacedObjectIsDestroyedOnceAndObjectsStayInOnePlace) {
    TRemotable m(holder);
    m.Set("Primeiro", Item("velho"));
    m.Set("Primeiro", Item("novo"));
    // The old object dies during the second Set, not with the message, and "novo" is still alive
    // here.
    EXPECT_EQ(freed, std::vector<std::string>{"velho"});
    m.Set("Itens", Items({"x"}));
    m.Set("Itens", Items({"y"}));
    EXPECT_EQ(freed, (std::vector<std::string>{"velho", "x"}));

    // An object handed out again leaves its old place first.
    std::unique_ptr<TRemotable> moved = m.Release("Primeiro");
    EXPECT_EQ(m.GetObject("Primeiro"), nullptr);
    TRemotable other(holder);
    other.Set("Nulo", std::move(moved));
    EXPECT_EQ(other.GetObject("Nulo")->Holder(), &other);

    // A message cannot be put inside itself; the refused object goes with the call.
    auto self = std::make_unique<TRemotable>(border);
    // The address is taken first because the move leaves self empty. The throw destroys the object
    // along with the argument, so raw must not be used after the next line.
    TRemotable* raw = self.get();
    EXPECT_THROW(raw->Set("FronteiraOutroLado", TValue(std::move(self))), ESOAPDeclarationError);
}

TEST_F(Fixture, WrongValuesAreRefused) {
    TRemotable m(holder);
    EXPECT_THROW(m.Set("Texto", int32_t{1}), ESOAPDeclarationError);
    // The property asks for an Item2; a Holder2 is an object too, but neither that class nor one
    // derived from it.
    EXPECT_THROW(m.Set("Primeiro", std::make_unique<TRemotable>(holder)), ESOAPDeclarationError);
    // 3 is one past the last ordinal of the enumeration.
    EXPECT_THROW(m.Set("Dia", int32_t{3}), ESOAPDeclarationError);
    // Array items are checked one by one: the ordinal 1 is valid, but the text after it makes Set
    // refuse the array.
    EXPECT_THROW(m.Set("Dias", TScalarArray{int32_t{1}, std::string("x")}), ESOAPDeclarationError);
    EXPECT_THROW(m.Set("NaoExiste", std::string()), ESOAPDeclarationError);
    // A refused write leaves the Specified flag as it was.
    EXPECT_FALSE(m.IsStored("Texto"));
    m.Set("Dia", int32_t{2});
    m.Set("Dias", TScalarArray{int32_t{0}, int32_t{2}});
    EXPECT_EQ(m.GetInteger("Dia"), 2);
    // An element class's object fits where its complex type is asked for.
    m.Set("Primeiro", std::unique_ptr<TRemotable>());
    TRemotable d(derived);
    d.Set("Nulo", Item("n"));
}

TEST_F(Fixture, ChainsAreFreedToTheEndOnce) {
    {
        auto a = std::make_unique<TRemotable>(border);
        a->Set("Nome", std::string("a"));
        auto b = std::make_unique<TRemotable>(border);
        b->Set("Nome", std::string("b"));
        auto c = std::make_unique<TRemotable>(border);
        c->Set("Nome", std::string("c"));
        // The chain is linked from its far end: once b has been moved into a, the variable b is
        // empty and nothing could be set through it.
        b->Set("FronteiraOutroLado", std::move(c));
        a->Set("FronteiraOutroLado", std::move(b));
    }
    // Each object is reported before it frees what it owns, so the log runs from the outermost to
    // the innermost, with each name once.
    EXPECT_EQ(freed, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Fixture, Int64KeepsValuesAboveThirtyTwoBits) {
    TRemotable m(holder);
    // 2 to the power 40, plus 1. Cut down to 32 bits it would read as 1, so a narrowing anywhere
    // on the way shows.
    const int64_t big = (int64_t{1} << 40) + 1;
    m.Set("Protocolo", big);
    EXPECT_EQ(m.GetInt64("Protocolo"), 1099511627777);
}

TEST(XSDateTime, ReadsAndWritesTheSchemaText) {
    struct Caso {
        const char* text;
        const char* written;
    } casos[] = {
        {"2024-02-29T13:45:30", "2024-02-29T13:45:30"},
        {"2024-02-29T13:45:30.5Z", "2024-02-29T13:45:30.500Z"},
        {"2024-01-31T23:59:59.123-03:00", "2024-01-31T23:59:59.123-03:00"},
        {"2024-01-31T00:00:00+05:30", "2024-01-31T00:00:00+05:30"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.text);
        TXSDateTime value;
        value.XSToNative(caso.text);
        // The fraction is a decimal part of a second, written with three digits: ".5" comes back
        // as ".500", which is 500 milliseconds and not 5.
        EXPECT_EQ(value.NativeToXS(), caso.written);
    }
    // Among these are 29 February in a year that is not a leap year, a date without a time, hour
    // 24, an offset without minutes, a trailing space and an offset of fifteen hours.
    for (const char* bad : {"", "2023-02-29T00:00:00", "2024-01-01", "2024-01-01T24:00:00", "2024-01-01T00:00:00+3",
                            "2024-01-01T00:00:00 ", "2024-01-01T00:00:00+15:00"}) {
        SCOPED_TRACE(bad);
        TXSDateTime value;
        EXPECT_THROW(value.XSToNative(bad), rtl::EConvertError);
    }
    TXSDateTime value;
    // A TDateTime counts days, with the time as a fraction of a day, so adding the two parts gives
    // one moment. It carries no offset, and so none is written.
    value.SetAsDateTime(rtl::EncodeDate(2025, 12, 31) + rtl::EncodeTime(8, 30, 0));
    EXPECT_EQ(value.NativeToXS(), "2025-12-31T08:30:00");
    EXPECT_FALSE(value.Offset());
}

TEST(XSDecimal, KeepsTheDigitsAsGiven) {
    // The long number has far more digits than a double can hold, so it would not survive a
    // conversion. The plus sign and the missing digit before the point in ".5" must come back
    // unchanged too.
    for (const char* good : {"0", "-12.50", "+3", "123456789012345678901234567890.000000001", ".5"}) {
        SCOPED_TRACE(good);
        TXSDecimal value;
        value.XSToNative(good);
        EXPECT_EQ(value.DecimalString(), good);
    }
    // A sign or a point without any digit is not a number, and neither exponents, decimal commas
    // nor leading spaces are accepted.
    for (const char* bad : {"", "-", "1.2.3", "1e5", "1,5", " 1", "."}) {
        SCOPED_TRACE(bad);
        TXSDecimal value;
        EXPECT_THROW(value.XSToNative(bad), rtl::EConvertError);
    }
}

}  // namespace
