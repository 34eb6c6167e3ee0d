#pragma once
// ApisulLog: the cargo risk-management service ISMP, its arrays and message types,
// some derived from others
// (webservices/catalogue/ApisulLog.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeApisulLog(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
