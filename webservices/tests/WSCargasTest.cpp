// The load service's declarations as the registries hold them after the
// unit's initialisation: completeness, closure, the golden dump, the
// partner's spellings, the interface's registrations and samples of the
// message types.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/soap/Remotable.h"
#include "webservices/Catalogue.h"
#include "webservices/WSCargas.h"
#include "webservices/tests/DeclarationChecks.h"

namespace {

using namespace soap;

const char* kGuid = "{84AE44A1-D31A-3469-0250-07F89224BC94}";
const std::string kBase = "http://schemas.datacontract.org/2004/07/";

std::string Clr(const std::string& clr) { return kBase + clr; }

// These registries hold the load service alone, unlike those of the transport test, which add
// three more units. What passes here therefore does not depend on anything the later units
// declare.
struct WSCargas : ::testing::Test {
    static TInvokableClassRegistry* inv;
    static TRemotableClassRegistry* rem;

    static void SetUpTestSuite() {
        // Must come before InitializeWSCargas, so that the expected URIs below do not depend on
        // the environment in which the test is started.
        for (const char* setting : {"KORVA_SOAP_WCF_BASE_URI", "KORVA_SOAP_WCF_ARRAYS", "KORVA_SOAP_WCF_STREAM",
                                    "KORVA_SOAP_REST_CLIENT", "KORVA_SOAP_SERVICE_TRANSPORTE"})
            unsetenv(setting);
        inv = new TInvokableClassRegistry;
        rem = new TRemotableClassRegistry;
        InitializeWSCargas(*inv, *rem);
    }
    static void TearDownTestSuite() {
        delete inv;
        delete rem;
    }

    // Returns a reference and so cannot report a missing class by null; it throws instead, with
    // the name in the message. The spelling test relies on this, since it proves that a class
    // exists by the absence of an exception.
    const TClassInfo& Class(const char* name) const {
        const TClassInfo* cls = rem->FindClass("WSCargas", name);
        if (!cls) throw std::runtime_error(std::string("no class ") + name);
        return *cls;
    }
    // Goes through Class first, so an unknown class and an unknown property give different
    // messages.
    const TPropInfo& Prop(const char* cls, const char* name) const {
        const TPropInfo* prop = Class(cls).FindProperty(name);
        if (!prop) throw std::runtime_error(std::string("no property ") + cls + "." + name);
        return *prop;
    }
    // Hands back the bare pointer, because null is a valid answer here: it says that the parameter
    // has no registration.
    const TParamInfo* Param(const char* op, const char* param) const { return inv->ParamInfo(kGuid, op, param); }
};
TInvokableClassRegistry* WSCargas::inv = nullptr;
TRemotableClassRegistry* WSCargas::rem = nullptr;

TEST_F(WSCargas, Completeness) {
    const auto interfaces = inv->UnitInterfaces("WSCargas");
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0]->Decl->Name, "ICargas");
    EXPECT_EQ(interfaces[0]->Decl->Operations.size(), 101u);
    // The types are sorted into five groups, with classes split into element classes and complex
    // types. The expected numbers add up to 648, the same total that RegisteringAgainAddsNothing
    // expects as 91 + 89 + 468.
    int enums = 0, arrays = 0, complex = 0, elements = 0, other = 0;
    for (const TTypeInfo* type : rem->UnitTypes("WSCargas")) {
        // The order of the chain matters: anything that is not a class has been dealt with before
        // the branch that casts to TClassInfo.
        if (type->Kind() == TTypeKind::Enumeration) ++enums;
        else if (type->Kind() == TTypeKind::Array) ++arrays;
        else if (type->Kind() != TTypeKind::Class) ++other;
        else if (static_cast<const TClassInfo*>(type)->IsElementClass()) ++elements;
        else ++complex;
    }
    EXPECT_EQ(enums, 91);
    EXPECT_EQ(arrays, 89);
    EXPECT_EQ(complex, 234);
    EXPECT_EQ(elements, 234);
    EXPECT_EQ(other, 0);
}

TEST_F(WSCargas, EveryNamedTypeResolvesInTheUnitsScope) { declarations::ExpectClosed("WSCargas", *inv, *rem); }

TEST_F(WSCargas, GoldenDump) { declarations::ExpectGolden("WSCargas", *inv, *rem); }

TEST_F(WSCargas, PartnerSpellingsStandLetterForLetter) {
    const TInterfaceDecl& decl = *inv->FindInterface(kGuid)->Decl;
    EXPECT_NE(decl.FindOperation("AtualizarPLPeObejtoPostalCorreios"), nullptr);
    EXPECT_NE(decl.FindOperation("InformarSinitroAvariaCarga"), nullptr);
    const TOperationDecl* averbar = decl.FindOperation("AverbarCarga");
    ASSERT_NE(averbar, nullptr);
    // Index 4 is the fifth parameter, so its position is fixed together with the spelling.
    EXPECT_EQ(averbar->Params[4].Name, "numeroOrgemServico");
    EXPECT_NO_THROW(Prop("Justificativa2", "CodigoIntegradao"));
    EXPECT_NO_THROW(Prop("BookingPortageRoutingInformation2", "PortOfoadingLocation"));
    EXPECT_NO_THROW(Prop("BookingPortageRoutingInformation2", "PortOfDischargLocation"));
    EXPECT_NO_THROW(Prop("BookingStatus2", "StatusMaritme"));
    EXPECT_NO_THROW(Class("BookingStatusMaritme2"));
    EXPECT_NO_THROW(Prop("Container2", "DencidadeProduto"));
    EXPECT_NO_THROW(Prop("RateioFreteProdutoComponentes2", "ValorRateadoComponete"));
    const auto& conta = static_cast<const TEnumTypeInfo&>(*rem->FindType("WSCargas", "TipoContaBanco"));
    // The name is UTF-8, where the two bytes C3 A7 are one letter, a c with cedilla. The literal
    // is split before the "a" because a is a hexadecimal digit: written in one piece, the escape
    // would take it in and no longer stand for the byte A7.
    EXPECT_EQ(conta.Ordinal("Poupan\xC3\xA7" "a"), 2);
    const auto& embarcacao = static_cast<const TEnumTypeInfo&>(*rem->FindType("WSCargas", "TipoEmbarcacao"));
    // Ordinal gives -1 for an unknown name, so 0 or more means that the value exists; its position
    // is left open. The literal is split for the same reason as above.
    EXPECT_GE(embarcacao.Ordinal("Lan\xC3\xA7" "amentoDeLinhas"), 0);
}

TEST_F(WSCargas, InterfaceRegistration) {
    const std::string service = "urn:korva:service:transporte/";
    // The entry is fetched by name and its GUID checked next, which ties the two ways of finding
    // it together. The later queries use the GUID.
    const TInterfaceEntry& entry = *inv->FindInterfaceByName("ICargas");
    EXPECT_EQ(entry.Decl->GUID, kGuid);
    EXPECT_EQ(entry.Namespace, service);
    EXPECT_EQ(entry.Encoding, "utf-8");
    EXPECT_EQ(entry.Options, TInvokeOption::ioDocument);
    EXPECT_EQ(inv->SOAPAction(kGuid, "AjustarDatasPedido"), service + "ICargas/AjustarDatasPedido");
    const TMethodInfo* method = inv->MethodInfo(kGuid, "AjustarDatasPedido");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->ReturnName, "AjustarDatasPedidoResult");
    EXPECT_EQ(method->ResultFlags, OPTN | NLBL);
    // The result is registered among the parameters under the return element's name. There it
    // carries NLBL alone, while the method entry above has OPTN as well.
    const TParamInfo* result = Param("AjustarDatasPedido", "AjustarDatasPedidoResult");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Namespace, Clr("DAZ.WebService"));
    EXPECT_EQ(result->Flags, NLBL);

    // The same parameter name may be treated differently by different operations: faixaInicial is
    // nillable and registered for AtualizarFaixaTemperatura, but has no entry for
    // CriarFaixaTemperatura. Where registered is false the remaining columns are not read.
    struct Caso {
        const char* op;
        const char* param;
        bool registered;
        std::string ns;
        const char* items;
        TIndexFlags flags;
    } casos[] = {
        {"AtualizarFaixaTemperatura", "faixaInicial", true, "", "", NLBL},
        {"AtualizarFaixaTemperatura", "faixaFinal", true, "", "", NLBL},
        {"CriarFaixaTemperatura", "faixaInicial", false, "", "", 0},
        {"CriarFaixaTemperatura", "faixaFinal", false, "", "", 0},
        {"BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", true, "", "", NLBL},
        {"InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", false, "", "", 0},
        {"InformarSeparacaoMercadoria", "protocolo", false, "", "", 0},
        {"AverbarCarga", "forma", true, Clr("Dominio.Enumeradores"), "", 0},
        {"AverbarCarga", "numeroOrgemServico", true, "", "", NLBL},
        {"AgruparCargas", "ProtocoloCargas", true, "http://schemas.microsoft.com/2003/10/Serialization/Arrays", "int", NLBL},
        {"GerarEncaixeRetira", "carregamentoIntegracao", true,
         Clr("Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"), "", NLBL},
        {"VincularCargas", "protocolos", true, Clr("Dominio.ObjetosDeValor.WebService.Carga"), "Protocolos", NLBL},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.op) + "." + caso.param);
        const TParamInfo* info = Param(caso.op, caso.param);
        // Fails for an unexpected entry as well as for a missing one. Once it has passed, null
        // means an expected absence and the row ends there.
        ASSERT_EQ(info != nullptr, caso.registered);
        if (!info) continue;
        EXPECT_EQ(info->Namespace, caso.ns);
        EXPECT_EQ(info->ItemName, caso.items);
        EXPECT_EQ(info->Flags, caso.flags);
    }

    // Operations without parameters: only the return and the result are registered.
    for (const char* op : {"BuscarCargasPorTransportador", "BuscarCargasAgrupadasAguardandoIntegracao",
                           "BuscarCargasCanceladasPorTransportador", "BuscarCargaPedidoDestinado"}) {
        SCOPED_TRACE(op);
        EXPECT_TRUE(entry.Decl->FindOperation(op)->Params.empty());
        // The size is asserted first, as the next line reads the first element. One entry together
        // with its key shows that the result is registered and nothing else is.
        ASSERT_EQ(entry.Params.at(op).size(), 1u);
        EXPECT_EQ(entry.Params.at(op).begin()->first, std::string(op) + "Result");
    }
    // Every action and return name follows the operation's name.
    for (const TOperationDecl& op : entry.Decl->Operations) {
        SCOPED_TRACE(op.Name);
        EXPECT_EQ(inv->SOAPAction(kGuid, op.Name), service + "ICargas/" + op.Name);
        EXPECT_EQ(inv->MethodInfo(kGuid, op.Name)->ReturnName, op.Name + "Result");
    }
}

TEST_F(WSCargas, EnumerationsAndArrays) {
    const auto& unidade = static_cast<const TEnumTypeInfo&>(*rem->FindType("WSCargas", "UnidadeMedida2"));
    EXPECT_EQ(rem->XSName(unidade)->XMLName, "UnidadeMedida");
    EXPECT_EQ(rem->XSName(unidade)->Namespace, Clr("Dominio.Enumeradores"));
    EXPECT_EQ(unidade.Ordinal("M3_ST"), 6);
    // This look-up takes no unit, just the namespace and the XML name. The name has no digit: the
    // class is UnidadeMedida2, but the type is "UnidadeMedida" in a message.
    EXPECT_EQ(rem->GetXSType(Clr("Dominio.Enumeradores"), "UnidadeMedida"), &unidade);

    // Value names repeat across enumerations with different positions. "Collect" is 1 in
    // PagamentoMaritimo but 0 in FretePrepaid, so an ordinal must not be carried from one
    // enumeration to another. A name the enumeration lacks gives -1, as "NaoDefinido" does for
    // TipoPagamento.
    const auto ordinal = [&](const char* type, const char* value) {
        return static_cast<const TEnumTypeInfo&>(*rem->FindType("WSCargas", type)).Ordinal(value);
    };
    EXPECT_EQ(ordinal("PagamentoMaritimo", "Collect"), 1);
    EXPECT_EQ(ordinal("FretePrepaid", "Collect"), 0);
    EXPECT_EQ(ordinal("ModalidadePagamentoFrete", "NaoDefinido"), 3);
    EXPECT_EQ(ordinal("TipoPagamento", "NaoDefinido"), -1);

    // Four arrays share the XML name "ArrayOfPedido" and are told apart by namespace alone. Each
    // is looked up by its class name and then back through its namespace, so an exchange of two
    // registrations would show.
    struct Caso {
        const char* array;
        std::string ns;
    } pedidos[] = {
        {"ArrayOfPedido", Clr("Dominio.ObjetosDeValor.WebService.Carga")},
        {"ArrayOfPedido2", Clr("Dominio.ObjetosDeValor.WebService.Rest.Korva")},
        {"ArrayOfPedido3", Clr("Dominio.ObjetosDeValor.WebService.Carga.Resumo")},
        {"ArrayOfPedido4", Clr("Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira")},
    };
    for (const Caso& caso : pedidos) {
        SCOPED_TRACE(caso.array);
        const TTypeInfo* array = rem->FindType("WSCargas", caso.array);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(rem->XSName(*array)->XMLName, "ArrayOfPedido");
        EXPECT_EQ(rem->XSName(*array)->Namespace, caso.ns);
        EXPECT_EQ(rem->GetXSType(caso.ns, "ArrayOfPedido"), array);
    }
}

TEST_F(WSCargas, MessageTypeSamples) {
    const TClassInfo& routing = Class("BookingPortageRoutingInformation2");
    std::vector<std::string> names;
    for (const TPropInfo* prop : routing.Properties()) {
        names.push_back(prop->Name);
        EXPECT_FALSE(prop->Optional()) << prop->Name;
    }
    // The order is part of the expectation, and it is not alphabetical: VoyageNo stands before
    // VesselName. Sorting these properties would fail here, although WSNFe's own classes have to
    // be sorted.
    EXPECT_EQ(names, (std::vector<std::string>{"RoutingCode", "VoyageNo", "VesselName", "PortOfoadingLocation",
                                               "PortOfLoading", "PortOfDischargLocation", "PortOfDischarge"}));
    // The same property name has two types, Integer in this section and string in
    // BookingPortageFreight2, so the two cannot be handled by one piece of code that goes by the
    // name.
    EXPECT_EQ(Prop("BookingPortageRoutingInformation2", "VoyageNo").Type->Name(), "Integer");
    EXPECT_EQ(Prop("BookingPortageFreight2", "VoyageNo").Type->Name(), "string");

    // Flags are compared whole: 0, as for EmptyGate, means neither optional nor nillable, and OPTN
    // alone means that nil is not allowed. The items column names the array's element and is empty
    // for other types.
    struct Caso {
        const char* cls;
        const char* prop;
        const char* type;
        TIndexFlags flags;
        const char* items;
    } casos[] = {
        {"Protocolos3", "Protocolo", "Int64", OPTN, ""},
        {"ModalAereo2", "NumeroMinuta", "Int64", OPTN | NLBL, ""},
        {"RetornoOfint2", "Objeto", "Integer", OPTN, ""},
        {"RetornoOfstring2", "Objeto", "string", OPTN | NLBL, ""},
        {"Veiculo4", "TipoTagValePedagio", "ModoCompraValePedagioTarget", OPTN | NLBL, ""},
        {"Veiculo4", "PossuiTagValePedagio", "Boolean", OPTN | NLBL, ""},
        {"Veiculo4", "Ativo", "Boolean", OPTN, ""},
        {"CargaIntegracao2", "DiasRestricaoEntrega", "ArrayOfDiaSemana", OPTN | NLBL, "DiaSemana"},
        {"Produto3", "Filiais", "ArrayOfFiliais", OPTN | NLBL, "Filiais"},
        {"Produto3", "Organizacao", "ArrayOfOrganizacao", OPTN | NLBL, "Organizacao"},
        {"BookingContainerDetails2", "EmptyGate", "TXSDateTime", 0, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.cls) + "." + caso.prop);
        const TPropInfo& prop = Prop(caso.cls, caso.prop);
        EXPECT_EQ(prop.Type->Name(), caso.type);
        EXPECT_EQ(prop.Flags, caso.flags);
        EXPECT_EQ(rem->ItemName(Class(caso.cls), caso.prop), caso.items);
    }

    // The element class and its complex type give one (namespace, XML name);
    // the look-up yields the complex type.
    const TClassInfo& veiculo4 = Class("Veiculo4");
    const TClassInfo& veiculo2 = Class("Veiculo2");
    EXPECT_TRUE(veiculo2.IsElementClass());
    EXPECT_EQ(veiculo2.Base(), &veiculo4);
    EXPECT_EQ(rem->XSName(veiculo2)->XMLName, "Veiculo");
    EXPECT_EQ(rem->XSName(veiculo2)->Namespace, rem->XSName(veiculo4)->Namespace);
    EXPECT_EQ(rem->GetXSClass(Clr("Dominio.ObjetosDeValor.Embarcador.Frota"), "Veiculo"), &veiculo4);
    // The namespace decides here too: "Veiculo" under the one ending in WebService.Rest is
    // Veiculo3, not Veiculo4.
    EXPECT_EQ(rem->GetXSClass(Clr("Dominio.ObjetosDeValor.WebService.Rest"), "Veiculo"), &Class("Veiculo3"));
}

TEST_F(WSCargas, MessagesFreeWhatTheyOwnInOrder) {
    // Both lists hold plain addresses. They are compared after the objects are gone, so nothing in
    // them may be dereferenced.
    std::vector<const TRemotable*> freed;
    std::vector<const TRemotable*> expected;
    {
        auto veiculo = std::make_unique<TRemotable>(Class("Veiculo4"));
        expected.push_back(veiculo.get());
        // The four arrays of messages in declaration order, then the eleven class-typed properties.
        const char* arrays[][2] = {{"Anexos", "Anexo2"}, {"Equipamentos", "Equipamento2"},
                                   {"Motoristas", "Motorista6"}, {"Reboques", "Veiculo4"}};
        for (auto& [prop, cls] : arrays) {
            TObjectArray items;
            for (int i = 0; i < 2; ++i) {
                items.push_back(std::make_unique<TRemotable>(Class(cls)));
                // The address is read from the array because the object is already in it. It stays
                // the same when the array moves into the message, as only the owning pointers
                // change hands.
                expected.push_back(items.back().get());
            }
            veiculo->Set(prop, std::move(items));
        }
        int objects = 0;
        for (const TPropInfo* prop : veiculo->ClassInfo()->Properties()) {
            // Arrays are passed over here; they were filled above. In all 20 addresses are
            // expected: the message itself, 4 arrays of 2 objects, and 11 single objects.
            if (!prop->Type->IsObject()) continue;
            ++objects;
            std::unique_ptr<TRemotable> object;
            // A decimal is built through its own class TXSDecimal. The cast in the other branch
            // reads the property's type as a class descriptor, so decimals have to be separated
            // first.
            if (prop->Type->Kind() == TTypeKind::Decimal) object = std::make_unique<TXSDecimal>();
            else object = std::make_unique<TRemotable>(static_cast<const TClassInfo&>(*prop->Type));
            // Recorded before the move in the next line, after which the pointer is empty.
            expected.push_back(object.get());
            veiculo->Set(prop->Name, std::move(object));
        }
        EXPECT_EQ(objects, 11);
        // Set last, so that only the destruction at the end of this block is recorded and not
        // anything freed while the message was built.
        SetFreeObserver([&freed](const TRemotable& object) { freed.push_back(&object); });
    }
    // The observer holds a reference to the local list, so it has to be removed before this test
    // returns; later tests free objects too.
    SetFreeObserver(nullptr);
    EXPECT_EQ(freed, expected);
}

TEST_F(WSCargas, WritingMarksOptionalPropertiesStored) {
    TRemotable proprietario(Class("Proprietario2"));
    EXPECT_FALSE(proprietario.IsStored("FornecedorValePedagio"));
    EXPECT_FALSE(proprietario.IsStored("CIOT"));
    // A null object counts as written just as an empty string does, because the call is what marks
    // the property.
    proprietario.Set("FornecedorValePedagio", std::unique_ptr<TRemotable>());  // nil: written as a nil element
    proprietario.Set("CIOT", std::string());
    EXPECT_TRUE(proprietario.IsStored("FornecedorValePedagio"));
    EXPECT_EQ(Prop("Proprietario2", "FornecedorValePedagio").Flags, OPTN | NLBL);
    EXPECT_TRUE(proprietario.IsStored("CIOT"));
    EXPECT_FALSE(proprietario.IsStored("ValorValePedagio"));
    // The booking sections have no optional property: always written, also never assigned.
    TRemotable detalhes(Class("BookingContainerDetails2"));
    // Being stored depends on assignment only for optional properties; here every property reports
    // true on a new object.
    for (const TPropInfo* prop : detalhes.ClassInfo()->Properties()) EXPECT_TRUE(detalhes.IsStored(prop->Name));
    TRemotable protocolos(Class("Protocolos3"));
    // The number is 2 to the power of 40 plus 1, which needs more than 32 bits. If it were cut to
    // 32 bits on the way, 1 would come back.
    protocolos.Set("Protocolo", (int64_t{1} << 40) + 1);
    EXPECT_EQ(protocolos.GetInt64("Protocolo"), 1099511627777);
}

TEST_F(WSCargas, FronteiraChainOfThreeIsFreedOnceEach) {
    const TClassInfo& fronteira = Class("Fronteira2");
    std::vector<const TRemotable*> freed;
    std::vector<const TRemotable*> made;
    {
        std::unique_ptr<TRemotable> head;
        for (int i = 0; i < 3; ++i) {
            auto next = std::make_unique<TRemotable>(fronteira);
            // Each new object becomes the holder of the previous one, so its address goes to the
            // front. With A, B and C made in that order, C holds B and B holds A, and the list
            // reads C, B, A, which is also the order expected on freeing.
            made.insert(made.begin(), next.get());
            // Skipped for the first object, which therefore ends the chain with the property
            // unset.
            if (head) next->Set("FronteiraOutroLado", std::move(head));
            head = std::move(next);
        }
        SetFreeObserver([&freed](const TRemotable& object) { freed.push_back(&object); });
    }
    SetFreeObserver(nullptr);
    EXPECT_EQ(freed, made);
}

TEST_F(WSCargas, RegisteringAgainAddsNothing) {
    const std::string before = webservices::DumpUnit("WSCargas", *inv, *rem);
    InitializeWSCargas(*inv, *rem);
    EXPECT_EQ(webservices::DumpUnit("WSCargas", *inv, *rem), before);
    // The 468 classes are the 234 complex types and the 234 element classes counted in
    // Completeness. The number would grow if a second registration added duplicates that the dump
    // did not show.
    EXPECT_EQ(rem->UnitTypes("WSCargas").size(), 91u + 89u + 468u);
}

}  // namespace
