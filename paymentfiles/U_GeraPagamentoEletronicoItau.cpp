/*
 * Builds the payment file for bank 341 as fixed 240-character records and hands them to the shared
 * CNAB 240 writer. Items are validated first, which also sums their gross amounts; Escreve then
 * supplies callbacks for headers, details and trailers, and cnab240::EscreveLotes drives them. The
 * lote's modality picks the segments: A and B, O, N and B, or J, J-52 and B, while 47 takes A, B,
 * J and J-52. Validation and writing share the same modality lists. The detail callback leaves the
 * record family and running sums for the lote trailer, so details must come before it.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/LotesCnab240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using cnab240::DataCampo;
using remessa::Centavos;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::Registro;

namespace itau {

namespace {

// Modalities written as segments A and B. 47 is not listed because Escreve tests it separately: it
// gets J and J-52 as well.
bool ModalidadeAB(const std::string& m) {
    return UmDe(m, {"01", "02", "03", "05", "06", "07", "10", "41", "43", "45", "60"});
}
// Escreve has no explicit test for these codes; they are what reaches its last branch after the
// A/B, O and N lists have been ruled out.
bool ModalidadeBoleto(const std::string& m) { return UmDe(m, {"30", "31"}); }
bool ModalidadeO(const std::string& m) { return UmDe(m, {"13", "19", "28"}); }
// A code added here also needs a branch in SegmentoN and FamiliaN; without one it takes the
// vehicle form "08" and the NIpva trailer.
bool ModalidadeN(const std::string& m) { return UmDe(m, {"16", "17", "18", "22", "25", "27"}); }

// Anything other than exactly "F" gives "2", an empty column included.
std::string UmOuDois(const LinhaDados& item, const char* coluna) { return item.Texto(coluna) == "F" ? "1" : "2"; }

std::string Sequencial(const LinhaDados& item) { return rtl::Trim(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO")); }

// Positions 1-17 of every detail record; segment B writes its own 15-17.
Registro Detalhe(const LinhaDados& lote, int64_t sequencia, const char* segmento, bool zeros = true) {
    // Writes 3+4+1+5+1 = 14 positions, and the three zeros bring it to 17. Callers passing zeros =
    // false must fill 15-17 themselves or every later field shifts.
    Registro r;
    r.L("341").N(lote.Texto("NUMERO_LOTE"), 4).L("3").L(remessa::Inteiro(sequencia, 5)).L(segmento);
    if (zeros) r.L("000");
    return r;
}

// Positions 18-72 of both headers.
void Empresa(Registro& r, const LinhaDados& p) {
    // The type is read as a number and cut to an integer, so it goes out as a single digit without
    // decimals. Text that does not parse leaves 0, and the field is written as 0 with no error
    // raised here.
    double tipo = 0;
    rtl::TryStrToFloat(rtl::Trim(p.Texto("TIPO_INSCRICAO_EMPRESA")), tipo);
    r.N(rtl::IntToStr(static_cast<int64_t>(tipo)), 1)
        .N(DigitosCorta(p.Texto("CNPJ_EMPRESA"), 14), 14)
        .S(20)
        .N(remessa::Corta(p.Texto("CODIGO_AGENCIA"), 5), 5)
        .S(1)
        .N(remessa::Corta(p.Texto("NUMERO_CONTA"), 12), 12)
        .S(1)
        .N(remessa::MaiusculasAZ(remessa::Caractere(p.Texto("DIGITO_CONTA"), 1)), 1);
}

// Positions 166-195 of every N form.
std::string Contribuinte(const LinhaDados& item) {
    // Cut to 30 and then padded to 30, because SegmentoN adds the result with L, which takes no
    // width.
    return PreencheBrancos(SemAcentoCortaMaiuscula(item.Texto("NOME_CONTRIBUINTE"), 30), 30);
}

// Positions 20-46 of the DARF form, shared by DARF Simples (and 20-38 by GARE).
void ReceitaContribuinte(Registro& r, const LinhaDados& item) {
    // Writes 4+1+14 = 19 positions, 20 to 38. The caller must follow with the period: 8 wide in
    // the two DARF forms (39-46), while GARE puts its state registration there.
    r.X(remessa::Corta(item.Texto("CODIGO_RECEITA_TRIBUTO"), 4), 4)
        .N(remessa::Caractere(item.Texto("TIPO_CONTRIBUINTE"), 1), 1)
        .N(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14);
}


// Chooses the trailer layout for an N item. 25 and 27 both fall to the last return, although
// SegmentoN gives them different form codes.
Familia FamiliaN(const std::string& m) {
    if (m == "17") return Familia::NGps;
    if (m == "16") return Familia::NDarf;
    if (m == "18") return Familia::NDarfSimples;
    if (m == "22") return Familia::NGare;
    return Familia::NIpva;
}

// Compares in whole cents, the unit the records are written in, instead of testing the sign of a
// double that may hold a residue from the subtractions in CalculaValoresItem.
bool Negativo(double valor) { return rtl::AmountToCents(valor) < 0; }

}  // namespace

// Works back from the gross amount to the nominal one: additions are taken out and deductions put
// back. With VALOR_BRUTO 1070.00, additions 100.00 and deductions 30.00, Nominal is 1070 - 100 +
// 30 = 1000.00. ValidaItemSispag and Escreve both call this, so the amounts checked are computed
// the same way as those written.
ValoresItem CalculaValoresItem(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    EncargosItem e = CalculaEncargosItem(item, dataPagamento, hoje);
    // Without a rebate the daily discount counts only while the due date is still ahead of today.
    if (item.Texto("TIPO") == "D" && !(item.Numero("ABATIMENTO") > 0) &&
        (item.Nulo("DATA_VENCIMENTO_ORIGINAL") ||
         rtl::DateOf(hoje) >= rtl::DateOf(item.Data("DATA_VENCIMENTO_ORIGINAL"))))
        e.Desconto = 0;
    // Read the sums after the discount has been settled above; taking them earlier would keep a
    // discount that no longer applies. A null due date counts as already reached, and so does the
    // due date itself: for one on the 10th the discount holds on the 9th and is dropped on the
    // 10th.
    ValoresItem v;
    v.Acrescimos = e.Acrescimos();
    v.Descontos = e.Deducoes();
    v.Nominal = item.Numero("VALOR_BRUTO") - v.Acrescimos + v.Descontos;
    return v;
}

// Reports every problem through log and returns nothing, so one pass can list several errors for
// the same item. The modality test and the bank name come from the caller, which lets the test
// match the records that caller really writes.
void ValidaItemSispag(AmbienteRemessa& ambiente, const LinhaDados& item, const GeradorRemessa::Log& log,
                      bool (*modalidadeTemRegistros)(const std::string&), const std::string& banco) {
    // Type D items get the supplier checks below; other items skip them and have their own
    // FINALIDADE_DOC test further down.
    const bool d = item.Texto("TIPO") == "D";
    const std::string m = rtl::Trim(item.Texto("MODALIDADE_PAGAMENTO"));
    if (d) {
        const std::string cnpjCpf = ambiente.ConfereCnpjCpfFornecedor(item);
        if (!cnpjCpf.empty()) log(cnpjCpf);
        if (m.empty()) log("Modalidade/Lançamento de pagamento inválida ou não preenchida!");
        if (item.Vazio("FINALIDADE_DOC")) log("\"Tipo de Serviço\" inválido ou não preenchido!");
        if (UmDe(m, {"13", "19", "28"}) && item.Vazio("LINHA_DIGITAVEL_BOLETO"))
            log("\"Pagamento\" obriga que seja informado a linha digitável do boleto!");
    }
    // Runs for both kinds of item, so a D item without a modality gets this message in addition to
    // the one above.
    if (m.empty()) log("Modalidade de pagamento inválida ou não preenchida!");

    // An item the file would leave out must stop the batch, never be marked sent without it.
    const std::string modalidade = item.Texto("MODALIDADE_PAGAMENTO");
    // The untrimmed text is tested because Escreve also compares the column as it stands: "45 "
    // with a trailing blank would match none of the lists. An empty modality has already been
    // reported and is not reported twice here.
    if (!m.empty() && !modalidadeTemRegistros(modalidade))
        log("Modalidade de pagamento " + modalidade + " não é gerada no arquivo " + banco +
            ": o item não seria enviado ao banco!");
    if (!d && item.Vazio("FINALIDADE_DOC")) log("Finalidade DOC não preenchida: o item não seria enviado ao banco!");

    // Pairs the column name with its value, so that LogValoresNegativos can tell which column is
    // at fault.
    const auto valor = [&](const char* coluna) { return std::pair<const char*, double>(coluna, item.Numero(coluna)); };
    LogValoresNegativos(log, {valor("VALOR_BRUTO"), valor("VALOR_DOCUMENTO"), valor("ABATIMENTO"), valor("VALOR_MORA"),
                              valor("MULTA"), valor("VALOR_HONORARIO"), valor("VALOR_RECEITA_BRUTA_ACUMULADA")});
    // Non-negative columns can still give a negative result: a gross of 50.00 with additions of
    // 80.00 and no deductions makes the nominal value -30.00. That is why the computed amounts are
    // tested as well as the raw ones.
    const ValoresItem v = CalculaValoresItem(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"),
                                             rtl::DateOf(ambiente.Agora()));
    if (Negativo(v.Nominal) || Negativo(v.Descontos) || Negativo(v.Acrescimos))
        log("Valor nominal, descontos ou acréscimos negativos: o item não pode ser enviado ao banco!");
    // SegmentoN passes this revenue to PercentualSimples along with the nominal value, so zero has
    // to be stopped here. The test is in cents, like the amount written.
    if (modalidade == "18" && rtl::AmountToCents(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")) <= 0)
        log("Para o DARF Simples a receita bruta acumulada deve ser maior que zero!");
}

// Fills 30+20+15+20+8+2 = 95 positions, 33 to 127 of both forms of segment B. Changing a width
// here moves the fields after it in SegmentoBPix and SegmentoBTributo alike.
void EnderecoFornecedor(Registro& r, const LinhaDados& item) {
    r.X(SemAcentoCortaMaiuscula(item.Texto("ENDERECO_FORNECEDOR"), 30), 30)
        .S(20)
        .X(SemAcentoCortaMaiuscula(item.Texto("BAIRRO_FORNECEDOR"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("CIDADE_FORNECEDOR"), 20), 20)
        .N(remessa::Corta(FormataCEP(item.Texto("CEP_FORNECEDOR")), 8), 8)
        .X(remessa::MaiusculasAZ(item.Texto("UF_FORNECEDOR")), 2);
}

// Union of the lists Escreve branches on, used by validation and by the lote writer. A code added
// here but to none of the other lists would pass validation and be written as a boleto, since that
// is Escreve's final branch.
bool ModalidadeTemRegistros(const std::string& m) {
    return ModalidadeAB(m) || m == "47" || ModalidadeO(m) || ModalidadeN(m) || ModalidadeBoleto(m);
}

// Opens the file. The first 17 positions are literals and blanks, Empresa fills 18-72, and the
// rest adds up to 168, giving 240. Date and time both come from the one value passed in, so they
// cannot fall on different sides of midnight.
std::string HeaderArquivo(const LinhaDados& p, rtl::TDateTime agora) {
    Registro r;
    r.L("341").L("0000").L("0").S(6).L("080");
    Empresa(r, p);
    r.X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30)
        .X("BANCO ITAU SA", 30)
        .S(10)
        .L("1")
        .N(remessa::DataDDMMAAAA(agora), 8)
        .N(remessa::HoraHHNNSS(agora), 6)
        .L("000000000")
        .L("00000")
        .S(69);
    return r.Texto();
}

// Opens a lote. Service type and modality come from the lote row and hold for the details under
// it, while the company data come from the parameters.
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote) {
    Registro r;
    r.L("341")
        .N(lote.Texto("NUMERO_LOTE"), 4)
        .L("1")
        .L("C")
        .N(lote.Texto("FINALIDADE_DOC"), 2)
        .N(lote.Texto("MODALIDADE_PAGAMENTO"), 2)
        .L("040")
        .S(1);
    Empresa(r, p);
    r.X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30).S(40);
    // Starts at position 143, and 18 blanks follow it, so the address has to take exactly 80
    // positions for the record to end at 240.
    cnab240::EnderecoEmpresa(r, p, "00000");
    r.S(18);
    return r.Texto();
}

// Writes the credit record. The payee's bank block, positions 18-43, has four forms, and each must
// fill 26 positions so that the name starts at 44 whichever is used.
std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    const std::string digito = rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE"));
    Registro r = Detalhe(lote, sequencia, "A");
    // The key travels in segment B, so bank, branch and account stay blank here: 3 + 23 = 26.
    if (m == "45") {
        r.L("009").S(23);
    } else {
        r.L("000").N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3);
        if (!NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 341)) {
            // Another bank's account takes 5+1+12+2 = 20 positions. A one-character digit is moved
            // to the right of its two places, "7" becoming " 7", while "12" fills both.
            r.N(remessa::Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5), 5)
                .S(1)
                .N(remessa::Corta(item.Texto("CONTA_CORRENTE"), 12), 12)
                .X(rtl::Length(digito) < 2 ? " " + digito : remessa::Corta(digito, 2), 2);
        } else if (m == "02" || m == "10") {
            // Cheque and payment order at the bank itself carry no account.
            r.L("0").N(remessa::Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 4), 4).S(1).L("0000000").L("00000 0");
        } else {
            // Within the bank itself the branch has 4 digits and the account 5, each led by zeros
            // up to the same 20 positions. Branch 1234, account 56789 and digit 0 give "01234
            // 000000056789 0".
            r.L("0")
                .N(remessa::Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 4), 4)
                .S(1)
                .L("0000000")
                .N(item.Texto("CONTA_CORRENTE"), 5)
                .S(1)
                .X(remessa::Caractere(digito, 1), 1);
        }
    }
    r.X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .X(NumeroItemRetorno(item), 20)
        .N(DataCampo(item, "DATA_PAGAMENTO_SEM_FORMATO"), 8)
        .L("009");
    // Both branches fill 15 positions, 8+2+5 against fifteen zeros, so the amount starts at 120
    // either way.
    if (m == "45" || m == "47")
        r.N(item.Texto("CODIGO_ISPB"), 8).L("04").L("00000");
    else
        r.L("000000000000000");
    // The gross amount goes here, and Escreve returns the same gross amount for these modalities,
    // which keeps the lote total in step with its details.
    r.L(Centavos(item.Numero("VALOR_BRUTO"), 15))
        .S(20)
        .L("00000000")
        .L("000000000000000")
        .S(20)
        .L("000000")
        .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14)
        .S(12)
        .L("0")
        .S(10);
    return r.Texto();
}

// Follows segment A, and for boletos closes the group after J-52. Although named for Pix it serves
// every modality outside O and N; 45 alone fills the key type and key, and the others leave the
// type blank and carry the e-mail.
std::string SegmentoBPix(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    const bool pix = lote.Texto("MODALIDADE_PAGAMENTO") == "45";
    Registro r = Detalhe(lote, sequencia, "B", false);
    r.X(pix ? item.Texto("TIPO_CHAVE") : "", 3)
        .L(UmOuDois(item, "TIPO_PESSOA_FAVORECIDO"))
        .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14);
    EnderecoFornecedor(r, item);
    // Key and e-mail share the same 100 positions. The e-mail is cut to fit, but the key is not,
    // since a shortened key would point elsewhere; GeradorItau::ValidaItem refuses longer ones
    // beforehand.
    r.X(pix ? remessa::MaiusculasAZ(item.Texto("CHAVE_PIX"))
            : SemAcentoCortaMaiuscula(item.Texto("EMAIL_FORNECEDOR"), 100),
        100)
        .S(13);
    return r.Texto();
}

// Writes the title record for boletos and for 47. Boletos carry the nominal value and 47 the gross
// one, matching what Escreve returns for each.
std::string SegmentoJ(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& valores) {
    const bool pix = lote.Texto("MODALIDADE_PAGAMENTO") == "47";
    const double valor = pix ? item.Numero("VALOR_BRUTO") : valores.Nominal;
    Registro r = Detalhe(lote, sequencia, "J");
    if (pix) {
        // A QR code payment has no barcode, so zeros hold its 44 places; the code itself goes in
        // J-52.
        r.L(std::string(44, '0'));
    } else {
        // Rebuilds the barcode from its parts, 3+1+1+4+10+25 = 44 positions. The amount inside it
        // is VALOR_DOCUMENTO, the printed value, and not the one computed for payment: 1234.56
        // becomes 0000123456.
        r.N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
            .L("9")
            .N(remessa::Caractere(item.Texto("DIGITO_CODIGO_BARRA"), 1), 1)
            .N(item.Texto("FATOR_VENCIMENTO"), 4)
            .L(Centavos(item.Numero("VALOR_DOCUMENTO"), 10))
            .X(remessa::TextoBanco(item.Texto("CAMPO_LIVRE")), 25);
    }
    r.X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .L(Centavos(valor, 15))
        .L(Centavos(valores.Descontos, 15))
        .L(Centavos(item.Numero("VALOR_MORA") + item.Numero("MULTA"), 15))
        .N(DataCampo(pagamento, "DATA_PAGAMENTO"), 8)
        .L(Centavos(valor, 15))
        .L("000000000000000")
        .X(SemAcentoCortaMaiuscula(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 20), 20)
        .S(38);
    return r.Texto();
}

// Names payer and payee for the J just written and must come right after it. The segment letter is
// J again; the "52" at 18-19 tells the two apart.
std::string SegmentoJ52(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    Registro r = Detalhe(lote, sequencia, "J");
    r.L("52")
        .L(UmOuDois(item, "TIPO_PESSOA_PAGADOR"))
        .N(DigitosCorta(item.Texto("CNPJ_CPF_PAGADOR"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_PAGADOR"), 40), 40)
        .L(UmOuDois(item, "TIPO_PESSOA_FAVORECIDO"))
        .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 40), 40);
    // Both branches fill the last 109 positions: 77+32 for QR code and key, 1+15+40+53 for the
    // third party. The Pix texts are written uncut, relying on the length checks in ValidaItem.
    if (lote.Texto("MODALIDADE_PAGAMENTO") == "47") {
        r.X(item.Texto("PIX_QRCODE"), 77).X(item.Texto("CHAVE_PIX"), 32);
    } else {
        r.L(UmOuDois(item, "TIPO_PESSOA_SACADOR"))
            .N(DigitosCorta(item.Texto("CNPJ_CPF_SACADOR"), 15), 15)
            .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_SACADOR"), 40), 40)
            .S(53);
    }
    return r.Texto();
}

// Pays a bill by its typed line, which ValidaItemSispag demands for type D items with these
// modalities. The nominal value is written twice, and Escreve also returns it for the lote total.
std::string SegmentoO(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& valores) {
    Registro r = Detalhe(lote, sequencia, "O");
    r.X(remessa::Corta(item.Texto("LINHA_DIGITAVEL_BOLETO"), 48), 48)
        .X(remessa::Corta(item.Texto("NOME_CONTRIBUINTE"), 30), 30)
        .N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .L("REA")
        .L(Centavos(valores.Nominal, 15))
        .L(Centavos(valores.Nominal, 15))
        .N(DataCampo(pagamento, "DATA_PAGAMENTO"), 8)
        .L("000000000000000")
        .S(15)
        .X(Sequencial(item), 20)
        .S(46);
    return r.Texto();
}

// Writes one of five tax forms chosen by modality. Each fills 148 positions, 18 to 165, so the
// common ending after the branches always starts at 166; a form that is changed must keep that
// sum.
std::string SegmentoN(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& valores) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    const std::string bruto = Centavos(item.Numero("VALOR_BRUTO"), 14);
    const std::string nominal = Centavos(valores.Nominal, 14);
    const std::string vencimento = DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO");
    const std::string dataPagamento = DataCampo(pagamento, "DATA_PAGAMENTO");
    Registro r = Detalhe(lote, sequencia, "N");
    if (m == "17") {
        r.L("01")
            .N(remessa::Corta(item.Texto("CODIGO_PARAMETRO_PAG_INSS"), 4), 4)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 6), 6)
            .N(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14)
            .L(bruto)
            .L(Centavos(valores.Acrescimos, 14))
            .L("00000000000000")
            .L(nominal)
            .N(dataPagamento, 8)
            .S(58);
    } else if (m == "16") {
        r.L("02");
        ReceitaContribuinte(r, item);
        r.N(remessa::Corta(item.Texto("EXERCICIO"), 8), 8)
            .N(remessa::Corta(item.Texto("NUMERO_REFERENCIA_TRIBUTO"), 17), 17)
            .L(bruto)
            .L("00000000000000")
            .L(Centavos(valores.Acrescimos, 14))
            .L(nominal)
            .N(vencimento, 8)
            .N(dataPagamento, 8)
            .S(30);
    } else if (m == "18") {
        // Here MULTA comes before VALOR_MORA, the reverse of the GARE form below, so the two
        // blocks cannot simply be merged.
        r.L("03");
        ReceitaContribuinte(r, item);
        r.N(remessa::Corta(item.Texto("EXERCICIO"), 8), 8)
            .L(Centavos(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA"), 9))
            .L(remessa::Inteiro(
                cnab240::PercentualSimples(valores.Nominal, item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")), 4))
            .S(4)
            .L(bruto)
            .L(Centavos(item.Numero("MULTA"), 14))
            .L(Centavos(item.Numero("VALOR_MORA"), 14))
            .L(nominal)
            .N(vencimento, 8)
            .N(dataPagamento, 8)
            .S(30);
    } else if (m == "22") {
        // Uses the same 19 opening positions as the DARFs, then registration, debt, period and
        // instalment (12+13+6+13). The longer identification leaves 11 closing blanks instead of
        // 30.
        r.L("05");
        ReceitaContribuinte(r, item);
        r.N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 12), 12)
            .N(DigitosCorta(item.Texto("CODIGO_DIVIDA_ATIVA"), 13), 13)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 6), 6)
            .N(DigitosCorta(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 13), 13)
            .L(bruto)
            .L(Centavos(item.Numero("VALOR_MORA"), 14))
            .L(Centavos(item.Numero("MULTA"), 14))
            .L(nominal)
            .N(vencimento, 8)
            .N(dataPagamento, 8)
            .S(11);
    } else {
        // Handles 25 and whatever else ModalidadeN accepts, which today is 27. ReceitaContribuinte
        // does not fit here because this form has four blanks where the revenue code would be.
        r.L(m == "25" ? "07" : "08")
            .S(4)
            .N(remessa::Caractere(item.Texto("TIPO_CONTRIBUINTE"), 1), 1)
            .N(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 4), 4)
            .N(DigitosCorta(item.Texto("RENAVAM"), 9), 9)
            .X(remessa::Corta(item.Texto("UNIDADE_FEDERATIVA"), 2), 2)
            .N(DigitosCorta(item.Texto("CODIGO_MUNICIPIO"), 5), 5)
            .N(DigitosCorta(item.Texto("PLACA"), 7), 7)
            .X(remessa::Caractere(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 1), 1)
            .L(nominal)
            .L(Centavos(valores.Descontos, 14))
            .L(nominal)
            .N(vencimento, 8)
            .N(dataPagamento, 8)
            .S(41);
    }
    r.L(Contribuinte(item)).X(Sequencial(item), 20).S(25);
    return r.Texto();
}

// Accompanies every segment N with the supplier's address. The 18 blanks cover positions 15-32,
// including the three that Detalhe leaves out for segment B.
std::string SegmentoBTributo(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                             const ValoresItem& valores) {
    Registro r = Detalhe(lote, sequencia, "B", false);
    r.S(18);
    EnderecoFornecedor(r, item);
    if (lote.Texto("MODALIDADE_PAGAMENTO") == "22")
        r.X(DigitosCorta(item.Texto("FONE_FORNECEDOR"), 11), 11)
            .L(Centavos(valores.Acrescimos, 14))
            .L(Centavos(item.Numero("VALOR_HONORARIO"), 14));
    else
        r.S(39);
    // Both branches above fill 39 positions, 11+14+14 against 39 blanks, so these 74 complete the
    // record from 167 on.
    r.S(74);
    return r.Texto();
}

// Closes a lote with totals already in cents. After the 23 opening positions each layout must take
// 207, and the shared 10 blanks complete 240: 18+15+174, 4×14+151 or 18+18+171.
std::string TrailerLote(const LinhaDados& lote, Familia familia, int64_t qtdeRegistros, int64_t total,
                        int64_t acrescimos, int64_t descontosIpva) {
    const auto cents = [](int64_t v, int n) { return remessa::Inteiro(v, n); };
    Registro r;
    r.L("341").N(lote.Texto("NUMERO_LOTE"), 4).L("5").S(9).L(remessa::Inteiro(qtdeRegistros, 6));
    switch (familia) {
    case Familia::O:
        r.L(cents(total, 18)).L(cents(total, 15)).S(174);
        break;
    case Familia::NGps:
    case Familia::NDarf:
    case Familia::NDarfSimples:
    case Familia::NGare:
    case Familia::NIpva: {
        // The second of the four amounts depends on the tax: the lote total again for GPS, the
        // discounts summed from modality 25 for the NIpva family, zeros for the rest. With a total
        // of 150000 cents, GPS repeats 00000000150000.
        std::string outros = std::string(14, '0');
        if (familia == Familia::NIpva) outros = cents(descontosIpva, 14);
        if (familia == Familia::NGps) outros = cents(total, 14);
        r.L(cents(total, 14)).L(outros).L(cents(acrescimos, 14)).L(cents(total, 14)).S(151);
        break;
    }
    // Covers families A and J, and also Nenhuma, the value before any detail has been written.
    default:
        r.L(cents(total, 18)).L(std::string(18, '0')).S(171);
        break;
    }
    r.S(10);
    return r.Texto();
}

// Ends the file with the lote and record counts; the caller supplies both, and nothing is counted
// here.
std::string TrailerArquivo(int64_t qtdeLotes, int64_t qtdeRegistros) {
    Registro r;
    r.L("341").L("9999").L("9").S(9).L(remessa::Inteiro(qtdeLotes, 6)).L(remessa::Inteiro(qtdeRegistros, 6)).S(211);
    return r.Texto();
}

// Leaves out 02, 10, 45 and 60 from the A/B modalities, so a code added to ModalidadeAB does not
// count as an account credit until it is listed here too.
bool GeradorItau::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "03", "05", "06", "07", "41", "43"});
}

// Adds the item's gross amount to the total even if a check then fails. Each item must therefore
// pass through here exactly once, and before Escreve, which publishes the sum.
void GeradorItau::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    totalPagar_ += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    ValidaItemSispag(ambiente, item, log, &ModalidadeTemRegistros, "Itau SISPAG");
    // The Pix fields are written whole: a longer key or QR code would break its record mid-file.
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    // The limits follow the field each modality uses: 32 in J-52 for 47, 100 in segment B for 45.
    // A 36-character key is accepted under 45 and reported under 47.
    const bool chaveLonga = (m == "47" && rtl::Length(item.Texto("CHAVE_PIX")) > 32) ||
                            (m == "45" && rtl::Length(item.Texto("CHAVE_PIX")) > 100);
    if (chaveLonga || (m == "47" && rtl::Length(item.Texto("PIX_QRCODE")) > 77))
        log("Chave Pix ou QR Code maior que o campo do arquivo: o item não pode ser enviado ao banco!");
}

// Sets up the callbacks and runs them within this call. They capture the locals by reference, so
// leiaute must not be kept after the method returns.
void GeradorItau::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    // Parametro() is dereferenced without a test, so the company parameters have to be loaded
    // before this point.
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    const rtl::TDateTime dataPagamento = pagamento.Data("DATA_PAGAMENTO");
    // The trailer of a lote follows the family of the record written last, across lotes.
    Familia familia = Familia::Nenhuma;
    // Sums in cents for the current lote, added to by Item and read by TrailerLote.
    int64_t acrescimosLote = 0, descontosIpva = 0;

    cnab240::LeiauteLotes leiaute;
    leiaute.HeaderArquivo = [&] { return HeaderArquivo(p, agora); };
    leiaute.HeaderLote = [&](const LinhaDados& lote) {
        // Cleared with each lote header so that one lote's sums do not leak into the next trailer.
        // familia is left as it is.
        acrescimosLote = descontosIpva = 0;
        return HeaderLote(p, lote);
    };
    leiaute.ModalidadeTemRegistros = ModalidadeTemRegistros;
    // Writes an item's segments and returns its amount in cents. Each d.Proxima() takes the next
    // sequence number, so there must be one call per record, in the order written.
    leiaute.Item = [&](const LinhaDados& lote, const LinhaDados& item, cnab240::DetalhesLote& d) -> int64_t {
        const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
        const ValoresItem v = CalculaValoresItem(item, dataPagamento, rtl::DateOf(agora));
        if (ModalidadeAB(m) || m == "47") {
            d.Grava("A", SegmentoA(lote, d.Proxima(), item));
            d.Grava("B", SegmentoBPix(lote, d.Proxima(), item));
            if (m == "47") {
                d.Grava("J", SegmentoJ(lote, d.Proxima(), item, pagamento, v));
                d.Grava("J-52", SegmentoJ52(lote, d.Proxima(), item));
            }
            familia = m == "47" ? Familia::J : Familia::A;
            // The gross amount is returned because that is what SegmentoA, and SegmentoJ for 47,
            // put in the record.
            return rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
        }
        if (ModalidadeO(m)) {
            d.Grava("O", SegmentoO(lote, d.Proxima(), item, pagamento, v));
            familia = Familia::O;
        } else if (ModalidadeN(m)) {
            d.Grava("N", SegmentoN(lote, d.Proxima(), item, pagamento, v));
            d.Grava("B", SegmentoBTributo(lote, d.Proxima(), item, v));
            acrescimosLote += rtl::AmountToCents(v.Acrescimos);
            // Modality 27 shares the NIpva trailer but adds nothing here, so a lote of 27 shows
            // zero discounts in it.
            if (m == "25") descontosIpva += rtl::AmountToCents(v.Descontos);
            familia = FamiliaN(m);
        } else {
            d.Grava("J", SegmentoJ(lote, d.Proxima(), item, pagamento, v));
            d.Grava("J-52", SegmentoJ52(lote, d.Proxima(), item));
            d.Grava("B", SegmentoBPix(lote, d.Proxima(), item));
            familia = Familia::J;
        }
        // O, N and boleto items count at their nominal value, so additions and deductions are
        // outside this total; the N trailer reports additions separately.
        return rtl::AmountToCents(v.Nominal);
    };
    leiaute.TrailerLote = [&](const LinhaDados& lote, int64_t registros, int64_t total) {
        return TrailerLote(lote, familia, registros, total, acrescimosLote, descontosIpva);
    };
    leiaute.TrailerArquivo = TrailerArquivo;
    cnab240::EscreveLotes(ambiente, arquivo, controle, leiaute);
    // Turns the cents gathered by ValidaItem back into currency, 123456 becoming 1234.56. This is
    // the gross sum of the validated items and can differ from the lote totals, which use nominal
    // values for O, N and boletos.
    controle.ValorTotalPagar = static_cast<double>(totalPagar_) / 100;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const LeiauteRemessa& LeiauteItau() {
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7990*/";
        return l;
    }();
    return leiaute;
}

}  // namespace itau

// Creates a new generator for each run, because the total gathered by ValidaItem lives in it and
// must not carry over from an earlier file.
void GeraPagamentoEletronicoItau(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                 hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    itau::GeradorItau gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, itau::LeiauteItau(), gerador);
}
