// erphost serve's command line and its path rule; the browser walk is
// tests/browser/serve_test.py.
#include <gtest/gtest.h>

#include <sstream>

#include "host/Erphost.h"
#include "host/Serve.h"

namespace {

TEST(ServeTest, OffTheLoopbackAddressOnlyWithTls) {
    struct Caso {
        std::vector<std::string> args;
        const char* err;
    } casos[] = {
        {{"serve", "--bind", "0.0.0.0"}, "--bind 0.0.0.0 needs --tls-cert and --tls-key"},
        {{"serve", "--bind", "192.168.0.10", "--port", "8443"}, "--bind 192.168.0.10 needs --tls-cert and --tls-key"},
        {{"serve", "--tls-cert", "cert.pem"}, "--tls-cert and --tls-key go together"},
        {{"serve", "--port", "80a"}, "--port is a number, got '80a'"},
        {{"serve", "--port", "70000"}, "--port goes from 0 to 65535"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.err);
        std::ostringstream out, err;
        std::vector<std::string> args = {"--db", "nao-existe.db"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(erphost::RunErphost(args, out, err), 2);
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
}

TEST(ServeTest, AFileNameTypedInADialogStaysInsideItsFolder) {
    struct Caso {
        const char* name;
        bool inside;
    } casos[] = {
        {"relatorio.pdf", true},     {"uploads/retorno.ret", true}, {"", false},
        {"/etc/passwd", false},      {"../erp.db", false},          {"a/../../b", false},
        {"./relatorio.pdf", false},  {"linha\nnova", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(erphost::IsPlainRelativePath(c.name), c.inside);
    }
}

}  // namespace
