// The demo batches of Bradesco PAGFOR, Safra, Unibanco, Citibank, Banco do
// Brasil, Banco Real and HSBC sent through the host's screens on the embedded
// database, each file kept byte for byte as a golden file.
#include <gtest/gtest.h>

#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCitiBank.h"
#include "paymentfiles/U_GeraPagamentoEletronicoHSBC.h"
#include "paymentfiles/U_GeraPagamentoEletronicoReal.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"
#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"
#include "paymentfiles/tests/LeitorRemessa.h"
#include "paymentfiles/tests/RemessaDemoTeste.h"

namespace {

class BancosDemo : public remessa_demo::RemessaDemoTeste {};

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

// The bank's title number lives on the payable title and the Citibank branch
// on the modality row: the item query reads both, so an administrative cheque
// of Citibank and a purchase-order payment of Unibanco reach their files, and
// without them the run stops in validation.
TEST_F(BancosDemo, BankTitleNumberAndCitibankBranchReachTheFiles) {
    citibank::GeradorCitiBank citibank;
    unibanco::GeradorUnibanco unibanco;
    const struct {
        const char* nome;
        const char* alteracao;  // over the demo rows, after the modality below
        double lote;
        GeradorRemessa* gerador;
        const LeiauteRemessa* leiaute;
        int de, ate;            // where the value lands in its item's record
        const char* esperado;   // empty: the run is cancelled with the log below
        const char* log;
    } casos[] = {
        {"cheque com filial",
         "UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '073', CODIGO_FILIAL = '12' "
         "WHERE ID_TITULO_PAGAR_MODALIDADE = 72032",
         7204, &citibank, &citibank::LeiauteCitiBank(), 446, 448, "012", ""},
        {"cheque sem filial",
         "UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '073', CODIGO_FILIAL = NULL "
         "WHERE ID_TITULO_PAGAR_MODALIDADE = 72032",
         7204, &citibank, &citibank::LeiauteCitiBank(), 0, 0, "",
         "72032 Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!\n"},
        {"ordem de compra com numero",
         "UPDATE KORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = 'OC-4711' WHERE SEQUENCIAL_TITULO_PAGAR = 72022",
         7203, &unibanco, &unibanco::LeiauteUnibanco(), 220, 234, "000000000004711", ""},
        {"ordem de compra sem numero",
         "UPDATE KORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_PAGAR = 72022",
         7203, &unibanco, &unibanco::LeiauteUnibanco(), 0, 0, "",
         "72022 É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de titulos à pagar!\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        // The Unibanco TED between Unibanco accounts becomes a purchase-order payment.
        conn_->Execute("UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '03' "
                       "WHERE ID_TITULO_PAGAR_MODALIDADE = 72022");
        conn_->Execute(c.alteracao);
        const bool passa = *c.esperado != '\0';
        const ResultadoRemessa r = Envia(c.lote, *c.gerador, *c.leiaute, passa ? "gerado" : "cancelado");
        EXPECT_EQ(log_, c.log);
        if (!passa) {
            EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada);
            EXPECT_EQ(Situacao(c.lote), "A");
            continue;
        }
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << log_;
        int achados = 0;
        for (const std::string& linha : LeLinhasArquivo(r.caminho))
            if (linha.size() >= static_cast<size_t>(c.ate) && leitor::Campo(linha, c.de, c.ate) == c.esperado)
                ++achados;
        EXPECT_EQ(achados, 1) << leitor::LeArquivo(r.caminho);
    }
}

}  // namespace
