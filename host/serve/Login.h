#pragma once
// erphost serve's log-in: the user's stored password and a company the user
// may work in. Failed attempts make the user's next one wait (and an
// address's, past many failures, off the loopback address where every
// user shares one); an attempt before its time is refused at once with
// Retry-After, never held on a thread. Unknown users and wrong passwords
// take one time to answer.
#include <httplib.h>

#include <functional>
#include <semaphore>

#include "host/LoginFailures.h"
#include "host/Serve.h"
#include "host/serve/Sessions.h"

namespace erphost {

class Login {
public:
    using Log = std::function<void(const std::string&)>;
    Login(const ServeOptions& o, Sessions& sessions, Log log);

    void Handle(const httplib::Request& req, httplib::Response& res);
    // Forgets failures past their window (the server's periodic sweep).
    void Sweep();

    // The failures a user may have before the next attempt waits (a typo).
    static constexpr int kUserFreeFailures = 1;
    // The failures an address may have before its attempts wait.
    static constexpr int kAddressFreeFailures = 20;
    // Passwords checked at once (each a costly hash); more are refused for a moment.
    static constexpr int kChecksAtOnce = 4;
    static constexpr size_t kPasswordMax = 1024;

private:
    // Whether the password is the user's stored one; a user without a stored
    // credential costs one hash all the same.
    bool Verify(const std::string& user, const std::string& password, const std::string& company,
                std::string& refusal);

    const ServeOptions& o_;
    Sessions& sessions_;
    Log log_;
    LoginFailures users_;
    LoginFailures addresses_;
    std::counting_semaphore<kChecksAtOnce> checks_{kChecksAtOnce};
    std::atomic<int> nextFolder_{1};
};

// Whether an address is the machine's own (every local user shares it).
bool IsLoopbackAddress(const std::string& address);

}  // namespace erphost
