// The table replay: namespaces from the settings, the checks that fail a
// unit whole, shared rows, and the calls' order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "webservices/Catalogue.h"

namespace {

using namespace soap;
using webservices::RegisterCatalogue;
using webservices::ResolveNamespace;

TEST(Namespaces, SymbolsResolvedFromTheSettings) {
    // Cleared first so that the table below meets the defaults, whatever environment the tests are
    // started in.
    for (const char* setting : {"KORVA_SOAP_WCF_BASE_URI", "KORVA_SOAP_WCF_ARRAYS", "KORVA_SOAP_WCF_STREAM",
                                "KORVA_SOAP_REST_CLIENT", "KORVA_SOAP_SERVICE_TRANSPORTE", "KORVA_SOAP_PROVIDER_RAVEX"})
        unsetenv(setting);
    struct Caso {
        const char* symbol;
        const char* expected;
    } casos[] = {
        {"clr:DAZ.WebService", "http://schemas.datacontract.org/2004/07/DAZ.WebService"},
        {"rest", "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Rest.Korva"},
        {"wcf-arrays", "http://schemas.microsoft.com/2003/10/Serialization/Arrays"},
        {"wcf-stream", "http://schemas.microsoft.com/Message"},
        {"service:transporte", "urn:korva:service:transporte/"},
        {"provider:ravex", "urn:korva:provider:ravex"},
        {"urn:ATMWebSvr", "urn:ATMWebSvr"},
        {"-", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.symbol);
        EXPECT_EQ(ResolveNamespace(caso.symbol), caso.expected);
    }
    // The symbols resolved above now give other values, so a setting must be read at the call and
    // not kept from the first one. The base URI brings its own closing slash: clr:A.B is the base
    // with A.B put straight after it.
    setenv("KORVA_SOAP_WCF_BASE_URI", "http://example.invalid/dc/", 1);
    setenv("KORVA_SOAP_REST_CLIENT", "Cliente9", 1);
    setenv("KORVA_SOAP_SERVICE_TRANSPORTE", "http://example.invalid/svc/", 1);
    EXPECT_EQ(ResolveNamespace("clr:A.B"), "http://example.invalid/dc/A.B");
    EXPECT_EQ(ResolveNamespace("rest"), "http://example.invalid/dc/Dominio.ObjetosDeValor.WebService.Rest.Cliente9");
    EXPECT_EQ(ResolveNamespace("service:transporte"), "http://example.invalid/svc/");
    // The environment belongs to the process, so an override left here would reach the tests that
    // run after this one.
    for (const char* setting : {"KORVA_SOAP_WCF_BASE_URI", "KORVA_SOAP_REST_CLIENT", "KORVA_SOAP_SERVICE_TRANSPORTE"})
        unsetenv(setting);
    // A prefix with nothing after it is refused, and so are a bare URL and a CLR namespace written
    // without clr:.
    for (const char* bad : {"clr:", "http://x", "service:", "Dominio.Enumeradores"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ResolveNamespace(bad), ESOAPDeclarationError);
    }
}

// A unit of every kind of line.
const char* kGood = R"(# a small unit
interface ITeste {00000000-0000-0000-0000-000000000001} ns=urn:teste encoding=utf-8 action=urn:teste+#%operationName%
operation ITeste Buscar return=BuscarResult flags=OPTN|NLBL
parameter ITeste Buscar itens ArrayOfint inout items=int flags=NLBL
parameter ITeste Buscar quantos Integer out
result ITeste Buscar Pagina2 ns=urn:teste flags=NLBL
operation ITeste Executar
enum Cor ns=urn:teste Azul,Verde
array ArrayOfint Integer ns=wcf-arrays
text Codigo ns=urn:teste xml=CodigoTexto
class Pagina2 ns=urn:teste xml=Pagina
property Pagina2 Itens ArrayOfint OPTN|NLBL items=int
property Pagina2 Proxima Pagina2 OPTN|NLBL
property Pagina2 Cor Cor OPTN
element Pagina Pagina2
class Especial2 ns=urn:teste xml=Especial base=Pagina2
property Especial2 Nota string -
)";

TEST(Catalogue, EveryKindOfLineRegistered) {
    TInvokableClassRegistry inv;
    TRemotableClassRegistry rem;
    RegisterCatalogue("Teste", kGood, inv, rem);
    const char* guid = "{00000000-0000-0000-0000-000000000001}";
    const TInterfaceEntry* entry = inv.FindInterface(guid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Options, TInvokeOption::ioDefault);
    // The plus in the table's action only joins its two parts, and %operationName% gives way to
    // the operation: urn:teste and #Buscar.
    EXPECT_EQ(inv.SOAPAction(guid, "Buscar"), "urn:teste#Buscar");
    // Operations keep the table's order, so slot 0 is Buscar and slot 1 is Executar.
    const TOperationDecl& buscar = entry->Decl->Operations[0];
    EXPECT_EQ(buscar.Params[0].Direction, TParamDirection::InOut);
    EXPECT_EQ(buscar.Params[1].Direction, TParamDirection::Out);
    EXPECT_EQ(inv.ParamInfo(guid, "Buscar", "itens")->ItemName, "int");
    // The row of itens has flags and an item name but no ns=, which leaves the namespace empty.
    EXPECT_EQ(inv.ParamInfo(guid, "Buscar", "itens")->Namespace, "");
    // A parameter whose row gives only a type and a direction gets no information entry, so the
    // lookup returns null.
    EXPECT_EQ(inv.ParamInfo(guid, "Buscar", "quantos"), nullptr);
    // The result's information is filed under the name given by return=, next to the parameters.
    EXPECT_EQ(inv.ParamInfo(guid, "Buscar", "BuscarResult")->Namespace, "urn:teste");
    // Without return= the operation has no result, and without flags it has no method information
    // either.
    EXPECT_EQ(entry->Decl->Operations[1].Result, nullptr);
    EXPECT_EQ(inv.MethodInfo(guid, "Executar"), nullptr);

    // The type is looked up by its table name, Codigo, while xml= sets only the name used in the
    // XML.
    EXPECT_EQ(rem.XSName(*rem.FindType("Teste", "Codigo"))->XMLName, "CodigoTexto");
    const TClassInfo* especial = rem.FindClass("Teste", "Especial2");
    ASSERT_NE(especial, nullptr);
    EXPECT_FALSE(especial->IsElementClass());
    // Three properties come from Pagina2 and one, Nota, is its own.
    ASSERT_EQ(especial->Properties().size(), 4u);
    EXPECT_EQ(especial->Properties()[0]->Name, "Itens");  // the base's first
    EXPECT_EQ(especial->Properties()[3]->Name, "Nota");
    // Two classes bear the XML name Pagina in urn:teste: Pagina2 through xml= and the element
    // class Pagina. The lookup must give the data class, not the element.
    EXPECT_EQ(rem.GetXSClass("urn:teste", "Pagina"), rem.FindClass("Teste", "Pagina2"));
    EXPECT_EQ(rem.XSName(*rem.FindClass("Teste", "Pagina"))->XMLName, "Pagina");
}

TEST(Catalogue, ABadLineFailsTheWholeUnitNamingUnitAndLine) {
    struct Caso {
        const char* replace;
        const char* with;
        const char* message;
    } casos[] = {
        {"property Pagina2 Proxima Pagina2", "property Pagina2 Proxima Pagina9", "Teste, line 13: unknown type Pagina9"},
        {"Cor OPTN", "Cor OPTN|NILL", "Teste, line 14: unknown index flag \"NILL\""},
        {"class Especial2", "class Pagina2", "Teste, line 16: Pagina2 declared twice"},
        {"element Pagina Pagina2", "element Pagina Pagina3", "Teste, line 15: unknown type Pagina3"},
        {"ns=wcf-arrays", "ns=wcf-array", "Teste, line 9: unknown namespace \"wcf-array\""},
        {"result ITeste Buscar Pagina2", "result ITeste Buscar Nada", "Teste, line 6: unknown type Nada"},
        {"quantos Integer out", "quantos Integer sideways", "Teste, line 5: unknown direction sideways"},
        {"enum Cor ns=urn:teste Azul,Verde", "enum Cor ns=urn:teste Azul,Azul", "Teste, line 8: empty or repeated value"},
        {"property Especial2 Nota string -", "property Especial2 Nota string - cor=1", "Teste, line 17: unknown key cor="},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.replace);
        std::string table = kGood;
        // Finds the first match only, so the text to replace must occur first on the line that the
        // message names.
        const std::size_t at = table.find(caso.replace);
        // Stops the test when an edit to kGood has removed the text a case relies on.
        ASSERT_NE(at, std::string::npos);
        table.replace(at, std::string(caso.replace).size(), caso.with);
        TInvokableClassRegistry inv;
        TRemotableClassRegistry rem;
        try {
            RegisterCatalogue("Teste", table, inv, rem);
            ADD_FAILURE() << "registered";
        } catch (const ESOAPDeclarationError& e) {
            EXPECT_EQ(std::string(e.what()), caso.message);
        }
        EXPECT_FALSE(rem.IsUnitRegistered("Teste"));
        EXPECT_TRUE(inv.UnitInterfaces("Teste").empty());
        // The table mended, the unit registers whole.
        RegisterCatalogue("Teste", kGood, inv, rem);
        // The six are Cor, ArrayOfint, Codigo, Pagina2, Pagina and Especial2. The registries are
        // those of the failed attempt: had it marked the unit as registered, the second call would
        // have added nothing.
        EXPECT_EQ(rem.UnitTypes("Teste").size(), 6u);
    }
}

// With A based on B and B on A, neither can be laid out before the other, so the table must be
// refused.
TEST(Catalogue, ClassesThatDeriveFromEachOtherAreRefused) {
    TInvokableClassRegistry inv;
    TRemotableClassRegistry rem;
    EXPECT_THROW(RegisterCatalogue("Ciclo", "class A ns=urn:x base=B\nclass B ns=urn:x base=A\n", inv, rem),
                 ESOAPDeclarationError);
    EXPECT_FALSE(rem.IsUnitRegistered("Ciclo"));
    // A base further down the table is laid out first.
    RegisterCatalogue("Ordem", "class A ns=urn:x base=B\nproperty A a string -\nclass B ns=urn:x\nproperty B b Integer OPTN\n",
                      inv, rem);
    // The properties are b from B and then a from A, although B's lines stand below A's.
    ASSERT_EQ(rem.FindClass("Ordem", "A")->Properties().size(), 2u);
    EXPECT_EQ(rem.FindClass("Ordem", "A")->Properties()[0]->Name, "b");
}

// A shared row gives a type and the unit that defines it. The second unit gets the same
// descriptor, not a copy, which is why pointers are compared below.
TEST(Catalogue, SharedRowsRegisterTheDefiningUnitsDescriptor) {
    TInvokableClassRegistry inv;
    TRemotableClassRegistry rem;
    const char* shared = R"(shared Pagina2 Teste
shared ArrayOfint Teste
shared Cor Teste
element Pagina Pagina2
class Outra2 ns=urn:outro xml=Pagina
property Outra2 Pagina Pagina2 OPTN|NLBL
)";
    // Before the defining unit, a shared row names nothing.
    EXPECT_THROW(RegisterCatalogue("Segunda", shared, inv, rem), ESOAPDeclarationError);
    // The order is the point: the shared rows that threw above are accepted once Teste is in the
    // same registries.
    RegisterCatalogue("Teste", kGood, inv, rem);
    RegisterCatalogue("Segunda", shared, inv, rem);
    const TClassInfo* pagina = rem.FindClass("Teste", "Pagina2");
    EXPECT_EQ(rem.FindClass("Segunda", "Pagina2"), pagina);
    // The item name was given in Teste's table, and is found through the shared descriptor.
    EXPECT_EQ(rem.ItemName(*rem.FindClass("Segunda", "Pagina2"), "Itens"), "int");
    // An own element class on the shared base, and a homonym that never stands for it.
    const TClassInfo* elemento = rem.FindClass("Segunda", "Pagina");
    ASSERT_NE(elemento, nullptr);
    EXPECT_NE(elemento, rem.FindClass("Teste", "Pagina"));
    EXPECT_EQ(elemento->Base(), pagina);
    // The element row states no namespace: it takes the one of its base, urn:teste.
    EXPECT_EQ(rem.XSName(*elemento)->Namespace, "urn:teste");
    // The second unit's element class has this name too, and still the data class is returned.
    EXPECT_EQ(rem.GetXSClass("urn:teste", "Pagina"), pagina);
    // Outra2 shares the XML name Pagina, so the namespace alone tells the two apart.
    EXPECT_EQ(rem.GetXSClass("urn:outro", "Pagina"), rem.FindClass("Segunda", "Outra2"));
    // Looked up among one unit's registrations.
    EXPECT_EQ(rem.GetXSClass("Segunda", "urn:teste", "Pagina"), pagina);
    EXPECT_EQ(rem.GetXSClass("Segunda", "urn:outro", "Pagina"), rem.FindClass("Segunda", "Outra2"));
    // Null although the registry knows the class: Teste itself registered nothing in urn:outro.
    EXPECT_EQ(rem.GetXSClass("Teste", "urn:outro", "Pagina"), nullptr);
    EXPECT_EQ(rem.GetXSType("Segunda", "urn:teste", "Cor"), rem.FindType("Teste", "Cor"));
}

// Sharing a class requires that the types it names, its base among them, be the defining unit's
// own descriptors in the new unit too. The first case declares a Cor with equal namespace and
// values, and is refused all the same.
TEST(Catalogue, ASharedTypeIsTheSameAllTheWayDown) {
    TInvokableClassRegistry inv;
    TRemotableClassRegistry rem;
    RegisterCatalogue("Teste", kGood, inv, rem);
    struct Caso {
        const char* table;
        // The type the message must give after the word "names".
        const char* names;
    } casos[] = {
        // An own homonym where the shared class names the defining unit's enumeration.
        {"shared Pagina2 Teste\nshared ArrayOfint Teste\nenum Cor ns=urn:teste Azul,Verde\n", "Cor"},
        // The array it names not shared at all.
        {"shared Pagina2 Teste\nshared Cor Teste\n", "ArrayOfint"},
        // A derived class whose base is not shared.
        {"shared Especial2 Teste\n", "Pagina2"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.table);
        try {
            RegisterCatalogue("Outra", caso.table, inv, rem);
            ADD_FAILURE() << "registered";
        } catch (const ESOAPDeclarationError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("names ") + caso.names), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
        }
        // The cases use one pair of registries and one unit name, so a unit left registered would
        // turn the next case into a call that adds nothing.
        EXPECT_FALSE(rem.IsUnitRegistered("Outra"));
    }
}

}  // namespace
