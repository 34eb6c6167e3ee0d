#pragma once
// WS_CEP: the postal-code service ISDMCep (rpc) and its address type
// (webservices/catalogue/WS_CEP.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWS_CEP(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
