#pragma once
// The processes erphost serve starts: a screen's worker (a line to it, its
// state as a JSON line back) and a host routine's run (its output gathered).
// The user's password reaches either through descriptor 3 (--password-fd 3),
// a pipe read once: never the command line nor the environment.
#include <memory>
#include <string>
#include <vector>

namespace erphost {

class Worker {
public:
    // Starts `program args...` in folder with its standard input and output
    // on pipes and its standard error appended to logFile; a non-empty
    // secret is written to the pipe of descriptor 3 ("--password-fd 3" is
    // added to args).
    Worker(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
           const std::string& logFile, const std::string& secret = {});
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Sends a line (empty: none) and waits for the state; on a crash, a hang
    // past timeoutMs (the worker is killed) or a closed pipe returns false
    // with the reason in Ended().
    bool Exchange(const std::string& line, int timeoutMs, std::string& state);
    // Closes the worker's input: the screen ends as a user leaving it would.
    void CloseInput();
    // Ends the worker: its input closed, waited for a moment, then killed.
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

// Ends every worker at once: all inputs closed first, then each waited for,
// so the time is the slowest worker's, not their sum.
void EndWorkers(std::vector<std::unique_ptr<Worker>>& workers);

// Runs `program args...` in folder with no input and both output streams
// gathered into output; killed past timeoutMs (a line in output says so).
// The secret goes as Worker's does. Returns the exit status, -1 when the
// program could not start or did not exit normally.
int RunToEnd(const std::string& program, std::vector<std::string> args, const std::string& folder,
             const std::string& secret, int timeoutMs, std::string& output);

}  // namespace erphost
