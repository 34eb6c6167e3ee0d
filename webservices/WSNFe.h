#pragma once
// WSNFe: the transport platform's invoice service INFe, its enumerations,
// arrays and message types (webservices/catalogue/WSNFe.txt); the data
// contracts it shares with the units before it are theirs, registered again.
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWSNFe(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
