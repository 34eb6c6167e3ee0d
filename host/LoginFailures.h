#pragma once
// The failed log-ins erphost serve remembers, by key (a user, or an
// address): past a key's free failures, each failure makes the next attempt
// wait longer, and an attempt before its time is refused at once. A key is
// forgotten once its last failure is older than the window, and the count of
// keys is capped: when full, the keys past their window go first, then the
// key whose last failure is the oldest, so recent offenders stay slowed
// however many names an attacker tries. Time is the monotonic clock's: a
// clock set (or pinned) by hand moves no failure.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace erphost {

class LoginFailures {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kWindowMinutes = 15;
    static constexpr size_t kCapacity = 10000;

    // freeFailures: the failures a key may have before it waits at all.
    explicit LoginFailures(size_t capacity = kCapacity, int windowMinutes = kWindowMinutes, int freeFailures = 0,
                           Clock clock = {});

    // The failures of a key still within its window (0 for one forgotten).
    int Count(const std::string& key);
    // How long the key must still wait before its next attempt (0: none).
    int WaitMs(const std::string& key);
    void Fail(const std::string& key);
    void Clear(const std::string& key);
    // Forgets every key past its window (the server's periodic sweep).
    void DropExpired();
    size_t Size() const;

private:
    using Time = std::chrono::steady_clock::time_point;
    struct Entry {
        int count = 0;
        Time last{};
    };
    bool Expired(const Entry& e, Time now) const { return now - e.last > window_; }
    void MakeRoom(Time now);
    // The entry of a key within its window, or nullptr (a forgotten one erased).
    Entry* Find(const std::string& key, Time now);

    const size_t capacity_;
    const std::chrono::steady_clock::duration window_;
    const int freeFailures_;
    const Clock clock_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

// The wait before the next attempt after that many failures past the free
// ones: none, then two seconds doubled per failure, up to thirty: a few
// guesses in a key's first minute, two a minute after that.
int LoginDelayMs(int failures);

}  // namespace erphost
