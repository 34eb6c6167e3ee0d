// The demo database behind the host's payment-sending screens: each test gets
// its own folder for the files, and sends a batch as a user would, answering
// the one message the run is expected to show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"

namespace remessa_demo {

// The screens' run with the clock of the golden files.
class AmbienteDemo : public AmbienteTelasRemessa {
public:
    using AmbienteTelasRemessa::AmbienteTelasRemessa;
    // Pinned to 18 December 2026, 09:15:00, so that what the run derives from this clock is the
    // same on any day the tests run.
    rtl::TDateTime Agora() override { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(9, 15, 0); }
};

// SetUp opens the model database in memory for each test and lends its handle to base_; Envia then
// drives the screens, and Situacao reads the outcome back through conn_.
class RemessaDemoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(KORVA_BINARY_DIR) / "tmp" /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        conn_ = testes::AbreBancoModeloEmMemoria(true);
        // There is no WHERE clause, so whichever account a batch uses, its files land in this
        // test's folder.
        conn_->Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1",
                       {dir_.string()});
        base_.SetDatabaseName("Data_Base");
        base_.AdoptHandle(conn_->Handle());
    }
    // Lets go of the borrowed handle before the members are destroyed, since conn_ owns the
    // connection.
    void TearDown() override { base_.DropHandle(); }

    // Sends one batch through the screens; log_ gets the validation log rows.
    ResultadoRemessa Envia(double lote, GeradorRemessa& gerador, const LeiauteRemessa& leiaute,
                           const std::string& mensagem = "gerado") {
        // The log is emptied first, so the rows read by MostraLog belong to this batch alone.
        conn_->Execute("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        log_.clear();
        hostscreens::TF_Enviar_Pagamento_Banco tela;
        hostscreens::TF_Enviar_Pagamento_Banco_Senha senha;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(tela.PosicionaPagamento(lote)) << lote;
        ui::TScriptedInteraction script;
        script.Message(mensagem);
        AmbienteDemo amb(tela, &senha, leiaute.Programa);
        amb.MostraLog = [&](AmbienteTelasRemessa&) {
            auto st = conn_->Prepare("SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
            while (st->Step()) log_ += st->Column(0).AsString() + " " + st->Column(1).AsString() + "\n";
        };
        ResultadoRemessa r;
        ui::TInteractionScope escopo(script);
        try {
            r = ExecutaRemessa(amb, leiaute, gerador);
        } catch (const std::exception& e) {
            // An exception becomes a test failure carrying the log gathered so far, and the caller
            // gets the default ResultadoRemessa.
            ADD_FAILURE() << lote << ": " << e.what() << "\n" << log_;
        }
        return r;
    }

    // Returns an empty string when the batch does not exist. The cast drops the decimals
    // std::to_string would print for a double: 601.0 gives "601", not "601.000000".
    std::string Situacao(double lote) {
        auto st = conn_->Prepare("SELECT SITUACAO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " +
                                 std::to_string(static_cast<int64_t>(lote)));
        return st->Step() ? st->Column(0).AsString() : "";
    }

    std::filesystem::path dir_;
    // Declared before base_, so it is destroyed after it.
    std::unique_ptr<db::Connection> conn_;
    db::TDatabase base_;
    std::string log_;
};

}  // namespace remessa_demo
