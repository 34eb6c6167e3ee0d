// The framework's server routines: session company and rights, NLS settings,
// error texts, accounting inconsistencies and small helpers.
#include <cctype>

#include "database/Database.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// Runs a query and returns only the first column of its first row, or Null when no row comes back.
// Values bind by position, so params must follow the order in which the placeholders appear in the
// SQL, whatever their names are.
Variant First(db::Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// Rights of the session's user on the current screen ("*" rows hold the user's
// rights on every screen); Null when nothing is recorded.
Variant Right(RoutineCall& call, const char* column) {
    // The column name is joined into the SQL text because an identifier can't be bound, so callers
    // must pass a fixed literal as the getters below do. The sort puts the screen's own row ahead
    // of the "*" row, and First reads just that one: with rows for both, the "*" row is ignored
    // even if the screen's value is null. With no current screen, "*" is bound for the form too
    // and only the general row can match.
    return First(call.connection,
                 std::string("SELECT ") + column +
                     " FROM KORVA.PERMISSAO_FORMULARIO WHERE USUARIO = :usuario AND FORMULARIO IN (:formulario, '*')"
                     " ORDER BY CASE FORMULARIO WHEN '*' THEN 1 ELSE 0 END",
                 {call.session.user, call.session.form.empty() ? std::string("*") : call.session.form});
}

// First line of a raw error without the drivers' and the server's prefixes.
std::string UserMessage(const std::string& raw) {
    // A failure of the database file itself says what happened and what to do.
    if (const db::DatabaseTrouble trouble = db::ClassifyDatabaseError(raw); trouble.kind != db::DatabaseTrouble::None)
        return db::DatabaseTroubleMessage(trouble);
    // Works on a copy, since the untouched raw text is the fallback at the end.
    std::string text = raw;
    // The null pointer ends the list for the loop below, so a new prefix must go before it.
    static const char* const prefixes[] = {"General SQL error.", "[FireDAC][Phys][Ora]", "[FireDAC]", "[Phys]", "[Ora]",
                                           nullptr};
    // Prefixes can be stacked in varying order with blanks or line breaks between them, so passes
    // repeat until one removes nothing. For example, "[FireDAC][Phys][Ora] ORA-20001: Saldo
    // insuficiente" loses the driver tags in the first pass along with nothing else, as a blank
    // still precedes ORA; the second pass trims it and drops the code, and the third finds nothing
    // and stops.
    for (bool again = true; again;) {
        again = false;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text[0]))) text.erase(0, 1);
        for (int k = 0; prefixes[k]; ++k) {
            const std::string p = prefixes[k];
            if (text.compare(0, p.size(), p) == 0) {
                text.erase(0, p.size());
                again = true;
            }
        }
        // ORA-NNNNN: of the server and of the packages' own errors
        if (text.size() > 10 && text.compare(0, 4, "ORA-") == 0 && text[9] == ':') {
            // The code has a fixed shape: "ORA-" at 0 to 3, five digits at 4 to 8 and the colon at
            // 9, hence the ten characters erased. The size test above keeps these indexes in range
            // and leaves a bare "ORA-20001:" with no message as it is.
            bool digits = true;
            for (int k = 4; k < 9; ++k) digits = digits && std::isdigit(static_cast<unsigned char>(text[k]));
            if (digits) {
                text.erase(0, 10);
                again = true;
            }
        }
    }
    // the lines after the message are the server's call stack ("ORA-06512: at ...")
    const size_t eol = text.find_first_of("\r\n");
    // The cut must come after the loop: a break right after a prefix, as in "General SQL
    // error.\r\n[FireDAC]...", has been trimmed as leading space by then, so the first break left
    // is the one that ends the message.
    if (eol != std::string::npos) text = text.substr(0, eol);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Text made up only of prefixes would end up empty, so the raw error is returned instead of a
    // blank message.
    return text.empty() ? raw : text;
}

}  // namespace

// These functions are defined in their own source files and declared here, so name, namespace and
// signature must match the definitions or the program won't link.
void RegisterTituloRoutines(db::RoutineRegistry& r);
void RegisterTituloReceberRoutines(db::RoutineRegistry& r);
void RegisterInstrucaoCobrancaRoutines(db::RoutineRegistry& r);
void RegisterOrdemVendaRoutines(db::RoutineRegistry& r);
void RegisterInvoiceRoutines(db::RoutineRegistry& r);
void RegisterContainerRoutines(db::RoutineRegistry& r);
void RegisterPedidoRoutines(db::RoutineRegistry& r);
void RegisterCompraDiretaRoutines(db::RoutineRegistry& r);
void RegisterCustoTituloPagarRoutines(db::RoutineRegistry& r);
void RegisterOcorrenciaPagarRoutines(db::RoutineRegistry& r);
void RegisterReciboPagarRoutines(db::RoutineRegistry& r);
void RegisterTitulosPagosChequeRoutines(db::RoutineRegistry& r);
void RegisterBoletoRoutines(db::RoutineRegistry& r);
void RegisterSerasaPefinRoutines(db::RoutineRegistry& r);
void RegisterRecebimentoRoutines(db::RoutineRegistry& r);
void RegisterFrotaRoutines(db::RoutineRegistry& r);
void RegisterNotaSaidaRoutines(db::RoutineRegistry& r);
void RegisterChequePreRoutines(db::RoutineRegistry& r);
void RegisterTransacaoLiquidacaoRoutines(db::RoutineRegistry& r);
void RegisterTransacaoPagamentoRoutines(db::RoutineRegistry& r);
void RegisterEncontroContasRoutines(db::RoutineRegistry& r);
void RegisterExtensoEspanholRoutines(db::RoutineRegistry& r);
void RegisterTransacaoLiquidacaoChqRoutines(db::RoutineRegistry& r);
void RegisterComprovanteRetencaoIvaRoutines(db::RoutineRegistry& r);
void RegisterDevolucaoPedidoRoutines(db::RoutineRegistry& r);
void RegisterItemPedidoLoteRoutines(db::RoutineRegistry& r);
void RegisterMovimentoContratoCambioRoutines(db::RoutineRegistry& r);
void RegisterCaixaFinanceiraRoutines(db::RoutineRegistry& r);
void RegisterTabelaPrecoRoutines(db::RoutineRegistry& r);
void RegisterCreditoIndefinidoRoutines(db::RoutineRegistry& r);

// Fills the registry through the per-area functions and adds the framework's own entries inline.
// In the inline entries the flag after the parameter list is true where the handler yields a value
// and false where it acts only by its effects and returns Null.
void RegisterRoutines(db::RoutineRegistry& r) {
    RegisterTituloRoutines(r);
    RegisterTituloReceberRoutines(r);
    RegisterInstrucaoCobrancaRoutines(r);
    // Adds KORVA.PERMISSAO_EMPRESA only if the registry doesn't hold it yet, so a definition meant
    // to replace that default has to be registered before this call.
    RegisterOrdemVendaRoutines(r);
    RegisterInvoiceRoutines(r);
    RegisterContainerRoutines(r);
    RegisterPedidoRoutines(r);
    RegisterBoletoRoutines(r);
    RegisterSerasaPefinRoutines(r);
    RegisterRecebimentoRoutines(r);
    RegisterCreditoIndefinidoRoutines(r);
    RegisterFrotaRoutines(r);
    RegisterNotaSaidaRoutines(r);
    RegisterChequePreRoutines(r);
    RegisterTransacaoLiquidacaoRoutines(r);
    RegisterDevolucaoPedidoRoutines(r);
    // Also brings in KORVA_MAT.COMPOSICAO_VIRTUAL and the KORVA.PKG_RPL replication switches,
    // which the function's name doesn't suggest.
    RegisterItemPedidoLoteRoutines(r);
    // Also registers KORVA_VEN.PKG_INVOICE.VALOR_MOEDA_VENDA, so that package's entries are split
    // between this call and RegisterInvoiceRoutines.
    RegisterMovimentoContratoCambioRoutines(r);
    RegisterCaixaFinanceiraRoutines(r);
    RegisterTabelaPrecoRoutines(r);
    // Null clears the session's company; other values are stored as an integer, the form
    // GET_EMPRESA then hands back.
    r.Add({"KORVA.PKG_KORVA.SET_EMPRESA", {ParamMode::In}, false, [](RoutineCall& c) {
               c.session.company = c.args[0].IsNull() ? Variant::Null() : Variant(c.args[0].AsInt64());
               return Variant::Null();
           }});
    r.Add({"KORVA.PKG_KORVA.GET_EMPRESA", {}, true, [](RoutineCall& c) { return c.session.company; }});
    // The screen whose rights the getters answer; the base forms set it when they show.
    r.Add({"KORVA.PKG_KORVA.SET_FORMULARIO", {ParamMode::In}, false, [](RoutineCall& c) {
               // Null becomes an empty name, which Right treats as no current screen and answers
               // from the "*" row.
               c.session.form = c.args[0].IsNull() ? std::string() : c.args[0].AsString();
               return Variant::Null();
           }});
    // The three rights getters return the recorded column value unchanged, so callers must handle
    // Null for a user with no matching row.
    r.Add({"KORVA.PKG_KORVA.GET_NO_INSERT", {}, true, [](RoutineCall& c) { return Right(c, "NO_INSERT"); }});
    r.Add({"KORVA.PKG_KORVA.GET_NO_UPDATE", {}, true, [](RoutineCall& c) { return Right(c, "NO_UPDATE"); }});
    r.Add({"KORVA.PKG_KORVA.GET_NO_DELETE", {}, true, [](RoutineCall& c) { return Right(c, "NO_DELETE"); }});
    r.Add({"KORVA.SET_NLS_PARAMETERS", {}, false, [](RoutineCall& c) {
               // NLS_NUMERIC_CHARACTERS = ',.' (Brazil)
               c.session.decimalSeparator = ',';
               // The separators are kept twice, in the session fields and in the
               // NLS_SESSION_PARAMETERS row written below, and both must change together. Deleting
               // before inserting leaves a single row for the parameter however often this is
               // called.
               c.session.groupSeparator = '.';
               c.connection.Execute("DELETE NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_NUMERIC_CHARACTERS'");
               c.connection.Execute(
                   "INSERT INTO NLS_SESSION_PARAMETERS (PARAMETER, VALUE) VALUES ('NLS_NUMERIC_CHARACTERS', ',.')");
               return Variant::Null();
           }});
    r.Add({"KORVA.PKG_ERRO.MENSAGEM_ERRO", {ParamMode::In}, true, [](RoutineCall& c) {
               return c.args[0].IsNull() ? Variant::Null() : Variant(UserMessage(c.args[0].AsString()));
           }});
    // Keeps just the digits, as text, so leading zeros survive: "012.345-6" gives "0123456". Input
    // without a digit gives Null rather than an empty string.
    r.Add({"KORVA.SO_NUMERO", {ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNull()) return Variant::Null();
               std::string digits;
               for (char ch : c.args[0].AsString())
                   if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
               return digits.empty() ? Variant::Null() : Variant(digits);
           }});
    // The posting routines leave what they could not post in the session's
    // pending list; grava_inconsistencia makes it visible to the screen.
    r.Add({"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", {}, false, [](RoutineCall& c) {
               // The copy has to run before the delete, which empties the source. Clearing the
               // pending rows also keeps a second call from inserting the same ones again.
               c.connection.Execute(
                   "INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
                   "DOCUMENTO, DESCRICAO_ERRO) SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                   "FROM KORVA_FIS.INCONSISTENCIA_PENDENTE");
               c.connection.Execute("DELETE KORVA_FIS.INCONSISTENCIA_PENDENTE");
               return Variant::Null();
           }});
    // Drops the pending rows without recording them; those already copied to
    // INCONSISTENCIA_CONTABILIZACAO stay.
    r.Add({"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", {}, false, [](RoutineCall& c) {
               c.connection.Execute("DELETE KORVA_FIS.INCONSISTENCIA_PENDENTE");
               return Variant::Null();
           }});
    // This function and RegisterEstornoPagamentoRoutines aren't in the list of declarations above;
    // their prototypes come from an included header.
    RegisterRoutinesTituloPagar(r);
    RegisterCompraDiretaRoutines(r);
    RegisterCustoTituloPagarRoutines(r);
    RegisterOcorrenciaPagarRoutines(r);
    RegisterReciboPagarRoutines(r);
    RegisterTitulosPagosChequeRoutines(r);
    RegisterTransacaoPagamentoRoutines(r);
    RegisterEncontroContasRoutines(r);
    RegisterEstornoPagamentoRoutines(r);
    RegisterExtensoEspanholRoutines(r);
    RegisterTransacaoLiquidacaoChqRoutines(r);
    RegisterComprovanteRetencaoIvaRoutines(r);
    // last: only what no script of the finance side registered
}

}  // namespace database
