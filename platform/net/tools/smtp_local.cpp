// korva_smtp_local: runs one command against the local SMTP server of the
// tests, for the demo. The server listens on 127.0.0.1, offers STARTTLS with
// a certificate of the test CA it makes at start and asks for AUTH; the
// command gets the KORVA_SMTP_* settings that reach it (the test CA among
// them, so the client still verifies the server). Nothing leaves the machine.
// Afterwards it prints what the server accepted and ends with the command's
// status.
//
//   korva_smtp_local --user NAME --password-file FILE -- COMMAND [ARG...]
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/net/testing/ServidorSmtpTeste.h"

namespace {

int Uso() {
    std::cerr << "usage: korva_smtp_local --user NAME --password-file FILE -- COMMAND [ARG...]\n";
    return 2;
}

std::string PrimeiraLinha(const std::string& arquivo) {
    std::ifstream in(arquivo);
    std::string linha;
    if (!in || !std::getline(in, linha)) return {};
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    return linha;
}

// Runs the command and waits for it; its exit status, 127 when it could not start.
int Executa(const std::vector<std::string>& comando) {
    std::vector<char*> argv;
    for (const std::string& a : comando) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t filho = ::fork();
    if (filho < 0) {
        std::cerr << "korva_smtp_local: fork: " << std::strerror(errno) << "\n";
        return 127;
    }
    if (filho == 0) {
        ::execvp(argv[0], argv.data());
        std::cerr << "korva_smtp_local: " << argv[0] << ": " << std::strerror(errno) << "\n";
        ::_exit(127);
    }
    int estado = 0;
    while (::waitpid(filho, &estado, 0) < 0)
        if (errno != EINTR) return 127;
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    return 128 + (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string usuario, arquivoSenha;
    std::vector<std::string> comando;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--user" && i + 1 < argc) usuario = argv[++i];
        else if (a == "--password-file" && i + 1 < argc) arquivoSenha = argv[++i];
        else if (a == "--") {
            comando.assign(argv + i + 1, argv + argc);
            break;
        } else return Uso();
    }
    if (usuario.empty() || arquivoSenha.empty() || comando.empty()) return Uso();
    const std::string senha = PrimeiraLinha(arquivoSenha);
    if (senha.empty()) {
        std::cerr << "korva_smtp_local: no password in " << arquivoSenha << "\n";
        return 2;
    }
    try {
        net::testing::TServidorSmtpTeste servidor(net::testing::TModoSmtpTeste::StartTls);
        servidor.ExigeLogin(usuario, senha);
        ::setenv("KORVA_SMTP_SERVIDOR", "127.0.0.1", 1);
        ::setenv("KORVA_SMTP_PORTA", std::to_string(servidor.Porta()).c_str(), 1);
        ::setenv("KORVA_SMTP_SEGURANCA", "starttls", 1);
        ::setenv("KORVA_SMTP_CA_FILE", net::testing::CertificadosTeste().CaFile.c_str(), 1);
        ::setenv("KORVA_SMTP_USUARIO", usuario.c_str(), 1);
        ::setenv("KORVA_SMTP_SENHA_FILE", arquivoSenha.c_str(), 1);
        ::unsetenv("KORVA_SMTP_SENHA");
        std::cout.flush();
        const int estado = Executa(comando);
        const auto emails = servidor.Emails();
        std::cout << "The local SMTP server accepted " << emails.size() << " message"
                  << (emails.size() == 1 ? "" : "s") << ":\n";
        for (const auto& e : emails) {
            std::string para;
            for (const std::string& d : e.Destinatarios) para += (para.empty() ? "" : ", ") + d;
            std::cout << "  from " << e.Remetente << " to " << para << " (login " << e.Usuario << "), subject \""
                      << e.Assunto() << "\"\n";
            for (const auto& [nome, bytes] : e.Anexos())
                std::cout << "    attachment " << nome << ", " << bytes.size() << " bytes"
                          << (bytes.rfind("%PDF-", 0) == 0 ? ", a PDF" : "") << "\n";
        }
        return estado;
    } catch (const std::exception& e) {
        std::cerr << "korva_smtp_local: " << e.what() << "\n";
        return 1;
    }
}
