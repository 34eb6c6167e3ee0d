#pragma once
// erphost serve's sessions: one a log-in, each with the tabs it opened (a
// worker process each) and a folder of its own, a folder per tab below it.
// The table caps the tabs of a session and the workers of the server.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/serve/Workers.h"

namespace erphost {

struct Tab {
    ~Tab();
    int id = 0;
    std::string exportName;
    std::string folder;
    std::mutex mutex;  // one exchange at a time; guards what follows
    std::unique_ptr<Worker> worker;
    std::string dialogKind;  // of the last state
    std::string ended;
    std::chrono::steady_clock::time_point used = std::chrono::steady_clock::now();
    std::atomic<int>* rooms = nullptr;  // the server's, given back with the worker
};

struct Session {
    ~Session();
    std::string token;
    // Handed to each worker as the session's PASSWORD (the sales library's
    // own connection checks it); kept in memory only.
    std::string password;
    std::string csrf;
    std::string user;
    std::string company;
    std::string folder;  // the session's own; each tab has one below it
    int nextTab = 1;
    std::map<int, std::shared_ptr<Tab>> tabs;  // guarded by the table's mutex
    std::chrono::steady_clock::time_point used = std::chrono::steady_clock::now();
};

class Sessions {
public:
    Sessions(int tabsPerSession, int workersPerServer) : tabsPerSession_(tabsPerSession), workers_(workersPerServer) {}

    void Add(const std::shared_ptr<Session>& s);
    // The session of a cookie's token (compared in constant time), marked used.
    std::shared_ptr<Session> Find(const std::string& token);
    // A new tab of the session with room for a worker taken, or nullptr with
    // the refusal said.
    std::shared_ptr<Tab> NewTab(Session& s, std::string& refusal);
    std::shared_ptr<Tab> TabOf(Session& s, int id);
    // The session's open tabs, in the order they were opened.
    std::vector<std::shared_ptr<Tab>> TabsOf(const Session& s);
    // The tab taken out of its session (nullptr: none such).
    std::shared_ptr<Tab> RemoveTab(Session& s, int id);
    // The session's tabs, the session out of the table.
    std::vector<std::shared_ptr<Tab>> End(Session& s);
    // Every session out of the table, with its tabs.
    std::vector<std::shared_ptr<Tab>> EndAll();
    // Tabs and sessions unused past idle: the idle tabs (of sessions kept)
    // and the sessions that end.
    void TakeIdle(std::chrono::steady_clock::duration idle, std::vector<std::shared_ptr<Tab>>& tabs,
                  std::vector<std::shared_ptr<Session>>& sessions);

    // A worker's room taken back once it is gone; the worker taken out of
    // its tab (the tab's mutex held), to be ended with others at once.
    std::unique_ptr<Worker> TakeWorker(Tab& tab);
    // Gives back the room NewTab took when no worker was started in it.
    void Unused() { ++workers_; }

private:
    const int tabsPerSession_;
    std::atomic<int> workers_;  // rooms left
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Session>> sessions_;
};

// Ends the tabs' workers at once (each tab's mutex taken in turn).
void EndTabs(Sessions& sessions, const std::vector<std::shared_ptr<Tab>>& tabs);

}  // namespace erphost
