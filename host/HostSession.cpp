#include "host/HostSession.h"

#include "platform/db/engine/Routines.h"
#include "platform/rtl/SysUtils.h"

struct sqlite3;

namespace erphost {

namespace {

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
    HostSession session{options.db, connection.User(), 1, overrides};
    if (options.company) {
        session.company = *options.company;
    } else {
        const rtl::Variant own = First(connection,
                                       "SELECT MIN(CODIGO_EMPRESA) FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = :usuario",
                                       {rtl::Variant(session.user)});
        if (!own.IsNull()) session.company = own.AsInt64();
    }
    if (First(connection, "SELECT 1 FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa",
              {rtl::Variant(session.company)})
            .IsNull())
        throw rtl::Exception("company " + std::to_string(session.company) +
                             " does not exist (no row of KORVA_FIS.EMPRESA); nothing was handed over");
    return session;
}

void PrepareSession(db::Connection& connection, const HostSession& session) {
    const std::string password = db::RolePasswordForStatement();
    try {
        connection.Execute("SET ROLE KORVA_USER IDENTIFIED BY " + password);
    } catch (const rtl::EDatabaseError& e) {
        // The driver's text may quote the statement, and with it the secret.
        const std::string text = e.what();
        throw rtl::EDatabaseError("SET ROLE KORVA_USER failed" +
                                  (text.find(password) == std::string::npos ? ": " + text : std::string()));
    }
    connection.Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    connection.Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;",
                       {rtl::Variant(static_cast<double>(session.company))});
}

void HandOver(db::Connection& connection, const PluginLibrary& library, const HostSession& session) {
    HandOver(connection, library.Entry<DBSyncFn>("DBSync"), session);
}

void HandOver(db::Connection& connection, DBSyncFn dbSync, const HostSession& session) {
    PrepareSession(connection, session);
    WriteSessionRows(connection, session.Parameters());
    dbSync(nullptr, connection.Handle(), nullptr);
}

std::unique_ptr<db::Connection> OpenSession(const Options& options) {
    auto connection = OpenDatabase(options.db, options.busyTimeoutMs);
    PrepareSession(*connection, ResolveSession(*connection, options));
    return connection;
}

}  // namespace erphost
