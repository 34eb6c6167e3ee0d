// Every bar code and typeable line the demo database holds is one a bank would
// take: the general check digit, the due-date factor of the title's due date,
// and the code's own fields (digit, factor, amount, free field) as the layouts
// write them from their columns. A collection bill (first digit 8) carries its
// general digit at position 4, modulo 10 or 11 as position 3 says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/routines/Rotinas.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/tests/RemessaDemoTeste.h"
#include "platform/db/Query.h"
#include "slips/engine/BolCodBar.h"
#include "slips/engine/BolModulos.h"

namespace {

// A payable modality's bar-code columns, and the due date of its slip.
struct Boleto {
    // The cases of the first test fill this struct by position, so the order of the fields is the
    // order of the values there. banco comes last and may be left out, which skips its check.
    std::string id;
    std::string codigo, linha, digito, fator, campoLivre;
    double valorDocumento = 0;
    rtl::TDateTime vencimento = 0;
    std::string banco;  // CODIGO_BANCO_FORNECEDOR: the segment J writes it as the code's bank
};

// Compares the text with its own digits, so a dot, a space or a hyphen fails it even when the
// length is right.
bool SoDigitos(const std::string& texto, size_t tamanho) {
    return texto.size() == tamanho && SomenteNumeros(texto) == texto;
}

// What is wrong with the row, one text per fault; none for a code a bank takes.
std::vector<std::string> Falhas(const Boleto& b) {
    std::vector<std::string> falhas;
    // Returns at once, because the fixed positions read below need all 44 digits. An empty code
    // ends here too.
    if (!SoDigitos(b.codigo, 44)) return {"o código de barras não tem 44 dígitos: " + b.codigo};
    if (b.codigo[0] == '8') {
        // Collection bill: no factor, no typeable line of the slip's form.
        const char id = b.codigo[2];
        // Zero marks a third digit outside 6 to 9, for which there is no modulus to work the check
        // digit out with.
        const int modulo = (id == '6' || id == '7') ? 10 : (id == '8' || id == '9') ? 11 : 0;
        if (modulo == 0) return {"posição 3 do código de arrecadação fora de 6 a 9: " + b.codigo};
        // The digit covers the other 43: the first three and those from position 5 on. For the
        // code that starts with 8363 in the test below, modulo 10 gives 3, so the same code with
        // 8369 has one fault.
        const int digito = DigitoModulo(b.codigo.substr(0, 3) + b.codigo.substr(4), modulo);
        if (b.codigo[3] - '0' != digito)
            falhas.push_back("dígito geral da arrecadação " + b.codigo.substr(3, 1) + ", o certo é " +
                             std::to_string(digito));
        // A collection bill leaves before the comparisons with the row's columns, so a bank, digit
        // or amount held there is not looked at.
        return falhas;
    }
    // The bank is compared only when it is a number of up to three digits, filled with zeros on
    // the left, so 33 is read as 033. The size test must stay ahead of the subtraction: the sizes
    // are unsigned, and 3 minus a larger one would wrap to a huge count.
    if (!b.banco.empty() && SomenteNumeros(b.banco) == b.banco && b.banco.size() <= 3 &&
        std::string(3 - b.banco.size(), '0') + b.banco != b.codigo.substr(0, 3))
        falhas.push_back("CODIGO_BANCO_FORNECEDOR " + b.banco + " difere do banco do código " + b.codigo.substr(0, 3));
    if (!ValidaCodigoBarras(b.codigo))
        falhas.push_back("dígito geral " + b.codigo.substr(4, 1) + ", o certo é " +
                         std::to_string(DigitoCodigoBarras(b.codigo)));
    // The factor counts days and starts again at 1000 on 22/02/2025, so 21/12/2026, 667 days
    // later, gives 1667.
    const std::string fator = CalcularFatorVencimento(b.vencimento);
    if (b.codigo.substr(5, 4) != fator)
        falhas.push_back("fator " + b.codigo.substr(5, 4) + " para o vencimento " + rtl::DateToStr(b.vencimento) +
                         ", o certo é " + fator);
    // An empty column is a fault here and in the next check, while bank, free field and typeable
    // line are compared only when filled.
    if (b.digito != b.codigo.substr(4, 1)) falhas.push_back("DIGITO_CODIGO_BARRA " + b.digito + " difere do código");
    if (b.fator != b.codigo.substr(5, 4)) falhas.push_back("FATOR_VENCIMENTO " + b.fator + " difere do código");
    // Both sides are ten digits of cents: 250.0 gives 0000025000.
    if (remessa::Centavos(b.valorDocumento, 10) != b.codigo.substr(9, 10))
        falhas.push_back("VALOR_DOCUMENTO difere do valor do código " + b.codigo.substr(9, 10));
    if (!b.campoLivre.empty() && b.campoLivre != b.codigo.substr(19))
        falhas.push_back("CAMPO_LIVRE " + b.campoLivre + " difere do código");
    if (!b.linha.empty()) {
        // The line is rebuilt from the bar code, so a well-formed line that belongs to another
        // slip is still caught. The three tests below count as one fault between them.
        const std::string esperada = SomenteNumeros(TBolCodBar{b.codigo}.LinhaDigitavel());
        if (!SoDigitos(b.linha, 47) || !ValidaLinhaDigitavel(b.linha) || b.linha != esperada)
            falhas.push_back("linha digitável " + b.linha + ", a do código é " + esperada);
    }
    return falhas;
}

// Shows that Falhas does find faults, which gives its empty answer for the demo rows a meaning.
TEST(CodigosBarrasDemo, TheCheckFindsEachFault) {
    const rtl::TDateTime vencimento = rtl::EncodeDate(2026, 12, 21);  // factor 1667
    // Field by field: bank 237, then 9, general digit 7, factor 1667, amount 0000025000 and the 25
    // digits of the free field.
    const std::string bom = "23797166700000250001234567890123456789012345";
    // The same slip as a typeable line: 2379 with the first five free digits and a check digit,
    // two groups of ten free digits with theirs, then general digit, factor and amount.
    const std::string linhaBoa = "23791234546789012345767890123457716670000025000";
    const struct {
        const char* nome;
        Boleto boleto;
        // The number of faults expected, not their texts. The made-up factor counts two, because
        // the general digit 1 does not fit that code either.
        size_t falhas;
    } casos[] = {
        {"a right slip", {"1", bom, linhaBoa, "7", "1667", "1234567890123456789012345", 250.0, vencimento}, 0},
        {"general digit off by one",
         {"2", "23798166700000250001234567890123456789012345", "", "8", "1667", "", 250.0, vencimento}, 1},
        {"a made-up factor",
         {"3", "23791123400000250001234567890123456789012345", "", "1", "1234", "", 250.0, vencimento}, 2},
        {"first day after the factor's rollover is 1000",
         {"4", "23791100000000250001234567890123456789012345", "", "1", "1000", "", 250.0,
          rtl::EncodeDate(2025, 2, 22)}, 0},
        {"the day before the rollover is factor 9999", {"5", bom, "", "7", "1667", "", 250.0, rtl::EncodeDate(2025, 2, 21)}, 1},
        {"column digit differs from the code", {"6", bom, "", "1", "1667", "", 250.0, vencimento}, 1},
        {"amount differs from the code", {"7", bom, "", "7", "1667", "", 250.01, vencimento}, 1},
        {"typeable line of another code",
         {"8", bom, "34191090080012345678901234567890123456789012345", "7", "1667", "", 250.0, vencimento}, 1},
        {"collection bill, modulo 10", {"9", "83630000018432701234567890123456789012345678", "", "", "", "", 0, 0}, 0},
        {"collection bill, wrong digit",
         {"10", "83690000018432701234567890123456789012345678", "", "", "", "", 0, 0}, 1},
        {"collection bill, modulo 11", {"11", "85840000018432701234567890123456789012345678", "", "", "", "", 0, 0}, 0},
        {"43 digits", {"12", bom.substr(1), "", "", "", "", 0, vencimento}, 1},
        {"the row's bank is the code's", {"13", bom, "", "7", "1667", "", 250.0, vencimento, "237"}, 0},
        {"the row's bank is not the code's (an Itaú code under HSBC)",
         {"14", "34191166700000250001234567890123456789012345", "", "1", "1667", "", 250.0, vencimento, "399"}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> falhas = Falhas(c.boleto);
        std::string texto;
        for (const auto& f : falhas) texto += f + "\n";
        EXPECT_EQ(falhas.size(), c.falhas) << texto;
    }
}

// Has a suite name of its own, because GoogleTest does not let TEST and TEST_F share one.
class CodigosBarrasDemoBanco : public remessa_demo::RemessaDemoTeste {};

TEST_F(CodigosBarrasDemoBanco, EveryDemoBarCodeIsOneABankTakes) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // A row is read when any one of four columns is filled, so a typeable line or a factor without
    // its bar code is reported as not having 44 digits. The due date is the slip's own or else the
    // title's, and the left join keeps a modality whose title is missing.
    q.SQL().Add(
        "SELECT M.ID_TITULO_PAGAR_MODALIDADE, M.CODIGO_BARRA_BOLETO, M.LINHA_DIGITAVEL_BOLETO, "
        "       M.DIGITO_CODIGO_BARRA, M.FATOR_VENCIMENTO, M.CAMPO_LIVRE, M.VALOR_DOCUMENTO, M.CODIGO_BANCO_FORNECEDOR, "
        "       NVL(M.DATA_VENCIMENTO_BOLETO, T.DATA_VENCIMENTO) VENCIMENTO "
        "  FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M "
        "  LEFT JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR "
        " WHERE M.CODIGO_BARRA_BOLETO IS NOT NULL OR M.LINHA_DIGITAVEL_BOLETO IS NOT NULL "
        "    OR M.FATOR_VENCIMENTO IS NOT NULL OR M.DIGITO_CODIGO_BARRA IS NOT NULL "
        " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE");
    q.Open();
    int lidos = 0;
    for (; !q.Eof(); q.Next(), ++lidos) {
        Boleto b;
        b.id = q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsString();
        b.codigo = q.FieldByName("CODIGO_BARRA_BOLETO").AsString();
        b.linha = q.FieldByName("LINHA_DIGITAVEL_BOLETO").AsString();
        b.digito = q.FieldByName("DIGITO_CODIGO_BARRA").AsString();
        b.fator = q.FieldByName("FATOR_VENCIMENTO").AsString();
        b.campoLivre = q.FieldByName("CAMPO_LIVRE").AsString();
        b.valorDocumento = q.FieldByName("VALOR_DOCUMENTO").AsFloat();
        b.vencimento = q.FieldByName("VENCIMENTO").AsDateTime();
        b.banco = q.FieldByName("CODIGO_BANCO_FORNECEDOR").AsString();
        SCOPED_TRACE("ID_TITULO_PAGAR_MODALIDADE " + b.id);
        std::string texto;
        for (const auto& f : Falhas(b)) texto += f + "\n";
        EXPECT_EQ(texto, "");
    }
    EXPECT_GT(lidos, 0) << "the demo database holds no bar code";
}

}  // namespace
