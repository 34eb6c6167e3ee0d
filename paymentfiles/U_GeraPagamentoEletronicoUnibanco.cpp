/*
 * Writes a Unibanco payment file of 320-position records and checks its items beforehand.
 * GeradorUnibanco::Escreve writes a header, one detail per item whose modality has a record, and a
 * trailer, all numbered in one sequence. Detalhe builds modality "30" as a type-1 record and the
 * others as type 2, whose variable parts come from PartesModalidade. A type-2 record also carries
 * a control number that NumeroControle computes from the beneficiary's digits, the nominal value
 * and the operation type. ValidaItem runs the same calculation, so an item that would make Detalhe
 * throw is logged first.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

using remessa::Caractere;
using remessa::Centavos;
using remessa::Corta;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::MaiusculasAZ;
using remessa::Registro;

namespace unibanco {

namespace {

std::string DDMMAA(rtl::TDateTime data) { return rtl::FormatDateTime("ddmmyy", data); }
// A null column gives six zeros, which keeps the width of the date field.
std::string DDMMAA(const LinhaDados& linha, const char* coluna) {
    return linha.Nulo(coluna) ? "000000" : DDMMAA(linha.Data(coluna));
}

// Works back from the gross to the face value: charges come off, deductions go back on. A gross
// value of 105.00 with 10.00 of charges and 5.00 of deductions gives 100.00. Record, control
// number and trailer sum all start from this result and must keep doing so to agree.
double Nominal(const LinhaDados& item, const EncargosItem& e) {
    return item.Numero("VALOR_BRUTO") - e.Acrescimos() + e.Deducoes();
}

// Cut first and filled afterwards, so the stored length does not matter: bank "409" becomes
// "0409".
std::string Banco4(const LinhaDados& item) { return PreencheZeros(Corta(item.Texto("CODIGO_BANCO_FORNECEDOR"), 4), 4); }
std::string Agencia4(const LinhaDados& item) { return PreencheZeros(Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 4), 4); }

// Positions 41-50 of modality 01: a two-character account digit gives up the
// account's tenth position to its first character.
std::string ContaModalidade01(const LinhaDados& item) {
    // With "12" as the digit, the account keeps nine digits, "1" follows in position 50, and
    // DigitoConta puts the "2" in position 314.
    const std::string digito = item.Texto("DIGITO_CONTA_CORRENTE");
    if (rtl::Length(rtl::Trim(digito)) < 2) return PreencheZeros(Corta(item.Texto("CONTA_CORRENTE"), 10), 10);
    return PreencheZeros(Corta(item.Texto("CONTA_CORRENTE"), 9), 9) + Caractere(digito, 1);
}


// Modality "01" passes true because ContaModalidade01 has already placed the first of two
// characters. With false the first character is returned even when there are two.
std::string DigitoConta(const LinhaDados& item, bool segundoQuandoDois) {
    const std::string digito = remessa::TextoBanco(item.Texto("DIGITO_CONTA_CORRENTE"));
    if (segundoQuandoDois && rtl::Length(rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE"))) >= 2) return Caractere(digito, 2);
    return Caractere(digito, 1);
}

// Whatever is not "F" counts as "02", an empty type included.
std::string PorPessoa(const LinhaDados& item) { return item.Texto("TIPO_PESSOA_FAVORECIDO") == "F" ? "01" : "02"; }

std::string Cep(const LinhaDados& item) { return FormataCEP(item.Texto("CEP_FORNECEDOR")); }

std::string NomeFavorecido(const LinhaDados& item) {
    return PreencheBrancos(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30);
}

// Positions 95-176 of modalities 01 and 04: name, address, city, state and postal code.
std::string NomeEEnderecoFavorecido(const LinhaDados& item, const std::string& cep) {
    // Here cep gives its first five characters; for "01" and "04" PartesModalidade puts characters
    // 6 to 8 at positions 30-32 of the same record. The widths are 30 + 30 + 15 + 2 + 5 = 82.
    return Registro()
        .L(NomeFavorecido(item))
        .X(SemAcentoCortaMaiuscula(item.Texto("ENDERECO_FORNECEDOR"), 30), 30)
        .X(SemAcentoCortaMaiuscula(item.Texto("CIDADE_FORNECEDOR"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("UF_FORNECEDOR"), 2), 2)
        .N(rtl::Copy(cep, 1, 5), 5)
        .Texto();
}

std::string NumeroTitulo15(const LinhaDados& item) {
    return PreencheBrancos(Corta(remessa::TextoBanco(item.Texto("NUMERO_TITULO")), 15), 15);
}

std::string Sequencial15(const LinhaDados& item) {
    return PreencheZeros(rtl::Trim(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO")), 15);
}

// Tax modalities use positions 68-82 for the taxpayer, so the item's sequence moves to the last 11
// positions of p95_258, which are 248-258.
std::string Sequencial11(const LinhaDados& item) {
    return PreencheZeros(Corta(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 11), 11);
}

// The parts of a type-2 record that change with the modality.
struct Partes {
    // Each name gives the first and last position in the record, so the lengths are fixed: 38, 15,
    // 164, 2 and 34. Detalhe joins the parts without a width, and one of the wrong length would
    // shift everything behind it.
    std::string p13_50, p68_82, p95_258, p261_262, p281_314;
};

// Fills positions 46-50 of modality "05". The record and the control number both take the
// percentage from here, so they cannot differ.
std::string PercentualTexto(const LinhaDados& item, double nominal) {
    // A percentage of 100000 or more is stopped in validation.
    return PreencheZeros(rtl::IntToStr(PercentualSimples(nominal, item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA"))), 5);
}

// Each branch keeps the lengths of Partes, with blanks making up the difference. Positions 33-50
// must match what DadosFavorecido returns for the modality, because the control number is computed
// from that text; a blank here is a zero there. An unlisted modality leaves the parts empty, so
// callers have to test ModalidadeTemRegistro first. Modality "30" is handled by Detalhe before
// this call.
Partes PartesModalidade(const LinhaDados& item, const std::string& m, const EncargosItem& e, double nominal) {
    const std::string cep = Cep(item);
    const std::string conta10 = PreencheZeros(Corta(item.Texto("CONTA_CORRENTE"), 10), 10);
    Partes p;
    if (m == "01") {
        // 17 + 3 + 4 + 4 + 10 = 38, which puts bank, agency and account at 33-50.
        p.p13_50 = Registro().S(17).X(rtl::Copy(cep, 6, 3), 3).L(Banco4(item)).L(Agencia4(item)).L(ContaModalidade01(item)).Texto();
        p.p68_82 = Sequencial15(item);
        p.p95_258 = Registro()
                        .L(NomeEEnderecoFavorecido(item, cep))
                        .S(20)
                        .X(Corta("AGENCIA " + remessa::TextoBanco(item.Texto("NOME_BANCO_FORNECEDOR")), 20), 20)
                        .L("000")
                        .L(NumeroTitulo15(item))
                        .L("14")
                        .S(11)
                        .L("00000000000")
                        .Texto();
        p.p261_262 = "0 ";
        p.p281_314 = Registro()
                         .L(PorPessoa(item))
                         .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14)
                         .S(10)
                         .N(rtl::Copy(cep, 1, 5), 5)
                         .S(1)
                         .X(Caractere(remessa::TextoBanco(item.Texto("DIGITO_AGENCIA_FORNECEDOR")), 1), 1)
                         .X(DigitoConta(item, true), 1)
                         .Texto();
    } else if (m == "02" || m == "03") {
        p.p13_50 = Registro().S(20).L(Banco4(item)).L(Agencia4(item)).L(conta10).Texto();
        p.p68_82 = Sequencial15(item);
        Registro r;
        r.L(NomeFavorecido(item)).S(95);
        if (m == "02") {
            r.L(NumeroTitulo15(item)).L("14").S(11).L("00000000000");
        } else {
            // The due date and a five-digit code take the 11 positions that are blank in "02".
            // Both endings are 39 long: 15 + 2 + 5 + 6 + 11 here and 15 + 2 + 11 + 11 there.
            r.N(Corta(SomenteNumeros(RemoveAcentos(item.Texto("NUMERO_TITULO_BANCO"))), 15), 15)
                .L("14")
                .L(NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 409) ? "77445" : "77500")
                .N(DDMMAA(item, "DATA_VENCIMENTO_ORIGINAL"), 6)
                .L("00000000000");
        }
        p.p95_258 = r.Texto();
        if (m == "02") {
            const std::string f = item.Texto("FINALIDADE_DOC");
            // A FINALIDADE_DOC outside "1" to "4" gives five blanks, so the part still has 34
            // characters.
            const char* finalidade = f == "1" ? "00610" : f == "2" ? "00636" : f == "3" ? "00617" : f == "4" ? "00606" : "     ";
            p.p261_262 = "0 ";
            p.p281_314 = Registro()
                             .L(PorPessoa(item))
                             .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14)
                             .S(10)
                             .L(finalidade)
                             .S(2)
                             .X(DigitoConta(item, false), 1)
                             .Texto();
        } else {
            p.p261_262 = "  ";
            p.p281_314 = Registro()
                             .N(Corta(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 20), 20)
                             .S(13)
                             .X(DigitoConta(item, false), 1)
                             .Texto();
        }
    } else if (m == "04") {
        // Ten zeros stand in the account's place; DadosFavorecido returns the same zeros for "04".
        p.p13_50 = Registro().S(17).X(rtl::Copy(cep, 6, 3), 3).L(Banco4(item)).L(Agencia4(item)).L("0000000000").Texto();
        p.p68_82 = Sequencial15(item);
        p.p95_258 = Registro()
                        .L(NomeEEnderecoFavorecido(item, cep))
                        .S(43)
                        .L(NumeroTitulo15(item))
                        .L("14")
                        .S(11)
                        .L("00000000000")
                        .Texto();
        p.p261_262 = "  ";
        p.p281_314 = Registro().L(PorPessoa(item)).N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14).S(18).Texto();
    } else if (m == "05" || m == "06" || m == "07") {
        // The three shapes are all 38 long: 20 + 13 + 5, then 20 + 17 + 1, then blanks throughout.
        Registro a;
        if (m == "05")
            a.S(20).L(Centavos(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA"), 13)).L(PercentualTexto(item, nominal));
        else if (m == "06")
            a.S(20).N(Corta(item.Texto("NUMERO_REFERENCIA_TRIBUTO"), 17), 17).S(1);
        else
            a.S(38);
        p.p13_50 = a.Texto();
        const std::string tc = item.Texto("TIPO_CONTRIBUINTE");
        // For "06" the codes are swapped: a stored "1" goes out as "2", "2" as "1" and other text
        // as "0". One character here and the 14 digits of the taxpayer's number make up positions
        // 68-82.
        const std::string tipo = m == "05"   ? "2"
                                 : m == "06" ? (tc == "1" ? "2" : tc == "2" ? "1" : "0")
                                             : PreencheZeros(Corta(item.Texto("TIPO_DOCUMENTO"), 1), 1);
        p.p68_82 = tipo + PreencheZeros(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14);
        Registro c;
        c.X(SemAcentoCortaMaiuscula(item.Texto("NOME_CONTRIBUINTE"), 30), 30).X(Corta(item.Texto("CODIGO_RECEITA_TRIBUTO"), 4), 4);
        if (m == "07") {
            // "07" starts from the gross value and gives deductions and charges as totals, while
            // "05" and "06" give the nominal value, the fine and the interest. Its EXERCICIO has 6
            // positions against their 8, so the blanks differ as well.
            c.N(Corta(item.Texto("EXERCICIO"), 6), 6)
                .L(Centavos(item.Numero("VALOR_BRUTO"), 13))
                .L(Centavos(e.Deducoes(), 13))
                .L(Centavos(e.Acrescimos(), 13))
                .S(61)
                .L("14")
                .L("2")
                .S(10);
        } else {
            c.N(Corta(item.Texto("EXERCICIO"), 8), 8)
                .L(Centavos(nominal, 13))
                .L(Centavos(item.Numero("MULTA"), 13))
                .L(Centavos(item.Numero("VALOR_MORA"), 13))
                .S(59)
                .L("14")
                .L("1");
            // Both endings are ten long: blanks for "05", two blanks and the due date with the
            // year first for "06". A missing date becomes eight zeros.
            if (m == "05")
                c.S(10);
            else
                c.S(2).N(item.Nulo("DATA_VENCIMENTO_SEM_FORMATO")
                             ? "00000000"
                             : remessa::DataAAAAMMDD(item.Data("DATA_VENCIMENTO_SEM_FORMATO")),
                         8);
        }
        c.L(Sequencial11(item));
        p.p95_258 = c.Texto();
        p.p261_262 = "  ";
        p.p281_314 = Espacos(34);
    } else if (m == "31") {
        p.p13_50 = Registro().S(20).N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 4).S(14).Texto();
        p.p68_82 = Sequencial15(item);
        // After the name, positions 125-168 hold the bar code put together from its columns: 3 for
        // the bank, the "9", 1 check digit, 4 for the due factor, 10 for the value and 25 for the
        // free field, 44 in all.
        p.p95_258 = Registro()
                        .L(NomeFavorecido(item))
                        .N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
                        .L("9")
                        .N(Corta(item.Texto("DIGITO_CODIGO_BARRA"), 1), 1)
                        .N(item.Texto("FATOR_VENCIMENTO"), 4)
                        .L(Centavos(item.Numero("VALOR_DOCUMENTO"), 10))
                        .X(remessa::TextoBanco(item.Texto("CAMPO_LIVRE")), 25)
                        .S(28)
                        .X(Corta(item.Texto("NOSSO_NUMERO"), 20), 20)
                        .S(3)
                        .X(remessa::TextoBanco(Corta(item.Texto("NUMERO_TITULO"), 15)), 15)
                        .L("14")
                        .S(5)
                        .N(DDMMAA(item, "DATA_VENCIMENTO_SEM_FORMATO"), 6)
                        .L("00000000000")
                        .Texto();
        p.p261_262 = "  ";
        p.p281_314 = Registro()
                         .N(Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5), 5)
                         .N(Corta(item.Texto("CONTA_CORRENTE"), 15), 15)
                         .S(14)
                         .Texto();
    }
    return p;
}

// 4 + 6 + 1 = 11 characters. Header and both kinds of detail use it, and the type-1 record repeats
// it three times.
std::string ContaEmpresa(const LinhaDados& p) {
    return PreencheZeros(Corta(p.Texto("CODIGO_AGENCIA"), 4), 4) + PreencheZeros(Corta(p.Texto("NUMERO_CONTA"), 6), 6) +
           PreencheZeros(Corta(p.Texto("DIGITO_CONTA"), 1), 1);
}

// The compensation code in its one position: stored as "7", "07" or "007", TED is 7.
std::string TipoOperacao(const LinhaDados& item) {
    std::string codigo = rtl::Trim(item.Texto("CODIGO_COMPENSACAO"));
    // Leading zeros are dropped from all-digit text: "007" becomes "7" and "000" becomes "0".
    // Otherwise the cut to one character would turn "07" into "0", and a zero factor makes the
    // whole control number zero. Other text is left as it is: "A1" is cut to "A", which
    // NumeroControle refuses.
    if (!codigo.empty() && codigo.find_first_not_of("0123456789") == std::string::npos) {
        const size_t digito = codigo.find_first_not_of('0');
        codigo = digito == std::string::npos ? "0" : codigo.substr(digito);
    }
    return PreencheZeros(Corta(codigo, 1), 1);
}

// The same 13 digits that Detalhe writes at 55-67: 100.00 is "0000000010000".
std::string ValorControle(double nominal) { return Centavos(nominal, 13); }

}  // namespace

// ValidaItem logs an item outside this list and Escreve writes no record for it, so both depend on
// the list matching the branches of Detalhe and PartesModalidade.
bool ModalidadeTemRegistro(const std::string& m) {
    return UmDe(m, {"01", "02", "03", "04", "05", "06", "07", "30", "31"});
}

// Adds the value to the beneficiary's digits and multiplies by the operation type. Bank 0409,
// agency 1234, account 0000012345, value 100.00 and type 7: 40912340000012345 + 10000 =
// 40912340000022345, times 7 = 286386380000156415. The result is nullopt when an input is empty,
// too long or not all digits, or when the product does not fit.
std::optional<std::string> NumeroControle(const std::string& dados, const std::string& valor, const std::string& tipo) {
    // Up to 19 digits: beyond a double's exact range, so whole-number arithmetic.
    unsigned __int128 d = 0, v = 0, t = 0;
    const auto le = [](const std::string& texto, unsigned __int128& n) {
        // Thirty digits stay below 10^30, well inside 128 bits. The operation type has one
        // character, so the product fits too.
        if (texto.empty() || texto.size() > 30) return false;
        for (char c : texto) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<unsigned>(c - '0');
        }
        return true;
    };
    if (!le(dados, d) || !le(valor, v) || !le(tipo, t)) return std::nullopt;
    unsigned __int128 produto = (d + v) * t;
    std::string digitos;
    // The loop runs at least once, so a product of zero still gives a digit and ends up as 18
    // zeros.
    do {
        digitos.insert(digitos.begin(), static_cast<char>('0' + static_cast<int>(produto % 10)));
        produto /= 10;
    } while (produto > 0);
    // This can happen with real widths: in modality "06", a 17-digit reference starting with 2 and
    // type 7 give at least 1.4 x 10^18, which has 19 digits.
    if (digitos.size() > 18) return std::nullopt;
    return PreencheZeros(digitos, 18);
}

// Shares its calculation with the CNAB 240 layouts; the width differs, five digits here against
// seven in Santander's segment N.
int64_t PercentualSimples(double nominal, double receitaBrutaAcumulada) {
    return cnab240::PercentualSimples(nominal, receitaBrutaAcumulada);
}

// Laid out for 18 digits: 4 + 4 + 10 for an account, 13 + 5 for "05", 17 + 1 for "06" and 4 + 14
// for "31". "07" has nothing in those positions and falls through to the zeros. Blanks cannot be
// returned, since NumeroControle accepts digits alone.
std::string DadosFavorecido(const LinhaDados& item, double nominal) {
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    if (m == "01") return Banco4(item) + Agencia4(item) + ContaModalidade01(item);
    if (m == "02" || m == "03") return Banco4(item) + Agencia4(item) + PreencheZeros(Corta(item.Texto("CONTA_CORRENTE"), 10), 10);
    if (m == "04") return Banco4(item) + Agencia4(item) + "0000000000";
    // The DARF Simples carries its own 18 digits in 33-50: gross revenue and percentage.
    if (m == "05") return Centavos(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA"), 13) + PercentualTexto(item, nominal);
    if (m == "06") return PreencheZeros(Corta(item.Texto("NUMERO_REFERENCIA_TRIBUTO"), 17), 17) + "0";
    if (m == "31") return PreencheZeros(item.Texto("CODIGO_BANCO_FORNECEDOR"), 4) + "00000000000000";
    return "000000000000000000";
}

// The record number is fixed at "000001", so Escreve starts counting at 1 and the first detail
// gets 2. Literals and widths add up to 320.
std::string Header(const LinhaDados& p, rtl::TDateTime agora) {
    Registro r;
    r.L("0")
        .L("1")
        .L("REMESSA")
        .L("08")
        .L("CONTAS A PAGAR")
        .L(ContaEmpresa(p))
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30)
        .X("409UNIBANCO", 18)
        .L(DDMMAA(agora))
        .S(224)
        .L("000001");
    return r.Texto();
}

std::string Detalhe(const Contexto& ctx, const LinhaDados& item, const EncargosItem& e, int64_t sequencia) {
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const double nominal = Nominal(item, e);
    Registro r;
    // The type-1 record has no control number, which is why ValidaItem leaves "30" out of that
    // check.
    if (m == "30") {
        const std::string conta = ContaEmpresa(ctx.parametro);
        r.L("1")
            .L(conta)
            .L(conta)
            .L(conta)
            .L("01")
            .S(7)
            .N(rtl::Trim(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO")), 25)
            .L("14")
            .L("01")
            .N(Corta(item.Texto("NOSSO_NUMERO"), 11), 11)
            .L(DDMMAA(ctx.pagamento.Data("DATA_PAGAMENTO")))
            .L(Corta(Centavos(item.Numero("VALOR_DOCUMENTO"), 13), 13))
            .L(Centavos(item.Numero("VALOR_MORA"), 13))
            .L("0000000000000")
            .L(Centavos(e.Deducoes(), 13))
            .L(Centavos(nominal, 13))
            .L(Centavos(e.Acrescimos(), 13))
            .S(147)
            .L(remessa::Inteiro(sequencia, 6));
        return r.Texto();
    }
    const Partes p = PartesModalidade(item, m, e, nominal);
    const std::optional<std::string> controle =
        NumeroControle(DadosFavorecido(item, nominal), ValorControle(nominal), TipoOperacao(item));
    // ValidaItem logs the same case beforehand. The exception passes through Escreve when the
    // header, and perhaps some details, have already gone to arquivo.
    if (!controle)
        throw rtl::Exception("Número de controle do item " + item.Texto("SEQUENCIAL_ITEM_PAGAMENTO") +
                             " não cabe em 18 dígitos. Arquivo não gerado.");
    r.L("2")
        .L(ContaEmpresa(ctx.parametro))
        .L(p.p13_50)
        .L("4")
        .L("0")
        .N(TipoOperacao(item), 1)
        .N(m == "03" ? "0" : Corta(item.Texto("FINALIDADE_DOC"), 1), 1)
        .L(Centavos(nominal, 13))
        .L(p.p68_82)
        .L(DDMMAA(ctx.agora))
        .L(DDMMAA(ctx.pagamento.Data("DATA_PAGAMENTO")))
        .L(p.p95_258)
        .L("01")
        .L(p.p261_262)
        .L(*controle)
        .L(p.p281_314)
        .L(remessa::Inteiro(sequencia, 6));
    return r.Texto();
}

// The sequence goes in twice: at 21-26 as the number of records and at 315-320 as the trailer's
// own number. The two are equal because the trailer is the last record.
std::string Trailer(int64_t qtdePagamentos, int64_t somaCentavos, int64_t sequencia) {
    Registro r;
    r.L("9")
        .N(Corta(rtl::IntToStr(qtdePagamentos), 6), 6)
        .L(remessa::Inteiro(somaCentavos, 13))
        .L(remessa::Inteiro(sequencia, 6))
        .S(288)
        .L(remessa::Inteiro(sequencia, 6));
    return r.Texto();
}

// Modality "03" also writes an account number but is not counted as a credit here.
bool GeradorUnibanco::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "02"});
}

// The checks on single fields apply to rows whose TIPO is "D"; the document check and everything
// from the missing-modality test on apply to the other rows too. A failure does not stop the field
// checks, so one pass can log several. The early returns stand where the next calculation would
// have no usable input.
void GeradorUnibanco::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    LogCnpjCpfFornecedor(ambiente, item, log);
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const bool d = item.Texto("TIPO") == "D";
    // A lone "." counts as not filled in.
    const auto vazioOuPonto = [&](const char* c) {
        const std::string t = rtl::Trim(item.Texto(c));
        return t.empty() || t == ".";
    };
    const std::string bancoErrado =
        "Para esta modalidade " + item.Texto("DESCRICAO_MODALIDADE") + " o banco do favorecido deve ser 409-Unibanco!";
    if (d && m == "02") {
        if (!NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 409)) log(bancoErrado);
        // The column is also the factor of the control number, by way of TipoOperacao.
        if (!NumeroIgual(item, "CODIGO_COMPENSACAO", 5) && !NumeroIgual(item, "CODIGO_COMPENSACAO", 7))
            log("Para esta modalidade " + item.Texto("DESCRICAO_MODALIDADE") +
                " deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!");
    }
    if (d && m == "03") {
        if (!NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 409)) log(bancoErrado);
        if (vazioOuPonto("NUMERO_TITULO_BANCO"))
            log("É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de titulos à pagar!");
    }
    if (d && m == "04" && !NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 409)) log(bancoErrado);
    if (d && (m == "30" || m == "31") && vazioOuPonto("NOSSO_NUMERO"))
        log("É necessário informar o \"Nosso Número\" na modalidade de pagamento!");
    if (d && m == "30") {
        if (item.Texto("CAMPO_LIVRE").empty())
            log("É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!");
        else if (Caractere(rtl::Trim(item.Texto("CAMPO_LIVRE")), 1) == "5")
            log("Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é uma cobrança sem registro!");
    }
    if (d && m == "31") {
        if (item.Vazio("CODIGO_BANCO_FORNECEDOR"))
            log("É necessário informar o \"Código Banco Favorecido\" na modalidade de pagamento!");
        if (item.Vazio("DIGITO_CODIGO_BARRA"))
            log("É necessário informar o \"Dígito do Código de Barra\" na modalidade de pagamento!");
        if (item.Vazio("FATOR_VENCIMENTO"))
            log("É necessário informar o \"Fator de Vencimento\" na modalidade de pagamento!");
        if (item.Vazio("CAMPO_LIVRE")) log("É necessário informar o \"Campo Livre\" na modalidade de pagamento!");
        if (item.Vazio("VALOR_DOCUMENTO")) log("É necessário informar o \"Valor Documento\" na modalidade de pagamento!");
    }
    if (item.Vazio("MODALIDADE_PAGAMENTO")) {
        log("Modalidade de pagamento inválida ou não preenchida!");
        return;
    }

    // What the file could not carry stops the item here rather than the file later.
    if (!ModalidadeTemRegistro(m)) {
        log("Modalidade de pagamento " + m + " não é gerada no arquivo Unibanco: o item não seria enviado ao banco!");
        return;
    }
    // Takes the same arguments as in Escreve, so the nominal value checked is the one written as
    // long as the date has not changed in between. DateOf drops the time of day.
    const EncargosItem e =
        CalculaEncargosItem(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"), rtl::DateOf(ambiente.Agora()));
    const double nominal = Nominal(item, e);
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")},
                              {"valor nominal", nominal},
                              {"descontos", e.Deducoes()},
                              {"acréscimos", e.Acrescimos()}});
    // The negative value was handed to LogValoresNegativos just above. The percentage and the
    // control number are both built from it, so neither is tried.
    if (rtl::AmountToCents(nominal) < 0) return;
    if (m == "05") {
        // The revenue is the base of the percentage and has to be above zero before
        // PercentualSimples is called.
        if (rtl::AmountToCents(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")) <= 0) {
            log("Para o DARF Simples a receita bruta acumulada deve ser maior que zero!");
            return;
        }
        // PercentualTexto has five digits, so 99999 is the largest result that fits.
        if (PercentualSimples(nominal, item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")) >= 100000)
            log("Para o DARF Simples o percentual sobre a receita bruta acumulada não cabe no arquivo!");
    }
    // Uses the same three inputs as Detalhe, so that a number accepted here does not make Detalhe
    // throw later. The two calls have to change together.
    if (m != "30" && !NumeroControle(DadosFavorecido(item, nominal), ValorControle(nominal), TipoOperacao(item)))
        log("O número de controle do pagamento não cabe em 18 dígitos: confira a conta, a referência e a câmara de "
            "compensação do favorecido!");
}

// Needs a parameter row, since Parametro() is dereferenced at once.
void GeradorUnibanco::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const Contexto ctx{*ambiente.Parametro(), ambiente.Pagamento(), ambiente.Agora()};
    controle.LeiautePagfor = "CNAB 320";

    arquivo.Grava("Header", Header(ctx.parametro, ctx.agora));
    // The header is record 1. With three items that have records, the details are 2 to 4 and the
    // trailer is 5; QtdeRegistros then ends at 3, QtdeTitulos at 5 and QtdeRegistrosControle,
    // which counts header and trailer, at 2.
    int64_t sequencia = 1, soma = 0, totalPagar = 0;
    controle.QtdeRegistros = 0;
    controle.QtdeRegistrosControle = 1;
    controle.QtdeTitulos = 1;
    int64_t qtdPagamentos = 0;  // of the last item
    ambiente.ParaCadaItem([&](const LinhaDados& item) {
        // Each item overwrites the last one's figure, and without items the trailer gets 0.
        qtdPagamentos = static_cast<int64_t>(item.Numero("QTD_PAGAMENTOS"));
        const bool temRegistro = ModalidadeTemRegistro(item.Texto("MODALIDADE_PAGAMENTO"));
        const EncargosItem e =
            CalculaEncargosItem(item, ctx.pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(ctx.agora));
        const int64_t nominal = rtl::AmountToCents(Nominal(item, e));
        // Added before the record test, so ValorTotalPagar covers items without a record too. soma
        // is added after it and covers the written details, as the trailer and SomaValorPagamento
        // need.
        totalPagar += nominal;
        if (!temRegistro) return;
        ++sequencia;
        ++controle.QtdeRegistros;
        arquivo.Grava("Detalhe " + rtl::IntToStr(sequencia), Detalhe(ctx, item, e, sequencia));
        soma += nominal;
        ++controle.QtdeTitulos;
    });
    // Raised before the trailer is built, because the trailer counts itself.
    ++sequencia;
    ++controle.QtdeTitulos;
    ++controle.QtdeRegistrosControle;
    arquivo.Grava("Trailer", Trailer(qtdPagamentos, soma, sequencia));
    // Sums stay in whole cents up to this point, so no rounding error builds up from item to item.
    controle.SomaValorPagamento = static_cast<double>(soma) / 100;
    controle.ValorTotalPagar = static_cast<double>(totalPagar) / 100;
}

const LeiauteRemessa& LeiauteUnibanco() {
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7968*/";
        // Has to match the width that Header, Detalhe and Trailer add up to.
        l.TamanhoRegistro = 320;
        l.EsvaziaLogAntes = true;
        return l;
    }();
    return leiaute;
}

}  // namespace unibanco

void GeraPagamentoEletronicoUnibanco(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    // Escreve adds up its own totals, so unlike Santander's generator this one carries no sum over
    // from ValidaItem.
    unibanco::GeradorUnibanco gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, unibanco::LeiauteUnibanco(), gerador);
}
