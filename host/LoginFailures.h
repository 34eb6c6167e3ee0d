#pragma once
// The failed log-ins erphost serve remembers, by user and by address: each
// failure slows the next attempt of the same key. A key is forgotten once
// its last failure is older than the window, and the count of keys is
// capped: when full, the keys past their window go first, then the key
// whose last failure is the oldest, so recent offenders stay slowed however
// many names an attacker tries. Time is the machine's monotonic clock: the
// session's clock (rtl::Now) may stand still (KORVA_CLOCK) or be set back.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace erphost {

class LoginFailures {
public:
    static constexpr int kWindowMinutes = 15;
    static constexpr size_t kCapacity = 10000;

    using Clock = std::chrono::steady_clock;

    explicit LoginFailures(size_t capacity = kCapacity, int windowMinutes = kWindowMinutes,
                           std::function<Clock::time_point()> now = Clock::now);

    // The failures of a key still within its window (0 for one forgotten).
    int Count(const std::string& key);
    void Fail(const std::string& key);
    void Clear(const std::string& key);
    // Forgets every key past its window (the server's periodic sweep).
    void DropExpired();
    size_t Size() const;

private:
    struct Entry {
        int count = 0;
        Clock::time_point last{};  // of the last failure
    };
    bool Expired(const Entry& e, Clock::time_point now) const;
    void MakeRoom(Clock::time_point now);

    const size_t capacity_;
    const Clock::duration window_;
    const std::function<Clock::time_point()> now_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

// The wait before a log-in attempt after that many failures: none, then a
// quarter of a second doubled per failure, up to eight seconds.
int LoginDelayMs(int failures);

}  // namespace erphost
