// Banco Real (356) in the CNAB 240 family.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoReal.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/RemessaFalsaTeste.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/LeitorCnab240.h"

namespace fs = std::filesystem;
using dados::Com;
using dados::Dia;
using leitor::Campo;

namespace {

// Lays this bank's agency and account over the shared company data. The file header's agreement
// code is built from them without the check digits: 0456, then 7654321, then PG.
LinhaDados Parametro(const std::string& diretorio) {
    return Com(dados::EmpresaAraguaina(diretorio),
               {{"CODIGO_BANCO", "356"},
                {"TIPO_INSCRICAO_EMPRESA", "02"},
                {"CODIGO_AGENCIA", "0456"},
                {"DIGITO_AGENCIA", "1"},
                {"NUMERO_CONTA", "7654321"},
                {"DIGITO_CONTA", "9"}});
}

// Paid on 05/03/2025, the day of the run.
LinhaDados Pagamento() {
    // NUMERO_PAGAMENTO 8 comes back as 000008 in the file header, so changing it here breaks
    // RecordFields.
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 951}, {"SEQUENCIAL_CONTA_CORRENTE", 110}, {"NUMERO_PAGAMENTO", 8},
                      {"DATA_PAGAMENTO", Dia(2025, 3, 5)}, {"CODIGO_BANCO", 356}, {"LEIAUTE_PAGFOR", "CNAB 240"}};
}

// Builds a complete title item that the cases then bend with Com. The gross, document and total
// amounts start out equal, so a case that overrides one of them shows which one a field reads. The
// lower-case state is deliberate: segment B is expected to carry TO.
LinhaDados Item(int sequencial, double valor, const char* modalidade = "03", const char* servico = "20") {
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencial},
                      {"CODIGO_FORNECEDOR", 40},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"FINALIDADE_DOC", servico},
                      {"CODIGO_COMPENSACAO", "018"},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "912"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "3"},
                      {"CONTA_CORRENTE", "998877"},
                      {"DIGITO_CONTA_CORRENTE", "6"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Agropecuária Boa Esperança"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "12345678000195"},
                      {"CEP_FORNECEDOR", "77760-000"},
                      {"UF_FORNECEDOR", "to"},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_DOCUMENTO", valor},
                      {"VALOR_TOTAL", valor},
                      {"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 3, 5)}};
}

// Tells the CNAB 240 reader where amounts sit, so it can add up the details and compare them with
// columns 24 to 41 of the lote trailer. It is built once and shared by reference.
const leitor::Regras& RegrasReal() {
    static const leitor::Regras regras{
        [](const std::string& l) -> int64_t {
            // Index 13 is column 14, the segment letter, because Campo counts columns from 1 and
            // the string from 0. Segments such as B and W fall to the default and add zero;
            // otherwise an item written on two lines could be counted twice.
            switch (l[13]) {
            case 'A':
                return leitor::Numero(Campo(l, 120, 134));
            case 'J':
                return leitor::Numero(Campo(l, 100, 114));
            case 'O':
                return leitor::Numero(Campo(l, 108, 122));
            case 'N':
                return leitor::Numero(Campo(l, 96, 110));
            default:
                return 0;
            }
        },
        [](const std::string& trailer, const std::string&) { return leitor::Numero(Campo(trailer, 24, 41)); }};
    return regras;
}

// Supplies the bank's parameter, payment and layout to the shared fixture, which runs the
// remittance against a fake environment. The two helpers below serve the tests that call the
// record functions directly, without a run.
class RealTest : public RemessaFalsaTeste<real::GeradorReal> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return real::LeiauteReal(); }
    real::ValoresItem Valores(const LinhaDados& item) {
        // Both dates are 05/03/2025, so a discount dated 06/03 is still open and days are counted
        // from the 5th.
        return real::Valores(item, rtl::EncodeDate(2025, 3, 5), rtl::EncodeDate(2025, 3, 5));
    }
    LinhaDados Lote(const char* modalidade) {
        return LinhaDados{{"NUMERO_LOTE", 2},
                          {"FINALIDADE_DOC", "20"},
                          {"MODALIDADE_PAGAMENTO", modalidade},
                          {"QTDE_LOTES", 2}};
    }
};

// Sends one item per modality and checks the version in the lote header and the sequence of
// records. In the expected text 0 and 9 are the file header and trailer, 1 and 5 those of the
// lote, and the letters are the detail segments between them.
TEST_F(RealTest, LoteVersionAndSegmentsByModality) {
    const struct {
        const char* modalidade;
        const char* versao;
        const char* estrutura;
    } casos[] = {
        {"20", "010", "0 1 A B 5 9"},
        {"21", "030", "0 1 A B 5 9"},
        {"03", "030", "0 1 A B 5 9"},
        {"11", "010", "0 1 O W 5 9"},
        {"31", "030", "0 1 J 5 9"},
        {"26", "010", "0 1 N 5 9"},
        {"19", "010", "0 1 N 5 9"},
    };
    for (const auto& c : casos) {
        // Each modality starts from an empty directory, so a file left by the previous one cannot
        // influence this run.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        amb_.itens = {Com(Item(1, 100, c.modalidade), {{"PAGAMENTO_FGTS", 1}, {"VALOR_RECEITA_BRUTA_ACUMULADA", 1000}})};
        const ResultadoRemessa r = Executa();
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.modalidade << (r.conferencia.empty() ? "" : r.conferencia[0]);
        const auto linhas = LeLinhasArquivo(r.caminho);
        EXPECT_EQ(leitor::Estrutura(linhas), c.estrutura) << c.modalidade;
        EXPECT_EQ(Campo(linhas[1], 14, 16), c.versao) << c.modalidade;
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the problems the reader found.
        EXPECT_EQ(leitor::Confere(linhas, RegrasReal()), std::vector<std::string>{}) << c.modalidade;
        for (const auto& l : linhas) EXPECT_EQ(Campo(l, 1, 3), "356") << c.modalidade;
    }
}

// Nominal is the amount less charges plus discounts. With 100 to pay, the fixed 10 and 1 a day for
// the five days from 05/03 to 10/03 give 15, hence 115; a rebate of 2 drops the daily part, 10 + 2
// = 12. Late, the fine of 4 and interest of 1.5 give 5.5 and 94.5, so VALOR_MORA is not multiplied
// by the three days. With expenses of 1 the interest is left out: 4 + 1 = 5.
TEST_F(RealTest, ChargesAndDiscountsOfAnItem) {
    // The batch is paid on the day of the run; the discount date is after it.
    const LinhaDados desconto = Com(Item(1, 100), {{"DESCONTO", 10}, {"TIPO_DESCONTO", "V"}, {"DATA_DESCONTO1", Dia(2025, 3, 6)},
                                                   {"DESCONTO_DIARIO", 1}, {"DATA_VENCIMENTO_ORIGINAL", Dia(2025, 3, 10)}});
    const LinhaDados atraso = Com(Item(1, 100), {{"DIAS_ATRASO", 3}, {"MULTA", 4}, {"VALOR_MORA", 1.5}});
    const struct {
        const char* caso;
        LinhaDados item;
        double acrescimos, descontos, nominal;
    } casos[] = {
        {"fixed and daily discounts add up", desconto, 0, 15, 115},
        {"a rebate takes only the fixed one", Com(desconto, {{"ABATIMENTO", 2}}), 0, 12, 112},
        {"late without expenses: fine and interest", atraso, 5.5, 0, 94.5},
        {"late with expenses: the fine replaces the interest", Com(atraso, {{"DESPESAS", 1}}), 5, 0, 95},
        {"a transfer has none", Com(atraso, {{"TIPO", "T"}, {"VALOR_BRUTO", 250}}), 0, 0, 250},
    };
    for (const auto& c : casos) {
        const real::ValoresItem v = Valores(c.item);
        EXPECT_DOUBLE_EQ(v.Acrescimos, c.acrescimos) << c.caso;
        EXPECT_DOUBLE_EQ(v.Descontos, c.descontos) << c.caso;
        EXPECT_DOUBLE_EQ(v.Nominal, c.nominal) << c.caso;
    }
}

// Checks stretches of single records built directly, with no file involved. The lambdas compute
// the item's values from the same item they pass on, so amounts and record cannot disagree.
TEST_F(RealTest, RecordFields) {
    const LinhaDados& p = *amb_.parametro;
    const auto j = [&](const LinhaDados& item) { return real::SegmentoJ(Lote("31"), 1, item, amb_.pagamento, Valores(item)); };
    const auto n = [&](const char* m, const LinhaDados& item) {
        return real::SegmentoN(Lote(m), 1, item, amb_.pagamento, Valores(item));
    };
    // A zero document amount makes segment J show the due date factor, the days since 07/10/1997,
    // in columns 23 to 26. The two dates used are its ends: 03/07/2000 is day 1000 and 21/02/2025
    // is day 9999, the last that fits four digits.
    const LinhaDados boleto = Com(Item(4, 80, "31"), {{"VALOR_DOCUMENTO", 0}, {"CODIGO_BANCO_FORNECEDOR", "237"},
                                                     {"CAMPO_LIVRE", "1234567890123456789012345"}});
    // Columns are 1-based and inclusive, and the expected text is split into one literal per
    // field. Amounts are in cents with leading zeros: 1234.5 becomes 000000000123450. The postal
    // code 12345 is filled to eight digits before it is cut, giving 00012 and 345.
    const struct {
        const char* caso;
        std::string registro;
        int de, ate;
        std::string esperado;
    } casos[] = {
        {"file header: agreement code and bank name", real::HeaderArquivo(p, amb_.pagamento, amb_.agora), 1, 52,
         "35600000" "         " "2" "11222333000181" "04567654321PG       "},
        {"file header: bank and version", real::HeaderArquivo(p, amb_.pagamento, amb_.agora), 103, 171,
         "ABN AMRO REAL S.A." + std::string(12, ' ') + std::string(10, ' ') + "1" "05032025" "143015" "000008" "040" "00000"},
        {"lote header: address", real::HeaderLote(p, Lote("20")), 143, 222,
         "RODOVIA BR-153" + std::string(16, ' ') + std::string(20, ' ') + "ARAGUAINA" + std::string(11, ' ') + "77800" "123" "TO"},
        {"J without the bill amount, due 03/07/2000",
         j(Com(boleto, {{"DATA_VENCIMENTO_SEM_FORMATO", Dia(2000, 7, 3)}})), 23, 26, "1000"},
        {"J without the bill amount, due 21/02/2025",
         j(Com(boleto, {{"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 2, 21)}})), 23, 26, "9999"},
        {"J: nominal, charges, date and bill amount", j(Com(Item(4, 80, "31"), {{"VALOR_DOCUMENTO", 82}})), 100, 167,
         "000000000008000" "000000000000000" "000000000000000" "05032025" "000000000008200"},
        {"N of a DARF Simples", n("18", Com(Item(7, 150, "18"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 10000}})), 143, 164,
         "000000001000000" "0000150"},
        {"N of modality 26", n("26", Item(7, 10, "26")), 162, 164, " 1 "},
        {"N of modality 25", n("25", Item(7, 10, "25")), 162, 164, "   "},
        {"N of a GARE", n("22", Com(Item(7, 10, "22"), {{"VALOR_MORA", 1}, {"MULTA", 2}})), 187, 240,
         "000000000001000" "00000000000100" "00000000000200" + std::string(11, ' ')},
        {"B: postal code without complement",
         real::SegmentoB(Lote("03"), 2, Com(Item(1, 10), {{"CEP_FORNECEDOR", "12345"}}), Valores(Item(1, 10))), 118, 127,
         "00012" "345" "TO"},
        {"A: due date and nominal value", real::SegmentoA(Lote("03"), 1, Item(7, 1234.5), Valores(Item(7, 1234.5))), 18, 43,
         "018" "341" "00912" "3" "000000998877" "6 "},
        {"A: item number, due date and amount", real::SegmentoA(Lote("03"), 1, Item(7, 1234.5), Valores(Item(7, 1234.5))), 74,
         134, "7                   " "05032025" "BRL" "000000000000000" "000000000123450"},
    };
    for (const auto& c : casos) {
        // The length is checked as well because a field of the wrong width after the compared
        // columns would otherwise go unnoticed.
        EXPECT_EQ(c.registro.size(), 240u) << c.caso;
        EXPECT_EQ(Campo(c.registro, c.de, c.ate), c.esperado) << c.caso;
    }
}

// Calls the generator directly, since a normal run refuses an empty batch before writing. The
// trailer then reports zero lotes and one record, which is the trailer itself.
TEST_F(RealTest, BatchWithoutLotesIsTheFileTrailerAlone) {
    real::GeradorReal gerador;
    TArquivoRemessa arquivo((dir_ / "vazio.REM").string(), 240);
    ControleRemessa controle;
    gerador.Escreve(amb_, arquivo, controle);
    arquivo.Fecha();
    // The file was closed but not given its final name, so it is read from the temporary path.
    const auto linhas = LeLinhasArquivo(arquivo.CaminhoTemporario());
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(Campo(linhas[0], 1, 29), "35699999" "         " "000000" "000001");
}

// Seeds the log with a row from another batch and expects exactly the two new messages, in item
// order. The first item is a transfer with a blank modality; the second has its FINALIDADE_DOC
// replaced by null.
TEST_F(RealTest, ValidationEmptiesTheLogFirst) {
    amb_.log.push_back({"de outra remessa", 1, 1});
    amb_.itens = {Com(Item(1, 10, " "), {{"TIPO", "T"}}), Com(Item(2, 10), {{"FINALIDADE_DOC", rtl::Variant::Null()}})};
    Executa();
    std::vector<std::string> obtidas;
    for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
    EXPECT_EQ(obtidas, (std::vector<std::string>{"Modalidade/Lançamento de pagamento inválida ou não preenchida!",
                                                 "Finalidade DOC não preenchida: o item não seria enviado ao banco!"}));
}

}  // namespace

namespace {

TEST_F(RealTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(RealTest, BatchCasesEveryLayoutSendsAlike) {
    // The lambda hides Item's two defaulted parameters, leaving the number and amount that the
    // shared cases vary.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "41");
}

}  // namespace
