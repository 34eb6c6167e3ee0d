#include "paymentfiles/ExecucaoRemessa.h"

#include <filesystem>

#include "paymentfiles/CamposRemessa.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

std::string NomeArquivoRemessa(rtl::TDateTime dataExecucao, int64_t numero) {
    return "PG" + rtl::FormatDateTime("ddmm", dataExecucao) + PreencheZeros(rtl::IntToStr(numero), 2);
}

namespace {

void ValidaItens(AmbienteRemessa& ambiente, GeradorRemessa& gerador) {
    for (const LinhaDados& item : ambiente.Itens()) {
        if (item.Texto("TIPO") == "D") {
            if (auto t = ambiente.ConsultaTituloLiquidado(item.Numero("SEQUENCIAL_TITULO_PAGAR")))
                ambiente.GravaLogRemessa("Título já está liquidado!", t->SequencialTituloPagar, t->CodigoFornecedor);
        }
        const double sequencial = item.Numero("SEQUENCIAL_TITULO_PAGAR");
        const double fornecedor = item.Numero("CODIGO_FORNECEDOR");
        gerador.ValidaItem(ambiente, item, [&](const std::string& mensagem) {
            ambiente.GravaLogRemessa(mensagem, sequencial, fornecedor);
        });
    }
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

}  // namespace

ResultadoRemessa ExecutaRemessa(AmbienteRemessa& ambiente, const LeiauteRemessa& leiaute, GeradorRemessa& gerador) {
    ResultadoRemessa r;
    if (leiaute.EsvaziaLogAntes) ambiente.EsvaziaLogRemessa();

    ValidaItens(ambiente, gerador);
    if (CancelaPeloLog(ambiente)) return r;
    if (leiaute.NadaSemItens && ambiente.Itens().empty()) return r;

    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados* parametro = ambiente.Parametro();
    const std::string diretorio = parametro ? rtl::Trim(parametro->Texto("DIRETORIO_ARQUIVO_REMESSA")) : "";
    if (diretorio.empty()) {
        ambiente.Mensagem("É necessário parametrizar o diretório do arquivo de remessa!", TipoMensagem::Erro);
        return r;
    }
    const int64_t numero = ambiente.NumeroArquivoDoDia(pagamento.Data("DATA_PAGAMENTO"));
    r.nomeArquivo = NomeArquivoRemessa(ambiente.Agora(), numero);
    r.caminho = JuntaCaminho(diretorio, r.nomeArquivo + leiaute.Extensao);
    bool substituir = false;
    while (!substituir && fs::exists(r.caminho)) {
        ambiente.Mensagem("O arquivo " + r.caminho + " já existe no diretório! Por favor, digite outro nome!",
                          TipoMensagem::Aviso);
        const RespostaArquivoExistente resposta = ambiente.ArquivoExistente(r.caminho);
        switch (resposta.acao) {
        case RespostaArquivoExistente::Cancelar:
            return r;
        case RespostaArquivoExistente::Substituir:
            substituir = true;
            break;
        case RespostaArquivoExistente::OutroCaminho:
            r.caminho = resposta.caminho;
            r.nomeArquivo = NomeSemExtensao(resposta.caminho);
            break;
        }
    }

    TArquivoRemessa arquivo(r.caminho, leiaute.TamanhoRegistro);
    r.controle.CodigoBanco = static_cast<int64_t>(pagamento.Numero("CODIGO_BANCO"));
    r.controle.LeiautePagfor = pagamento.Texto("LEIAUTE_PAGFOR");
    gerador.Escreve(ambiente, arquivo, r.controle);
    arquivo.Fecha();

    r.conferencia = ValidaArquivoRemessa(arquivo.CaminhoTemporario(), r.controle);
    if (!r.conferencia.empty()) {
        for (const std::string& m : r.conferencia) ambiente.Mensagem(m, TipoMensagem::Informacao);
        r.situacao = ResultadoRemessa::Recusada;
        r.caminho = arquivo.CaminhoTemporario();
        return r;
    }

    AtualizacaoRemessa atualizacao;
    atualizacao.SequencialContaCorrente = pagamento.Numero("SEQUENCIAL_CONTA_CORRENTE");
    atualizacao.SequencialPagamento = pagamento.Numero("SEQUENCIAL_PAGAMENTO");
    atualizacao.NomeArquivo = r.nomeArquivo;
    bool publicado = false;
    try {
        ambiente.AtualizaRemessa(atualizacao, [&] {
            arquivo.Publica(substituir);
            publicado = true;
        });
    } catch (...) {
        // A batch left unsent must not leave a file under its sendable name.
        if (publicado) arquivo.Despublica();
        throw;
    }
    ambiente.Mensagem("Arquivo " + r.caminho + leiaute.MensagemGerado, TipoMensagem::Informacao);
    r.situacao = ResultadoRemessa::Enviada;
    return r;
}
