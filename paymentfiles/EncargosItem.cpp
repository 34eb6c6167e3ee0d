/*
 * Works out the expenses, interest, rebate and discount of a type "D" item from its data row, the
 * payment date and hoje, and adds helpers for title numbers, column tests, log warnings and record
 * patching. CalculaEncargosItem settles expenses and interest first, then the rebate, whose
 * presence decides where the discounts go. No state is kept between calls; warnings go to the log
 * callback passed in.
 */
#include "paymentfiles/EncargosItem.h"

#include <cmath>

#include "paymentfiles/CamposRemessa.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// An empty date is earlier than every payment date.
bool NoDiaOuDepois(const LinhaDados& item, const char* coluna, rtl::TDateTime dataPagamento) {
    if (item.Nulo(coluna)) return false;
    // Both sides lose their time of day, so a date equal to the payment day still counts.
    return rtl::DateOf(item.Data(coluna)) >= rtl::DateOf(dataPagamento);
}

// With "P" a DESCONTO of 2 on a VALOR_BRUTO of 1500 gives 30; with another type the 2 is the
// amount itself.
double DescontoFixo(const LinhaDados& item) {
    const double desconto = item.Numero("DESCONTO");
    return item.Texto("TIPO_DESCONTO") == "P" ? desconto * item.Numero("VALOR_BRUTO") / 100 : desconto;
}

// The payment date only decides whether the discount applies; the days run from hoje: due 10 days
// after it at 1.50 a day gives 15.00.
double DescontoDiario(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    const double diario = item.Numero("DESCONTO_DIARIO");
    if (!NoDiaOuDepois(item, "DATA_VENCIMENTO_ORIGINAL", dataPagamento) || diario <= 0) return 0;
    return diario * (rtl::DateOf(item.Data("DATA_VENCIMENTO_ORIGINAL")) - rtl::DateOf(hoje));
}

}  // namespace

EncargosItem CalculaEncargosItem(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje) {
    EncargosItem e;
    if (item.Texto("TIPO") != "D") return e;
    if (item.Numero("DESPESAS") != 0) e.Despesas = item.Numero("DESPESAS");
    // Part of a day is no delay: 0.9 truncates to 0.
    if (std::trunc(item.Numero("DIAS_ATRASO")) > 0) {
        if (e.Despesas == 0) {
            e.Despesas = item.Numero("MULTA");
            e.Juros = item.Numero("VALOR_MORA");
        } else if (item.Numero("MULTA") > 0) {
            // DESPESAS already fills the expenses, so the fine goes to interest: DESPESAS 5 and
            // MULTA 10 give 5 and 10.
            e.Juros = item.Numero("MULTA");
        } else if (item.Numero("MORA_DIARIA") > 0) {
            e.Juros = item.Numero("VALOR_MORA");
        }
    }
    if (item.Numero("ABATIMENTO") > 0) e.Abatimento = item.Numero("ABATIMENTO");
    if (e.Abatimento != 0) {
        // With a rebate the fixed discount and the daily one exclude each other.
        if (NoDiaOuDepois(item, "DATA_DESCONTO1", dataPagamento) && item.Numero("DESCONTO") > 0)
            e.Desconto = DescontoFixo(item);
        else
            e.Desconto = DescontoDiario(item, dataPagamento, hoje);
    } else {
        // Without one the fixed discount takes the rebate's place and both can apply.
        if (NoDiaOuDepois(item, "DATA_DESCONTO1", dataPagamento)) e.Abatimento = DescontoFixo(item);
        e.Desconto = DescontoDiario(item, dataPagamento, hoje);
    }
    return e;
}

// The cut comes before the removal, so separators use up places: "123456-7/89" becomes
// "123456-7/8", then "12345678". Just the first hyphen and first slash go.
std::string NumeroTituloSemSeparadores(const std::string& numeroTitulo) {
    std::string n = remessa::Corta(numeroTitulo, 10);
    const int traco = rtl::Pos("-", n);
    if (traco > 0) n = rtl::Delete(n, traco, 1);
    const int barra = rtl::Pos("/", n);
    if (barra > 0) n = rtl::Delete(n, barra, 1);
    return n;
}

bool NumeroTituloNumerico(const std::string& numeroTitulo) {
    double v;
    return rtl::TryStrToFloat(NumeroTituloSemSeparadores(numeroTitulo), v);
}

// Text that is not a number equals no value, not even 0.
bool NumeroIgual(const LinhaDados& linha, const char* coluna, double valor) {
    double v;
    return rtl::TryStrToFloat(rtl::Trim(linha.Texto(coluna)), v) && v == valor;
}

// Compared in whole cents, so -0.001 logs nothing.
void LogValoresNegativos(const std::function<void(const std::string&)>& log,
                         std::initializer_list<std::pair<const char*, double>> valores) {
    for (const auto& [nome, valor] : valores)
        if (rtl::AmountToCents(valor) < 0) log("Valor negativo em " + std::string(nome) + ": o item não pode ser enviado ao banco!");
}

void LogCnpjCpfFornecedor(AmbienteRemessa& ambiente, const LinhaDados& item, const GeradorRemessa::Log& log) {
    if (item.Texto("TIPO") != "D") return;
    const std::string mensagem = ambiente.ConfereCnpjCpfFornecedor(item);
    if (!mensagem.empty()) log(mensagem);
}

std::string Sobrepoe(std::string registro, int de, const std::string& texto) {
    // de is 1-based and counts bytes: in 240 bytes, a 3-byte text fits at 238 but raises at 239.
    // Testing de < 1 first keeps the unsigned cast from wrapping.
    if (de < 1 || registro.size() < static_cast<size_t>(de - 1) + texto.size())
        throw rtl::Exception("Registro de " + rtl::IntToStr(static_cast<int64_t>(registro.size())) +
                             " posições não comporta o campo da posição " + rtl::IntToStr(de) + ".");
    registro.replace(static_cast<size_t>(de - 1), texto.size(), texto);
    return registro;
}

bool UmDe(const std::string& valor, std::initializer_list<const char*> lista) {
    for (const char* v : lista)
        if (valor == v) return true;
    return false;
}

std::string DataDDMMAAAAOuZeros(const LinhaDados& linha, const char* coluna) {
    // Eight zeros keep the width of a written date.
    return linha.Nulo(coluna) ? "00000000" : remessa::DataDDMMAAAA(linha.Data(coluna));
}
