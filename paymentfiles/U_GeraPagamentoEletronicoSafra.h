#pragma once
// Safra's own payment layout, 400 positions: a header, one detail record per
// item (credit to an account, cheque, or a bill paid by its bar code) and a
// trailer.
#include <cstdint>
#include <string>

#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace safra {

enum class Forma { Credito, Cheque, CodigoBarras };
// The detail's form by the item's modality: membership in the lists, never
// a piece of their text ("C" is no credit modality).
Forma FormaDetalhe(const std::string& modalidade);

// The charges of an item; none for a bill ("COB", "CAB") read without its amount.
EncargosItem EncargosDetalhe(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje);

std::string Header(const LinhaDados& parametro, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string Detalhe(const LinhaDados& parametro, const LinhaDados& item, const EncargosItem& encargos,
                    int64_t sequencia);
std::string Trailer(int64_t somaCentavos, int64_t acrescimosCentavos, int64_t descontosCentavos, int64_t sequencia);

class GeradorSafra : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;
};

const LeiauteRemessa& LeiauteSafra();

}  // namespace safra

void GeraPagamentoEletronicoSafra(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                  hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
