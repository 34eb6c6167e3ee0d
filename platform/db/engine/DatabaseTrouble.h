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
    } kind = None;
    std::string missing;  // SchemaBehind: the table or column, as the engine named it
};

DatabaseTrouble ClassifyDatabaseError(std::string_view message);

// The advice shown on the screens, in the system's words ("" for None).
std::string DatabaseTroubleMessage(const DatabaseTrouble& trouble);

}  // namespace db
