#include "webservices/ServicosWeb.h"

#include "webservices/WSCargas.h"

void RegistraServicosWeb(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    // A later unit shares the data contracts of the earlier ones: the order counts.
    InitializeWSCargas(inv, rem);
}

void RegistraServicosWeb() { RegistraServicosWeb(soap::InvRegistry(), soap::RemClassRegistry()); }
