/*
 * Writes a batch in HSBC's variant of CNAB 240, with record builders of its own on top of the
 * cnab240 lote routine. Escreve fills a LeiauteLotes with callbacks for headers, items and
 * trailers and hands it to EscreveLotes. The item callback picks the segments by modality: bills
 * give one J, the others an A and a B, and 34 a D as well. It returns the item's cents for the
 * lote total, which have to be the amount its records carry. ValidaItem uses the same formulas, so
 * it judges the values that would be written.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoHSBC.h"

#include <optional>

#include "common/routines/Rotinas.h"

#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/LotesCnab240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using remessa::Caractere;
using remessa::Centavos;
using remessa::Corta;
using remessa::SemAcentoCortaMaiuscula;
using remessa::MaiusculasAZ;
using remessa::Registro;

namespace hsbc {

namespace {

// Marks the bill modalities, paid through segment J instead of A and B. The lote header, the lote
// trailer, ValidaItem and Escreve all ask this test, so they change together; the list in
// ValidaItem's bank code check is spelled out separately and has to be kept in step by hand.
bool ModalidadeJ(const std::string& m) { return UmDe(m, {"30", "31"}); }

// FormataCNPJ's 15 digits less the first.
std::string Cnpj14(const std::string& texto) { return rtl::Copy(FormataCNPJ(texto), 2, 1 << 20); }

// What the social-security form owes before its charges, which segment D gives apart.
double Liquido(const LinhaDados& item, const EncargosItem& e) { return item.Numero("VALOR_BRUTO") - e.Acrescimos(); }
// The face value of a title: VALOR_BRUTO 95.00 with deductions 5.00 and no charges gives 100.00,
// and with charges of 2.00 it gives 95 - 2 + 5 = 98.00.
double Nominal(const LinhaDados& item, const EncargosItem& e) { return Liquido(item, e) + e.Deducoes(); }

// Starts a detail record with the 14 positions the segments share: 3 + 4 + 1 + 5 + 1. Each segment
// builder goes on from position 15, so a change of width here shifts all of them.
Registro Detalhe(const LinhaDados& lote, int64_t numeroItem, const char* segmento) {
    Registro r;
    r.L("399").N(lote.Texto("NUMERO_LOTE"), 4).L("3").L(remessa::Inteiro(numeroItem, 5)).L(segmento);
    return r;
}

// Positions 18-102 of both headers; the file header does not cut the digit.
void Empresa(Registro& r, const LinhaDados& p, bool cortaDigito) {
    const std::string digito = MaiusculasAZ(p.Texto("DIGITO_CONTA_HSBC"));
    r.L("2")
        .N(Cnpj14(p.Texto("CNPJ_EMPRESA")), 14)
        .N(p.Texto("IDENTIFICACAO_EMPRESA"), 6)
        .S(14)
        .N(p.Texto("CODIGO_AGENCIA"), 5)
        .L(" ")
        .N(p.Texto("NUMERO_CONTA_HSBC"), 12)
        .X(cortaDigito ? Corta(digito, 1) : digito, 1)
        .L(" ")
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30);
}

}  // namespace

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    Registro r;
    // These fields take 3 + 4 + 1 + 9 = 17 positions, which is what puts Empresa at position 18.
    // Lote number 0000 belongs to the file header, as 9999 does to the file trailer.
    r.L("399").L("0000").L("0").S(9);
    Empresa(r, p, false);
    r.X(SemAcentoCortaMaiuscula(p.Texto("BANCO"), 30), 30)
        .S(10)
        .L("1")
        .L(remessa::DataDDMMAAAA(agora))
        .L(remessa::HoraHHNNSS(agora))
        .N(pagamento.Texto("NUMERO_PAGAMENTO"), 6)
        .L("020")
        .L("01600")
        .L("CPG")
        .L("Y2K")
        .S(63);
    return r.Texto();
}

std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    Registro r;
    // Again 17 positions before Empresa, here 3 + 4 + 1 + 1 + 2 + 2 + 3 + 1. Bill lotes get "01"
    // whatever their FINALIDADE_DOC says; the others send the column itself.
    r.L("399")
        .N(lote.Texto("NUMERO_LOTE"), 4)
        .L("1")
        .L("C")
        .N(ModalidadeJ(m) ? "01" : lote.Texto("FINALIDADE_DOC"), 2)
        .N(m, 2)
        .L("020")
        .S(1);
    Empresa(r, p, true);
    r.S(40);
    // The empty number leaves its five places blank but still present, so the complement, city,
    // CEP and state behind it do not move.
    cnab240::EnderecoEmpresa(r, p, "");
    r.L("N")
        .S(17);
    return r.Texto();
}

std::string SegmentoA(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item, const EncargosItem& e) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    // Trimmed so that a digit of blanks counts as empty and is written as a single blank further
    // down.
    const std::string digito = rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE_HSBC"));
    Registro r = Detalhe(lote, numeroItem, "A");
    r.L("0")
        .L("00")
        .X(SemAcentoCortaMaiuscula(item.Texto("CODIGO_COMPENSACAO"), 3), 3)
        .N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
        .N(UmDe(m, {"05", "07", "34"}) ? "00000" : item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5)
        .L(" ");
    // Account and digit take 12 + 1 positions in each branch. The agency above is chosen by a
    // different list: 02 keeps the real agency with a zero account, 05 sends a zero agency with
    // the real account, and 34 sends zeros for both.
    if (UmDe(m, {"02", "34"}))
        r.L("000000000000").L("0");
    else if (m == "07")
        r.L("111111111111").L("1");
    else
        r.N(item.Texto("CONTA_CORRENTE_HSBC"), 12).L(digito.empty() ? " " : Caractere(digito, 1));
    r.L(" ")
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .X(NumeroItemRetorno(item), 16)
        .S(4)
        .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .X("R$", 3)
        .S(17)
        // The amount the batch pays, charges of a late title included: less would leave the supplier short.
        .L(Centavos(item.Numero("VALOR_BRUTO"), 13))
        .L("N")
        .S(94)
        .L("0")
        .S(10);
    return r.Texto();
}

std::string SegmentoB(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item) {
    // CEPs are stored as 8 digits (a hyphen or blanks read the same): the suffix is digits 6 to 8.
    const std::string cep = FormataCEP(item.Texto("CEP_FORNECEDOR"));
    Registro r = Detalhe(lote, numeroItem, "B");
    // Only "F" gives 1; any other value, an empty one included, is written as 2.
    r.S(3)
        .L(item.Texto("TIPO_PESSOA_FAVORECIDO") == "F" ? "1" : "2")
        .N(Cnpj14(item.Texto("CNPJ_FAVORECIDO")), 14)
        .X(SemAcentoCortaMaiuscula(item.Texto("ENDERECO_FORNECEDOR"), 30), 30)
        .S(20)
        .X(SemAcentoCortaMaiuscula(item.Texto("BAIRRO_FORNECEDOR"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("CIDADE_FORNECEDOR"), 20), 20)
        .N(rtl::Copy(cep, 1, 5), 5)
        .N(rtl::Copy(cep, 6, 3), 3)
        .X(MaiusculasAZ(item.Texto("UF_FORNECEDOR")), 2)
        .S(113);
    return r.Texto();
}

// Splits the form's amount in two: VALOR_BRUTO 110.00 with charges of 10.00 is written as 10000
// and 1000 cents, which add up again to the amount in segment A. The period is cut from the due
// date by position, counting from 1: the text 15032024 gives 032024, so DATA_VENCIMENTO has to
// hold DDMMYYYY without separators.
std::string SegmentoD(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item, const EncargosItem& e) {
    Registro r = Detalhe(lote, numeroItem, "D");
    r.S(25)
        .N(Cnpj14(item.Texto("CNPJ_FAVORECIDO")), 14)
        .N(item.Texto("CODIGO_PARAMETRO_PAG_INSS"), 4)
        .N(rtl::Copy(item.Texto("DATA_VENCIMENTO"), 3, 6), 6)
        .L(Centavos(Liquido(item, e), 15))
        .L("000000000000000")
        .L(Centavos(e.Acrescimos(), 15))
        .S(132);
    return r.Texto();
}

std::string SegmentoJ(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item, const LinhaDados& pagamento,
                      const EncargosItem& e) {
    // At most one of the two fields below is filled, and deductions win. Deductions of 5.00 with
    // charges of 2.00 write 500 and 0; charges appear only when the deductions are zero or less.
    // Comparing cents rather than doubles means an amount that rounds to nothing counts as zero.
    const int64_t descontos = rtl::AmountToCents(e.Deducoes());
    const int64_t acrescimos = rtl::AmountToCents(e.Acrescimos());
    Registro r = Detalhe(lote, numeroItem, "J");
    r.L("0")
        .L("00")
        .N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
        .L("9")
        .L(Caractere(item.Texto("DIGITO_CODIGO_BARRA"), 1))
        .N(item.Texto("FATOR_VENCIMENTO"), 4)
        .L(Centavos(item.Numero("VALOR_DOCUMENTO"), 10))
        .X(remessa::TextoBanco(item.Texto("CAMPO_LIVRE")), 25)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .N(item.Texto("DATA_VENCIMENTO"), 8)
        .S(2)
        .L(Centavos(Nominal(item, e), 13))
        .S(2)
        .L(remessa::Inteiro(descontos > 0 ? descontos : 0, 13))
        .S(2)
        .L(remessa::Inteiro(descontos <= 0 && acrescimos > 0 ? acrescimos : 0, 13))
        .N(DataDDMMAAAAOuZeros(pagamento, "DATA_PAGAMENTO"), 8)
        .S(2)
        .L(Centavos(item.Numero("VALOR_DOCUMENTO"), 13))
        .S(2)
        .L("0000000000000")
        .X(SemAcentoCortaMaiuscula(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 20), 20)
        .S(22)
        .L("N")
        .S(15);
    return r.Texto();
}

std::string TrailerLote(const LinhaDados& lote, int64_t qtdeRegistros, int64_t totalCentavos) {
    Registro r;
    r.L("399")
        .N(lote.Texto("NUMERO_LOTE"), 4)
        .L("5")
        .S(9)
        .L(remessa::Inteiro(qtdeRegistros, 6))
        .S(3)
        .L(remessa::Inteiro(totalCentavos, 15));
    // Both branches fill the remaining 199 positions (1 + 15 + 183 for bills), which brings the
    // record to 240.
    if (ModalidadeJ(lote.Texto("MODALIDADE_PAGAMENTO")))
        r.S(1).L("000000000000000").S(183);
    else
        r.S(199);
    return r.Texto();
}

std::string TrailerArquivo(int64_t qtdeLotes, int64_t qtdeRegistros) {
    Registro r;
    r.L("399").L("9999").L("9").S(9).L(remessa::Inteiro(qtdeLotes, 6)).L(remessa::Inteiro(qtdeRegistros, 6)).S(211);
    return r.Texto();
}

// Narrower than the modalities for which segment A writes an account: 05 sends the item's account
// too but does not count as a credit here.
bool GeradorHSBC::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "03"});
}

// The checks run one after another without an early return, so an item can collect several
// messages. Which columns are required depends on the modality and on whether the payee banks with
// HSBC itself.
void GeradorHSBC::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    LogCnpjCpfFornecedor(ambiente, item, log);
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    // 399 is HSBC's own bank number, the same one that opens the records.
    const bool banco399 = NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 399);
    const std::string contaIncompleta =
        "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
    if (item.Vazio("MODALIDADE_PAGAMENTO")) log("Modalidade de pagamento inválida ou não preenchida!");
    if (UmDe(m, {"01", "02", "03", "05", "07", "30", "31", "34"}) && item.Vazio("CODIGO_BANCO_FORNECEDOR"))
        log("Código banco fornecedor incorreto!");
    // For 01 and the bills the account data is demanded only when the payee's bank is HSBC.
    // Modality 03 needs it for any bank, and 02 needs just the agency, since segment A writes
    // zeros for its account.
    if (UmDe(m, {"01", "30", "31"}) && banco399 &&
        (item.Texto("CODIGO_AGENCIA_FORNECEDOR").empty() || item.Vazio("CONTA_CORRENTE") ||
         item.Texto("DIGITO_CONTA_CORRENTE").empty()))
        log(contaIncompleta);
    if (m == "02" && item.Vazio("CODIGO_AGENCIA_FORNECEDOR")) log("Verifique a Agencia e dígito da Agência!");
    if (m == "03" && (item.Vazio("CODIGO_AGENCIA_FORNECEDOR") || item.Vazio("CONTA_CORRENTE") ||
                      item.Texto("DIGITO_CONTA_CORRENTE").empty()))
        log(contaIncompleta);
    if (ModalidadeJ(m) && banco399 && item.Vazio("CARTEIRA"))
        log("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!");
    if (m == "03" && banco399 && !NumeroIgual(item, "FINALIDADE_DOC", 50) && item.Vazio("NOSSO_NUMERO"))
        log("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");

    // What the file could not carry stops the item here rather than the file later.
    if (item.Vazio("FINALIDADE_DOC")) log("Finalidade DOC não preenchida: o item não seria enviado ao banco!");
    // Segment J writes this digit as a position of its own within the bar code, between the
    // currency digit 9 and the due date factor.
    if (ModalidadeJ(m) && item.Vazio("DIGITO_CODIGO_BARRA"))
        log("O dígito do código de barras não está preenchido: o boleto não pode ser enviado ao banco!");
    // Same inputs as in Escreve: the item, the batch's payment date and the day of the run without
    // its time.
    const EncargosItem e =
        CalculaEncargosItem(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"), rtl::DateOf(ambiente.Agora()));
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")}});
    // Each side checks the amounts its segments write: the document and face values for J, the net
    // amount and the charges for D. The second pair is checked for all other modalities, even
    // though only 34 has a segment D.
    if (ModalidadeJ(m))
        LogValoresNegativos(log, {{"VALOR_DOCUMENTO", item.Numero("VALOR_DOCUMENTO")}, {"valor nominal", Nominal(item, e)}});
    else
        LogValoresNegativos(log, {{"valor líquido", Liquido(item, e)}, {"acréscimos", e.Acrescimos()}});
}

void GeradorHSBC::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    // An empty batch has no first item, and the total then stays at zero.
    const std::optional<LinhaDados> primeiro = ambiente.PrimeiroItem();
    controle.ValorTotalPagar = primeiro ? primeiro->Numero("VALOR_TOTAL") : 0;
    // The callbacks capture local variables by reference. That holds because EscreveLotes is
    // called before this method returns; keeping the LeiauteLotes any longer would leave them
    // dangling.
    cnab240::LeiauteLotes e;
    e.HeaderArquivo = [&] { return hsbc::HeaderArquivo(p, pagamento, agora); };
    e.HeaderSemLotes = true;
    e.HeaderLote = [&](const LinhaDados& lote) { return hsbc::HeaderLote(p, lote); };
    e.Item = [&](const LinhaDados& lote, const LinhaDados& item, cnab240::DetalhesLote& d) -> int64_t {
        const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
        const EncargosItem enc = CalculaEncargosItem(item, pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(agora));
        const int64_t numeroItem = d.Proxima();
        // A bill adds its face value to the lote total because segment J carries that amount; the
        // other items add VALOR_BRUTO, the amount of segment A. Changing the amount in a segment
        // means changing the matching return value, or the lote trailer no longer agrees with its
        // records.
        if (ModalidadeJ(m)) {
            d.Grava("J", hsbc::SegmentoJ(lote, numeroItem, item, pagamento, enc));
            return rtl::AmountToCents(Nominal(item, enc));
        }
        // A, B and D of one item carry the same item number.
        d.Grava("A", hsbc::SegmentoA(lote, numeroItem, item, enc));
        d.Grava("B", hsbc::SegmentoB(lote, numeroItem, item));
        // Segment D follows A and B of the same item and adds nothing to the total, since its two
        // amounts only break down the one in A.
        if (m == "34") d.Grava("D", hsbc::SegmentoD(lote, numeroItem, item, enc));
        return rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    };
    e.TrailerLote = [](const LinhaDados& lote, int64_t qtde, int64_t total) { return hsbc::TrailerLote(lote, qtde, total); };
    e.TrailerArquivo = [](int64_t lotes, int64_t registros) { return hsbc::TrailerArquivo(lotes, registros); };
    cnab240::EscreveLotes(ambiente, arquivo, controle, e);
}

const LeiauteRemessa& LeiauteHSBC() {
    // Only the program mark is set; the record size and the other settings keep the defaults of
    // LeiauteRemessa. The object is built once and outlives the run that refers to it.
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7325*/";
        return l;
    }();
    return leiaute;
}

}  // namespace hsbc

void GeraPagamentoEletronicoHSBC(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                 hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    // A fresh generator for each run, which has to live until ExecutaRemessaTelas returns.
    hsbc::GeradorHSBC gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, hsbc::LeiauteHSBC(), gerador);
}
