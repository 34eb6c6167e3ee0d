#pragma once
// U_AverbacaoSeguroATM: the cargo-insurance endorsement service ATMWebSvrPortType (rpc)
// (webservices/catalogue/U_AverbacaoSeguroATM.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeU_AverbacaoSeguroATM(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
