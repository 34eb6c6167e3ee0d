#pragma once
// WS_PamCard: the transactional freight-payment service WSTransacional and its
// key and value pairs
// (webservices/catalogue/WS_PamCard.txt).
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

// The unit's initialisation: the table's registrations in their order.
void InitializeWS_PamCard(soap::TInvokableClassRegistry& inv = soap::InvRegistry(),
                  soap::TRemotableClassRegistry& rem = soap::RemClassRegistry());
