/*
 * Keeps a registry key as a text file of escaped name=value lines, with the whole key held in
 * memory while it is open. OpenKey turns the key's path into a file name and loads the lines into
 * a map; the reads are answered from that map alone. WriteString builds the full text again and
 * replaces the file, so an open key does not see what others write until it is opened again.
 */
#include "platform/rtl/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Files.h"

namespace rtl {

namespace {

namespace fs = std::filesystem;

// An empty variable counts as unset, and without HOME the folder is taken relative to the current
// directory.
fs::path Pasta() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return fs::path(xdg) / "korva";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "korva";
}

// A value's text on one line: backslash, line breaks and '=' in names escaped.
std::string Escapa(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\\') r += "\\\\";
        else if (c == '\n') r += "\\n";
        else if (c == '\r') r += "\\r";
        else if (c == '=') r += "\\e";
        else r += c;
    }
    return r;
}

// Undoes Escapa: an escaped 'n', 'r' or 'e' gives back its character and any other gives itself,
// which covers the doubled backslash. A lone backslash at the end stays.
std::string Desescapa(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        const char c = s[++i];
        r += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'e' ? '=' : c;
    }
    return r;
}

}  // namespace

std::string TRegistry::KeyFile(const std::string& key) {
    // the key's path becomes one file name: separators as dots, nothing that leaves the folder
    std::string nome;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            // A leading separator adds nothing and repeated ones add a single dot:
            // "\Software\\Maker" gives "Software.Maker.reg".
            if (!nome.empty() && nome.back() != '.') nome += '.';
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ') {
            nome += c;
        } else {
            nome += '_';
        }
    }
    while (!nome.empty() && nome.back() == '.') nome.pop_back();
    if (nome.empty()) throw ERegistryException("Chave de registro inválida: \"" + key + "\"");
    return (Pasta() / (nome + ".reg")).string();
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    // file_ is set again only at the end, so after a failed open WriteString raises instead of
    // writing to the earlier key.
    CloseKey();
    const std::string arquivo = KeyFile(key);
    std::error_code erro;
    if (!fs::exists(arquivo, erro)) {
        if (!canCreate) return false;
        fs::create_directories(fs::path(arquivo).parent_path(), erro);
        if (erro) return false;
    } else {
        std::ifstream in(arquivo);
        for (std::string linha; std::getline(in, linha);) {
            // the first '=' not escaped separates name and value
            const size_t igual = linha.find('=');
            if (igual == std::string::npos) continue;
            values_[Desescapa(linha.substr(0, igual))] = Desescapa(linha.substr(igual + 1));
        }
    }
    file_ = arquivo;
    return true;
}

void TRegistry::CloseKey() {
    file_.clear();
    values_.clear();
}

bool TRegistry::ValueExists(const std::string& name) const { return values_.count(name) > 0; }

std::string TRegistry::ReadString(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (file_.empty()) throw ERegistryException("Nenhuma chave de registro aberta.");
    std::map<std::string, std::string> novos = values_;
    novos[name] = value;
    std::string texto;
    for (const auto& [n, v] : novos) texto += Escapa(n) + "=" + Escapa(v) + "\n";
    try {
        // private to its owner, as a user's registry is
        rtl::WriteFileAtomic(file_, texto, 0600);
    } catch (const EFileError&) {
        throw ERegistryException("Não foi possível gravar a chave de registro " + file_);
    }
    // The map changes only once the file is written; after a failure it still holds the values
    // from before.
    values_ = std::move(novos);
}

}  // namespace rtl
