#pragma once
// The SQL scripts the program carries: schema per owner and demo data.
#include <string>
#include <vector>

namespace database {

struct Script {
    const char* name;  // file name; its number sets the order ("0100_korva.sql")
    const char* text;  // statements separated by ";"
};

const std::vector<Script>& SchemaScripts();
const std::vector<Script>& DemoScripts();

}  // namespace database
