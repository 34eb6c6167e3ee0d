#pragma once
// A database file with the KORVA schemas and a small client table for the
// base forms' tests, with "Data_Base" adopting the host's handle as after
// DBSync. The file is removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/Database.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"

namespace testes {

class BancoDemo {
public:
    explicit BancoDemo(const std::string& usuario = "MARIA") {
        static const bool registradas = (database::RegisterRoutines(), true);
        (void)registradas;
        static int serie = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("korva_forms_" + std::to_string(::getpid()) + "_" + std::to_string(++serie) + ".db"))
                    .string();
        Remove();
        db::OpenOptions options;
        options.user = usuario;
        host_ = db::Connection::Open(path_, options);
        database::CreateOrUpgrade(*host_);
        host_->Execute(
            "CREATE TABLE KORVA.DEMO_CLIENTE (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60) NOT NULL, "
            "CIDADE VARCHAR2(40), LIMITE NUMBER(12,2), ATIVO NUMBER(1) DEFAULT 1, DATA_CADASTRO DATE)");
        const char* linhas[] = {
            "1, 'ACOUGUE BOM PRECO', 'CHAPECO', 1500, 1",
            "2, 'FRIGORIFICO SUL', 'CONCORDIA', 25000, 1",
            "3, 'MERCADO D''AVILA', 'XANXERE', 800, 1",
            "4, 'EMPORIO CENTRAL', 'CHAPECO', 3200, 0",
            "5, 'CASA DE CARNES SUL', 'JOACABA', 1200, 1",
        };
        for (const char* l : linhas)
            host_->Execute(std::string("INSERT INTO KORVA.DEMO_CLIENTE (CODIGO, NOME, CIDADE, LIMITE, ATIVO) VALUES (") + l + ")");
        // registered on 10/01, 05/02, 29/02, 01/03 and 15/03/2024 at nine in the morning
        const char* datas[] = {"10/01/2024", "05/02/2024", "29/02/2024", "01/03/2024", "15/03/2024"};
        for (int i = 0; i < 5; ++i)
            host_->Execute("UPDATE KORVA.DEMO_CLIENTE SET DATA_CADASTRO = TO_DATE(:1, 'DD/MM/YYYY HH24:MI') WHERE CODIGO = :2",
                           {rtl::Variant(std::string(datas[i]) + " 09:00"), rtl::Variant(i + 1)});
        usuario_ = usuario;
        database_ = std::make_unique<db::TDatabase>();
        database_->SetDatabaseName("Data_Base");
        database_->AdoptHandle(host_->Handle());
    }
    ~BancoDemo() {
        database_.reset();
        host_.reset();
        Remove();
    }
    BancoDemo(const BancoDemo&) = delete;
    BancoDemo& operator=(const BancoDemo&) = delete;

    // The user's rights on every screen (1 = denied).
    void Direitos(int noInsert, int noUpdate, int noDelete) {
        host_->Execute("DELETE KORVA.PERMISSAO_FORMULARIO WHERE USUARIO = :1", {rtl::Variant(usuario_)});
        host_->Execute(
            "INSERT INTO KORVA.PERMISSAO_FORMULARIO (USUARIO, FORMULARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
            "VALUES (:1, '*', :2, :3, :4)",
            {rtl::Variant(usuario_), rtl::Variant(noInsert), rtl::Variant(noUpdate), rtl::Variant(noDelete)});
    }

    db::Connection& Host() { return *host_; }
    db::TDatabase& Database1() { return *database_; }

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
