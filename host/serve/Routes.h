#pragma once
// erphost serve's routes: the page, the log-in, the tabs and their workers,
// the host routines and the files; every request's Host and Origin checked
// first, every API answer kept out of caches.
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "host/Serve.h"
#include "host/serve/Login.h"
#include "host/serve/Sessions.h"

namespace erphost {

class Server {
public:
    Server(const ServeOptions& options, std::ostream& log);

    void Install(httplib::Server& http);
    void Reap();    // ends idle tabs and sessions, forgets log-in failures past their window
    void EndAll();  // every worker, at once

private:
    // Whether the request names this server (Host) and comes from its own
    // page (Origin, Sec-Fetch-Site): DNS rebinding and other sites' pages
    // are refused before any route.
    bool SameOrigin(const httplib::Request& req, httplib::Response& res) const;
    std::shared_ptr<Session> SessionOf(const httplib::Request& req);
    // The session of a request that changes something: its CSRF token checked.
    std::shared_ptr<Session> Guarded(const httplib::Request& req, httplib::Response& res);
    void Open(Session& s, const nlohmann::json& body, httplib::Response& res);
    void Act(Session& s, const nlohmann::json& body, httplib::Response& res);
    void Close(Session& s, const nlohmann::json& body, httplib::Response& res);
    void Logout(Session& s, httplib::Response& res);
    // The answer of an exchange; a worker that ended is taken out of its tab
    // and ended (the tab's mutex held).
    std::string TabReply(Tab& tab, bool ok, const std::string& state);
    void Log(const std::string& line);

    const ServeOptions& o_;
    std::ostream& log_;
    std::mutex logMutex_;
    Sessions sessions_;
    Login login_;
    std::vector<std::string> hosts_;  // the Host values this server answers to; empty: any
};

// A random token of that many bytes, in hexadecimal.
std::string RandomHex(size_t bytes);
// What the page gets of its session: user, company, CSRF token, menus.
nlohmann::json SessionJson(const Session& s);

}  // namespace erphost
