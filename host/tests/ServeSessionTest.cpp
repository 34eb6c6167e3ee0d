// erphost serve as clerks and a stranger reach it over HTTP: the host
// routines run as the session (its user recorded, its company kept, its
// rights applied); requests of other sites and names refused; the worker's
// password out of its environment; the caps and the folders of tabs.
#include <dirent.h>

#include <fstream>

#include "host/tests/ServeHost.h"
#include "platform/db/engine/Senha.h"

using namespace erphost::testing_support;

namespace {

int64_t Count(const std::string& path, const std::string& sql) {
    auto connection = erphost::OpenDatabase(path);
    auto query = connection->Prepare(sql);
    return query->Step() ? query->Column(0).AsInt64() : -1;
}

// A routine of the host screens works on the session's company only: a
// title, account, batch or order of another is refused by name and nothing
// is written; the approval it does write names the user who logged in.
TEST_F(ServeScreens, HostRoutinesRunAsTheSessionsUserAndCompany) {
    const std::string approvals = "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 80001";
    const std::string batches = "SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_ELETRONICO";
    const int64_t approvalsBefore = Count(path, approvals), batchesBefore = Count(path, batches);
    struct Caso {
        const char* company;
        const char* action;
        httplib::MultipartFormDataItems fields;
        const char* output;
    } casos[] = {
        {"2", "approve", {{"titulos", "80001", "", ""}},
         "O título AB-100 é da empresa 1, não da empresa 2 da sessão. Nada foi feito.\n"},
        {"2", "batch", {{"--account", "101", "", ""}, {"--date", Dia(3), "", ""}, {"titulos", "80001", "", ""}},
         "A conta 12345-6 do banco 341 é da empresa 1, não da empresa 2 da sessão. Nada foi feito.\n"},
        {"2", "remittance", {{"lote", "7001", "", ""}},
         "O lote 7001 é da empresa 1, não da empresa 2 da sessão. Nada foi feito.\n"},
        {"2", "certificate",
         {{"export", "ex_impressao_certificado_sanitario_resquino", "", ""}, {"--set", "4471", "", ""},
          {"--orders", "5901", "", ""}},
         "O pedido 5901 é da empresa 1, não da empresa 2 da sessão. Nada foi feito.\n"},
        {"1", "slipprint",
         {{"export", "ex_imprime_boletos_nota_saida_banco_do_brasil", "", ""}, {"--first", "500", "", ""},
          {"titulos", "34501", "", ""}},
         "O título 4501/1 é da empresa 2, não da empresa 1 da sessão. Nada foi feito.\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.action) + " on company " + c.company);
        ASSERT_TRUE(LogIn("DEMO", "demo", c.company).contains("csrf")) << Log();
        int status = 0;
        const json reply = RunHost(c.action, c.fields, &status);
        EXPECT_EQ(status, 200) << reply.dump();
        EXPECT_EQ(reply.value("status", 0), 1) << reply.dump();
        // the command's own words, whole, without the program's name
        EXPECT_EQ(reply.value("output", ""), c.output) << reply.dump();
    }
    EXPECT_EQ(Count(path, approvals), approvalsBefore);
    EXPECT_EQ(Count(path, batches), batchesBefore);

    // on its own company the approval is the user's, as the screens record it
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    const json approved = RunHost("approve", {{"titulos", "80001", "", ""}});
    EXPECT_EQ(approved.value("status", -1), 0) << approved.dump();
    // said in Portuguese, by the title's number
    EXPECT_EQ(approved.value("output", ""), "Título AB-100 aprovado.\n") << approved.dump();
    EXPECT_EQ(Count(path, approvals), approvalsBefore + 1);
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 80001 "
                          "AND USUARIO = 'DEMO' AND TIPO = 'A'"),
              1);
    EXPECT_NE(Log().find("user DEMO ran approve on company 1 (status 0)"), std::string::npos) << Log();
}

// The routines offer what they work on, of the session's company, by what a
// clerk reads (a title's number and supplier, an account's bank and number, a
// print's caption); a certificate numbered 0 stamps nothing.
TEST_F(ServeScreens, HostRoutinesOfferWhatTheyWorkOn) {
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf")) << Log();
    httplib::Headers headers{{"Cookie", cookie}};
    auto choices = [&](const std::string& action) {
        auto res = Client().Get(("/api/host/choices?action=" + action).c_str(), headers);
        EXPECT_TRUE(res && res->status == 200);
        return res ? json::parse(res->body, nullptr, false) : json();
    };
    const json approve = choices("approve");
    ASSERT_TRUE(approve.contains("titulos")) << approve.dump();
    const int64_t pending = Count(path, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA = 1 AND "
                                        "DATA_BAIXA IS NULL AND NVL(SITUACAO_APROVACAO, 'N') IN ('N', 'V')");
    ASSERT_EQ(static_cast<int64_t>(approve["titulos"].size()), pending) << approve.dump();
    const struct {
        const char* action;
        const char* field;
        const char* value;
        std::vector<std::string> cells;
    } rows[] = {
        {"approve", "titulos", "80001", {}},
        {"batch", "--account", "101", {"341 - "}},
        {"return", "banco", "itau", {"341 - Itaú"}},
        {"certificate", "export", "ex_impressao_certificado_sanitario_resquino", {"Certificado Sanitário - Resquino"}},
        {"slipprint", "export", "ex_imprime_boletos_nota_saida_banco_do_brasil", {"Boletos Nota de Saída - Banco do Brasil"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.action);
        const json offered = choices(r.action)[r.field];
        const auto row = std::find_if(offered.begin(), offered.end(), [&](const json& o) { return o["value"] == r.value; });
        ASSERT_NE(row, offered.end()) << offered.dump();
        for (size_t i = 0; i < r.cells.size(); ++i)
            EXPECT_EQ((*row)["cells"][i].get<std::string>().rfind(r.cells[i], 0), 0u) << row->dump();
    }
    // a title of company 2 is not offered to company 1
    for (const json& t : approve["titulos"])
        EXPECT_EQ(Count(path, "SELECT CODIGO_EMPRESA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                                  t["value"].get<std::string>()),
                  1);
    const std::string stamped = "SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL";
    const int64_t before = Count(path, stamped);
    int status = 0;
    const json zero = RunHost("certificate", {{"export", "ex_impressao_certificado_sanitario_resquino", "", ""},
                                              {"--set", "0", "", ""}, {"--orders", "5901", "", ""}},
                              &status);
    EXPECT_EQ(status, 400) << zero.dump();
    EXPECT_EQ(zero.value("error", ""), "O número do certificado precisa ser maior que zero.");
    EXPECT_EQ(Count(path, stamped), before);
}

// A user whose rights on the payable titles forbid changing them approves
// none from the host screen either.
TEST_F(ServeScreens, AHostRoutineKeepsTheUsersRights) {
    const std::string salt = db::NovoSalt();
    Execute("INSERT INTO KORVA.USUARIO_SENHA (USUARIO, SALT, HASH, ITERACOES) VALUES ('MARIA', '" + salt + "', '" +
            db::HashSenha("maria-2026", salt, 1000) + "', 1000)");
    ASSERT_TRUE(LogIn("MARIA", "maria-2026", "1").contains("csrf")) << Log();
    const json reply = RunHost("approve", {{"titulos", "80001", "", ""}});
    EXPECT_EQ(reply.value("status", 0), 1) << reply.dump();
    EXPECT_EQ(reply.value("output", ""),
              "O usuário MARIA não tem permissão para aprovar títulos a pagar (NO_UPDATE em F_TITULO_PAGAR). Nada foi "
              "feito.\n")
        << reply.dump();
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO WHERE USUARIO = 'MARIA'"), 0);
}

// What a request must be before any route sees it: of this server's name
// (DNS rebinding), of its own page (another site's page in the user's
// browser), a log-in as the page sends it, a body that is a JSON object of
// a sensible size. API answers are never cached.
TEST_F(ServeScreens, StrangersAndOtherSitesAreRefusedBeforeAnyRoute) {
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const std::string login = json{{"user", "DEMO"}, {"password", "demo"}, {"company", "1"}}.dump();
    struct Caso {
        const char* what;
        const char* route;
        httplib::Headers headers;
        std::string body;
        const char* type;
        int status;
        const char* error;
    } casos[] = {
        {"another name for the address", "/api/login", {{"Host", "rebind.example:" + std::to_string(port)}}, login,
         "application/json", 421, "Pedido recusado: o endereço rebind.example:"},
        {"another site's page", "/api/login", {{"Origin", "http://outro.example"}}, login, "application/json", 403,
         "Pedido de outra origem recusado."},
        {"a cross-site fetch", "/api/login", {{"Sec-Fetch-Site", "cross-site"}}, login, "application/json", 403,
         "Pedido de outra origem recusado."},
        {"a text body", "/api/login", {{"Origin", "http://" + own}}, login, "text/plain", 415,
         "Pedido recusado: a entrada é enviada como JSON pela página do sistema."},
        {"a form", "/api/login", {}, "user=DEMO&password=demo&company=1", "application/x-www-form-urlencoded", 415,
         "Pedido recusado: a entrada"},
        {"malformed JSON", "/api/login", {}, "{\"user\": ", "application/json", 400, "Pedido malformado"},
        {"an array", "/api/login", {}, "[1, 2]", "application/json", 400, "Pedido malformado"},
        {"too large", "/api/login", {}, std::string(2 << 20, ' '), "application/json", 413, "Pedido grande demais"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        auto res = Client().Post(c.route, c.headers, c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(res->body.find(c.error), std::string::npos) << res->body;
        EXPECT_FALSE(res->has_header("Set-Cookie"));
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    }
    // the page's own log-in passes, with its origin
    auto res = Client().Post("/api/login", {{"Origin", "http://" + own}, {"Sec-Fetch-Site", "same-origin"}}, login,
                             "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");

    // a request of the session with a malformed body is said so, not "unknown tab"
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    for (const char* body : {"{", "[]", "\"tab\""}) {
        SCOPED_TRACE(body);
        auto act = Client().Post("/api/act", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}}, body, "application/json");
        ASSERT_TRUE(act);
        EXPECT_EQ(act->status, 400);
        EXPECT_EQ(json::parse(act->body).value("error", ""), "Pedido malformado: o corpo deve ser um objeto JSON.");
    }
    for (const char* route : {"/api/session", "/api/files", "/api/file?path=nada.txt"}) {
        SCOPED_TRACE(route);
        auto got = Client().Get(route, {{"Cookie", cookie}});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->get_header_value("Cache-Control"), "no-store");
    }
}

std::string ReadProc(int pid, const char* what) {
    return ReadFile("/proc/" + std::to_string(pid) + "/" + what);
}

// The pid of the last worker the log names.
int LastWorker(const std::string& log) {
    const size_t at = log.rfind(", worker ");
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 9);
}

// The worker of a screen holds the password only in its memory: neither its
// environment nor its command line shows it, and the descriptor it came
// through is closed.
TEST_F(ServeScreens, TheWorkerGetsThePasswordThroughAPipeOnly) {
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    const json opened = Post("/api/open", {{"export", "ex_titulo_pagar"}});
    ASSERT_TRUE(opened.contains("state")) << opened.dump() << Log();
    const int pid = LastWorker(Log());
    ASSERT_GT(pid, 0) << Log();
    const std::string environment = ReadProc(pid, "environ");
    ASSERT_FALSE(environment.empty());
    EXPECT_EQ(environment.find("KORVA_SESSION_PASSWORD"), std::string::npos);
    EXPECT_EQ(environment.find("=demo"), std::string::npos);
    const std::string commandLine = ReadProc(pid, "cmdline");
    EXPECT_NE(commandLine.find(std::string("--password-fd\0003", 16)), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find(std::string("\0demo\0", 6)), std::string::npos);
    // no pipe it reads besides its input: the password's was read and closed
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string in = std::filesystem::read_symlink(proc + "/fd/0").string();
    for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        const std::string info = ReadFile(proc + "/fdinfo/" + fd.path().filename().string());
        const size_t flags = info.find("flags:");
        const bool reads = flags != std::string::npos && (std::stoul(info.substr(flags + 6), nullptr, 8) & 3) != 1;
        if (target.rfind("pipe:", 0) == 0 && reads) EXPECT_EQ(target, in) << fd.path();
    }
}

// Past a user's free failure, the next attempt before its time is refused
// at once, with the time to wait, whatever password it brings; other users
// are not held by it, and the log says why.
TEST_F(ServeScreens, ALogInBeforeItsTimeIsRefusedAtOnceWithRetryAfter) {
    int status = 0;
    LogIn("DEMO", "errada", "1", &status);
    EXPECT_EQ(status, 401);
    LogIn("DEMO", "errada-2", "1", &status);
    EXPECT_EQ(status, 401);
    const std::string login = json{{"user", "DEMO"}, {"password", "demo"}, {"company", "1"}}.dump();
    auto res = Client().Post("/api/login", login, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    const int retry = std::atoi(res->get_header_value("Retry-After").c_str());
    EXPECT_GE(retry, 1);
    EXPECT_LE(retry, 2);
    EXPECT_EQ(json::parse(res->body).value("error", ""),
              "Muitas tentativas sem sucesso; tente de novo em " + std::to_string(retry) +
                  (retry == 1 ? " segundo." : " segundos."));
    EXPECT_FALSE(res->has_header("Set-Cookie"));
    EXPECT_NE(Log().find("login of user DEMO from 127.0.0.1 refused at once: too many failures, next attempt in "),
              std::string::npos)
        << Log();
    // another user on the same address is answered as usual
    LogIn("NINGUEM", "x", "1", &status);
    EXPECT_EQ(status, 401);
    // once the wait is over, the right password logs in
    std::this_thread::sleep_for(std::chrono::seconds(retry));
    EXPECT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf")) << Log();
}

// A folder of its own for a server's --output, made before the server starts.
struct ServeCapped : ServeScreens {
    std::filesystem::path outputs =
        std::filesystem::temp_directory_path() / ("erphost-saidas-" + std::to_string(::getpid()));
    ServeCapped() {
        std::filesystem::remove_all(outputs);
        std::filesystem::create_directories(outputs);
        serveOptions = {"--worker-timeout", "90", "--max-workers", "2", "--output", outputs.string()};
    }
    ~ServeCapped() override { std::filesystem::remove_all(outputs); }
};

bool Alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// The server opens no more workers than it is allowed, and says so; a closed
// tab gives its room back and its folder's worker files go at once; a
// log-out ends every worker of the session and removes its folder.
TEST_F(ServeCapped, WorkersAreCappedAndEndWithTheirTabOrSession) {
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    std::vector<int> tabs, pids;
    for (int i = 0; i < 2; ++i) {
        const json opened = Post("/api/open", {{"export", "ex_titulo_pagar"}});
        ASSERT_TRUE(opened.contains("state")) << opened.dump() << Log();
        tabs.push_back(opened["tab"]);
        pids.push_back(LastWorker(Log()));
    }
    const std::filesystem::path sessionFolder =
        std::filesystem::read_symlink("/proc/" + std::to_string(pids[0]) + "/cwd").parent_path();
    int status = 0;
    const json refused = Post("/api/open", {{"export", "ex_titulo_receber"}}, &status);
    EXPECT_EQ(status, 429);
    EXPECT_EQ(refused.value("error", ""),
              "O servidor está com o número máximo de telas abertas; tente de novo quando outras forem fechadas.");

    // closed: the worker ends, its log goes, the room is free again
    EXPECT_TRUE(std::filesystem::exists(sessionFolder / ("tela-" + std::to_string(tabs[0]) + ".log")));
    Post("/api/close", {{"tab", tabs[0]}}, &status);
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(Alive(pids[0]));
    EXPECT_FALSE(std::filesystem::exists(sessionFolder / ("tela-" + std::to_string(tabs[0]) + ".log")));
    const json again = Post("/api/open", {{"export", "ex_titulo_pagar"}});
    ASSERT_TRUE(again.contains("state")) << again.dump();
    pids.push_back(LastWorker(Log()));

    Post("/api/logout", json::object(), &status);
    EXPECT_EQ(status, 200);
    for (int pid : pids) EXPECT_FALSE(Alive(pid)) << pid;
    EXPECT_FALSE(std::filesystem::exists(sessionFolder));
    EXPECT_NE(Log().find("logout of user DEMO (2 tabs ended)"), std::string::npos) << Log();
}

// A session keeps at most 20 tabs, ended ones included until they are
// closed (each one's screen is closed here as soon as it opens, so that no
// more than one worker runs at a time).
TEST_F(ServeScreens, ASessionOpensAtMostTwentyTabs) {
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    int first = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const json opened = Post("/api/open", {{"export", "receipt"}});
        ASSERT_TRUE(opened.contains("tab")) << opened.dump() << Log();
        if (i == 0) first = opened["tab"];
        const json closed = Post("/api/act", {{"tab", opened["tab"]}, {"line", "close OK"}});
        ASSERT_EQ(closed.value("message", ""), "A tela foi fechada.") << closed.dump();
    }
    int status = 0;
    const json refused = Post("/api/open", {{"export", "receipt"}}, &status);
    EXPECT_EQ(status, 429);
    EXPECT_EQ(refused.value("error", ""), "Limite de 20 abas por sessão atingido: feche uma aba antes de abrir outra tela.");
    Post("/api/close", {{"tab", first}}, &status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(Post("/api/open", {{"export", "receipt"}}).contains("state"));
}

// The files of an output folder come newest first, every one of today's
// however many; older ones only while the list is short.
TEST_F(ServeCapped, TheFileListShowsTheNewestFirstAndAllOfToday) {
    const auto now = std::filesystem::file_time_type::clock::now();
    auto write = [&](const std::string& name, std::chrono::seconds age) {
        std::ofstream(outputs / name) << name;
        std::filesystem::last_write_time(outputs / name, now - age);
    };
    // today's: the first of them written the latest
    const int today = 620;
    const auto sinceMidnight = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        ::localtime_r(&t, &tm);
        return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    }();
    for (int i = 0; i < today; ++i)
        write("remessa-" + std::to_string(1000 + i) + ".txt",
              std::chrono::seconds(sinceMidnight * static_cast<int64_t>(i) / (today + 1)));
    write("antigo.txt", std::chrono::seconds(sinceMidnight + 3 * 86400));
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    auto res = Client().Get("/api/files", {{"Cookie", cookie}});
    ASSERT_TRUE(res);
    const json files = json::parse(res->body)["outputs"][0]["files"];
    // the folder by its own name, no folder of the server
    EXPECT_EQ(json::parse(res->body)["outputs"][0]["folder"], outputs.filename().string());
    ASSERT_EQ(files.size(), static_cast<size_t>(today)) << "all of today's, the old one left out";
    EXPECT_EQ(files[0]["path"], "remessa-1000.txt");
    EXPECT_EQ(files[today - 1]["path"], "remessa-" + std::to_string(1000 + today - 1) + ".txt");

    // a short list takes the older files too, after the new ones
    for (int i = 1; i < today; ++i) std::filesystem::remove(outputs / ("remessa-" + std::to_string(1000 + i) + ".txt"));
    res = Client().Get("/api/files", {{"Cookie", cookie}});
    ASSERT_TRUE(res);
    const json few = json::parse(res->body)["outputs"][0]["files"];
    ASSERT_EQ(few.size(), 2u);
    EXPECT_EQ(few[0]["path"], "remessa-1000.txt");
    EXPECT_EQ(few[1]["path"], "antigo.txt");
}

// erphost serve over TLS, with a certificate of the test's own.
struct ServeTls : ServeScreens {
    std::filesystem::path keys =
        std::filesystem::temp_directory_path() / ("erphost-tls-" + std::to_string(::getpid()));
    ServeTls() {
        std::filesystem::create_directories(keys);
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " +
                                    (keys / "chave.pem").string() + " -out " + (keys / "certificado.pem").string() +
                                    " > /dev/null 2>&1";
        made = std::system(command.c_str()) == 0;
        serveOptions = {"--worker-timeout", "90", "--tls-cert", (keys / "certificado.pem").string(), "--tls-key",
                        (keys / "chave.pem").string()};
        tls = true;
    }
    ~ServeTls() override { std::filesystem::remove_all(keys); }
    bool made = false;
};

// Over TLS the browser is told to keep to it (HSTS) and the cookie is
// Secure; a screen opens and answers through the encrypted connection, kept
// alive between requests, while a connection that never starts its
// handshake holds nothing up.
TEST_F(ServeTls, OverTlsTheSessionWorksAndTheBrowserIsToldToStayOnIt) {
    ASSERT_TRUE(made) << "openssl could not make the test's certificate";
    const int idle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    httplib::Client client = Client();
    client.set_keep_alive(true);
    auto res = client.Post("/api/login", json{{"user", "DEMO"}, {"password", "demo"}, {"company", "1"}}.dump(),
                           "application/json");
    ASSERT_TRUE(res) << Log();
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    const std::string set = res->get_header_value("Set-Cookie");
    EXPECT_NE(set.find("; Secure"), std::string::npos) << set;
    cookie = set.substr(0, set.find(';'));
    csrf = json::parse(res->body)["csrf"];
    httplib::Headers headers{{"Cookie", cookie}, {"X-CSRF-Token", csrf}};
    res = client.Post("/api/open", headers, json{{"export", "ex_titulo_pagar"}}.dump(), "application/json");
    ASSERT_TRUE(res);
    const json opened = json::parse(res->body);
    ASSERT_TRUE(opened.contains("state")) << res->body;
    res = client.Post("/api/act", headers, json{{"tab", opened["tab"]}, {"line", "click B_Pesquisa"}}.dump(),
                      "application/json");
    ASSERT_TRUE(res);
    EXPECT_TRUE(json::parse(res->body).contains("state")) << res->body;
    EXPECT_EQ(res->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    ::close(idle);
}

}  // namespace
