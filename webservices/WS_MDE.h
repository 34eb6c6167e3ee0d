#pragma once
// WS_MDE: the NF-e addressee-manifestation service ISDM (rpc) and its NF-e type
// (webservices/catalogue/WS_MDE.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWS_MDE(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
