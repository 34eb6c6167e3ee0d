// The invoice, freight-document and manifest services of the transport
// platform, registered after the load service as at every load: counts,
// closure, golden dumps, spellings, the interfaces' registrations, the data
// contracts they share and the homonyms they must keep apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/soap/Remotable.h"
#include "webservices/Catalogue.h"
#include "webservices/WSCTe.h"
#include "webservices/WSCargas.h"
#include "webservices/WSMDFe.h"
#include "webservices/WSNFe.h"
#include "webservices/tests/DeclarationChecks.h"

namespace {

using namespace soap;

const std::string kBase = "http://schemas.datacontract.org/2004/07/";
const std::string kService = "urn:korva:service:transporte/";
const std::string kArrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
const std::string kStream = "http://schemas.microsoft.com/Message";
const char* kNFe = "{962A44B6-80C1-3A54-84D7-09A893F36BCC}";
const char* kCTe = "{34419398-8DEB-8BCA-3692-08ABF2F5E622}";
const char* kMDFe = "{5C66A51F-2581-396D-29FE-2EF0CA825275}";

std::string Clr(const std::string& clr) { return kBase + clr; }

// The two registries are filled once for the whole suite and shared by its tests through static
// pointers. A test that changed them would affect whichever test runs after it, so declarations
// are only read here. The single test that registers into them again also proves that this leaves
// the unit's dump as it was.
struct Transporte : ::testing::Test {
    static TInvokableClassRegistry* inv;
    static TRemotableClassRegistry* rem;

    static void SetUpTestSuite() {
        // The settings are cleared before the first Initialize call, so that a value left in the
        // developer's environment cannot reach the declarations. The tests compare against fixed
        // URIs.
        for (const char* setting : {"KORVA_SOAP_WCF_BASE_URI", "KORVA_SOAP_WCF_ARRAYS", "KORVA_SOAP_WCF_STREAM",
                                    "KORVA_SOAP_REST_CLIENT", "KORVA_SOAP_SERVICE_TRANSPORTE"})
            unsetenv(setting);
        inv = new TInvokableClassRegistry;
        rem = new TRemotableClassRegistry;
        // The order is a precondition. WSNFe throws when WSCargas has not been registered, and
        // WSMDFe resolves Pessoa2 and StreamBody to the very descriptors that WSNFe holds.
        InitializeWSCargas(*inv, *rem);
        InitializeWSNFe(*inv, *rem);
        InitializeWSCTe(*inv, *rem);
        InitializeWSMDFe(*inv, *rem);
    }
    static void TearDownTestSuite() {
        delete inv;
        delete rem;
    }

    static const TClassInfo& Class(const char* unit, const char* name) { return declarations::Class(*rem, unit, name); }
    static const TPropInfo& Prop(const char* unit, const char* cls, const char* name) {
        return declarations::Prop(*rem, unit, cls, name);
    }
    // The kind is checked before the cast, so an unknown name and a name of another kind both end
    // in an exception carrying the name, not in a reference to the wrong type. The reference
    // points into the shared registry and holds until TearDownTestSuite.
    static const TEnumTypeInfo& Enum(const char* unit, const char* name) {
        const TTypeInfo* type = rem->FindType(unit, name);
        if (!type || type->Kind() != TTypeKind::Enumeration) throw std::runtime_error(std::string("no enum ") + name);
        return static_cast<const TEnumTypeInfo&>(*type);
    }
    static std::vector<std::string> Names(const TClassInfo& cls) { return declarations::Names(cls); }
};
TInvokableClassRegistry* Transporte::inv = nullptr;
TRemotableClassRegistry* Transporte::rem = nullptr;

// Each row sets what a unit can name beside what it declares itself. For WSNFe that is 50
// enumerations with 4 of its own, which leaves 46 taken over from elsewhere. A declaration added
// to or removed from a unit has to be followed by its row here, and by the golden dump as well.
TEST_F(Transporte, Completeness) {
    struct Caso {
        const char* unit;
        const char* intf;
        int operations, enums, ownEnums, arrays, ownArrays, classes, ownClasses;
    } casos[] = {
        {"WSNFe", "INFe", 34, 50, 4, 30, 19, 174, 86},
        {"WSCTe", "ICTe", 42, 62, 10, 49, 19, 238, 112},
        {"WSMDFe", "IMDFe", 11, 32, 1, 17, 7, 94, 38},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.unit);
        const auto interfaces = inv->UnitInterfaces(caso.unit);
        // This has to be an assertion, since the next line reads interfaces[0]. A failure leaves
        // the whole test, so the rows after it are not checked in that run.
        ASSERT_EQ(interfaces.size(), 1u);
        EXPECT_EQ(interfaces[0]->Decl->Name, caso.intf);
        const declarations::Counts c = declarations::Count(caso.unit, *inv, *rem);
        EXPECT_EQ(c.Operations, caso.operations);
        EXPECT_EQ(c.Enums, caso.enums);
        EXPECT_EQ(c.OwnEnums, caso.ownEnums);
        EXPECT_EQ(c.Arrays, caso.arrays);
        EXPECT_EQ(c.OwnArrays, caso.ownArrays);
        EXPECT_EQ(c.Classes, caso.classes);
        EXPECT_EQ(c.OwnClasses, caso.ownClasses);
        EXPECT_EQ(c.Texts, 0);
    }
}

// This check and the golden dumps leave WSCargas out, because WSCargasTest.cpp puts that unit
// through the same two helpers.
TEST_F(Transporte, EveryNamedTypeResolvesInItsUnitsScope) {
    for (const char* unit : {"WSNFe", "WSCTe", "WSMDFe"}) declarations::ExpectClosed(unit, *inv, *rem);
}

TEST_F(Transporte, GoldenDumps) {
    for (const char* unit : {"WSNFe", "WSCTe", "WSMDFe"}) declarations::ExpectGolden(unit, *inv, *rem);
}

// The odd spellings are the expected values. Correcting one in a declaration, however harmless it
// looks, changes a name the partner's side knows and fails here.
TEST_F(Transporte, PartnerSpellingsStandLetterForLetter) {
    EXPECT_NE(inv->FindInterface(kNFe)->Decl->FindOperation("IntegrarNotasFiscaisComAverbacaoeValePedagio"), nullptr);
    const TOperationDecl* anular = inv->FindInterface(kCTe)->Decl->FindOperation("AnularCTe");
    ASSERT_NE(anular, nullptr);
    // The indices count from zero, so the third and the sixth parameter are meant. Position is
    // fixed here along with spelling: moving a parameter fails the test even if its name is
    // untouched.
    EXPECT_EQ(anular->Params[2].Name, "valorCTeSustituicao");
    EXPECT_EQ(anular->Params[5].Name, "observacaoCTeSustituicao");
    EXPECT_EQ(Enum("WSCTe", "SituacaoFatura").Ordinal("EmAntamento"), 0);
    EXPECT_EQ(Enum("WSCTe", "StatusTitulo").Ordinal("Atrazada"), 2);
    // The rows include near twins that must not be made uniform. In both units Equipamento2 has
    // "Renavan" with an n while Veiculo2 has "Renavam" with an m, and in WSCTe the same content is
    // "XML" in CTe4 but "Xml" in CTe3.
    struct Caso {
        const char* unit;
        const char* cls;
        const char* prop;
    } casos[] = {
        {"WSCTe", "RetornoIntegracaoPagamento2", "ProtolocoIntegracao"},
        {"WSCTe", "DadosAverbacao2", "NummeroBooking"},
        {"WSCTe", "CTe4", "InticativoRetencaoIss"},
        {"WSCTe", "CTe4", "FlagIsendoContribuicoes"},
        {"WSCTe", "CTe4", "XML"},
        {"WSCTe", "CTe3", "Xml"},
        {"WSCTe", "Equipamento2", "Renavan"},
        {"WSCTe", "Veiculo2", "Renavam"},
        {"WSNFe", "Pedido2", "ExecaoCap"},
        {"WSNFe", "Produto2", "CodigocEAN"},
        {"WSNFe", "Equipamento2", "Renavan"},
        {"WSNFe", "Veiculo2", "Renavam"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.unit) + " " + caso.cls + "." + caso.prop);
        // Prop reports a missing name by throwing, so the absence of an exception is the proof
        // that the property exists. As an expectation it lets the remaining rows run after a
        // failure.
        EXPECT_NO_THROW(Prop(caso.unit, caso.cls, caso.prop));
    }
    // The counterpart of the two rows above: the look-up must tell upper from lower case. If it
    // folded case, both spellings would be found in both classes and the rows alone would not show
    // it.
    EXPECT_EQ(Class("WSCTe", "CTe3").FindProperty("XML"), nullptr);
    EXPECT_EQ(Class("WSCTe", "CTe4").FindProperty("Xml"), nullptr);
}

// Checks the registrations from three sides: properties common to every operation of the three
// interfaces, a table of chosen parameters, and a sweep that compares parameter namespaces with
// those of their types. The last part pins down parameter order for a few operations.
TEST_F(Transporte, InterfaceRegistrations) {
    struct Intf {
        const char* guid;
        const char* name;
        const char* op;
    } intfs[] = {{kNFe, "INFe", "BuscarCanhoto"}, {kCTe, "ICTe", "GerarCCe"}, {kMDFe, "IMDFe", "SolicitarEmissaoMDFe"}};
    for (const Intf& intf : intfs) {
        SCOPED_TRACE(intf.name);
        const TInterfaceEntry* entry = inv->FindInterface(intf.guid);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Decl->Name, intf.name);
        EXPECT_EQ(entry->Namespace, kService);
        EXPECT_EQ(entry->Encoding, "utf-8");
        EXPECT_EQ(entry->Options, TInvokeOption::ioDocument);
        // The action is put together from service, interface and operation. For the first row it
        // is "urn:korva:service:transporte/INFe/BuscarCanhoto"; the only slash added here is the
        // one between interface and operation, as kService ends in its own.
        EXPECT_EQ(inv->SOAPAction(intf.guid, intf.op), kService + intf.name + "/" + intf.op);
        // Every return element follows the operation's name, optional and nillable, in DAZ.WebService.
        for (const TOperationDecl& op : entry->Decl->Operations) {
            SCOPED_TRACE(op.Name);
            const TMethodInfo* method = inv->MethodInfo(intf.guid, op.Name);
            ASSERT_NE(method, nullptr);
            EXPECT_EQ(method->ReturnName, op.Name + "Result");
            EXPECT_EQ(method->ResultFlags, OPTN | NLBL);
            // The result is looked up as if it were a parameter, under the operation's name plus
            // "Result". Its flags differ between the two places: the method entry carries OPTN and
            // NLBL, the parameter entry NLBL alone. Copying one to the other breaks one of the
            // expectations.
            const TParamInfo* result = inv->ParamInfo(intf.guid, op.Name, op.Name + "Result");
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->Namespace, Clr("DAZ.WebService"));
            EXPECT_EQ(result->Flags, NLBL);
        }
    }

    // A row with registered set to false expects no entry at all, and its last three columns are
    // then not read. In this table the unregistered parameters are those with no namespace, item
    // name or flag to record, such as taraContainer. A single property is enough for an entry:
    // numeroOS has one for NLBL alone, and the stream parameters have one for their namespace with
    // flags 0.
    struct Caso {
        const char* guid;
        const char* op;
        const char* param;
        bool registered;
        std::string ns;
        const char* items;
        TIndexFlags flags;
    } casos[] = {
        {kNFe, "EnviarStreamImagemCanhoto", "imagem", true, kStream, "", 0},
        {kNFe, "EnviarArquivoXMLNFe", "arquivo", true, kStream, "", 0},
        {kNFe, "EnviarStreamImagemOcorrencia", "imagem", true, kStream, "", 0},
        {kNFe, "EnviarXMLNotaFiscal", "arquivo", true, kStream, "", 0},
        {kCTe, "EnviarArquivoXMLCTe", "arquivo", true, kStream, "", 0},
        {kMDFe, "EnviarArquivoXMLMDFe", "arquivo", true, kStream, "", 0},
        {kNFe, "EnvioNFeColeta", "taraContainer", false, "", "", 0},
        {kNFe, "EnvioNFeColeta", "numeroOS", true, "", "", NLBL},
        {kNFe, "EnvioNFeColeta", "listaLacres", true, kArrays, "string", NLBL},
        {kNFe, "BuscarNotasFiscaisVinculadas", "protocoloCarga", false, "", "", 0},
        {kNFe, "EnviarImagemCanhoto", "dataEntregaNotaCliente", true, "", "", NLBL},
        {kMDFe, "AtualizarSituacaoMDFeAquaviario", "dataEvento", false, "", "", 0},
        {kCTe, "QuitarTituloCTe", "valorAcrescimo", false, "", "", 0},
        {kNFe, "IntegrarNotasFiscaisComAverbacaoeValePedagio", "ValePedagio", true, Clr("Dominio.ObjetosDeValor.MDFe"), "", NLBL},
        {kNFe, "IntegrarNotasFiscais", "TokensXMLNotasFiscais", true, Clr("Dominio.ObjetosDeValor.Embarcador.NFe"), "TokenNF", NLBL},
        {kCTe, "BuscarCTes", "tipoDocumentoRetorno", true, Clr("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "", 0},
        {kMDFe, "BuscarMDFes", "tipoDocumentoRetorno", true, Clr("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "", 0},
        {kMDFe, "AtualizarSituacaoMDFeAquaviario", "statusMDFe", true, Clr("Dominio.Enumeradores"), "", 0},
        {kCTe, "VerificarSituacaoCTe", "chavesCTe", true, kArrays, "string", NLBL},
        {kCTe, "IntegrarDadosCTesAnteriores", "Ctes", true, Clr("Dominio.ObjetosDeValor.Embarcador.CTe"), "CTe", NLBL},
        {kCTe, "IntegrarCTesAnteriores", "TokensXMLCtes", true, Clr("Dominio.ObjetosDeValor.Embarcador.CTe"), "TokenCte", NLBL},
        {kCTe, "BuscarCTesComplementaresAguardandoIntegracao", "codificarUTF8", true, "", "", NLBL},
        {kMDFe, "SolicitarEmissaoMDFe", "mdfeManual", true, Clr("Dominio.ObjetosDeValor.WebService.MDFe"), "", NLBL},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.op) + "." + caso.param);
        const TParamInfo* info = inv->ParamInfo(caso.guid, caso.op, caso.param);
        // Compares presence in both directions, so an unexpected entry fails just like a missing
        // one. After it, a null pointer can only mean an expected absence, and the next line moves
        // on before anything is dereferenced.
        ASSERT_EQ(info != nullptr, caso.registered);
        if (!info) continue;
        EXPECT_EQ(info->Namespace, caso.ns);
        EXPECT_EQ(info->ItemName, caso.items);
        EXPECT_EQ(info->Flags, caso.flags);
    }
    // The registered namespace of a parameter is its type's.
    for (const char* guid : {kNFe, kCTe, kMDFe})
        for (const TOperationDecl& op : inv->FindInterface(guid)->Decl->Operations)
            for (const TParamDecl& p : op.Params)
                if (const TParamInfo* info = inv->ParamInfo(guid, op.Name, p.Name); info && !info->Namespace.empty()) {
                    // This runs over the declarations themselves instead of the table, so a new
                    // parameter is covered without a new row. Parameters without an entry, or with
                    // an empty namespace, were passed over by the condition above. If a type's
                    // namespace changes, the parameter registrations that use it must change with
                    // it.
                    EXPECT_EQ(info->Namespace, rem->XSName(*p.Type)->Namespace) << op.Name << "." << p.Name;
                }

    // Returns the parameter names in declared order, so that the lines below can check positions
    // and not just presence.
    const auto names = [](const char* guid, const char* op) {
        std::vector<std::string> names;
        for (const TParamDecl& p : inv->FindInterface(guid)->Decl->FindOperation(op)->Params) names.push_back(p.Name);
        return names;
    };
    EXPECT_EQ(names(kCTe, "BuscarCTesTk")[2], "token");
    EXPECT_EQ(names(kCTe, "BuscarCTesPorPeriodoTk").back(), "token");
    // The complete list is compared, unlike the two lines above that look at one position. It
    // therefore also states that this operation takes no "token", and that a fifth parameter would
    // be an error.
    EXPECT_EQ(names(kCTe, "BuscarTitulosPorPeriodo"),
              (std::vector<std::string>{"inicio", "limite", "dataInicial", "dataFinal"}));
}

// Sharing is tested by address. Two descriptors with equal content would still fail, because a
// unit must reach the very object registered by the unit that declares the contract.
TEST_F(Transporte, SharedContractsAreOneDescriptor) {
    const TClassInfo& certificado = Class("WSCargas", "Certificado2");
    for (const char* unit : {"WSNFe", "WSCTe", "WSMDFe"}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(rem->FindClass(unit, "Certificado2"), &certificado);
    }
    // The digit belongs to the class name alone. The XML name stays "Certificado", and it is the
    // XML name and namespace that identify the type in a message.
    EXPECT_EQ(rem->XSName(certificado)->XMLName, "Certificado");
    EXPECT_EQ(rem->XSName(certificado)->Namespace, Clr("Dominio.ObjetosDeValor.Embarcador.Pessoas"));
    // StreamBody is defined once, by the invoice service.
    const TTypeInfo* stream = rem->FindType("WSNFe", "StreamBody");
    // An assertion, because the following lines dereference the pointer and read the descriptor as
    // an array type.
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Unit(), "WSNFe");
    EXPECT_EQ(static_cast<const TArrayTypeInfo*>(stream)->ElementType()->Kind(), TTypeKind::Byte);
    EXPECT_EQ(rem->XSName(*stream)->Namespace, kStream);
    EXPECT_EQ(rem->FindType("WSCTe", "StreamBody"), stream);
    EXPECT_EQ(rem->FindType("WSMDFe", "StreamBody"), stream);
    // Sharing runs one way. WSCTe and WSMDFe, registered after WSNFe, find its StreamBody, while
    // the load service registered before it must not gain the name afterwards.
    EXPECT_EQ(rem->FindType("WSCargas", "StreamBody"), nullptr);
    // The manifest service shares the invoice service's own person, not the load service's.
    EXPECT_EQ(rem->FindClass("WSMDFe", "Pessoa2"), rem->FindClass("WSNFe", "Pessoa2"));
    // WSNFe has a Pessoa2 of its own although the load service already registered one by that
    // name. What "Pessoa2" means thus depends on the unit asked: WSMDFe gets the invoice
    // service's, WSCTe the load service's.
    EXPECT_NE(rem->FindClass("WSNFe", "Pessoa2"), rem->FindClass("WSCargas", "Pessoa2"));
    EXPECT_EQ(rem->FindClass("WSCTe", "Pessoa2"), rem->FindClass("WSCargas", "Pessoa2"));
    EXPECT_EQ(rem->FindType("WSMDFe", "TipoDocumentoRetorno"), rem->FindType("WSCTe", "TipoDocumentoRetorno"));
}

// An XML name alone does not identify a type here. In WSNFe, "NotaFiscal" means NotaFiscal3 under
// the namespace ending in WebService.Carga and NotaFiscal4 under the one ending in Embarcador.NFe.
// Classes, element classes and arrays are each checked for such pairs.
TEST_F(Transporte, HomonymsNeverStandForEachOther) {
    struct Caso {
        const char* unit;
        std::string ns;
        const char* xml;
        const char* cls;
    } casos[] = {
        {"WSNFe", Clr("Dominio.ObjetosDeValor.WebService.Carga"), "NotaFiscal", "NotaFiscal3"},
        {"WSNFe", Clr("Dominio.ObjetosDeValor.Embarcador.NFe"), "NotaFiscal", "NotaFiscal4"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.Embarcador.CTe"), "CTe", "CTe3"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.WebService.CTe"), "CTe", "CTe4"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.Embarcador.Carga"), "Motorista", "Motorista4"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor"), "Motorista", "Motorista3"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"), "CentroResultado", "CentroResultado3"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.Embarcador.Financeiro"), "CentroResultado", "CentroResultado4"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.WebService.CTe"), "CTeComplementar", "CTeComplementar3"},
        {"WSCTe", Clr("Dominio.ObjetosDeValor.Embarcador.CTe"), "CTeComplementar", "CTeComplementar4"},
        {"WSMDFe", Clr("Dominio.ObjetosDeValor"), "Empresa", "Empresa3"},
        {"WSMDFe", Clr("Dominio.ObjetosDeValor.Embarcador.Pessoas"), "Empresa", "Empresa4"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.unit) + " " + caso.ns + " " + caso.xml);
        // The addresses are compared, so a class with the same XML name from another namespace
        // cannot pass, however similar its properties are.
        EXPECT_EQ(rem->GetXSClass(caso.unit, caso.ns, caso.xml), &Class(caso.unit, caso.cls));
    }
    // The element classes stand under their complex type's name and namespace.
    const auto same = [](const char* unit, const char* element, const char* complex) {
        SCOPED_TRACE(std::string(unit) + " " + element);
        const TClassInfo& e = Class(unit, element);
        EXPECT_TRUE(e.IsElementClass());
        // The element class must derive directly from its complex type, and the two lines after
        // this one read the base. Both then give the same XML name and namespace although their
        // class names differ: NotaFiscal2 and its base NotaFiscal4 both stand for "NotaFiscal".
        EXPECT_EQ(e.Base(), &Class(unit, complex));
        EXPECT_EQ(rem->XSName(e)->XMLName, rem->XSName(*e.Base())->XMLName);
        EXPECT_EQ(rem->XSName(e)->Namespace, rem->XSName(*e.Base())->Namespace);
    };
    same("WSNFe", "NotaFiscal", "NotaFiscal3");
    same("WSNFe", "NotaFiscal2", "NotaFiscal4");
    same("WSCTe", "CTe", "CTe3");
    same("WSCTe", "CTe2", "CTe4");
    // Reversed against the load service: own element classes on shared bases.
    same("WSCTe", "Observacao", "Observacao3");
    same("WSCTe", "Observacao2", "Observacao4");
    // Base and derived class come from different units here: Observacao3 belongs to the load
    // service, while the element class Observacao2 is declared by WSCTe itself.
    EXPECT_EQ(Class("WSCTe", "Observacao3").Unit(), "WSCargas");
    EXPECT_EQ(Class("WSCTe", "Observacao2").Unit(), "WSCTe");
    same("WSMDFe", "Empresa", "Empresa3");
    same("WSMDFe", "Empresa2", "Empresa4");

    // The digit on an array's name does not follow the digit of its element. ArrayOfNotaFiscal
    // holds NotaFiscal4 and ArrayOfNotaFiscal2 holds NotaFiscal3, yet both have the XML name
    // "ArrayOfNotaFiscal". Only the namespace separates them in a message, so swapping the two
    // namespaces would yield elements of the wrong class.
    struct Array {
        const char* unit;
        const char* array;
        std::string ns;
        const char* xml;
        const char* element;
    } arrays[] = {
        {"WSNFe", "ArrayOfNotaFiscal", Clr("Dominio.ObjetosDeValor.Embarcador.NFe"), "ArrayOfNotaFiscal", "NotaFiscal4"},
        {"WSNFe", "ArrayOfNotaFiscal2", Clr("Dominio.ObjetosDeValor.WebService.Carga"), "ArrayOfNotaFiscal", "NotaFiscal3"},
        {"WSCTe", "ArrayOfCTe", Clr("Dominio.ObjetosDeValor.WebService.CTe"), "ArrayOfCTe", "CTe4"},
        {"WSCTe", "ArrayOfCTe2", Clr("Dominio.ObjetosDeValor.Embarcador.CTe"), "ArrayOfCTe", "CTe3"},
        {"WSCTe", "ArrayOfMotorista", Clr("Dominio.ObjetosDeValor.Embarcador.Carga"), "ArrayOfMotorista", "Motorista4"},
        {"WSCTe", "ArrayOfMotorista2", Clr("Dominio.ObjetosDeValor"), "ArrayOfMotorista", "Motorista3"},
    };
    for (const Array& a : arrays) {
        SCOPED_TRACE(std::string(a.unit) + " " + a.array);
        const TTypeInfo* array = rem->FindType(a.unit, a.array);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(rem->XSName(*array)->XMLName, a.xml);
        EXPECT_EQ(rem->XSName(*array)->Namespace, a.ns);
        // The element type is the complex type, NotaFiscal4 for instance, and not the element
        // class NotaFiscal2 that shares its XML name.
        EXPECT_EQ(static_cast<const TArrayTypeInfo*>(array)->ElementType(), &Class(a.unit, a.element));
        // The way back: unit, namespace and XML name together must lead to the same array
        // descriptor that was found by its class name.
        EXPECT_EQ(rem->GetXSType(a.unit, a.ns, a.xml), array);
    }
    // Class names mean something only inside their unit.
    EXPECT_NE(rem->FindClass("WSNFe", "NotaFiscal4"), rem->FindClass("WSCargas", "NotaFiscal4"));
    EXPECT_NE(rem->FindClass("WSCTe", "Observacao2"), rem->FindClass("WSCargas", "Observacao2"));
}

// Ordinal order compares character codes, so capitals come before small letters. "CNPJ" precedes
// "Certificado" because N comes before e, and "Remetente" precedes "protocoloIntegracaoCarga"
// because R comes before p. Sorting without regard to case would break both examples.
TEST_F(Transporte, InvoiceServiceKeepsPropertiesInOrdinalOrder) {
    for (const TTypeInfo* type : rem->UnitTypes("WSNFe")) {
        // Types shared from other units are left out, since the rule holds for WSNFe's own
        // classes. The load service has classes in another order, such as one that begins
        // RoutingCode, VoyageNo, VesselName.
        if (type->Kind() != TTypeKind::Class || type->Unit() != "WSNFe") continue;
        const std::vector<std::string> names = Names(static_cast<const TClassInfo&>(*type));
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << type->Name();
    }
    const auto before = [](const char* cls, const char* a, const char* b) {
        const std::vector<std::string> names = Names(Class("WSNFe", cls));
        return std::find(names.begin(), names.end(), a) < std::find(names.begin(), names.end(), b);
    };
    EXPECT_TRUE(before("Empresa3", "CNPJ", "Certificado"));
    EXPECT_TRUE(before("Protocolos4", "Remetente", "protocoloIntegracaoCarga"));
}

// Whether a property counts as stored depends on Set having been called, not on the value given.
// The seven properties receive false, 0, an empty string, null objects and empty arrays; every one
// must change from unstored to stored.
TEST_F(Transporte, SettersStoreEmptyValues) {
    const TClassInfo& pedido = Class("WSNFe", "Pedido2");
    TRemotable message(pedido);
    const char* props[] = {"ContainerADefinir", "CodigoBooking", "NumeroBL", "Container", "NotasFiscais",
                           "CNPJsDestinatariosNaoAutorizados", "CubagemTotal"};
    for (const char* prop : props) EXPECT_FALSE(message.IsStored(prop)) << prop;
    message.Set("ContainerADefinir", false);
    message.Set("CodigoBooking", int32_t{0});
    message.Set("NumeroBL", std::string());
    message.Set("Container", std::unique_ptr<TRemotable>());
    message.Set("NotasFiscais", TObjectArray());
    message.Set("CNPJsDestinatariosNaoAutorizados", TScalarArray());
    message.Set("CubagemTotal", std::unique_ptr<TRemotable>());
    for (const char* prop : props) EXPECT_TRUE(message.IsStored(prop)) << prop;
    // The control case: a property that was not assigned stays unstored, so Set marks only the
    // property it was given.
    EXPECT_FALSE(message.IsStored("NumeroBooking"));
    // A new invoice of the freight-document service holds the first value of its enumeration.
    TRemotable faturas(Class("WSCTe", "Faturas2"));
    // Reading gives ordinal 0, the first value, although nothing was assigned, and the next line
    // shows that the property still counts as unstored. A caller cannot tell from the value alone
    // whether it was ever set.
    EXPECT_EQ(faturas.GetInteger("SituacaoFatura"), Enum("WSCTe", "SituacaoFatura").Ordinal("EmAntamento"));
    EXPECT_FALSE(faturas.IsStored("SituacaoFatura"));
    EXPECT_EQ(Enum("WSCTe", "IntegradoraAverbacao").Values()[2], "Quorum");
    EXPECT_EQ(Enum("WSCTe", "SeguradoraAverbacao").Values()[2], "Bradesco");
    EXPECT_EQ(Enum("WSMDFe", "TipoModalMDFe").Values()[0], "Todos");
}

// The flags are compared as a whole, so a row with OPTN alone also states that the property is not
// nillable. Neighbours may differ: in Porto2, Codigo is merely optional while
// DiasAntesDoPodParaEnvioDaDocumentacao is nillable as well. The items column is empty unless the
// property is an array.
TEST_F(Transporte, FlagsAndTypesOfProperties) {
    struct Caso {
        const char* unit;
        const char* cls;
        const char* prop;
        const char* type;
        TIndexFlags flags;
        const char* items;
    } casos[] = {
        {"WSCTe", "Porto2", "DiasAntesDoPodParaEnvioDaDocumentacao", "Integer", OPTN | NLBL, ""},
        {"WSCTe", "Porto2", "Codigo", "Integer", OPTN, ""},
        {"WSCTe", "Empresa2", "Ativo", "Boolean", OPTN | NLBL, ""},
        {"WSCTe", "Faturas2", "SituacaoFatura", "SituacaoFatura", OPTN | NLBL, ""},
        {"WSCTe", "CTeFatura2", "SituacaoFatura", "SituacaoFatura", OPTN | NLBL, ""},
        {"WSCTe", "RetornoOfCTepIzbOyUQ2", "Objeto", "CTe4", OPTN | NLBL, ""},
        {"WSCTe", "RetornoOfCTe_S2VakUsz2", "Objeto", "CTe3", OPTN | NLBL, ""},
        {"WSCTe", "Veiculo2", "PossuiTagValePedagio", "Boolean", OPTN | NLBL, ""},
        {"WSCTe", "Veiculo2", "TipoTagValePedagio", "ModoCompraValePedagioTarget", OPTN | NLBL, ""},
        {"WSCTe", "Veiculo2", "Ativo", "Boolean", OPTN, ""},
        {"WSCTe", "Veiculo2", "PossuiRastreador", "Boolean", OPTN, ""},
        {"WSCTe", "CTe4", "ProtocolosDePedidos", "ArrayOfint", OPTN | NLBL, "int"},
        {"WSCTe", "CTe3", "ObservacoesContribuinte", "ArrayOfObservacao", OPTN | NLBL, "Observacao"},
        {"WSMDFe", "Empresa3", "Inscricao_ST", "string", OPTN | NLBL, ""},
        {"WSMDFe", "ProtocoloMDFeManual2", "protocoloMDFeManual", "Integer", OPTN, ""},
        {"WSMDFe", "Motorista2", "tipoMotorista", "TipoMotorista", OPTN, ""},
        {"WSMDFe", "MDFe2", "ChavesDeCTe", "ArrayOfstring", OPTN | NLBL, "string"},
        {"WSMDFe", "MDFeManual2", "ProtocolosDasCargas", "ArrayOfint", OPTN | NLBL, "int"},
        {"WSMDFe", "MDFeAquaviario2", "TerminaisOrigem", "ArrayOfTerminalPorto", OPTN | NLBL, "TerminalPorto"},
        {"WSMDFe", "MDFeManual2", "ListaCIOT", "ArrayOfCIOT", OPTN | NLBL, "CIOT"},
        {"WSMDFe", "Veiculo2", "Reboques", "ArrayOfVeiculo", OPTN | NLBL, "Veiculo"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.unit) + " " + caso.cls + "." + caso.prop);
        const TPropInfo& prop = Prop(caso.unit, caso.cls, caso.prop);
        EXPECT_EQ(prop.Type->Name(), caso.type);
        EXPECT_EQ(prop.Flags, caso.flags);
        EXPECT_EQ(rem->ItemName(Class(caso.unit, caso.cls), caso.prop), caso.items);
    }
    EXPECT_EQ(rem->XSName(Class("WSMDFe", "Empresa3"))->Namespace, Clr("Dominio.ObjetosDeValor"));
    // The array is found through WSCTe, but its element is Observacao3, which the load service
    // declares. An element type may therefore come from another unit than the one asked.
    EXPECT_EQ(static_cast<const TArrayTypeInfo*>(rem->FindType("WSCTe", "ArrayOfObservacao"))->ElementType(),
              &Class("WSCTe", "Observacao3"));
    // Property 14.113's only nillable Integer and Boolean.
    const char* part[] = {"Schedule2", "TerminalPorto2", "Porto2", "FaturasCTe2", "CTeAverbacao2", "CCe2",
                          "CampoCCe2", "Motorista3", "Faturas2", "CTeFatura2", "Titulo2", "SituacaoCTe2", "Empresa2"};
    // Counted over the 13 classes above. The two are Porto2.DiasAntesDoPodParaEnvioDaDocumentacao
    // and Empresa2.Ativo, both with rows in the table. SituacaoFatura is nillable too, but as an
    // enumeration it is not counted. A third hit means that some other Integer or Boolean has
    // become nillable.
    int nillable = 0;
    for (const char* cls : part)
        for (const TPropInfo* prop : Class("WSCTe", cls).Properties())
            if ((prop->Type->Kind() == TTypeKind::Integer || prop->Type->Kind() == TTypeKind::Boolean) &&
                (prop->Flags & NLBL))
                ++nillable;
    EXPECT_EQ(nillable, 2);
}

// Each message is filled, destroyed, and the sequence of freed objects compared with the expected
// one. An objects value of -1 means that the number is not checked for that row; 0 is a real
// expectation, as for the class that holds one array and no single object.
TEST_F(Transporte, MessagesFreeWhatTheyHoldInOrder) {
    struct Caso {
        const char* unit;
        const char* cls;
        int arrays, objects;
    } casos[] = {
        {"WSCTe", "CTe3", 11, -1},
        {"WSCTe", "CTe4", 6, -1},
        {"WSCTe", "DadosAverbacao2", 0, -1},
        {"WSCTe", "FaturasCTe2", 1, 6},
        {"WSNFe", "Pedido2", 4, -1},
        {"WSNFe", "PaginacaoOfNotaFiscal6G1AQy_Sx2", 1, 0},
        {"WSMDFe", "MDFeAquaviario2", 2, 7},
        {"WSMDFe", "Veiculo2", 4, -1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.unit) + " " + caso.cls);
        declarations::Filled filled = declarations::Fill(Class(caso.unit, caso.cls), 2);
        EXPECT_EQ(filled.Arrays, caso.arrays);
        if (caso.objects >= 0) {
            EXPECT_EQ(filled.Objects, caso.objects);
        }
        const auto expected = filled.Expected;
        // Destroy takes over the message, so the object is gone when the comparison runs. Only
        // recorded addresses are compared, and their order counts as well as their number.
        EXPECT_EQ(declarations::Destroy(std::move(filled.Message)), expected);
    }
    // What the destruction of a DadosAverbacao2 reaches: its CTe3 and its policy with all they hold.
    const TClassInfo& averbacao = Class("WSCTe", "DadosAverbacao2");
    EXPECT_EQ(averbacao.FindProperty("CTe")->Type, &Class("WSCTe", "CTe3"));
    EXPECT_EQ(averbacao.FindProperty("ApoliceSeguroAverbacao")->Type, &Class("WSCTe", "ApoliceSeguro2"));
    // These classes hold nothing that needs freeing. The unit matters again: WSCTe's Pedido2 owns
    // no objects, while WSNFe's class of that name has four arrays in the table above. Likewise
    // CTeComplementar4 owns nothing, but its homonym CTeComplementar3 does.
    for (const char* cls : {"Pedido2", "CTeComplementar4", "TokenCte2", "CentroResultado4"})
        EXPECT_FALSE(Class("WSCTe", cls).OwnsObjects()) << cls;
    EXPECT_TRUE(Class("WSCTe", "CTeComplementar3").OwnsObjects());
}

// A class that contains arrays of itself, nested three deep. The chain is built from the inside
// out, because each Set hands the array and the trailer in it over to the next holder.
TEST_F(Transporte, TrailerOfATrailerIsFreedOnce) {
    const TClassInfo& veiculo = Class("WSMDFe", "Veiculo2");
    auto inner = std::make_unique<TRemotable>(veiculo);
    auto middle = std::make_unique<TRemotable>(veiculo);
    auto outer = std::make_unique<TRemotable>(veiculo);
    // The addresses have to be taken before the moves below, which leave the three pointers empty.
    // The expected order is holder before content: outer, middle, inner.
    const std::vector<const TRemotable*> expected = {outer.get(), middle.get(), inner.get()};
    TObjectArray reboques;
    reboques.push_back(std::move(inner));
    middle->Set("Reboques", std::move(reboques));
    // The array was moved from above, so it is given a fresh empty value before it is filled
    // again; otherwise its content would be unspecified.
    reboques = TObjectArray();
    reboques.push_back(std::move(middle));
    outer->Set("Reboques", std::move(reboques));
    EXPECT_EQ(declarations::Destroy(std::move(outer)), expected);
}

// Uses registries of its own for the failing case, so that the shared ones are not involved when
// the initialisation throws.
TEST_F(Transporte, TheLoadRegistersTheUnitsInOrderOnce) {
    TInvokableClassRegistry inv2;
    TRemotableClassRegistry rem2;
    // A later unit needs the data contracts of the earlier ones.
    EXPECT_THROW(InitializeWSNFe(inv2, rem2), ESOAPDeclarationError);
    // A failed initialisation must leave no trace: the unit does not count as registered, and its
    // interface is not listed either.
    EXPECT_FALSE(rem2.IsUnitRegistered("WSNFe"));
    EXPECT_TRUE(inv2.UnitInterfaces("WSNFe").empty());
    // The dump is taken before the second registration and compared after it. Equality shows that
    // registering a known unit again changes nothing, and it also keeps the shared registries
    // usable for the other tests.
    const std::string before = webservices::DumpUnit("WSMDFe", *inv, *rem);
    InitializeWSMDFe(*inv, *rem);
    EXPECT_EQ(webservices::DumpUnit("WSMDFe", *inv, *rem), before);
}

}  // namespace
