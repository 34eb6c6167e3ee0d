#pragma once
// HSBC (bank 399) in the CNAB 240 family: layout "020", density "01600", the
// marks "CPG" and "Y2K", 13-digit amounts in segment J, the account and digit
// of the "_HSBC" columns, and segment D for social-security payments (34).
#include <cstdint>
#include <string>

#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace hsbc {

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote);
// Net amount (VALOR_BRUTO less the additions) in A and D; nominal value in J.
std::string SegmentoA(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item, const EncargosItem& e);
std::string SegmentoB(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item);
std::string SegmentoD(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item, const EncargosItem& e);
std::string SegmentoJ(const LinhaDados& lote, int64_t numeroItem, const LinhaDados& item, const LinhaDados& pagamento,
                      const EncargosItem& e);
std::string TrailerLote(const LinhaDados& lote, int64_t qtdeRegistros, int64_t totalCentavos);
std::string TrailerArquivo(int64_t qtdeLotes, int64_t qtdeRegistros);

class GeradorHSBC : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;
};

const LeiauteRemessa& LeiauteHSBC();

}  // namespace hsbc

void GeraPagamentoEletronicoHSBC(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                 hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
