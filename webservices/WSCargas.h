#pragma once
// WSCargas: the transport platform's load service ICargas, its enumerations,
// arrays and message types (webservices/catalogue/WSCargas.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWSCargas(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                        soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
