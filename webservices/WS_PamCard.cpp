/*
 * Replays the WS_PamCard table into the two registries its caller passes.
 */
#include "webservices/WS_PamCard.h"

#include "webservices/Catalogue.h"

void InitializeWS_PamCard(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WS_PamCard", webservices::CatalogueText("WS_PamCard"), inv, rem);
}
