/*
 * Replays the WSIntegracaoRavex table into the two registries its caller passes.
 */
#include "webservices/WSIntegracaoRavex.h"

#include "webservices/Catalogue.h"

void InitializeWSIntegracaoRavex(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WSIntegracaoRavex", webservices::CatalogueText("WSIntegracaoRavex"), inv, rem);
}
