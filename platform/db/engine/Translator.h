#pragma once
// Oracle SQL text to SQLite SQL text.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Tokenizer.h"

namespace db {

struct Translation {
    enum class Kind {
        Query,      // one SQLite statement in `sql`
        Block,      // PL/SQL anonymous block: `tokens` go to the block interpreter
        SetRole,    // SET ROLE ... IDENTIFIED BY ...: `roleName`, `rolePassword`
        Script,     // several SQLite statements in `script`, run in order (DDL the engine emulates)
    };
    Kind kind = Kind::Query;
    std::string sql;
    std::vector<std::string> script;
    std::vector<Token> tokens;
    // Distinct parameter names in order of first appearance, upper case;
    // ?N in `sql` is parameter N (1-based) of this list.
    std::vector<std::string> params;
    // Per parameter: 'N' when text bound to it is read as a number ('10,5'),
    // 'D' as a date ('31/01/2024'), as Oracle converts it; 'C' when the
    // parameter is only concatenated, so a date bound there becomes its text;
    // 'T' when it is compared (=, <>) with a text column, so a number with a
    // fraction bound there is Oracle's text of it (1.0 as '1'); '\0' otherwise.
    std::vector<char> paramConversions;
    // Slots after the parameters, bound by the statement: `sql`'s ?N for
    // N = params.size() + 1 + i is extraSlots[i].
    struct ExtraSlot {
        enum Kind {
            RownumCount,  // the statement's own ROWNUM count (a pointer of type "korva_rownum")
            Concatenated,  // parameter `param` where it is concatenated: a bound date as its text
            IsDate,        // 1 when a date is bound to parameter `param`, else 0
        } kind;
        int param = -1;
        bool operator==(const ExtraSlot&) const = default;
    };
    std::vector<ExtraSlot> extraSlots;
    // Per item of the outer select list: what the expression is known to give
    // (a date, a count, a sum), Unknown when only the column or the row can tell.
    std::vector<ColumnKind> itemKinds;
    // Per item of the outer select list: its Oracle type as far as the text tells.
    std::vector<ColumnType> itemTypes;
    // Per item of the outer select list: the parameter whose bound date makes
    // the item a date (":d", "TRUNC(:d)", ":d + 1"); -1 for none.
    std::vector<int> itemDateParams;
    // Aliases written in double quotes keep their case; other names come back in upper case.
    std::vector<std::string> quotedAliases;
    // CREATE TABLE: the table made (flat name) and whether it is private to the connection.
    std::string createdTable;
    std::string createdView;  // CREATE [OR REPLACE] VIEW: the view made (flat name)
    // ALTER TABLE, DROP TABLE: the table (flat name) whose column type
    // triggers on the handle go before the statement runs.
    std::string alteredTable;
    bool temporary = false;
    bool endsTransaction = false;  // a plain COMMIT or ROLLBACK
    std::string roleName;
    std::string rolePassword;
};

// What the translator asks of the database it translates for.
struct TranslatorCatalog {
    // "KORVA_FIN.TITULO_PAGAR" (upper case): a table or view in the main or temp schema.
    std::function<bool(const std::string&)> isTable;
    // The same for a view only.
    std::function<bool(const std::string&)> isView;
    // "KORVA.PKG_KORVA.GET_EMPRESA" (upper case): a routine registered on the connection.
    std::function<bool(const std::string&)> isRoutine;
    // An unqualified table name to the one owner's table of that name (Oracle's
    // public synonyms): "WORK_CHEQUE" to "KORVA_FIN.WORK_CHEQUE"; "" when none or several.
    std::function<std::string(const std::string&)> resolveSynonym;
    // A column declared DATE in that table (flat name, upper case).
    std::function<bool(const std::string& table, const std::string& column)> isDateColumn;
    // The declared Oracle type of a table or view column ("NUMBER(15,2)"); "" when unknown.
    std::function<std::string(const std::string& table, const std::string& column)> declaredType;
    // A column declared NOT NULL or part of the primary key (flat table name, upper case).
    std::function<bool(const std::string& table, const std::string& column)> isNotNullColumn;
    // The database link the owners' names mean when none is written ("" for
    // the connection's own file): set while a routine runs over a link.
    std::string link;
    // "" when a database link (upper case) can be used; else the error naming it.
    std::function<std::string(const std::string&)> linkError;
};

// True for the owners of the system's objects (KORVA, KORVA_FIN, ...).
bool IsSchemaName(const std::string& upperWord);

// Raises rtl::EDatabaseError naming a construct it cannot run.
Translation Translate(const std::string& oracleText, const TranslatorCatalog& catalog);
// Translates a piece of a block (statement or expression) that shares the
// block's parameter list: new names are appended to `params`. With
// `rownumCounts`, a WHERE whose ROWNUM is counted row by row may appear: the
// caller binds that many counts ("korva_rownum" pointers to an int64 starting
// at 0) to the slots after the parameters; without it such a WHERE is refused.
std::string TranslateTokens(const std::vector<Token>& tokens, const TranslatorCatalog& catalog,
                            std::vector<std::string>& params, size_t* rownumCounts = nullptr);

// The name a table, view or sequence of an owner has inside the SQLite file.
inline std::string FlatName(const std::string& owner, const std::string& name) { return owner + "." + name; }

}  // namespace db
