/*
 * Writes a batch as a CNAB 240 file, lote by lote, from the record functions a LeiauteLotes
 * supplies. EscreveLotes sorts the items into their lotes, refuses counts that cannot fit, then
 * writes headers, details and trailers while it keeps the counters in ControleRemessa. The
 * layout's Item function takes a number from DetalhesLote::Proxima and hands the record to Grava,
 * which calls back into the loop to write and count it. Size limits are checked twice, by item
 * count before writing and by record count during it.
 */
#include "paymentfiles/LotesCnab240.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace cnab240 {

namespace {

[[noreturn]] void LoteGrandeDemais(const std::string& numeroLote) {
    throw rtl::Exception("O lote " + numeroLote + " do pagamento passa de 99.999 registros, o máximo do leiaute "
                         "CNAB 240: divida o pagamento em pagamentos menores. Arquivo não gerado.");
}

[[noreturn]] void ArquivoGrandeDemais() {
    throw rtl::Exception("O pagamento passa de 999.999 registros, o máximo de um arquivo no leiaute CNAB 240: "
                         "divida o pagamento em pagamentos menores. Arquivo não gerado.");
}

}  // namespace

std::string NomeSegmento(const char* segmento, const std::string& numeroLote, int64_t sequencia) {
    return std::string("Segmento ") + segmento + " (lote " + numeroLote + ", sequência " + rtl::IntToStr(sequencia) + ")";
}

// The limit is tested before the increment: record 99999 still gets its number, and the next call
// raises with the sequence unchanged.
int64_t DetalhesLote::Proxima() {
    if (sequencia_ >= kMaximoRegistros) LoteGrandeDemais(lote_);
    return ++sequencia_;
}

void RecusaLotesGrandesDemais(const std::vector<ItensDoLote>& lotes) {
    // Each item writes at least one record; the file's header and trailer close it.
    int64_t registros = 2;
    for (const ItensDoLote& lote : lotes) {
        if (lote.itens > DetalhesLote::kMaximoRegistros) LoteGrandeDemais(lote.numero);
        registros += lote.itens;
    }
    // This is a lower bound, as lote headers and trailers are left out: ten lotes of 99,999 items
    // give 999,992 and pass here, eleven are refused.
    if (registros > kMaximoRegistrosArquivo) ArquivoGrandeDemais();
}

void RecusaLotesGrandesDemais(const ItensDosLotes& itens, const std::vector<LinhaDados>& lotes) {
    std::vector<ItensDoLote> contagem;
    for (size_t i = 0; i < lotes.size(); ++i) contagem.push_back({lotes[i].Texto("NUMERO_LOTE"), itens.Quantidade(i)});
    RecusaLotesGrandesDemais(contagem);
}

void EscreveLotes(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle,
                  const LeiauteLotes& leiaute) {
    controle.QtdeRegistros = controle.QtdeRegistrosControle = controle.QtdeTitulos = 0;
    // Amounts are added in whole cents, so a long batch gathers no floating point error; the
    // division by 100 comes once, at the end.
    int64_t somaPagamento = 0, lotesEscritos = 0;
    const auto controleRegistro = [&] {
        ++controle.QtdeRegistros;
        ++controle.QtdeRegistrosControle;
    };

    const std::vector<LinhaDados> lotes = ambiente.Lotes();
    // One walk of the batch sorts every item into its lote.
    const ItensDosLotes itens(ambiente, lotes);
    RecusaLotesGrandesDemais(itens, lotes);
    if (lotes.empty() && leiaute.HeaderSemLotes) {
        arquivo.Grava("Header de Arquivo", leiaute.HeaderArquivo());
        controleRegistro();
    }
    for (size_t i = 0; i < lotes.size(); ++i) {
        const LinhaDados& lote = lotes[i];
        const std::string numeroLote = lote.Texto("NUMERO_LOTE");
        // The file header waits for the first lote, so a batch without lotes gets one only through
        // HeaderSemLotes above.
        if (i == 0) {
            arquivo.Grava("Header de Arquivo", leiaute.HeaderArquivo());
            controleRegistro();
        }
        bool comHeader = false;
        const auto header = [&] {
            arquivo.Grava("Header de Lote " + numeroLote, leiaute.HeaderLote(lote));
            controleRegistro();
            comHeader = true;
        };
        if (!leiaute.HeaderComPrimeiroRegistro) header();
        int64_t registrosLote = 2;  // its header and its trailer
        int64_t totalLote = 0;
        // Runs for each detail record the layout writes. The lote header goes first if it is still
        // due, and the 2 in the limit test reserves room for the lote trailer and the file
        // trailer. QtdeTitulos grows per record here, so an item with two segments adds 2.
        DetalhesLote detalhes(numeroLote, [&](const char* segmento, const std::string& registro, int64_t sequencia) {
            if (!comHeader) header();
            arquivo.Grava([&] { return NomeSegmento(segmento, numeroLote, sequencia); }, registro);
            ++registrosLote;
            ++controle.QtdeRegistros;
            ++controle.QtdeTitulos;
            // Items of several records pass the limit the count up front could not see: stop there.
            if (controle.QtdeRegistros + 2 > kMaximoRegistrosArquivo) ArquivoGrandeDemais();
        });
        const auto& temRegistros = leiaute.ModalidadeTemRegistros;
        if (!temRegistros || temRegistros(lote.Texto("MODALIDADE_PAGAMENTO"))) {
            itens.ParaCada(i, [&](const LinhaDados& item) {
                // The lote total is what the layout returns for the item, while the payment sum
                // takes VALOR_BRUTO whatever the layout returned.
                totalLote += leiaute.Item(lote, item, detalhes);
                somaPagamento += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
            });
        }
        // A trailer without its lote header would be no lote.
        if (!comHeader) continue;
        arquivo.Grava("Trailer de Lote " + numeroLote, leiaute.TrailerLote(lote, registrosLote, totalLote));
        controleRegistro();
        ++lotesEscritos;
    }
    // The file trailer counts itself, so the counter moves before the record is built. One lote
    // with 3 details gives 7 in QtdeRegistros, 4 in QtdeRegistrosControle and 5 in the lote's own
    // trailer.
    controleRegistro();
    arquivo.Grava("Trailer de Arquivo", leiaute.TrailerArquivo(lotesEscritos, controle.QtdeRegistros));
    controle.SomaValorPagamento = static_cast<double>(somaPagamento) / 100;
}

}  // namespace cnab240
