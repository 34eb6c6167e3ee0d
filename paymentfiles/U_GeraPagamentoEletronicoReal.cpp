/*
 * Turns a batch of payments into 240-position records grouped in lotes, and reports items whose
 * data those records could not carry. Valores derives three amounts from an item, and the lote's
 * modality then picks the records: J, O with an optional W, N, or the pair A and B. Escreve hands
 * the builders as callbacks to cnab240::EscreveLotes. The generator has no fields of its own, so
 * ValidaItem and Escreve each compute the amounts again from the same columns and dates, and a
 * change to Valores or to the modality tests reaches both.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoReal.h"

#include <optional>

#include "common/routines/Rotinas.h"

#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/LotesCnab240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using remessa::Caractere;
using remessa::Centavos;
using remessa::Corta;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::MaiusculasAZ;
using remessa::Registro;

namespace real {

namespace {

// Modalities written as segment J. Escreve chooses the record by this test and ValidaItem the
// VALOR_DOCUMENTO check, so a code added here changes both.
bool ModalidadeJ(const std::string& m) { return UmDe(m, {"30", "31"}); }
// Modalities written as segment N. SegmentoN branches on the same codes, and a code added here
// without a branch there gets 96 blanks in place of its tax fields.
bool ModalidadeN(const std::string& m) {
    return UmDe(m, {"16", "17", "18", "19", "22", "23", "24", "25", "26", "27"});
}

// Pads to 20 itself because the J, O and N builders append the result with L, which is given no
// width; a shorter text would shift the fields after it.
std::string NumeroItem20(const LinhaDados& item) {
    return PreencheBrancos(SemAcentoCortaMaiuscula(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 20), 20);
}

// Positions 1-17 of a detail record.
Registro Detalhe(const LinhaDados& lote, int64_t sequencia, const char* segmento) {
    // These are 14 characters: bank 3, lote 4, record type 1, sequence 5, segment 1. The caller
    // adds the next three, zeros or blanks, so that its own fields start at position 18.
    Registro r;
    r.L("356").N(lote.Texto("NUMERO_LOTE"), 4).L("3").L(remessa::Inteiro(sequencia, 5)).L(segmento);
    return r;
}

// Positions 18-102 shared by both headers.
void Empresa(Registro& r, const LinhaDados& p) {
    // The account digit can hold two characters, and each goes to a position of its own below.
    const std::string digitoConta = MaiusculasAZ(p.Texto("DIGITO_CONTA"));
    // The widths add up to 85, which takes a header from position 17 to 102. The registration type
    // is read as a number and cut to an integer, so no decimals reach its single position.
    r.N(rtl::IntToStr(static_cast<int64_t>(p.Numero("TIPO_INSCRICAO_EMPRESA"))), 1)
        .N(DigitosCorta(p.Texto("CNPJ_EMPRESA"), 14), 14)
        .X(Convenio(p), 20)
        .N(Corta(p.Texto("CODIGO_AGENCIA"), 5), 5)
        .X(Corta(p.Texto("DIGITO_AGENCIA"), 1), 1)
        .N(Corta(p.Texto("NUMERO_CONTA"), 12), 12)
        .X(Caractere(digitoConta, 1), 1)
        .X(Caractere(digitoConta, 2), 1)
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30);
}

}  // namespace

// The modality is compared as a number, so surrounding blanks do not matter; text that is not a
// number gets "030". n is read only after the conversion succeeds, which the order of the &&
// operands guarantees.
std::string VersaoLote(const std::string& m) {
    int64_t n;
    if (rtl::TryStrToInt(rtl::Trim(m), n) && (n == 11 || (n >= 16 && n <= 20) || (n >= 22 && n <= 27))) return "010";
    return "030";
}

// Agency "1234" and account "5678901" give "12345678901PG", 13 characters that Empresa pads to 20.
// The cuts here are 4 and 7, narrower than the 5 and 12 Empresa uses for the same two columns.
std::string Convenio(const LinhaDados& p) {
    return PreencheZeros(Corta(p.Texto("CODIGO_AGENCIA"), 4), 4) + PreencheZeros(Corta(p.Texto("NUMERO_CONTA"), 7), 7) + "PG";
}

// VALOR_BRUTO already includes the charges and is already net of the deductions, so the nominal
// value is found by undoing both: 105.00 gross with 10.00 of charges and 5.00 of deductions gives
// 105 - 10 + 5 = 100.00. The braces fill the struct in the order its fields are declared.
ValoresItem Valores(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    const EncargosItem e = CalculaEncargosItem(item, dataPagamento, hoje);
    return {e.Acrescimos(), e.Deducoes(), item.Numero("VALOR_BRUTO") - e.Acrescimos() + e.Deducoes()};
}

// Four fixed pieces take positions 1-17, Empresa 18-102, and the rest runs to 240. The date and
// the time come from the same agora, so they belong to one moment.
std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    Registro r;
    r.L("356").L("0000").L("0").S(9);
    Empresa(r, p);
    r.X("ABN AMRO REAL S.A.", 30)
        .S(10)
        .L("1")
        .L(remessa::DataDDMMAAAA(agora))
        .L(remessa::HoraHHNNSS(agora))
        .N(pagamento.Texto("NUMERO_PAGAMENTO"), 6)
        .L("040")
        .L("00000")
        .S(69);
    return r.Texto();
}

// The purpose and modality come from the lote row, and the modality also decides the version.
// ValidaItem reports items that lack either one.
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote) {
    Registro r;
    r.L("356")
        .N(lote.Texto("NUMERO_LOTE"), 4)
        .L("1")
        .L("C")
        .N(lote.Texto("FINALIDADE_DOC"), 2)
        .N(lote.Texto("MODALIDADE_PAGAMENTO"), 2)
        .L(VersaoLote(lote.Texto("MODALIDADE_PAGAMENTO")))
        .S(1);
    Empresa(r, p);
    r.S(40);
    // The fields before this call end at position 142 and 18 blanks follow it, which leaves 80
    // positions for the address.
    cnab240::EnderecoEmpresa(r, p, "");
    r.S(18);
    return r.Texto();
}

// First record of a credit. The only amount it carries is the nominal value; rebate, interest and
// fine go in the segment B that Escreve writes right after it.
std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const ValoresItem& v) {
    const std::string digitoConta = rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE"));
    Registro r = Detalhe(lote, sequencia, "A");
    r.L("0")
        .L("00")
        .N(Corta(item.Texto("CODIGO_COMPENSACAO"), 3), 3)
        .N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
        .N(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5)
        .X(Corta(item.Texto("DIGITO_AGENCIA_FORNECEDOR"), 1), 1)
        .N(item.Texto("CONTA_CORRENTE"), 12)
        .X(Caractere(digitoConta, 1), 1)
        .X(Caractere(digitoConta, 2), 1)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .X(NumeroItemRetorno(item), 20)
        .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .L("BRL")
        .L("000000000000000")
        .L(Centavos(v.Nominal, 15))
        .S(20)
        .L("00000000")
        .L("000000000000000")
        .S(52)
        .L("0")
        .S(10);
    return r.Texto();
}

// Second record of a credit, with the payee's address and the separate charges. ABATIMENTO,
// VALOR_MORA and MULTA are read straight from the item, while the discount is the deductions total
// from Valores. A person type other than "F", blank included, is written as "2".
std::string SegmentoB(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const ValoresItem& v) {
    // The postal code is split by position further down: "01310100" becomes "01310" and "100".
    const std::string cep = FormataCEP(item.Texto("CEP_FORNECEDOR"));
    Registro r = Detalhe(lote, sequencia, "B");
    r.S(3)
        .L(item.Texto("TIPO_PESSOA_FAVORECIDO") == "F" ? "1" : "2")
        .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14)
        .X(SemAcentoCortaMaiuscula(item.Texto("ENDERECO_FORNECEDOR"), 30), 30)
        .S(20)
        .X(SemAcentoCortaMaiuscula(item.Texto("BAIRRO_FORNECEDOR"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("CIDADE_FORNECEDOR"), 20), 20)
        .N(rtl::Copy(cep, 1, 5), 5)
        .X(rtl::Copy(cep, 6, 3), 3)
        .X(MaiusculasAZ(item.Texto("UF_FORNECEDOR")), 2)
        .L("00000000")
        .L("000000000000000")
        .L(Centavos(item.Numero("ABATIMENTO"), 15))
        .L(Centavos(v.Descontos, 15))
        .L(Centavos(item.Numero("VALOR_MORA"), 15))
        .L(Centavos(item.Numero("MULTA"), 15))
        .S(15)
        .L("0")
        .S(14);
    return r.Texto();
}

std::string SegmentoJ(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& v) {
    // A bill without its amount takes its due factor from its own due date.
    LinhaDados boleto = item;
    // The date is changed on a copy, because item is const and its other columns are still read
    // from the original below.
    boleto.Define("DATA_VENCIMENTO_ORIGINAL", item.Valor("DATA_VENCIMENTO_SEM_FORMATO"));
    Registro r = Detalhe(lote, sequencia, "J");
    r.L("0")
        .L("00")
        .N(cnab240::CodigoBarrasJ(boleto), 44)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .L(Centavos(v.Nominal, 15))
        .L(Centavos(v.Descontos, 15))
        .L(Centavos(v.Acrescimos, 15))
        .N(DataDDMMAAAAOuZeros(pagamento, "DATA_PAGAMENTO"), 8)
        .L(Centavos(item.Numero("VALOR_DOCUMENTO"), 15))
        .L("000000000000000")
        .L(NumeroItem20(item))
        .X(Corta(item.Texto("NOSSO_NUMERO"), 20), 20)
        .S(18);
    return r.Texto();
}

// Bill of modality 11, identified by its bar code. The code goes out as text in an X field, unlike
// the J record, where it is a numeric field built by CodigoBarrasJ.
std::string SegmentoO(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& v) {
    Registro r = Detalhe(lote, sequencia, "O");
    r.L("0")
        .L("00")
        .X(remessa::TextoBanco(Corta(item.Texto("CODIGO_BARRA_BOLETO"), 44)), 44)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .N(DataDDMMAAAAOuZeros(pagamento, "DATA_PAGAMENTO"), 8)
        .L(Centavos(v.Nominal, 15))
        .L(NumeroItem20(item))
        .X(Corta(item.Texto("NOSSO_NUMERO"), 20), 20)
        .S(78);
    return r.Texto();
}

// Positions 1-134 are the same for all taxes; the branch on the modality then fills exactly 96
// positions and the last 10 are blank. A branch whose widths do not add up to 96 would make the
// record longer or shorter than 240.
std::string SegmentoN(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& v) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    Registro r = Detalhe(lote, sequencia, "N");
    r.L("0")
        .L("00")
        .L(NumeroItem20(item))
        .S(20)
        .X(SemAcentoCortaMaiuscula(item.Texto("NOME_CONTRIBUINTE"), 30), 30)
        .N(DataDDMMAAAAOuZeros(pagamento, "DATA_PAGAMENTO"), 8)
        .L(Centavos(v.Nominal, 15))
        .X(Corta(item.Texto("CODIGO_RECEITA_TRIBUTO"), 6), 6)
        .N(Corta(item.Texto("TIPO_CONTRIBUINTE"), 2), 2)
        .N(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14)
        .X(Corta(m, 2), 2);
    if (m == "16") {
        r.N(Corta(item.Texto("EXERCICIO"), 8), 8)
            .N(Corta(item.Texto("NUMERO_REFERENCIA_TRIBUTO"), 17), 17)
            .L(Centavos(v.Nominal, 15))
            .L(Centavos(item.Numero("MULTA"), 15))
            .L(Centavos(item.Numero("VALOR_MORA"), 15))
            .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
            .S(18);
    } else if (m == "17") {
        // This branch has one field for the charges together, so it takes the sum from Valores,
        // where the branch for "16" writes fine and interest apart.
        r.N(Corta(item.Texto("EXERCICIO"), 6), 6)
            .L(Centavos(v.Nominal, 15))
            .L(Centavos(v.Acrescimos, 15))
            .L("000000000000000")
            .S(45);
    } else if (m == "18") {
        // The percentage is worked out from the nominal value and the accumulated gross revenue;
        // ValidaItem reports a revenue that is not above zero for this modality.
        r.N(Corta(item.Texto("EXERCICIO"), 8), 8)
            .L(Centavos(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA"), 15))
            .L(remessa::Inteiro(cnab240::PercentualSimples(v.Nominal, item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")), 7))
            .L(Centavos(v.Nominal, 15))
            .L(Centavos(item.Numero("MULTA"), 15))
            .L(Centavos(item.Numero("VALOR_MORA"), 15))
            .S(21);
    } else if (UmDe(m, {"22", "23", "24"})) {
        // Interest comes before the fine here and both are 14 wide, whereas "16" and "18" write
        // the fine first and use 15.
        r.N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
            .N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 12), 12)
            .N(DigitosCorta(item.Texto("CODIGO_DIVIDA_ATIVA"), 13), 13)
            .N(Corta(item.Texto("EXERCICIO"), 6), 6)
            .N(DigitosCorta(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 13), 13)
            .L(Centavos(v.Nominal, 15))
            .L(Centavos(item.Numero("VALOR_MORA"), 14))
            .L(Centavos(item.Numero("MULTA"), 14))
            .S(1);
    } else if (UmDe(m, {"25", "26", "27"})) {
        // The three codes share one layout; only "26" puts "1" in the position before the closing
        // blanks.
        r.N(Corta(item.Texto("EXERCICIO"), 4), 4)
            .N(DigitosCorta(item.Texto("RENAVAM"), 9), 9)
            .X(Corta(item.Texto("UNIDADE_FEDERATIVA"), 2), 2)
            .N(DigitosCorta(item.Texto("CODIGO_MUNICIPIO"), 5), 5)
            .N(DigitosCorta(item.Texto("PLACA"), 7), 7)
            .X(Corta(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 1), 1)
            .X(m == "26" ? "1" : "", 1)
            .S(67);
    } else {
        // Modality 19 carries no tax fields of its own: the record is kept at its full width.
        r.S(96);
    }
    r.S(10);
    return r.Texto();
}

// Narrower than the set that gets segments A and B: Escreve writes those for whatever is not J, O
// or N.
bool GeradorReal::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "03", "05", "41", "43"});
}

// Each problem is passed to log and the checks go on, so one item can report several messages.
void GeradorReal::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    LogCnpjCpfFornecedor(ambiente, item, log);
    if (item.Vazio("MODALIDADE_PAGAMENTO")) log("Modalidade/Lançamento de pagamento inválida ou não preenchida!");

    // What the file could not carry stops the item here rather than the file later.
    if (item.Vazio("FINALIDADE_DOC")) log("Finalidade DOC não preenchida: o item não seria enviado ao banco!");
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    // Uses the payment date and the day of the run just as Escreve does, so the amounts checked
    // are those that will be written.
    const ValoresItem v = Valores(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"), rtl::DateOf(ambiente.Agora()));
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")},
                              {"valor nominal", v.Nominal},
                              {"descontos", v.Descontos},
                              {"acréscimos", v.Acrescimos}});
    if (ModalidadeJ(m)) LogValoresNegativos(log, {{"VALOR_DOCUMENTO", item.Numero("VALOR_DOCUMENTO")}});
    // These are the items that get a segment B, the record that carries the three amounts
    // separately.
    if (!ModalidadeJ(m) && !ModalidadeN(m) && m != "11")
        LogValoresNegativos(log, {{"ABATIMENTO", item.Numero("ABATIMENTO")}, {"VALOR_MORA", item.Numero("VALOR_MORA")},
                                  {"MULTA", item.Numero("MULTA")}});
    if (ModalidadeN(m)) LogValoresNegativos(log, {{"MULTA", item.Numero("MULTA")}, {"VALOR_MORA", item.Numero("VALOR_MORA")}});
    // Compared in cents, so a revenue such as 0.004 counts as zero.
    if (m == "18" && rtl::AmountToCents(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")) <= 0)
        log("Para o DARF Simples a receita bruta acumulada deve ser maior que zero!");
}

// Parametro() must hold a row by now, since it is dereferenced at once. The clock is read a single
// time, so the file header and the charges of all items use the same date.
void GeradorReal::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    const std::optional<LinhaDados> primeiro = ambiente.PrimeiroItem();
    // VALOR_TOTAL is taken from the first item alone, not summed; with no items the total is 0.
    controle.ValorTotalPagar = primeiro ? primeiro->Numero("VALOR_TOTAL") : 0;
    // The callbacks capture local variables by reference, so they are valid only until this method
    // returns; EscreveLotes is called before that.
    cnab240::LeiauteLotes e;
    e.HeaderArquivo = [&] { return real::HeaderArquivo(p, pagamento, agora); };
    e.HeaderLote = [&](const LinhaDados& lote) { return real::HeaderLote(p, lote); };
    // Calls Proxima() once for each record, so a second record of the same item gets a number of
    // its own. The final else takes any modality the earlier tests did not claim.
    e.Item = [&](const LinhaDados& lote, const LinhaDados& item, cnab240::DetalhesLote& d) -> int64_t {
        const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
        const ValoresItem v = Valores(item, pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(agora));
        if (ModalidadeJ(m)) {
            d.Grava("J", real::SegmentoJ(lote, d.Proxima(), item, pagamento, v));
        } else if (m == "11") {
            d.Grava("O", real::SegmentoO(lote, d.Proxima(), item, pagamento, v));
            // The W record is built by the Bradesco layout, and its first three characters are
            // then replaced with this bank's code.
            if (item.Numero("PAGAMENTO_FGTS") == 1)
                d.Grava("W", Sobrepoe(bradesco240::SegmentoW(lote, d.Proxima(), item), 1, "356"));
        } else if (ModalidadeN(m)) {
            d.Grava("N", real::SegmentoN(lote, d.Proxima(), item, pagamento, v));
        } else {
            d.Grava("A", real::SegmentoA(lote, d.Proxima(), item, v));
            d.Grava("B", real::SegmentoB(lote, d.Proxima(), item, v));
        }
        // An item counts once, in whole cents, even when it wrote two records.
        return rtl::AmountToCents(v.Nominal);
    };
    // Both trailers come from the shared CNAB 240 code; overwriting from position 1 changes the
    // bank code and leaves the other fields as built.
    e.TrailerLote = [&](const LinhaDados& lote, int64_t qtde, int64_t total) {
        return Sobrepoe(cnab240::TrailerLote(p, lote, qtde, total), 1, "356");
    };
    e.TrailerArquivo = [&](int64_t lotes, int64_t registros) {
        return Sobrepoe(cnab240::TrailerArquivo(p, lotes, registros), 1, "356");
    };
    cnab240::EscreveLotes(ambiente, arquivo, controle, e);
}

// Built on the first call and shared afterwards; settings not assigned here keep the defaults of
// LeiauteRemessa.
const LeiauteRemessa& LeiauteReal() {
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7863*/";
        l.EsvaziaLogAntes = true;
        return l;
    }();
    return leiaute;
}

}  // namespace real

// The generator lives on the stack for this one run, and the shared routine calls it back through
// GeradorRemessa.
void GeraPagamentoEletronicoReal(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                 hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    real::GeradorReal gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, real::LeiauteReal(), gerador);
}
