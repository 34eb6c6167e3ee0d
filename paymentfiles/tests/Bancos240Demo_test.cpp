// The demo batches of Itau and Santander sent through the host's screens on
// the embedded database, each file kept byte for byte as a golden file.
#include <gtest/gtest.h>

#include <memory>

#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/tests/LeitorCnab240.h"
#include "paymentfiles/tests/RemessaDemoTeste.h"

namespace {

class Bancos240Demo : public remessa_demo::RemessaDemoTeste {
protected:
    // Batch 7901, another of batch 7001's account and day, in that state.
    void OutroLote(const std::string& situacao) {
        conn_->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, "
                       "CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) "
                       "SELECT 7901, 91, CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, :1, TIPO "
                       "FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 7001",
                       {situacao});
    }
};

template <class G>
std::unique_ptr<GeradorRemessa> Novo() {
    return std::make_unique<G>();
}

// A generator keeps the counters of its run: one of its own for each batch.
TEST_F(Bancos240Demo, DemoBatchesAreSentAsTheirGoldenFiles) {
    // The register names one layout per bank: Bradesco's CNAB 240 batch goes
    // out once the row names it in place of PAGFOR.
    const char* const kBradescoCNAB240 =
        "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'ex_gera_pagamento_eletronico_bradescocnab240', "
        "LEIAUTE_PAGFOR = 'CNAB 240' WHERE CODIGO_BANCO = 237";
    const struct {
        double lote;
        std::unique_ptr<GeradorRemessa> (*novo)();
        const LeiauteRemessa* leiaute;
        const char* registro;  // SQL run first, "" for none
        const char* golden;
        const char* estrutura;
    } casos[] = {
        {7101, Novo<itau::GeradorItau>, &itau::LeiauteItau(), "", "itau_demo_7101.rem",
         "0 1 A B 5 1 J J52 B 5 1 A B J J52 5 1 N B 5 9"},
        {7007, Novo<itau::GeradorItau>, &itau::LeiauteItau(), "", "itau_demo_7007.rem",
         "0 1 A B 5 1 A B A B 5 9"},
        {7102, Novo<santander::GeradorSantander>, &santander::LeiauteSantander(), "", "santander_demo_7102.txt",
         "0 1 A B 5 1 O 5 1 J J52 5 9"},
        {7003, Novo<santander::GeradorSantander>, &santander::LeiauteSantander(), "", "santander_demo_7003.txt",
         "0 1 A B A B 5 1 A B 5 9"},
        {7005, Novo<santander::GeradorSantander>, &santander::LeiauteSantander(), "", "santander_demo_7005.txt",
         "0 1 A B 5 1 A B A B 5 9"},
        {7001, Novo<cnab240::GeradorCNAB240>, &cnab240::LeiauteCNAB240(), "", "cnab240_demo_7001.rem",
         "0 1 A B 5 1 J J52 5 1 A B A B A B 5 9"},
        {7004, Novo<cnab240::GeradorCNAB240>, &cnab240::LeiauteCNAB240(), "", "cnab240_demo_7004.rem",
         "0 1 A B 5 1 A B A B 5 9"},
        {7006, Novo<bradesco240::GeradorBradescoCNAB240>, &bradesco240::LeiauteBradescoCNAB240(), kBradescoCNAB240,
         "bradesco240_demo_7006.rem", "0 1 A B 5 1 A B A B 5 9"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.golden);
        if (*c.registro) conn_->Execute(c.registro);
        const std::unique_ptr<GeradorRemessa> gerador = c.novo();
        const ResultadoRemessa r = Envia(c.lote, *gerador, *c.leiaute);
        EXPECT_EQ(r.situacao, ResultadoRemessa::Enviada) << log_;
        if (r.situacao != ResultadoRemessa::Enviada) continue;
        EXPECT_EQ(leitor::Estrutura(LeLinhasArquivo(r.caminho)), c.estrutura);
        leitor::ComparaComGolden(r.caminho, c.golden);
    }
}

// The supplier's CNPJ or CPF is checked only while the configuration asks for
// it: batch 7301 of the demo fails on purpose with a supplier whose CNPJ has
// wrong check digits.
TEST_F(Bancos240Demo, SupplierCnpjIsCheckedWhenConfigured) {
    const struct {
        int validar;
        const char* mensagem;
        const char* log;
    } casos[] = {
        {1, "Envio do arquivo cancelado !", "73001 CNPJ 23456789000110 está inválido!\n"},
        {0, "gerado", ""},
    };
    for (const auto& c : casos) {
        conn_->Execute("UPDATE KORVA.CONFIG_KORVA SET VALIDAR_CNPJ_CPF = :1", {c.validar});
        itau::GeradorItau gerador;
        const ResultadoRemessa r = Envia(7301, gerador, itau::LeiauteItau(), c.mensagem);
        EXPECT_EQ(log_, c.log) << c.validar;
        EXPECT_EQ(r.situacao, c.validar ? ResultadoRemessa::Cancelada : ResultadoRemessa::Enviada) << c.validar;
    }
}

// The bank gets what the batch's items carry, and never more than the title
// has open when the run claims the batch: title 70001 (1.520,30, batch 7001)
// paid 1.000,00 by another way refuses the whole batch, its item cut to the
// 520,30 still open is sent for that.
TEST_F(Bancos240Demo, NoItemIsSentForMoreThanItsTitleHasOpenAtTheClaim) {
    conn_->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
                   "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (99021, 70001, "
                   "TO_DATE('17/12/2026', 'DD/MM/YYYY'), 4501, 1000, 1000)");
    cnab240::GeradorCNAB240 gerador;
    ResultadoRemessa r = Envia(7001, gerador, cnab240::LeiauteCNAB240(), "Envio do arquivo cancelado !");
    EXPECT_EQ(r.situacao, ResultadoRemessa::Recusada);
    EXPECT_NE(log_.find("70001 O valor a pagar 1.520,30 do título "), std::string::npos) << log_;
    EXPECT_NE(log_.find(" ultrapassa o seu valor em aberto 520,30!"), std::string::npos) << log_;
    EXPECT_EQ(Situacao(7001), "A");

    conn_->Execute("UPDATE KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_PAGAMENTO = 520.3 "
                   "WHERE SEQUENCIAL_PAGAMENTO = 7001 AND SEQUENCIAL_TITULO_PAGAR = 70001");
    cnab240::GeradorCNAB240 outro;
    r = Envia(7001, outro, cnab240::LeiauteCNAB240());
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << log_;
    EXPECT_EQ(Situacao(7001), "E");
    std::string arquivo;
    for (const std::string& l : LeLinhasArquivo(r.caminho)) arquivo += l + "\n";
    EXPECT_NE(arquivo.find("0000000052030"), std::string::npos) << arquivo;
    EXPECT_EQ(arquivo.find("0000000152030"), std::string::npos) << arquivo;
}

// What other batches claim of a title counts against its open value only
// while their file is sent and the bank has not returned the item: title
// 70001 (1.520,30) with 500,00 paid by another way has 1.020,30 open, less
// what another batch holds of it, never below zero; batch 7001 asks for all
// of it and is refused each time, naming what is open.
TEST_F(Bancos240Demo, OtherBatchesClaimATitlesOpenValueWhileSentAndUnreturned) {
    conn_->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
                   "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (99021, 70001, "
                   "TRUNC(SYSDATE) - 3, 4501, 500, 500)");
    const struct {
        const char* nome;
        const char* situacao;  // of the other batch
        const char* retorno;   // of its item
        const char* valor;     // its item's amount; NULL: its modality's
        const char* aberto;
    } casos[] = {
        {"sent, waiting for the return", "E", nullptr, "1000", "20,30"},
        {"not sent yet", "A", nullptr, "1000", "1.020,30"},
        {"returned by the bank", "E", "S", "1000", "1.020,30"},
        {"its modality's amount, more than is open", "E", nullptr, "NULL", "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        OutroLote(c.situacao);
        conn_->Execute(std::string("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                                   "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO, "
                                   "VALOR_PAGAMENTO, RETORNO) VALUES (79001, 7901, 70001, 70001, 'D', ") +
                       c.valor + ", :1)",
                       {c.retorno ? rtl::Variant(c.retorno) : rtl::Variant::Null()});
        cnab240::GeradorCNAB240 gerador;
        const ResultadoRemessa r = Envia(7001, gerador, cnab240::LeiauteCNAB240(), "Envio do arquivo cancelado !");
        EXPECT_EQ(r.situacao, ResultadoRemessa::Recusada) << log_;
        EXPECT_NE(log_.find(std::string(" ultrapassa o seu valor em aberto ") + c.aberto + "!"), std::string::npos)
            << log_;
        EXPECT_EQ(Situacao(7001), "A");
        conn_->Execute("DELETE FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 7901");
        conn_->Execute("DELETE FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 7901");
    }
}

}  // namespace

namespace {

// A title's items are summed, in this batch and in the other sent ones: title
// 70001 (1.520,30) with 500,00 paid by another way and two items of 300,00
// and 200,00 in another sent batch has 520,30 left; batch 7001 carries two
// items of it, refused while they pass that, to the cent.
TEST_F(Bancos240Demo, ATitlesItemsAreSummedInEachBatch) {
    conn_->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
                   "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (99021, 70001, "
                   "TRUNC(SYSDATE) - 3, 4501, 500, 500)");
    OutroLote("E");
    conn_->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO, VALOR_PAGAMENTO) "
                   "SELECT 79000 + N, 7901, 70001, 70001, 'D', 100 * (N + 1) "
                   "FROM (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL)");
    conn_->Execute("UPDATE KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_PAGAMENTO = 300 "
                   "WHERE SEQUENCIAL_PAGAMENTO = 7001 AND SEQUENCIAL_TITULO_PAGAR = 70001");
    const struct {
        const char* segundo;  // the amount of batch 7001's second item of the title
        bool recusado;
        const char* mensagem;
    } casos[] = {
        {"220.31", true, "O valor a pagar 520,31 do título "},
        {"220.3", false, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.segundo);
        conn_->Execute(std::string("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                                   "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO, "
                                   "VALOR_PAGAMENTO) VALUES (79010, 7001, 70001, 70001, 'D', ") +
                       c.segundo + ")");
        cnab240::GeradorCNAB240 gerador;
        const ResultadoRemessa r =
            Envia(7001, gerador, cnab240::LeiauteCNAB240(), c.recusado ? "Envio do arquivo cancelado !" : "gerado");
        EXPECT_EQ(r.situacao, c.recusado ? ResultadoRemessa::Recusada : ResultadoRemessa::Enviada) << log_;
        if (c.recusado) {
            EXPECT_NE(log_.find(c.mensagem), std::string::npos) << log_;
            EXPECT_NE(log_.find(" ultrapassa o seu valor em aberto 520,30!"), std::string::npos) << log_;
        } else {
            EXPECT_EQ(log_.find("ultrapassa"), std::string::npos) << log_;
        }
        conn_->Execute("DELETE FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_ITEM_PAGAMENTO = 79010");
    }
}

}  // namespace
