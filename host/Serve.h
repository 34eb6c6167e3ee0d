#pragma once
// erphost serve: every screen in a web browser. A person logs in with the
// user's stored password and a company, and each screen opened runs in a
// worker process of its own (`erphost screen EXPORT --session`, one plug-in
// copy, as one workstation's desktop; the host's own receipt screen is
// `erphost receipt --session`), driven by the script's verbs and
// answering with the screen's whole visible state as JSON.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace erphost {

struct ServeOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string tlsCert, tlsKey;  // both or neither; needed off the loopback address
    int idleMinutes = 30;         // a tab or session unused this long ends
    int workerTimeoutMs = 120000;  // a screen that answers nothing this long is ended
    std::vector<std::string> outputs;  // folders besides the worker's own whose files are offered
    std::string db;                    // absolute path of the database file
    std::string pluginDir;
    int busyTimeoutMs = 5000;
    std::string program;   // this erphost, started for each worker
    std::string workRoot;  // the workers' folders go below it
};

// One screen's worker process: a line to it, a line (the JSON state) back.
class Worker {
public:
    // Starts `program args...` in folder with its standard input and output
    // on pipes and its standard error appended to logFile.
    // extraEnvironment: "NAME=VALUE" entries added to the server's own.
    Worker(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
           const std::string& logFile, const std::vector<std::string>& extraEnvironment = {});
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Sends a line (empty: none) and waits for the state; on a crash, a hang
    // past timeoutMs (the worker is killed) or a closed pipe returns false
    // with the reason in Ended().
    bool Exchange(const std::string& line, int timeoutMs, std::string& state);
    void Kill();
    const std::string& Ended() const { return ended_; }
    int Pid() const { return pid_; }

private:
    void Reap(bool killFirst);
    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
    std::string ended_;
};

// Whether a name a user typed for a file names something inside its folder:
// relative, no "..", not empty.
bool IsPlainRelativePath(const std::string& name);

// Runs the server until it is stopped (SIGINT, SIGTERM); prints the address
// it serves on `out`.
int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace erphost
