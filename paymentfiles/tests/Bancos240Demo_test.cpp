// The demo batches of Itau and Santander sent through the host's screens on
// the embedded database, each file kept byte for byte as a golden file.
#include <gtest/gtest.h>

#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/tests/LeitorCnab240.h"
#include "paymentfiles/tests/RemessaDemoTeste.h"

namespace {

class Bancos240Demo : public remessa_demo::RemessaDemoTeste {};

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
