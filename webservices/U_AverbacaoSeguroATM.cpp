/*
 * Replays the U_AverbacaoSeguroATM table into the two registries its caller passes.
 */
#include "webservices/U_AverbacaoSeguroATM.h"

#include "webservices/Catalogue.h"

void InitializeU_AverbacaoSeguroATM(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("U_AverbacaoSeguroATM", webservices::CatalogueText("U_AverbacaoSeguroATM"), inv, rem);
}
