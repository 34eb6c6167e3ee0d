/*
 * Keeps a count and the time of the last failure per key in one map, and derives the wait from
 * both whenever it is asked. Public methods take the mutex and then use the private helpers, which
 * expect it to be held. Expired keys are dropped on lookup, when room is needed, or by
 * DropExpired.
 */
#include "host/LoginFailures.h"

#include <algorithm>

namespace erphost {

// A capacity of at least 1 ensures MakeRoom has an entry to remove when it looks for the oldest.
LoginFailures::LoginFailures(size_t capacity, int windowMinutes, int freeFailures, Clock clock)
    : capacity_(std::max<size_t>(capacity, 1)),
      window_(std::chrono::minutes(windowMinutes)),
      freeFailures_(std::max(freeFailures, 0)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

LoginFailures::Entry* LoginFailures::Find(const std::string& key, Time now) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    if (Expired(it->second, now)) {
        entries_.erase(it);
        return nullptr;
    }
    return &it->second;
}

int LoginFailures::Count(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(key, clock_());
    return e ? e->count : 0;
}

int LoginFailures::WaitMs(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Time now = clock_();
    const Entry* e = Find(key, now);
    if (!e) return 0;
    // With 3 free failures and a count of 5, LoginDelayMs(2) gives 4000, so the key is due four
    // seconds after its last failure.
    const auto due = e->last + std::chrono::milliseconds(LoginDelayMs(e->count - freeFailures_));
    if (due <= now) return 0;
    // Rounded up: a wait of 0.2 ms is still a wait.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
}

void LoginFailures::Fail(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Time now = clock_();
    Entry* e = Find(key, now);
    if (!e) {
        // Room is made before the insertion, so the map does not grow past its capacity.
        MakeRoom(now);
        e = &entries_.emplace(key, Entry{}).first->second;
    }
    ++e->count;
    e->last = now;
}

void LoginFailures::Clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void LoginFailures::DropExpired() {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&, now = clock_()](const auto& item) { return Expired(item.second, now); });
}

size_t LoginFailures::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void LoginFailures::MakeRoom(Time now) {
    if (entries_.size() < capacity_) return;
    std::erase_if(entries_, [&](const auto& item) { return Expired(item.second, now); });
    if (entries_.size() < capacity_) return;
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    entries_.erase(oldest);
}

int LoginDelayMs(int failures) {
    if (failures <= 0) return 0;
    // Failures 1 to 5 give 2000, 4000, 8000, 16000 and 32000, the last cut to 30000. Capping the
    // shift at 4 keeps large counts from overflowing.
    return std::min(30000, 2000 << std::min(failures - 1, 4));
}

}  // namespace erphost
