/*
 * Replays the WSNFe table into the two registries its caller passes.
 */
#include "webservices/WSNFe.h"

#include "webservices/Catalogue.h"

void InitializeWSNFe(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WSNFe", webservices::CatalogueText("WSNFe"), inv, rem);
}
