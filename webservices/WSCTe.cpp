/*
 * Replays the WSCTe table into the two registries its caller passes.
 */
#include "webservices/WSCTe.h"

#include "webservices/Catalogue.h"

void InitializeWSCTe(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WSCTe", webservices::CatalogueText("WSCTe"), inv, rem);
}
