#pragma once
// The declaration tables of the partners' SOAP services, one per unit
// (webservices/catalogue/<unit>.txt, compiled into the library), and the
// replay that turns a table into the registry calls of the unit's
// initialisation: interface, action, style, method and parameter
// information per operation in slot order, then the types in the table's
// order. A table is checked whole before the first call: a line naming an
// unknown type or flag, or a type declared twice, fails the unit naming the
// unit and the line, and nothing of the unit is registered.
#include <string>
#include <string_view>

#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

namespace webservices {

// The table of a unit as compiled in; throws when the build carries none.
std::string_view CatalogueText(std::string_view unit);

// The namespace a table's symbol stands for, from the settings:
//   clr:<CLR namespace>  WCF base URI (KORVA_SOAP_WCF_BASE_URI) + the CLR namespace
//   rest                 the client REST namespace: clr:Dominio.ObjetosDeValor.WebService.Rest
//                        + "." + the client segment (KORVA_SOAP_REST_CLIENT)
//   wcf-arrays           KORVA_SOAP_WCF_ARRAYS
//   wcf-stream           KORVA_SOAP_WCF_STREAM
//   service:<key>        KORVA_SOAP_SERVICE_<KEY>
//   provider:<key>       KORVA_SOAP_PROVIDER_<KEY>
//   urn:...              the URN itself
//   -                    no namespace
// Throws ESOAPDeclarationError on any other symbol.
std::string ResolveNamespace(std::string_view symbol);

// Registers `unit` from `table`; a unit already registered adds nothing.
void RegisterCatalogue(std::string_view unit, std::string_view table, soap::TInvokableClassRegistry& inv,
                       soap::TRemotableClassRegistry& rem);

// A line per registration of `unit`: every name, namespace, flag and item name.
std::string DumpUnit(std::string_view unit, const soap::TInvokableClassRegistry& inv,
                     const soap::TRemotableClassRegistry& rem);

}  // namespace webservices
