#pragma once
// Itau SISPAG remittance (bank 341): the bank's own positions of CNAB 240,
// one lote per pair of FINALIDADE_DOC and MODALIDADE_PAGAMENTO. The item
// amounts and the checks of the validation pass are shared with Santander,
// whose layout computes and checks its items the same way.
#include <cstdint>
#include <string>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace itau {

// Additions (expenses and interest or fine), discounts (rebate and discount)
// and the nominal value of one item.
struct ValoresItem {
    double Acrescimos = 0;
    double Descontos = 0;
    double Nominal = 0;
};
// hoje is the date of the run: the daily discount counts days from it.
ValoresItem CalculaValoresItem(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje);

// The checks of the validation pass shared by Itau and Santander, and the
// items their files would leave out or could not write. modalidadeTemRegistros
// says which modalities the layout writes; banco names the layout in messages.
void ValidaItemSispag(AmbienteRemessa& ambiente, const LinhaDados& item, const GeradorRemessa::Log& log,
                      bool (*modalidadeTemRegistros)(const std::string&), const std::string& banco);

// Positions 33-127 of a segment B: the supplier's address, district, city,
// postal code and state.
void EnderecoFornecedor(remessa::Registro& registro, const LinhaDados& item);

// Whether the lote's modality writes detail records in the Itau file.
bool ModalidadeTemRegistros(const std::string& modalidade);

// Segment family of the detail record written last: chooses the layout of
// the lote trailer.
enum class Familia { Nenhuma, A, J, O, NGps, NDarf, NDarfSimples, NGare, NIpva };

// The records. sequencia is the record's number in the lote.
std::string HeaderArquivo(const LinhaDados& parametro, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& parametro, const LinhaDados& lote);
std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoBPix(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoJ(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& valores);
std::string SegmentoJ52(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoO(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& valores);
std::string SegmentoN(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento,
                      const ValoresItem& valores);
std::string SegmentoBTributo(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                             const ValoresItem& valores);
// Totals in cents.
std::string TrailerLote(const LinhaDados& lote, Familia familia, int64_t qtdeRegistros, int64_t total,
                        int64_t acrescimos, int64_t descontosIpva);
std::string TrailerArquivo(int64_t qtdeLotes, int64_t qtdeRegistros);

class GeradorItau : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;

private:
    // The batch's total to pay in cents, summed over the items as they are validated.
    int64_t totalPagar_ = 0;
};

// The frame's settings for this layout ("/*PRG #7990*/", ".REM", 240).
const LeiauteRemessa& LeiauteItau();

}  // namespace itau

// The export's routine: runs the remittance of the batch on which the host's
// payment-sending screen stands.
void GeraPagamentoEletronicoItau(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                 hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
