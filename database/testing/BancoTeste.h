#pragma once
// The tests' database: a file with the KORVA schemas (and the demo rows when
// asked), opened as the host does under the given user, and the library's
// "Data_Base" adopting its handle: what the screens run on after DBSync
// (unless the test brings its own, as the library's data module). A test
// with tables of its own derives from it. The file is removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"

namespace testes {

class BancoTeste {
public:
    explicit BancoTeste(const std::string& usuario = "JOAO", bool demo = false, bool adota = true) {
        static int serie = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("korva_teste_" + std::to_string(::getpid()) + "_" + std::to_string(++serie) + ".db"))
                    .string();
        Remove();
        std::filesystem::copy_file(BancoModelo(demo, usuario), path_);
        db::OpenOptions options;
        options.user = usuario;
        host_ = db::Connection::Open(path_, options);
        usuario_ = usuario;
        if (!adota) return;
        database_ = std::make_unique<db::TDatabase>();
        database_->SetDatabaseName("Data_Base");
        database_->AdoptHandle(host_->Handle());
    }
    ~BancoTeste() {
        database_.reset();
        host_.reset();
        Remove();
    }
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    // The host's own connection (what the host reads and writes).
    db::Connection& Host() { return *host_; }
    db::TDatabase& Database1() { return *database_; }
    sqlite3* Handle() { return host_->Handle(); }
    const std::string& Path() const { return path_; }
    const std::string& Usuario() const { return usuario_; }

    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
        auto st = host_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : rtl::Variant::Null();
    }

private:
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
    std::string usuario_;
    std::unique_ptr<db::Connection> host_;
    std::unique_ptr<db::TDatabase> database_;
};

}  // namespace testes
