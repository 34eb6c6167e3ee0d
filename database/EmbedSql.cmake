# cmake -DOUT=<file.cpp> -DNAME=<function> -DFILES=<a.sql;b.sql> -P EmbedSql.cmake
# Writes the scripts, in the given order, into a C++ table so that the
# program carries its schema and demo data.
set(body "// Generated from the SQL scripts; edit those instead.\n#include \"database/Scripts.h\"\n\nnamespace database {\n\nconst std::vector<Script>& ${NAME}() {\n    static const std::vector<Script> scripts = {\n")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(f IN LISTS FILES)
  get_filename_component(n ${f} NAME)
  file(READ ${f} text)
  string(APPEND body "        {\"${n}\", R\"KORVA_SQL(${text})KORVA_SQL\"},\n")
endforeach()
string(APPEND body "    };\n    return scripts;\n}\n\n}  // namespace database\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
