// The payment screen's period search as a user runs it on the demo model:
// every row of the list and the values it shows, in order, with titles
// partly paid, late, discounted, in foreign currencies, waiting in a sent
// electronic batch, tied to sales orders, of another company, and of a
// species the user may not see; then the settlement currencies written for
// the auxiliary selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/rtl/Variant.h"

namespace {

using rtl::Variant;

class PesquisaPeriodo : public testes::TelaPagamentoTeste {
protected:
    PesquisaPeriodo() {
        // 46001 (due 10/12, late, fine 30 and 2 a day) is paid 600 of its 1,500 on 15/12
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, NUMERO_RECIBO) "
            "VALUES (46101, 46001, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 4501, 600, 612, 'R-46101')");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 600 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // a euro title of the entry note that leads to two sales orders, 2 a day late since 14/12
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO, "
            "MORA_DIARIA, SEQUENCIAL_NOTA_ENTRADA) VALUES (46102, 1, 1, 3, 'EU-46102', 3, TO_DATE('01/12/2026', "
            "'DD/MM/YYYY'), TO_DATE('14/12/2026', 'DD/MM/YYYY'), TO_DATE('14/12/2026', 'DD/MM/YYYY'), 250.5, 'M', 'A', "
            "3, 'KORVA', 'V', 0.25, 6403)");
        // company 2's title kept by company 1 as its local company
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO) "
            "VALUES (46103, 2, 1, 1, 'NF-46103', 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('20/12/2026', "
            "'DD/MM/YYYY'), TO_DATE('20/12/2026', 'DD/MM/YYYY'), 99.99, 'D', 'A', 1, 'KORVA', 'V')");
        // a species the user is not registered for: never listed, yet in the auxiliary selection
        Sql("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) "
            "VALUES (46101, 'RES', 'Reservado')");
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO) "
            "VALUES (46104, 1, 1, 3, 'NF-46104', 46101, TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('21/12/2026', "
            "'DD/MM/YYYY'), TO_DATE('21/12/2026', 'DD/MM/YYYY'), 10, 'D', 'A', 1, 'KORVA', 'V')");
    }
    void Periodo(const char* inicial, const char* final_) {
        D().Select("ComboBox1", "Período");
        D().SetText("DateEdit1", inicial);
        D().SetText("DateEdit2", final_);
        D().Click("b_executa");
    }
};

TEST_F(PesquisaPeriodo, ListsEveryRowWithItsValuesInOrder) {
    Periodo("01/12/2026", "31/12/2026");
    db::TQuery& q = *Tela().Q_Titulo_Aberto;
    ASSERT_TRUE(q.Active());
    // key, company, species, number, payee, due, currency, value, open value, the day's rate, sales orders and
    // their references, open-value kind, rate, open value read, charges paid, days late, daily interest and
    // its total, currency rank, the open value's currency, origin
    const char* colunas[] = {"SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPRESA", "CODIGO_ESPECIE", "NUMERO_TITULO", "DESCRICAO",
                             "DATA_VENCIMENTO", "CIFRA", "VALOR", "VALOR_ABERTO", "COTACAO_DIA", "NUMERO_ORDEM_VENDA",
                             "NUMERO_REFERENCIA_FRIGORIFICO", "NUMERO_REFERENCIA_CLIENTE", "TIPO_VALOR_ABERTO",
                             "VALOR_INDICE", "VALOR_ABERTO_1", "ENCARGOS_PAGOS", "DIAS_ATRASO", "MORA_DIARIA",
                             "VALOR_MORA", "ORDEM_INDICE", "INDICE_VLR_ABERTO", "DESCRICAO_ORIGEM"};
    const std::vector<std::string> esperadas = {
        "46001|1|NF|NF-46001|João Batista Ferreira|10/12/2026|R$|1500|900|||||1|1|900|12|8|2|16|1|1|Notas de Entradas",
        "46102|1|NF|EU-46102|João Batista Ferreira|14/12/2026|€|250,5|250,5|R$ 6,123|1001|VS-1001||1|6,1234|250,5|0|4|"
        "1,53085|6,1234|3|3|Notas de Entradas",
        "46004|1|NF|NF-46004|João Batista Ferreira|15/12/2026|R$|500|0|||||2|1|500|0|3|0|0|1|1|Outras Despesas",
        "46103|2|DUP|NF-46103|Agropecuária Boa Esperança Ltda|20/12/2026|R$|99,99|99,99|||||1|1|99,99|0|-2|0|0|1|1|"
        "Outras Despesas",
        "46003|1|NF|INV-46003|João Batista Ferreira|22/12/2026|US$|800|800|||||1|1|800|0|-4|0|0|2|2|Outras Despesas",
        "29001|1|NF|NF-9101|João Batista Ferreira|30/12/2026|R$|1520,3|1520,3|||||1|1|1520,3|0|-12|0|0|1|1|Outras Despesas",
        "46002|1|NF|NF-46002|João Batista Ferreira|30/12/2026|R$|2000|2000|||||1|1|2000|0|-12|0|0|1|1|Notas de Entradas",
    };
    std::vector<std::string> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        std::string l;
        for (const char* c : colunas) l += (l.empty() ? "" : "|") + q.FieldByName(c).AsString();
        linhas.push_back(l);
        // the totals and the number of currencies are the same on every row
        EXPECT_EQ(q.FieldByName("VALOR_TOTAL_ABERTO_NAC").AsString(), "4770,79");
        EXPECT_EQ(q.FieldByName("VALOR_TOTAL_ABERTO_EST1").AsString(), "800");
        EXPECT_EQ(q.FieldByName("INDICES_SELECIONADOS").AsString(), "3");
    }
    EXPECT_EQ(linhas, esperadas);
    EXPECT_EQ(Tela().DBText1->Caption(), "4.770,79");
    EXPECT_EQ(Tela().DBText2->Caption(), "800,00");

    // the auxiliary selection has no species condition: 46104 gets its currency too
    std::vector<std::string> moedas;
    auto st = banco_.Host().Prepare("SELECT CHAVE, MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO ORDER BY CHAVE");
    while (st->Step()) moedas.push_back(st->Column(0).AsString() + ":" + st->Column(1).AsString());
    EXPECT_EQ(moedas, (std::vector<std::string>{"29001:1", "46001:1", "46002:1", "46003:2", "46004:1", "46102:3",
                                                "46103:1", "46104:1"}));
}

// The period holds whole days: a due time late on the last day is in, a minute
// before the first day or the midnight after the last is out; a title
// without a currency ranks after the others and is open in the national one.
TEST_F(PesquisaPeriodo, HoldsWholeDaysAndRanksATitleWithoutCurrencyLast) {
    struct Caso {
        int chave;
        const char* vencimento;
    } casos[] = {{46105, "20/12/2026 18:30"}, {46106, "13/12/2026 23:59"}, {46107, "21/12/2026 00:00"}};
    for (const Caso& c : casos)
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, USUARIO_CRIACAO, TIPO_DESCONTO) "
            "VALUES (:1, 1, 1, 3, 'NF-' || :1, 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), "
            "TO_DATE(:2, 'DD/MM/YYYY HH24:MI'), TO_DATE(:2, 'DD/MM/YYYY HH24:MI'), 40, 'D', 'A', 'KORVA', 'V')",
            {Variant(c.chave), Variant(c.vencimento)});
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_INDICE = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46105");
    Periodo("14/12/2026", "20/12/2026");
    db::TQuery& q = *Tela().Q_Titulo_Aberto;
    std::vector<std::string> linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas.push_back(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString() + "|" + q.FieldByName("CIFRA").AsString() +
                         "|" + q.FieldByName("VALOR_ABERTO").AsString() + "|" + q.FieldByName("ORDEM_INDICE").AsString() +
                         "|" + q.FieldByName("INDICE_VLR_ABERTO").AsString() + "|" +
                         q.FieldByName("INDICES_SELECIONADOS").AsString() + "|" +
                         q.FieldByName("VALOR_TOTAL_ABERTO_NAC").AsString());
    EXPECT_EQ(linhas, (std::vector<std::string>{"46102|€|250,5|2|3|3|390,49", "46004|R$|0|1|1|3|390,49",
                                                "46103|R$|99,99|1|1|3|390,49", "46105||40|3|1|3|390,49"}));
}

// An instalment of the entry note shows the note's sales orders as the note's
// own title does, and the sales-order entry finds both.
TEST_F(PesquisaPeriodo, AnInstalmentShowsTheSalesOrdersOfItsNoteAndBothAreFoundByThem) {
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO) "
        "VALUES (46108, 1, 1, 3, 'NF-46108/2', 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('16/12/2026', "
        "'DD/MM/YYYY'), TO_DATE('16/12/2026', 'DD/MM/YYYY'), 70, 'M', 'A', 1, 'KORVA', 'V')");
    Sql("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (ID_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, "
        "DATA_VENCIMENTO, VALOR) VALUES (46108, 6403, 46108, TO_DATE('16/12/2026', 'DD/MM/YYYY'), 70)");
    Periodo("14/12/2026", "16/12/2026");
    db::TQuery& q = *Tela().Q_Titulo_Aberto;
    std::vector<std::string> linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas.push_back(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString() + "|" +
                         q.FieldByName("NUMERO_ORDEM_VENDA").AsString() + "|" +
                         q.FieldByName("NUMERO_REFERENCIA_FRIGORIFICO").AsString());
    EXPECT_EQ(linhas, (std::vector<std::string>{"46102|1001|VS-1001", "46004||", "46108|1001|VS-1001"}));

    D().Select("ComboBox1", "No. Ordem Venda");
    D().SetText("Edit4", "1001");
    D().Focus("edtIndice");
    std::vector<std::string> achados;
    for (q.First(); !q.Eof(); q.Next()) achados.push_back(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString());
    EXPECT_EQ(achados, (std::vector<std::string>{"46102", "46108"}));
}

// An automated payment checks the species of every title of the auxiliary
// selection once the settlement currencies are written: a title of a species
// the user is not registered for stops the entry before the list opens.
TEST_F(PesquisaPeriodo, AnAutomatedPaymentChecksTheSpeciesOfTheSelection) {
    Tela().SetBaixarPeloFechamentoViagem(1);
    PorChave({46001});
    ASSERT_TRUE(Tela().Q_Titulo_Aberto->Active());
    EXPECT_EQ(Tela().Q_Titulo_Aberto->RecordCount(), 1);

    script_.Message("O Usuário \"KORVA\", não esta cadastrado na Espécie De Títulos 46101 Por favor, verifique!");
    PorChave({46104});
    EXPECT_FALSE(Tela().Q_Titulo_Aberto->Active());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46104"), 1);
}

}  // namespace
