/*
 * Turns HTTP requests from the browser page into work on worker processes, one per open screen
 * tab, each running an erphost command in a folder of its own. A request first passes the host and
 * origin check, then its cookie leads to a session, and requests that change something must also
 * carry that session's CSRF token. Open starts a worker, Act sends it one line and returns the
 * state it prints, and Close, Logout, Reap and EndAll end workers. A tab's mutex is held during
 * each exchange, so one tab handles one command at a time while other tabs go on. Ending follows a
 * fixed order: the worker first, then the files it may still be using.
 */
#include "host/serve/Routes.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Erphost.h"
#include "host/serve/Answers.h"
#include "host/serve/Files.h"
#include "host/serve/HostRoutines.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The page: index.html, app.js and app.css, built into the program.
extern const char* const kServePageHtml;
extern const char* const kServePageJs;
extern const char* const kServePageCss;

// Each byte becomes two digits, high half first: 0xA7 gives "a7", so RandomHex(32) is 64
// characters long. A generator that fails throws instead of returning a predictable token.
std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) throw rtl::Exception("Cannot draw a random token");
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s += digits[c >> 4];
        s += digits[c & 0x0F];
    }
    // The raw bytes are equivalent to the token they spell, so they are wiped before the vector
    // gives its memory back; only the returned string still holds it.
    OPENSSL_cleanse(b.data(), b.size());
    return s;
}

namespace {

// Screens no plug-in exports, opened by the host's own code: each is the
// erphost command of its name, taking the same --session as screen does.
const std::vector<ScreenExport>& HostCommandScreens() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<ScreenExport> screens = {
        {"receipt", "Recebimento de Títulos"},
    };
    return screens;
}

// Open asks this twice over: to accept the name, and to leave out the "screen" word that a
// plug-in's screen needs before its name.
bool IsHostCommandScreen(const std::string& name) { return IsListed(HostCommandScreens(), name); }

// The menu of the page: the plug-ins' screens, then the host's own (the
// page opens either by its "export" name).
json ScreensJson() {
    json screens = json::array();
    for (const ScreenExport& e : ScreenExports()) screens.push_back({{"export", e.name}, {"caption", e.caption}});
    for (const ScreenExport& e : HostCommandScreens()) screens.push_back({{"export", e.name}, {"caption", e.caption}});
    return screens;
}

// Finds the session's token among the request's cookies, or returns "" without one. In "a=1;
// korva_session=ab12; b=2" the value runs from after the "=" to the next ";", giving "ab12"; for
// the last cookie find returns npos and substr stops at the end of the text.
std::string CookieToken(const httplib::Request& req) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = "korva_session=";
    size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        // The key counts only at the start of a cookie's name, so "xkorva_session=" is passed over
        // and the search goes on behind it.
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const size_t start = at + key.size();
            return cookies.substr(start, cookies.find(';', start) - start);
        }
        at += key.size();
    }
    return {};
}

// The tab a body names ({"tab": N}); 0 when it names none.
int TabNumber(const json& body) {
    // Only a JSON integer counts: "3" as a string or 3.0 gives 0. A body that is an array or a
    // plain value also gives 0, because find returns end() on it.
    auto it = body.find("tab");
    return it != body.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// "tela-N" of a query's tab=N, "host" without one, "" for anything else.
std::string FolderOfQuery(const httplib::Request& req) {
    if (!req.has_param("tab")) return "host";
    const std::string tab = req.get_param_value("tab");
    // Digits alone cannot form a separator or "..", so the result is always one folder name
    // directly under the session's: tab=7 gives "tela-7", tab=../x gives "". Callers must treat ""
    // as a refusal, not as the session's own folder.
    if (tab.empty() || tab.size() > 9 || tab.find_first_not_of("0123456789") != std::string::npos) return {};
    return "tela-" + tab;
}

std::vector<std::string> HostNames(const ServeOptions& o) {
    std::vector<std::string> names;
    const std::string port = ":" + std::to_string(o.port);
    auto add = [&](const std::string& host) {
        names.push_back(host + port);
        // A browser leaves the scheme's own port out.
        if ((o.tlsCert.empty() && o.port == 80) || (!o.tlsCert.empty() && o.port == 443)) names.push_back(host);
    };
    for (const auto& h : o.hosts) add(rtl::LowerCase(h));
    const bool loopback = o.bind == "localhost" || o.bind == "::1" || o.bind.rfind("127.", 0) == 0;
    if (loopback) {
        for (const char* h : {"localhost", "127.0.0.1", "[::1]"}) add(h);
        if (o.bind.rfind("127.", 0) == 0) add(o.bind);
    } else if (o.bind != "0.0.0.0" && o.bind != "::") {
        // A Host header writes an IPv6 address in brackets, so that its colons are not taken for
        // the port's: fe80::1 becomes "[fe80::1]:8080".
        add(o.bind.find(':') != std::string::npos ? "[" + o.bind + "]" : o.bind);
    } else if (o.hosts.empty()) {
        names.clear();  // any name the machine has: its certificate binds the name
    }
    return names;
}

}  // namespace

// What the page needs to start, after a log-in and after a reload alike. It carries the CSRF
// token, which the page must send back as X-CSRF-Token, but neither the cookie's token nor the
// password.
json SessionJson(const Session& s) {
    return json{{"user", s.user},          {"company", s.company},         {"csrf", s.csrf},
                {"screens", ScreensJson()}, {"host", HostActionsJson()}};
}

// Login writes through the lambda into Log, so its lines take the same mutex as the server's own.
// The accepted host names are worked out once, here.
Server::Server(const ServeOptions& options, std::ostream& log)
    : o_(options),
      log_(log),
      sessions_(options.tabsPerSession, options.maxWorkers),
      login_(options, sessions_, [this](const std::string& line) { Log(line); }),
      hosts_(HostNames(options)) {}

// Requests are handled on several threads; the lock keeps each line whole, and endl flushes it at
// once.
void Server::Log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_ << line << std::endl;
}

// Returns false with the refusal already written to res, so the caller must only stop. A missing
// Origin or Sec-Fetch-Site header passes, since not every client or request sends them; one that
// is present has to agree.
bool Server::SameOrigin(const httplib::Request& req, httplib::Response& res) const {
    const std::string host = rtl::LowerCase(req.get_header_value("Host"));
    if (host.empty()) {
        Error(res, 400, "Pedido malformado: falta o cabeçalho Host.");
        return false;
    }
    if (!hosts_.empty() && std::find(hosts_.begin(), hosts_.end(), host) == hosts_.end()) {
        Error(res, 421, "Pedido recusado: o endereço " + host + " não é o deste servidor.");
        return false;
    }
    const std::string origin = rtl::LowerCase(req.get_header_value("Origin"));
    const std::string own = std::string(o_.tlsCert.empty() ? "http://" : "https://") + host;
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    // Browsers send "none" for a navigation the user started, such as a typed address or a
    // bookmark; refusing it would keep the page from being opened that way.
    if ((!origin.empty() && origin != own) || (!site.empty() && site != "same-origin" && site != "none")) {
        Error(res, 403, "Pedido de outra origem recusado.");
        return false;
    }
    return true;
}

// Enough for the GET routes, which only read. Routes that change something go through Guarded
// instead.
std::shared_ptr<Session> Server::SessionOf(const httplib::Request& req) { return sessions_.Find(CookieToken(req)); }

// The session of a request that may change something, or null with the 401 or 403 already in res.
// The cookie alone does not suffice, because the browser attaches it by itself; the header has to
// be set by the page's script.
std::shared_ptr<Session> Server::Guarded(const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<Session> s = SessionOf(req);
    if (!s) {
        Error(res, 401, "Sessão encerrada; entre novamente.");
        return nullptr;
    }
    const std::string csrf = req.get_header_value("X-CSRF-Token");
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides. Its time does not depend on where the first difference lies.
    if (csrf.size() != s->csrf.size() || CRYPTO_memcmp(csrf.data(), s->csrf.data(), csrf.size()) != 0) {
        Error(res, 403, "Pedido recusado: falta o token da sessão.");
        return nullptr;
    }
    return s;
}

// Builds the page's answer from the result of an exchange, and ends the worker when the exchange
// failed, the state is unreadable or the screen says it has ended. The caller must hold tab.mutex,
// since this changes the worker, the dialog kind and the ending message.
std::string Server::TabReply(Tab& tab, bool ok, const std::string& state) {
    // With exceptions turned off, malformed text parses to a discarded value, which is no object
    // and so falls into the case below.
    json parsed = ok ? json::parse(state, nullptr, false) : json();
    if (ok && !parsed.is_object()) {
        ok = false;
        tab.ended = "A tela enviou uma resposta ilegível e foi encerrada.";
    }
    if (!ok) {
        // The reason has to be read while the worker still exists, before the next line destroys
        // it. A message set above for an unreadable state is kept.
        if (tab.worker && tab.ended.empty()) tab.ended = tab.worker->Ended();
        sessions_.TakeWorker(tab).reset();
        return json{{"tab", tab.id}, {"export", tab.exportName}, {"ended", true}, {"message", tab.ended}}.dump();
    }
    // Cleared at every reply, so that Act judges an answer by the dialog of the latest state and
    // not by one already closed.
    tab.dialogKind.clear();
    if (parsed.contains("dialog") && parsed["dialog"].contains("kind")) tab.dialogKind = parsed["dialog"]["kind"];
    std::string ended;
    if (parsed.value("ended", false)) {
        sessions_.TakeWorker(tab).reset();
        tab.ended = "A tela foi fechada.";
        // Spliced as text between the other fields:
        // {"tab":3,"export":"receipt","ended":true,"message":"...","state":{...}}. It begins with
        // its own comma and stays empty while the screen is open.
        ended = ",\"ended\":true,\"message\":" + json(tab.ended).dump();
    }
    // The state goes on as the worker wrote it.
    return "{\"tab\":" + std::to_string(tab.id) + ",\"export\":" + json(tab.exportName).dump() + ended +
           ",\"state\":" + state + "}";
}

// Starts a screen in a new tab and answers with its first state. The name must be a known screen
// before it goes into the worker's arguments, and the user and company come from the session,
// never from the body.
void Server::Open(Session& s, const json& body, httplib::Response& res) {
    const std::string exportName = Str(body, "export");
    const bool hostScreen = IsHostCommandScreen(exportName);
    if (!hostScreen && !IsScreenExport(exportName)) return Error(res, 400, "Tela desconhecida.");
    std::string refusal;
    std::shared_ptr<Tab> tab = sessions_.NewTab(s, refusal);
    if (!tab) {
        Log("user " + s.user + " could not open " + exportName + ": " + refusal);
        return Error(res, 429, refusal);
    }
    // Held through the first exchange, so another request for this tab waits until its folder and
    // worker are set.
    std::lock_guard lock(tab->mutex);
    tab->exportName = exportName;
    tab->folder = (fs::path(s.folder) / ("tela-" + std::to_string(tab->id))).string();
    std::vector<std::string> args = {"--db", o_.db, "--busy-timeout", std::to_string(o_.busyTimeoutMs)};
    if (!o_.pluginDir.empty()) args.insert(args.end(), {"--plugins", o_.pluginDir});
    // A plug-in's screen is run as "screen NAME --session ...", a host screen as "receipt
    // --session ...": there the name is itself the command.
    if (!hostScreen) args.push_back("screen");
    args.insert(args.end(), {exportName, "--session", "--user", s.user, "--company", s.company});
    try {
        fs::create_directories(tab->folder);
        // The folder must exist before the worker starts in it. The log is written beside it
        // ("tela-3.log" next to "tela-3"), and the password is handed over apart from args.
        tab->worker = std::make_unique<Worker>(o_.program, args, tab->folder, tab->folder + ".log", s.password);
    } catch (const std::exception& e) {
        sessions_.Unused();
        // The tab is not removed here; without a worker, a later Act on it answers as ended with
        // this message.
        tab->ended = e.what();
        return Error(res, 500, e.what());
    }
    Log("user " + s.user + " opened " + exportName + " (tab " + std::to_string(tab->id) + ", worker " +
        std::to_string(tab->worker->Pid()) + ")");
    std::string state;
    // No command goes with the first exchange; the state it brings back is the screen as it opens.
    const bool ok = tab->worker->Exchange("", o_.workerTimeoutMs, state);
    res.set_content(TabReply(*tab, ok, state), "application/json");
}

// Passes one command line to the tab's worker and answers with the new state. TabOf looks in this
// session, so a number belonging to another session's tab is not found.
void Server::Act(Session& s, const json& body, httplib::Response& res) {
    std::shared_ptr<Tab> tab = sessions_.TabOf(s, TabNumber(body));
    if (!tab) return Error(res, 404, "Aba desconhecida.");
    std::string line = Str(body, "line");
    // A command is one line, so a line break inside it would reach the worker as a second command.
    if (line.size() > 100000 || line.find_first_of("\r\n") != std::string::npos)
        return Error(res, 400, "Comando inválido.");
    std::lock_guard lock(tab->mutex);
    tab->used = std::chrono::steady_clock::now();
    // An ended tab is a normal answer, not an error: the page learns why it ended from the stored
    // message.
    if (!tab->worker) return Answer(res, json{{"tab", tab->id}, {"ended", true}, {"message", tab->ended}});
    // A file dialog's answer names a file inside the worker's folder.
    const bool fileDialog = tab->dialogKind == "open-file" || tab->dialogKind == "save-file" || tab->dialogKind == "print";
    // For the line answer ok "sub/a.pdf", rest is ok "sub/a.pdf", and name is what follows its
    // first blank, without the quotes: sub/a.pdf. An answer of a single word has no name and
    // passes on unchecked. Other kinds of dialog may carry free text, so they are not tested.
    if (fileDialog && line.rfind("answer ", 0) == 0) {
        std::string rest = rtl::Trim(line.substr(7));
        const size_t blank = rest.find(' ');
        std::string name = blank == std::string::npos ? std::string() : rtl::Trim(rest.substr(blank + 1));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        if (!name.empty() && !IsPlainRelativePath(name))
            return Error(res, 400, "O arquivo precisa ficar na pasta da tela (um nome, sem \"..\").");
    }
    std::string state;
    const bool ok = tab->worker->Exchange(line, o_.workerTimeoutMs, state);
    // Logged before TabReply, which takes the worker away and with it the reason it ended.
    if (!ok) Log("tab " + std::to_string(tab->id) + " of user " + s.user + " ended: " + tab->worker->Ended());
    res.set_content(TabReply(*tab, ok, state), "application/json");
}

// The tab leaves the session first, so later requests no longer find it.
void Server::Close(Session& s, const json& body, httplib::Response& res) {
    std::shared_ptr<Tab> tab = sessions_.RemoveTab(s, TabNumber(body));
    if (!tab) return Error(res, 404, "Aba desconhecida.");
    {
        // Waits for an exchange still running on another thread, then ends the worker. The
        // leftovers are removed only after that, when no worker is using them.
        std::lock_guard lock(tab->mutex);
        sessions_.TakeWorker(*tab).reset();
    }
    // What only its worker used goes now; files to download stay with the session.
    if (!tab->folder.empty()) RemoveTabLeftovers(tab->folder);
    Answer(res, json::object());
}

// The session ends before its tabs do, and the folder goes last, when the workers that write in it
// are gone.
void Server::Logout(Session& s, httplib::Response& res) {
    const std::vector<std::shared_ptr<Tab>> tabs = sessions_.End(s);
    EndTabs(sessions_, tabs);
    // A file that cannot be deleted does not fail the logout: the error code form does not throw
    // and its result is ignored.
    std::error_code ec;
    fs::remove_all(s.folder, ec);
    Log("logout of user " + s.user + " (" + std::to_string(tabs.size()) + " tabs ended)");
    // Max-Age=0 makes the browser drop the cookie; name and path must match those set at log-in,
    // or the old one would stay.
    res.set_header("Set-Cookie", "korva_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    Answer(res, json::object());
}

// Registers the headers, the common check and the routes. The handlers keep this pointer, so the
// Server must outlive the http object.
void Server::Install(httplib::Server& http) {
    auto page = [](const char* text, const char* type) {
        return [text, type](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-store");
            res.set_content(text, type);
        };
    };
    httplib::Headers headers = {{"X-Content-Type-Options", "nosniff"},
                                {"X-Frame-Options", "SAMEORIGIN"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Content-Security-Policy",
                                 "default-src 'self'; frame-src 'self'; object-src 'self'; frame-ancestors 'self'"}};
    // Only under TLS: it tells browsers to use https alone for this host for a year (31536000
    // seconds), and they ignore it over plain http.
    if (!o_.tlsCert.empty()) headers.emplace("Strict-Transport-Security", "max-age=31536000");
    http.set_default_headers(headers);
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // No answer of the server's API is kept by a browser or a proxy.
        if (req.path.rfind("/api/", 0) == 0) res.set_header("Cache-Control", "no-store");
        // Runs ahead of every route, log-in and the page's own files included. Handled stops
        // there, with the refusal SameOrigin has written.
        if (!SameOrigin(req, res)) return httplib::Server::HandlerResponse::Handled;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.Get("/", page(kServePageHtml, "text/html; charset=utf-8"));
    http.Get("/app.js", page(kServePageJs, "text/javascript; charset=utf-8"));
    http.Get("/app.css", page(kServePageCss, "text/css; charset=utf-8"));
    http.Post("/api/login", [this](const httplib::Request& req, httplib::Response& res) { login_.Handle(req, res); });
    http.Get("/api/session", [this](const httplib::Request& req, httplib::Response& res) {
        // No CSRF token is asked for here, because a reloaded page has lost it and gets it back
        // from this very answer.
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        // a reloaded page takes up the tabs its session keeps, each worker as it was
        json j = SessionJson(*s);
        json tabs = json::array();
        for (const std::shared_ptr<Tab>& tab : sessions_.TabsOf(*s)) {
            json t{{"tab", tab->id}};
            // a tab in the middle of an exchange tells its screen once it answers
            if (std::unique_lock lock(tab->mutex, std::try_to_lock); lock.owns_lock()) t["export"] = tab->exportName;
            tabs.push_back(std::move(t));
        }
        j["tabs"] = std::move(tabs);
        Answer(res, j);
    });
    http.Post("/api/logout", [this](const httplib::Request& req, httplib::Response& res) {
        if (std::shared_ptr<Session> s = Guarded(req, res)) Logout(*s, res);
    });
    // Wraps a method taking a JSON body as a handler. The session and token are checked before the
    // body is parsed, and each of the two steps writes its own refusal when it fails.
    auto withBody = [this](void (Server::*route)(Session&, const json&, httplib::Response&)) {
        return [this, route](const httplib::Request& req, httplib::Response& res) {
            std::shared_ptr<Session> s = Guarded(req, res);
            if (!s) return;
            if (const std::optional<json> body = JsonBody(req, res)) (this->*route)(*s, *body, res);
        };
    };
    http.Post("/api/open", withBody(&Server::Open));
    http.Post("/api/act", withBody(&Server::Act));
    http.Post("/api/close", withBody(&Server::Close));
    http.Post("/api/upload", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = Guarded(req, res);
        if (!s) return;
        const int id = req.has_param("tab") ? std::atoi(req.get_param_value("tab").c_str()) : 0;
        if (!req.has_file("file")) return Error(res, 400, "Nenhum arquivo enviado.");
        const auto file = req.get_file_value("file");
        // Only the last part of the name sent is kept: "docs/a.txt" becomes "a.txt".
        std::string base = fs::path(file.filename).filename().string();
        if (!IsPlainRelativePath(base)) return Error(res, 400, "Nome de arquivo inválido.");
        // The number must be a tab of this session before a folder is created under it; a missing
        // or non-numeric tab was read as 0.
        std::shared_ptr<Tab> tab = sessions_.TabOf(*s, id);
        if (!tab) return Error(res, 404, "Aba desconhecida.");
        const fs::path folder = fs::path(s->folder) / ("tela-" + std::to_string(id));
        fs::create_directories(folder / "uploads");
        // under its name only once whole: the worker may read it at any moment
        try {
            print::WriteFileAtomic((folder / "uploads" / base).string(), file.content);
        } catch (const std::exception& e) {
            return Error(res, 500, std::string("O arquivo não foi gravado: ") + e.what());
        }
        // Relative to the tab's folder, where its worker runs, so the page can give this path as
        // the answer to a file dialog.
        Answer(res, json{{"path", "uploads/" + base}});
    });
    http.Get("/api/host/choices", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        try {
            Answer(res, HostChoicesJson(o_, *s, req.has_param("action") ? req.get_param_value("action") : ""));
        } catch (const std::exception& e) {
            Error(res, 500, std::string("A lista não pôde ser lida: ") + e.what());
        }
    });
    // The fields come as a multipart form, so this route does not use withBody, which expects
    // JSON.
    http.Post("/api/host", [this](const httplib::Request& req, httplib::Response& res) {
        if (std::shared_ptr<Session> s = Guarded(req, res))
            RunHost(o_, *s, req, res, [this](const std::string& line) { Log(line); });
    });
    http.Get("/api/files", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        const std::string where = FolderOfQuery(req);
        if (where.empty()) return Error(res, 400, "Pasta inválida.");
        Answer(res, json{{"files", ListFiles((fs::path(s->folder) / where).string())}, {"outputs", OutputsJson(o_.outputs)}});
    });
    // A file of the session's folders or of a configured output folder;
    // nothing else is served.
    http.Get("/api/file", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        const std::string rel = req.has_param("path") ? req.get_param_value("path") : "";
        std::string folder;
        if (req.has_param("output")) {
            // A negative number turns into a huge index and fails the bound below; the folder then
            // stays empty and the answer is 404.
            const size_t i = static_cast<size_t>(std::atoi(req.get_param_value("output").c_str()));
            if (i < o_.outputs.size()) folder = o_.outputs[i];
        } else if (const std::string where = FolderOfQuery(req); !where.empty()) {
            folder = (fs::path(s->folder) / where).string();
        }
        // An unknown output, an invalid tab and a path FileInside does not accept all end in the
        // same 404.
        const std::string path = folder.empty() ? std::string() : FileInside(folder, rel);
        if (path.empty()) return Error(res, 404, "Arquivo não encontrado.");
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string base = fs::path(path).filename().string();
        // The name goes between quotes in a header, where a quote, a backslash or a line break
        // would cut it short or break the header: a"b.pdf is offered as a_b.pdf.
        for (char& c : base)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
        // A preview's PDF and an image control's picture show in the page;
        // everything else is a download.
        const std::string ext = rtl::LowerCase(fs::path(path).extension().string());
        const char* type = ext == ".pdf" ? "application/pdf"
                           : ext == ".png" ? "image/png"
                           : ext == ".jpg" ? "image/jpeg"
                           : ext == ".gif" ? "image/gif"
                           : ext == ".bmp" ? "image/bmp"
                                           : nullptr;
        // Needs both a listed type and the "view" parameter. An .html file has no type here, so it
        // is downloaded and not run as a page of this server.
        const bool inlineView = type && req.has_param("view");
        res.set_header("Content-Disposition",
                       std::string(inlineView ? "inline" : "attachment") + "; filename=\"" + base + "\"");
        res.set_content(bytes.str(), inlineView ? type : ext == ".pdf" ? "application/pdf" : "application/octet-stream");
    });
}

// Periodic cleaning: forgets expired log-in failures, then ends idle tabs and sessions.
void Server::Reap() {
    login_.Sweep();
    std::vector<std::shared_ptr<Tab>> tabs;
    std::vector<std::shared_ptr<Session>> sessions;
    sessions_.TakeIdle(std::chrono::minutes(o_.idleMinutes), tabs, sessions);
    const std::string idle = "A tela ficou parada por mais de " + Count(o_.idleMinutes, "minuto", "minutos") +
                             " e foi encerrada.";
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::shared_ptr<Tab>> busy;
    for (auto& tab : tabs) {
        // A tab in the middle of an exchange is not idle after all.
        std::unique_lock lock(tab->mutex, std::try_to_lock);
        if (!lock.owns_lock()) continue;
        // Null when the tab has no worker any more; its earlier ending message is then kept.
        if (std::unique_ptr<Worker> w = sessions_.TakeWorker(*tab)) {
            tab->ended = idle;
            workers.push_back(std::move(w));
            Log("tab " + std::to_string(tab->id) + " ended after being idle");
        }
    }
    // Done after the loop, when no tab's lock is held, so a request on one of these tabs need not
    // wait for the processes to end.
    EndWorkers(workers);
    // Folders are removed only after the workers collected above have ended.
    for (const auto& s : sessions) {
        Log("session of user " + s->user + " ended after being idle");
        std::error_code ec;
        fs::remove_all(s->folder, ec);
    }
}

// Takes the tabs of all sessions at once and ends their workers, by the same EndTabs that Logout
// uses.
void Server::EndAll() {
    EndTabs(sessions_, sessions_.EndAll());
}

}  // namespace erphost
