// The two registries: look-ups by unit and by (namespace, XML name), what
// the interface calls record, and the registration texts.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

namespace {

using namespace soap;

TEST(IndexFlags, ReadAndWrittenByName) {
    EXPECT_EQ(ParseIndexFlags("OPTN|NLBL"), OPTN | NLBL);
    EXPECT_EQ(ParseIndexFlags("-"), 0u);
    // The names may come in any order; here they run against the bit order.
    EXPECT_EQ(ParseIndexFlags("QUAL|REF|ANY|TEXT|ATTR|UNQL|UNBD"), QUAL | REF | ANY | TEXT | ATTR | UNQL | UNBD);
    // Writing follows the bits and not the order of the operands: 1, 4, 8.
    EXPECT_EQ(IndexFlagsText(NLBL | OPTN | UNQL), "OPTN|NLBL|UNQL");
    EXPECT_EQ(IndexFlagsText(0), "-");
    // One unknown name refuses the whole text, even after a known one.
    EXPECT_THROW(ParseIndexFlags("OPTN|NILL"), ESOAPDeclarationError);
    // Names are matched with their case.
    EXPECT_THROW(ParseIndexFlags("optn"), ESOAPDeclarationError);
}

TEST(RegistrationText, AttributesReadByName) {
    const char* text = "[Namespace=\"urn:a, b\", ArrayItemName=\"int\"]";
    // The value holds a comma and a space, so the reader must go by the quotes and cannot simply
    // split the text at commas.
    EXPECT_EQ(AttributeValue(text, "Namespace"), "urn:a, b");
    EXPECT_EQ(AttributeValue(text, "ArrayItemName"), "int");
    EXPECT_EQ(AttributeValue("[ReturnName=\"XResult\"]", "ReturnName"), "XResult");
    // "Name" is also the tail of "ArrayItemName"; only a whole attribute name may match. An absent
    // attribute reads as an empty text.
    EXPECT_EQ(AttributeValue("[ArrayItemName=\"x\"]", "Name"), "");
    EXPECT_EQ(AttributeValue("", "Namespace"), "");
}

struct Classes : ::testing::Test {
    TRemotableClassRegistry registry;
    TClassInfo certificado2{"A", "Certificado2"};
    TClassInfo certificado{"A", "Certificado"};
    TClassInfo outro2{"B", "Certificado2"};  // same name, another unit, another contract
    TEnumTypeInfo unidade{"A", "UnidadeMedida2", {"M3", "KG"}};

    Classes() {
        certificado.SetBase(certificado2, true);
        // The order matters: certificado2 is the base of certificado, and Seal throws when the
        // base is not laid out yet.
        for (TClassInfo* c : {&certificado2, &certificado, &outro2}) c->Seal();
    }
};

TEST_F(Classes, LookUpByUnitAndByNamespaceAndXmlName) {
    // The element class first: the look-up still yields the complex type.
    registry.RegisterXSClass("A", certificado, "urn:p", "Certificado", "Certificado");
    registry.RegisterXSClass("A", certificado2, "urn:p", "Certificado2", "Certificado");
    // All three classes now share the pair "urn:p" and "Certificado", so the look-up below has to
    // choose among them.
    registry.RegisterXSClass("B", outro2, "urn:p", "Certificado2", "Certificado");
    registry.RegisterXSInfo("A", unidade, "urn:e", "UnidadeMedida2", "UnidadeMedida");

    // The element class is passed over although it came first, and unit A's complex type wins over
    // unit B's, which was registered later.
    EXPECT_EQ(registry.GetXSClass("urn:p", "Certificado"), &certificado2);
    EXPECT_EQ(registry.FindClass("A", "Certificado"), &certificado);
    EXPECT_EQ(registry.FindClass("B", "Certificado2"), &outro2);
    EXPECT_EQ(registry.FindClass("A", "Certificado2"), &certificado2);
    // Unit C has registered nothing, and a class of the same name in other units does not stand in
    // for it.
    EXPECT_EQ(registry.FindClass("C", "Certificado2"), nullptr);
    EXPECT_EQ(registry.GetXSClass("", "Certificado"), nullptr);  // the XML name alone finds nothing
    EXPECT_EQ(registry.GetXSClass("urn:q", "Certificado"), nullptr);
    EXPECT_EQ(registry.GetXSType("urn:e", "UnidadeMedida"), &unidade);
    EXPECT_EQ(registry.XSName(certificado)->XMLName, "Certificado");
    EXPECT_EQ(registry.XSName(certificado)->Namespace, registry.XSName(certificado2)->Namespace);
}

TEST_F(Classes, OneDescriptorForSeveralUnitsAndNothingAddedTwice) {
    registry.RegisterXSClass("A", certificado2, "urn:p", "Certificado2", "Certificado");
    registry.RegisterXSClass("A", certificado2, "urn:p", "Certificado2", "Certificado");
    // The unit that counts is the one passed here, not the descriptor's own: certificado2 says "A"
    // but is also found under "C".
    registry.RegisterXSClass("C", certificado2, "urn:p", "Certificado2", "Certificado");
    EXPECT_EQ(registry.UnitTypes("A").size(), 1u);
    EXPECT_EQ(registry.FindClass("C", "Certificado2"), &certificado2);
    // Another XML name for a registered descriptor, or a second type of one name in a unit, is refused.
    EXPECT_THROW(registry.RegisterXSClass("D", certificado2, "urn:x", "Certificado2", "Certificado"),
                 ESOAPDeclarationError);
    // Unit A already has a type named Certificado2, and outro2 is a different descriptor, so the
    // name is taken.
    EXPECT_THROW(registry.RegisterXSClass("A", outro2, "urn:p", "Certificado2", "Certificado"), ESOAPDeclarationError);
    EXPECT_THROW(registry.RegisterXSInfo("A", certificado2, "urn:p", "Certificado2"), ESOAPDeclarationError);

    registry.UnregisterUnit("A");
    EXPECT_FALSE(registry.IsUnitRegistered("A"));
    EXPECT_EQ(registry.GetXSClass("urn:p", "Certificado"), &certificado2);  // unit C still holds it
}

TEST_F(Classes, ItemNamesOfArrayProperties) {
    TArrayTypeInfo array{"A", "ArrayOfint"};
    array.SetElementType(*ScalarType("Integer"));
    TClassInfo pagina{"A", "PaginacaoOfint2"};
    pagina.AddProperty("Itens", array, OPTN | NLBL);
    pagina.AddProperty("Total", *ScalarType("Integer"), OPTN);
    TClassInfo elemento{"A", "PaginacaoOfint"};
    // The element class declares no property of its own; Itens reaches it through the base.
    elemento.SetBase(pagina, true);
    pagina.Seal();
    elemento.Seal();
    registry.RegisterExternalPropName(pagina, "Itens", "[ArrayItemName=\"int\"]");
    EXPECT_EQ(registry.ItemName(pagina, "Itens"), "int");
    // The item name was recorded for pagina only, so a look-up by the element class has to get it
    // from the base.
    EXPECT_EQ(registry.ItemName(elemento, "Itens"), "int");
    // Total is an Integer and has no items to name.
    EXPECT_THROW(registry.RegisterExternalPropName(pagina, "Total", "[ArrayItemName=\"int\"]"), ESOAPDeclarationError);
    // A text without ArrayItemName gives nothing to record and is refused.
    EXPECT_THROW(registry.RegisterExternalPropName(pagina, "Itens", "[Namespace=\"x\"]"), ESOAPDeclarationError);
}

TEST(ClassRegistry, RegistrationsFromSeveralThreads) {
    TRemotableClassRegistry registry;
    std::vector<std::unique_ptr<TClassInfo>> classes;
    // The vector is filled before the first thread starts and only read afterwards, so the
    // registry is the one object the threads change together.
    for (int i = 0; i < 400; ++i) {
        classes.push_back(std::make_unique<TClassInfo>("U", "C" + std::to_string(i)));
        classes.back()->Seal();
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes every fourth class from t on: thread 1 registers C1, C5 and so on up
            // to C397. That makes 100 classes per thread, no class twice and a unit of its own for
            // each.
            for (int i = t; i < 400; i += 4)
                registry.RegisterXSClass("U" + std::to_string(t), *classes[i], "urn:t", classes[i]->Name());
        });
    // The counts may be read only after all threads are joined. A lost registration would show as
    // fewer than 100.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(registry.UnitTypes("U" + std::to_string(t)).size(), 100u);
}

struct Interfaces : ::testing::Test {
    TInvokableClassRegistry registry;
    TClassInfo retorno{"W", "RetornoOfboolean2"};
    const char* guid = "{84AE44A1-D31A-3469-0250-07F89224BC94}";

    Interfaces() {
        retorno.Seal();
        auto decl = std::make_unique<TInterfaceDecl>();
        decl->Unit = "W";
        decl->Name = "ICargas";
        decl->GUID = guid;
        // FecharCarga has one input parameter and a result, while Nada has neither; the refusals
        // tested below depend on this.
        decl->Operations.push_back({"FecharCarga", {{"protocolo", ScalarType("Integer"), TParamDirection::In}}, &retorno});
        decl->Operations.push_back({"Nada", {}, nullptr});
        registry.RegisterInterface(std::move(decl), "urn:s/", "utf-8");
    }
};

TEST_F(Interfaces, ActionStyleAndWhatMethodAndParameterInformationRecord) {
    EXPECT_EQ(registry.SOAPAction(guid, "FecharCarga"), "");  // no pattern yet
    // The placeholder is replaced by the operation's name when the action is asked for, so one
    // pattern serves all operations of the interface.
    registry.RegisterDefaultSOAPAction(guid, "urn:s/ICargas/%operationName%");
    registry.RegisterInvokeOptions(guid, TInvokeOption::ioDocument);
    registry.RegisterMethodInfo(guid, "FecharCarga", "", "[ReturnName=\"FecharCargaResult\"]", OPTN | NLBL);
    registry.RegisterParamInfo(guid, "FecharCarga", "protocolo", "", "", NLBL);
    // A second call for the same parameter adds to the first: NLBL (4) and UNQL (8) give 12, and
    // the namespace is filled in.
    registry.RegisterParamInfo(guid, "FecharCarga", "protocolo", "", "[Namespace=\"urn:n\"]", UNQL);
    // The result is addressed like a parameter, under the return name given to RegisterMethodInfo
    // above.
    registry.RegisterParamInfo(guid, "FecharCarga", "FecharCargaResult", "", "[Namespace=\"urn:r\"]", NLBL);

    const TInterfaceEntry* entry = registry.FindInterfaceByName("ICargas");
    ASSERT_NE(entry, nullptr);
    // Both look-ups must lead to the same entry, not to two copies that could drift apart.
    EXPECT_EQ(entry, registry.FindInterface(guid));
    EXPECT_EQ(entry->Options, TInvokeOption::ioDocument);
    EXPECT_EQ(registry.SOAPAction(guid, "FecharCarga"), "urn:s/ICargas/FecharCarga");
    EXPECT_EQ(registry.MethodInfo(guid, "FecharCarga")->ReturnName, "FecharCargaResult");
    const TParamInfo* p = registry.ParamInfo(guid, "FecharCarga", "protocolo");
    EXPECT_EQ(p->Flags, NLBL | UNQL);  // added to those already recorded
    EXPECT_EQ(p->Namespace, "urn:n");
    EXPECT_EQ(registry.ParamInfo(guid, "FecharCarga", "FecharCargaResult")->Namespace, "urn:r");

    // "outro" is neither a declared parameter nor the return name.
    EXPECT_THROW(registry.RegisterParamInfo(guid, "FecharCarga", "outro", "", "", NLBL), ESOAPDeclarationError);
    // Nada returns nothing, so a return name for it does not fit the declaration.
    EXPECT_THROW(registry.RegisterMethodInfo(guid, "Nada", "", "[ReturnName=\"NadaResult\"]", 0), ESOAPDeclarationError);
    EXPECT_THROW(registry.RegisterInvokeOptions("{00000000-0000-0000-0000-000000000000}", TInvokeOption::ioDocument),
                 ESOAPDeclarationError);
}

TEST_F(Interfaces, AnInterfaceRegisteredAgainStaysAsItWas) {
    auto again = std::make_unique<TInterfaceDecl>();
    again->Unit = "W";
    again->Name = "ICargas";
    again->GUID = guid;
    // The GUID is already known. This call does not throw, but neither its namespace nor its empty
    // list of operations replaces what is there.
    registry.RegisterInterface(std::move(again), "urn:other/", "utf-8");
    EXPECT_EQ(registry.FindInterface(guid)->Namespace, "urn:s/");
    EXPECT_EQ(registry.UnitInterfaces("W").size(), 1u);
    EXPECT_EQ(registry.FindInterface(guid)->Options, TInvokeOption::ioDefault);  // rpc unless told otherwise
    registry.UnregisterUnit("W");
    EXPECT_EQ(registry.FindInterface(guid), nullptr);
}

}  // namespace
