/*
 * Checks the items of a payment batch and writes them as a CNAB 240 remittance of 240-character
 * records. The entry point at the end hands a new generator and the column layout to
 * ExecutaRemessaTelas. ValidaItem has to see the items first: it logs problems and adds their
 * gross amounts to totalLote_, which Escreve later reports beside the total it wrote. Escreve
 * walks the lotes, chooses the segments from the lote's modality and keeps the counters. The
 * Header, Segmento and Trailer functions each build one record from the rows passed in and hold no
 * state.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"

#include "paymentfiles/LotesCnab240.h"

#include <cmath>
#include <set>

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/LotesCnab240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "slips/engine/BolModulos.h"

using remessa::Centavos;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::Registro;

namespace cnab240 {

namespace {

// The columns read, each looked up once per column table: of the items, of
// the account's parameter row, of the lotes and of the batch.
#define KORVA_DEFINE(nome) constinit const Coluna nome{#nome};
// One list feeds two uses: the constants in namespace col and the column names that LeiauteCNAB240
// puts in the layout. A column read through col therefore cannot be missing from the layout.
// ValidaItem also reads a few by literal name, such as CAMPO_LIVRE, so those have to stay listed
// too.
#define KORVA_COLUNAS_ITEM(X) \
    X(ABATIMENTO) X(BAIRRO_FORNECEDOR) X(CAMPO_LIVRE) X(CARTEIRA) X(CEP_FORNECEDOR) X(CIDADE_FORNECEDOR) \
    X(CNPJ_CPF_PAGADOR) X(CNPJ_CPF_SACADOR) X(CNPJ_FAVORECIDO) X(CODIGO_AGENCIA_FORNECEDOR) \
    X(CODIGO_BANCO_FORNECEDOR) X(CODIGO_BARRA_BOLETO) X(CODIGO_COMPENSACAO) X(CODIGO_INDICE) \
    X(CODIGO_RECEITA_TRIBUTO) X(COMP_TIPO_SERVICO) X(CONTA_CORRENTE) X(DATA_DESCONTO1) \
    X(DATA_PAGAMENTO_BOLETO) X(DATA_VENCIMENTO_BOLETO) X(DATA_VENCIMENTO_ORIGINAL) \
    X(DATA_VENCIMENTO_SEM_FORMATO) X(DESCONTO) X(DESCONTO_DIARIO) X(DESPESAS) X(DIGITO_AGENCIA_FORNECEDOR) \
    X(DIGITO_CODIGO_BARRA) X(DIGITO_CONTA_CORRENTE) X(DIGITO_LACRE_CONECT_SOCIAL) X(ENDERECO_FORNECEDOR) \
    X(EXERCICIO) X(FATOR_VENCIMENTO) X(FINALIDADE_DOC) X(ID_CONTRIBUINTE) X(MODALIDADE_PAGAMENTO) X(MULTA) \
    X(NOME_CONTRIBUINTE) X(NOSSO_NUMERO) X(NUMERO_LACRE_CONECT_SOCIAL) X(NUMERO_REFERENCIA_TRIBUTO) \
    X(NUMERO_TITULO) X(PAGAMENTO_FGTS) X(RAZAO_SOCIAL_FAVORECIDO) X(RAZAO_SOCIAL_PAGADOR) \
    X(RAZAO_SOCIAL_SACADOR) X(SEQUENCIAL_ITEM_PAGAMENTO) X(TAXA_BOLETO) X(TIPO) X(TIPO_CONTA_TITULO_PAGAR) \
    X(TIPO_CONTRIBUINTE) X(TIPO_DESCONTO) X(TIPO_DOCUMENTO) X(TIPO_PESSOA_FAVORECIDO) X(TIPO_PESSOA_PAGADOR) \
    X(TIPO_PESSOA_SACADOR) X(UF_FORNECEDOR) X(VALOR_BRUTO) X(VALOR_DOCUMENTO) X(VALOR_MORA) \
    X(VALOR_OUTRAS_ENTIDADES) X(VALOR_RECEITA_BRUTA_ACUMULADA)
namespace col {
// Each name becomes a constant holding its own spelling as text. constinit makes the compiler
// reject one that would need code at startup, so they can be used whatever the order in which
// source files are initialised.
KORVA_COLUNAS_ITEM(KORVA_DEFINE)
}  // namespace col
// The separate namespaces keep equal names apart: par::CODIGO_BANCO comes from the account's row
// and pag::CODIGO_BANCO from the batch, and SegmentoW reads the latter.
#define KORVA_COLUNAS_PARAMETRO(X) \
    X(BANCO) X(CEP) X(CIDADE) X(CNPJ_EMPRESA) X(CODIGO_AGENCIA) X(CODIGO_BANCO) X(CODIGO_CONVENIO_PAGAMENTO) \
    X(COMPLEMENTO_CEP) X(DENSIDADE_GRAVACAO_PAGFOR) X(DIGITO_AGENCIA) X(DIGITO_CONTA) X(ENDERECO) \
    X(NUMERO_CONTA) X(RAZAO_SOCIAL_EMPRESA) X(TIPO_INSCRICAO_EMPRESA) X(UF) X(VERSAO_LEIAUTE_ARQUIVO_PAGFOR)
namespace par {
KORVA_COLUNAS_PARAMETRO(KORVA_DEFINE)
}  // namespace par
#define KORVA_COLUNAS_LOTE(X) \
    X(FINALIDADE_DOC) X(MODALIDADE_PAGAMENTO) X(NUMERO_LOTE) X(QTDE_LOTES)
namespace lot {
KORVA_COLUNAS_LOTE(KORVA_DEFINE)
}  // namespace lot
#define KORVA_COLUNAS_PAGAMENTO(X) \
    X(CODIGO_BANCO) X(DATA_PAGAMENTO) X(NUMERO_PAGAMENTO) X(REMESSA_PIX)
namespace pag {
KORVA_COLUNAS_PAGAMENTO(KORVA_DEFINE)
}  // namespace pag
#undef KORVA_DEFINE

// Modalities whose items take two records, segment A and then B. CreditaEmConta repeats the same
// five codes, so the two lists have to change together.
bool ModalidadeAB(const std::string& m) { return UmDe(m, {"01", "03", "05", "41", "43"}); }
// Bills, written as segment J followed by J-52.
bool ModalidadeJ(const std::string& m) { return UmDe(m, {"30", "31"}); }

// Rounds to the nearest whole number, so a value held as 1.9999999 gives "2" and not the "1" of a
// plain cast.
std::string Inteiro(double valor) { return rtl::IntToStr(static_cast<int64_t>(std::llround(valor))); }

// Anything but exactly "F" counts as a company: an empty type gives "2".
std::string PessoaFisicaOuJuridica(const LinhaDados& item, const Coluna& coluna) {
    return item.Texto(coluna) == "F" ? "1" : "2";
}

// Positions 1-13 of every detail record but W.
Registro Detalhe(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia) {
    // Bank, lote number, record type 3 and the sequence within the lote: 3 + 4 + 1 + 5 = 13
    // positions. The caller continues with its segment letter at position 14.
    Registro r;
    r.N(parametro.Texto(par::CODIGO_BANCO), 3).N(lote.Texto(lot::NUMERO_LOTE), 4).L("3").N(rtl::IntToStr(sequencia), 5);
    return r;
}

// Positions 18-72 shared by both headers but for the agreement code.
void Empresa(Registro& r, const LinhaDados& p, const std::string& convenio) {
    const std::string digitoConta = remessa::MaiusculasAZ(p.Texto(par::DIGITO_CONTA));
    // A check digit of two characters is split over two fields of one position each. With the
    // company name the widths add up to 85, so the caller continues at position 103.
    r.N(Inteiro(p.Numero(par::TIPO_INSCRICAO_EMPRESA)), 1)
        .N(DigitosCorta(p.Texto(par::CNPJ_EMPRESA), 14), 14)
        .X(convenio, 20)
        .N(remessa::Corta(p.Texto(par::CODIGO_AGENCIA), 5), 5)
        .X(remessa::Caractere(p.Texto(par::DIGITO_AGENCIA), 1), 1)
        .N(remessa::Corta(p.Texto(par::NUMERO_CONTA), 12), 12)
        .X(remessa::Caractere(digitoConta, 1), 1)
        .X(remessa::Caractere(digitoConta, 2), 1)
        .X(SemAcentoCortaMaiuscula(p.Texto(par::RAZAO_SOCIAL_EMPRESA), 30), 30);
}

// Drops the time of day, so a discount valid until the 15th still holds for a payment stamped
// 14:00 on the 15th.
rtl::TDateTime Dia(rtl::TDateTime d) { return rtl::DateOf(d); }

}  // namespace

// Splits an item's amount into nominal value, additions and deductions. VALOR_BRUTO is taken as
// the amount to pay, with both already applied, so the nominal value is worked back from it. Only
// type "D" items have adjustments; for the others the nominal value is the gross amount. Nothing
// is rounded here: callers convert to cents.
ValoresItem CalculaValoresItem(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    ValoresItem v;
    const double bruto = item.Numero(col::VALOR_BRUTO);
    if (item.Texto(col::TIPO) == "D") {
        v.Acrescimos = item.Numero(col::DESPESAS) + item.Numero(col::TAXA_BOLETO) + item.Numero(col::VALOR_MORA) +
                       item.Numero(col::MULTA);
        v.Descontos = item.Numero(col::ABATIMENTO);
        // The dated discount holds while its limit is on or after the payment day. With type "P"
        // it is a percentage of the gross amount, 5 on 200.00 giving 10.00; otherwise DESCONTO is
        // itself the amount, 5.00.
        const rtl::TDateTime pagamento = Dia(dataPagamento);
        // An empty date is earlier than every date: no dated or daily discount.
        if (!item.Nulo(col::DATA_DESCONTO1) && Dia(item.Data(col::DATA_DESCONTO1)) >= pagamento)
            v.Descontos += item.Texto(col::TIPO_DESCONTO) == "P" ? bruto * item.Numero(col::DESCONTO) / 100
                                                               : item.Numero(col::DESCONTO);
        // The daily discount needs a due date that is not before the payment day and still ahead
        // of today. Due on the 10th, run on the 7th, at 2.00 a day: 3 days, so 6.00 on top of any
        // dated discount.
        if (!item.Nulo(col::DATA_VENCIMENTO_ORIGINAL)) {
            const rtl::TDateTime vencimento = Dia(item.Data(col::DATA_VENCIMENTO_ORIGINAL));
            // The daily discount counts the days from the run, not from the payment date.
            if (vencimento >= pagamento && Dia(hoje) < vencimento)
                v.Descontos += item.Numero(col::DESCONTO_DIARIO) * (vencimento - Dia(hoje));
        }
    }
    // With 105.00 to pay, 10.00 of additions and 5.00 of deductions, 105 - 10 + 5 = 100.00.
    // SegmentoJ writes all four amounts, and 100 - 5 + 10 leads back to 105.
    v.Nominal = bruto - v.Acrescimos + v.Descontos;
    return v;
}

// Type and item number joined, "D" and "123" giving "D123". Segments A, J, O and N carry it, which
// ties the record to its item; the type keeps apart items of different types with the same number.
std::string ReferenciaItem(const LinhaDados& item) {
    return rtl::Trim(item.Texto(col::TIPO) + item.Texto(col::SEQUENCIAL_ITEM_PAGAMENTO));
}

// Builds the 44 characters of a bill's barcode: bank 3, the "9" 1, check digit 1, due date factor
// 4, amount 10, free field 25. A part of another width would shift all that follow it.
std::string CodigoBarrasJ(const LinhaDados& item) {
    const std::string banco = PreencheZeros(item.Texto(col::CODIGO_BANCO_FORNECEDOR), 3);
    const std::string campoLivre = PreencheBrancos(remessa::TextoBanco(item.Texto(col::CAMPO_LIVRE)), 25);
    std::string codigo;
    if (item.Numero(col::VALOR_DOCUMENTO) != 0) {
        codigo = banco + "9" + PreencheZeros(remessa::Caractere(item.Texto(col::DIGITO_CODIGO_BARRA), 1), 1) +
                 PreencheZeros(item.Texto(col::FATOR_VENCIMENTO), 4) + Centavos(item.Numero(col::VALOR_DOCUMENTO), 10) +
                 campoLivre;
    } else {
        // A bill read without its amount: the factor and the check digit are rebuilt here.
        codigo = banco + "9" + "0" + CalcularFatorVencimento(item.Data(col::DATA_VENCIMENTO_ORIGINAL)) +
                 Centavos(item.Numero(col::VALOR_BRUTO), 10) + campoLivre;
        // The "0" in position 5 only holds the place while DigitoCodigoBarras gets the whole code.
        // The result then replaces it: positions 1-4, the digit, and the rest from position 6. The
        // length 1 << 20 merely exceeds what is left.
        codigo = rtl::Copy(codigo, 1, 4) + rtl::IntToStr(DigitoCodigoBarras(codigo)) + rtl::Copy(codigo, 6, 1 << 20);
    }
    return PreencheZeros(remessa::TextoBanco(codigo), 44);
}

// The gross amount as a share of the accumulated revenue, in hundredths of a percent: 450.00 over
// 10,000.00 is 45000 * 10000 / 1000000 = 450, that is 4.50%. The revenue is the divisor and must
// not be zero; ValidaItem logs modality 18 items where it is not above zero.
int64_t PercentualSimples(double valorBruto, double receitaBrutaAcumulada) {
    // On the cents, so that a half is a true half and goes to the even neighbour.
    const int64_t n = rtl::AmountToCents(valorBruto) * 10000;
    const int64_t d = rtl::AmountToCents(receitaBrutaAcumulada);
    const int64_t q = n / d, resto = n % d;
    // Doubling the remainder keeps the comparison exact in integers. On an exact half, a quotient
    // of 4 stays 4 and 5 becomes 6. This holds for amounts that are not negative.
    if (2 * resto > d || (2 * resto == d && q % 2 != 0)) return q + 1;
    return q;
}

// The gate for both validation and writing: ValidaItem logs an item outside this list, and Escreve
// writes no details for such a lote. A modality added here needs its own branch in Escreve, whose
// last else would otherwise send it to SegmentoN, to be laid out there like modality 18.
bool ModalidadeTemRegistros(const std::string& m) {
    return ModalidadeAB(m) || ModalidadeJ(m) || UmDe(m, {"11", "16", "17", "18"});
}

// HeaderLote writes the result without a width, so a version that reaches the file must have three
// characters. The lists are wider than ModalidadeTemRegistros: 02 and 44, for instance, get a
// version here but no detail records. For bank 41 the version comes from the parameter row.
std::string VersaoLote(const LinhaDados& parametro, const std::string& m) {
    if (UmDe(m, {"01", "02", "03", "05", "41", "43", "44", "45", "47"}))
        return parametro.Numero(par::CODIGO_BANCO) == 41 ? PreencheZeros(parametro.Texto(par::VERSAO_LEIAUTE_ARQUIVO_PAGFOR), 3)
                                                      : "045";
    if (ModalidadeJ(m)) return "040";
    if (UmDe(m, {"11", "16", "17", "18", "21", "22", "23", "24"})) return "012";
    // Lotes of other modalities never reach the file: their items fail validation.
    return "";
}

namespace {

// A date column may hold text or a date. Text is only trimmed and filled to eight, so it must
// already be in DDMMAAAA order: "1022024" becomes "01022024". Null or empty gives eight zeros.
std::string DataCampoDe(const rtl::Variant& v) {
    if (v.IsNullOrEmpty()) return "00000000";
    if (v.IsString()) return PreencheZeros(rtl::Trim(v.AsString()), 8);
    return remessa::DataDDMMAAAA(v.AsDateTime());
}

}  // namespace

std::string DataCampo(const LinhaDados& linha, const std::string& coluna) { return DataCampoDe(linha.Valor(coluna)); }

std::string DataCampo(const LinhaDados& linha, const Coluna& coluna) { return DataCampoDe(linha.Valor(coluna)); }

// Adds 80 positions: 30 + 5 + 15 + 20 + 5 + 3 + 2. The street number is left to the caller, and
// HeaderLote passes an empty one. The postal code is already split over two columns, unlike the
// supplier's, which SegmentoB cuts itself.
void EnderecoEmpresa(Registro& r, const LinhaDados& p, std::string_view numero) {
    r.X(SemAcentoCortaMaiuscula(p.Texto(par::ENDERECO), 30), 30)
        .X(numero, 5)
        .S(15)
        .X(SemAcentoCortaMaiuscula(p.Texto(par::CIDADE), 20), 20)
        .N(p.Texto(par::CEP), 5)
        .N(p.Texto(par::COMPLEMENTO_CEP), 3)
        .X(SemAcentoCortaMaiuscula(p.Texto(par::UF), 2), 2);
}

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    Registro r;
    r.N(p.Texto(par::CODIGO_BANCO), 3).L("0000").L("0").S(9);
    // The agreement code goes in as stored, while HeaderLote reworks it first.
    Empresa(r, p, p.Texto(par::CODIGO_CONVENIO_PAGAMENTO));
    r.X(SemAcentoCortaMaiuscula(p.Texto(par::BANCO), 30), 30)
        .S(10)
        .L("1")
        .N(remessa::DataDDMMAAAA(agora), 8)
        .N(remessa::HoraHHNNSS(agora), 6)
        .N(pagamento.Texto(pag::NUMERO_PAGAMENTO), 6)
        .N(p.Texto(par::VERSAO_LEIAUTE_ARQUIVO_PAGFOR), 3)
        .N(p.Texto(par::DENSIDADE_GRAVACAO_PAGFOR), 5)
        .X(pagamento.Numero(pag::REMESSA_PIX) == 1 ? "PIX" : "", 20)
        .S(20)
        .S(29);
    return r.Texto();
}

std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote) {
    const std::string modalidade = lote.Texto(lot::MODALIDADE_PAGAMENTO);
    Registro r;
    r.N(p.Texto(par::CODIGO_BANCO), 3)
        .N(lote.Texto(lot::NUMERO_LOTE), 4)
        .L("1")
        .L("C")
        .N(lote.Texto(lot::FINALIDADE_DOC), 2)
        .N(modalidade, 2)
        .L(VersaoLote(p, modalidade))
        .S(1);
    // Takes the first nine characters, fills them with zeros to nine and with blanks to twenty:
    // "12345" becomes "000012345" and 11 blanks.
    Empresa(r, p, PreencheBrancos(PreencheZeros(remessa::Corta(p.Texto(par::CODIGO_CONVENIO_PAGAMENTO), 9), 9), 20));
    r.S(40);
    EnderecoEmpresa(r, p, "");
    // The same codes as the first list in VersaoLote.
    r.X(UmDe(modalidade, {"01", "02", "03", "05", "41", "43", "44", "45", "47"}) ? "01" : "", 2)
        .S(16);
    return r.Texto();
}

std::string SegmentoA(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    const std::string modalidade = lote.Texto(lot::MODALIDADE_PAGAMENTO);
    const std::string digitoConta = rtl::Trim(item.Texto(col::DIGITO_CONTA_CORRENTE));
    // Only modalities 41 and 43 state the account type: title types 02 and 12 give "PP", any other
    // "CC". For 01, 03 and 05 the text stays empty.
    std::string tipoConta;
    if (UmDe(modalidade, {"41", "43"}))
        tipoConta = UmDe(item.Texto(col::TIPO_CONTA_TITULO_PAGAR), {"02", "12"}) ? "PP" : "CC";
    Registro r = Detalhe(p, lote, sequencia);
    r.L("A")
        .L("0")
        .L("00")
        .N(item.Texto(col::CODIGO_COMPENSACAO), 3)
        .N(item.Texto(col::CODIGO_BANCO_FORNECEDOR), 3)
        .N(item.Texto(col::CODIGO_AGENCIA_FORNECEDOR), 5)
        .X(remessa::Caractere(item.Texto(col::DIGITO_AGENCIA_FORNECEDOR), 1), 1)
        .N(item.Texto(col::CONTA_CORRENTE), 12)
        .X(remessa::Caractere(digitoConta, 1), 1)
        .X(remessa::Caractere(digitoConta, 2), 1)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::RAZAO_SOCIAL_FAVORECIDO), 30), 30)
        .X(ReferenciaItem(item), 20)
        .N(DataCampo(pagamento, pag::DATA_PAGAMENTO), 8)
        .L("BRL")
        .L("000000000000000")
        .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
        .S(20)
        .L("00000000")
        .L("000000000000000")
        .S(40)
        .N(item.Texto(col::COMP_TIPO_SERVICO), 2)
        .N(item.Texto(col::FINALIDADE_DOC), 5)
        .X(tipoConta, 2)
        .S(3)
        .L("0")
        .S(10);
    return r.Texto();
}

std::string SegmentoB(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const ValoresItem& valores) {
    // The result is cut at fixed places, characters 1-5 and 6-8, so "12345678" gives "12345" and
    // "678".
    const std::string cep = FormataCEP(item.Texto(col::CEP_FORNECEDOR));
    Registro r = Detalhe(p, lote, sequencia);
    r.L("B")
        .S(3)
        .L(PessoaFisicaOuJuridica(item, col::TIPO_PESSOA_FAVORECIDO))
        .N(DigitosCorta(item.Texto(col::CNPJ_FAVORECIDO), 14), 14)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::ENDERECO_FORNECEDOR), 30), 30)
        .S(5)
        .S(15)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::BAIRRO_FORNECEDOR), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::CIDADE_FORNECEDOR), 20), 20)
        .N(rtl::Copy(cep, 1, 5), 5)
        .X(rtl::Copy(cep, 6, 3), 3)
        .X(remessa::MaiusculasAZ(item.Texto(col::UF_FORNECEDOR)), 2)
        .N(DataCampo(item, col::DATA_VENCIMENTO_SEM_FORMATO), 8)
        .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
        .L(Centavos(item.Numero(col::ABATIMENTO), 15))
        .L(Centavos(valores.Descontos, 15))
        .L(Centavos(item.Numero(col::VALOR_MORA), 15))
        .L("000000000000000")
        .S(15)
        .L("0")
        .L("000000")
        .S(8);
    return r.Texto();
}

// Sets the breakdown from CalculaValoresItem beside the amount to pay. The due date is the item's
// own, the payment date the batch's.
std::string SegmentoJ(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const ValoresItem& valores) {
    Registro r = Detalhe(p, lote, sequencia);
    r.L("J")
        .L("0")
        .L("00")
        .N(CodigoBarrasJ(item), 44)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::RAZAO_SOCIAL_FAVORECIDO), 30), 30)
        .N(DataCampo(item, col::DATA_VENCIMENTO_ORIGINAL), 8)
        .L(Centavos(valores.Nominal, 15))
        .L(Centavos(valores.Descontos, 15))
        .L(Centavos(valores.Acrescimos, 15))
        .N(DataCampo(pagamento, pag::DATA_PAGAMENTO), 8)
        .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
        .L("000000000000000")
        .X(ReferenciaItem(item), 20)
        .S(20)
        .N(item.Texto(col::CODIGO_INDICE), 2)
        .S(6)
        .S(10);
    return r.Texto();
}

// Names the three parties of the bill in equal blocks of 56 positions: person type 1, tax number
// 15, name 40. The blocks take 168 positions, after 19 of identification and before the last 53.
// Tax numbers get 15 positions here but 14 in segment B.
std::string SegmentoJ52(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    Registro r = Detalhe(p, lote, sequencia);
    r.L("J")
        .S(1)
        .L("00")
        .L("52")
        .L(PessoaFisicaOuJuridica(item, col::TIPO_PESSOA_PAGADOR))
        .N(DigitosCorta(item.Texto(col::CNPJ_CPF_PAGADOR), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::RAZAO_SOCIAL_PAGADOR), 40), 40)
        .L(PessoaFisicaOuJuridica(item, col::TIPO_PESSOA_FAVORECIDO))
        .N(DigitosCorta(item.Texto(col::CNPJ_FAVORECIDO), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::RAZAO_SOCIAL_FAVORECIDO), 40), 40)
        .L(PessoaFisicaOuJuridica(item, col::TIPO_PESSOA_SACADOR))
        .N(DigitosCorta(item.Texto(col::CNPJ_CPF_SACADOR), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::RAZAO_SOCIAL_SACADOR), 40), 40)
        .S(53);
    return r.Texto();
}

// The barcode goes in as read, cut at 44 characters, with nothing rebuilt as in CodigoBarrasJ.
// Both dates come from the item, so the payment date may differ from the batch date that segments
// A, J and N write.
std::string SegmentoO(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    Registro r = Detalhe(p, lote, sequencia);
    r.L("O")
        .L("0")
        .L("00")
        .X(remessa::TextoBanco(remessa::Corta(item.Texto(col::CODIGO_BARRA_BOLETO), 44)), 44)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::RAZAO_SOCIAL_FAVORECIDO), 30), 30)
        .N(DataCampo(item, col::DATA_VENCIMENTO_BOLETO), 8)
        .N(DataCampo(item, col::DATA_PAGAMENTO_BOLETO), 8)
        .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
        .X(ReferenciaItem(item), 20)
        .X(remessa::Corta(item.Texto(col::NOSSO_NUMERO), 20), 20)
        .S(68)
        .S(10);
    return r.Texto();
}

// Follows segment O for items flagged PAGAMENTO_FGTS. The bank comes from the batch and not from
// the parameter row, so positions 1-13 are spelled out here instead of taken from Detalhe.
std::string SegmentoW(const LinhaDados& pagamento, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    Registro r;
    r.N(remessa::Corta(pagamento.Texto(pag::CODIGO_BANCO), 3), 3)
        .N(lote.Texto(lot::NUMERO_LOTE), 4)
        .L("3")
        .N(rtl::IntToStr(sequencia), 5)
        .L("W")
        .L("1")
        .L("1")
        .S(80)
        .S(80)
        .L("01")
        .N(remessa::Corta(item.Texto(col::NUMERO_LACRE_CONECT_SOCIAL), 9), 9)
        .N(remessa::Corta(item.Texto(col::DIGITO_LACRE_CONECT_SOCIAL), 2), 2)
        .S(51);
    return r.Texto();
}

// A common part runs to position 134, then the modality decides the layout. Each branch must fill
// exactly 96 positions to end at 230, before the last ten: for 17, 6 + 15 + 15 + 15 + 45. A field
// widened in a branch has to be taken from that branch's filler.
std::string SegmentoN(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    const std::string modalidade = lote.Texto(lot::MODALIDADE_PAGAMENTO);
    // Modalities 16 and 18 write the two amounts as one sum; 17 writes only
    // VALOR_OUTRAS_ENTIDADES, in its own field.
    const double moraOutras = item.Numero(col::VALOR_MORA) + item.Numero(col::VALOR_OUTRAS_ENTIDADES);
    Registro r = Detalhe(p, lote, sequencia);
    r.L("N")
        .L("0")
        .L("00")
        .X(ReferenciaItem(item), 20)
        .S(20)
        .X(SemAcentoCortaMaiuscula(item.Texto(col::NOME_CONTRIBUINTE), 30), 30)
        .N(DataCampo(pagamento, pag::DATA_PAGAMENTO), 8)
        .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
        .X(remessa::Corta(item.Texto(col::CODIGO_RECEITA_TRIBUTO), 6), 6)
        .N(remessa::Corta(item.Texto(col::TIPO_CONTRIBUINTE), 2), 2)
        .N(DigitosCorta(item.Texto(col::ID_CONTRIBUINTE), 14), 14)
        .X(remessa::Corta(modalidade, 2), 2);
    if (modalidade == "16") {
        r.N(remessa::Corta(item.Texto(col::EXERCICIO), 8), 8)
            .X(remessa::Corta(item.Texto(col::NUMERO_REFERENCIA_TRIBUTO), 17), 17)
            .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
            .L(Centavos(item.Numero(col::MULTA), 15))
            .L(Centavos(moraOutras, 15))
            .N(DataCampo(item, col::DATA_VENCIMENTO_SEM_FORMATO), 8)
            .S(18);
    } else if (modalidade == "17") {
        r.N(remessa::Corta(item.Texto(col::EXERCICIO), 6), 6)
            .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
            .L(Centavos(item.Numero(col::VALOR_OUTRAS_ENTIDADES), 15))
            .L("000000000000000")
            .S(45);
    } else {
        // Escreve sends only 16, 17 and 18 here, so this is the layout of 18. The percentage is
        // written in hundredths over seven positions, 4.50% as 0000450.
        r.N(remessa::Corta(item.Texto(col::EXERCICIO), 8), 8)
            .L(Centavos(item.Numero(col::VALOR_RECEITA_BRUTA_ACUMULADA), 15))
            .L(remessa::Inteiro(PercentualSimples(item.Numero(col::VALOR_BRUTO),
                                                  item.Numero(col::VALOR_RECEITA_BRUTA_ACUMULADA)),
                                7))
            .L(Centavos(item.Numero(col::VALOR_BRUTO), 15))
            .L(Centavos(item.Numero(col::MULTA), 15))
            .L(Centavos(moraOutras, 15))
            .S(21);
    }
    r.S(10);
    return r.Texto();
}

// qtdeRegistros includes the lote's header and this trailer, and the total arrives as whole cents,
// so no rounding is left to do.
std::string TrailerLote(const LinhaDados& p, const LinhaDados& lote, int64_t qtdeRegistros, int64_t totalCentavos) {
    Registro r;
    r.N(p.Texto(par::CODIGO_BANCO), 3)
        .N(lote.Texto(lot::NUMERO_LOTE), 4)
        .L("5")
        .S(9)
        .L(remessa::Inteiro(qtdeRegistros, 6))
        .L(remessa::Inteiro(totalCentavos, 18))
        .L("000000000000000000")
        .L("000000")
        .S(165)
        .S(10);
    return r.Texto();
}

// qtdeRegistros must already include this record; Escreve raises its counter before the call.
std::string TrailerArquivo(const LinhaDados& p, int64_t qtdeLotes, int64_t qtdeRegistros) {
    Registro r;
    r.N(p.Texto(par::CODIGO_BANCO), 3)
        .L("9999")
        .L("9")
        .S(9)
        .L(remessa::Inteiro(qtdeLotes, 6))
        .L(remessa::Inteiro(qtdeRegistros, 6))
        .L("000000")
        .S(205);
    return r.Texto();
}

}  // namespace cnab240

namespace cnab240 {

namespace {

// A title number that the bank reads as a number: first "-" and first "/" removed.
bool NumeroTituloValido(const std::string& numeroTitulo) {
    // The cut to ten characters comes before the removals: "123456789-01" becomes "123456789-" and
    // then "123456789", which passes. Only the first of each sign goes, so "12-3-4" becomes
    // "123-4" and fails, as does an empty title.
    std::string n = remessa::Corta(numeroTitulo, 10);
    const int traco = rtl::Pos("-", n);
    if (traco > 0) n = rtl::Delete(n, traco, 1);
    const int barra = rtl::Pos("/", n);
    if (barra > 0) n = rtl::Delete(n, barra, 1);
    double v;
    return rtl::TryStrToFloat(n, v);
}

// The amounts a modality writes; none of them has a field form when negative.
void ValidaValores(const LinhaDados& item, const std::string& m, const GeradorRemessa::Log& log) {
    // Each amount is paired with a name so that the message can tell which one is negative.
    // Modality 11 writes only the gross amount, so it adds nothing to the list.
    std::vector<std::pair<std::string, double>> valores{{"VALOR_BRUTO", item.Numero(col::VALOR_BRUTO)}};
    const auto inclui = [&](const Coluna& coluna) { valores.emplace_back(coluna.Nome(), item.Numero(coluna)); };
    if (ModalidadeAB(m)) {
        inclui(col::ABATIMENTO);
        inclui(col::VALOR_MORA);
    } else if (ModalidadeJ(m)) {
        inclui(col::VALOR_DOCUMENTO);
    } else if (m == "16" || m == "18") {
        inclui(col::MULTA);
        // Tested as a sum because SegmentoN writes the sum: -1.00 and 3.00 pass as 2.00.
        valores.emplace_back("VALOR_MORA + VALOR_OUTRAS_ENTIDADES",
                             item.Numero(col::VALOR_MORA) + item.Numero(col::VALOR_OUTRAS_ENTIDADES));
        if (m == "18") inclui(col::VALOR_RECEITA_BRUTA_ACUMULADA);
    } else if (m == "17") {
        inclui(col::VALOR_OUTRAS_ENTIDADES);
    }
    // Compared in cents, so a residue such as -0.001 counts as zero.
    for (const auto& [coluna, valor] : valores)
        if (rtl::AmountToCents(valor) < 0) log("Valor negativo em " + coluna + ": o item não pode ser enviado ao banco!");
}

}  // namespace

bool GeradorCNAB240::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "03", "05", "41", "43"});
}

// Each problem goes to log and the checks carry on, so one item can give several messages.
void GeradorCNAB240::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    const std::string m = item.Texto(col::MODALIDADE_PAGAMENTO);
    const bool d = item.Texto(col::TIPO) == "D";
    // Added before the checks and whatever they find, so the total covers all items passed in.
    // Validating an item twice on the same generator would count it twice.
    totalLote_ += rtl::AmountToCents(item.Numero(col::VALOR_BRUTO));
    if (item.Vazio(col::MODALIDADE_PAGAMENTO)) log("Modalidade de pagamento inválida ou não preenchida!");
    if ((ModalidadeAB(m) || ModalidadeJ(m)) && item.Vazio(col::CODIGO_BANCO_FORNECEDOR))
        log("Código banco fornecedor incorreto!");
    if (m == "02" && (item.Vazio(col::CODIGO_AGENCIA_FORNECEDOR) || item.Vazio(col::DIGITO_AGENCIA_FORNECEDOR)))
        log("Verifique a Agencia e dígito da Agência!");
    if (ModalidadeAB(m) && (item.Vazio(col::CODIGO_AGENCIA_FORNECEDOR) || item.Vazio(col::DIGITO_AGENCIA_FORNECEDOR) ||
                            item.Vazio(col::CONTA_CORRENTE) || item.Vazio(col::DIGITO_CONTA_CORRENTE)))
        log("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    if (m == "31" && NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 237) && item.Vazio(col::CARTEIRA))
        log("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    // CodigoBarrasJ takes the check digit and the factor from the item when the document amount is
    // filled, so a bill read badly would yield a wrong barcode. The reference tested is
    // NOSSO_NUMERO for bank 237 and CAMPO_LIVRE for others; under five characters after trimming
    // counts as unread.
    if (m == "31") {
        const std::string referencia = rtl::Trim(item.Texto(
            rtl::Trim(item.Texto(col::CODIGO_BANCO_FORNECEDOR)) == "237" ? "NOSSO_NUMERO" : "CAMPO_LIVRE"));
        if (rtl::Length(referencia) < 5 || item.Vazio(col::DIGITO_CODIGO_BARRA) || item.Vazio(col::CODIGO_INDICE))
            log("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (item.Vazio(col::FATOR_VENCIMENTO))
            log("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }
    if (d && m == "01" && (item.Texto(col::TIPO_DOCUMENTO) == "01" || item.Texto(col::TIPO_DOCUMENTO) == "03") &&
        !NumeroTituloValido(item.Texto(col::NUMERO_TITULO)))
        log("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    // The row may be null, and the message then ends without a bank code. Escreve dereferences the
    // same pointer without a test, so it depends on the row being there.
    const LinhaDados* p = ambiente.Parametro();
    if (!p || p->Vazio(par::VERSAO_LEIAUTE_ARQUIVO_PAGFOR) || p->Vazio(par::DENSIDADE_GRAVACAO_PAGFOR))
        log("Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão preenchidos corretamente "
            "no Cadastro do Banco " +
            (p ? p->Texto(par::CODIGO_BANCO) : std::string()));

    // An item the file would leave out must stop the batch, never be marked sent without it.
    if (!item.Vazio(col::MODALIDADE_PAGAMENTO) && !ModalidadeTemRegistros(m))
        log("Modalidade de pagamento " + m + " não é gerada no arquivo CNAB 240: o item não seria enviado ao banco!");
    if (item.Vazio(col::FINALIDADE_DOC)) log("Finalidade DOC não preenchida: o item não seria enviado ao banco!");
    ValidaValores(item, m, log);
    // PercentualSimples divides by this revenue, so zero is refused too; ValidaValores on its own
    // would let it through.
    if (m == "18" && rtl::AmountToCents(item.Numero(col::VALOR_RECEITA_BRUTA_ACUMULADA)) <= 0)
        log("Para o DARF Simples a receita bruta acumulada deve ser maior que zero!");
    // These amounts exist only after the calculation, so ValidaValores cannot test them. With
    // 10.00 to pay, 12.00 of additions and no deductions, the nominal value would be -2.00. For
    // other types it equals the gross amount, tested already.
    if (ModalidadeJ(m) && d) {
        const ValoresItem v = CalculaValoresItem(item, ambiente.Pagamento().Data(pag::DATA_PAGAMENTO),
                                                 rtl::DateOf(ambiente.Agora()));
        if (rtl::AmountToCents(v.Nominal) < 0 || rtl::AmountToCents(v.Descontos) < 0 ||
            rtl::AmountToCents(v.Acrescimos) < 0)
            log("Valor nominal, descontos ou acréscimos negativos: o item não pode ser enviado ao banco!");
    }
}

// Two bills in a single lote give 1 + 1 + 4 + 1 + 1 = 8 records: 4 control records, which are
// headers and trailers, and 4 details. QtdeTitulos counts detail records and not items, so it is 4
// for these two bills.
void GeradorCNAB240::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    // Read once, so the header's date and time and the daily discount of the items agree even if
    // writing runs past midnight.
    const rtl::TDateTime agora = ambiente.Agora();
    const rtl::TDateTime dataPagamento = pagamento.Data(pag::DATA_PAGAMENTO);

    int64_t totalEscrito = 0;

    controle.QtdeRegistros = controle.QtdeRegistrosControle = controle.QtdeTitulos = 0;
    const auto controleRegistro = [&] {
        ++controle.QtdeRegistros;
        ++controle.QtdeRegistrosControle;
    };

    const std::vector<LinhaDados> lotes = ambiente.Lotes();
    // One walk of the batch sorts every item into its lote.
    const ItensDosLotes itens(ambiente, lotes);
    // Comes before the first Grava, so a lote it refuses is caught before this method has written
    // a record.
    RecusaLotesGrandesDemais(itens, lotes);
    for (size_t i = 0; i < lotes.size(); ++i) {
        const LinhaDados& lote = lotes[i];
        const std::string numeroLote = lote.Texto(lot::NUMERO_LOTE);
        if (i == 0) {
            arquivo.Grava("Header de Arquivo", HeaderArquivo(p, pagamento, agora));
            controleRegistro();
        }
        arquivo.Grava("Header de Lote " + numeroLote, HeaderLote(p, lote));
        controleRegistro();
        int64_t registrosLote = 2;  // its header and its trailer
        int64_t somaLote = 0;
        int64_t sequencia = 0;
        // Created inside the loop, so each lote gets its own numbering.
        DetalhesLote numeracao(numeroLote, nullptr);
        const std::string m = lote.Texto(lot::MODALIDADE_PAGAMENTO);
        // The record's name uses sequencia as it stands when Grava calls the inner function, so
        // sequencia has to be advanced before detalhe is called.
        const auto detalhe = [&](const char* segmento, const std::string& registro) {
            arquivo.Grava([&] { return NomeSegmento(segmento, numeroLote, sequencia); }, registro);
            ++registrosLote;
            ++controle.QtdeRegistros;
            ++controle.QtdeTitulos;
        };
        // A lote outside the list still gets its header and trailer, with 2 records and a total of
        // zero.
        if (ModalidadeTemRegistros(m)) {
            itens.ParaCada(i, [&](const LinhaDados& item) {
                const ValoresItem valores = CalculaValoresItem(item, dataPagamento, rtl::DateOf(agora));
                sequencia = numeracao.Proxima();
                if (ModalidadeAB(m)) {
                    detalhe("A", SegmentoA(p, lote, sequencia, item, pagamento));
                    sequencia = numeracao.Proxima();
                    detalhe("B", SegmentoB(p, lote, sequencia, item, valores));
                } else if (ModalidadeJ(m)) {
                    detalhe("J", SegmentoJ(p, lote, sequencia, item, pagamento, valores));
                    sequencia = numeracao.Proxima();
                    detalhe("J-52", SegmentoJ52(p, lote, sequencia, item));
                } else if (m == "11") {
                    detalhe("O", SegmentoO(p, lote, sequencia, item));
                    if (item.Numero(col::PAGAMENTO_FGTS) == 1) {
                        sequencia = numeracao.Proxima();
                        detalhe("W", SegmentoW(pagamento, lote, sequencia, item));
                    }
                } else {
                    detalhe("N", SegmentoN(p, lote, sequencia, item, pagamento));
                }
                // Added once per item and not per record: segments A and B both carry the gross
                // amount, but it counts a single time. Whole cents keep long sums free of the
                // drift of doubles.
                const int64_t valor = rtl::AmountToCents(item.Numero(col::VALOR_BRUTO));
                somaLote += valor;
                totalEscrito += valor;
            });
        }
        arquivo.Grava("Trailer de Lote " + numeroLote, TrailerLote(p, lote, registrosLote, somaLote));
        controleRegistro();
    }
    // Counts the file trailer before it is built, because the count it carries includes itself: 7
    // becomes 8 in the example of two bills.
    controleRegistro();
    // The number of lotes is read from the last row's QTDE_LOTES. back() on an empty vector is
    // undefined, hence the 0 for a batch without lotes.
    const int64_t qtdeLotes = lotes.empty() ? 0 : static_cast<int64_t>(lotes.back().Numero(lot::QTDE_LOTES));
    arquivo.Grava("Trailer de Arquivo", TrailerArquivo(p, qtdeLotes, controle.QtdeRegistros));

    controle.SomaValorPagamento = static_cast<double>(totalEscrito) / 100;
    // The batch's total to pay, against which the file check compares what was written.
    controle.ValorTotalPagar = static_cast<double>(totalLote_) / 100;
}

const LeiauteRemessa& LeiauteCNAB240() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls share the object.
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7863*/";
#define KORVA_NOME(nome) #nome,
        l.ColunasItem = ColunasItemDaExecucao({KORVA_COLUNAS_ITEM(KORVA_NOME)});
#undef KORVA_NOME
        return l;
    }();
    return leiaute;
}

}  // namespace cnab240

void GeraPagamentoEletronicoCNAB240(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                    hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    // A new generator for each run, because totalLote_ grows with each ValidaItem call and Escreve
    // does not reset it.
    cnab240::GeradorCNAB240 gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, cnab240::LeiauteCNAB240(), gerador);
}
