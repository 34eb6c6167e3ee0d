#pragma once
// What stands in for the database's own content: the owners' tables and
// sequences, the server routines of their packages and the demo data.
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/rtl/DateTime.h"

namespace database {

// Puts the server routines into a registry; call once at module start-up,
// before the module opens a connection (db::Routines() is the module's registry).
void RegisterRoutines(db::RoutineRegistry& registry = db::Routines());
// Payable titles' routines (PKG_TITULO_PAGAR and the look-ups its screens use).
void RegisterRoutinesTituloPagar(db::RoutineRegistry& registry);
// Reversal of payments and its undo (PKG_TITULO_PAGAR.ESTORNAR_PAGAMENTO and the rest).
void RegisterEstornoPagamentoRoutines(db::RoutineRegistry& registry);

// A new database gets every schema script; an older one gets the scripts it
// has not seen yet, in order, each in its own transaction. Rows are kept.
// Returns the names of the scripts applied now.
std::vector<std::string> CreateOrUpgrade(db::Connection& connection);

// Loads the demo data scripts not loaded before (companies, banks, accounts,
// suppliers, clients), all in one transaction. Needs the schema. A demo
// loaded whole follows the day it is made (rtl::Date, so KORVA_CLOCK when
// set): its rows are written around one day, and every date of them moves
// by the whole weeks from that day to today's week (the same weekdays, the
// same days late or ahead). Scripts added to a demo made before keep the
// days they are written with.
std::vector<std::string> LoadDemo(db::Connection& connection);

// The day a demo database's rows are laid around (a Friday; after the load,
// in the week the demo was made); 0 when the database holds no demo.
rtl::TDateTime DemoDay(db::Connection& connection);

struct Script;
// Applies, in the order of the numbers the names start with (then of the
// names), the scripts not yet recorded under prefix + name;
// each in its own transaction with its record. Returns the names applied now.
std::vector<std::string> ApplyScripts(db::Connection& connection, const std::vector<Script>& scripts,
                                      const std::string& prefix);

// Statements of a script, split at the semicolons outside strings and comments.
std::vector<std::string> SplitStatements(const std::string& script);

}  // namespace database
