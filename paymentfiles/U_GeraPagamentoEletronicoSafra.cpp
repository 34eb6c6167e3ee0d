/*
 * Writes a payment batch as 400-position records: a header, one detail for each item and a trailer
 * with the totals. The modality maps to one of three forms, which decides the middle of the
 * detail, the amount in its value field and whether charges count. Escreve numbers the records in
 * a single sequence and adds up whole cents while it writes, so the trailer can only be built
 * after the last item. ValidaItem uses the same form and charge functions, which keeps its checks
 * in step with what is written.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using remessa::Centavos;
using remessa::Corta;
using remessa::SemAcentoCortaMaiuscula;
using remessa::Registro;

namespace safra {

namespace {

// A null date becomes six zeros; 5 March 2024 becomes "050324".
std::string DDMMAA(const LinhaDados& linha, const char* coluna) {
    if (linha.Nulo(coluna)) return "000000";
    return rtl::FormatDateTime("ddmmyy", linha.Data(coluna));
}

// Takes the charges back out of the gross value and restores the deductions: 105.00 with 10.00 of
// charges and 5.00 of deductions gives 100.00. With empty charges it equals VALOR_BRUTO.
double Nominal(const LinhaDados& item, const EncargosItem& e) {
    return item.Numero("VALOR_BRUTO") - e.Acrescimos() + e.Deducoes();
}

// Decides for the name, the document number and the person type alike, so that all three describe
// the same party. It tests for null, so a payee name that is merely empty still counts as present.
bool SemFavorecido(const LinhaDados& item) { return item.Nulo("RAZAO_SOCIAL_FAVORECIDO"); }

std::string NomeFavorecido(const LinhaDados& item) {
    return SemAcentoCortaMaiuscula(item.Texto(SemFavorecido(item) ? "RAZAO_SOCIAL_FORNECEDOR" : "RAZAO_SOCIAL_FAVORECIDO"),
                                   30);
}

}  // namespace

// Whatever is not listed, an empty modality included, falls to the bar code form. The credit list
// is repeated in CreditaEmConta, and a new credit modality has to be added in both places.
Forma FormaDetalhe(const std::string& m) {
    if (UmDe(m, {"CC", "DOC", "TED"})) return Forma::Credito;
    if (m == "CHQ") return Forma::Cheque;
    return Forma::CodigoBarras;
}

EncargosItem EncargosDetalhe(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    EncargosItem e = CalculaEncargosItem(item, dataPagamento, hoje);
    if (item.Texto("TIPO") == "D" && UmDe(item.Texto("MODALIDADE_PAGAMENTO"), {"COB", "CAB"}) &&
        item.Numero("VALOR_DOCUMENTO") == 0)
        e = EncargosItem();
    return e;
}

// The closing "000001" is this record's sequence number, which is why Escreve starts counting at
// 1.
std::string Header(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    Registro r;
    r.L("0")
        .L("1")
        .L("REMESSA")
        .L("11")
        .L("PAGTOS FORNECED")
        .N(Corta(p.Texto("IDENTIFICACAO_EMPRESA"), 8), 8)
        .L("S")
        .S(2)
        .N(Corta(p.Texto("CODIGO_AGENCIA"), 7), 7)
        .S(2)
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30)
        .N(Corta(p.Texto("CODIGO_BANCO"), 3), 3)
        .X(SemAcentoCortaMaiuscula(p.Texto("BANCO"), 15), 15)
        .L(rtl::FormatDateTime("ddmmyy", agora))
        .S(287)
        .L("S")
        .N(Corta(pagamento.Texto("NUMERO_PAGAMENTO"), 6), 6)
        .L("000001");
    return r.Texto();
}

// Positions 1-142 are common to the three forms, the switch fills 143-394 and the sequence takes
// the last six. Each case must therefore add up to 252 characters, and the long runs of zeros and
// blanks keep it so.
std::string Detalhe(const LinhaDados& p, const LinhaDados& item, const EncargosItem& e, int64_t sequencia) {
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const Forma forma = FormaDetalhe(m);
    const double bruto = item.Numero("VALOR_BRUTO");
    Registro r;
    // In the item's identification, TIPO is followed by the item number filled to 24, which makes
    // 25 characters when TIPO has one.
    r.L("1")
        .N(p.Texto("TIPO_INSCRICAO_EMPRESA"), 2)
        .N(Corta(p.Texto("CNPJ_EMPRESA"), 14), 14)
        .N(Corta(p.Texto("IDENTIFICACAO_EMPRESA"), 8), 8)
        .S(3)
        .N(Corta(p.Texto("CODIGO_AGENCIA"), 7), 7)
        .S(2)
        .X(item.Texto("TIPO") + PreencheZeros(rtl::Trim(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO")), 24), 25)
        .N(Corta(item.Texto(SemFavorecido(item) ? "CPF_FORNECEDOR" : "CPF_FAVORECIDO"), 14), 14)
        .X(remessa::TextoBanco(item.Texto("TIPO_DOCUMENTO")), 3)
        .X(NumeroTituloSemSeparadores(item.Texto("NUMERO_TITULO")), 10)
        .L("1")
        .S(16);
    // Only a credit states the person type; the other forms leave the position blank.
    if (forma == Forma::Credito)
        r.L(item.Texto(SemFavorecido(item) ? "TIPO_PESSOA" : "TIPO_PESSOA_FAVORECIDO") == "F" ? "1" : "2");
    else
        r.S(1);
    // A bill paid by bar code shows its nominal value here, the other forms the gross one. The
    // gross value appears again near the end of all three cases.
    r.L("C")
        .N(item.Texto("INDICATIVO_FORMA_PAGAMENTO"), 2)
        .N(item.Texto("SEQUENCIAL_TITULO_PAGAR"), 10)
        .N(DDMMAA(item, "DATA_VENCIMENTO_SEM_FORMATO"), 6)
        .L(Centavos(forma == Forma::CodigoBarras ? Nominal(item, e) : bruto, 13))
        .X(Corta(m, 3), 3);
    switch (forma) {
    // The final 11 positions are split as 8, 1 and 2 to make room for the agency digit; the other
    // cases leave them blank.
    case Forma::Credito:
        r.N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
            .N(Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 7), 7)
            .L("000")
            .N(Corta(item.Texto("CONTA_CORRENTE"), 10), 10)
            .S(20)
            .N(Corta(p.Texto("CODIGO_AGENCIA"), 7), 7)
            .S(16)
            .N(Corta(item.Texto("CODIGO_ISPB"), 8), 8)
            .S(31)
            .L("0000000000000000")
            .X(NomeFavorecido(item), 30)
            .S(54)
            .L("0000000000000")
            .N(DDMMAA(item, "DATA_PAGAMENTO_SEM_FORMATO"), 6)
            .L(Centavos(bruto, 13))
            .X("R$", 4)
            .S(8)
            .X(remessa::Caractere(item.Texto("DIGITO_AGENCIA_FORNECEDOR"), 1), 1)
            .S(2);
        break;
    // No bank, agency or account of the payee: those positions hold zeros, and the payee is
    // identified by name.
    case Forma::Cheque:
        r.L("00000000000000000000000")
            .S(20)
            .L("0000000")
            .S(55)
            .L("0000000000000000")
            .X(NomeFavorecido(item), 30)
            .S(54)
            .L("0000000000000")
            .N(DDMMAA(item, "DATA_PAGAMENTO_SEM_FORMATO"), 6)
            .L(Centavos(bruto, 13))
            .X("R$", 4)
            .S(11);
        break;
    // The only form that writes deductions and additions, which is why Escreve totals them for
    // this form alone.
    case Forma::CodigoBarras:
        r.N(Corta(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3), 3)
            .L("0000000")
            .L("000")
            .L("0000000000")
            .S(20)
            .N(Corta(p.Texto("CODIGO_AGENCIA"), 7), 7)
            .N(rtl::Copy(item.Texto("NOSSO_NUMERO"), 16, 1 << 20), 16)
            .S(39)
            .N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
            .L(Centavos(e.Deducoes(), 13))
            .X(NomeFavorecido(item), 30)
            .S(10)
            .N(Corta(item.Texto("CODIGO_BARRA_BOLETO"), 44), 44)
            .L(Centavos(e.Acrescimos(), 13))
            .N(DDMMAA(item, "DATA_PAGAMENTO_SEM_FORMATO"), 6)
            .L(Centavos(bruto, 13))
            .X("R$", 4)
            .S(11);
        break;
    }
    r.L(remessa::Inteiro(sequencia, 6));
    return r.Texto();
}

// Amounts arrive as whole cents. The gross sum is written twice, at positions 125-139 and 365-379,
// and sequencia is the trailer's own number.
std::string Trailer(int64_t soma, int64_t acrescimos, int64_t descontos, int64_t sequencia) {
    Registro r;
    r.L("9")
        .S(123)
        .L(remessa::Inteiro(soma, 15))
        .S(109)
        .L(remessa::Inteiro(acrescimos, 15))
        .S(82)
        .L(remessa::Inteiro(descontos, 15))
        .S(4)
        .L(remessa::Inteiro(soma, 15))
        .S(15)
        .L(remessa::Inteiro(sequencia, 6));
    return r.Texto();
}

bool GeradorSafra::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"CC", "DOC", "TED"});
}

// The gross value is checked for any item; the modality and the charges only when TIPO is "D". An
// empty modality is reported and then still goes through the bar code checks, because FormaDetalhe
// classifies it so.
void GeradorSafra::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    LogCnpjCpfFornecedor(ambiente, item, log);
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")}});
    if (item.Texto("TIPO") != "D") return;
    if (item.Vazio("MODALIDADE_PAGAMENTO")) log("Modalidade de pagamento inválida ou não preenchida!");
    if (FormaDetalhe(m) == Forma::CodigoBarras) {
        const EncargosItem e =
            EncargosDetalhe(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"), rtl::DateOf(ambiente.Agora()));
        LogValoresNegativos(log, {{"valor nominal", Nominal(item, e)},
                                  {"descontos", e.Deducoes()},
                                  {"acréscimos", e.Acrescimos()}});
    }
}

// Parametro() must hold a row here, as it is dereferenced directly. The header goes out before the
// loop and the trailer after it.
void GeradorSafra::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    // The check takes this file by its own layout, whatever the bank register says.
    controle.LeiautePagfor = "CNAB 400";

    arquivo.Grava("Header", Header(p, pagamento, agora));
    int64_t sequencia = 1, soma = 0, acrescimos = 0, descontos = 0;
    controle.QtdeTitulos = 0;
    controle.ValorTotalPagar = 0;
    ambiente.ParaCadaItem([&](const LinhaDados& item) {
        // The sequence is still 1 only for the first item, so this test has to stay ahead of the
        // increment. VALOR_TOTAL is read from that item and not summed; without items it remains
        // 0.
        if (sequencia == 1) controle.ValorTotalPagar = item.Numero("VALOR_TOTAL");
        ++sequencia;
        const EncargosItem e = EncargosDetalhe(item, pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(agora));
        // Each value is converted to cents before it is added, so the totals carry no
        // floating-point drift.
        soma += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
        if (FormaDetalhe(item.Texto("MODALIDADE_PAGAMENTO")) == Forma::CodigoBarras) {
            acrescimos += rtl::AmountToCents(e.Acrescimos());
            descontos += rtl::AmountToCents(e.Deducoes());
        }
        arquivo.Grava("Detalhe " + rtl::IntToStr(sequencia), Detalhe(p, item, e, sequencia));
        ++controle.QtdeTitulos;
    });
    // The trailer takes the number after the last detail: two items are records 2 and 3 and the
    // trailer is 4, while an empty batch gives it 2.
    ++sequencia;
    arquivo.Grava("Trailer", Trailer(soma, acrescimos, descontos, sequencia));
    // The sum goes back from cents to currency units: 12345 becomes 123.45.
    controle.SomaValorPagamento = static_cast<double>(soma) / 100;
}

// Built once, on first use; the record length is set because this layout has 400 positions.
const LeiauteRemessa& LeiauteSafra() {
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7326*/";
        l.TamanhoRegistro = 400;
        return l;
    }();
    return leiaute;
}

}  // namespace safra

// Each run gets a fresh generator, which has to outlive only this call.
void GeraPagamentoEletronicoSafra(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                  hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    safra::GeradorSafra gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, safra::LeiauteSafra(), gerador);
}
