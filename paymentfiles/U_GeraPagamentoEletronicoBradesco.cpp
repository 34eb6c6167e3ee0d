/*
 * Builds the Bradesco PAGFOR payment file, whose header, detail and trailer records are 500
 * positions long, and checks the items that go into it. Escreve writes the header, one detail per
 * item and the trailer under a single running sequence, and adds up the amounts for the control
 * data. Detalhe fills its record strictly from left to right, with helpers for the blocks that
 * depend on the payee or the payment modality. ValidaItem logs what would make an item's record
 * wrong, and works out charges with the same EncargosDetalhe that Escreve uses, so both see the
 * same amounts.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using remessa::Caractere;
using remessa::Centavos;
using remessa::SemAcentoCortaMaiuscula;
using remessa::MaiusculasAZ;
using remessa::Registro;

namespace pagfor {

namespace {

// Has to match the two lists in Detalhe that write the bank number: a code in neither writes
// nothing there, and the later fields move three positions to the left.
const std::initializer_list<const char*> kModalidades = {"01", "02", "03", "05", "07", "08", "30", "31"};

bool Banco237(const LinhaDados& item) { return NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 237); }

// The batch's payment date as YYYYMMDD, as the batch query gives it.
std::string DataPagamentoArquivo(const LinhaDados& pagamento) {
    // The column's text is used as it stands when the row carries it; DATA_PAGAMENTO is formatted
    // only for a row without that column.
    if (pagamento.Tem("DATA_PAGAMENTO_ARQUIVO")) return pagamento.Texto("DATA_PAGAMENTO_ARQUIVO");
    return remessa::DataAAAAMMDD(pagamento.Data("DATA_PAGAMENTO"));
}

// Positions 2-95: the payee when named, else the supplier.
void Favorecido(Registro& r, const LinhaDados& item) {
    // One test on the payee's name picks the whole set of columns, so that a payee's name never
    // goes out with the supplier's document. Both branches fill the same 94 positions: 1 for the
    // person type, 15 for the document, 30 for the name, 40 for the address and 8 for the CEP. A
    // named payee has blanks and zeros in the last two.
    const bool nomeado = !item.Nulo("RAZAO_SOCIAL_FAVORECIDO");
    const bool fisica = item.Texto(nomeado ? "TIPO_PESSOA_FAVORECIDO" : "TIPO_PESSOA") == "F";
    r.L(fisica ? "1" : "2");
    if (fisica)
        r.L(item.Texto(nomeado ? "CPF_FAVORECIDO" : "CPF_FORNECEDOR"));
    else
        r.N(FormataCNPJ(item.Texto(nomeado ? "CNPJ_FAVORECIDO" : "CGC_FORNECEDOR")), 15);
    if (nomeado) {
        r.X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30).S(40).L("00000000");
    } else {
        r.X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FORNECEDOR"), 30), 30)
            .X(SemAcentoCortaMaiuscula(item.Texto("ENDERECO_FORNECEDOR"), 40), 40)
            .N(remessa::Corta(FormataCEP(item.Texto("CEP_FORNECEDOR")), 8), 8);
    }
}

// Positions 99-119: the payee's agency and account.
void ContaFavorecido(Registro& r, const LinhaDados& item, const std::string& m) {
    // Each branch must write 21 positions (5 + 1 + 13 + 2), or the fields after it move. Modality
    // 02 sends the agency with a zero account; modality 30, and 31 for a bank other than 237, send
    // no account at all.
    if (UmDe(m, {"01", "03", "05", "07", "08"}) || (m == "31" && Banco237(item))) {
        r.N(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5)
            .X(item.Texto("DIGITO_AGENCIA_FORNECEDOR"), 1)
            .N(item.Texto("CONTA_CORRENTE"), 13)
            .X(remessa::Corta(PreencheBrancos(rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE")), 2), 2), 2);
    } else if (m == "02") {
        r.N(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5)
            .N(item.Texto("DIGITO_AGENCIA_FORNECEDOR"), 1)
            .L("0000000000000")
            .S(2);
    } else {
        r.L("00000").S(1).L("0000000000000").S(2);
    }
}

// Positions 374-413.
void InformacaoComplementar(Registro& r, const LinhaDados& item, const std::string& m) {
    // The meaning of these 40 positions changes with the modality, and each branch pads to that
    // length: for 31 it is 25 + 1 + 1 + 13, for 30 it is 25 + 1 + 1 + 2 + 4 + 7. A modality 30
    // item of bank 237 falls to the last branch and gets blanks.
    if (UmDe(m, {"01", "05"})) {
        r.S(40);
    } else if (m == "02") {
        r.X(SemAcentoCortaMaiuscula(item.Texto("INSTRUCAO"), 40), 40);
    } else if (UmDe(m, {"03", "07", "08"})) {
        // For a transfer the free field holds its document type.
        r.X(remessa::TextoBanco(Caractere(item.Texto("CAMPO_LIVRE"), 1)), 1)
            .L("000000")
            .N(item.Texto("FINALIDADE_DOC"), 2)
            .N(item.Texto("TIPO_CONTA_TITULO_PAGAR"), 2)
            .S(29);
    } else if (m == "31") {
        r.X(MaiusculasAZ(remessa::Corta(item.Texto("CAMPO_LIVRE"), 25)), 25)
            .X(Caractere(item.Texto("DIGITO_CODIGO_BARRA"), 1), 1)
            .X(Caractere(item.Texto("CODIGO_INDICE"), 1), 1)
            .S(13);
    } else if (m == "30" && !Banco237(item)) {
        r.X(SemAcentoCortaMaiuscula(item.Texto("CAMPO_LIVRE"), 25), 25)
            .X(Caractere(item.Texto("DIGITO_CODIGO_BARRA"), 1), 1)
            .X(Caractere(item.Texto("MOEDA"), 1), 1)
            .X(item.Texto("RECONHECIMENTO_DIVIDA"), 2)
            .X(item.Texto("CODIGO_MOTIVO_ALEGACAO"), 4)
            .S(7);
    } else {
        r.S(40);
    }
}

// Undoes the charges on the amount paid: 100.00 with 5.00 of additions and 2.00 of deductions
// gives 97.00. Additions larger than the rest make it negative, which ValidaItem looks for.
double ValorDocumento(const LinhaDados& item, const EncargosItem& e) {
    return item.Numero("VALOR_BRUTO") - e.Acrescimos() + e.Deducoes();
}

}  // namespace

// Charges are dropped for a modality 31 title whose VALOR_DOCUMENTO is 0, so its discount and
// addition fields go out as zeros. The result depends on both dates, so callers that must agree
// have to pass the same ones.
EncargosItem EncargosDetalhe(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    EncargosItem e = CalculaEncargosItem(item, dataPagamento, hoje);
    if (item.Texto("TIPO") == "D" && item.Texto("MODALIDADE_PAGAMENTO") == "31" && item.Numero("VALOR_DOCUMENTO") == 0)
        e = EncargosItem();
    return e;
}

// The widths add up to 500. The closing 000001 is this record's sequence number, which is why
// Escreve starts counting at 1.
std::string Header(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    Registro r;
    r.L("0")
        .N(p.Texto("IDENTIFICACAO_EMPRESA"), 8)
        .L("2")
        .N(FormataCNPJ(p.Texto("CNPJ_EMPRESA")), 15)
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 40), 40)
        .L("20")
        .L("1")
        .N(pagamento.Texto("NUMERO_PAGAMENTO"), 5)
        .L("00000")
        .L(remessa::DataAAAAMMDD(agora))
        .L(remessa::HoraHHNNSS(agora))
        .S(13)
        .L("0")
        .S(74)
        .S(80)
        .S(234)
        .L("000001");
    return r.Texto();
}

// The order of the calls is the order of the positions, and the widths add up to 500 for the
// modalities in kModalidades. A field that changes its width needs the same change taken back in a
// filler next to it.
std::string Detalhe(const LinhaDados& p, const LinhaDados& pagamento, const LinhaDados& item,
                    const EncargosItem& e, int64_t sequencia) {
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const bool titulo = item.Texto("TIPO") == "D";
    const bool carteira237 = m == "31" && Banco237(item);
    // Charges are compared in whole cents, the unit in which they are written, so the tests below
    // agree with the figures in the record.
    const int64_t deducoes = rtl::AmountToCents(e.Deducoes());
    const int64_t acrescimos = rtl::AmountToCents(e.Acrescimos());
    Registro r;
    r.L("1");
    Favorecido(r, item);
    // These modalities carry a fixed 237; the others take the bank number from the supplier's
    // data.
    if (UmDe(m, {"01", "02", "05"}))
        r.L("237");
    else if (UmDe(m, {"03", "07", "08", "30", "31"}))
        r.N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3);
    ContaFavorecido(r, item, m);
    // Identifies the item in the file: TIPO "D" with number 123 goes out as "D123". Modality 30
    // sends its tracking code instead.
    r.X(rtl::Trim(m == "30" ? item.Texto("CODIGO_RASTREAMENTO") : item.Texto("TIPO") + item.Texto("SEQUENCIAL_ITEM_PAGAMENTO")), 16);
    if (carteira237)
        r.N(item.Texto("CARTEIRA"), 3).N(item.Texto("NOSSO_NUMERO"), 12);
    else
        r.L("000").L("000000000000");
    // A deduction whose DATA_DESCONTO is null takes the due date as its discount date, so that an
    // amount in the discount field comes with a date.
    r.S(15)
        .N(item.Texto("DATA_VENCIMENTO"), 8)
        .N(item.Texto("DATA_EMISSAO"), 8)
        .N(item.Nulo("DATA_DESCONTO") && deducoes > 0 ? item.Texto("DATA_VENCIMENTO") : item.Texto("DATA_DESCONTO"), 8)
        .L("0")
        .N(m == "31" ? item.Texto("FATOR_VENCIMENTO") : "0000", 4);
    // A row that is not a title has no document value. Modality 31 sends VALOR_DOCUMENTO as
    // stored, and the other titles send the value worked back from the charges.
    if (!titulo)
        r.L("0000000000");
    else if (m == "31")
        r.L(Centavos(item.Numero("VALOR_DOCUMENTO"), 10));
    else
        r.L(Centavos(ValorDocumento(item, e), 10));
    // Discount and addition are never both filled, and the discount wins: with 200 cents of
    // deductions and 500 of additions the record carries 200 and 0.
    r.L(Centavos(item.Numero("VALOR_BRUTO"), 15))
        .L(remessa::Inteiro(deducoes > 0 ? deducoes : 0, 15))
        .L(remessa::Inteiro(deducoes <= 0 && acrescimos > 0 ? acrescimos : 0, 15));
    // A title under modality 01 sends its own document type; other titles go as 04 and rows that
    // are not titles as 01.
    if (titulo && m == "01")
        r.N(item.Texto("TIPO_DOCUMENTO"), 2);
    else
        r.L(titulo ? "04" : "01");
    // The field is numeric, so the title's number goes here just for document types 01 and 03, the
    // case in which ValidaItem asks for a numeric title number. The full number follows in the 35
    // positions further on.
    if (titulo && m == "01" && UmDe(item.Texto("TIPO_DOCUMENTO"), {"01", "03"}))
        r.N(RemoveAcentos(NumeroTituloSemSeparadores(item.Texto("NUMERO_TITULO"))), 10);
    else
        r.L("0000000000");
    r.S(2)
        .N(m, 2)
        .N(DataPagamentoArquivo(pagamento), 8)
        .S(3)
        .L("01")
        .S(10)
        .L(m == "30" ? "5" : "0")
        .L("00")
        .X(item.Texto("HORA_CONSULTA_SALDO"), 4)
        .S(78);
    // The fields up to here end at position 373, where this block has to begin.
    InformacaoComplementar(r, item, m);
    r.L("00")
        .X(rtl::Trim(RemoveAcentos(item.Texto("NUMERO_TITULO"))), 35)
        .S(22)
        .L(item.Texto("ORIGEM") == "L" ? "00298" : "00000")
        .S(1)
        .N(UmDe(m, {"01", "05"}) ? item.Texto("TIPO_CONTA") : "0", 1)
        .N(p.Texto("CONTA_COMPLEMENTAR"), 7)
        .S(8)
        .L(remessa::Inteiro(sequencia, 6));
    return r.Texto();
}

// The widths add up to 500. The last field is the trailer's own sequence number: the titles plus
// the header and the trailer, so 3 titles give 5. It equals qtdeRegistros as long as every title
// writes one record.
std::string Trailer(int64_t qtdeRegistros, int64_t somaCentavos, int64_t qtdeTitulos) {
    Registro r;
    r.L("9")
        .L(remessa::Inteiro(qtdeRegistros, 6))
        .L(remessa::Inteiro(somaCentavos, 17))
        .S(470)
        .L(remessa::Inteiro(qtdeTitulos + 2, 6));
    return r.Texto();
}

// Leaves out 02, which sends an agency without an account, and 30 and 31, which pay titles by
// other data.
bool GeradorBradesco::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "03", "05", "07", "08"});
}

// Each problem is logged and the checks go on, so one item can give several messages. The
// conditions follow the branches of Detalhe and its helpers, and a change to the fields a modality
// writes usually needs a change here.
void GeradorBradesco::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    LogCnpjCpfFornecedor(ambiente, item, log);
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const bool d = item.Texto("TIPO") == "D";
    const auto vazio = [&](const char* c) { return item.Vazio(c); };
    // True when at least one of the four fields is blank, not when they are filled in.
    const bool agenciaConta = vazio("CODIGO_AGENCIA_FORNECEDOR") || vazio("DIGITO_AGENCIA_FORNECEDOR") ||
                              vazio("CONTA_CORRENTE") || vazio("DIGITO_CONTA_CORRENTE");
    if (vazio("MODALIDADE_PAGAMENTO")) log("Modalidade de pagamento inválida ou não preenchida!");
    if (UmDe(m, {"03", "07", "08", "31"}) && vazio("CODIGO_BANCO_FORNECEDOR")) log("Código banco fornecedor incorreto!");
    if (m == "31" && Banco237(item) && agenciaConta)
        log("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    if (m == "02" && (vazio("CODIGO_AGENCIA_FORNECEDOR") || vazio("DIGITO_AGENCIA_FORNECEDOR")))
        log("Verifique a Agencia e dígito da Agência!");
    if (UmDe(m, {"01", "05"}) && agenciaConta)
        log("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    // The agency digit is not asked for in these modalities, unlike in 01 and 05.
    if (UmDe(m, {"03", "07", "08"}) &&
        (vazio("CODIGO_AGENCIA_FORNECEDOR") || vazio("CONTA_CORRENTE") || vazio("DIGITO_CONTA_CORRENTE")))
        log("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
    if (m == "31" && Banco237(item) && vazio("CARTEIRA"))
        log("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (m == "31" && Banco237(item) && vazio("NOSSO_NUMERO"))
        log("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (d && m == "01" && UmDe(item.Texto("TIPO_DOCUMENTO"), {"01", "03"}) &&
        !NumeroTituloNumerico(item.Texto("NUMERO_TITULO")))
        log("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    // Bank 237 is identified by NOSSO_NUMERO and other banks by the free field of the bar code.
    // Either needs at least 5 characters after trimming; a shorter one is taken as a failed
    // reading.
    if (m == "31") {
        const std::string referencia = rtl::Trim(
            item.Texto(rtl::Trim(item.Texto("CODIGO_BANCO_FORNECEDOR")) == "237" ? "NOSSO_NUMERO" : "CAMPO_LIVRE"));
        if (rtl::Length(referencia) <= 4 || vazio("DIGITO_CODIGO_BARRA") || vazio("CODIGO_INDICE"))
            log("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (vazio("FATOR_VENCIMENTO"))
            log("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }

    // A modality the layout does not know would write a short record.
    if (!vazio("MODALIDADE_PAGAMENTO") && !UmDe(m, kModalidades))
        log("Modalidade de pagamento " + m + " não é gerada no arquivo PAGFOR: o item não seria enviado ao banco!");
    // The payment date and today's date without its time are the arguments Escreve passes too, so
    // the value checked below is the one that would be written.
    const EncargosItem e = EncargosDetalhe(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"), rtl::DateOf(ambiente.Agora()));
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")}});
    // The document value comes from a different source under modality 31, so the check follows the
    // same split as Detalhe: the stored value here, the derived one below.
    if (d && m == "31") LogValoresNegativos(log, {{"VALOR_DOCUMENTO", item.Numero("VALOR_DOCUMENTO")}});
    if (d && m != "31") LogValoresNegativos(log, {{"valor do documento", ValorDocumento(item, e)}});
}

// The account parameters are dereferenced at once, so they have to be present when this runs.
void GeradorBradesco::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    // The check takes this file by its own layout, whatever the bank register says.
    controle.LeiautePagfor = "CNAB 500";

    arquivo.Grava("Header", Header(p, pagamento, agora));
    // Number 1 belongs to the header already written, so the first detail gets 2.
    int64_t sequencia = 1;
    int64_t soma = 0;
    controle.QtdeTitulos = 0;
    controle.ValorTotalPagar = 0;
    ambiente.ParaCadaItem([&](const LinhaDados& item) {
        // The batch total is read from the first item, while the sequence still stands at the
        // header's number; the test has to come before the increment. Without items it stays 0.
        if (sequencia == 1) controle.ValorTotalPagar = item.Numero("VALOR_TOTAL");
        ++sequencia;
        const EncargosItem e = EncargosDetalhe(item, pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(agora));
        arquivo.Grava("Detalhe " + rtl::IntToStr(sequencia), Detalhe(p, pagamento, item, e, sequencia));
        soma += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
        ++controle.QtdeTitulos;
    });
    // The trailer takes the next number, which is also the file's record count: with 2 items the
    // details are 2 and 3 and the trailer is 4.
    ++sequencia;
    arquivo.Grava("Trailer", Trailer(sequencia, soma, controle.QtdeTitulos));
    controle.SomaValorPagamento = static_cast<double>(soma) / 100;
}

// Built on the first call and shared from then on. The 500 must agree with the widths written by
// Header, Detalhe and Trailer.
const LeiauteRemessa& LeiauteBradesco() {
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7326*/";
        l.TamanhoRegistro = 500;
        return l;
    }();
    return leiaute;
}

}  // namespace pagfor

// The generator lives for this call alone and is lent by reference to the run, which drives it
// with the data of the two screens.
void GeraPagamentoEletronicoBradesco(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    pagfor::GeradorBradesco gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, pagfor::LeiauteBradesco(), gerador);
}
