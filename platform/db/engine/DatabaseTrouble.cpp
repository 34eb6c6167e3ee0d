/*
 * Sorts an error's text into one of a few failures of the database file and turns that into advice
 * for the person at the screen. Only the text is looked at, so the wording matched here has to
 * stay the engine's own. MensagemParaUsuario runs the whole path: it classifies the raw text, asks
 * for the advice, and puts the two together. No state is kept between calls.
 */
#include "platform/db/engine/DatabaseTrouble.h"

namespace db {

namespace {

// The name after "no such column: " and the like, up to the end of its word.
std::string NameAfter(std::string_view message, size_t at) {
    // The name may end with the message, or be empty when nothing follows. A name containing a
    // space is cut at it.
    size_t end = at;
    while (end < message.size() && message[end] != ' ' && message[end] != '\n' && message[end] != '\r' &&
           message[end] != ')' && message[end] != ',')
        ++end;
    return std::string(message.substr(at, end - at));
}

}  // namespace

// Matches are case-sensitive and may lie anywhere in the message, so text wrapped around the
// engine's words does no harm. The first match wins, which makes the order of the tests part of
// the result: "malformed database schema (V) - no such column: X" is Corrupt, not SchemaBehind.
DatabaseTrouble ClassifyDatabaseError(std::string_view message) {
    for (std::string_view busy : {"database is locked", "database is busy", "database table is locked"})
        if (message.find(busy) != std::string_view::npos) return {DatabaseTrouble::Busy, {}};
    if (message.find("database or disk is full") != std::string_view::npos) return {DatabaseTrouble::Full, {}};
    for (std::string_view corrupt : {"file is not a database", "database disk image is malformed",
                                     "malformed database schema"})
        if (message.find(corrupt) != std::string_view::npos) return {DatabaseTrouble::Corrupt, {}};
    if (message.find("readonly database") != std::string_view::npos) return {DatabaseTrouble::ReadOnly, {}};
    if (message.find("unable to open database file") != std::string_view::npos) return {DatabaseTrouble::CantOpen, {}};
    // An engine out of memory takes its transaction back: the savepoints inside it are gone next.
    for (std::string_view memory : {"out of memory", "no such savepoint"})
        if (message.find(memory) != std::string_view::npos) return {DatabaseTrouble::OutOfMemory, {}};
    for (std::string_view missing : {"no such column: ", "no such table: ", " has no column named "}) {
        const size_t at = message.find(missing);
        if (at == std::string_view::npos) continue;
        // "no such column: I.VALOR" gives "I.VALOR" here and "VALOR" after the cut below, while
        // "no such table: main.ITENS" keeps "main.ITENS".
        std::string name = NameAfter(message, at + missing.size());
        // A column comes with the statement's alias of its table ("I.VALOR"),
        // which means nothing to the reader; a table keeps its owner.
        if (missing == "no such column: " && name.find('.') != std::string::npos) name = name.substr(name.rfind('.') + 1);
        return {DatabaseTrouble::SchemaBehind, name};
    }
    // Kind None: an error of the statement or of the program, for which there is no advice.
    return {};
}

std::string DatabaseTroubleMessage(const DatabaseTrouble& trouble) {
    switch (trouble.kind) {
    case DatabaseTrouble::Busy:
        return "O banco de dados está sendo gravado por outra estação e não foi liberado a tempo. Nada foi gravado: "
               "aguarde alguns instantes e tente novamente.";
    case DatabaseTrouble::Full:
        return "Não há espaço em disco para gravar no banco de dados. Nada foi gravado: libere espaço no disco do "
               "banco de dados e tente novamente.";
    case DatabaseTrouble::SchemaBehind:
        // The only advice built from the message itself; the name goes in as ClassifyDatabaseError
        // left it.
        return "O banco de dados não tem " + trouble.missing +
               ", que esta versão do sistema usa: ele é de uma versão anterior. Atualize-o com \"erphost init\" e "
               "tente novamente.";
    case DatabaseTrouble::Corrupt:
        return "O arquivo do banco de dados está danificado e não pode ser lido. Nada foi gravado: restaure a cópia "
               "de segurança mais recente do banco de dados e tente novamente.";
    case DatabaseTrouble::ReadOnly:
        return "O banco de dados não pode ser gravado: o arquivo ou a sua pasta está protegido contra gravação. Nada "
               "foi gravado: corrija as permissões do arquivo e da pasta do banco de dados e tente novamente.";
    case DatabaseTrouble::CantOpen:
        return "O arquivo do banco de dados não pôde ser aberto. Verifique se ele existe e corrija as permissões do "
               "arquivo e da sua pasta; depois tente novamente.";
    case DatabaseTrouble::OutOfMemory:
        return "Faltou memória para concluir a operação, que foi desfeita: nada foi gravado. Feche outros programas e "
               "tente novamente.";
    case DatabaseTrouble::None:
        break;
    }
    // MensagemParaUsuario takes this empty text as the sign to leave the message alone.
    return {};
}

// Give it raw text only: the result still carries the engine's words after the advice, so a second
// pass would match them again and put the advice in front twice.
std::string MensagemParaUsuario(std::string_view raw) {
    const std::string advice = DatabaseTroubleMessage(ClassifyDatabaseError(raw));
    if (advice.empty()) return std::string(raw);
    return advice + "\n\nDetalhe técnico: " + std::string(raw);
}

}  // namespace db
