#pragma once
// Unibanco's own payment layout, 320 positions: a header, one detail record
// per item (type 1 for a bill of modality 30, type 2 with a control number for
// every other modality) and a trailer.
#include <cstdint>
#include <optional>
#include <string>

#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace unibanco {

// Whether the layout writes a record for the modality.
bool ModalidadeTemRegistro(const std::string& modalidade);

// (dadosFavorecido + valor) x tipoOperacao, exactly, as 18 digits; nothing
// when an operand is no number or the product does not fit the field.
std::optional<std::string> NumeroControle(const std::string& dadosFavorecido, const std::string& valor,
                                          const std::string& tipoOperacao);
// The payee's 18 digits that enter the item's control number: the digits of
// positions 33-50 of the item's own record.
std::string DadosFavorecido(const LinhaDados& item, double nominal);
// Nominal / gross revenue x 10000, halves to even, for a DARF Simples (05).
int64_t PercentualSimples(double nominal, double receitaBrutaAcumulada);

struct Contexto {
    const LinhaDados& parametro;
    const LinhaDados& pagamento;
    rtl::TDateTime agora;
};

std::string Header(const LinhaDados& parametro, rtl::TDateTime agora);
// The item's record (type 1 or 2) with its sequence number.
std::string Detalhe(const Contexto& contexto, const LinhaDados& item, const EncargosItem& encargos, int64_t sequencia);
std::string Trailer(int64_t qtdePagamentos, int64_t somaCentavos, int64_t sequencia);

class GeradorUnibanco : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;
};

const LeiauteRemessa& LeiauteUnibanco();

}  // namespace unibanco

void GeraPagamentoEletronicoUnibanco(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
