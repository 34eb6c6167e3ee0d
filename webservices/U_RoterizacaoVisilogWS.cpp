/*
 * Replays the U_RoterizacaoVisilogWS table into the two registries its caller passes.
 */
#include "webservices/U_RoterizacaoVisilogWS.h"

#include "webservices/Catalogue.h"

void InitializeU_RoterizacaoVisilogWS(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("U_RoterizacaoVisilogWS", webservices::CatalogueText("U_RoterizacaoVisilogWS"), inv, rem);
}
