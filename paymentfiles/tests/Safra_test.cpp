// Safra's own layout of 400 positions.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"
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

// Agency "0150" is what the bar-code rows of DetailFieldsByForm expect, zero-filled, as 0000150.
// The accents in the company name are deliberate input, as the records are compared by fixed
// positions.
LinhaDados Parametro(const std::string& diretorio) {
    return LinhaDados{{"IDENTIFICACAO_EMPRESA", "4422"},
                      {"CODIGO_AGENCIA", "0150"},
                      {"RAZAO_SOCIAL_EMPRESA", "Frigorífico São João Ltda"},
                      {"CODIGO_BANCO", "422"},
                      {"BANCO", "Banco Safra S.A."},
                      {"TIPO_INSCRICAO_EMPRESA", "02"},
                      {"CNPJ_EMPRESA", "11222333000181"},
                      {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
}

// The layout text is a parameter so that a test can vary the register's value without touching the
// rest of the batch.
LinhaDados Pagamento(const char* leiaute) {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 601},     {"SEQUENCIAL_CONTA_CORRENTE", 14},
                      {"NUMERO_PAGAMENTO", 44},          {"DATA_PAGAMENTO", Dia(2025, 3, 10)},
                      {"CODIGO_BANCO", 422},             {"LEIAUTE_PAGFOR", leiaute}};
}

// A title (TIPO "D") due on 8 March and paid on 10 March. VALOR_TOTAL is the total of the batch,
// not of the item, and stays at 1234.5 whatever valor is: a test that sends the file needs items
// adding up to 1234.50 or must set the column itself. The expected texts below depend on these
// values, so a change here moves several of them.
LinhaDados Item(int sequencial, double valor, const char* modalidade = "TED") {
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencial},
                      {"CODIGO_FORNECEDOR", 40},
                      {"TIPO_PESSOA", "J"},
                      {"CPF_FORNECEDOR", "98765432000110"},
                      {"RAZAO_SOCIAL_FORNECEDOR", "Agropecuária Boa Esperança"},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "912"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "0"},
                      {"CONTA_CORRENTE", "998877"},
                      {"CODIGO_ISPB", "60701190"},
                      {"TIPO_DOCUMENTO", "nf"},
                      {"NUMERO_TITULO", "12-34/5678"},
                      {"INDICATIVO_FORMA_PAGAMENTO", "1"},
                      {"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 3, 8)},
                      {"DATA_PAGAMENTO_SEM_FORMATO", Dia(2025, 3, 10)},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_TOTAL", 1234.5}};
}

class SafraTest : public RemessaFalsaTeste<safra::GeradorSafra> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento("CNAB 400"); }
    const LeiauteRemessa& Leiaute() const override { return safra::LeiauteSafra(); }
    // Builds a single detail record without running a batch or writing a file. The charges are
    // worked out first, from fixed dates, and handed to the record builder with the fixture's
    // account parameters, so a field can be checked in isolation.
    std::string Detalhe(const LinhaDados& item) {
        const EncargosItem e =
            safra::EncargosDetalhe(item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
        return safra::Detalhe(*amb_.parametro, item, e, 2);
    }
};

TEST_F(SafraTest, TedTedAndATransferGiveFiveNumberedLines) {
    // The register's layout value does not decide how the check reads the file.
    for (const char* leiaute : {"CNAB 400", "CNAB 240", ""}) {
        // The folder, the batch row and the list of updates are renewed on each turn; otherwise
        // the update count of 1 below would fail from the second layout value on.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        amb_.pagamento = Pagamento(leiaute);
        amb_.atualizacoes.clear();
        // The amounts add up to the 1234.5 that Item puts in VALOR_TOTAL: 200 + 34.5 + 1000. The
        // third item is a transfer, TIPO "T", which has no title and so carries key 0.
        amb_.itens = {Item(1, 200), Item(2, 34.5),
                      Com(Item(3, 1000, "CC"), {{"TIPO", "T"}, {"SEQUENCIAL_TITULO_PAGAR", 0}})};
        const ResultadoRemessa r = Executa();
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << leiaute << ": " << leitor::Junta(r.conferencia);
        const std::string conteudo = leitor::LeArquivo(r.caminho);
        EXPECT_EQ(leitor::Junta(leitor::Confere(conteudo, leitor::kSafra)), "") << leiaute;
        const auto linhas = LeLinhasArquivo(r.caminho);
        // Header, three details and trailer. ASSERT stops here on another count, because the lines
        // below are indexed up to 4.
        ASSERT_EQ(linhas.size(), 5u);
        const char* sequencias[] = {"000001", "000002", "000003", "000004", "000005"};
        for (size_t n = 0; n < 5; ++n) EXPECT_EQ(Campo(linhas[n], 395, 400), sequencias[n]) << n;
        // The total 1234.50 is written in cents and zero-filled to 15 digits; with no charges or
        // discounts in the batch, both trailer fields hold the same amount.
        EXPECT_EQ(Campo(linhas[4], 125, 139), "000000000123450");
        EXPECT_EQ(Campo(linhas[4], 365, 379), "000000000123450");
        EXPECT_EQ(r.controle.QtdeTitulos, 3);
        // Exact comparison works because 200, 34.5 and 1000 have exact binary representations.
        EXPECT_EQ(r.controle.SomaValorPagamento, r.controle.ValorTotalPagar);
        EXPECT_EQ(amb_.atualizacoes.size(), 1u);
    }
}

// The modality has to equal a whole entry. "TE", "HQ" and "C, D" are pieces that a substring
// search in a text such as "CC, DOC, TED" or "CHQ" would accept, and an empty string is found in
// any text. Whatever is not recognised, the empty modality included, takes the bar-code form.
TEST(SafraForma, ModalityIsAMemberOfTheListNotAPieceOfIt) {
    const struct {
        const char* modalidade;
        safra::Forma forma;
    } casos[] = {
        {"CC", safra::Forma::Credito},   {"DOC", safra::Forma::Credito}, {"TED", safra::Forma::Credito},
        {"CHQ", safra::Forma::Cheque},   {"COB", safra::Forma::CodigoBarras}, {"CAB", safra::Forma::CodigoBarras},
        {"C", safra::Forma::CodigoBarras}, {"D", safra::Forma::CodigoBarras}, {"TE", safra::Forma::CodigoBarras},
        {"C, D", safra::Forma::CodigoBarras}, {"HQ", safra::Forma::CodigoBarras}, {"", safra::Forma::CodigoBarras},
    };
    for (const auto& c : casos) EXPECT_EQ(safra::FormaDetalhe(c.modalidade), c.forma) << "\"" << c.modalidade << "\"";
}

TEST_F(SafraTest, DetailFieldsByForm) {
    // A bill with charges: 2.00 + 0.90 gives additions of 2.90, so VALOR_MORA is taken as the
    // whole interest and not multiplied by the 3 days. The nominal value is 100.00 - 2.90 = 97.10,
    // written as 9710. Of the 18 characters of NOSSO_NUMERO, those from the 16th on, "123", are
    // kept and zero-filled to 16. With VALOR_DOCUMENTO at 0 the charges are dropped and the
    // nominal value goes back to 100.00.
    const LinhaDados cob = Com(Item(1, 100, "COB"), {{"DIAS_ATRASO", 3}, {"MULTA", 2}, {"VALOR_MORA", 0.9}, {"VALOR_DOCUMENTO", 100},
                                                    {"NOSSO_NUMERO", "000000000000000123"}, {"CODIGO_BARRA_BOLETO", "3419"}});
    const struct {
        const char* caso;
        LinhaDados item;
        // Positions count from 1 and include both ends, so 38 to 62 is 25 characters: the type "D"
        // and a key of 24 digits.
        int de, ate;
        // Padding is part of the expected text. The title number loses its dash and its first
        // slash: "12-34/5678" becomes "12345678", while "1/2/3" keeps the second slash as "12/3".
        // The cheque form shows the due date, 080325, where the credit row at 361 shows the
        // payment date, 100325.
        std::string esperado;
    } casos[] = {
        {"item key zero-filled after its type", Com(Item(17, 10), {}), 38, 62, "D000000000000000000000017"},
        {"document type and title number", Item(1, 10), 77, 89, "NF 12345678  "},
        {"title number with two slashes", Com(Item(1, 10), {{"NUMERO_TITULO", "1/2/3"}}), 80, 89, "12/3      "},
        {"supplier's data without a payee", Item(1, 10), 63, 76, "98765432000110"},
        {"payee's data", Com(Item(1, 10), {{"RAZAO_SOCIAL_FAVORECIDO", "José"}, {"CPF_FAVORECIDO", "52998224725"},
                                          {"TIPO_PESSOA_FAVORECIDO", "F"}}),
         63, 76, "00052998224725"},
        {"credit: person of the payee", Com(Item(1, 10), {{"RAZAO_SOCIAL_FAVORECIDO", "José"}, {"TIPO_PESSOA_FAVORECIDO", "F"}}),
         107, 110, "1C01"},
        {"credit: payee's bank, agency and account", Item(1, 10), 143, 165, "341" "0000912" "000" "0000998877"},
        {"credit: ISPB", Item(1, 10), 209, 216, "60701190"},
        {"credit: name, date and amount", Item(1, 1234.5), 264, 293, "AGROPECUARIA BOA ESPERANCA    "},
        {"credit: date, amount and currency", Item(1, 1234.5), 361, 394, "100325" "0000000123450" "R$  " "        " "0  "},
        {"cheque: blank person and the gross amount", Item(1, 50, "CHQ"), 107, 142, " C01" "0000001001" "080325" "0000000005000" "CHQ"},
        {"cheque: zeros for the account", Item(1, 50, "CHQ"), 143, 165, std::string(23, '0')},
        {"bar code: nominal in 127-139", cob, 127, 139, "0000000009710"},
        {"bar code: discounts and bar code", cob, 248, 263, "341" "0000000000000"},
        {"bar code: our number from its 16th character", cob, 186, 208, "0000150" "0000000000000123"},
        {"bar code: additions", cob, 348, 360, "0000000000290"},
        {"bill without its amount has no charges", Com(cob, {{"VALOR_DOCUMENTO", 0}}), 127, 139, "0000000010000"},
        {"bill without its amount: zeros for the charges", Com(cob, {{"VALOR_DOCUMENTO", 0}}), 348, 360, "0000000000000"},
    };
    for (const auto& c : casos) {
        const std::string d = Detalhe(c.item);
        // The length is checked along with the field, as a field of the wrong width would shift
        // those after it.
        EXPECT_EQ(d.size(), 400u) << c.caso;
        EXPECT_EQ(Campo(d, c.de, c.ate), c.esperado) << c.caso;
    }
}

// Items 1 and 2 carry the same fine and interest, but the trailer shows 290, the 2.00 + 0.90 of
// the COB item once; the TED adds nothing.
TEST_F(SafraTest, TrailerAddsChargesOfBarCodeItemsOnly) {
    amb_.itens = {Com(Item(1, 100, "COB"), {{"DIAS_ATRASO", 3}, {"MULTA", 2}, {"VALOR_MORA", 0.9}, {"VALOR_DOCUMENTO", 100}}),
                  Com(Item(2, 100, "TED"), {{"DIAS_ATRASO", 3}, {"MULTA", 2}, {"VALOR_MORA", 0.9}}),
                  Com(Item(3, 50, ""), {{"TIPO", "T"}})};
    // 100 + 100 + 50. The other two rows keep the 1234.5 of Item, and the batch is still expected
    // to be sent.
    amb_.itens[0].Define("VALOR_TOTAL", 250);
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << leitor::Junta(r.conferencia);
    const auto linhas = LeLinhasArquivo(r.caminho);
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(Campo(linhas[4], 249, 263), "000000000000290");
    EXPECT_EQ(Campo(linhas[4], 346, 360), "000000000000000");
    // Blank modality, the bank 341, then zeros where a credit record would have the agency as
    // 0000912.
    EXPECT_EQ(Campo(linhas[3], 140, 152), "   341" "0000000");  // a transfer without a modality: bar-code form
}

// A modality of one blank counts as missing for a title, while a transfer without any passes with
// an empty log. The deduction row sets VALOR_DOCUMENTO because a bill without it gets no charges
// at all.
TEST_F(SafraTest, ValidationChecksTitlesOnly) {
    const struct {
        const char* caso;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"title without a modality", Item(1, 10, " "), {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"transfer without a modality", Com(Item(1, 10, ""), {{"TIPO", "T"}}), {}},
        {"negative bar-code deduction",
         Com(Item(1, 10, "COB"), {{"VALOR_DOCUMENTO", 10}, {"DESCONTO", -3}, {"DATA_DESCONTO1", Dia(2025, 3, 10)}}),
         {"Valor negativo em descontos: o item não pode ser enviado ao banco!"}},
    };
    for (const auto& c : casos) {
        // The environment is kept between rows, so the log has to be emptied by hand or a message
        // would count against the next row.
        amb_.log.clear();
        amb_.itens = {c.item};
        Executa();
        std::vector<std::string> obtidas;
        for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
        EXPECT_EQ(obtidas, c.mensagens) << c.caso;
    }
}

TEST_F(SafraTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(SafraTest, BatchCasesEveryLayoutSendsAlike) {
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "TED");
}

}  // namespace
