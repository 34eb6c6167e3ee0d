#pragma once
// Bradesco's supplier-payment layout (PAGFOR), 500 positions: a header, one
// detail record per item of the batch (titles and own-account transfers)
// and a trailer.
#include <cstdint>
#include <string>

#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace pagfor {

std::string Header(const LinhaDados& parametro, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string Detalhe(const LinhaDados& parametro, const LinhaDados& pagamento, const LinhaDados& item,
                    const EncargosItem& encargos, int64_t sequencia);
std::string Trailer(int64_t qtdeRegistros, int64_t somaCentavos, int64_t qtdeTitulos);
// The charges as the detail record writes them: none for a bill of modality
// 31 read without its amount.
EncargosItem EncargosDetalhe(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje);

class GeradorBradesco : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;
};

// "/*PRG #7326*/", ".REM", 500 positions, nothing for an empty batch.
const LeiauteRemessa& LeiauteBradesco();

}  // namespace pagfor

void GeraPagamentoEletronicoBradesco(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
