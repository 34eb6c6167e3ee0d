#pragma once
// erphost serve: every screen in a web browser. A person logs in with the
// user's stored password and a company, and each screen opened runs in a
// worker process of its own (`erphost screen EXPORT --session`, one plug-in
// copy, as one workstation's desktop; the host's own receipt screen is
// `erphost receipt --session`), driven by the script's verbs and
// answering with the screen's whole visible state as JSON. Its parts are
// under host/serve/: the connections (Connections.h), the routes
// (Routes.h), the log-in (Login.h), the sessions and their tabs
// (Sessions.h), the workers (Workers.h), the host routines
// (HostRoutines.h) and the files offered (Files.h).
#include <iosfwd>
#include <string>
#include <vector>

#include "host/serve/Files.h"
#include "host/serve/Workers.h"

namespace erphost {

struct ServeOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string tlsCert, tlsKey;  // both or neither; needed off the loopback address
    // The names (NAME or NAME:PORT) browsers reach the server by, besides
    // the address it is bound to; any other Host is refused.
    std::vector<std::string> hosts;
    int idleMinutes = 30;          // a tab or session unused this long ends
    int workerTimeoutMs = 120000;  // a screen that answers nothing this long is ended
    int tabsPerSession = 20;
    int maxWorkers = 250;               // screens open at once on the server
    std::vector<std::string> outputs;   // folders besides the worker's own whose files are offered
    std::string db;                     // absolute path of the database file
    std::string pluginDir;
    int busyTimeoutMs = 5000;
    std::string program;   // this erphost, started for each worker
    std::string workRoot;  // the workers' folders go below it
};

// Runs the server until it is stopped (SIGINT, SIGTERM); prints the address
// it serves on `out`.
int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace erphost
