#pragma once
// Banco Real (bank 356) in the CNAB 240 family: every record carries "356",
// the agreement code is built from the company's agency and account, and the
// item's nominal value comes from the title's charges and discounts.
#include <cstdint>
#include <string>

#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace real {

// Layout version of a lote header: "010" for the tax and utility modalities.
std::string VersaoLote(const std::string& modalidade);
// The company's agreement code: agency (4), account (7) and "PG".
std::string Convenio(const LinhaDados& parametro);

// The item's amounts: charges of a title, none for a transfer.
struct ValoresItem {
    double Acrescimos = 0;
    double Descontos = 0;
    double Nominal = 0;
};
ValoresItem Valores(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje);

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote);
std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const ValoresItem& v);
std::string SegmentoB(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const ValoresItem& v);
std::string SegmentoJ(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& v);
std::string SegmentoO(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& v);
std::string SegmentoN(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& v);

class GeradorReal : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;
};

const LeiauteRemessa& LeiauteReal();

}  // namespace real

void GeraPagamentoEletronicoReal(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                 hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
