#include "paymentfiles/ExecucaoRemessa.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "paymentfiles/CamposRemessa.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

std::string NomeArquivoRemessa(rtl::TDateTime dataExecucao, int64_t numero) {
    return "PG" + rtl::FormatDateTime("ddmm", dataExecucao) + PreencheZeros(rtl::IntToStr(numero), 2);
}

namespace {

// The item columns the run reads itself.
#define KORVA_COLUNAS_EXECUCAO(X) \
    X(TIPO) X(SEQUENCIAL_TITULO_PAGAR) X(CODIGO_FORNECEDOR) X(MODALIDADE_PAGAMENTO) X(FINALIDADE_DOC) \
    X(CODIGO_AGENCIA_FORNECEDOR) X(CONTA_CORRENTE)
namespace col {
#define KORVA_DEFINE(nome) constinit const Coluna nome{#nome};
KORVA_COLUNAS_EXECUCAO(KORVA_DEFINE)
#undef KORVA_DEFINE
}  // namespace col

// Validates every item; the log rows are written once the walk is over, so
// that no write waits on the items' read. The number of items read.
int64_t ValidaItens(AmbienteRemessa& ambiente, GeradorRemessa& gerador) {
    struct Falha {
        std::string mensagem;
        double sequencial, fornecedor;
    };
    std::vector<Falha> falhas;
    int64_t itens = 0;
    ambiente.ParaCadaItem([&](const LinhaDados& item) {
        ++itens;
        if (item.Texto(col::TIPO) == "D") {
            if (auto t = ambiente.ConsultaTituloLiquidado(item.Numero(col::SEQUENCIAL_TITULO_PAGAR)))
                falhas.push_back({"Título já está liquidado!", t->SequencialTituloPagar, t->CodigoFornecedor});
        }
        const double sequencial = item.Numero(col::SEQUENCIAL_TITULO_PAGAR);
        const double fornecedor = item.Numero(col::CODIGO_FORNECEDOR);
        bool contaRecusada = false;
        gerador.ValidaItem(ambiente, item, [&](const std::string& mensagem) {
            if (mensagem.rfind("Verifique a Agencia", 0) == 0) contaRecusada = true;
            falhas.push_back({mensagem, sequencial, fornecedor});
        });
        // Without them the file would carry zeros or blanks for the account to credit.
        const std::string modalidade = rtl::Trim(item.Texto(col::MODALIDADE_PAGAMENTO));
        if (!contaRecusada && gerador.CreditaEmConta(modalidade) &&
            (item.Vazio(col::CODIGO_AGENCIA_FORNECEDOR) || item.Vazio(col::CONTA_CORRENTE)))
            falhas.push_back({"Favorecido sem agência ou conta corrente: a modalidade " + modalidade +
                                  " credita em conta e o item não pode ser enviado ao banco!",
                              sequencial, fornecedor});
    });
    for (const Falha& f : falhas) ambiente.GravaLogRemessa(f.mensagem, f.sequencial, f.fornecedor);
    return itens;
}

bool CancelaPeloLog(AmbienteRemessa& ambiente) {
    if (!ambiente.LogRemessaTemLinhas()) return false;
    try {
        ambiente.MostraRelatorioLog();
    } catch (const std::exception&) {
        // A report that cannot be shown still ends in the same cancellation;
        // the log rows stay in their table for the next look.
    }
    ambiente.Mensagem("Envio do arquivo cancelado !", TipoMensagem::Informacao);
    return true;
}

std::string NomeSemExtensao(const std::string& caminho) { return fs::path(caminho).stem().string(); }

bool EntradaExiste(const std::string& caminho) {
    std::error_code erro;
    return fs::symlink_status(caminho, erro).type() != fs::file_type::not_found;
}

// A name is taken by a file (or a link) standing there, or by a batch
// committed with it whose file has not got there yet.
bool NomeTomado(AmbienteRemessa& ambiente, const std::string& caminho) {
    if (EntradaExiste(caminho)) return true;
    for (const PublicacaoPendente& p : ambiente.PublicacoesPendentes())
        if (MesmoArquivo(p.CaminhoArquivo, caminho) && EntradaExiste(p.ArquivoTemporario)) return true;
    return false;
}

// Temporary files of runs stopped before their commit look like a sent
// batch's pending file; they go, and the run says which.
void RemoveAbandonados(AmbienteRemessa& ambiente, const std::string& diretorio) {
    const std::vector<std::string> removidos =
        RemoveTemporariosAbandonados(diretorio, [&](const std::string& caminho) {
            for (const PublicacaoPendente& p : ambiente.PublicacoesPendentes())
                if (MesmoArquivo(p.ArquivoTemporario, caminho)) return true;
            return false;
        });
    if (removidos.empty()) return;
    std::string lista;
    for (const std::string& nome : removidos) lista += (lista.empty() ? "" : ", ") + nome;
    ambiente.Mensagem("Removidos de " + diretorio + " os arquivos temporários de envios interrompidos antes de " +
                          "concluídos (nenhum pagamento os usa): " + lista + ".",
                      TipoMensagem::Informacao);
}

// A lock held by another connection past the busy timeout.
bool BancoOcupado(const std::exception& e) {
    return db::ClassifyDatabaseError(e.what()).kind == db::DatabaseTrouble::Busy;
}

// Where a test stops the run as a crash would. Only the test program
// defines the hook; in every other program it stays unresolved.
void PontoDeParada(const char* passo) {
    if (KorvaParadaRemessa) KorvaParadaRemessa(passo);
}

ResultadoRemessa Executa(AmbienteRemessa& ambiente, const LeiauteRemessa& leiaute, GeradorRemessa& gerador) {
    ResultadoRemessa r;
    ConcluiPublicacoesPendentes(ambiente);
    ambiente.ColunasDosItens(leiaute.ColunasItem);
    if (leiaute.EsvaziaLogAntes) ambiente.EsvaziaLogRemessa();

    const int64_t itens = ValidaItens(ambiente, gerador);
    if (CancelaPeloLog(ambiente)) return r;

    const LinhaDados& pagamento = ambiente.Pagamento();
    const double sequencial = pagamento.Numero("SEQUENCIAL_PAGAMENTO");
    if (itens == 0) {
        ambiente.Mensagem("O pagamento " + pagamento.Texto("SEQUENCIAL_PAGAMENTO") +
                              " não tem itens: nenhum arquivo foi gerado.",
                          TipoMensagem::Aviso);
        return r;
    }
    const LinhaDados* parametro = ambiente.Parametro();
    const std::string diretorio = parametro ? rtl::Trim(parametro->Texto("DIRETORIO_ARQUIVO_REMESSA")) : "";
    if (diretorio.empty()) {
        ambiente.Mensagem("É necessário parametrizar o diretório do arquivo de remessa!", TipoMensagem::Erro);
        return r;
    }
    std::error_code erro;
    if (!fs::is_directory(diretorio, erro)) {
        ambiente.Mensagem("O diretório do arquivo de remessa " + diretorio + " não existe!", TipoMensagem::Erro);
        return r;
    }
    RemoveAbandonados(ambiente, diretorio);

    // The claim, the file number and the batch update are one write
    // transaction; the file is written and checked inside it and gets its
    // final name only once the transaction is committed.
    std::optional<std::string> escolhido;
    bool substituir = false;
    for (;;) {
        if (!ambiente.ReservaPagamento(sequencial)) {
            ambiente.Mensagem("O pagamento " + pagamento.Texto("SEQUENCIAL_PAGAMENTO") +
                                  " já foi enviado ou está sendo enviado por outra estação.",
                              TipoMensagem::Erro);
            r.situacao = ResultadoRemessa::Recusada;
            return r;
        }
        PontoDeParada("reservado");
        std::vector<AmbienteRemessa::ItemAcimaDoAberto> acima;
        try {
            acima = ambiente.ItensAcimaDoAberto(sequencial);
        } catch (...) {
            ambiente.DesfazRemessa();
            throw;
        }
        if (!acima.empty()) {
            // Paid meanwhile by another way: the bank gets no more than is still owed.
            ambiente.DesfazRemessa();
            for (const AmbienteRemessa::ItemAcimaDoAberto& a : acima)
                ambiente.GravaLogRemessa("O valor a pagar " + rtl::FormatFloat("#,##0.00", a.Valor) + " do título " +
                                             a.NumeroTitulo + " ultrapassa o seu valor em aberto " +
                                             rtl::FormatFloat("#,##0.00", a.Aberto) + "!",
                                         a.SequencialTituloPagar, a.CodigoFornecedor);
            CancelaPeloLog(ambiente);
            r.situacao = ResultadoRemessa::Recusada;
            return r;
        }
        std::optional<double> dono;
        try {
            // The number counts the files of the payment date while the name
            // carries the run's date: batches of two payment dates sent on one
            // day would get one name, so a name another batch holds is passed.
            int64_t numero = ambiente.NumeroArquivoDoDia(pagamento.Data("DATA_PAGAMENTO"));
            for (;;) {
                r.nomeArquivo = NomeArquivoRemessa(ambiente.Agora(), numero);
                r.caminho = JuntaCaminho(diretorio, r.nomeArquivo + leiaute.Extensao);
                if (!ambiente.PagamentoDonoDoArquivo(r.caminho, sequencial)) break;
                ++numero;
            }
            if (escolhido) {
                r.caminho = *escolhido;
                r.nomeArquivo = NomeSemExtensao(*escolhido);
                dono = ambiente.PagamentoDonoDoArquivo(r.caminho, sequencial);
            }
        } catch (...) {
            ambiente.DesfazRemessa();
            throw;
        }
        if (dono) {
            // A sent batch's file is never replaced nor shared, whatever was answered.
            ambiente.DesfazRemessa();
            ambiente.Mensagem("O arquivo " + r.caminho + " pertence ao pagamento " +
                                  rtl::IntToStr(static_cast<int64_t>(*dono)) +
                                  " e não pode ser substituído! Por favor, digite outro nome!",
                              TipoMensagem::Aviso);
            escolhido.reset();
            substituir = false;
            continue;
        }
        if (substituir || !NomeTomado(ambiente, r.caminho)) break;
        // Nobody waits for the lock while a person answers.
        ambiente.DesfazRemessa();
        ambiente.Mensagem("O arquivo " + r.caminho + " já existe no diretório! Por favor, digite outro nome!",
                          TipoMensagem::Aviso);
        const RespostaArquivoExistente resposta = ambiente.ArquivoExistente(r.caminho);
        switch (resposta.acao) {
        case RespostaArquivoExistente::Cancelar:
            return r;
        case RespostaArquivoExistente::Substituir:
            substituir = true;
            escolhido = r.caminho;
            break;
        case RespostaArquivoExistente::OutroCaminho:
            escolhido = resposta.caminho;
            break;
        }
    }

    std::unique_ptr<TArquivoRemessa> arquivo;
    try {
        arquivo = std::make_unique<TArquivoRemessa>(r.caminho, leiaute.TamanhoRegistro);
        r.controle.CodigoBanco = static_cast<int64_t>(pagamento.Numero("CODIGO_BANCO"));
        r.controle.LeiautePagfor = pagamento.Texto("LEIAUTE_PAGFOR");
        gerador.Escreve(ambiente, *arquivo, r.controle);
        arquivo->Fecha();
        PontoDeParada("escrito");

        r.conferencia = ValidaArquivoRemessa(arquivo->CaminhoTemporario(), r.controle);
        if (!r.conferencia.empty()) {
            ambiente.DesfazRemessa();
            for (const std::string& m : r.conferencia) ambiente.Mensagem(m, TipoMensagem::Informacao);
            r.situacao = ResultadoRemessa::Recusada;
            return r;
        }

        AtualizacaoRemessa atualizacao;
        atualizacao.SequencialContaCorrente = pagamento.Numero("SEQUENCIAL_CONTA_CORRENTE");
        atualizacao.SequencialPagamento = sequencial;
        atualizacao.NomeArquivo = r.nomeArquivo;
        atualizacao.CaminhoArquivo = r.caminho;
        atualizacao.ArquivoTemporario = arquivo->CaminhoTemporario();
        ambiente.ConfirmaRemessa(atualizacao);
        arquivo->Conserva();
    } catch (...) {
        ambiente.DesfazRemessa();
        throw;
    }
    PontoDeParada("confirmado");
    try {
        arquivo->Publica(substituir);
    } catch (const std::exception& e) {
        // Committed as sent: the file stays where it is, on the batch's row, for the next run or a person.
        throw rtl::Exception("O pagamento " + pagamento.Texto("SEQUENCIAL_PAGAMENTO") +
                             " foi marcado como enviado, mas o arquivo ficou em " + arquivo->CaminhoTemporario() +
                             ": " + e.what());
    }
    PontoDeParada("publicado");
    try {
        ambiente.PublicacaoConcluida(sequencial);
    } catch (const std::exception&) {
        // The batch is sent and its file complete; the next run clears the note.
    }
    ambiente.Mensagem("Arquivo " + r.caminho + leiaute.MensagemGerado, TipoMensagem::Informacao);
    r.situacao = ResultadoRemessa::Enviada;
    return r;
}

}  // namespace

const std::vector<std::string>& ColunasDeItemDoLote() {
    static const std::vector<std::string> colunas{"MODALIDADE_PAGAMENTO", "FINALIDADE_DOC"};
    return colunas;
}

std::vector<std::string> ColunasItemDaExecucao(std::initializer_list<const char*> doLeiaute) {
    std::vector<std::string> colunas;
    const auto inclui = [&](std::string_view nome) {
        if (std::find(colunas.begin(), colunas.end(), nome) == colunas.end()) colunas.emplace_back(nome);
    };
#define KORVA_INCLUI(nome) inclui(#nome);
    KORVA_COLUNAS_EXECUCAO(KORVA_INCLUI)
#undef KORVA_INCLUI
    for (const char* nome : doLeiaute) inclui(nome);
    return colunas;
}

std::optional<ChaveLote> ChaveDoLote(const LinhaDados& lote) {
    // The lote's own columns: a lote row is never read through the items' table.
    static constinit const Coluna modalidadeLote{"MODALIDADE_PAGAMENTO"}, finalidadeLote{"FINALIDADE_DOC"};
    std::string modalidade = lote.Texto(modalidadeLote);
    if (modalidade.empty()) return std::nullopt;
    return ChaveLote{std::move(modalidade), lote.Texto(finalidadeLote)};
}

std::optional<ChaveLote> ChaveDoItemNoLote(const LinhaDados& item) {
    if (item.Nulo(col::MODALIDADE_PAGAMENTO) || item.Nulo(col::FINALIDADE_DOC)) return std::nullopt;
    return ChaveLote{item.Texto(col::MODALIDADE_PAGAMENTO), item.Texto(col::FINALIDADE_DOC)};
}

bool ItemDoLote(const LinhaDados& lote, const LinhaDados& item) {
    const auto doLote = ChaveDoLote(lote);
    return doLote && doLote == ChaveDoItemNoLote(item);
}

void ConcluiPublicacoesPendentes(AmbienteRemessa& ambiente) {
    for (const PublicacaoPendente& p : ambiente.PublicacoesPendentes())
        if (ConcluiArquivoPendente(p.ArquivoTemporario, p.CaminhoArquivo) == ArquivoPendente::Publicado)
            ambiente.PublicacaoConcluida(p.SequencialPagamento);
}

ResultadoRemessa ExecutaRemessa(AmbienteRemessa& ambiente, const LeiauteRemessa& leiaute, GeradorRemessa& gerador) {
    try {
        return Executa(ambiente, leiaute, gerador);
    } catch (const rtl::EDatabaseError& e) {
        if (!BancoOcupado(e)) throw;
        throw rtl::Exception("Pagamento " + ambiente.Pagamento().Texto("SEQUENCIAL_PAGAMENTO") +
                             " não enviado: o banco de dados está em uso por outra estação; tente novamente.");
    }
}
