// The partners' services outside the transport platform, registered after it
// as at every load: risk management, fleet monitoring, the small services,
// invoice queries and cargo insurance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/soap/Remotable.h"
#include "webservices/ServicosWeb.h"
#include "webservices/tests/DeclarationChecks.h"

namespace {

using namespace soap;

const std::string kBase = "http://schemas.datacontract.org/2004/07/";
// Each of these strings is the key by which the tests find one interface. kSoap, kGet and kPost
// are three interfaces of the same unit.
const char* kSMP = "{5B2B023F-CFF0-626F-907F-6461A5C8AB92}";
const char* kSoap = "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}";
const char* kGet = "{B967EE7D-5068-8102-A688-E873E4CF59D9}";
const char* kPost = "{6C49A10C-1583-6431-6EDC-3E776CC236E0}";
const char* kCep = "{FBC15975-7967-BAC4-3087-4AD43087F34B}";
const char* kMde = "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}";
const char* kSafeTrace = "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}";
const char* kVisilog = "{9077118E-58D1-808B-0617-66BCB229FBDB}";
const char* kPamCard = "{A6A849BF-5D18-B19D-674A-39B261FB9539}";
const char* kInvoiceCare = "{FD8528D2-28B5-6B58-DB7B-2B480F856475}";
const char* kATM = "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}";
const std::string kRavex = "urn:korva:provider:ravex";

std::string Clr(const std::string& clr) { return kBase + clr; }

// One pair of registries serves the whole suite: it is filled once before the first test and
// deleted after the last. The tests only read it, so they can run in any order.
struct Parceiros : ::testing::Test {
    static TInvokableClassRegistry* inv;
    static TRemotableClassRegistry* rem;

    static void SetUpTestSuite() {
        // Cleared before registration so that values from the caller's environment cannot take
        // part in it; the tests expect fixed urn:korva names. The settings are not put back
        // afterwards.
        for (const char* setting : {"KORVA_SOAP_WCF_BASE_URI", "KORVA_SOAP_SERVICE_APISULLOG", "KORVA_SOAP_PROVIDER_RAVEX",
                                    "KORVA_SOAP_PROVIDER_SAFETRACE", "KORVA_SOAP_PROVIDER_PAMCARD",
                                    "KORVA_SOAP_SERVICE_VISILOG", "KORVA_SOAP_SERVICE_INVOICECARE"})
            unsetenv(setting);
        inv = new TInvokableClassRegistry;
        rem = new TRemotableClassRegistry;
        RegistraServicosWeb(*inv, *rem);
    }
    static void TearDownTestSuite() {
        delete inv;
        delete rem;
    }

    static const TClassInfo& Class(const char* unit, const char* name) { return declarations::Class(*rem, unit, name); }
    static const TPropInfo& Prop(const char* unit, const char* cls, const char* name) {
        return declarations::Prop(*rem, unit, cls, name);
    }
    // The guid must belong to a registered interface, since the result of the look-up is
    // dereferenced directly. An unknown operation name throws and so ends the test with that name
    // in the message.
    static const TOperationDecl& Operation(const char* guid, const char* op) {
        const TOperationDecl* decl = inv->FindInterface(guid)->Decl->FindOperation(op);
        if (!decl) throw std::runtime_error(std::string("no operation ") + op);
        return *decl;
    }
    static std::vector<std::string> Names(const TClassInfo& cls) { return declarations::Names(cls); }
};
TInvokableClassRegistry* Parceiros::inv = nullptr;
TRemotableClassRegistry* Parceiros::rem = nullptr;

// The scope and golden checks walk this list, while Completeness has its own table of the same
// nine units. A new unit belongs in both and needs a golden file named after it.
const char* kUnits[] = {"ApisulLog", "WSIntegracaoRavex", "WS_CEP", "WS_MDE", "WSIntegracaoSafeTrace",
                        "U_RoterizacaoVisilogWS", "WS_PamCard", "InvoiceCareServices1", "U_AverbacaoSeguroATM"};

TEST_F(Parceiros, Completeness) {
    // The interfaces and operations lists run in parallel, in registry order: the Ravex unit has
    // 27 operations in its first interface and 11 in each of the other two. The elements figure is
    // a part of classes, not an addition to it; 44 of ApisulLog's 88 classes are element classes.
    struct Caso {
        const char* unit;
        std::vector<std::string> interfaces;
        std::vector<int> operations;
        int enums, arrays, classes, elements, texts;
    } casos[] = {
        {"ApisulLog", {"ISMP"}, {12}, 0, 19, 88, 44, 0},
        {"WSIntegracaoRavex", {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"},
         {27, 11, 11}, 0, 16, 35, 4, 0},
        {"WS_CEP", {"ISDMCep"}, {9}, 0, 1, 1, 0, 0},
        {"WS_MDE", {"ISDM"}, {9}, 0, 1, 1, 0, 0},
        {"WSIntegracaoSafeTrace", {"LeitorCarnesWS"}, {1}, 0, 0, 0, 0, 0},
        {"U_RoterizacaoVisilogWS", {"VisiLog_Rotas_PRO_WSSoap"}, {3}, 0, 0, 0, 0, 0},
        {"WS_PamCard", {"WSTransacional"}, {1}, 0, 1, 2, 0, 0},
        {"InvoiceCareServices1", {"InvoiceCareServicesSoap"}, {2}, 0, 0, 0, 0, 2},
        {"U_AverbacaoSeguroATM", {"ATMWebSvrPortType"}, {7}, 0, 0, 0, 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.unit);
        std::vector<std::string> interfaces;
        std::vector<int> operations;
        for (const TInterfaceEntry* entry : inv->UnitInterfaces(caso.unit)) {
            interfaces.push_back(entry->Decl->Name);
            operations.push_back(static_cast<int>(entry->Decl->Operations.size()));
        }
        EXPECT_EQ(interfaces, caso.interfaces);
        EXPECT_EQ(operations, caso.operations);
        // The operation total is left unused because the list above already checks each interface
        // by itself. The Own counts are not needed either, as the loop below requires every type
        // to belong to this unit.
        const declarations::Counts c = declarations::Count(caso.unit, *inv, *rem);
        EXPECT_EQ(c.Enums, caso.enums);
        EXPECT_EQ(c.Arrays, caso.arrays);
        EXPECT_EQ(c.Classes, caso.classes);
        EXPECT_EQ(c.Texts, caso.texts);
        int elements = 0;
        for (const TTypeInfo* type : rem->UnitTypes(caso.unit)) {
            EXPECT_EQ(type->Unit(), caso.unit) << type->Name();  // they share nothing
            if (type->Kind() == TTypeKind::Class && static_cast<const TClassInfo*>(type)->IsElementClass()) ++elements;
        }
        EXPECT_EQ(elements, caso.elements);
    }
    // Counts over OwnProperties, so an inherited property is counted once, at the class that
    // declares it, and not again in each derived class.
    int optional = 0;
    for (const TTypeInfo* type : rem->UnitTypes("WSIntegracaoRavex"))
        if (type->Kind() == TTypeKind::Class)
            for (const auto& prop : static_cast<const TClassInfo*>(type)->OwnProperties()) optional += prop->Optional();
    EXPECT_EQ(optional, 200);
}

// Resolution is by descriptor address within each unit, so a type of the same name taken from
// another unit would not pass.
TEST_F(Parceiros, EveryNamedTypeResolvesInItsUnitsScope) {
    for (const char* unit : kUnits) declarations::ExpectClosed(unit, *inv, *rem);
}

TEST_F(Parceiros, GoldenDumps) {
    for (const char* unit : kUnits) declarations::ExpectGolden(unit, *inv, *rem);
}

// These names are part of the partners' contracts, odd spellings included, so correcting one here
// or in the declarations would break the match. Prop throws for an unknown name, which makes the
// look-up itself the check.
TEST_F(Parceiros, PartnerSpellingsStandLetterForLetter) {
    EXPECT_NO_THROW(Prop("WSIntegracaoRavex", "CoordenadaRoteiro", "Orderm"));
    EXPECT_NO_THROW(Prop("WSIntegracaoRavex", "ItemDevolucao", "CubagemDevolida"));
    EXPECT_NO_THROW(Prop("WS_CEP", "CepStruct", "nome_munic"));
    EXPECT_EQ(Operation(kCep, "ConsultaEndereco").Params[3].Name, "nome_munic");
}

TEST_F(Parceiros, RiskManagementInterface) {
    const std::string service = "urn:korva:service:apisullog/";
    const TInterfaceEntry& entry = *inv->FindInterface(kSMP);
    EXPECT_EQ(entry.Namespace, service);
    EXPECT_EQ(entry.Encoding, "utf-8");
    EXPECT_EQ(entry.Options, TInvokeOption::ioDocument);
    // The action is the namespace, the interface name, a slash and the operation name, joined in
    // that order.
    EXPECT_EQ(inv->SOAPAction(kSMP, "FinalizaSMP"), service + "ISMP/FinalizaSMP");
    for (const TOperationDecl& op : entry.Decl->Operations) {
        SCOPED_TRACE(op.Name);
        EXPECT_EQ(op.Params.front().Name, "token");
        // A null result means that no extra information is registered for the parameter. That is
        // expected for the token of every operation, and further down for the 64-bit idSMP.
        EXPECT_EQ(inv->ParamInfo(kSMP, op.Name, "token"), nullptr);
        EXPECT_EQ(inv->MethodInfo(kSMP, op.Name)->ResultFlags, OPTN | NLBL);
        // Information about a result is filed under the operation name plus "Result", so that of
        // InsereSMP is found under "InsereSMPResult".
        const TParamInfo* result = inv->ParamInfo(kSMP, op.Name, op.Name + "Result");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Flags, NLBL);
        // InserePreSMP alone takes its result from the Negocio namespace; the other operations
        // share the shorter one.
        EXPECT_EQ(result->Namespace, Clr(op.Name == "InserePreSMP" ? "ApisulLog.Negocio.Integracao.Modelo.Retorno"
                                                                  : "ApisulLog.Integracao.Modelo.Retorno"));
    }
    const TOperationDecl& pontos = Operation(kSMP, "InserePontoSMP");
    ASSERT_EQ(pontos.Params.size(), 3u);
    EXPECT_EQ(pontos.Params[2].Name, "idSMP");
    EXPECT_EQ(pontos.Params[2].Type->Kind(), TTypeKind::Int64);
    EXPECT_EQ(inv->ParamInfo(kSMP, "InserePontoSMP", "idSMP"), nullptr);
    const TParamInfo* lista = inv->ParamInfo(kSMP, "InserePontoSMP", "listPontoSMP");
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Flags, NLBL);
    EXPECT_EQ(lista->Namespace, Clr("ApisulLog.Integracao.Modelo"));
    // The element name on the wire has no trailing 2, although the unit also holds a class called
    // SMPPontoModeloIntegracao2.
    EXPECT_EQ(lista->ItemName, "SMPPontoModeloIntegracao");
    const TParamInfo* smp = inv->ParamInfo(kSMP, "InsereSMP", "smp");
    ASSERT_NE(smp, nullptr);
    EXPECT_EQ(smp->Namespace, Clr("ApisulLog.Integracao.Modelo"));
}

TEST_F(Parceiros, RiskManagementClassesOnOtherClasses) {
    const TClassInfo& ponto = Class("ApisulLog", "SMPPontoModeloIntegracao2");
    const TClassInfo& reprogramacao = Class("ApisulLog", "SMPPontoReprogramacaoModeloIntegracao2");
    EXPECT_FALSE(reprogramacao.IsElementClass());
    EXPECT_EQ(reprogramacao.Base(), &ponto);
    // Names lists the base's properties first, so the derived class must give exactly the base's
    // list with StatusPonto added at the end. A repeated or reordered inherited property would
    // fail here.
    std::vector<std::string> expected = Names(ponto);
    expected.push_back("StatusPonto");
    EXPECT_EQ(Names(reprogramacao), expected);
    EXPECT_EQ(rem->ItemName(Class("ApisulLog", "ReprogramaSMPModeloIntegracao2"), "Pontos"),
              "SMPPontoReprogramacaoModeloIntegracao");
    // Both classes declare no properties of their own, yet each must keep its own descriptor and
    // XML name. The first still has a base, the second has none.
    for (const char* name : {"RetornoInserePontoSMP2", "BaseModeloIntegracao2"}) {
        SCOPED_TRACE(name);
        const TClassInfo& cls = Class("ApisulLog", name);
        EXPECT_FALSE(cls.IsElementClass());
        EXPECT_TRUE(cls.OwnProperties().empty());
        // The XML name is the class name less its last character: BaseModeloIntegracao2 is written
        // as BaseModeloIntegracao.
        EXPECT_EQ(rem->XSName(cls)->XMLName, std::string(name).substr(0, std::string(name).size() - 1));
    }
    EXPECT_EQ(Class("ApisulLog", "RetornoInserePontoSMP2").Base(), &Class("ApisulLog", "RetornoMensagemModelo2"));
    EXPECT_EQ(Class("ApisulLog", "BaseModeloIntegracao2").Base(), nullptr);
    // The name without the 2 is a separate class, and it is the element class of the pair; its
    // twin with the 2 is not.
    EXPECT_TRUE(Class("ApisulLog", "RetornoInserePontoSMP").IsElementClass());

    // The property has the same name in both vehicle classes, but only the first carries NLBL, so
    // the flags cannot be copied from one to the other.
    EXPECT_EQ(Prop("ApisulLog", "PreSMPVeiculoModeloIntegracao2", "Autonomo").Flags, OPTN | NLBL);
    EXPECT_EQ(Prop("ApisulLog", "VeiculoModeloIntegracao2", "Autonomo").Flags, OPTN);
    EXPECT_EQ(Prop("ApisulLog", "VeiculoModeloIntegracao2", "AnoFabricacao").Type->Kind(), TTypeKind::SmallInt);
    EXPECT_EQ(Prop("ApisulLog", "VeiculoModeloIntegracao2", "IdTipoFaturamento").Type->Kind(), TTypeKind::Byte);
    TRemotable veiculo(Class("ApisulLog", "VeiculoModeloIntegracao2"));
    veiculo.Set("AnoFabricacao", int16_t{2019});
    // 255 is the largest value a uint8_t holds, so the round trip shows that the byte is kept
    // unsigned.
    veiculo.Set("IdTipoFaturamento", uint8_t{255});
    EXPECT_EQ(std::get<int16_t>(veiculo.Get("AnoFabricacao")), 2019);
    EXPECT_EQ(std::get<uint8_t>(veiculo.Get("IdTipoFaturamento")), 255);
    // The C++ type must match the declared kind exactly: 2019 would fit in 16 bits, but as an
    // int32_t it is refused and not narrowed.
    EXPECT_THROW(veiculo.Set("AnoFabricacao", int32_t{2019}), ESOAPDeclarationError);
}

TEST_F(Parceiros, RiskManagementResultsFreeTheirMessagesOnce) {
    const TClassInfo& mensagem = Class("ApisulLog", "RetornoMensagem2");
    auto retorno = std::make_unique<TRemotable>(Class("ApisulLog", "RetornoInsereSMP2"));
    std::vector<const TRemotable*> expected = {retorno.get()};
    // Adds count messages to the named list and returns their addresses, collected before the
    // array is moved into the result.
    const auto fill = [&](const char* prop, int count) {
        TObjectArray items;
        for (int i = 0; i < count; ++i) items.push_back(std::make_unique<TRemotable>(mensagem));
        std::vector<const TRemotable*> made;
        for (const auto& item : items) made.push_back(item.get());
        retorno->Set(prop, std::move(items));
        return made;
    };
    // The lists are set in a different order from the one expected at destruction, so the test
    // shows that freeing follows the declarations and not the order of the Set calls.
    const auto erros = fill("MensagensErro", 1);
    const auto avisos = fill("MensagensAviso", 2);
    const auto sucessos = fill("MensagensSucesso", 1);
    // Its own class's lists first, then its base's.
    for (const auto* list : {&avisos, &sucessos, &erros}) expected.insert(expected.end(), list->begin(), list->end());
    // Five addresses are expected: the result, two warnings, one success and one error. Comparing
    // whole vectors also catches an object reported twice or not at all.
    EXPECT_EQ(declarations::Destroy(std::move(retorno)), expected);

    // A document holding a document holding one.
    const TClassInfo& documento = Class("ApisulLog", "SMPPontoDocumentoSMPModeloIntegracao2");
    auto inner = std::make_unique<TRemotable>(documento);
    auto middle = std::make_unique<TRemotable>(documento);
    auto outer = std::make_unique<TRemotable>(documento);
    // The addresses are noted before any of the three is moved, because the local pointers are
    // null afterwards.
    expected = {outer.get(), middle.get(), inner.get()};
    TObjectArray list;
    // Built from the inside out: each document must receive its list before it is itself moved
    // into the next one's.
    list.push_back(std::move(inner));
    middle->Set("ListDocumentoSMP", std::move(list));
    // A moved-from array has no guaranteed content, so a fresh one is assigned before it is used
    // again.
    list = TObjectArray();
    list.push_back(std::move(middle));
    outer->Set("ListDocumentoSMP", std::move(list));
    EXPECT_EQ(declarations::Destroy(std::move(outer)), expected);

    // Every class on another class frees its own, then its base's.
    for (const char* cls : {"SMPModeloIntegracao2", "PreSMPModeloIntegracao2", "SMPPontoReprogramacaoModeloIntegracao2",
                            "RetornoBuscaSMPPlanoViagem2", "RetornoReprogramaSMP2"}) {
        SCOPED_TRACE(cls);
        // Two items per array let the check see the order within a list as well as the order
        // between lists and class levels.
        declarations::Filled filled = declarations::Fill(Class("ApisulLog", cls), 2);
        const auto order = filled.Expected;
        EXPECT_EQ(declarations::Destroy(std::move(filled.Message)), order);
    }
}

// One service is declared three times, for SOAP, GET and POST. They share namespace and encoding
// but differ in style, in action and in the types of some parameters and results.
TEST_F(Parceiros, FleetMonitoringInterfaces) {
    struct Caso {
        const char* guid;
        const char* name;
        std::string action;
        TInvokeOption style;
    } casos[] = {
        {kSoap, "SiviraFullWebServiceSoap", kRavex + "/Autenticar", TInvokeOption::ioDocument},
        {kGet, "SiviraFullWebServiceHttpGet", "", TInvokeOption::ioDefault},
        {kPost, "SiviraFullWebServiceHttpPost", "", TInvokeOption::ioDefault},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.name);
        const TInterfaceEntry& entry = *inv->FindInterface(caso.guid);
        EXPECT_EQ(entry.Decl->Name, caso.name);
        EXPECT_EQ(entry.Namespace, kRavex);
        EXPECT_EQ(entry.Encoding, "utf-8");
        EXPECT_EQ(entry.Options, caso.style);
        EXPECT_EQ(inv->SOAPAction(caso.guid, "Autenticar"), caso.action);
        // Ties the two facts together: an action pattern must be registered exactly where the
        // table expects an action.
        EXPECT_EQ(entry.ActionPattern.has_value(), !caso.action.empty());
        // Operations, parameters and results go by their own names.
        EXPECT_TRUE(entry.Methods.empty());
        EXPECT_TRUE(entry.Params.empty());
        EXPECT_EQ(entry.Decl->FindOperation("GravarLog")->Result, nullptr);
        for (const TOperationDecl& op : entry.Decl->Operations) {
            // Each operation must have at least these two parameters, in this order, on all three
            // interfaces.
            EXPECT_EQ(op.Params[0].Name, "Login");
            EXPECT_EQ(op.Params[1].Name, "Senha");
        }
    }
    // The SOAP interface uses the types ending in 2, GET and POST those without it. Both sets
    // share XML names, so only a comparison of descriptors tells them apart.
    EXPECT_EQ(Operation(kSoap, "RetornarAnomalias").Result, rem->FindType("WSIntegracaoRavex", "ArrayOfAnomalia2"));
    EXPECT_EQ(Operation(kGet, "RetornarAnomalias").Result, rem->FindType("WSIntegracaoRavex", "ArrayOfAnomalia"));
    EXPECT_EQ(Operation(kSoap, "Autenticar").Result, &Class("WSIntegracaoRavex", "Retorno2"));
    EXPECT_EQ(Operation(kPost, "Autenticar").Result, &Class("WSIntegracaoRavex", "Retorno"));
    // The third parameter is text on the GET interface and an integer on the SOAP one, so the two
    // declarations cannot be merged.
    EXPECT_EQ(Operation(kGet, "CancelarViagem").Params[2].Type->Kind(), TTypeKind::String);
    EXPECT_EQ(Operation(kSoap, "CancelarViagem").Params[2].Type->Kind(), TTypeKind::Integer);
}

TEST_F(Parceiros, FleetMonitoringTypes) {
    // Doubled names share (namespace, XML name); the look-up yields the first registered.
    const TClassInfo& retorno2 = Class("WSIntegracaoRavex", "Retorno2");
    const TClassInfo& retorno = Class("WSIntegracaoRavex", "Retorno");
    EXPECT_EQ(rem->XSName(retorno)->XMLName, "Retorno");
    EXPECT_EQ(rem->XSName(retorno2)->XMLName, "Retorno");
    EXPECT_EQ(rem->XSName(retorno)->Namespace, rem->XSName(retorno2)->Namespace);
    // Here the class ending in 2 was registered first and wins, while for ReturnDataset below the
    // plain one does. Changing the order of registration would change what these look-ups yield.
    EXPECT_EQ(rem->GetXSClass("WSIntegracaoRavex", kRavex, "Retorno"), &retorno2);
    EXPECT_EQ(rem->GetXSClass("WSIntegracaoRavex", kRavex, "ReturnDataset"), &Class("WSIntegracaoRavex", "ReturnDataset"));
    EXPECT_EQ(rem->GetXSType("WSIntegracaoRavex", kRavex, "ArrayOfAnomalia"), rem->FindType("WSIntegracaoRavex", "ArrayOfAnomalia2"));
    EXPECT_EQ(rem->XSName(Class("WSIntegracaoRavex", "ReturnDataset2"))->XMLName, "ReturnDataset");
    EXPECT_EQ(Class("WSIntegracaoRavex", "ReturnDataset2").Base(), nullptr);
    const TPropInfo& schema = Prop("WSIntegracaoRavex", "ReturnDataset", "schema");
    EXPECT_EQ(schema.Type->Kind(), TTypeKind::XMLDocument);
    EXPECT_EQ(schema.Flags, REF);

    struct Item {
        const char* cls;
        const char* prop;
        const char* items;
    } items[] = {{"Viagem", "Entregas", ""}, {"Entrega", "NotasFiscais", ""}, {"NotaFiscal", "Itens", ""},
                 {"Anomalia", "ItensDevolvidos", "ItemAnomalia"}, {"RoteiroViagem", "Coordenadas", "CoordenadaRoteiro"}};
    for (const Item& item : items) {
        SCOPED_TRACE(std::string(item.cls) + "." + item.prop);
        EXPECT_EQ(rem->ItemName(Class("WSIntegracaoRavex", item.cls), item.prop), item.items);
        // All five lists carry OPTN alone, whether or not an item name is registered for them.
        EXPECT_EQ(Prop("WSIntegracaoRavex", item.cls, item.prop).Flags, OPTN);
    }

    // A new trip: text and its deliveries left out until set; numbers, Booleans, dates, decimals always written.
    TRemotable viagem(Class("WSIntegracaoRavex", "Viagem"));
    for (const TPropInfo* prop : viagem.ClassInfo()->Properties()) {
        SCOPED_TRACE(prop->Name);
        // The expectation is worked out from each property's kind, so a property added to the
        // class is checked without a change here.
        const bool textOrArray = prop->Type->Kind() == TTypeKind::String || prop->Type->Kind() == TTypeKind::Array;
        EXPECT_EQ(viagem.IsStored(prop->Name), !textOrArray);
    }
    EXPECT_FALSE(viagem.IsStored("Entregas"));
}

TEST_F(Parceiros, FleetMonitoringFreesWhatItHolds) {
    // With three items in its one array and six single objects, the message accounts for ten
    // addresses: 1 + 3 + 6.
    declarations::Filled nota = declarations::Fill(Class("WSIntegracaoRavex", "NotaFiscal"), 3);
    EXPECT_EQ(nota.Arrays, 1);
    EXPECT_EQ(nota.Objects, 6);
    const auto order = nota.Expected;
    EXPECT_EQ(declarations::Destroy(std::move(nota.Message)), order);

    // The dataset's document is a counted reference: the message releases its share, nothing else.
    auto document = std::make_shared<pugi::xml_document>();
    document->load_string("<ReturnDataset><Table1/></ReturnDataset>");
    auto dataset = std::make_unique<TRemotable>(Class("WSIntegracaoRavex", "ReturnDataset"));
    // The property counts as stored even before a document has been set.
    EXPECT_TRUE(dataset->IsStored("schema"));
    // Passes a copy of the shared pointer, so the count goes from 1 to 2 and this test keeps its
    // own share. Moving it in would leave nothing to inspect after the message is gone.
    dataset->Set("schema", document);
    EXPECT_EQ(document.use_count(), 2);
    const TRemotable* made = dataset.get();
    // Only the message is reported: the document is not a TRemotable, so the observer does not see
    // it.
    EXPECT_EQ(declarations::Destroy(std::move(dataset)), std::vector<const TRemotable*>{made});
    EXPECT_EQ(document.use_count(), 1);
    EXPECT_STREQ(document->first_child().name(), "ReturnDataset");
}

TEST_F(Parceiros, SmallServicesInterfaces) {
    // Where an action is expected, the services of default style join namespace and operation with
    // a hash sign, as in urn:ATMWebSvr#listaErros. The document ones have a namespace that ends in
    // a slash and simply append the operation.
    struct Caso {
        const char* guid;
        std::string ns, encoding;
        TInvokeOption style;
        const char* op;
        std::string action;
    } casos[] = {
        {kCep, "urn:U_SDM-ISDMCep", "utf-8", TInvokeOption::ioDefault, "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep"},
        {kMde, "urn:U_SDM-ISDM", "utf-8", TInvokeOption::ioDefault, "XmlArmazenado", "urn:U_SDM-ISDM#XmlArmazenado"},
        {kSafeTrace, "urn:korva:provider:safetrace", "UTF-8", TInvokeOption::ioDocument, "xml", ""},
        {kVisilog, "urn:korva:service:visilog/", "utf-8", TInvokeOption::ioDocument, "getRotas",
         "urn:korva:service:visilog/getRotas"},
        {kPamCard, "urn:korva:provider:pamcard", "", TInvokeOption::ioDocument, "execute", ""},
        {kInvoiceCare, "urn:korva:service:invoicecare/", "utf-8", TInvokeOption::ioDocument, "ObterListagemNFe",
         "urn:korva:service:invoicecare/ObterListagemNFe"},
        {kATM, "urn:ATMWebSvr", "ISO-8859-1", TInvokeOption::ioDefault, "listaErros", "urn:ATMWebSvr#listaErros"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.op);
        const TInterfaceEntry& entry = *inv->FindInterface(caso.guid);
        EXPECT_EQ(entry.Namespace, caso.ns);
        EXPECT_EQ(entry.Encoding, caso.encoding);
        EXPECT_EQ(entry.Options, caso.style);
        EXPECT_EQ(inv->SOAPAction(caso.guid, caso.op), caso.action);
        // Only the freight-payment service registers information per operation.
        EXPECT_EQ(entry.Methods.empty(), caso.guid != kPamCard);
    }
    // The data module's operations, in and out.
    const TOperationDecl& records = Operation(kMde, "AS_GetRecords");
    // Name and direction are joined into one string each, so a mismatch prints the whole signature
    // and a swapped parameter is easy to spot.
    std::vector<std::string> directions;
    for (const TParamDecl& p : records.Params) directions.push_back(p.Name + " " + DirectionText(p.Direction));
    EXPECT_EQ(directions, (std::vector<std::string>{"ProviderName in", "Count in", "Options in", "CommandText in",
                                                    "Params inout", "OwnerData inout", "RecsOut out"}));
    EXPECT_EQ(records.Result->Kind(), TTypeKind::Variant);
    EXPECT_EQ(Operation(kCep, "AS_Execute").Result, nullptr);
    EXPECT_EQ(Operation(kCep, "AS_GetProviderNames").Params.size(), 0u);
    EXPECT_EQ(Operation(kCep, "AS_ApplyUpdates").Params[4].Direction, TParamDirection::Out);
    EXPECT_EQ(Operation(kMde, "XmlArmazenado").Result->Kind(), TTypeKind::Byte);
    // The first seven operations must have the same names in the same slots on both interfaces.
    // Each has nine in all, which leaves two of its own.
    for (const char* guid : {kCep, kMde})
        for (int slot = 0; slot < 7; ++slot)
            EXPECT_EQ(inv->FindInterface(guid)->Decl->Operations[slot].Name,
                      inv->FindInterface(kCep)->Decl->Operations[slot].Name);

    // The freight-payment service's method and parameter information.
    const TMethodInfo* method = inv->MethodInfo(kPamCard, "execute");
    ASSERT_NE(method, nullptr);
    // The result's information is filed under this return name, not under the operation name plus
    // "Result" as in the risk management interface.
    EXPECT_EQ(method->ReturnName, "return");
    EXPECT_EQ(method->ResultFlags, OPTN | UNQL);
    const TParamInfo* arg0 = inv->ParamInfo(kPamCard, "execute", "arg0");
    ASSERT_NE(arg0, nullptr);
    EXPECT_EQ(arg0->Flags, UNQL);
    EXPECT_EQ(arg0->Namespace, "");
    const TParamInfo* ret = inv->ParamInfo(kPamCard, "execute", "return");
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->ItemName, "fields");
    EXPECT_EQ(ret->Flags, UNQL);

    // Cargo insurance: 49 text parameters for a shipment.
    const TOperationDecl& averba = Operation(kATM, "averbaATM");
    ASSERT_EQ(averba.Params.size(), 49u);
    EXPECT_EQ(averba.Params.front().Name, "usuario");
    EXPECT_EQ(averba.Params[3].Name, "Serie");
    EXPECT_EQ(averba.Params.back().Name, "TipoDeViagem");
    // Every parameter is wide text, so a number or date in the shipment also has to be passed as
    // text.
    for (const TParamDecl& p : averba.Params) EXPECT_EQ(p.Type->Kind(), TTypeKind::WideString) << p.Name;
    EXPECT_EQ(Operation(kATM, "listaErros").Params.size(), 3u);
    EXPECT_EQ(Operation(kATM, "AddBackMail").Params.size(), 10u);
}

TEST_F(Parceiros, SmallServicesTypes) {
    TRemotable cep(Class("WS_CEP", "CepStruct"));
    EXPECT_EQ(cep.ClassInfo()->Properties().size(), 6u);
    // Nothing here is left out when unset: all six properties of a new structure are written,
    // unlike the optional list of requestTO below.
    for (const TPropInfo* prop : cep.ClassInfo()->Properties()) EXPECT_TRUE(cep.IsStored(prop->Name)) << prop->Name;
    EXPECT_FALSE(Class("WS_CEP", "CepStruct").OwnsObjects());
    // A type's namespace is separate from that of the interface using it, which for this unit is
    // urn:U_SDM-ISDMCep.
    EXPECT_EQ(rem->XSName(Class("WS_CEP", "CepStruct"))->Namespace, "urn:ActionWebService");
    EXPECT_EQ(rem->XSName(*rem->FindType("WS_MDE", "NFeStructArray"))->Namespace, "urn:U_SDM");

    const TPropInfo& fields = Prop("WS_PamCard", "requestTO", "fields");
    EXPECT_EQ(fields.Flags, OPTN | NLBL | UNBD | UNQL);
    EXPECT_EQ(rem->ItemName(Class("WS_PamCard", "requestTO"), "fields"), "fields");
    EXPECT_EQ(Prop("WS_PamCard", "fieldTO", "key").Flags, OPTN | UNQL);
    TRemotable vazio(Class("WS_PamCard", "requestTO"));
    EXPECT_FALSE(vazio.IsStored("fields"));
    // An array that was set but is empty differs from one never set: the first counts as stored,
    // the second does not.
    vazio.Set("fields", TObjectArray());
    EXPECT_TRUE(vazio.IsStored("fields"));

    declarations::Filled request = declarations::Fill(Class("WS_PamCard", "requestTO"), 3);
    // The request itself and the three items of its only array make four; there are no single
    // objects to add.
    EXPECT_EQ(request.Expected.size(), 4u);
    const auto order = request.Expected;
    EXPECT_EQ(declarations::Destroy(std::move(request.Message)), order);

    const TTypeInfo* dados = rem->FindType("InvoiceCareServices1", "ObterDadosNFeResult");
    ASSERT_NE(dados, nullptr);
    EXPECT_EQ(dados->Kind(), TTypeKind::Text);
    EXPECT_EQ(rem->XSName(*dados)->XMLName, "ObterDadosNFeResult");
    EXPECT_EQ(rem->XSName(*dados)->Namespace, "urn:korva:service:invoicecare/");
    // The operation must point to the registered text type itself, not to another descriptor that
    // merely has the same name.
    EXPECT_EQ(Operation(kInvoiceCare, "ObterDadosNFe").Result, dados);
}

}  // namespace
