/*
 * Replays the WS_CEP table into the two registries its caller passes.
 */
#include "webservices/WS_CEP.h"

#include "webservices/Catalogue.h"

void InitializeWS_CEP(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WS_CEP", webservices::CatalogueText("WS_CEP"), inv, rem);
}
