#pragma once
// The declaration tables compiled into the library (generated from
// webservices/catalogue/*.txt by EmbedCatalogue.cmake).
#include <string_view>
#include <vector>

namespace webservices {

struct CatalogueFile {
    std::string_view Unit;  // the file's name without ".txt"
    std::string_view Text;
};

const std::vector<CatalogueFile>& Catalogues();

}  // namespace webservices
