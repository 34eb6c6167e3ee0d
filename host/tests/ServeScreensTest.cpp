// erphost serve's screens as a browser reaches them, without the browser: the
// program serving a copy of the demo on the loopback address (on the roads' day), a log-in, the
// menu, and a screen opened in its worker and driven through the page's
// requests. The drawing in a real browser is tests/browser/serve_test.py.
#include "host/tests/ServeHost.h"

using namespace erphost::testing_support;
using json = nlohmann::json;

namespace {

// The receipt screen, which no plug-in exports, is in the page's menu in the
// host's words and opens in a worker of its own on the session's company; the
// page's commands drive it until it is closed.
TEST_F(ServeScreens, TheReceiptScreenOpensFromTheMenuInItsWorker) {
    const json login = Post("/api/login", {{"user", "DEMO"}, {"password", "demo"}, {"company", "1"}});
    ASSERT_TRUE(login.is_object()) << ReadFile(dir / "serve.log");
    ASSERT_TRUE(login.contains("csrf")) << login.dump();
    csrf = login["csrf"];
    bool listed = false;
    for (const json& s : login["screens"]) listed = listed || (s["export"] == "receipt" && s["caption"] == "Recebimento de Títulos");
    EXPECT_TRUE(listed) << login["screens"].dump();

    const json opened = Post("/api/open", {{"export", "receipt"}});
    ASSERT_TRUE(opened.is_object()) << ReadFile(dir / "serve.log");
    ASSERT_FALSE(opened.contains("ended")) << opened.dump();
    const json& state = opened["state"];
    EXPECT_EQ(state["active"], "F_Recebimento_Titulo") << state.dump();
    ASSERT_FALSE(state["forms"].empty());
    EXPECT_EQ(state["forms"][0]["caption"], "Liquidação de Títulos");
    const int tab = opened["tab"];

    // the second page, then closed by the user: the worker ends with the screen
    const json page = Post("/api/act", {{"tab", tab}, {"line", "click TabSheet2"}});
    ASSERT_TRUE(page.is_object());
    EXPECT_FALSE(page.contains("ended")) << page.dump();
    EXPECT_EQ(page["state"]["active"], "F_Recebimento_Titulo") << page.dump();
    const json closed = Post("/api/act", {{"tab", tab}, {"line", "close OK"}});
    ASSERT_TRUE(closed.is_object());
    EXPECT_EQ(closed.value("message", ""), "A tela foi fechada.") << closed.dump();
    EXPECT_NE(ReadFile(dir / "serve.log").find("user DEMO opened receipt"), std::string::npos);

    // a name that is neither an export nor a screen of the host opens nothing
    int status = 0;
    const json unknown = Post("/api/open", {{"export", "init"}}, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(unknown.value("error", ""), "Tela desconhecida.");
}

// A control of the state by name, at any depth of its form (null when absent).
const json* ControlOf(const json& controls, const std::string& name) {
    for (const json& c : controls) {
        if (c.value("name", "") == name) return &c;
        if (c.contains("children"))
            if (const json* found = ControlOf(c["children"], name)) return found;
    }
    return nullptr;
}

// The demo user logged in on company 2 chooses company 2 in the payable
// list's company box, as the page sends it: the list shows that company's
// open titles due from today on, the rows stored for it.
TEST_F(ServeScreens, TheDemoUserSeesThePayableTitlesOfTheCompanyChosen) {
    const json login = Post("/api/login", {{"user", "DEMO"}, {"password", "demo"}, {"company", "2"}});
    ASSERT_TRUE(login.is_object() && login.contains("csrf")) << login.dump() << ReadFile(dir / "serve.log");
    csrf = login["csrf"];
    const json opened = Post("/api/open", {{"export", "ex_titulo_pagar"}});
    ASSERT_TRUE(opened.is_object() && opened.contains("state")) << opened.dump() << ReadFile(dir / "serve.log");
    const json* box = ControlOf(opened["state"]["forms"][0]["controls"], "Combo_Empresa");
    ASSERT_NE(box, nullptr) << opened.dump();
    int item = 0;
    for (size_t i = 0; i < (*box)["items"].size(); ++i)
        if ((*box)["items"][i].get<std::string>().rfind("( 02) ", 0) == 0) item = static_cast<int>(i) + 1;
    ASSERT_GT(item, 0) << box->dump();

    const json chosen = Post("/api/act", {{"tab", opened["tab"]}, {"line", "row Combo_Empresa " + std::to_string(item)}});
    ASSERT_TRUE(chosen.is_object() && chosen.contains("state")) << chosen.dump();
    EXPECT_FALSE(chosen["state"].contains("refused")) << chosen["state"]["refused"].dump();
    const json* grid = ControlOf(chosen["state"]["forms"][0]["controls"], "DBGrid1");
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> shown;
    for (const json& row : (*grid)["grid"]["rows"])
        shown.push_back(row["cells"][0].get<std::string>() + "/" + row["cells"][1].get<std::string>());
    EXPECT_EQ(shown, (std::vector<std::string>{"2/70007", "2/70008", "2/70011", "2/70012", "2/71011", "2/71012",
                                               "2/71013", "2/46006", "2/80006"}));
    std::vector<std::string> stored;
    auto connection = erphost::OpenDatabase(path);
    auto query = connection->Prepare(
        "SELECT CODIGO_EMPRESA, SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA = 2 "
        "AND DATA_BAIXA IS NULL AND DATA_VENCIMENTO >= " + DiaSql() + " "
        "ORDER BY DATA_VENCIMENTO, SEQUENCIAL_TITULO_PAGAR");
    while (query->Step()) stored.push_back(query->Column(0).AsString() + "/" + query->Column(1).AsString());
    EXPECT_EQ(shown, stored);
}

// A refused log-in says so and is logged by the user's name; a name no user
// can have, line breaks and all, never reaches the log.
TEST_F(ServeScreens, ARefusedLogInIsLoggedWithoutTheTextItWasSent) {
    struct Caso {
        const char* user;
        const char* password;
        const char* company;
        int status;
        const char* error;
    } casos[] = {
        {"DEMO", "errada", "1", 401, "Usuário ou senha inválidos."},
        {"demo", "demo", "3", 401, "O usuário não tem acesso à empresa 3."},
        {"X\nlogin of user DEMO on company 1 from 127.0.0.1", "demo", "1", 401, "Usuário ou senha inválidos."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.user);
        int status = 0;
        const json reply = Post("/api/login", {{"user", c.user}, {"password", c.password}, {"company", c.company}}, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(reply.value("error", ""), c.error) << reply.dump();
    }
    const std::string log = ReadFile(dir / "serve.log");
    EXPECT_NE(log.find("login refused for user DEMO from 127.0.0.1\nlogin refused for user DEMO from 127.0.0.1\n"
                       "login refused for a malformed user name from 127.0.0.1\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\nLOGIN OF USER"), std::string::npos) << log;
}

}  // namespace
