/*
 * Keeps the table of log-ins and the count of free worker rooms. One mutex guards the table and
 * its sessions' tab maps, while each tab's worker is guarded by that tab's own mutex. NewTab takes
 * a room, which comes back through TakeWorker, Unused or the tab's destructor. End, EndAll and
 * TakeIdle only hand out tabs; EndTabs then ends their workers without holding the table's mutex.
 */
#include "host/serve/Sessions.h"

#include <openssl/crypto.h>

namespace erphost {

namespace {

// An empty secret matches nothing, and the sizes must agree first because CRYPTO_memcmp reads
// a.size() bytes of both.
bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Tab::~Tab() {
    // TakeWorker leaves the pointer empty when it gives the room back, so no room is counted twice
    // here.
    if (worker && rooms) ++*rooms;
}

Session::~Session() { OPENSSL_cleanse(password.data(), password.size()); }

void Sessions::Add(const std::shared_ptr<Session>& s) {
    std::lock_guard lock(mutex_);
    sessions_[s->token] = s;
}

std::shared_ptr<Session> Sessions::Find(const std::string& token) {
    if (token.size() != 64) return nullptr;
    std::lock_guard lock(mutex_);
    // Walks the keys instead of using the map's own lookup, whose ordering comparison stops at the
    // first differing character.
    for (auto& [key, s] : sessions_)
        if (SameSecret(key, token)) {
            s->used = std::chrono::steady_clock::now();
            return s;
        }
    return nullptr;
}

std::shared_ptr<Tab> Sessions::NewTab(Session& s, std::string& refusal) {
    std::lock_guard lock(mutex_);
    if (static_cast<int>(s.tabs.size()) >= tabsPerSession_) {
        refusal = "Limite de " + std::to_string(tabsPerSession_) +
                  " abas por sessão atingido: feche uma aba antes de abrir outra tela.";
        return nullptr;
    }
    // fetch_sub returns the count before the subtraction: with 1 room left it returns 1 and the
    // tab is granted, with 0 it returns 0 and the room is put back.
    if (workers_.fetch_sub(1) <= 0) {
        ++workers_;
        refusal = "O servidor está com o número máximo de telas abertas; tente de novo quando outras forem fechadas.";
        return nullptr;
    }
    auto tab = std::make_shared<Tab>();
    tab->id = s.nextTab++;
    tab->rooms = &workers_;
    s.tabs[tab->id] = tab;
    return tab;
}

std::shared_ptr<Tab> Sessions::TabOf(Session& s, int id) {
    std::lock_guard lock(mutex_);
    auto it = s.tabs.find(id);
    return it == s.tabs.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Tab>> Sessions::TabsOf(const Session& s) {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Tab>> tabs;
    for (const auto& [id, tab] : s.tabs) tabs.push_back(tab);
    return tabs;
}

std::shared_ptr<Tab> Sessions::RemoveTab(Session& s, int id) {
    std::lock_guard lock(mutex_);
    auto it = s.tabs.find(id);
    if (it == s.tabs.end()) return nullptr;
    std::shared_ptr<Tab> tab = it->second;
    s.tabs.erase(it);
    return tab;
}

std::vector<std::shared_ptr<Tab>> Sessions::End(Session& s) {
    std::vector<std::shared_ptr<Tab>> tabs;
    std::lock_guard lock(mutex_);
    // This drops the table's share of the session, so the caller must hold its own: s is still
    // used below.
    sessions_.erase(s.token);
    for (auto& [id, tab] : s.tabs) tabs.push_back(tab);
    s.tabs.clear();
    return tabs;
}

std::vector<std::shared_ptr<Tab>> Sessions::EndAll() {
    std::vector<std::shared_ptr<Tab>> tabs;
    std::lock_guard lock(mutex_);
    for (auto& [token, s] : sessions_) {
        for (auto& [id, tab] : s->tabs) tabs.push_back(tab);
        s->tabs.clear();
    }
    sessions_.clear();
    return tabs;
}

void Sessions::TakeIdle(std::chrono::steady_clock::duration idle, std::vector<std::shared_ptr<Tab>>& tabs,
                        std::vector<std::shared_ptr<Session>>& sessions) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        Session& s = *it->second;
        if (now - s.used > idle) {
            for (auto& [id, tab] : s.tabs) tabs.push_back(tab);
            s.tabs.clear();
            sessions.push_back(it->second);
            it = sessions_.erase(it);
            continue;
        }
        // Idle tabs of a session that goes on are only listed and stay in its map, unlike those of
        // an ended session above.
        for (auto& [id, tab] : s.tabs)
            if (now - tab->used > idle) tabs.push_back(tab);
        ++it;
    }
}

std::unique_ptr<Worker> Sessions::TakeWorker(Tab& tab) {
    std::unique_ptr<Worker> w = std::move(tab.worker);
    if (w) ++workers_;
    return w;
}

void EndTabs(Sessions& sessions, const std::vector<std::shared_ptr<Tab>>& tabs) {
    std::vector<std::unique_ptr<Worker>> workers;
    for (const auto& tab : tabs) {
        std::lock_guard lock(tab->mutex);
        // Taking the tab's mutex waits for an exchange in progress; a tab without a worker adds a
        // null, which EndWorkers skips.
        workers.push_back(sessions.TakeWorker(*tab));
    }
    EndWorkers(workers);
}

}  // namespace erphost
