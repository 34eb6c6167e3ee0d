// Banco do Brasil's reading of CNAB 240.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"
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

// Company row as the bank's generator reads it, with the codes left short or in the wrong case on
// purpose so the header test can see the formatting: agreement 12345 must come out as 000012345,
// agency 1234 as 01234, account 56789 as 000000056789, and the lower-case x as X.
LinhaDados Parametro(const std::string& diretorio) {
    return Com(dados::EmpresaAraguaina(diretorio),
               {{"CODIGO_BANCO", "1"},
                {"TIPO_INSCRICAO_EMPRESA", "02"},
                {"CODIGO_CONVENIO_PAGAMENTO", "12345"},
                {"CODIGO_AGENCIA", "1234"},
                {"DIGITO_AGENCIA", "5"},
                {"NUMERO_CONTA", "56789"},
                {"DIGITO_CONTA", "x"}});
}

// Payment register shared by the tests. Its numbers differ (901, 100, 7) so a header field filled
// from the wrong one shows up: the file header must carry 000007, taken from NUMERO_PAGAMENTO.
LinhaDados Pagamento() {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 901}, {"SEQUENCIAL_CONTA_CORRENTE", 100}, {"NUMERO_PAGAMENTO", 7},
                      {"DATA_PAGAMENTO", Dia(2025, 3, 10)}, {"CODIGO_BANCO", 1}, {"LEIAUTE_PAGFOR", "CNAB 240"}};
}

// One supplier item, by default a transfer of modality 03 with service 20 to an account at bank
// 341. VALOR_BRUTO and VALOR_DOCUMENTO both get valor, so a test that needs them to differ
// overrides one through Com. The account digit is " 6", with a leading blank, because segment A
// must trim it and write "6 ".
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
                      {"DIGITO_CONTA_CORRENTE", " 6"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Agropecuária Boa Esperança"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "12345678000195"},
                      {"CEP_FORNECEDOR", "77760-000"},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_DOCUMENTO", valor},
                      {"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 3, 10)},
                      {"DATA_VENCIMENTO_ORIGINAL", Dia(2025, 3, 10)}};
}

// Amounts as a Banco do Brasil file carries them, independent of the generator.
const leitor::Regras& RegrasBrasil() {
    // Two readers for the checker: the first takes the amount in cents from a detail record, the
    // second takes the declared total from positions 24 to 41 of a lote trailer. The column
    // numbers are written out here instead of being borrowed from the generator, so a field the
    // generator shifts makes the sums disagree.
    static const leitor::Regras regras{
        [](const std::string& l) -> int64_t {
            // Index 13 is position 14, the segment letter, since std::string counts from zero
            // while Campo takes one-based positions with both ends included.
            switch (l[13]) {
            case 'A':
                return leitor::Numero(Campo(l, 120, 134));
            case 'J':
                // The optional record J52 also has J in position 14 and is told apart only by 52
                // in positions 18 and 19. It must count as zero; otherwise whatever stands in 153
                // to 167 would be added to the bill's amount and the lote total would not match.
                return Campo(l, 18, 19) == "52" ? 0 : leitor::Numero(Campo(l, 153, 167));
            case 'O':
                return leitor::Numero(Campo(l, 108, 122));
            case 'N':
                return leitor::Numero(Campo(l, 96, 110));
            default:
                // Segments such as B and W accompany a record whose amount was already counted, so
                // they add nothing to the sum.
                return 0;
            }
        },
        [](const std::string& trailer, const std::string&) { return leitor::Numero(Campo(trailer, 24, 41)); }};
    return regras;
}

// Plugs this bank's rows and layout into the shared fixture, which supplies amb_, dir_ and
// Executa. The two helpers below let a test build single records without running a whole batch.
class BrasilTest : public RemessaFalsaTeste<brasil::GeradorBrasil> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return brasil::LeiauteBrasil(); }
    // Lote row for calling the record builders directly. Number 3 is what the expected texts show
    // as 0003 in positions 4 to 7, and the modality decides which variant of a record is built.
    LinhaDados Lote(const char* modalidade) {
        return LinhaDados{{"NUMERO_LOTE", 3},
                          {"FINALIDADE_DOC", "20"},
                          {"MODALIDADE_PAGAMENTO", modalidade},
                          {"QTDE_LOTES", 3}};
    }
    // Values of an item paid on 10 March 2025 and worked out on 5 March 2025, the same day the
    // file header shows, so the segments agree with the rest of the fixture.
    cnab240::ValoresItem Valores(const LinhaDados& item) {
        return cnab240::CalculaValoresItem(item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
    }
};

TEST_F(BrasilTest, AgreementCodeInBothHeaders) {
    // Twenty positions, 33 to 52: nine digits of agreement, the fixed 0126 and seven blanks. File
    // header and lote header must carry the same text.
    const std::string esperado = "000012345" "0126" "       ";
    const std::string h = brasil::HeaderArquivo(*amb_.parametro, amb_.pagamento, amb_.agora);
    // Asserted rather than expected, because the fixed columns read below mean nothing in a record
    // of another length.
    ASSERT_EQ(h.size(), 240u);
    EXPECT_EQ(Campo(h, 33, 52), esperado);
    EXPECT_EQ(Campo(h, 1, 32), "00100000" "         " "2" "11222333000181");
    // Agency in five digits, its check digit, account in twelve digits, then the account digit
    // raised to a capital and filled with one blank, 20 positions in all.
    EXPECT_EQ(Campo(h, 53, 72), "01234" "5" "000000056789" "X ");
    EXPECT_EQ(Campo(h, 103, 171), "BANCO DO BRASIL" + std::string(25, ' ') + "1" "05032025" "143015" "000007" "030" "00000");
    // The modalities cover transfers and bills, which go into different lotes. In the lote header
    // only the two digits of the modality may change: for 03 positions 1 to 16 read
    // 00100031C2003020.
    for (const char* m : {"03", "41", "10", "30"}) {
        const std::string l = brasil::HeaderLote(*amb_.parametro, Lote(m));
        ASSERT_EQ(l.size(), 240u) << m;
        EXPECT_EQ(Campo(l, 33, 52), esperado) << m;
        EXPECT_EQ(Campo(l, 1, 16), std::string("00100031C20") + m + "020") << m;
        EXPECT_EQ(Campo(l, 223, 240), std::string(18, ' ')) << m;
    }
}

// Pins the order of the rules. A payee at bank 1 or a savings credit gives 000 whatever the item's
// own code is. Otherwise 018 becomes 700 while the amount is under 5000.00, and the limit itself
// keeps 018. The bill amount counts too: gross 4999.99 with VALOR_DOCUMENTO 5000 stays 018. A
// different code such as 7 is kept at 10.00 and only filled to 007.
TEST_F(BrasilTest, ClearingCodeOfSegmentA) {
    const struct {
        const char* caso;
        LinhaDados item;
        const char* esperado;
    } casos[] = {
        {"TED below 5000.00", Item(1, 4999.99), "700"},
        {"TED of 5000.00", Item(1, 5000), "018"},
        {"bill amount of 5000.00", Com(Item(1, 4999.99), {{"VALOR_DOCUMENTO", 5000}}), "018"},
        {"payee at bank 1", Com(Item(1, 10), {{"CODIGO_BANCO_FORNECEDOR", "001"}}), "000"},
        {"savings credit", Item(1, 10, "05"), "000"},
        {"another clearing code", Com(Item(1, 10), {{"CODIGO_COMPENSACAO", "7"}}), "007"},
    };
    for (const auto& c : casos) EXPECT_EQ(brasil::CodigoCompensacao(c.item), c.esperado) << c.caso;
}

TEST_F(BrasilTest, RecordFields) {
    const LinhaDados& p = *amb_.parametro;
    // With VALOR_DOCUMENTO at zero and no factor given, the barcode fields must come from other
    // columns: the due date 21 February 2025 gives factor 9999, the highest before the count
    // returns to 1000, and VALOR_BRUTO 80 gives 0000008000. The check digit 1 agrees with the
    // modulo 11 rule: the weighted sum of the other 43 digits is 902, which leaves no remainder,
    // and that is written as 1.
    const LinhaDados boletoSemValor = Com(Item(4, 80, "31", "98"), {{"VALOR_DOCUMENTO", 0}, {"CODIGO_BANCO_FORNECEDOR", "237"},
                                                                 {"CAMPO_LIVRE", "1234567890123456789012345"},
                                                                 {"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 2, 21)},
                                                                 {"NOSSO_NUMERO", "NN77"}});
    // Each case builds one record and compares one slice of it, so a failure names the field. Some
    // expected values are derived: a DARF Simples of 100 on gross revenue of 1000 gives 10
    // percent, written 0001000; the registration 12.345 loses its point and fills to twelve
    // digits; NF-99 keeps only 99. The lote trailer for modality 41 ends the slice in blanks at 60
    // to 65, while the one for bills keeps zeros there.
    const struct {
        const char* caso;
        std::string registro;
        // First and last position of the slice, one-based and inclusive, so esperado must be ate -
        // de + 1 characters long: 1 to 43 needs 43.
        int de, ate;
        std::string esperado;
    } casos[] = {
        {"A of modality 03: no agency digit", brasil::SegmentoA(Lote("03"), 1, Item(7, 10), amb_.pagamento), 1, 43,
         "00100033" "00001" "A000" "700" "341" "00912" " " "000000998877" "6 "},
        {"A of modality 01 keeps the agency digit", brasil::SegmentoA(Lote("01"), 1, Item(7, 10), amb_.pagamento), 29, 29,
         "3"},
        {"A of modality 10: blanks for the payee's account",
         brasil::SegmentoA(Lote("10"), 1, Item(7, 10), amb_.pagamento), 18, 43, "700" + std::string(23, ' ')},
        {"A: item number without its type", brasil::SegmentoA(Lote("03"), 1, Item(7, 1234.5), amb_.pagamento), 74, 134,
         "7                   " "10032025" "BRL" "000000000000000" "000000000123450"},
        {"B: blanks at the end", brasil::SegmentoB(p, Lote("03"), 2, Item(7, 10), Valores(Item(7, 10))), 1, 14,
         "00100033" "00002" "B"},
        {"B: 226-240", brasil::SegmentoB(p, Lote("03"), 2, Item(7, 10), Valores(Item(7, 10))), 226, 240, std::string(15, ' ')},
        {"J without the bill amount: factor of the due date",
         brasil::SegmentoJ(p, Lote("31"), 1, boletoSemValor, amb_.pagamento, Valores(boletoSemValor)), 18, 36,
         "2379" "1" "9999" "0000008000"},
        {"J: due date, item number and our number",
         brasil::SegmentoJ(p, Lote("31"), 1, boletoSemValor, amb_.pagamento, Valores(boletoSemValor)), 183, 222,
         "4                   " "NN77                "},
        {"J: due date", brasil::SegmentoJ(p, Lote("31"), 1, boletoSemValor, amb_.pagamento, Valores(boletoSemValor)), 92, 99,
         "21022025"},
        {"N of a DARF Simples: one tenth", brasil::SegmentoN(p, Lote("18"), 1,
                                                             Com(Item(7, 100, "18"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 1000}}),
                                                             amb_.pagamento),
         158, 164, "0001000"},
        {"N of a DARF: revenue code and reference zero-filled",
         brasil::SegmentoN(p, Lote("16"), 1, Com(Item(7, 100, "16"), {{"CODIGO_RECEITA_TRIBUTO", "5952"},
                                                                     {"NUMERO_REFERENCIA_TRIBUTO", "123"}}),
                           amb_.pagamento),
         111, 116, "005952"},
        {"N of a DARF: reference", brasil::SegmentoN(p, Lote("16"), 1, Com(Item(7, 100, "16"), {{"NUMERO_REFERENCIA_TRIBUTO", "123"}}),
                                                     amb_.pagamento),
         143, 159, "00000000000000123"},
        {"N of a GARE", brasil::SegmentoN(p, Lote("22"), 1, Com(Item(7, 100, "22"), {{"INSCRICAO_ESTADUAL_TRIBUTO", "12.345"}, {"MULTA", 1}}),
                                         amb_.pagamento),
         133, 154, "22" "10032025" "000000012345"},
        {"N of a GARE: amounts", brasil::SegmentoN(p, Lote("22"), 1, Com(Item(7, 100, "22"), {{"MULTA", 1}, {"VALOR_MORA", 2}}),
                                                   amb_.pagamento),
         187, 240, "000000000010000" "00000000000200" "00000000000100" + std::string(11, ' ')},
        {"N of a DARJ", brasil::SegmentoN(p, Lote("21"), 1, Com(Item(7, 100, "21"), {{"NUMERO_TITULO", "NF-99"}}), amb_.pagamento),
         141, 171, "0000000000000099" "000000000010000"},
        {"N: item number", brasil::SegmentoN(p, Lote("21"), 1, Item(7, 100, "21"), amb_.pagamento), 1, 37,
         "00100033" "00001" "N000" "7                   "},
        {"lote trailer of a lote without details", brasil::TrailerLote(p, Lote("41"), 2, 0), 1, 65,
         "00100035" "         " "000002" "000000000000000000" "000000000000000000" "      "},
        {"lote trailer of bills keeps its zeros", brasil::TrailerLote(p, Lote("31"), 4, 8000), 60, 65, "000000"},
        {"file trailer", brasil::TrailerArquivo(p, 1, 4), 1, 29, "00199999" "         " "000001" "000004"},
    };
    for (const auto& c : casos) {
        // Checked for each record even though only a slice is compared, since a field of the wrong
        // width after the slice would otherwise go unnoticed.
        EXPECT_EQ(c.registro.size(), 240u) << c.caso;
        EXPECT_EQ(Campo(c.registro, c.de, c.ate), c.esperado) << c.caso;
    }
}

// The lote of a modality without records is written empty.
TEST_F(BrasilTest, LoteWithoutRecordsCountsTwo) {
    // Modality 41 has no detail record in this layout, and validation would log the item. The test
    // calls the generator directly to reach the writer with such an item.
    amb_.itens = {Item(1, 10, "41", "20")};
    brasil::GeradorBrasil gerador;
    TArquivoRemessa arquivo((dir_ / "lote41.REM").string(), 240);
    ControleRemessa controle;
    gerador.Escreve(amb_, arquivo, controle);
    // Closed before reading so that what was written is complete in the temporary file. Nothing
    // has moved it to its final name at this point, hence CaminhoTemporario.
    arquivo.Fecha();
    const auto linhas = LeLinhasArquivo(arquivo.CaminhoTemporario());
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(leitor::Estrutura(linhas), "0 1 5 9");
    // The trailer counts the header and itself, so a lote without details says 2, not 0.
    EXPECT_EQ(Campo(linhas[2], 18, 23), "000002");
    EXPECT_EQ(controle.QtdeTitulos, 0);
}

TEST_F(BrasilTest, MixedBatchIsSentAndReadsBack) {
    // Five items chosen to give four lotes, one for each modality. The first two share modality 03
    // but fall on either side of the 5000.00 limit, and the second is a transfer without a title.
    // The bill brings J with J52, the FGTS payment adds a W after its O, and the last item needs a
    // single N.
    amb_.itens = {Item(1, 4999.99),
                  Com(Item(2, 5000), {{"TIPO", "T"}, {"SEQUENCIAL_TITULO_PAGAR", 0}}),
                  Com(Item(3, 80, "31", "98"), {{"CAMPO_LIVRE", "1234567890123456789012345"}, {"DIGITO_CODIGO_BARRA", "7"},
                                               {"FATOR_VENCIMENTO", "1000"}, {"CODIGO_INDICE", "9"}}),
                  Com(Item(4, 55.1, "11", "20"), {{"PAGAMENTO_FGTS", 1}, {"CODIGO_BARRA_BOLETO", "8589000000055101234567890123456789012345678"}}),
                  Com(Item(5, 300, "17", "20"), {{"EXERCICIO", "022025"}})};
    const ResultadoRemessa r = Executa();
    // Stops here on failure, as the lines below read the file at r.caminho. The first checker
    // message is printed, and the empty() test keeps front() off an empty vector.
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << (r.conferencia.empty() ? "" : r.conferencia.front());
    const auto linhas = LeLinhasArquivo(r.caminho);
    // Reads the finished file back with the independent columns above; an empty list means no
    // disagreement between details, trailers and counts.
    EXPECT_EQ(leitor::Confere(linhas, RegrasBrasil()), std::vector<std::string>{});
    EXPECT_EQ(leitor::Estrutura(linhas), "0 1 A B A B 5 1 J J52 5 1 O W 5 1 N 5 9");
    EXPECT_EQ(Campo(linhas[2], 18, 20), "700");
    // Index 4 is the second A, after file header, lote header, A and B, so the clearing code is
    // decided item by item inside one lote.
    EXPECT_EQ(Campo(linhas[4], 18, 20), "018");
    // The sequence starts again at 1 in each lote and runs across items: two transfers of two
    // records give 1 to 4.
    EXPECT_EQ(leitor::Sequencias(linhas), "00001 00002 00003 00004 00001 00002 00001 00002 00001");
    for (const auto& l : linhas) EXPECT_EQ(Campo(l, 1, 3), "001");
    EXPECT_EQ(r.controle.SomaValorPagamento, r.controle.ValorTotalPagar);
    // Counts detail records, not items: 4 + 2 + 2 + 1 = 9 from five items.
    EXPECT_EQ(r.controle.QtdeTitulos, 9);
}

TEST_F(BrasilTest, ValidationLogsEachFailedCheck) {
    // Each case breaks one rule and lists the exact messages expected. The salary card appears
    // both ways: refused with service 20, accepted with service 30. An item that would drop out of
    // the file, through modality 41 or a missing service, must be reported instead of vanishing
    // silently.
    const struct {
        const char* caso;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"salary card outside salaries", Item(1, 10, "04", "20"),
         {"Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de salários)!"}},
        {"salary card with salaries", Item(1, 10, "04", "30"), {}},
        {"savings with suppliers", Item(1, 10, "05", "20"),
         {"Modalidade (credito em conta poupança) não deve ser utilizada com o seviço (pagamento de fornecedor)!"}},
        {"bill outside the miscellaneous service", Item(1, 10, "31", "20"),
         {"Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço (pagamento diversos)!"}},
        {"bill without its free field", Com(Item(1, 10, "30", "98"), {{"CAMPO_LIVRE", " "}}),
         {"Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto (Campo Livre)!"}},
        {"transfer without a modality", Com(Item(1, 10, ""), {{"TIPO", "T"}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"a modality the file would leave out", Item(1, 10, "41"),
         {"Modalidade de pagamento 41 não é gerada no arquivo do Banco do Brasil: o item não seria enviado ao banco!"}},
        {"no service", Com(Item(1, 10), {{"FINALIDADE_DOC", rtl::Variant::Null()}}),
         {"Finalidade DOC não preenchida: o item não seria enviado ao banco!"}},
        {"DARF Simples without gross revenue", Item(1, 10, "18"),
         {"Para o DARF Simples a receita bruta acumulada deve ser maior que zero!"}},
    };
    for (const auto& c : casos) {
        // The environment is shared by the cases, so messages of the previous one would be
        // compared again without this.
        amb_.log.clear();
        amb_.itens = {c.item};
        brasil::GeradorBrasil gerador;
        ExecutaRemessa(amb_, brasil::LeiauteBrasil(), gerador);
        std::vector<std::string> obtidas;
        for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
        // Compares whole lists, so an extra message fails the case just as a missing one does.
        EXPECT_EQ(obtidas, c.mensagens) << c.caso;
    }
}

}  // namespace

namespace {

TEST_F(BrasilTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(BrasilTest, BatchCasesEveryLayoutSendsAlike) {
    // The lambda cuts Item down to number and amount, leaving modality and service at their
    // defaults; the text passed after it has to name that same default modality, 03.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "03");
}

}  // namespace
