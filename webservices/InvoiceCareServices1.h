#pragma once
// InvoiceCareServices1: the NF-e query service InvoiceCareServicesSoap and its two
// text result types
// (webservices/catalogue/InvoiceCareServices1.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeInvoiceCareServices1(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
