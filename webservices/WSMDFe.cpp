/*
 * Replays the WSMDFe table into the two registries its caller passes.
 */
#include "webservices/WSMDFe.h"

#include "webservices/Catalogue.h"

void InitializeWSMDFe(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WSMDFe", webservices::CatalogueText("WSMDFe"), inv, rem);
}
