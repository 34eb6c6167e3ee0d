#pragma once
// U_RoterizacaoVisilogWS: the route-planning service VisiLog_Rotas_PRO_WSSoap
// (webservices/catalogue/U_RoterizacaoVisilogWS.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeU_RoterizacaoVisilogWS(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
