/*
 * Holds the data of a bank slip and builds its bar code, leaving whatever differs per bank to a
 * rule object looked up by a three-digit key. ChaveRegraBanco derives that key from the assignor's
 * account, and both the our-number check digit and the bar code go through it. CodigoBarra takes
 * the due date, the value and the bank's free field from the title, so these must be filled in
 * first. The Assign methods copy part by part down the nested objects, and TBolTituloList uses the
 * outermost one to take its own copy of a title.
 */
#include "slips/engine/BolTitulo.h"

#include <algorithm>

#include "common/routines/Rotinas.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolFormatar.h"
#include "slips/engine/BolModulos.h"
#include "slips/engine/BolRegraBanco.h"

namespace {

// The largest face value the 10-digit field of the bar code holds, in cents.
constexpr int64_t kMaiorValorCentavos = 9'999'999'999;

// Turns a failed lookup into an exception, so callers can use the returned pointer without testing
// it.
const TBolRegraBanco* RegraDoTitulo(const std::string& chave) {
    const TBolRegraBanco* regra = RegraBanco(chave);
    if (!regra) throw rtl::Exception("Os boletos para o banco " + chave + " não estão disponíveis");
    return regra;
}

// A non-negative number written with exactly `width` digits (it fits).
std::string ZeroFilled(int64_t value, size_t width) {
    std::string out(width, '0');
    // Digits are written from the right and the rest stays '0': 15000 with width 10 gives
    // "0000015000". Digits beyond the width would be dropped silently, so the caller has to check
    // the range first.
    for (size_t i = width; i-- > 0 && value > 0; value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return out;
}

// True for an empty text as well, so callers that need digits must also test the length.
bool SoDigitos(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void TBolEndereco::Assign(const TBolEndereco& source) {
    Rua = source.Rua;
    Numero = source.Numero;
    Complemento = source.Complemento;
    Bairro = source.Bairro;
    Cidade = source.Cidade;
    EMail = source.EMail;
    // Estado and CEP are private, so they go through their setters, which cut them again without
    // effect.
    SetEstado(source.Estado());
    SetCEP(source.CEP());
}

void TBolEndereco::SetEstado(std::string_view value) { estado_ = rtl::Copy(value, 1, 2); }

// The cut counts every character, punctuation included: "01310-100" would be kept as "01310-10",
// so pass the digits alone.
void TBolEndereco::SetCEP(std::string_view value) { cep_ = rtl::Copy(value, 1, 8); }

void TBolBanco::Assign(const TBolBanco& source) { SetCodigo(source.Codigo()); }

void TBolBanco::SetCodigo(std::string_view value) {
    const std::string codigo = Formatar(value, 3);
    // "000" is stored as empty so that "no bank" has a single form, which Digito and
    // ChaveRegraBanco test with empty().
    codigo_ = codigo == "000" ? std::string() : codigo;
}

std::string TBolBanco::Digito() const { return codigo_.empty() ? std::string() : Modulo11(codigo_, 9); }

std::string TBolBanco::Nome() const {
    // An empty code is padded again to "000" for the lookup and the message. Bank 229 is looked up
    // under its own code here, not under 237 as in ChaveRegraBanco.
    const std::string chave = Formatar(codigo_, 3);
    const TBolRegraBanco* regra = RegraBanco(chave);
    if (!regra) throw rtl::Exception("O banco " + chave + " não está disponível");
    return regra->GetNomeBanco();
}

void TBolContaBancaria::Assign(const TBolContaBancaria& source) {
    Banco.Assign(source.Banco);
    CodigoAgencia = source.CodigoAgencia;
    DigitoAgencia = source.DigitoAgencia;
    PostoAgencia = source.PostoAgencia;
    NumeroConta = source.NumeroConta;
    DigitoConta = source.DigitoConta;
    NomeCliente = source.NomeCliente;
    TipoConta = source.TipoConta;
    UsoBanco = source.UsoBanco;
    TipoContrato = source.TipoContrato;
    NumeroContrato = source.NumeroContrato;
    DigitoContrato = source.DigitoContrato;
}

void TBolPessoa::Assign(const TBolPessoa& source) {
    TipoInscricao = source.TipoInscricao;
    NumeroCPFCGC = source.NumeroCPFCGC;
    Nome = source.Nome;
    EnderecoCedente = source.EnderecoCedente;
    RazaoSocial = source.RazaoSocial;
    Endereco.Assign(source.Endereco);
    ContaBancaria.Assign(source.ContaBancaria);
}

void TBolCedente::Assign(const TBolCedente& source) {
    // The base Assign is not virtual and is hidden by this one; without the qualifier the call
    // would recurse into itself.
    TBolPessoa::Assign(source);
    CodigoConvenio = source.CodigoConvenio;
    CodigoCedente = source.CodigoCedente;
    DigitoCodigoCedente = source.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = source.LinhaDigitavelRecibPagador;
    Cedente7posicoes = source.Cedente7posicoes;
}

// A field added to the class must be added here too, or copies made by TBolTituloList::Add will
// hold its default value.
void TBolTitulo::Assign(const TBolTitulo& source) {
    OcorrenciaOriginal = source.OcorrenciaOriginal;
    TipoOcorrencia = source.TipoOcorrencia;
    MotivoRejeicaoComando = source.MotivoRejeicaoComando;
    Cedente.Assign(source.Cedente);
    Sacado.Assign(source.Sacado);
    SacadoAvalista.Assign(source.SacadoAvalista);
    LocalPagamento = source.LocalPagamento;
    SeuNumero = source.SeuNumero;
    NossoNumero = source.NossoNumero;
    NumeroDocumento = source.NumeroDocumento;
    Carteira = source.Carteira;
    AceiteDocumento = source.AceiteDocumento;
    ImprimeComprovanteEntrega = source.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = source.ImprimeFichaRegistro;
    EspecieDocumento = source.EspecieDocumento;
    DataProcessamento = source.DataProcessamento;
    DataDocumento = source.DataDocumento;
    DataVencimento = source.DataVencimento;
    DataOcorrencia = source.DataOcorrencia;
    DataCredito = source.DataCredito;
    DataAbatimento = source.DataAbatimento;
    DataDesconto = source.DataDesconto;
    DataMoraJuros = source.DataMoraJuros;
    DataProtesto = source.DataProtesto;
    DataBaixa = source.DataBaixa;
    ValorDocumento = source.ValorDocumento;
    ValorDespesaCobranca = source.ValorDespesaCobranca;
    ValorAbatimento = source.ValorAbatimento;
    ValorDesconto = source.ValorDesconto;
    ValorMoraJuros = source.ValorMoraJuros;
    ValorIOF = source.ValorIOF;
    ValorOutrasDespesas = source.ValorOutrasDespesas;
    ValorOutrosCreditos = source.ValorOutrosCreditos;
    DescontoAbatimento = source.DescontoAbatimento;
    ValorCobrado = source.ValorCobrado;
    Instrucoes = source.Instrucoes;
    EmissaoBoleto = source.EmissaoBoleto;
    Parcela = source.Parcela;
    TipoIdentificadorBoleto = source.TipoIdentificadorBoleto;
    CobrancaRegistrada = source.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = source.GeraObsevacaoPadraoVariaveis;
}

std::string ChaveRegraBanco(const TBolTitulo& titulo) {
    // The stored code is already three digits or empty (SetCodigo).
    const std::string& codigo = titulo.Cedente.ContaBancaria.Banco.Codigo();
    if (codigo.empty()) return "000";
    // CodigoBarra also writes this key as the bank digits, so a slip of bank 229 gets a bar code
    // that starts with 237.
    return codigo == "229" ? std::string("237") : codigo;
}

std::string TBolTitulo::CalcularDigitoNossoNumero() const {
    return RegraDoTitulo(ChaveRegraBanco(*this))->CalcularDigitoNossoNumero(*this);
}

// Checks the value and the free field before assembling anything, and sets ChaveASBACE last, once
// the code is complete.
TBolCodBar TBolTitulo::CodigoBarra() {
    const std::string banco = ChaveRegraBanco(*this);
    const TBolRegraBanco* regra = RegraDoTitulo(banco);
    const std::string fator = CalcularFatorVencimento(DataVencimento);

    // Whole cents, half away from zero, on the exact fixed-point value. The
    // sign is read before rounding: -0,004 is no slip of zero.
    const int64_t centavos = ValorDocumento.Cents();
    // The limit applies after rounding: 99.999.999,99 passes, while 99.999.999,995 rounds up to
    // eleven digits and is refused. The message shows up to four decimals so that such a fraction
    // is visible.
    if (ValorDocumento.Raw() < 0 || centavos > kMaiorValorCentavos)
        throw rtl::Exception("O valor do documento " + rtl::FormatFloat("#,##0.00##", ValorDocumento.ToDouble()) +
                             " não cabe no código de barras do banco " + banco +
                             " (de 0,00 a 99.999.999,99)");

    const std::string campoLivre = regra->GetCampoLivreCodigoBarra(*this);
    if (campoLivre.size() != 25 || !SoDigitos(campoLivre))
        throw rtl::Exception("O campo livre do código de barras do banco " + banco +
                             " deve ter 25 dígitos e ficou \"" + campoLivre +
                             "\"; verifique agência, conta, carteira e nosso número");

    // bank, currency 9, [general digit], factor, value in cents, free field
    TBolCodBar codigoBarras;
    std::string& codigo = codigoBarras.Codigo;
    codigo.reserve(44);
    codigo.append(banco).append(1, '9').append(fator).append(ZeroFilled(centavos, 10)).append(campoLivre);
    // The general digit is computed over the code without it, then inserted after bank and
    // currency as the fifth character. Lengths add up as 3 + 1 + 1 + 4 + 10 + 25 = 44, which
    // relies on a four-character factor.
    codigo.insert(codigo.begin() + 4, static_cast<char>('0' + DigitoGeralCodigoBarras(codigo)));
    // Compares the stored code, not the rule key, and clears the field for other banks so that no
    // value survives from an earlier call.
    ChaveASBACE = Cedente.ContaBancaria.Banco.Codigo() == "021" ? campoLivre : std::string();
    return codigoBarras;
}

// Takes no modulus. Leading zeros are lost in the sum: "001", "002" and "003" give "6".
std::string TBolTitulo::ModuloHsbc(const std::string& valor1, const std::string& valor2,
                                   const std::string& valor3) const {
    return rtl::FloatToStr(rtl::StrToFloat(valor1) + rtl::StrToFloat(valor2) + rtl::StrToFloat(valor3));
}

int TBolTituloList::Add(const TBolTitulo& titulo) {
    // The copy is a plain TBolTitulo even when the source is of a derived class, so FindInstanceOf
    // will not find it as that class.
    auto copia = std::make_unique<TBolTitulo>();
    copia->Assign(titulo);
    items_.push_back(std::move(copia));
    return Count() - 1;
}

// allowEnd admits the position just past the last item: with three titles, Insert accepts 0 to 3
// and the other callers 0 to 2.
void TBolTituloList::CheckIndex(int index, bool allowEnd) const {
    if (index < 0 || index > Count() || (index == Count() && !allowEnd))
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
}

// Takes ownership even on failure: when the index is refused, the title is freed with the
// parameter. It must not be null, since GetItem dereferences the slot untested.
void TBolTituloList::Insert(int index, std::unique_ptr<TBolTitulo> titulo) {
    CheckIndex(index, true);
    items_.insert(items_.begin() + index, std::move(titulo));
}

void TBolTituloList::SetItem(int index, std::unique_ptr<TBolTitulo> titulo) {
    CheckIndex(index, false);
    // If the slot already holds this object, two pointers claim it; a plain move would delete it
    // and leave the slot dangling, so the second claim is released instead.
    std::unique_ptr<TBolTitulo>& slot = items_[static_cast<size_t>(index)];
    // The same object written back stays; ownership is already the list's.
    if (slot.get() == titulo.get()) {
        (void)titulo.release();
        return;
    }
    // Frees the title that was in the slot, so references obtained earlier from GetItem end here.
    slot = std::move(titulo);
}

// The reference stays valid while the list grows, because the titles live on the heap and only
// their pointers move.
TBolTitulo& TBolTituloList::GetItem(int index) const {
    CheckIndex(index, false);
    return *items_[static_cast<size_t>(index)];
}

// Compares addresses, not contents, so an object passed to Add is not found; the list holds its
// copy.
int TBolTituloList::IndexOf(const TBolTitulo* titulo) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].get() == titulo) return i;
    return -1;
}

int TBolTituloList::Remove(const TBolTitulo* titulo) {
    const int index = IndexOf(titulo);
    // Later titles move down by one: removing B from A, B, C returns 1 and leaves C at 1. The
    // caller's pointer is dangling afterwards.
    if (index >= 0) items_.erase(items_.begin() + index);
    return index;
}
