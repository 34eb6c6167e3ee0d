#pragma once
// Look-up texts of the return routines: "Select <mark> rownum, ..." with
// the routine's program mark, the key as :sequencial and only items not yet
// confirmed by an earlier return.
#include <string>

std::string ItemQuery(const std::string& mark);
std::string TransferQuery(const std::string& mark);
