/*
 * Works out which user and company a connection acts for, brings the database session into that
 * state and passes the connection to a plug-in. ResolveSession runs queries alone and yields a
 * plain HostSession; PrepareSession then applies it to the connection, and HandOver adds the
 * session rows before it calls DBSync. OpenSession joins the first two steps for work without a
 * plug-in. The checks at the end take a resolved session and refuse by raising.
 */
#include "host/HostSession.h"

#include <cctype>

#include "platform/db/engine/Routines.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

struct sqlite3;

namespace erphost {

namespace {

// Null stands both for no row and for a null in the first column, so callers that test for
// existence select a constant. The parameters bind by position from 0, in the order the
// placeholders appear.
rtl::Variant First(db::Connection& connection, const std::string& sql, const std::vector<rtl::Variant>& params) {
    auto query = connection.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) query->Bind(static_cast<int>(i), params[i]);
    return query->Step() ? query->Column(0) : rtl::Variant::Null();
}

}  // namespace

SessionParameters HostSession::Parameters() const {
    return BuildSessionParameters(dbPath, user, overrides, company);
}

HostSession ResolveSession(db::Connection& connection, const Options& options,
                           const std::vector<std::string>& overrides) {
    CheckSessionOverrides(overrides);
    // The user comes from the connection because options.user may be empty. Company 1 is the
    // fallback that the steps below may replace.
    HostSession session{options.db, connection.User(), 1, false, overrides};
    if (options.company) {
        session.company = *options.company;
    } else {
        // MIN answers one row even when the user has no company, and that row holds NULL; the
        // company then stays 1.
        const rtl::Variant own = First(connection,
                                       "SELECT MIN(CODIGO_EMPRESA) FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = :usuario",
                                       {rtl::Variant(session.user)});
        if (!own.IsNull()) session.company = own.AsInt64();
    }
    // The default is checked like a chosen company, so the fallback 1 must exist as a row too.
    if (First(connection, "SELECT 1 FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa",
              {rtl::Variant(session.company)})
            .IsNull())
        throw rtl::Exception("company " + std::to_string(session.company) +
                             " does not exist (no row of KORVA_FIS.EMPRESA); nothing was handed over");
    // A named user works only in the companies the database grants it.
    if (!options.user.empty() &&
        First(connection, "SELECT 1 FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :empresa",
              {rtl::Variant(session.company)})
            .IsNull())
        throw rtl::Exception("user " + session.user + " has no access to company " + std::to_string(session.company) +
                             "; nothing was handed over");
    // RefuseOtherCompanies compares companies only when this is set.
    session.companyGiven = options.company.has_value();
    // Added after CheckSessionOverrides has run, so the password does not pass through its rules,
    // and it comes last in the list.
    if (!options.password.empty()) session.overrides.push_back("PASSWORD=" + options.password);
    return session;
}

void PrepareSession(db::Connection& connection, const HostSession& session) {
    const std::string password = db::RolePasswordForStatement();
    try {
        // The password is part of the statement's text, not a bound value, which is why the
        // handler below filters the message.
        connection.Execute("SET ROLE KORVA_USER IDENTIFIED BY " + password);
    } catch (const rtl::EDatabaseError& e) {
        // The driver's text may quote the statement, and with it the secret.
        const std::string text = e.what();
        // The driver's text is kept only when the password does not occur in it; otherwise the
        // message ends at "failed".
        throw rtl::EDatabaseError("SET ROLE KORVA_USER failed" +
                                  (text.find(password) == std::string::npos ? ": " + text : std::string()));
    }
    connection.Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    connection.Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;",
                       {rtl::Variant(static_cast<double>(session.company))});
}

// The entry is looked up before the other overload runs, so a library without DBSync raises while
// the connection is still unprepared.
void HandOver(db::Connection& connection, const PluginLibrary& library, const HostSession& session) {
    HandOver(connection, library.Entry<DBSyncFn>("DBSync"), session);
}

void HandOver(db::Connection& connection, DBSyncFn dbSync, const HostSession& session) {
    PrepareSession(connection, session);
    // The rows must be in place before DBSync is called, since the plug-in may read them from that
    // call on.
    WriteSessionRows(connection, session.Parameters());
    dbSync(nullptr, connection.Handle(), nullptr);
}

std::unique_ptr<db::Connection> OpenSession(const Options& options, HostSession* resolved) {
    auto connection = OpenDatabase(options.db, options.busyTimeoutMs, options.user);
    const HostSession session = ResolveSession(*connection, options);
    PrepareSession(*connection, session);
    // Written only once the session is prepared: when a step raises, the caller's object keeps its
    // old value.
    if (resolved) *resolved = session;
    return connection;
}

// With key 7, "NF1001" gives "Título NF1001" and an empty number gives "Título de chave 7".
std::string TitleName(const std::string& number, int64_t key) {
    return "Título " + (number.empty() ? "de chave " + std::to_string(key) : number);
}

// Goes through all keys before raising, so one message names each refused row. In a session of
// company 1, with "o título" and a row NF1001 of company 2, it reads "O título NF1001 é da empresa
// 2, não da empresa 1 da sessão. Nada foi feito."
void RefuseOtherCompanies(db::Connection& connection, const HostSession& session, const std::string& what,
                          const std::string& companySql, const std::vector<int64_t>& keys) {
    if (!session.companyGiven) return;
    std::string refused;
    for (int64_t key : keys) {
        auto query = connection.Prepare(companySql);
        query->Bind(0, rtl::Variant(key));
        if (!query->Step() || query->Column(0).IsNull() || query->Column(0).AsInt64() == session.company) continue;
        // by the name the clerk knows it when the query gives one, else by its key
        const std::string name = query->ColumnCount() > 1 && !query->Column(1).IsNull() &&
                                         !rtl::Trim(query->Column(1).AsString()).empty()
                                     ? rtl::Trim(query->Column(1).AsString())
                                     : std::to_string(key);
        refused += (refused.empty() ? "" : "; ") + what + " " + name + " é da empresa " +
                   std::to_string(query->Column(0).AsInt64());
    }
    // Must come before the next line, which needs a first character.
    if (refused.empty()) return;
    refused[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refused[0])));
    throw rtl::Exception(refused + ", não da empresa " + std::to_string(session.company) +
                         " da sessão. Nada foi feito.");
}

void RequireRight(db::Connection& connection, const HostSession& session, const std::string& form,
                  const char* right, const std::string& what) {
    // The query below passes no form, so the package has to be told first which form is meant.
    connection.Execute("BEGIN KORVA.PKG_KORVA.SET_FORMULARIO(:formulario); END;", {rtl::Variant(form)});
    // The right becomes part of a function name, NO_INSERT giving GET_NO_INSERT, and a name cannot
    // be bound; pass only fixed names here.
    const rtl::Variant denied = First(connection, std::string("SELECT KORVA.PKG_KORVA.GET_") + right + " FROM DUAL", {});
    // Set back before the answer is judged, so a refusal leaves no form behind either.
    connection.Execute("BEGIN KORVA.PKG_KORVA.SET_FORMULARIO(:formulario); END;", {rtl::Variant(std::string())});
    // The rights are phrased as denials: 1 refuses, while null or another number lets the user go
    // on.
    if (!denied.IsNull() && denied.AsInt64() == 1)
        throw rtl::Exception("O usuário " + session.user + " não tem permissão para " + what + " (" + right + " em " +
                             form + "). Nada foi feito.");
}

}  // namespace erphost
