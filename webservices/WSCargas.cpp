/*
 * Replays the WSCargas table into the two registries its caller passes.
 */
#include "webservices/WSCargas.h"

#include "webservices/Catalogue.h"

void InitializeWSCargas(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("WSCargas", webservices::CatalogueText("WSCargas"), inv, rem);
}
