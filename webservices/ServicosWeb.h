#pragma once
// The library's SOAP declaration units, registered in their order; the
// plug-ins hand this to the frame, whose start-up runs it once per load.
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

void RegistraServicosWeb(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem);
// Into the library's own registries.
void RegistraServicosWeb();
