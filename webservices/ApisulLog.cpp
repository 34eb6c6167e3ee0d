/*
 * Passes the ApisulLog declaration table to the catalogue loader with the caller's registries.
 */
#include "webservices/ApisulLog.h"

#include "webservices/Catalogue.h"

void InitializeApisulLog(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("ApisulLog", webservices::CatalogueText("ApisulLog"), inv, rem);
}
