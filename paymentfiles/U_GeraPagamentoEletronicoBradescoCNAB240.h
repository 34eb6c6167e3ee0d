#pragma once
// Bradesco remittance (bank 237) in the bank's reading of CNAB 240: the
// generic CNAB 240 records with "237" in every record and the bank's own
// lote versions, clearing codes, Pix records, DARJ and GARE forms and W.
#include <cstdint>
#include <string>

#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace bradesco240 {

// Whether the lote's modality writes detail records in the Bradesco file.
bool ModalidadeTemRegistros(const std::string& modalidade);
// Layout version of a lote (positions 14-16 of its header).
std::string VersaoLote(const std::string& modalidade);

// The parameter row as the generic records read it for Bradesco: bank 237,
// its name, layout version "089" and density "01600".
LinhaDados ParametroBradesco(const LinhaDados& parametro);

// p is the row of ParametroBradesco.
std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote);
std::string SegmentoA(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string SegmentoB(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const cnab240::ValoresItem& valores);
std::string SegmentoJPix(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                         const LinhaDados& pagamento, const cnab240::ValoresItem& valores);
std::string SegmentoJ52Pix(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoN(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string SegmentoW(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);

class GeradorBradescoCNAB240 : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;

private:
    int64_t totalPagar_ = 0;
};

// The frame's settings for this layout ("/*PRG #7863*/", ".REM", 240).
const LeiauteRemessa& LeiauteBradescoCNAB240();

}  // namespace bradesco240

void GeraPagamentoEletronicoBradescoCNAB240(
    hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
    hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
