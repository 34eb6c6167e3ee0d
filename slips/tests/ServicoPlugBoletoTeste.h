#pragma once
// What the slip web-service tests share: settings pointing at a local HTTPS
// server (test CA, no waits), environment variables set for a scope, and
// programs standing in for the desktop's opener and the printer.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/testing/ServidorHttpsTeste.h"

namespace testes {

// Sets an environment variable for the life of the object.
class Ambiente {
public:
    Ambiente(const std::string& nome, const std::optional<std::string>& valor) : nome_(nome) {
        if (const char* v = std::getenv(nome.c_str())) antes_ = v;
        valor ? ::setenv(nome.c_str(), valor->c_str(), 1) : ::unsetenv(nome.c_str());
    }
    ~Ambiente() { antes_ ? ::setenv(nome_.c_str(), antes_->c_str(), 1) : ::unsetenv(nome_.c_str()); }
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;

private:
    std::string nome_;
    std::optional<std::string> antes_;
};

inline const char* const kTokenPlugBoleto = "0123456789abcdef0123456789abcdef";

// The client's settings for the server s, held by the returned objects.
inline std::vector<std::unique_ptr<Ambiente>> ConfiguraPlugBoleto(const net::testing::TServidorHttpsTeste& s) {
    const std::map<std::string, std::string> valores = {
        {"KORVA_PLUGBOLETO_CNPJ_SOFTWARE_HOUSE", "11222333000181"},
        {"KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE", kTokenPlugBoleto},
        {"KORVA_PLUGBOLETO_CNPJ_CEDENTE", "44555666000172"},
        {"KORVA_PLUGBOLETO_URL_BOLETOS", s.Url("/api/v1/boletos")},
        {"KORVA_PLUGBOLETO_URL_BOLETOS_LOTE", s.Url("/api/v1/boletos/lote")},
        {"KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE", s.Url("/api/v1/boletos/impressao/lote")},
        {"KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE_ARQUIVO", s.Url("/api/v1/boletos/impressao/lote/")},
        {"KORVA_PLUGBOLETO_CA_FILE", net::testing::CertificadosTeste().CaFile},
        {"KORVA_PLUGBOLETO_TIMEOUT", "5"},
        {"KORVA_PLUGBOLETO_ESPERA_IMPRESSAO", "0"},
        {"KORVA_PLUGBOLETO_ESPERA_LOTE", "0"},
    };
    std::vector<std::unique_ptr<Ambiente>> ambiente;
    for (const auto& [n, v] : valores) ambiente.push_back(std::make_unique<Ambiente>(n, v));
    return ambiente;
}

inline std::string LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Pdf(const std::string& marca) { return "%PDF-1.4\n% " + marca + "\n%%EOF\n"; }

// The service's answer to a registration of one title.
inline std::string SucessoPlugBoleto(const std::string& id) {
    return "{\"_status\":\"sucesso\",\"_dados\":{\"_sucesso\":[{\"idintegracao\":\"" + id + "\"}],\"_falha\":[]}}";
}

// Programs that stand in for the desktop's opener and the printer: each
// writes its arguments as a line of Registro().
class Desktop {
public:
    Desktop() : pasta_(std::filesystem::temp_directory_path() / ("korva_desktop_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(pasta_);
        for (const char* programa : {"xdg-open", "lp"}) {
            const auto caminho = pasta_ / programa;
            std::ofstream(caminho) << "#!/bin/sh\necho \"$@\" >> '" << (pasta_ / "registro").string() << "'\n";
            std::filesystem::permissions(caminho, std::filesystem::perms::owner_all);
        }
        path_.emplace("PATH", pasta_.string() + ":" + std::getenv("PATH"));
    }
    ~Desktop() {
        path_.reset();
        std::filesystem::remove_all(pasta_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    std::string Registro() const { return LeArquivo((pasta_ / "registro").string()); }
    std::string Pasta() const { return pasta_.string(); }

private:
    std::filesystem::path pasta_;
    std::optional<Ambiente> path_;
};

}  // namespace testes
