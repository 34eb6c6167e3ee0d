#pragma once
// WSIntegracaoSafeTrace: the meat-traceability service LeitorCarnesWS
// (webservices/catalogue/WSIntegracaoSafeTrace.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWSIntegracaoSafeTrace(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
