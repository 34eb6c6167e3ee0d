/*
 * Runs the thirteen unit initialisers one after another on the same pair of registries, so that a
 * shared row in a later table can find the descriptor an earlier unit registered.
 */
#include "webservices/ServicosWeb.h"

#include "webservices/ApisulLog.h"
#include "webservices/InvoiceCareServices1.h"
#include "webservices/U_AverbacaoSeguroATM.h"
#include "webservices/U_RoterizacaoVisilogWS.h"
#include "webservices/WSCTe.h"
#include "webservices/WSCargas.h"
#include "webservices/WSIntegracaoRavex.h"
#include "webservices/WSIntegracaoSafeTrace.h"
#include "webservices/WSMDFe.h"
#include "webservices/WSNFe.h"
#include "webservices/WS_CEP.h"
#include "webservices/WS_MDE.h"
#include "webservices/WS_PamCard.h"

// An exception from one unit passes straight through: the units after it do not run, and nothing
// here takes back those before it.
void RegistraServicosWeb(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    // A later unit shares the data contracts of the earlier ones: the order counts.
    InitializeWSCargas(inv, rem);
    InitializeWSNFe(inv, rem);
    InitializeWSCTe(inv, rem);
    InitializeWSMDFe(inv, rem);
    InitializeApisulLog(inv, rem);
    InitializeWSIntegracaoRavex(inv, rem);
    InitializeWS_CEP(inv, rem);
    InitializeWS_MDE(inv, rem);
    InitializeWSIntegracaoSafeTrace(inv, rem);
    InitializeU_RoterizacaoVisilogWS(inv, rem);
    InitializeWS_PamCard(inv, rem);
    InitializeInvoiceCareServices1(inv, rem);
    InitializeU_AverbacaoSeguroATM(inv, rem);
}

// Names the same registries as the default arguments of the units' initialisers.
void RegistraServicosWeb() { RegistraServicosWeb(soap::InvRegistry(), soap::RemClassRegistry()); }
