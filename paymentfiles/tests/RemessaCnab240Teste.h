#pragma once
// The fixture of the CNAB 240 bank layouts' tests: a batch of a bank over the
// in-memory host, run through the remittance frame into a folder of its own,
// and a table runner for the fields of the records it writes.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/RemessaFalsaTeste.h"
#include "paymentfiles/tests/LeitorCnab240.h"

// linha with the columns of valores set or replaced.
inline LinhaDados Com(LinhaDados linha, std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [c, v] : valores) linha.Define(c, v);
    return linha;
}

// One row of a table of record fields: the items of the batch, the structure
// of the file, and the text of positions de-ate of its line (from 1).
struct CasoCampo {
    const char* nome;
    std::vector<LinhaDados> itens;
    const char* estrutura;
    int linha;
    int de, ate;
    std::string esperado;
};

template <class Gerador>
class RemessaCnab240Teste : public RemessaFalsaTeste<Gerador> {
protected:
    using RemessaFalsaTeste<Gerador>::amb_;
    using RemessaFalsaTeste<Gerador>::Limpa;
    using RemessaFalsaTeste<Gerador>::Executa;

    virtual const leitor::Regras& Regras() const = 0;

    std::string PrimeiroLog() const { return amb_.log.empty() ? "" : ": " + amb_.log[0].mensagem; }

    // Sends each row's batch and checks its structure, its field and the reader's sums.
    void ConfereCampos(const std::vector<CasoCampo>& casos) {
        for (const auto& c : casos) {
            Limpa();
            amb_.itens = c.itens;
            const ResultadoRemessa r = Executa();
            ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.nome << PrimeiroLog();
            const auto l = LeLinhasArquivo(r.caminho);
            EXPECT_EQ(leitor::Estrutura(l), c.estrutura) << c.nome;
            ASSERT_LE(c.linha, static_cast<int>(l.size())) << c.nome;
            EXPECT_EQ(leitor::Campo(l[static_cast<size_t>(c.linha - 1)], c.de, c.ate), c.esperado) << c.nome;
            EXPECT_EQ(leitor::Confere(l, Regras()), std::vector<std::string>{}) << c.nome;
        }
    }
};
