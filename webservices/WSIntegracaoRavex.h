#pragma once
// WSIntegracaoRavex: the fleet-monitoring service, declared three times (SOAP and
// the plain-HTTP GET and POST twins), its arrays and message types
// (webservices/catalogue/WSIntegracaoRavex.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWSIntegracaoRavex(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
