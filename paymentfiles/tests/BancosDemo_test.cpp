// The demo batches of Bradesco PAGFOR, Safra, Unibanco, Citibank, Banco do
// Brasil, Banco Real and HSBC sent through the host's screens on the embedded
// database, each file kept byte for byte as a golden file.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/Database.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCitiBank.h"
#include "paymentfiles/U_GeraPagamentoEletronicoHSBC.h"
#include "paymentfiles/U_GeraPagamentoEletronicoReal.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"
#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "paymentfiles/tests/LeitorRemessa.h"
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

class BancosDemo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(KORVA_BINARY_DIR) / "tmp" /
               ("bancos_demo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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

    ResultadoRemessa Envia(double lote, GeradorRemessa& gerador, const LeiauteRemessa& leiaute) {
        conn_->Execute("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        log_.clear();
        TF_Enviar_Pagamento_Banco tela;
        TF_Enviar_Pagamento_Banco_Senha senha;
        EXPECT_TRUE(tela.PosicionaPagamento(lote)) << lote;
        ui::TScriptedInteraction script;
        script.Message("gerado");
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
    std::string Situacao(double lote) {
        auto st = conn_->Prepare("SELECT SITUACAO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " +
                                 std::to_string(static_cast<int64_t>(lote)));
        return st->Step() ? st->Column(0).AsString() : "";
    }

    fs::path dir_;
    std::unique_ptr<db::Connection> conn_;
    db::TDatabase base_;
    std::string log_;
};

TEST_F(BancosDemo, DemoBatchesAreSentAsTheirGoldenFiles) {
    pagfor::GeradorBradesco pagfor;
    safra::GeradorSafra safra;
    unibanco::GeradorUnibanco unibanco;
    citibank::GeradorCitiBank citibank;
    brasil::GeradorBrasil brasil;
    real::GeradorReal real;
    hsbc::GeradorHSBC hsbc;
    const struct {
        double lote;
        GeradorRemessa* gerador;
        const LeiauteRemessa* leiaute;
        const char* golden;
        const leitor::Leiaute* leitor;  // the reader of a bank's own layout
        const char* estrutura;          // the records of a CNAB 240 file
    } casos[] = {
        {7201, &pagfor, &pagfor::LeiauteBradesco(), "pagfor_demo_7201.rem", &leitor::kPagfor, nullptr},
        {7202, &safra, &safra::LeiauteSafra(), "safra_demo_7202.rem", &leitor::kSafra, nullptr},
        {7203, &unibanco, &unibanco::LeiauteUnibanco(), "unibanco_demo_7203.rem", &leitor::kUnibanco, nullptr},
        {7204, &citibank, &citibank::LeiauteCitiBank(), "citibank_demo_7204.rem", &leitor::kCitiBank, nullptr},
        {7205, &brasil, &brasil::LeiauteBrasil(), "brasil_demo_7205.rem", nullptr, "0 1 A B A B 5 1 J J52 5 9"},
        {7206, &real, &real::LeiauteReal(), "real_demo_7206.rem", nullptr, "0 1 A B A B 5 1 J 5 1 N 5 9"},
        {7207, &hsbc, &hsbc::LeiauteHSBC(), "hsbc_demo_7207.rem", nullptr, "0 1 A B 5 1 A B 5 1 J 5 1 A B D 5 9"},
    };
    for (const auto& c : casos) {
        const ResultadoRemessa r = Envia(c.lote, *c.gerador, *c.leiaute);
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.lote << "\n" << log_ << leitor::Junta(r.conferencia);
        EXPECT_EQ(Situacao(c.lote), "E") << c.lote;
        if (c.leitor)
            EXPECT_EQ(leitor::Junta(leitor::Confere(leitor::LeArquivo(r.caminho), *c.leitor)), "") << c.lote;
        else
            EXPECT_EQ(leitor::Estrutura(LeLinhasArquivo(r.caminho)), c.estrutura) << c.lote;
        leitor::ComparaComGolden(r.caminho, c.golden);
    }
}

}  // namespace
