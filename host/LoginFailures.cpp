#include "host/LoginFailures.h"

#include <algorithm>

namespace erphost {

LoginFailures::LoginFailures(size_t capacity, int windowMinutes, std::function<Clock::time_point()> now)
    : capacity_(std::max<size_t>(capacity, 1)), window_(std::chrono::minutes(windowMinutes)), now_(std::move(now)) {}

bool LoginFailures::Expired(const Entry& e, Clock::time_point now) const { return now - e.last > window_; }

int LoginFailures::Count(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (Expired(it->second, now_())) {
        entries_.erase(it);
        return 0;
    }
    return it->second.count;
}

void LoginFailures::Fail(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    auto it = entries_.find(key);
    if (it != entries_.end() && Expired(it->second, now)) it->second = Entry{};
    if (it == entries_.end()) {
        MakeRoom(now);
        it = entries_.emplace(key, Entry{}).first;
    }
    ++it->second.count;
    it->second.last = now;
}

void LoginFailures::Clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void LoginFailures::DropExpired() {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&, now = now_()](const auto& item) { return Expired(item.second, now); });
}

size_t LoginFailures::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void LoginFailures::MakeRoom(Clock::time_point now) {
    if (entries_.size() < capacity_) return;
    std::erase_if(entries_, [&](const auto& item) { return Expired(item.second, now); });
    if (entries_.size() < capacity_) return;
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    entries_.erase(oldest);
}

int LoginDelayMs(int failures) {
    if (failures <= 0) return 0;
    return std::min(8000, 250 << std::min(failures, 5));
}

}  // namespace erphost
