#pragma once
// What a supplier's payment preference must hold before an order can be
// closed: one rule for the server's pending check and the bank-data screen.
#include <string>

namespace database {

struct DadosPagamentoFornecedor {
    std::string forma;  // 'D' deposit, 'B' bank slip, 'P' instant payment
    std::string banco, agencia, digitoAgencia, conta, digitoConta;
    std::string tipoChave;  // '01' phone, '02' e-mail, '03' CPF/CNPJ, '04' random key
    std::string chave;
};

enum class CampoPagamento { Nenhum, Forma, Banco, Agencia, DigitoAgencia, Conta, DigitoConta, TipoChave, Chave };

struct PendenciaPagamento {
    CampoPagamento campo = CampoPagamento::Nenhum;  // Nenhum: complete
    std::string mensagem;
};

// The first thing missing or malformed (texts are trimmed first); an empty
// message when the data are complete for the chosen form.
PendenciaPagamento VerificaDadosPagamento(const DadosPagamentoFornecedor& dados);

// The key's own pattern: an e-mail holds "@", a CPF/CNPJ has 11 or 14
// characters, a phone at least 14 ("+55" and eleven digits). Empty: fine.
std::string PadraoChavePix(const std::string& tipoChave, const std::string& chave);

// A bank, branch or account typed as a whole number: digits only (blanks around allowed).
bool SomenteNumeros(const std::string& texto);

}  // namespace database
