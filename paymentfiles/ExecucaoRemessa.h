#pragma once
// The remittance run shared by every bank layout: validation pass, log check,
// file naming, writing, file check and the batch update. A bank layout
// supplies its own checks and records through GeradorRemessa; everything the
// run needs of the host's screens and the database comes through
// AmbienteRemessa, so the run can be driven without a screen.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paymentfiles/ArquivoRemessa.h"
#include "paymentfiles/LinhaDados.h"
#include "paymentfiles/ValidaArquivoRemessa.h"

enum class TipoMensagem { Informacao, Aviso, Erro };

class ItensGuardados;

// The test program's stop at a step of the run (named "reservado", "escrito",
// "confirmado", "publicado"); not defined in any other program.
extern "C" __attribute__((weak, visibility("default"))) void KorvaParadaRemessa(const char* passo);

// The answer to a proposed file name that already exists.
struct RespostaArquivoExistente {
    enum Acao { Cancelar, OutroCaminho, Substituir } acao = Cancelar;
    std::string caminho;  // for OutroCaminho
};

// What a sent batch changes, committed with its claim.
struct AtualizacaoRemessa {
    double SequencialContaCorrente = 0;
    double SequencialPagamento = 0;
    std::string NomeArquivo;         // without directory and extension
    std::string CaminhoArquivo;      // the final name
    std::string ArquivoTemporario;   // where the checked file waits for it
};

// A batch committed as sent whose file may still wait under its temporary name.
struct PublicacaoPendente {
    double SequencialPagamento = 0;
    std::string ArquivoTemporario;
    std::string CaminhoArquivo;
};

class AmbienteRemessa {
public:
    virtual ~AmbienteRemessa() = default;

    // Batch row (Q_Pagamento) and parameter row (Q_Parametro); nullptr when
    // the account has no parameter row.
    virtual const LinhaDados& Pagamento() = 0;
    virtual const LinhaDados* Parametro() = 0;
    // The items of the batch (Q_Arquivo over the saved item SQL), read
    // forward once per call: a run holds one item at a time, whatever the
    // size of the batch. Walks do not nest.
    using VisitaItem = std::function<void(const LinhaDados& item)>;
    virtual void ParaCadaItem(const VisitaItem& visita) = 0;
    // The first item without reading the others; nullopt for a batch without items.
    virtual std::optional<LinhaDados> PrimeiroItem() = 0;
    // Lotes (Q_Lote); ItensDosLotes sorts the items into them.
    virtual std::vector<LinhaDados> Lotes() = 0;
    // The items as the last whole walk kept them, when a walk now would give
    // the same rows; nullptr when a walk must read them.
    virtual std::shared_ptr<const ItensGuardados> ItensJaLidos() { return nullptr; }
    // The item columns the run reads from here on (upper case); empty for
    // every column of the item query. Reading a column left out raises.
    virtual void ColunasDosItens(const std::vector<std::string>& colunas) { (void)colunas; }

    // The settled title's key and supplier when the title, one of the batch's
    // items' titles, has DATA_BAIXA.
    struct TituloLiquidado {
        double SequencialTituloPagar = 0;
        double CodigoFornecedor = 0;
    };
    virtual std::optional<TituloLiquidado> ConsultaTituloLiquidado(double sequencialTituloPagar) = 0;

    // The validation log of this batch: one committed row per failed check.
    virtual void GravaLogRemessa(const std::string& mensagem, double sequencialTituloPagar, double codigoFornecedor) = 0;
    virtual void EsvaziaLogRemessa() = 0;
    virtual bool LogRemessaTemLinhas() = 0;
    virtual void MostraRelatorioLog() = 0;

    // Begins the run's write transaction (taking the database's write lock,
    // waiting for it at most the busy timeout) and claims the batch: its
    // situation goes from approved to sent. False, with nothing held, when the
    // batch is approved no more (another run claimed or sent it).
    virtual bool ReservaPagamento(double sequencialPagamento) = 0;
    // Inside the claim's transaction: the batch's titles whose items would pay
    // more than the title has open now (the server's open-value rule) less
    // what its items in other sent batches still wait to be paid.
    struct ItemAcimaDoAberto {
        double SequencialTituloPagar = 0;
        double CodigoFornecedor = 0;
        std::string NumeroTitulo;
        double Valor = 0;   // what the batch's items of the title carry
        double Aberto = 0;  // what is open for them
    };
    virtual std::vector<ItemAcimaDoAberto> ItensAcimaDoAberto(double sequencialPagamento) {
        (void)sequencialPagamento;
        return {};
    }
    // Number of the next file among the batches of the payment date (Q_Remessa),
    // read inside the claim's transaction.
    virtual int64_t NumeroArquivoDoDia(rtl::TDateTime dataPagamento) = 0;
    // Commits the claim with the account's file counter, the file name and
    // where the checked file waits for its final name.
    virtual void ConfirmaRemessa(const AtualizacaoRemessa& atualizacao) = 0;
    // Gives the claim up: the batch stays approved, the counter unchanged.
    virtual void DesfazRemessa() = 0;
    // Batches committed as sent whose file had its temporary name then.
    virtual std::vector<PublicacaoPendente> PublicacoesPendentes() = 0;
    // The batch other than sequencialPagamento whose file was given caminho,
    // read inside the claim's transaction; none when no batch holds it.
    virtual std::optional<double> PagamentoDonoDoArquivo(const std::string& caminho, double sequencialPagamento) = 0;
    // The batch's file stands under its final name.
    virtual void PublicacaoConcluida(double sequencialPagamento) = 0;

    virtual void Mensagem(const std::string& texto, TipoMensagem tipo) = 0;
    // OpenDialog1: asked after the warning that caminho exists.
    virtual RespostaArquivoExistente ArquivoExistente(const std::string& caminho) = 0;
    // The clock of the run (file name and header date and time).
    virtual rtl::TDateTime Agora() = 0;
    // The supplier CNPJ/CPF check of the layouts that make it: when the
    // configuration value "validar_cnpj_cpf" is 1, the failure message for the
    // item's CGC_FORNECEDOR by the supplier's person type; "" otherwise.
    virtual std::string ConfereCnpjCpfFornecedor(const LinhaDados& item) {
        (void)item;
        return {};
    }
};

// The item belongs to the lote: same modality and purpose, as the item query
// filtered by them would give it; a lote without modality holds nothing, as
// an empty text matches nothing in the database.
bool ItemDoLote(const LinhaDados& lote, const LinhaDados& item);
// What ItemDoLote compares, read once a lote or an item: an item belongs to
// the lotes whose key equals its own; without a key it belongs to none.
struct ChaveLote {
    std::string Modalidade, Finalidade;
    bool operator==(const ChaveLote&) const = default;
};
std::optional<ChaveLote> ChaveDoLote(const LinhaDados& lote);
std::optional<ChaveLote> ChaveDoItemNoLote(const LinhaDados& item);
// The item columns ItemDoLote reads.
const std::vector<std::string>& ColunasDeItemDoLote();
// The item columns a layout reads with those the run itself reads, each once.
std::vector<std::string> ColunasItemDaExecucao(std::initializer_list<const char*> doLeiaute);

// What differs between layouts in the frame.
struct LeiauteRemessa {
    std::string Programa;                // "/*PRG #7863*/"
    std::string Extensao = ".REM";
    int TamanhoRegistro = 240;
    bool EsvaziaLogAntes = false;        // the layouts that empty the log themselves
    std::string MensagemGerado = " gerado !";
    // The item columns the layout and the run read; empty for all of them.
    // The database computes no other column of the item query.
    std::vector<std::string> ColunasItem;
};

// The bank layout's part of the run.
class GeradorRemessa {
public:
    virtual ~GeradorRemessa() = default;
    // Logs each failed check of one item through log(mensagem); the shared
    // settled-title check has already run.
    using Log = std::function<void(const std::string& mensagem)>;
    virtual void ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) = 0;
    // True for the layout's modalities that credit the payee's account: an
    // item of one without agency or account is stopped before the file.
    virtual bool CreditaEmConta(const std::string& modalidade) const { return false; }
    // Writes the records; fills the counters and totals the file check reads.
    virtual void Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) = 0;
};

struct ResultadoRemessa {
    enum Situacao { Enviada, Cancelada, Recusada } situacao = Cancelada;
    std::string caminho;                // the file's final path (not written when refused)
    std::string nomeArquivo;            // without directory and extension
    ControleRemessa controle;
    std::vector<std::string> conferencia;  // messages of the file check
};

// "PG" + day and month of the run + the file number, at least two digits.
std::string NomeArquivoRemessa(rtl::TDateTime dataExecucao, int64_t numero);

// Finishes what earlier runs committed: each pending batch's file gets its
// final name when it still waits under its temporary one.
void ConcluiPublicacoesPendentes(AmbienteRemessa& ambiente);

// Runs one remittance. Errors (database, file, a record of the wrong length)
// leave as exceptions: nothing is then checked, published or updated, the
// batch stays approved and the run's temporary file is removed (as when the
// file check refuses it). Before it writes, the run removes its folder's
// temporary files that no run holds and no sent batch waits for. A database kept locked by another workstation past
// the busy timeout is reported naming the batch.
ResultadoRemessa ExecutaRemessa(AmbienteRemessa& ambiente, const LeiauteRemessa& leiaute, GeradorRemessa& gerador);
