// The demo batches of the CNAB 240 layouts, of PAGFOR, Safra and Unibanco sent
// to their banks and answered as paid: the bank's return finds every item of
// the batch again, title items and transfers alike (where the layout lists
// transfers), on the demo database. The demo return files of these layouts are
// such answers: each is compared with the answer written here (under the build
// folder, for review when a remittance changes).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoHSBC.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/U_GeraPagamentoEletronicoReal.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"
#include "paymentfiles/tests/LeitorCnab240.h"
#include "paymentfiles/tests/RemessaDemoTeste.h"
#include "returnfiles/EngineSentItems.h"
#include "returnfiles/ReturnRoutines.h"
#include "returnfiles/tests/BankAnswer.h"

namespace {

template <class G>
std::unique_ptr<GeradorRemessa> Novo() {
    return std::make_unique<G>();
}

class DemoLoop : public remessa_demo::RemessaDemoTeste {
protected:
    // "D<item>" and "T<transfer>" of the batch, as the database holds them
    // (transfers under the return's own mark for them where it has one, none
    // where the return does not list them).
    std::set<std::string> ItensDoLote(double lote, const char* transferencia = "T") {
        std::set<std::string> itens;
        const std::string chave = std::to_string(static_cast<int64_t>(lote));
        auto d = conn_->Prepare("SELECT SEQUENCIAL_ITEM_PAGAMENTO FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                                "WHERE SEQUENCIAL_PAGAMENTO = " + chave);
        while (d->Step()) itens.insert("D" + d->Column(0).AsString());
        auto t = conn_->Prepare("SELECT ID_ITEM_PAGAMENTO_TRANSF FROM KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA "
                                "WHERE SEQUENCIAL_PAGAMENTO = " + chave);
        while (transferencia && t->Step()) itens.insert(transferencia + t->Column(0).AsString());
        return itens;
    }
};

// The result table's rows as "TIPO" + "NUMERO_PAGAMENTO" (as a whole number).
std::set<std::string> ItensDoRetorno(const std::string& tabela) {
    std::istringstream in(tabela);
    std::string linha;
    std::getline(in, linha);
    std::vector<std::string> colunas;
    {
        std::istringstream cab(linha);
        std::string c;
        while (std::getline(cab, c, '\t')) colunas.push_back(c);
    }
    const auto coluna = [&](const char* nome) {
        return static_cast<size_t>(std::find(colunas.begin(), colunas.end(), nome) - colunas.begin());
    };
    const size_t tipo = coluna("TIPO"), numero = coluna("NUMERO_PAGAMENTO");
    std::set<std::string> itens;
    while (std::getline(in, linha)) {
        std::vector<std::string> campos;
        std::istringstream l(linha);
        std::string c;
        while (std::getline(l, c, '\t')) campos.push_back(c);
        if (campos.size() <= std::max(tipo, numero)) continue;
        // Some returns show the number as the file gives it, leading zeros included.
        const size_t digito = std::min(campos[numero].find_first_not_of('0'), campos[numero].size());
        itens.insert(campos[tipo] + campos[numero].substr(digito));
    }
    return itens;
}

TEST_F(DemoLoop, EveryItemOfADemoBatchIsFoundInItsReturn) {
    const char* const kBrasil = "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = "
                                "'ex_gera_pagamento_eletronico_brasil' WHERE CODIGO_BANCO = 1";
    const char* const kBradescoCNAB240 =
        "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'ex_gera_pagamento_eletronico_bradescocnab240', "
        "LEIAUTE_PAGFOR = 'CNAB 240' WHERE CODIGO_BANCO = 237";
    const struct {
        double lote;
        std::unique_ptr<GeradorRemessa> (*novo)();
        const LeiauteRemessa* leiaute;
        const char* registro;  // SQL run first, "" for none
        const char* banco;     // of the return routine
        char modo;             // of the return, where the bank's header gives it
        bool demo;             // the batch whose answer is the layout's demo return file
        std::vector<std::string> (*resposta)(const std::vector<std::string>&, char) = bank_answer::Cnab240ComoPago;
        const char* transferencia = "T";  // TIPO of a transfer's row, nullptr: not listed
    } casos[] = {
        {7001, Novo<cnab240::GeradorCNAB240>, &cnab240::LeiauteCNAB240(), "", "cnab240", 0, true},
        {7101, Novo<itau::GeradorItau>, &itau::LeiauteItau(), "", "itau", 0, true},
        {7007, Novo<itau::GeradorItau>, &itau::LeiauteItau(), "", "itau", 0, false},
        {7003, Novo<santander::GeradorSantander>, &santander::LeiauteSantander(), "", "santander", 0, true},
        {7206, Novo<real::GeradorReal>, &real::LeiauteReal(), "", "real", 0, true},
        {7207, Novo<hsbc::GeradorHSBC>, &hsbc::LeiauteHSBC(), "", "hsbc", '0', true},
        {7205, Novo<brasil::GeradorBrasil>, &brasil::LeiauteBrasil(), kBrasil, "brasil", 0, true},
        {7201, Novo<pagfor::GeradorBradesco>, &pagfor::LeiauteBradesco(), "", "bradesco", 0, true,
         bank_answer::PagforComoPago},
        // Safra lists a transfer, which has no modality, as "X".
        {7202, Novo<safra::GeradorSafra>, &safra::LeiauteSafra(), "", "safra", 0, true, bank_answer::SafraComoPago,
         "X"},
        // Unibanco's return looks up payment items only: a transfer is not listed.
        {7203, Novo<unibanco::GeradorUnibanco>, &unibanco::LeiauteUnibanco(), "", "unibanco", 0, true,
         bank_answer::UnibancoComoPago, nullptr},
        {7006, Novo<bradesco240::GeradorBradescoCNAB240>, &bradesco240::LeiauteBradescoCNAB240(), kBradescoCNAB240,
         "bradescocnab240", 0, true},
    };
    EngineSentItems enviados(*conn_);
    const std::filesystem::path respostas = std::filesystem::path(KORVA_BINARY_DIR) / "returnfiles-demo-answers";
    std::filesystem::create_directories(respostas);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        if (*c.registro) conn_->Execute(c.registro);
        const std::unique_ptr<GeradorRemessa> gerador = c.novo();
        const ResultadoRemessa r = Envia(c.lote, *gerador, *c.leiaute);
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << log_;
        const std::string retorno =
            c.demo ? (respostas / ("retorno_" + std::string(c.banco) + ".ret")).string() : r.caminho + ".RET";
        bank_answer::Grava(retorno, c.resposta(LeLinhasArquivo(r.caminho), c.modo));
        if (c.demo) {
            const auto demo = std::filesystem::path(KORVA_SOURCE_DIR) / "returnfiles/demo" / ("retorno_" + std::string(c.banco) + ".ret");
            EXPECT_TRUE(std::filesystem::exists(demo) && leitor::LeArquivo(demo) == leitor::LeArquivo(retorno))
                << demo << " is not the answer to batch " << c.lote << "'s remittance; the answer is at " << retorno;
        }
        std::ostringstream out, err;
        EXPECT_EQ(RunReturnFile(c.banco, retorno, enviados, out, err), 0) << err.str();
        EXPECT_EQ(ItensDoRetorno(out.str()), ItensDoLote(c.lote, c.transferencia)) << out.str();
    }
}

}  // namespace
