// What erphost serve refuses, seen from outside as a browser (or another
// site's page) reaches it: a request that changes something without the
// session's token changes nothing, and failed log-ins slow the next ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "host/tests/ServeHost.h"

using namespace erphost::testing_support;
using json = nlohmann::json;

namespace {

struct Session {
    std::string cookie, csrf;
};

struct Reply {
    int status = 0;
    json body;
};

// A request as the page sends it: JSON, or a form (file fields and the
// host's routines) when `form` is not empty.
struct Request {
    std::string route;
    json body = json::object();
    httplib::MultipartFormDataItems form;
};

struct ServeGuards : ServeScreens {
    Reply Send(const Request& r, const std::string& cookie, const std::string& token) {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        if (!token.empty()) headers.emplace("X-CSRF-Token", token);
        auto res = r.form.empty() ? Client().Post(r.route, headers, r.body.dump(), "application/json")
                                  : Client().Post(r.route, headers, r.form);
        if (!res) return {};
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    Reply Send(const Request& r, const Session& s) { return Send(r, s.cookie, s.csrf); }
    int Get(const std::string& route, const Session& s) {
        auto res = Client().Get(route, {{"Cookie", s.cookie}});
        return res ? res->status : 0;
    }
    // A session of the demo user.
    Session Demo(const std::string& company = "1") {
        int status = 0;
        const json reply = LogIn("DEMO", "demo", company, &status);
        EXPECT_EQ(status, 200) << reply.dump() << Log();
        return {cookie, csrf};
    }
    // The tab a screen opened in, with the right token.
    int Open(const Session& s, const std::string& exportName) {
        const Reply r = Send({"/api/open", {{"export", exportName}}}, s);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body.is_object() ? r.body.value("tab", 0) : 0;
    }
    // What a tab is to the session: unknown, ended or on screen.
    std::string TabState(const Session& s, int tab) {
        const Reply r = Send({"/api/act", {{"tab", tab}, {"line", "state"}}}, s);
        if (r.status == 404) return "unknown";
        return r.body.is_object() && r.body.value("ended", false) ? "ended" : "open " + std::to_string(r.status);
    }
    // A file of the session's folders (of a tab, or of the host's routines).
    int FileStatus(const Session& s, const std::string& where) { return Get("/api/file?" + where, s); }
};

httplib::MultipartFormDataItems Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
    return items;
}

// Every route that changes something, sent with the session's cookie but
// without its token, with a wrong one and with another session's: refused,
// and what it would change stays as it was; with the right token the same
// request does change it, so the refusal is the token's.
TEST_F(ServeGuards, ARequestThatChangesSomethingWithoutTheSessionsTokenChangesNothing) {
    // the company asks for approvals; title 80001 (480,00, pending) paid through Itaú
    Execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
    Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, CODIGO_BANCO_MODALIDADE) VALUES (99001, 80001, 480, '01', 20, 341)");
    Execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
    const std::string retorno = ReadFile(std::string(KORVA_SOURCE_DIR) + "/returnfiles/demo/retorno_cnab240.ret");
    auto files = [this](const std::string& extension) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == extension) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string all;
        for (const auto& n : names) all += n + " ";
        return all;
    };

    struct Caso {
        const char* name;
        const char* company;  // of the session
        std::function<void(Session&, int& tab)> prepare;  // with the right token
        std::function<Request(int tab)> request;
        std::function<std::string(Session&, int tab)> state;  // what the request changes
    } casos[] = {
        {"a screen opened", "1", nullptr, [](int) { return Request{"/api/open", {{"export", "receipt"}}}; },
         [this](Session& s, int) { return TabState(s, 1) + " " + TabState(s, 2); }},
        {"a command to a screen", "1", [this](Session& s, int& tab) { tab = Open(s, "receipt"); },
         [](int tab) { return Request{"/api/act", {{"tab", tab}, {"line", "close OK"}}}; },
         [this](Session& s, int tab) { return TabState(s, tab); }},
        {"a screen closed", "1", [this](Session& s, int& tab) { tab = Open(s, "receipt"); },
         [](int tab) { return Request{"/api/close", {{"tab", tab}}}; },
         [this](Session& s, int tab) { return TabState(s, tab); }},
        {"a file sent to a screen", "1", [this](Session& s, int& tab) { tab = Open(s, "receipt"); },
         [](int tab) {
             return Request{"/api/upload?tab=" + std::to_string(tab), {}, {{"file", "conteudo", "enviado.txt", "text/plain"}}};
         },
         [this](Session& s, int tab) {
             return std::to_string(FileStatus(s, "tab=" + std::to_string(tab) + "&path=uploads/enviado.txt"));
         }},
        {"the log-out", "1", nullptr, [](int) { return Request{"/api/logout"}; },
         [this](Session& s, int) { return std::to_string(Get("/api/session", s)); }},
        {"the approval of a title", "1", nullptr,
         [](int) { return Request{"/api/host?action=approve", {}, Form({{"titulos", "80001"}})}; },
         [this](Session&, int) {
             return Value("SELECT NVL(SITUACAO_APROVACAO, '-') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
         }},
        {"a payment batch", "1",
         [this](Session&, int&) {
             Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
         },
         [this](int) {
             return Request{"/api/host?action=batch", {},
                            Form({{"--account", "101"}, {"--date", Dia(3)}, {"titulos", "80001"}})};
         },
         [this](Session&, int) {
             return Value("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_ELETRONICO") + "/" +
                    Value("SELECT COUNT(*) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO");
         }},
        {"a remittance", "1", nullptr, [](int) { return Request{"/api/host?action=remittance", {}, Form({{"lote", "7001"}})}; },
         [this, files](Session&, int) {
             return Value("SELECT SITUACAO || '/' || NVL(NOME_ARQUIVO, '-') FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
                          "WHERE SEQUENCIAL_PAGAMENTO = 7001") +
                    " files: " + files(".REM");
         }},
        {"a return file read", "1", nullptr,
         [&retorno](int) {
             httplib::MultipartFormDataItems form = Form({{"banco", "1"}});
             form.push_back({"arquivo", retorno, "retorno.ret", "application/octet-stream"});
             return Request{"/api/host?action=return", {}, form};
         },
         [this](Session& s, int) { return std::to_string(FileStatus(s, "path=uploads/retorno.ret")); }},
        {"a certificate printed", "1", nullptr,
         [](int) {
             return Request{"/api/host?action=certificate", {},
                            Form({{"export", "ex_impressao_certificado_sanitario_vastrupe"}, {"--set", "4471"},
                                  {"--orders", "5901,5902,5903"}})};
         },
         [this](Session& s, int) {
             return Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL") + " " +
                    std::to_string(FileStatus(s, "path=certificate.pdf"));
         }},
        {"slips printed", "2", nullptr,
         [](int) {
             return Request{"/api/host?action=slipprint", {},
                            Form({{"export", "ex_imprime_boletos_nota_saida_banco_do_brasil"}, {"--first", "500"},
                                  {"titulos", "34501"}})};
         },
         [this](Session& s, int) {
             return Value("SELECT NVL(SITUACAO, '-') || ' ' || NVL(NUMERO_TITULO_BANCO, '-') FROM KORVA_FIN.TITULO_RECEBER "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = 34501") +
                    " " + std::to_string(FileStatus(s, "path=slipprint.pdf"));
         }},
    };
    const Session other = Demo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        Session s = Demo(c.company);
        int tab = 0;
        if (c.prepare) c.prepare(s, tab);
        const Request request = c.request(tab);
        const std::string before = c.state(s, tab);
        struct Token {
            const char* name;
            std::string value;
        } tokens[] = {
            {"no token", ""},
            {"a wrong token", std::string(64, 'a')},
            {"the token cut short", s.csrf.substr(0, s.csrf.size() / 2)},
            {"another session's token", other.csrf},
        };
        for (const Token& t : tokens) {
            SCOPED_TRACE(t.name);
            const Reply r = Send(request, s.cookie, t.value);
            EXPECT_TRUE(r.status == 401 || r.status == 403) << r.status << " " << r.body.dump();
            EXPECT_EQ(c.state(s, tab), before);
        }
        const Reply r = Send(request, s);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        EXPECT_NE(c.state(s, tab), before) << r.body.dump();
    }
}

// Failed log-ins of a user slow (or refuse) its next attempt, even with the
// right password. Only a lower bound well under the wait is checked; a
// loaded machine only adds.
TEST_F(ServeGuards, RepeatedFailedLogInsSlowTheNextAttempt) {
    for (const char* password : {"errada", "errada-2", "errada-3", "errada-4"}) {
        int status = 0;
        LogIn("DEMO", password, "1", &status);
        EXPECT_TRUE(status == 401 || status == 429) << password << ": " << status;
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    LogIn("DEMO", "demo", "1", &status);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // four failures in a row: the right password is refused, or waits seconds
    EXPECT_TRUE(status != 200 || waited >= 3000) << status << " after " << waited << " ms";
}

}  // namespace
