#pragma once
// Several workstations on one database file at once: child processes, each
// with its own connection (user KORVA, a long busy timeout), run the same work
// and write one result a line; the lines of all of them come back. A child
// whose work throws fails the test.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/engine/Connection.h"

namespace testes {

// The work is told its process's number (0 .. processos - 1).
inline std::vector<std::string> EmVariosProcessos(
    const std::string& banco, int processos, const std::function<void(int, db::Connection&, std::ostream&)>& trabalho) {
    std::vector<std::string> saidas;
    std::vector<pid_t> filhos;
    for (int p = 0; p < processos; ++p) {
        saidas.push_back(banco + ".saida" + std::to_string(p));
        const pid_t pid = ::fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork";
            break;
        }
        if (pid == 0) {
            int codigo = 0;
            try {
                db::OpenOptions o;
                o.user = "KORVA";
                o.busyTimeoutMs = 20000;
                auto c = db::Connection::Open(banco, o);
                std::ofstream out(saidas.back());
                trabalho(p, *c, out);
            } catch (...) {
                codigo = 1;
            }
            ::_exit(codigo);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        EXPECT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> linhas;
    for (const std::string& s : saidas) {
        std::ifstream in(s);
        for (std::string linha; std::getline(in, linha);) linhas.push_back(linha);
        std::remove(s.c_str());
    }
    return linhas;
}

inline std::vector<std::string> EmVariosProcessos(const std::string& banco, int processos,
                                                  const std::function<void(db::Connection&, std::ostream&)>& trabalho) {
    return EmVariosProcessos(banco, processos,
                             [&trabalho](int, db::Connection& c, std::ostream& out) { trabalho(c, out); });
}

}  // namespace testes
