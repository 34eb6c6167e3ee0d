#pragma once
// A database file with the KORVA schemas, opened as the host opens it, with
// the library's "Data_Base" adopting the host's handle, and the session
// parameters the sales library reads to open its second connection. The
// second connection and the file are gone afterwards.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/Database.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"
#include "salesplug/U_Global_Library.h"

namespace vendas_teste {

class BancoVendas {
public:
    explicit BancoVendas(const std::string& usuario = "JOAO") {
        static const bool registradas = (database::RegisterRoutines(), true);
        (void)registradas;
        static int serie = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("korva_vendas_" + std::to_string(::getpid()) + "_" + std::to_string(++serie) + ".db"))
                    .string();
        Remove();
        db::OpenOptions options;
        options.user = usuario;
        host_ = db::Connection::Open(path_, options);
        database::CreateOrUpgrade(*host_);
        database_ = std::make_unique<db::TDatabase>();
        database_->SetDatabaseName("Data_Base");
        database_->AdoptHandle(host_->Handle());
        Sessao.SetValue("SERVER NAME", path_);
        Sessao.SetValue("USER NAME", usuario);
        Sessao.SetValue("PASSWORD", "segredo");
        Sessao.SetValue("DEFAULT COMPANY", "3");
        Dono = ui::MakeOwned<ui::TForm>("F_OrdemCompraDireta");
    }
    ~BancoVendas() {
        Dono.reset();  // frees Global_Library and closes the second connection
        database_.reset();
        host_.reset();
        Remove();
    }
    BancoVendas(const BancoVendas&) = delete;
    BancoVendas& operator=(const BancoVendas&) = delete;

    db::Connection& Host() { return *host_; }
    const std::string& Path() const { return path_; }
    TGlobal_Library& Abre() { return AbreGlobalLibrary(*Dono, Sessao); }

    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
        auto st = host_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : rtl::Variant::Null();
    }

    rtl::TStringList Sessao;
    ui::TOwned<ui::TForm> Dono;

private:
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
    std::unique_ptr<db::Connection> host_;
    std::unique_ptr<db::TDatabase> database_;
};

}  // namespace vendas_teste
