/*
 * Checks a supplier's payment data one field at a time and stops at the first problem, pairing the
 * field with its message. The form picks the path: "P" looks at the key alone, "B" ends after the
 * bank, and "D" goes on to branch, account and their digits. No state is kept between calls.
 */
#include "database/routines/DadosPagamentoFornecedor.h"

#include <cctype>

#include "platform/rtl/Strings.h"

namespace database {

// Blank text gives false, so VerificaDadosPagamento tests for emptiness first and can answer with
// the more exact message.
bool SomenteNumeros(const std::string& texto) {
    const std::string t = rtl::Trim(texto);
    if (t.empty()) return false;
    // The cast keeps bytes of accented letters from reaching isdigit as negative values, where its
    // behaviour is undefined.
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The type is compared as given, so the caller trims it; a type other than these three accepts
// whatever key is typed.
std::string PadraoChavePix(const std::string& tipoChave, const std::string& chave) {
    const std::string k = rtl::Trim(chave);
    if (k.empty()) return {};
    if (tipoChave == "02" && k.find('@') == std::string::npos)
        return "Padrão tipo chave E-mail está incorreto! Por favor, verifique!";
    if (tipoChave == "03" && k.size() != 11 && k.size() != 14)
        return "Padrão tipo chave CPF/CNPJ está incorreto! Por favor, verifique!";
    if (tipoChave == "01" && k.size() < 14) return "Padrão tipo chave Telefone está incorreto! Por favor, verifique!";
    return {};
}

PendenciaPagamento VerificaDadosPagamento(const DadosPagamentoFornecedor& d) {
    using C = CampoPagamento;
    auto vazio = [](const std::string& s) { return rtl::Trim(s).empty(); };
    const std::string forma = rtl::Trim(d.forma);
    if (forma != "D" && forma != "B" && forma != "P")
        return {C::Forma, "Atenção! É obrigatório informar a Forma de Pagamento! Por favor, verifique!!"};
    if (forma == "P") {
        if (vazio(d.tipoChave)) return {C::TipoChave, "Atenção! É obrigatório informar o Tipo Chave Pix! Por favor, verifique!!"};
        if (vazio(d.chave)) return {C::Chave, "Atenção! É obrigatório informar a Chave Pix! Por favor, verifique!!"};
        if (std::string m = PadraoChavePix(rtl::Trim(d.tipoChave), d.chave); !m.empty()) return {C::Chave, m};
        return {};
    }
    const std::string numeros = "Atenção! Informe somente números no campo Agência/Conta! Por favor, verifique!!";
    if (vazio(d.banco)) return {C::Banco, "Atenção! É obrigatório informar o Banco! Por favor, verifique!!"};
    if (!SomenteNumeros(d.banco)) return {C::Banco, numeros};
    if (forma == "B") return {};
    if (vazio(d.agencia)) return {C::Agencia, "Atenção! É obrigatório informar a Agência! Por favor, verifique!!"};
    if (vazio(d.digitoAgencia))
        return {C::DigitoAgencia, "Atenção! É obrigatório informar o Digito da Agência! Por favor, verifique!!"};
    if (vazio(d.conta)) return {C::Conta, "Atenção! É obrigatório informar a Conta! Por favor, verifique!!"};
    if (vazio(d.digitoConta))
        return {C::DigitoConta, "Atenção! É obrigatório informar o Digito da Conta! Por favor, verifique!!"};
    // Digits are tested only once all four fields are filled, so a missing account is reported
    // before a letter in the branch. The two check digits need only be present and may be letters.
    if (!SomenteNumeros(d.agencia)) return {C::Agencia, numeros};
    if (!SomenteNumeros(d.conta)) return {C::Conta, numeros};
    return {};
}

}  // namespace database
