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

TEST(Bancos240Demo, DemoBatchesAreSentAsTheirGoldenFiles) {
    const fs::path dir = fs::path(KORVA_BINARY_DIR) / "tmp" / "bancos240_demo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto conn = db::Connection::Open(":memory:");
    database::CreateOrUpgrade(*conn);
    database::LoadDemo(*conn);
    conn->Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1", {dir.string()});
    db::TDatabase base;
    base.SetDatabaseName("Data_Base");
    base.AdoptHandle(conn->Handle());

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
        conn->Execute("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        TF_Enviar_Pagamento_Banco tela;
        TF_Enviar_Pagamento_Banco_Senha senha;
        ASSERT_TRUE(tela.PosicionaPagamento(c.lote)) << c.lote;
        ui::TScriptedInteraction script;
        script.Message("gerado");
        AmbienteDemo amb(tela, &senha, c.leiaute->Programa);
        std::string log;
        amb.MostraLog = [&](AmbienteTelasRemessa&) {
            auto st = conn->Prepare("SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
            while (st->Step()) log += st->Column(0).AsString() + " " + st->Column(1).AsString() + "\n";
        };
        ResultadoRemessa r;
        {
            ui::TInteractionScope escopo(script);
            try {
                r = ExecutaRemessa(amb, *c.leiaute, *c.gerador);
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.lote << ": " << e.what() << "\n" << log;
            }
        }
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.lote << "\n" << log;
        EXPECT_EQ(leitor::Estrutura(LeLinhasArquivo(r.caminho)), c.estrutura) << c.lote;
        leitor::ComparaComGolden(r.caminho, c.golden);
    }
    base.DropHandle();
}

}  // namespace
