// The demo batches of Itau and Santander sent through the host's screens on
// the embedded database, each file kept byte for byte as a golden file.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/Database.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "paymentfiles/tests/LeitorCnab240.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"

namespace fs = std::filesystem;
using hostscreens::TF_Enviar_Pagamento_Banco;
using hostscreens::TF_Enviar_Pagamento_Banco_Senha;

namespace {

// The screens' run with the clock of the golden files.
class AmbienteDemo : public AmbienteTelasRemessa {
public:
    using AmbienteTelasRemessa::AmbienteTelasRemessa;
    rtl::TDateTime Agora() override { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(9, 15, 0); }
};

class Bancos240Demo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(KORVA_BINARY_DIR) / "tmp" /
               ("bancos240_demo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        conn_ = db::Connection::Open(":memory:");
        database::CreateOrUpgrade(*conn_);
        database::LoadDemo(*conn_);
        conn_->Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1",
                       {dir_.string()});
        base_.SetDatabaseName("Data_Base");
        base_.AdoptHandle(conn_->Handle());
    }
    void TearDown() override { base_.DropHandle(); }

    // Sends one batch through the screens, answering the one message the run
    // is expected to show; log_ gets the validation log rows.
    ResultadoRemessa Envia(double lote, GeradorRemessa& gerador, const LeiauteRemessa& leiaute,
                           const std::string& mensagem) {
        conn_->Execute("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        log_.clear();
        TF_Enviar_Pagamento_Banco tela;
        TF_Enviar_Pagamento_Banco_Senha senha;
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
            ADD_FAILURE() << lote << ": " << e.what() << "\n" << log_;
        }
        return r;
    }

    fs::path dir_;
    std::unique_ptr<db::Connection> conn_;
    db::TDatabase base_;
    std::string log_;
};

TEST_F(Bancos240Demo, DemoBatchesAreSentAsTheirGoldenFiles) {
    itau::GeradorItau itau;
    santander::GeradorSantander santander;
    const struct {
        double lote;
        GeradorRemessa* gerador;
        const LeiauteRemessa* leiaute;
        const char* golden;
        const char* estrutura;
    } casos[] = {
        {7101, &itau, &itau::LeiauteItau(), "itau_demo_7101.rem", "0 1 A B 5 1 J J52 B 5 1 A B J J52 5 1 N B 5 9"},
        {7102, &santander, &santander::LeiauteSantander(), "santander_demo_7102.txt", "0 1 A B 5 1 O 5 1 J J52 5 9"},
    };
    for (const auto& c : casos) {
        const ResultadoRemessa r = Envia(c.lote, *c.gerador, *c.leiaute, "gerado");
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.lote << "\n" << log_;
        EXPECT_EQ(leitor::Estrutura(LeLinhasArquivo(r.caminho)), c.estrutura) << c.lote;
        leitor::ComparaComGolden(r.caminho, c.golden);
    }
}

// The supplier's CNPJ or CPF is checked only while the configuration asks for it.
TEST_F(Bancos240Demo, SupplierCnpjIsCheckedWhenConfigured) {
    // Supplier 2 of the demo has a CNPJ with wrong check digits.
    conn_->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 71001");
    const struct {
        int validar;
        const char* mensagem;
        const char* log;
    } casos[] = {
        {1, "Envio do arquivo cancelado !", "71001 CNPJ 23456789000110 está inválido!\n"},
        {0, "gerado", ""},
    };
    for (const auto& c : casos) {
        conn_->Execute("UPDATE KORVA.CONFIG_KORVA SET VALIDAR_CNPJ_CPF = :1", {c.validar});
        itau::GeradorItau gerador;
        const ResultadoRemessa r = Envia(7101, gerador, itau::LeiauteItau(), c.mensagem);
        EXPECT_EQ(log_, c.log) << c.validar;
        EXPECT_EQ(r.situacao, c.validar ? ResultadoRemessa::Cancelada : ResultadoRemessa::Enviada) << c.validar;
    }
}

}  // namespace
