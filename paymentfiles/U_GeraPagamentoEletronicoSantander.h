#pragma once
// Santander remittance (bank 033) in the bank's form of CNAB 240, named
// ".TXT": one lote per pair of FINALIDADE_DOC and MODALIDADE_PAGAMENTO, its
// header written with the lote's first record. Items are computed and
// checked as for Itau.
#include <cstdint>
#include <string>

#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace santander {

using itau::ValoresItem;

// Whether the lote's modality writes detail records in the Santander file.
bool ModalidadeTemRegistros(const std::string& modalidade);
// Layout version (positions 14-16) and payment form (12-13, empty for the
// lote's modality) of a lote header.
struct HeaderDoLote {
    std::string Versao;
    std::string Forma;
};
HeaderDoLote VersaoLote(const std::string& modalidade);

std::string HeaderArquivo(const LinhaDados& parametro, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& parametro, const LinhaDados& lote, const HeaderDoLote& versao);
std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoB(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const ValoresItem& valores,
                      rtl::TDateTime agora);
std::string SegmentoI(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const ValoresItem& valores);
std::string SegmentoJ(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const ValoresItem& valores);
std::string SegmentoO(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string SegmentoN(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const ValoresItem& valores);
std::string TrailerArquivo(int64_t qtdeLotes, int64_t qtdeRegistros);

class GeradorSantander : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;

private:
    int64_t totalPagar_ = 0;
};

// The frame's settings for this layout ("/*PRG #7990*/", ".TXT", 240, " gerado!").
const LeiauteRemessa& LeiauteSantander();

}  // namespace santander

void GeraPagamentoEletronicoSantander(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                      hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
