#pragma once
// Citibank's own payment layout: one "PAY" record of 600 positions per item
// of the batch and a "TRL" trailer of 100 positions, no header.
#include <cstdint>
#include <string>

#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace citibank {

std::string Pay(const LinhaDados& parametro, const LinhaDados& pagamento, const LinhaDados& item,
                const EncargosItem& encargos, int64_t sequencia);
std::string Trl(int64_t qtdePagamentos, int64_t somaCentavos);

class GeradorCitiBank : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;
};

const LeiauteRemessa& LeiauteCitiBank();

}  // namespace citibank

void GeraPagamentoEletronicoCitiBank(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
