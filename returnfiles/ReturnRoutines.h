#pragma once
// The ten return routines by the bank names of their exports, and a runner
// that shows a routine's result as tab-separated text.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "returnfiles/ReturnScreen.h"

class MemoryReturnScreen;

using ReturnRoutine = void (*)(ReturnScreen&);

struct ReturnRoutineEntry {
    const char* bank;  // suffix of the export: "cnab240" for ex_processar_retorno_cnab240
    ReturnRoutine routine;
};

const std::vector<ReturnRoutineEntry>& ReturnRoutines();
// Case-insensitive; nullptr for an unknown bank.
ReturnRoutine FindReturnRoutine(std::string_view bank);
// As above, telling `err` when the bank is unknown.
ReturnRoutine FindReturnRoutine(std::string_view bank, std::ostream& err);
// Tells `err` how many lines a run did not read as details, when there were any.
void ReportIgnoredLines(int count, std::ostream& err);

// The result table (a header line of column names, then one line per row),
// then Label8, ModoRetorno and whether b_processa is enabled.
void WriteReturnResult(const MemoryReturnScreen& screen, std::ostream& out);

// Runs the bank's routine over the file with the given look-ups and writes
// the result to `out`; a warning or failure also goes to `err`. Returns 0 on
// success, 1 when the file was refused or the run failed, 2 for an unknown bank.
int RunReturnFile(std::string_view bank, const std::string& path, SentItems& items, std::ostream& out,
                  std::ostream& err);
