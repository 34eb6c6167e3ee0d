/*
 * A test fills the public fields, hands the object to a remittance run as its AmbienteRemessa and
 * afterwards reads back what the run left in them. Reads answer straight from pagamento, parametro
 * and itens, while log, mensagens and atualizacoes grow in call order. A claim opens with
 * ReservaPagamento and closes with ConfirmaRemessa or DesfazRemessa, and reservado shows whether
 * one is still open. A confirmed batch then waits in pendentes until PublicacaoConcluida takes it
 * out.
 */
#pragma once
// An in-memory stand-in for the host's screens and the database, recording
// what a remittance run logs, shows and updates.
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "paymentfiles/ExecucaoRemessa.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

// Equality is exact on the doubles too, so a test can compare log with a whole vector of expected
// rows.
struct LogRemessa {
    std::string mensagem;
    double sequencialTituloPagar;
    double codigoFornecedor;
    bool operator==(const LogRemessa&) const = default;
};

class AmbienteFalso : public AmbienteRemessa {
public:
    LinhaDados pagamento;
    std::optional<LinhaDados> parametro;
    std::vector<LinhaDados> itens;
    std::set<double> titulosLiquidados;  // keys of settled titles (supplier 77)
    std::vector<LogRemessa> log;
    std::vector<std::pair<std::string, TipoMensagem>> mensagens;
    std::vector<AtualizacaoRemessa> atualizacoes;
    // Used up from the front, one answer for each ArquivoExistente call, so a test queues them in
    // the order the run will ask.
    std::deque<RespostaArquivoExistente> respostas;
    int64_t numeroDoDia = 0;
    int relatoriosMostrados = 0;
    bool falhaAtualizacao = false;
    bool reservado = false;  // inside the claim's transaction
    bool enviado = false;    // another run claimed the batch first
    std::vector<PublicacaoPendente> pendentes;
    std::vector<std::pair<double, std::string>> donos;  // other batches' files (batch, path)
    // The clock stands still at 14:30:15 on 5 March 2025 until a test sets another time, which
    // keeps whatever the run derives from it repeatable.
    rtl::TDateTime agora = rtl::EncodeDate(2025, 3, 5) + rtl::EncodeTime(14, 30, 15);

    const LinhaDados& Pagamento() override { return pagamento; }
    // Null stands for an account without a parameter row; otherwise the pointer leads into the
    // optional itself and dies when a test resets it.
    const LinhaDados* Parametro() override { return parametro ? &*parametro : nullptr; }
    // As the screens' query does: the items carry only the columns the run
    // asked for, and reading another raises.
    bool somenteColunasPedidas = false;
    std::vector<std::string> colunasPedidas;

    void ColunasDosItens(const std::vector<std::string>& colunas) override { colunasPedidas = colunas; }
    void ParaCadaItem(const VisitaItem& visita) override {
        if (!somenteColunasPedidas || colunasPedidas.empty()) {
            for (const LinhaDados& i : itens) visita(i);
            return;
        }
        // The narrowed rows share one column table. Each name maps to its place in colunasPedidas,
        // and the values are pushed in that same order: asking for FINALIDADE_DOC and then VALOR
        // gives positions 0 and 1 in both.
        auto tabela = std::make_shared<LinhaDados::Colunas>();
        for (const std::string& c : colunasPedidas) tabela->emplace(c, tabela->size());
        tabela->SomenteEstas = true;
        for (const LinhaDados& i : itens) {
            std::vector<rtl::Variant> valores;
            for (const std::string& c : colunasPedidas) valores.push_back(i.Valor(c));
            visita(LinhaDados(tabela, std::move(valores)));
        }
    }
    // Hands out a copy with its full set of columns, even when somenteColunasPedidas narrows the
    // rows of ParaCadaItem.
    std::optional<LinhaDados> PrimeiroItem() override {
        if (itens.empty()) return std::nullopt;
        return itens.front();
    }

    // One lote per distinct pair in the order of first appearance, pairs
    // without FINALIDADE_DOC left out, as the lote query gives them.
    std::vector<LinhaDados> Lotes() override {
        // A vector searched from the start keeps the order of first appearance, which a set would
        // sort away. Items with the pairs (1, 41), (2, 03), (1, 41) give lote 1 for (1, 41) and
        // lote 2 for (2, 03), both with QTDE_LOTES 2.
        std::vector<std::pair<std::string, std::string>> pares;
        for (const LinhaDados& i : itens) {
            if (i.Nulo("FINALIDADE_DOC")) continue;
            std::pair<std::string, std::string> par{i.Texto("FINALIDADE_DOC"), i.Texto("MODALIDADE_PAGAMENTO")};
            bool novo = true;
            for (const auto& p : pares) novo = novo && p != par;
            if (novo) pares.push_back(par);
        }
        std::vector<LinhaDados> lotes;
        // A second pass, because each row carries the total number of lotes, known only once the
        // items have been read.
        for (size_t n = 0; n < pares.size(); ++n)
            lotes.push_back(LinhaDados{{"NUMERO_LOTE", static_cast<int64_t>(n + 1)},
                                       {"FINALIDADE_DOC", pares[n].first},
                                       {"MODALIDADE_PAGAMENTO", pares[n].second},
                                       {"QTDE_LOTES", static_cast<int64_t>(pares.size())}});
        return lotes;
    }

    std::optional<TituloLiquidado> ConsultaTituloLiquidado(double sequencial) override {
        if (!titulosLiquidados.count(sequencial)) return std::nullopt;
        return TituloLiquidado{sequencial, 77};
    }
    void GravaLogRemessa(const std::string& m, double s, double f) override { log.push_back({m, s, f}); }
    void EsvaziaLogRemessa() override { log.clear(); }
    bool LogRemessaTemLinhas() override { return !log.empty(); }
    void MostraRelatorioLog() override { ++relatoriosMostrados; }
    // A batch already claimed elsewhere is refused without touching reservado.
    bool ReservaPagamento(double) override {
        if (enviado) return false;
        reservado = true;
        return true;
    }
    int64_t NumeroArquivoDoDia(rtl::TDateTime) override { return numeroDoDia; }
    void ConfirmaRemessa(const AtualizacaoRemessa& a) override {
        // Throws before anything is recorded, so a simulated failure leaves atualizacoes and
        // pendentes as they were and the claim open until DesfazRemessa.
        if (falhaAtualizacao) throw rtl::Exception("falha simulada na atualização");
        atualizacoes.push_back(a);
        pendentes.push_back({a.SequencialPagamento, a.ArquivoTemporario, a.CaminhoArquivo});
        reservado = false;
    }
    // Only the claim is dropped; rows already in log stay, so a test can still read why a run gave
    // up.
    void DesfazRemessa() override { reservado = false; }
    std::vector<PublicacaoPendente> PublicacoesPendentes() override { return pendentes; }
    std::optional<double> PagamentoDonoDoArquivo(const std::string& caminho, double sequencial) override {
        // Paths are compared as files, not as text, so another spelling of the same folder still
        // finds its owner. The asking batch's own entry does not count.
        for (const auto& [dono, c] : donos)
            if (MesmoArquivo(c, caminho) && dono != sequencial) return dono;
        return std::nullopt;
    }
    void PublicacaoConcluida(double sequencial) override {
        std::erase_if(pendentes, [&](const PublicacaoPendente& p) { return p.SequencialPagamento == sequencial; });
    }
    void Mensagem(const std::string& texto, TipoMensagem tipo) override { mensagens.emplace_back(texto, tipo); }
    RespostaArquivoExistente ArquivoExistente(const std::string&) override {
        if (respostas.empty()) return {};
        RespostaArquivoExistente r = respostas.front();
        respostas.pop_front();
        return r;
    }
    rtl::TDateTime Agora() override { return agora; }
};
