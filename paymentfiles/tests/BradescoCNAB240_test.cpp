// The Bradesco CNAB 240 remittance: Pix records, clearing codes, lote
// versions, taxes and W, checks of the validation pass and a golden file,
// read back by a reader of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/RemessaCnab240Teste.h"

namespace fs = std::filesystem;
using leitor::Campo;

namespace {

// Some values are chosen to show what the generator does with them. The agreement code has 12
// characters and the lote header keeps the first 9, CONV12345. The bank's name ends in "S.A."
// here, while the file header is expected to read BANCO BRADESCO.
LinhaDados Parametro(const std::string& diretorio) {
    return dados::Com(dados::EmpresaSaoPaulo(diretorio),
                      {{"CODIGO_BANCO", "237"},
                       {"BANCO", "Banco Bradesco S.A."},
                       {"TIPO_INSCRICAO_EMPRESA", "02"},
                       {"CODIGO_CONVENIO_PAGAMENTO", "CONV12345678"},
                       {"CODIGO_AGENCIA", "3456"},
                       {"DIGITO_AGENCIA", "7"},
                       {"NUMERO_CONTA", "0098765"},
                       {"DIGITO_CONTA", "4"},
                       {"UF", "SP"}});
}

// The payment date equals both due dates of Item, so an unchanged item is neither early nor late.
// NUMERO_PAGAMENTO 4 comes back as 000004 in the file header.
LinhaDados Pagamento() {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 801},
                      {"SEQUENCIAL_CONTA_CORRENTE", 102},
                      {"NUMERO_PAGAMENTO", 4},
                      {"DATA_PAGAMENTO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"REMESSA_PIX", 0},
                      {"CODIGO_BANCO", 237},
                      {"LEIAUTE_PAGFOR", "CNAB 240"}};
}

// A title paid by TED to an account at bank 341 (modality 41) unless changed.
LinhaDados Item(int sequencialItem, double valor, const std::string& modalidade = "41") {
    // The title number is derived from the item number, so item 1 is title 4001. The payee's bank
    // is not 237, which decides the clearing code: a case about a transfer inside Bradesco has to
    // override CODIGO_BANCO_FORNECEDOR. The accents in the name exercise the conversion to plain
    // capitals.
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencialItem},
                      {"SEQUENCIAL_TITULO_PAGAR", 4000 + sequencialItem},
                      {"CODIGO_FORNECEDOR", 60},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"FINALIDADE_DOC", "1"},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "321"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "9"},
                      {"CONTA_CORRENTE", "55555"},
                      {"DIGITO_CONTA_CORRENTE", "1"},
                      {"TIPO_CONTA_TITULO_PAGAR", "01"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Agropecuária Boa Esperança"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "12345678000195"},
                      {"ENDERECO_FORNECEDOR", "Rodovia BR-153, km 10"},
                      {"CEP_FORNECEDOR", "77800-000"},
                      {"UF_FORNECEDOR", "TO"},
                      {"TIPO_DOCUMENTO", "05"},
                      {"VALOR_BRUTO", valor},
                      {"DATA_VENCIMENTO_SEM_FORMATO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))}};
}

// It has 23 characters, shorter than both fields that carry it, so the expected values pad it to
// 49 in the A and to 65 in the B.
const char* const kInformacaoPix = "12345678000195607011901";

// Key and QR code are both filled whatever the modality, so the modality alone decides which of
// them reaches the file: 45 writes the address in the B where 47 writes the QR code. The key has
// 30 characters, exactly the room the J-52 gives it.
LinhaDados Pix(int n, double valor, const std::string& modalidade) {
    return Com(Item(n, valor, modalidade), {{"TIPO_CHAVE", "01"},
                                            {"CHAVE_PIX", "financeiro@boaesperanca.com.br"},
                                            {"INFORMACAO_PIX", kInformacaoPix},
                                            {"PIX_QRCODE", "QR-0001-BOA-ESPERANCA"}});
}

// The document value equals the amount paid, so the bill has no discount or charge to explain. The
// payee's bank stays 341, and the modality is 30, not the 31 used for bills in the validation
// cases.
LinhaDados Boleto(int n, double valor) {
    return Com(Item(n, valor, "30"), {{"CAMPO_LIVRE", "1234567890123456789012345"},
                                      {"DIGITO_CODIGO_BARRA", "7"},
                                      {"FATOR_VENCIMENTO", "1013"},
                                      {"CODIGO_INDICE", "9"},
                                      {"VALOR_DOCUMENTO", valor}});
}

// Amounts as the Bradesco file carries them, independent of the generator.
const leitor::Regras& RegrasBradesco() {
    // Built on the first call and kept for the whole run, since callers hold a reference to it.
    // The first function gives the amount of one detail record, the second the total in positions
    // 24 to 41 of a lote trailer; its other argument is not needed.
    static const leitor::Regras regras{
        [](const std::string& l) -> int64_t {
            // The index counts from zero and Campo from one, so l[13] is position 14, the segment
            // letter. Segments without an amount of their own, such as B and W, fall to the
            // default and add nothing.
            switch (l[13]) {
            case 'A':
                return leitor::Numero(Campo(l, 120, 134));
            case 'J':
                // The J-52 repeats no amount; a Pix J repeats the A's.
                if (Campo(l, 18, 19) == "52" || Campo(l, 18, 61) == std::string(44, '0')) return 0;
                // Only a bill's J gets here. A Pix item of 99.90 writes an A, a J with 44 zeros
                // for bar code and a J-52; counting the A alone gives 99.90, where adding the J
                // would give 199.80 and disagree with the trailer.
                return leitor::Numero(Campo(l, 153, 167));
            case 'O':
                return leitor::Numero(Campo(l, 108, 122));
            case 'N':
                return leitor::Numero(Campo(l, 96, 110));
            default:
                return 0;
            }
        },
        [](const std::string& t, const std::string&) { return leitor::Numero(Campo(t, 24, 41)); }};
    return regras;
}

// The base class runs the batch and compares the fields; this class supplies only what differs for
// the bank: its rows, its layout and the rules to read the amounts back.
class BradescoCNAB240Test : public RemessaCnab240Teste<bradesco240::GeradorBradescoCNAB240> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return bradesco240::LeiauteBradescoCNAB240(); }
    const leitor::Regras& Regras() const override { return RegrasBradesco(); }
};

TEST_F(BradescoCNAB240Test, RecordsOfOneItemByModality) {
    // Positions 18 to 20 of the A hold the clearing code: 009 for Pix, 018 for a TED, 700 for
    // modality 03 to another bank and 000 inside bank 237. Purpose 5 becomes "05" at 218 for a
    // DOC, while purpose 1 becomes "00001" at 220 for a TED; account type 12 gives PP and 01 gives
    // CC. In the GARE, interest and other entities share one field: 10 + 2.50 is written as 1250
    // cents, with the fine of 1 apart. The DARJ keeps only the digits of its title number, so
    // DARJ-0099 ends in 0099.
    ConfereCampos({
        {"45: sequences", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 6, 9, 13, "00004"},
        {"45: A 009 and blanks", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 3, 18, 43, "009" + std::string(23, ' ')},
        {"45: A Pix information", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 3, 178, 226,
         PreencheBrancos(kInformacaoPix, 49)},
        {"45: B key type and address", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 4, 14, 45, "B01 212345678000195RODOVIA BR-15"},
        {"45: B Pix information and key", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 4, 63, 160,
         PreencheBrancos(kInformacaoPix, 65) + PreencheBrancos("financeiro@boaesperanca.com.br", 33)},
        {"45: J without bar code", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 5, 18, 61, std::string(44, '0')},
        {"45: J-52 01 and blanks", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 6, 14, 19, "J 0152"},
        {"45: J-52 blanks from 132", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 6, 132, 240, std::string(109, ' ')},
        {"45: trailer counts 6", {Pix(1, 99.9, "45")}, "0 1 A B J J52 5 9", 7, 18, 23, "000006"},
        {"47: B QR code", {Pix(1, 99.9, "47")}, "0 1 A B J J52 5 9", 4, 33, 62,
         PreencheBrancos("QR-0001-BOA-ESPERANCA", 30)},
        {"47: J-52 QR code and key", {Pix(1, 99.9, "47")}, "0 1 A B J J52 5 9", 6, 132, 240,
         PreencheBrancos("QR-0001-BOA-ESPERANCA", 79) + PreencheBrancos("financeiro@boaesperanca.com.br", 30)},
        {"03 at bank 341: DOC",
         {Com(Item(1, 10, "03"), {{"FINALIDADE_DOC", "5"}, {"TIPO_CONTA_TITULO_PAGAR", "12"}})}, "0 1 A B 5 9", 3, 18,
         20, "700"},
        {"03: purpose and account type",
         {Com(Item(1, 10, "03"), {{"FINALIDADE_DOC", "5"}, {"TIPO_CONTA_TITULO_PAGAR", "12"}})}, "0 1 A B 5 9", 3, 218,
         226, "05     PP"},
        {"03 at bank 237", {Com(Item(1, 10, "03"), {{"CODIGO_BANCO_FORNECEDOR", "237"}})}, "0 1 A B 5 9", 3, 18, 20,
         "000"},
        {"41 at another bank: TED", {Item(1, 10)}, "0 1 A B 5 9", 3, 18, 20, "018"},
        {"41: purpose and account type", {Item(1, 10)}, "0 1 A B 5 9", 3, 218, 226, "  00001CC"},
        {"01: no codes", {Com(Item(1, 10, "01"), {{"CODIGO_BANCO_FORNECEDOR", "237"}})}, "0 1 A B 5 9", 3, 218, 226,
         std::string(9, ' ')},
        {"B ends in blanks", {Item(1, 10)}, "0 1 A B 5 9", 4, 226, 240, "0" + std::string(14, ' ')},
        {"11 with FGTS: W of 237 numbered 2",
         {Com(Item(1, 55.1, "11"), {{"PAGAMENTO_FGTS", 1}, {"CODIGO_RECEITA_TRIBUTO", "0181"},
                                    {"TIPO_CONTRIBUINTE", "1"}, {"ID_CONTRIBUINTE", "12.345.678/0001-90"},
                                    {"ID_FGTS", "FGTS123"}, {"NUMERO_LACRE_CONECT_SOCIAL", "123456789"},
                                    {"DIGITO_LACRE_CONECT_SOCIAL", "12"}})},
         "0 1 O W 5 9", 4, 1, 14, "2370001300002W"},
        {"11 with FGTS: tax identification and seal",
         {Com(Item(1, 55.1, "11"), {{"PAGAMENTO_FGTS", 1}, {"CODIGO_RECEITA_TRIBUTO", "0181"},
                                    {"TIPO_CONTRIBUINTE", "1"}, {"ID_CONTRIBUINTE", "12.345.678/0001-90"},
                                    {"ID_FGTS", "FGTS123"}, {"NUMERO_LACRE_CONECT_SOCIAL", "123456789"},
                                    {"DIGITO_LACRE_CONECT_SOCIAL", "12"}})},
         "0 1 O W 5 9", 4, 177, 227, "010181  1 12345678000190FGTS123         12345678912"},
        {"GARE: interest and other entities",
         {Com(Item(1, 500, "22"), {{"VALOR_MORA", 10}, {"VALOR_OUTRAS_ENTIDADES", 2.5}, {"MULTA", 1}})}, "0 1 N 5 9", 3,
         187, 230, "000000000050000" "00000000001250" "00000000000100" " "},
        {"DARJ", {Com(Item(1, 70, "21"), {{"NUMERO_TITULO", "DARJ-0099"}, {"VALOR_MORA", 1.25}})}, "0 1 N 5 9", 3, 133,
         186, "00000000" "0000000000000099" "000000000007000" "000000000000000"},
        {"file header", {Item(1, 10)}, "0 1 A B 5 9", 1, 103, 171,
         PreencheBrancos("BANCO BRADESCO", 30) + std::string(10, ' ') + "10503202514301500000408901600"},
        {"lote header agreement cut to 9", {Item(1, 10)}, "0 1 A B 5 9", 2, 33, 52, "CONV12345           "},
    });
}

TEST_F(BradescoCNAB240Test, LoteVersionsByModality) {
    // Three modalities that cannot share a lote: a bill, a tax of modality 16 with its EXERCICIO
    // and a DARJ. The file should therefore hold three lotes, here in the order of the items.
    amb_.itens = {Boleto(1, 80), Com(Item(2, 40, "16"), {{"EXERCICIO", "20250228"}}),
                  Com(Item(3, 30, "21"), {{"NUMERO_TITULO", "77"}})};
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << PrimeiroLog();
    const auto l = LeLinhasArquivo(r.caminho);
    EXPECT_EQ(leitor::Estrutura(l), "0 1 J J52 5 1 N 5 1 N 5 9");
    std::string versoes;
    // Position 8 tells the record type, and 1 is a lote header. From each one the modality and
    // version are taken together with positions 223 and 224, and the blank keeps the lotes apart.
    for (const auto& linha : l)
        if (linha[7] == '1') versoes += Campo(linha, 12, 16) + Campo(linha, 223, 224) + " ";
    // Read 3004001 as modality 30, version 040 and 01 at position 223. The two tax lotes carry
    // version 012 instead, which gives 1601201 and 2101201.
    EXPECT_EQ(versoes, "3004001 1601201 2101201 ");
    // An empty list means the reader found nothing to object to. Comparing with the list, not its
    // size, makes a failure print the objections.
    EXPECT_EQ(leitor::Confere(l, RegrasBradesco()), std::vector<std::string>{});
}

// The messages are compared as a whole list, so their number and order count as well as their
// text. The first row shows that the checks go on after a failure: one bare bill gives five
// messages. A TED is asked for its account, a cheque only for its agency. Modality 05 passes the
// field checks and is still refused, because no record would be written for it. A QR code of 31
// characters exceeds the 30 of the B and stops the item instead of being cut. The last row expects
// no message: its title number DOC/1 would fail only under modality 01.
TEST_F(BradescoCNAB240Test, ChecksOfTheValidationPass) {
    const struct {
        const char* nome;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"bill of bank 237 with only the bank",
         LinhaDados{{"TIPO", "D"}, {"SEQUENCIAL_TITULO_PAGAR", 4001}, {"CODIGO_FORNECEDOR", 60},
                    {"MODALIDADE_PAGAMENTO", "31"}, {"FINALIDADE_DOC", "1"}, {"CODIGO_BANCO_FORNECEDOR", "237"},
                    {"VALOR_BRUTO", 10}},
         {"Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!",
          "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!",
          "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!"}},
        {"TED without account digit", Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", ""}}),
         {"Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"}},
        {"TED without payee bank", Com(Item(1, 10, "43"), {{"CODIGO_BANCO_FORNECEDOR", " "}}),
         {"Código banco fornecedor incorreto!"}},
        {"cheque without agency digit", Com(Item(1, 10, "02"), {{"DIGITO_AGENCIA_FORNECEDOR", ""}}),
         {"Verifique a Agencia e dígito da Agência!"}},
        {"title number 12A4", Com(Item(1, 10, "01"), {{"TIPO_DOCUMENTO", "01"}, {"NUMERO_TITULO", "12A4"}}),
         {"Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        {"05 is accepted by the checks but not written", Item(1, 10, "05"),
         {"Modalidade de pagamento 05 não é gerada no arquivo Bradesco CNAB 240: o item não seria enviado ao banco!"}},
        {"QR code longer than the B's field", Com(Pix(1, 10, "47"), {{"PIX_QRCODE", std::string(31, 'q')}}),
         {"Chave Pix, QR Code ou informação Pix maior que o campo do arquivo: o item não pode ser enviado ao banco!"}},
        {"transfer in 43 is written like a title",
         Com(Item(1, 10, "43"), {{"TIPO", "T"}, {"TIPO_DOCUMENTO", "01"}, {"NUMERO_TITULO", "DOC/1"}}), {}},
    };
    for (const auto& c : casos) {
        // All cases share one fixture, so what the previous run left has to go first; otherwise
        // its messages would be compared with this case's list.
        Limpa();
        amb_.itens = {c.item};
        const ResultadoRemessa r = Executa();
        EXPECT_EQ(Mensagens(), c.mensagens) << c.nome;
        // The expected result follows from the messages: a single one cancels the whole run, and
        // only a silent validation lets the file be sent.
        EXPECT_EQ(r.situacao, c.mensagens.empty() ? ResultadoRemessa::Enviada : ResultadoRemessa::Cancelada) << c.nome;
    }
}

TEST_F(BradescoCNAB240Test, GoldenFileOfAMixedBatch) {
    // One item for each way a record is built: TED, DOC, Pix by key, Pix by QR code, a bill with a
    // payer of its own, a collection slip with FGTS and a GARE. The values are fixed, so changing
    // or reordering one also changes the golden file.
    amb_.itens = {
        Item(1, 1520.3),
        Com(Item(2, 300, "03"), {{"FINALIDADE_DOC", "5"}, {"TIPO_CONTA_TITULO_PAGAR", "12"}}),
        Pix(3, 99.9, "45"),
        Pix(4, 45, "47"),
        Com(Boleto(5, 80), {{"CNPJ_CPF_PAGADOR", "12345678000190"}, {"RAZAO_SOCIAL_PAGADOR", "Frigorífico São João"}}),
        Com(Item(6, 55.1, "11"), {{"PAGAMENTO_FGTS", 1}, {"CODIGO_BARRA_BOLETO", "85890000000551012345678901234567890123456789"},
                                  {"ID_FGTS", "FGTS123"}, {"NUMERO_LACRE_CONECT_SOCIAL", "123456789"}}),
        Com(Item(7, 500, "22"), {{"VALOR_MORA", 10}, {"VALOR_OUTRAS_ENTIDADES", 2.5}, {"INSCRICAO_ESTADUAL_TRIBUTO", "110.042.490.114"}}),
    };
    const ResultadoRemessa r = Executa();
    // The run has to stop here on failure, because the lines below open the file that only a sent
    // batch is sure to have.
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << PrimeiroLog();
    // The reader's check comes before the byte comparison because it tells what is inconsistent,
    // such as a total. The golden file only shows that some byte differs, even where the file
    // still agrees with itself.
    EXPECT_EQ(leitor::Confere(LeLinhasArquivo(r.caminho), RegrasBradesco()), std::vector<std::string>{});
    leitor::ComparaComGolden(r.caminho, "bradesco240_lote_misto.rem");
}

}  // namespace

namespace {

TEST_F(BradescoCNAB240Test, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(BradescoCNAB240Test, BatchCasesEveryLayoutSendsAlike) {
    // Item has a third parameter with a default, which is lost when a function is passed as a
    // value, so the lambda supplies the two-argument form. The "41" has to match that default.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "41");
}

}  // namespace
