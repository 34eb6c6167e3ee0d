/*
 * Sorts raw database error texts into kinds of trouble and checks the Portuguese advice made from
 * them. A raw text goes through ClassifyDatabaseError, and the DatabaseTrouble it gives goes on to
 * DatabaseTroubleMessage; MensagemParaUsuario is the call that goes from the raw text straight to
 * what the user reads. No database is opened: strings go in and strings are compared.
 */
#include <gtest/gtest.h>

#include "platform/db/engine/DatabaseTrouble.h"

namespace {

TEST(DatabaseTrouble, RawFailuresOfTheFileGetTheirAdvice) {
    const struct Caso {
        const char* bruto;
        db::DatabaseTrouble::Kind kind;
        // Name of the absent object, empty for kinds other than SchemaBehind. A column loses its
        // alias, so I.VALOR_PAGAMENTO gives VALOR_PAGAMENTO, while a table keeps its schema, as in
        // KORVA_FIN.CAIXA_FINANCEIRA.
        const char* missing;
        const char* inicio;  // how the advice starts
    } casos[] = {
        {"database is locked", db::DatabaseTrouble::Busy, "", "O banco de dados está sendo gravado por outra estação"},
        {"ORA-20001: database is busy", db::DatabaseTrouble::Busy, "", "O banco de dados está sendo gravado"},
        {"database or disk is full", db::DatabaseTrouble::Full, "", "Não há espaço em disco para gravar"},
        {"no such column: SEQUENCIAL_PAGAMENTO", db::DatabaseTrouble::SchemaBehind, "SEQUENCIAL_PAGAMENTO",
         "O banco de dados não tem SEQUENCIAL_PAGAMENTO, que esta versão do sistema usa"},
        {"no such column: I.VALOR_PAGAMENTO", db::DatabaseTrouble::SchemaBehind, "VALOR_PAGAMENTO",
         "O banco de dados não tem VALOR_PAGAMENTO, que esta versão do sistema usa"},
        {"no such table: KORVA_FIN.CAIXA_FINANCEIRA (SELECT ...)", db::DatabaseTrouble::SchemaBehind,
         "KORVA_FIN.CAIXA_FINANCEIRA", "O banco de dados não tem KORVA_FIN.CAIXA_FINANCEIRA"},
        {"table KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO has no column named VALOR_PAGAMENTO", db::DatabaseTrouble::SchemaBehind,
         "VALOR_PAGAMENTO", "O banco de dados não tem VALOR_PAGAMENTO"},
        {"file is not a database", db::DatabaseTrouble::Corrupt, "", "O arquivo do banco de dados está danificado"},
        {"database disk image is malformed", db::DatabaseTrouble::Corrupt, "", "O arquivo do banco de dados está danificado"},
        {"attempt to write a readonly database", db::DatabaseTrouble::ReadOnly, "",
         "O banco de dados não pode ser gravado"},
        {"unable to open database file", db::DatabaseTrouble::CantOpen, "", "O arquivo do banco de dados não pôde ser aberto"},
        {"out of memory", db::DatabaseTrouble::OutOfMemory, "", "Faltou memória"},
        {"no such savepoint: korva_row", db::DatabaseTrouble::OutOfMemory, "", "Faltou memória"},
        {"ORA-00001: unique constraint (KORVA.X) violated", db::DatabaseTrouble::None, "", ""},
        {"Título já está liquidado!", db::DatabaseTrouble::None, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bruto);
        const db::DatabaseTrouble t = db::ClassifyDatabaseError(c.bruto);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.missing, c.missing);
        // rfind from position 0 can match only at the start, so this is a prefix test and the rest
        // of the advice is left free. An empty inicio matches any message, so rows of kind None
        // are judged by their kind and missing name.
        EXPECT_EQ(db::DatabaseTroubleMessage(t).rfind(c.inicio, 0), 0u) << db::DatabaseTroubleMessage(t);
    }
}

TEST(DatabaseTrouble, TheUserIsShownTheAdviceFirstAndTheRawTextAsDetail) {
    EXPECT_EQ(db::MensagemParaUsuario("database or disk is full"),
              "Não há espaço em disco para gravar no banco de dados. Nada foi gravado: libere espaço no disco do "
              "banco de dados e tente novamente.\n\nDetalhe técnico: database or disk is full");
    // A text classified as None comes back unchanged, with neither advice nor a technical detail
    // added.
    EXPECT_EQ(db::MensagemParaUsuario("Título já está liquidado!"), "Título já está liquidado!");
}

}  // namespace
