# cmake -DOUT=<file.cpp> -DFILES=<a.txt|b.txt> -P EmbedCatalogue.cmake
# Writes the declaration tables into a C++ table, a unit per file.
set(body "// Generated from webservices/catalogue; edit the tables instead.\n#include \"webservices/Catalogues.h\"\n\nnamespace webservices {\n\nconst std::vector<CatalogueFile>& Catalogues() {\n    static const std::vector<CatalogueFile> files = {\n")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(f IN LISTS FILES)
  get_filename_component(n ${f} NAME_WE)
  file(READ ${f} text)
  string(APPEND body "        {\"${n}\", R\"KORVA_TABLE(${text})KORVA_TABLE\"},\n")
endforeach()
string(APPEND body "    };\n    return files;\n}\n\n}  // namespace webservices\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
