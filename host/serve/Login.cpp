#include "host/serve/Login.h"

#include <openssl/crypto.h>

#include <filesystem>

#include "host/HostDatabase.h"
#include "host/serve/Answers.h"
#include "host/serve/Routes.h"
#include "platform/db/engine/Senha.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace fs = std::filesystem;
using json = nlohmann::json;

bool IsLoopbackAddress(const std::string& address) {
    return address == "::1" || address.rfind("127.", 0) == 0 || address.rfind("::ffff:127.", 0) == 0;
}

Login::Login(const ServeOptions& o, Sessions& sessions, Log log)
    : o_(o),
      sessions_(sessions),
      log_(std::move(log)),
      users_(LoginFailures::kCapacity, LoginFailures::kWindowMinutes, kUserFreeFailures),
      addresses_(LoginFailures::kCapacity, LoginFailures::kWindowMinutes, kAddressFreeFailures) {}

void Login::Sweep() {
    users_.DropExpired();
    addresses_.DropExpired();
}

bool Login::Verify(const std::string& user, const std::string& password, const std::string& company,
                   std::string& refusal) {
    auto connection = OpenDatabase(o_.db, o_.busyTimeoutMs);
    auto st = connection->Prepare("SELECT COUNT(*) FROM KORVA.USUARIO_SENHA WHERE USUARIO = :u");
    st->Bind(0, rtl::Variant(user));
    const bool hasCredential = !user.empty() && st->Step() && st->Column(0).AsInt64() > 0;
    st.reset();
    if (!hasCredential) {
        // The same hash as a stored credential's, so that the answer's time
        // tells no user name from an unknown one.
        auto cost = connection->Prepare("SELECT NVL(MAX(ITERACOES), 100000) FROM KORVA.USUARIO_SENHA");
        const int iterations = cost->Step() ? static_cast<int>(cost->Column(0).AsInt64()) : 100000;
        db::HashSenha(password, "00000000000000000000000000000000", iterations);
        return false;
    }
    try {
        db::VerificaSenha(*connection, user, password);
    } catch (const rtl::EDatabaseError&) {
        return false;
    }
    auto access = connection->Prepare(
        "SELECT COUNT(*) FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = :u AND CODIGO_EMPRESA = :e");
    access->Bind(0, rtl::Variant(user));
    access->Bind(1, rtl::Variant(static_cast<int64_t>(std::stoll(company))));
    if (access->Step() && access->Column(0).AsInt64() > 0) return true;
    refusal = "O usuário não tem acesso à empresa " + company + ".";
    return false;
}

void Login::Handle(const httplib::Request& req, httplib::Response& res) {
    // Only the page's own request: a form or a text body from another site is no log-in.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0)
        return Error(res, 415, "Pedido recusado: a entrada é enviada como JSON pela página do sistema.");
    const std::optional<json> body = JsonBody(req, res);
    if (!body) return;
    const std::string user = rtl::UpperCase(rtl::Trim(Str(*body, "user")));
    std::string password = Str(*body, "password");
    const std::string company = rtl::Trim(Str(*body, "company"));
    const bool userWellFormed = !user.empty() && user.size() <= 30 &&
                                user.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.$#") == std::string::npos;
    const bool wellFormed = userWellFormed && !company.empty() && company.size() <= 5 &&
                            company.find_first_not_of("0123456789") == std::string::npos &&
                            password.size() <= kPasswordMax;
    // A name no user can have is remembered by its address alone, so no text
    // of any length a request sends is kept; on the loopback address every
    // user is the same address, so only users count there.
    const std::string address = req.remote_addr;
    const bool byAddress = !IsLoopbackAddress(address);
    // A name no user can have may carry line breaks: it never reaches the log.
    const std::string who = (userWellFormed ? "user " + user : std::string("a malformed user name")) + " from " + address;
    const int waitMs = std::max(userWellFormed ? users_.WaitMs(user) : 0, byAddress ? addresses_.WaitMs(address) : 0);
    if (waitMs > 0) {
        const int seconds = (waitMs + 999) / 1000;
        log_("login of " + who + " refused at once: too many failures, next attempt in " + std::to_string(seconds) +
             " s");
        res.set_header("Retry-After", std::to_string(seconds));
        return Error(res, 429,
                     "Muitas tentativas sem sucesso; tente de novo em " + Count(seconds, "segundo", "segundos") + ".");
    }
    if (!checks_.try_acquire()) {
        res.set_header("Retry-After", "1");
        return Error(res, 503, "Muitas entradas ao mesmo tempo; tente de novo em 1 segundo.");
    }
    bool ok = false;
    std::string refusal = "Usuário ou senha inválidos.";
    try {
        // A password no user can have costs no hash (a long one would cost much).
        if (password.size() <= kPasswordMax) ok = Verify(wellFormed ? user : std::string(), password, company, refusal);
    } catch (const std::exception&) {
        ok = false;  // a database that cannot answer
    }
    checks_.release();
    if (!ok) {
        OPENSSL_cleanse(password.data(), password.size());
        if (userWellFormed) users_.Fail(user);
        if (byAddress) addresses_.Fail(address);
        log_("login refused for " + who);
        return Error(res, 401, refusal);
    }
    // Only the user's own failures go: the address's may be others'.
    users_.Clear(user);
    auto s = std::make_shared<Session>();
    s->token = RandomHex(32);
    s->csrf = RandomHex(32);
    s->user = user;
    s->password = std::move(password);
    s->company = company;
    s->folder = (fs::path(o_.workRoot) / ("sessao-" + std::to_string(nextFolder_++) + "-" + RandomHex(4))).string();
    fs::create_directories(s->folder);
    fs::permissions(s->folder, fs::perms::owner_all, fs::perm_options::replace);
    sessions_.Add(s);
    log_("login of user " + user + " on company " + company + " from " + address);
    std::string cookie = "korva_session=" + s->token + "; Path=/; HttpOnly; SameSite=Strict";
    if (!o_.tlsCert.empty()) cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
    Answer(res, SessionJson(*s));
}

}  // namespace erphost
