// Every CNPJ and CPF the demo database holds has its right check digits, as
// the sending screen's validators see them. Left out: the supplier that the
// demo keeps wrong on purpose (its batch 7301 must fail validation).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/routines/Rotinas.h"
#include "paymentfiles/tests/RemessaDemoTeste.h"
#include "platform/host/TF_Enviar_Pagamento_Banco_Senha.h"

namespace {

// Reads each filled CNPJ or CPF column named in one small table and puts its values through the
// sending screen's validators. The fixture supplies the connection conn_. The single test builds
// one query per table row, counts the digits of each value to tell a CNPJ from a CPF, and gives
// the text as stored to the matching validator. A bad value is reported with its table, column and
// key, and the reading goes on.
class CnpjDemo : public remessa_demo::RemessaDemoTeste {};

TEST_F(CnpjDemo, EveryDemoCnpjAndCpfHasItsCheckDigits) {
    const struct {
        const char* tabela;
        const char* chave;
        const char* coluna;
        // Keys of the rows to skip, compared as text with the key column. An empty set checks the
        // whole column.
        std::set<std::string> erradosDeProposito;
    } colunas[] = {
        {"KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CNPJ", {}},
        {"KORVA_VEN.ENTIDADE", "CODIGO_ENTIDADE", "CNPJ_CPF", {"8"}},
        {"KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", "CGC", {"8"}},
        {"KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "CGC", {}},
        {"KORVA_FIN.CONTA_CORRENTE_ENTIDADE", "ID_CONTA_CORRENTE_ENTIDADE", "CNPJ_CPF", {}},
        {"KORVA_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "CNPJ_CPF_FAVORECIDO", {}},
        {"KORVA_FIN.TITULO_PAGAR_MODALIDADE", "ID_TITULO_PAGAR_MODALIDADE", "CNPJ_CPF_FAVORECIDO", {"73001"}},
        {"KORVA_FIN.TITULO_PAGAR_MODALIDADE", "ID_TITULO_PAGAR_MODALIDADE", "CNPJ_CPF_PAGADOR", {}},
        {"KORVA_FIN.TITULO_PAGAR_MODALIDADE", "ID_TITULO_PAGAR_MODALIDADE", "CNPJ_CPF_SACADOR", {}},
    };
    hostscreens::TCheckCGC cnpj;
    hostscreens::TCheckCPF cpf;
    int lidos = 0;
    for (const auto& c : colunas) {
        auto st = conn_->Prepare(std::string("SELECT ") + c.chave + ", " + c.coluna + " FROM " + c.tabela +
                                 " WHERE " + c.coluna + " IS NOT NULL");
        while (st->Step()) {
            const std::string chave = st->Column(0).AsString(), valor = st->Column(1).AsString();
            SCOPED_TRACE(std::string(c.tabela) + "." + c.coluna + " of " + chave + ": " + valor);
            if (c.erradosDeProposito.count(chave)) continue;
            // Counts only rows that reach a check, so a database with nothing but skipped keys
            // fails the last expectation instead of passing unread.
            ++lidos;
            const std::string digitos = SomenteNumeros(valor);
            // The length is that of the digits alone, so 11.222.333/0001-81 counts 14. A value
            // with no digit at all ends in the failure below.
            if (digitos.size() == 14) {
                cnpj.Text = valor;
                EXPECT_TRUE(cnpj.Valid());
            } else if (digitos.size() == 11) {
                cpf.Text = valor;
                EXPECT_TRUE(cpf.Valid());
            } else {
                ADD_FAILURE() << "neither a CNPJ nor a CPF";
            }
        }
    }
    EXPECT_GT(lidos, 0);
}

}  // namespace
