#include "webservices/ServicosWeb.h"

#include "webservices/WSCTe.h"
#include "webservices/WSCargas.h"
#include "webservices/WSMDFe.h"
#include "webservices/WSNFe.h"

void RegistraServicosWeb(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    // A later unit shares the data contracts of the earlier ones: the order counts.
    InitializeWSCargas(inv, rem);
    InitializeWSNFe(inv, rem);
    InitializeWSCTe(inv, rem);
    InitializeWSMDFe(inv, rem);
}

void RegistraServicosWeb() { RegistraServicosWeb(soap::InvRegistry(), soap::RemClassRegistry()); }
