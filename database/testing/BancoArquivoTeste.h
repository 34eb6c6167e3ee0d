#pragma once
// A test's own database file, a copy of the demo model: the processes of a
// test that plays several workstations open it together (an in-memory copy
// is private to its connection). Removed after the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/testing/BancoModelo.h"

namespace testes {

class BancoArquivoTeste : public ::testing::Test {
protected:
    explicit BancoArquivoTeste(std::string prefixo) : prefixo_(std::move(prefixo)) {}

    void SetUp() override {
        caminho_ = (std::filesystem::temp_directory_path() /
                    (prefixo_ + "_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                       .string();
        std::filesystem::remove(caminho_);
        db::OpenOptions o;
        o.copyOf = BancoModelo(true, "KORVA");
        o.busyTimeoutMs = 20000;
        c_ = db::Connection::Open(caminho_, o);
    }
    void TearDown() override {
        c_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(caminho_ + s);
    }

    void Sql(const std::string& sql, const std::vector<rtl::Variant>& params = {}) { c_->Execute(sql, params); }
    // The first column of the first row (Null without a row).
    rtl::Variant Um(const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
        auto st = c_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : rtl::Variant::Null();
    }
    int Conta(const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
        return static_cast<int>(Um(sql, params).AsInt64());
    }

    std::string caminho_;
    std::unique_ptr<db::Connection> c_;

private:
    std::string prefixo_;
};

}  // namespace testes
