#pragma once
// The host's session on its own connection: what the host ERP has done on
// it before any plug-in sees it (role, NLS settings, company), and the one
// hand-over of that connection to a loaded plug-in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/Plugins.h"
#include "platform/db/engine/Connection.h"

struct sqlite3;

namespace erphost {

struct HostSession {
    std::string dbPath;                  // SERVER NAME
    std::string user;                    // USER NAME
    int64_t company = 1;                 // DEFAULT COMPANY, the session's company
    bool companyGiven = false;           // chosen (--company), not the user's default
    std::vector<std::string> overrides;  // "--param NAME=VALUE", in order

    // The session rows the plug-ins read (BuildSessionParameters).
    SessionParameters Parameters() const;
};

// The session of `options` on the connection: the company given (--company),
// else the user's company where the database says it (the lowest of the
// user's companies in KORVA.EMPRESA_USUARIO), else 1. Raises rtl::Exception
// naming a company that KORVA_FIS.EMPRESA does not hold, and UsageError on
// overrides CheckSessionOverrides refuses.
HostSession ResolveSession(db::Connection& connection, const Options& options,
                           const std::vector<std::string>& overrides = {});

// What the host's own session has done before any plug-in works on its
// connection: "SET ROLE KORVA_USER IDENTIFIED BY" the configured role
// password, KORVA.SET_NLS_PARAMETERS, and the session's company
// (KORVA.PKG_KORVA.SET_EMPRESA). An error of any step raises, the password
// never in its text.
void PrepareSession(db::Connection& connection, const HostSession& session);

// The host's connection handed over to a loaded plug-in: the session above,
// the session rows, DBSync with the native handle. Every command that hands
// the connection over goes through here.
void HandOver(db::Connection& connection, const PluginLibrary& library, const HostSession& session);
// The same hand-over to a frame the host carries itself (erphost receipt):
// its DBSync called with the native handle.
using DBSyncFn = void (*)(void*, sqlite3*, void*);
void HandOver(db::Connection& connection, DBSyncFn dbSync, const HostSession& session);

// The database of `options` opened as the host's session (resolved and
// prepared), for the host's own work without a plug-in; the session resolved
// goes to `resolved` when given.
std::unique_ptr<db::Connection> OpenSession(const Options& options, HostSession* resolved = nullptr);

// "Título NF1001", a title as the clerk knows it: by its number, by its key
// when it has none.
std::string TitleName(const std::string& number, int64_t key);

// A session working in a chosen company touches no row of another: raises
// naming each key whose row (companySql: the key bound as :1, answering its
// CODIGO_EMPRESA and, when it has a second column, the name the clerk knows
// the row by) is of another company. what: the row's kind with its article
// ("o título"). Keys without a row are left to the command's own checks.
void RefuseOtherCompanies(db::Connection& connection, const HostSession& session, const std::string& what,
                          const std::string& companySql, const std::vector<int64_t>& keys);

// Raises when the session's user lacks a right on a form (right: "NO_INSERT",
// "NO_UPDATE" or "NO_DELETE", read as the screens read it); what: the
// deed refused, for the message ("aprovar títulos a pagar").
void RequireRight(db::Connection& connection, const HostSession& session, const std::string& form,
                  const char* right, const std::string& what);

}  // namespace erphost
