#pragma once
// The generic CNAB 240 remittance: file header, one lote per pair of
// FINALIDADE_DOC and MODALIDADE_PAGAMENTO with its segments, lote trailers
// and the file trailer. The records are built from plain row values so the
// bank layouts of the CNAB 240 family can reuse them.
#include <cstdint>
#include <string>
#include <string_view>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

namespace hostscreens {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
}  // namespace hostscreens

namespace cnab240 {

// The values computed per item for the J and B segments.
struct ValoresItem {
    double Acrescimos = 0;
    double Descontos = 0;
    double Nominal = 0;
};
// hoje is the date of the run: the daily discount counts days from it.
ValoresItem CalculaValoresItem(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje);

// The company's own number of a payment: TIPO and SEQUENCIAL_ITEM_PAGAMENTO.
std::string ReferenciaItem(const LinhaDados& item);
// The 44 digits of a bill's bar code in segment J.
std::string CodigoBarrasJ(const LinhaDados& item);
// VALOR_BRUTO / VALOR_RECEITA_BRUTA_ACUMULADA x 10000, halves to even; the
// caller makes sure the divisor is above zero.
int64_t PercentualSimples(double valorBruto, double receitaBrutaAcumulada);
// Whether the lote's modality writes detail records.
bool ModalidadeTemRegistros(const std::string& modalidade);
// Layout version of a lote header (positions 14-16).
std::string VersaoLote(const LinhaDados& parametro, const std::string& modalidade);
// A date field of 8 digits (DDMMYYYY); text already formatted passes as it is.
std::string DataCampo(const LinhaDados& linha, const std::string& coluna);
std::string DataCampo(const LinhaDados& linha, const Coluna& coluna);
// The company's address in a lote header (72 places): street, the five places
// of the number (numero, blank-filled), complement, city, CEP and state.
void EnderecoEmpresa(remessa::Registro& r, const LinhaDados& parametro, std::string_view numero);

std::string HeaderArquivo(const LinhaDados& parametro, const LinhaDados& pagamento, rtl::TDateTime agora);
std::string HeaderLote(const LinhaDados& parametro, const LinhaDados& lote);
std::string SegmentoA(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string SegmentoB(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const ValoresItem& valores);
std::string SegmentoJ(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const ValoresItem& valores);
std::string SegmentoJ52(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoO(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoW(const LinhaDados& pagamento, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item);
std::string SegmentoN(const LinhaDados& parametro, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento);
std::string TrailerLote(const LinhaDados& parametro, const LinhaDados& lote, int64_t qtdeRegistros,
                        int64_t totalCentavos);
std::string TrailerArquivo(const LinhaDados& parametro, int64_t qtdeLotes, int64_t qtdeRegistros);

// The generic layout's checks and records for the remittance run.
class GeradorCNAB240 : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) override;
    bool CreditaEmConta(const std::string& modalidade) const override;
    void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) override;

private:
    // The batch's total to pay in cents, summed over the items as they are validated.
    int64_t totalLote_ = 0;
};

// The frame's settings for this layout ("/*PRG #7863*/", ".REM", 240).
const LeiauteRemessa& LeiauteCNAB240();

}  // namespace cnab240

// The export's routine: runs the remittance of the batch on which the host's
// payment-sending screen stands.
void GeraPagamentoEletronicoCNAB240(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                    hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha);
