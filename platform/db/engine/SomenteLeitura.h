#pragma once
// Whether an Oracle text, as the engine translates it, can only read: one
// statement that writes no table. A PL/SQL block or a script never counts as
// one. For SQL kept outside the program (stored report queries), which runs
// only when it passes.
#include <string>

#include "platform/db/engine/Connection.h"

namespace db {

// Raises the database's error when the text does not translate or prepare.
bool SomenteLeitura(Connection& connection, const std::string& oracleSql);

}  // namespace db
