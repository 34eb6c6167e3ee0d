/*
 * Replays the WS_MDE table into the two registries its caller passes.
 */
#include "webservices/WS_MDE.h"

#include "webservices/Catalogue.h"

void InitializeWS_MDE(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WS_MDE", webservices::CatalogueText("WS_MDE"), inv, rem);
}
