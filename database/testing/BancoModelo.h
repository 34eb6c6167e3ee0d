#pragma once
// Test databases are copies of one model: running every schema and demo
// script for each test cost seconds a test. A model is kept under a name made
// of what built it (the files holding the scripts and routines, their sizes
// and times, the kind of database and the session's day, as the demo rows
// follow it), so a rebuilt library or a new day builds a new one, and the test
// programs of one build share it. One process builds it while the others wait
// on a lock file; it is built under a name of its own and renamed into place
// when complete, so no test ever reads half a model.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "database/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/DateTime.h"

namespace testes {

inline std::filesystem::path PastaModelos() {
#ifdef KORVA_BINARY_DIR
    return std::filesystem::path(KORVA_BINARY_DIR) / "tmp" / "modelos";
#else
    return std::filesystem::temp_directory_path() / "korva-modelos";
#endif
}

// The model named tipo for the given files (what builds it), built by
// constroi (which writes a complete database at the path it is given) when
// missing. prefixo starts the model's file name.
inline std::string ArquivoModelo(const std::string& tipo, const std::string& prefixo,
                                 const std::vector<std::filesystem::path>& entradas,
                                 const std::function<void(const std::string&)>& constroi) {
    std::string chave = tipo;
    for (const auto& entrada : entradas) {
        struct stat info {};
        chave += "|" + entrada.string();
        if (::stat(entrada.c_str(), &info) == 0)
            chave += "|" + std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) + "." +
                     std::to_string(info.st_mtim.tv_nsec);
    }
    // The demo follows the session's day (KORVA_CLOCK when set), not the machine's.
    chave += "|" + std::to_string(static_cast<long>(rtl::Date()));

    const std::filesystem::path pasta = PastaModelos();
    std::filesystem::create_directories(pasta);
    const std::string nome = prefixo + "-" + tipo + "-" + std::to_string(std::hash<std::string>{}(chave));
    const std::filesystem::path modelo = pasta / (nome + ".db");
    if (std::filesystem::exists(modelo)) return modelo.string();

    // One builder at a time: the tests of a program start together, and each
    // building its own model would multiply the work by their number. The
    // lock goes with the process if it dies.
    struct Trava {
        int fd;
        ~Trava() {
            if (fd >= 0) ::close(fd);
        }
    } trava{::open((pasta / (nome + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)};
    if (trava.fd >= 0) ::flock(trava.fd, LOCK_EX);
    if (std::filesystem::exists(modelo)) return modelo.string();

    const std::filesystem::path obra =
        pasta / (nome + "." + std::to_string(::getpid()) + "." +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".novo");
    auto remove = [](const std::filesystem::path& base) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::path p = base;
            p += suffix;
            std::filesystem::remove(p, ec);
        }
    };
    try {
        constroi(obra.string());
    } catch (...) {
        remove(obra);
        throw;
    }
    // Readers only ever read the model: a rollback journal lets any number of
    // them in at once, where WAL makes the first and last of them recover and
    // clean up under a lock the others could find taken.
    sqlite3* modo = nullptr;
    const bool trocado = sqlite3_open_v2(obra.c_str(), &modo, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                         sqlite3_exec(modo, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(modo);
    if (!trocado) {
        remove(obra);
        throw std::runtime_error("Cannot leave WAL mode in " + obra.string());
    }
    // Complete and closed: a reader meets either no model or a whole one.
    std::filesystem::rename(obra, modelo);
    return modelo.string();
}

// The model named tipo for one program file: rebuilt with the program.
inline std::string ArquivoModelo(const std::string& tipo, const std::filesystem::path& programa,
                                 const std::function<void(const std::string&)>& constroi) {
    return ArquivoModelo(tipo, programa.filename().string(), {programa}, constroi);
}

// What a model of this program is made from: the libraries holding the
// scripts, the routines and the engine, shared by every test program of the
// build. A program older than one of them was not relinked (run without
// building it): it keeps a model of its own.
inline std::vector<std::filesystem::path> EntradasModelo(std::string& prefixo) {
    const std::filesystem::path programa = std::filesystem::read_symlink("/proc/self/exe");
    prefixo = programa.filename().string();
#ifdef KORVA_MODEL_INPUTS
    std::vector<std::filesystem::path> bibliotecas;
    const std::string lista = KORVA_MODEL_INPUTS;
    for (size_t inicio = 0; inicio <= lista.size();) {
        const size_t fim = std::min(lista.find('|', inicio), lista.size());
        if (fim > inicio) bibliotecas.emplace_back(lista.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    std::error_code ec;
    const auto quando = std::filesystem::last_write_time(programa, ec);
    bool atual = !ec && !bibliotecas.empty();
    for (const auto& b : bibliotecas) {
        std::error_code eb;
        const auto t = std::filesystem::last_write_time(b, eb);
        atual = atual && !eb && t <= quando;
    }
    if (atual) {
        prefixo = "compartilhado";
        return bibliotecas;
    }
#endif
    return {programa};
}

// The model with the schemas (and the demo rows when asked), built as the
// user given.
inline std::string BancoModelo(bool demo, const std::string& usuario = "JOAO") {
    static const bool registradas = (database::RegisterRoutines(), true);
    (void)registradas;
    static std::string prefixo;
    static const std::vector<std::filesystem::path> entradas = EntradasModelo(prefixo);
    return ArquivoModelo(std::string(demo ? "demo-" : "esquema-") + usuario, prefixo, entradas,
                         [&](const std::string& path) {
                             db::OpenOptions options;
                             options.user = usuario;
                             auto c = db::Connection::Open(path, options);
                             database::CreateOrUpgrade(*c);
                             if (demo) database::LoadDemo(*c);
                         });
}

// A database in memory starting as the model: the schemas, and the demo rows
// when asked.
inline std::unique_ptr<db::Connection> AbreBancoModeloEmMemoria(bool demo, const std::string& usuario = "KORVA") {
    db::OpenOptions options;
    options.user = usuario;
    options.copyOf = BancoModelo(demo, usuario);
    return db::Connection::Open(":memory:", options);
}

}  // namespace testes
