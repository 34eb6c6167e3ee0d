#pragma once
// Banco do Brasil's reading of CNAB 240: the generic records with "001" in
// positions 1-3, the agreement code with its fixed suffix, fixed layout
// versions, the item number without its type letter, DARJ and GARE forms of
// segment N and the W segment of the tax identification.
#include <cstdint>
#include <string>

#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace brasil {

bool ModalidadeTemRegistros(const std::string& modalidade);
// Positions 18-20 of segment A.
std::string CodigoCompensacao(const LinhaDados& item);
// The agreement code of both headers: nine digits, "0126" and seven blanks.
std::string Convenio(const LinhaDados& parametro);

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote);
std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento);
std::string SegmentoB(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const cnab240::ValoresItem& valores);
std::string SegmentoJ(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const cnab240::ValoresItem& valores);
std::string SegmentoO(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string SegmentoW(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoN(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string TrailerLote(const LinhaDados& p, const LinhaDados& lote, int64_t qtdeRegistros, int64_t totalCentavos);
std::string TrailerArquivo(const LinhaDados& p, int64_t qtdeLotes, int64_t qtdeRegistros);

class GeradorBrasil : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;

private:
    int64_t totalPagar_ = 0;
};

const LeiauteRemessa& LeiauteBrasil();

}  // namespace brasil

void GeraPagamentoEletronicoBrasil(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                   hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
