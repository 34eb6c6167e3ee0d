// Unibanco's own layout of 320 positions.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/RemessaFalsaTeste.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/LeitorRemessa.h"

namespace fs = std::filesystem;
using dados::Com;
using dados::Dia;
using leitor::Campo;

namespace {

// Agency, account and digit run together as the 03211234567 that the header and detail tests
// expect.
LinhaDados Parametro(const std::string& diretorio) {
    return LinhaDados{{"CODIGO_AGENCIA", "0321"},
                      {"NUMERO_CONTA", "123456"},
                      {"DIGITO_CONTA", "7"},
                      {"RAZAO_SOCIAL_EMPRESA", "Frigorífico São João Ltda"},
                      {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
}

// A complete item, so that a test overrides just the fields it is about. The title number follows
// from the sequence (item 1 is title 1001), and valor fills both the document value and the gross
// value. The due date, 8 March, differs from the payment date, the 10th, so a mix-up of the two
// shows in the expected texts.
LinhaDados Item(int sequencial, double valor, const char* modalidade) {
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencial},
                      {"CODIGO_FORNECEDOR", 40},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"DESCRICAO_MODALIDADE", "DOC/TED"},
                      {"CODIGO_COMPENSACAO", "7"},
                      {"FINALIDADE_DOC", "1"},
                      {"CODIGO_BANCO_FORNECEDOR", "409"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "1234"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "5"},
                      {"CONTA_CORRENTE", "998877"},
                      {"DIGITO_CONTA_CORRENTE", "6"},
                      {"NOME_BANCO_FORNECEDOR", "Unibanco"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "José da Silva"},
                      {"TIPO_PESSOA_FAVORECIDO", "F"},
                      {"CNPJ_FAVORECIDO", "529.982.247-25"},
                      {"ENDERECO_FORNECEDOR", "Rua Um, 10"},
                      {"CIDADE_FORNECEDOR", "Palmas"},
                      {"UF_FORNECEDOR", "TO"},
                      {"CEP_FORNECEDOR", "77001-234"},
                      {"NUMERO_TITULO", "NF-77"},
                      {"NUMERO_TITULO_BANCO", "OC-1234"},
                      {"NOSSO_NUMERO", "12345678901"},
                      {"CAMPO_LIVRE", "1234567890123456789012345"},
                      {"DIGITO_CODIGO_BARRA", "7"},
                      {"FATOR_VENCIMENTO", "1000"},
                      {"VALOR_DOCUMENTO", valor},
                      {"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 3, 8)},
                      {"DATA_VENCIMENTO_ORIGINAL", Dia(2025, 3, 8)},
                      {"VALOR_BRUTO", valor},
                      {"QTD_PAGAMENTOS", 1}};
}

// Hands the bank's parameter, payment and layout to the shared fixture for its batch runs. Detalhe
// goes round those runs and formats a single item, so the field tests need no file.
class UnibancoTest : public RemessaFalsaTeste<unibanco::GeradorUnibanco> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    // The payment date appears in the detail line as 100325. Detalhe repeats it by hand when it
    // computes the charges, so the two have to change together.
    LinhaDados PagamentoBanco() const override {
        return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 801},
                          {"SEQUENCIAL_CONTA_CORRENTE", 16},
                          {"DATA_PAGAMENTO", Dia(2025, 3, 10)},
                          {"CODIGO_BANCO", 409},
                          {"LEIAUTE_PAGFOR", "CNAB 240"}};
    }
    const LeiauteRemessa& Leiaute() const override { return unibanco::LeiauteUnibanco(); }
    // Computes the charges with the payment date and 5 March, the day the expected texts show as
    // the run's (050325), then formats the line. It does not go through Executa, so a test can
    // also look at the line of an item whose batch would be refused. amb_.parametro is
    // dereferenced and must be set.
    std::string Detalhe(const LinhaDados& item) {
        const EncargosItem e =
            CalculaEncargosItem(item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
        return unibanco::Detalhe({*amb_.parametro, amb_.pagamento, amb_.agora}, item, e, 2);
    }
};

// One item yields header, detail and trailer. The control figures add up as 1 detail + 2 control
// records = 3, and both sums equal the item's 250.
TEST_F(UnibancoTest, OneBillGivesThreeLinesWithTheirCounts) {
    amb_.itens = {Item(1, 250, "31")};
    const ResultadoRemessa r = Executa();
    // The checks below read r.caminho, so the test stops here if nothing was sent and shows the
    // messages of the file check.
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << leitor::Junta(r.conferencia);
    EXPECT_EQ(leitor::Junta(leitor::Confere(leitor::LeArquivo(r.caminho), leitor::kUnibanco)), "");
    const auto linhas = LeLinhasArquivo(r.caminho);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(Campo(linhas[0], 1, 36), "01REMESSA08CONTAS A PAGAR03211234567");
    EXPECT_EQ(Campo(linhas[0], 67, 90), "409UNIBANCO       050325");
    EXPECT_EQ(Campo(linhas[0], 315, 320), "000001");
    EXPECT_EQ(Campo(linhas[1], 1, 1), "2");
    EXPECT_EQ(Campo(linhas[1], 315, 320), "000002");
    // Record type 9, one detail in six digits, the total as thirteen digits of cents (250.00 is
    // 0000000025000), then 000003.
    EXPECT_EQ(Campo(linhas[2], 1, 26), "9000001" "0000000025000" "000003");
    EXPECT_EQ(Campo(linhas[2], 315, 320), "000003");
    EXPECT_EQ(r.controle.QtdeRegistros, 1);
    EXPECT_EQ(r.controle.QtdeRegistrosControle, 2);
    EXPECT_EQ(r.controle.QtdeTitulos, 3);
    EXPECT_EQ(r.controle.SomaValorPagamento, 250);
    EXPECT_EQ(r.controle.ValorTotalPagar, 250);
}

// The number is (dados + valor) * tipo, zero-filled to 18 digits: (40912340000000000 + 150000) * 7
// = 286386380001050000. Values of this size exceed 2^53, above which a double skips integers. The
// upper edge is 142857142857142857 * 7, eighteen nines, which still fits; (599999999999999999 + 1)
// * 2 does not.
TEST(UnibancoControle, ControlNumberIsExactDecimalArithmetic) {
    const struct {
        const char *dados, *valor, *tipo;
        // nullopt means that there is no number: the result is too long, or dados is empty or
        // holds a non-digit. A tipo of 0 is different and gives a valid field of zeros.
        std::optional<std::string> esperado;
    } casos[] = {
        {"040912340000000000", "0000000150000", "7", "286386380001050000"},
        {"040912340000000000", "0000000150000", "0", "000000000000000000"},
        {"000000000000000000", "0000000000001", "1", "000000000000000001"},
        // 19 digits, beyond a double's exact range: does not fit the field.
        {"599999999999999999", "0000000000001", "2", std::nullopt},
        {"142857142857142857", "0000000000000", "7", "999999999999999999"},
        {"", "0000000150000", "7", std::nullopt},
        {"04091234000000000X", "0000000150000", "7", std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(unibanco::NumeroControle(c.dados, c.valor, c.tipo), c.esperado) << c.dados << " " << c.tipo;
}

// Positions de to ate count from 1 and include both ends. The control number at 263-280 comes from
// the line's own positions 33-50, the amount and the compensation code: in the 05 case
// (1000000000150 + 150000) * 1 gives 000001000000150150. The 150 ending that data is the
// percentage, 1500 / 100000 = 1.5 %, in hundredths.
TEST_F(UnibancoTest, DetailFieldsByModality) {
    const struct {
        const char* caso;
        // A two-character account digit puts its first character in the last place of the
        // ten-position account field: 123456789012 with 5X gives 123456789 and then 5, while
        // 313-314 hold 5X whole. With one character the field keeps the account's first ten
        // digits.
        LinhaDados item;
        int de, ate;
        // Adjacent literals split the text by field. The bar code has 3 + 1 + 1 + 4 + 10 + 25 = 44
        // positions, with 250.00 written as 0000025000 before the free field.
        std::string esperado;
    } casos[] = {
        {"04: control number of the example", Item(1, 1500, "04"), 263, 280, "286386380001050000"},
        {"04: empty compensation gives zeros", Com(Item(1, 1500, "04"), {{"CODIGO_COMPENSACAO", ""}}), 263, 280,
         "000000000000000000"},
        {"shared fields", Item(1, 1500, "04"), 1, 67, "2" "03211234567" + std::string(17, ' ') + "234" "0409" "1234" "0000000000"
                                                   "4" "0" "7" "1" "0000000150000"},
        {"dates of the run and of the payment", Item(1, 1500, "04"), 83, 94, "050325" "100325"},
        {"05: percentage of the gross revenue",
         Com(Item(1, 1500, "05"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 100000}, {"ID_CONTRIBUINTE", "11.222.333/0001-81"}}), 33,
         50, "0000010000000" "00150"},
        {"05: its control number from its own record",
         Com(Item(1, 1500, "05"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 100000}, {"CODIGO_COMPENSACAO", "1"}}), 263, 280,
         "000001000000150150"},
        {"06: contributor type 1", Com(Item(1, 10, "06"), {{"TIPO_CONTRIBUINTE", "1"}}), 68, 68, "2"},
        {"06: contributor type 2", Com(Item(1, 10, "06"), {{"TIPO_CONTRIBUINTE", "2"}}), 68, 68, "1"},
        {"06: contributor type 3", Com(Item(1, 10, "06"), {{"TIPO_CONTRIBUINTE", "3"}}), 68, 68, "0"},
        {"02: purpose 3", Com(Item(1, 10, "02"), {{"FINALIDADE_DOC", "3"}}), 307, 311, "00617"},
        {"02: purpose 9", Com(Item(1, 10, "02"), {{"FINALIDADE_DOC", "9"}}), 307, 311, "     "},
        {"01: two-character account digit", Com(Item(1, 10, "01"), {{"DIGITO_CONTA_CORRENTE", "5X"}, {"CONTA_CORRENTE", "123456789012"}}),
         41, 50, "1234567895"},
        {"01: its second character at 314", Com(Item(1, 10, "01"), {{"DIGITO_CONTA_CORRENTE", "5X"}}), 313, 314, "5X"},
        {"01: one-character account digit", Com(Item(1, 10, "01"), {{"DIGITO_CONTA_CORRENTE", "7"}, {"CONTA_CORRENTE", "123456789012"}}),
         41, 50, "1234567890"},
        {"01: agency name", Com(Item(1, 10, "01"), {{"NOME_BANCO_FORNECEDOR", "Banco ABC"}}), 197, 216, "AGENCIA BANCO ABC   "},
        {"01: payee without a bank name", Com(Item(1, 10, "01"), {{"NOME_BANCO_FORNECEDOR", rtl::Variant::Null()}}), 197, 216,
         "AGENCIA             "},
        {"01: upper case before accents", Item(1, 10, "01"), 95, 124, "JOSE DA SILVA                 "},
        {"01: a company payee is paid by its CNPJ",
         Com(Item(1, 10, "01"), {{"TIPO_PESSOA_FAVORECIDO", "J"}, {"CNPJ_FAVORECIDO", "11.222.333/0001-81"}}), 281, 296,
         "02" "11222333000181"},
        {"01: a person by the CPF", Com(Item(1, 10, "01"), {{"TIPO_PESSOA_FAVORECIDO", "F"}, {"CNPJ_FAVORECIDO", "52998224725"}}),
         281, 296, "01" "00052998224725"},
        {"03: order number and due date", Item(1, 10, "03"), 220, 247, "000000000001234" "14" "77445" "080325"},
        {"31: bar-code data", Item(1, 250, "31"), 125, 168, "409" "9" "7" "1000" "0000025000" "1234567890123456789012345"},
    };
    for (const auto& c : casos) {
        const std::string d = Detalhe(c.item);
        // A field of the wrong width would shift what follows it, even where the compared
        // positions still match.
        EXPECT_EQ(d.size(), 320u) << c.caso;
        EXPECT_EQ(Campo(d, c.de, c.ate), c.esperado) << c.caso;
    }
    // Modality 30 starts with record type 1, unlike the type 2 of the 04 and 31 items, and carries
    // the company's account three times.
    const std::string t1 = Detalhe(Item(1, 80, "30"));
    EXPECT_EQ(t1.size(), 320u);
    EXPECT_EQ(Campo(t1, 1, 36), "1" "03211234567" "03211234567" "03211234567" "01");
}

// The code is checked as a number, so every spelling of it writes the same file.
TEST_F(UnibancoTest, EverySpellingOfTheCompensationCodeWritesTheSameControlNumber) {
    const std::string sete = Detalhe(Com(Item(1, 10, "02"), {{"CODIGO_COMPENSACAO", "7"}}));
    EXPECT_EQ(Campo(sete, 53, 53), "7");
    // Equal lines would prove little if the data behind the control number were zeros in each of
    // them.
    EXPECT_NE(Campo(sete, 33, 50), std::string(18, '0'));
    for (const char* codigo : {"07", "007", " 7"}) {
        SCOPED_TRACE(codigo);
        // The batch run shows that the validation accepts the spelling; the comparison after it
        // covers the whole line, not just the control number.
        amb_.itens = {Com(Item(1, 10, "02"), {{"CODIGO_COMPENSACAO", codigo}})};
        Executa();
        EXPECT_TRUE(Mensagens().empty());
        EXPECT_EQ(Detalhe(Com(Item(1, 10, "02"), {{"CODIGO_COMPENSACAO", codigo}})), sete);
    }
}

// Each item has at most one fault, and an empty list means that it passes. For the large
// percentage, 1500 over a revenue of 100 is 1500 %, or 150000 in hundredths, one digit more than
// the field's five. A free field of " 5123" counts as an unregistered bill in spite of its leading
// blank.
TEST_F(UnibancoTest, ValidationLogsEachFailedCheck) {
    const struct {
        const char* caso;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"02 to another bank", Com(Item(1, 10, "02"), {{"CODIGO_BANCO_FORNECEDOR", "341"}}),
         {"Para esta modalidade DOC/TED o banco do favorecido deve ser 409-Unibanco!"}},
        {"02 with compensation 6", Com(Item(1, 10, "02"), {{"CODIGO_COMPENSACAO", "6"}}),
         {"Para esta modalidade DOC/TED deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!"}},
        {"02 with compensation 5 and bank 409", Com(Item(1, 10, "02"), {{"CODIGO_COMPENSACAO", "5"}}), {}},
        {"30 without the free field", Com(Item(1, 10, "30"), {{"CAMPO_LIVRE", ""}}),
         {"É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!"}},
        {"30 of an unregistered bill", Com(Item(1, 10, "30"), {{"CAMPO_LIVRE", " 5123"}}),
         {"Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é uma cobrança sem registro!"}},
        {"transfer without a modality", Com(Item(1, 10, ""), {{"TIPO", "T"}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"a modality the layout does not write", Item(1, 10, "08"),
         {"Modalidade de pagamento 08 não é gerada no arquivo Unibanco: o item não seria enviado ao banco!"}},
        {"05 without gross revenue", Item(1, 10, "05"),
         {"Para o DARF Simples a receita bruta acumulada deve ser maior que zero!"}},
        {"05 with a percentage too large", Com(Item(1, 1500, "05"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 100}}),
         {"Para o DARF Simples o percentual sobre a receita bruta acumulada não cabe no arquivo!"}},
        {"06 whose control number has 19 digits",
         Com(Item(1, 10, "06"), {{"NUMERO_REFERENCIA_TRIBUTO", "59999999999999999"}, {"CODIGO_COMPENSACAO", "2"}}),
         {"O número de controle do pagamento não cabe em 18 dígitos: confira a conta, a referência e a câmara de "
          "compensação do favorecido!"}},
    };
    for (const auto& c : casos) {
        amb_.itens = {c.item};
        Executa();
        // The whole list is compared, so an extra message fails too. The passing item follows two
        // refused ones, which means that messages of an earlier run must not linger.
        EXPECT_EQ(Mensagens(), c.mensagens) << c.caso;
    }
}

}  // namespace

namespace {

TEST_F(UnibancoTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(UnibancoTest, BatchCasesEveryLayoutSendsAlike) {
    // The shared fixture picks each item's number and value; the lambda turns them into a Unibanco
    // item of modality 03.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v, "03"); }, "01");
}

}  // namespace
