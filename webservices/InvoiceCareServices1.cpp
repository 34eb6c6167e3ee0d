/*
 * Replays the InvoiceCareServices1 table into the two registries its caller passes.
 */
#include "webservices/InvoiceCareServices1.h"

#include "webservices/Catalogue.h"

void InitializeInvoiceCareServices1(soap::TInvokableClassRegistry& inv, soap::TRemotableClassRegistry& rem) {
    webservices::RegisterCatalogue("InvoiceCareServices1", webservices::CatalogueText("InvoiceCareServices1"), inv, rem);
}
