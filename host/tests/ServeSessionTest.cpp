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
         "title 80001 is of company 1, not of the session's company 2; nothing was done"},
        {"2", "batch", {{"--account", "101", "", ""}, {"--date", "21/12/2026", "", ""}, {"titulos", "80001", "", ""}},
         "account 101 is of company 1, not of the session's company 2"},
        {"2", "remittance", {{"lote", "7001", "", ""}}, "batch 7001 is of company 1, not of the session's company 2"},
        {"2", "certificate",
         {{"export", "ex_impressao_certificado_sanitario_resquino", "", ""}, {"--orders", "5901", "", ""}},
         "order 5901 is of company 1, not of the session's company 2"},
        {"1", "slipprint",
         {{"export", "ex_imprime_boletos_nota_saida_banco_do_brasil", "", ""}, {"--first", "500", "", ""},
          {"titulos", "34501", "", ""}},
         "title 34501 is of company 2, not of the session's company 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.action) + " on company " + c.company);
        ASSERT_TRUE(LogIn("DEMO", "demo", c.company).contains("csrf")) << Log();
        int status = 0;
        const json reply = RunHost(c.action, c.fields, &status);
        EXPECT_EQ(status, 200) << reply.dump();
        EXPECT_EQ(reply.value("status", 0), 1) << reply.dump();
        EXPECT_NE(reply.value("output", "").find(c.output), std::string::npos) << reply.dump();
    }
    EXPECT_EQ(Count(path, approvals), approvalsBefore);
    EXPECT_EQ(Count(path, batches), batchesBefore);

    // on its own company the approval is the user's, as the screens record it
    ASSERT_TRUE(LogIn("DEMO", "demo", "1").contains("csrf"));
    const json approved = RunHost("approve", {{"titulos", "80001", "", ""}});
    EXPECT_EQ(approved.value("status", -1), 0) << approved.dump();
    EXPECT_EQ(Count(path, approvals), approvalsBefore + 1);
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 80001 "
                          "AND USUARIO = 'DEMO' AND TIPO = 'A'"),
              1);
    EXPECT_NE(Log().find("user DEMO ran approve on company 1 (status 0)"), std::string::npos) << Log();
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
    EXPECT_NE(reply.value("output", "").find("user MARIA may not approve payable titles (NO_UPDATE on F_TITULO_PAGAR"),
              std::string::npos)
        << reply.dump();
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO WHERE USUARIO = 'MARIA'"), 0);
}

}  // namespace
