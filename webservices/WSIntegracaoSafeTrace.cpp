/*
 * Replays the WSIntegracaoSafeTrace table into the two registries its caller passes.
 */
#include "webservices/WSIntegracaoSafeTrace.h"

#include "webservices/Catalogue.h"

void InitializeWSIntegracaoSafeTrace(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WSIntegracaoSafeTrace", webservices::CatalogueText("WSIntegracaoSafeTrace"), inv, rem);
}
