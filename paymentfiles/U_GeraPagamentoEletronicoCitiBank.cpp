/*
 * Writes a batch as a flat file in which each item becomes one payment record and a single trailer
 * closes the file. The shared remittance routine receives the layout settings and a generator
 * object, whose ValidaItem checks an item and whose Escreve writes the records. Both derive the
 * charges with CalculaEncargosItem and the face value with Nominal, so a negative amount is caught
 * by the same arithmetic that fills the record. Pay and Trl only build text; the running counters
 * live in Escreve and in the run's ControleRemessa.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoCitiBank.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using remessa::Centavos;
using remessa::Corta;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::Registro;

namespace citibank {

namespace {

// The two record types differ in length, so Escreve hands Grava the width with each record. A
// field added to Pay or Trl has to take its positions from a filler of the same record.
constexpr int kPay = 600;
constexpr int kTrl = 100;

// Works back from the amount to pay to the face value: charges come out and deductions go back in.
// VALOR_BRUTO 105.00 with charges 10.00 and deductions 5.00 gives 105 - 10 + 5 = 100.00. Charges
// above the gross amount plus deductions make it negative, which ValidaItem checks for.
double Nominal(const LinhaDados& item, const EncargosItem& e) {
    return item.Numero("VALOR_BRUTO") - e.Acrescimos() + e.Deducoes();
}

}  // namespace

std::string Pay(const LinhaDados& p, const LinhaDados& pagamento, const LinhaDados& item, const EncargosItem& e,
                int64_t sequencia) {
    // 745 is Citibank's own bank number. Such a payee's account goes into the ten positions near
    // the end, and the bank, branch and long account fields are zeros; for another bank it is the
    // reverse.
    const bool citi = item.Texto("CODIGO_BANCO_FORNECEDOR") == "745";
    Registro r;
    r.L("PAY")
        .L("076")
        .N(Corta(p.Texto("NUMERO_CONTA"), 10), 10)
        .N(rtl::FormatDateTime("yymmdd", pagamento.Data("DATA_PAGAMENTO")), 6)
        .N(Corta(item.Texto("CODIGO_COMPENSACAO"), 3), 3)
        .N(rtl::Trim(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO")), 15)
        .L(remessa::Inteiro(sequencia, 8))
        .N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14)
        .L("BRL")
        .S(10)
        .L(Centavos(Nominal(item, e), 15))
        .L("000000")
        .S(60)
        .L("000000")
        .N(rtl::Trim(item.Texto("TIPO_DOCUMENTO")), 2)
        .L("01")
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 80), 80)
        .X(SemAcentoCortaMaiuscula(item.Texto("ENDERECO_FORNECEDOR"), 30), 30)
        .X(SemAcentoCortaMaiuscula(item.Texto("CIDADE_FORNECEDOR"), 15), 15)
        .X(SemAcentoCortaMaiuscula(item.Texto("UF_FORNECEDOR"), 2), 2)
        .N(Corta(FormataCEP(item.Texto("CEP_FORNECEDOR")), 8), 8)
        .L("00000000000");
    // Both branches fill the same seven positions (3 + 4), so the fields after them keep their
    // place. The two later choices follow the same rule with 15 and with 10 + 2 positions.
    if (citi)
        r.L("0000000");
    else
        r.N(Corta(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3), 3).N(Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 4), 4);
    r.S(4);
    if (citi)
        r.L("000000000000000");
    else
        r.N(Corta(item.Texto("CONTA_CORRENTE"), 15), 15);
    r.S(1).L("01").S(47).L(std::string(45, '0'));
    if (citi)
        r.N(Corta(item.Texto("CONTA_CORRENTE"), 10), 10).L("01");
    else
        r.L("0000000000").L("00");
    r.N(Corta(item.Texto("CODIGO_FILIAL"), 3), 3).N(Corta(item.Texto("LINHA_DIGITAVEL_BOLETO"), 50), 50).S(102);
    return r.Texto();
}

// somaCentavos is in whole cents, so 125.50 arrives as 12550. The payment count is written twice,
// and the fields add up to 3 + 4 x 15 + 37 = 100 positions.
std::string Trl(int64_t qtdePagamentos, int64_t somaCentavos) {
    const std::string qtde = remessa::Inteiro(qtdePagamentos, 15);
    Registro r;
    r.L("TRL").L(qtde).L(remessa::Inteiro(somaCentavos, 15)).L("000000000000000").L(qtde).S(37);
    return r.Texto();
}

// Every payment record carries the payee's account; only the cashier's cheque goes without one.
bool GeradorCitiBank::CreditaEmConta(const std::string& modalidade) const { return !modalidade.empty() && modalidade != "073"; }

// No check returns early, so one item can log several messages. CODIGO_FILIAL is demanded only for
// TIPO "D" with modality 073, although Pay writes the field for every item.
void GeradorCitiBank::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    LogCnpjCpfFornecedor(ambiente, item, log);
    if (item.Texto("TIPO") == "D" && item.Texto("MODALIDADE_PAGAMENTO") == "073" && item.Texto("CODIGO_FILIAL").empty())
        log("Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!");
    if (item.Vazio("MODALIDADE_PAGAMENTO")) log("Modalidade de pagamento inválida ou não preenchida!");
    const EncargosItem e = CalculaEncargosItem(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"),
                                               rtl::DateOf(ambiente.Agora()));
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")}, {"valor nominal", Nominal(item, e)}});
}

void GeradorCitiBank::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    // A register value of "CNAB 240" would make the check measure PAY lines
    // as 240; the check takes this file by its own layout.
    controle.LeiautePagfor = "CNAB 600";

    // sequencia is raised before the record is built, so the first PAY carries 2. Inside the loop
    // the value 1 also marks the first item, so the increment must stay below that test or
    // ValorTotalPagar remains zero.
    int64_t sequencia = 1, soma = 0;
    controle.QtdeRegistros = controle.QtdeRegistrosControle = controle.QtdeTitulos = 0;
    controle.ValorTotalPagar = 0;
    int64_t qtdPagamentos = 0;  // of the last item
    ambiente.ParaCadaItem([&](const LinhaDados& item) {
        if (sequencia == 1) controle.ValorTotalPagar = item.Numero("VALOR_TOTAL");
        qtdPagamentos = static_cast<int64_t>(item.Numero("QTD_PAGAMENTOS"));
        ++sequencia;
        ++controle.QtdeRegistros;
        const EncargosItem e = CalculaEncargosItem(item, pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(agora));
        // Adding whole cents keeps binary fractions from building up over a long batch; the sum
        // goes back to a decimal amount only once, after the trailer.
        soma += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
        arquivo.Grava("PAY " + rtl::IntToStr(sequencia), Pay(p, pagamento, item, e, sequencia), kPay);
        ++controle.QtdeTitulos;
    });
    // The trailer counts here but not in QtdeRegistros: three items end with QtdeRegistros 3,
    // QtdeRegistrosControle 1 and QtdeTitulos 4. An empty batch still gets its TRL, with zero
    // count and sum.
    ++controle.QtdeTitulos;
    ++controle.QtdeRegistrosControle;
    arquivo.Grava("TRL", Trl(qtdPagamentos, soma), kTrl);
    controle.SomaValorPagamento = static_cast<double>(soma) / 100;
}

const LeiauteRemessa& LeiauteCitiBank() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the whole run.
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7977*/";
        l.TamanhoRegistro = kPay;
        return l;
    }();
    return leiaute;
}

}  // namespace citibank

void GeraPagamentoEletronicoCitiBank(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    citibank::GeradorCitiBank gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, citibank::LeiauteCitiBank(), gerador);
}
