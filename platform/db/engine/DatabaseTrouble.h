#pragma once
// What a raw database failure means for the person who met it: the few
// failures of the file itself (not of the statement) that call for the
// same advice wherever they surface, on a screen or at the host's prompt.
#include <string>
#include <string_view>

namespace db {

struct DatabaseTrouble {
    enum Kind {
        None,
        Busy,          // another connection kept the write lock past the busy timeout
        Full,          // no room left on the disk (or the file's size limit)
        SchemaBehind,  // a table or column this program uses is missing: an older file
        Corrupt,       // the file is no database, or a damaged one
        ReadOnly,      // the file or its folder cannot be written
        CantOpen,      // the file cannot be opened (missing, or its folder not reachable)
        OutOfMemory,   // the engine ran out of memory and took the transaction back
    } kind = None;
    std::string missing;  // SchemaBehind: the table or column, as the engine named it
};

DatabaseTrouble ClassifyDatabaseError(std::string_view message);

// The advice shown on the screens, in the system's words ("" for None).
std::string DatabaseTroubleMessage(const DatabaseTrouble& trouble);

// What a person is shown for a failure: for a failure of the database file,
// what happened and what to do, then the raw text as the technical detail;
// any other text as it is. The one translation of the engine's raw words.
std::string MensagemParaUsuario(std::string_view raw);

}  // namespace db
