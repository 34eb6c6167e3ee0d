#pragma once
// The lote loop shared by the CNAB 240 bank layouts: the file header with the
// first lote, a header, the items' detail records and a trailer per lote, the
// file trailer, and the counters and totals the file check reads. A layout
// gives its records; the loop numbers and counts them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "paymentfiles/ArquivoRemessa.h"
#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/ItensDosLotes.h"
#include "paymentfiles/LinhaDados.h"

namespace cnab240 {

// A detail record as the messages name it: "Segmento A (lote 1, sequência 2)".
std::string NomeSegmento(const char* segmento, const std::string& numeroLote, int64_t sequencia);

// Writes the detail records of one lote.
class DetalhesLote {
public:
    using Gravador = std::function<void(const char* segmento, const std::string& registro, int64_t sequencia)>;
    DetalhesLote(std::string numeroLote, Gravador grava) : lote_(std::move(numeroLote)), grava_(std::move(grava)) {}
    // The lote's record sequence has five digits.
    static constexpr int64_t kMaximoRegistros = 99999;
    // The number of the next record in the lote (from 1); raises a clear
    // error past the layout's maximum.
    int64_t Proxima();
    // Writes a record numbered by the last Proxima.
    void Grava(const char* segmento, const std::string& registro) { grava_(segmento, registro, sequencia_); }

private:
    std::string lote_;
    Gravador grava_;
    int64_t sequencia_ = 0;
};

struct LeiauteLotes {
    std::function<std::string()> HeaderArquivo;
    std::function<std::string(const LinhaDados& lote)> HeaderLote;
    // The header goes out with the lote's first record, so a lote that writes
    // none has neither header nor trailer (Santander); otherwise every lote
    // has both.
    bool HeaderComPrimeiroRegistro = false;
    // A batch without lotes still gets its file header (HSBC).
    bool HeaderSemLotes = false;
    // Empty when every modality writes detail records (Real, HSBC).
    std::function<bool(const std::string& modalidade)> ModalidadeTemRegistros;
    // Writes the records of one item; returns the cents it adds to the lote total.
    std::function<int64_t(const LinhaDados& lote, const LinhaDados& item, DetalhesLote& detalhes)> Item;
    // Lote trailer from the lote's record count (header and trailer included) and total in cents.
    std::function<std::string(const LinhaDados& lote, int64_t registros, int64_t totalCentavos)> TrailerLote;
    std::function<std::string(int64_t lotes, int64_t registros)> TrailerArquivo;
};

// The file trailer's record count has six digits.
constexpr int64_t kMaximoRegistrosArquivo = 999999;

// Refuses, before anything is written, a lote with more items than its
// record sequence can number, or a batch with more items than a file can count.
void RecusaLotesGrandesDemais(const ItensDosLotes& itens, const std::vector<LinhaDados>& lotes);
struct ItensDoLote {
    std::string numero;  // NUMERO_LOTE
    int64_t itens = 0;
};
void RecusaLotesGrandesDemais(const std::vector<ItensDoLote>& lotes);

// Writes the lotes of the batch. SomaValorPagamento is the sum of VALOR_BRUTO
// of the items written; the lotes of the file trailer are those written.
void EscreveLotes(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle,
                  const LeiauteLotes& leiaute);

}  // namespace cnab240
