#include "paymentfiles/AmbienteTelasRemessa.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

LinhaDados LinhaAtual(const db::TDataSet& dataSet) {
    LinhaDados linha;
    for (const auto& campo : dataSet.Fields()) linha.Define(campo->FieldName(), campo->Value());
    return linha;
}

namespace {

std::vector<LinhaDados> Linhas(db::TDataSet& dataSet) {
    std::vector<LinhaDados> linhas;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) linhas.push_back(LinhaAtual(dataSet));
    return linhas;
}

// A statement of the run on "Data_Base", its text carrying the program mark
// right after its first word.
std::unique_ptr<db::TQuery> Comando(const std::string& programa, const std::string& primeira,
                                    const std::string& resto) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(primeira + " " + programa + resto);
    return q;
}

}  // namespace

AmbienteTelasRemessa::AmbienteTelasRemessa(hostscreens::TF_Enviar_Pagamento_Banco& tela,
                                           hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha, std::string programa)
    : tela_(tela), senha_(senha), programa_(std::move(programa)) {}

const LinhaDados& AmbienteTelasRemessa::Pagamento() {
    if (!pagamento_) {
        if (!tela_.Q_Pagamento.Active() || tela_.Q_Pagamento.IsEmpty())
            throw rtl::Exception("Nenhum pagamento eletrônico selecionado para envio.");
        pagamento_ = LinhaAtual(tela_.Q_Pagamento);
    }
    return *pagamento_;
}

const LinhaDados* AmbienteTelasRemessa::Parametro() {
    if (!parametro_) {
        if (tela_.Q_Parametro.Active() && !tela_.Q_Parametro.IsEmpty())
            parametro_ = std::optional<LinhaDados>(LinhaAtual(tela_.Q_Parametro));
        else
            parametro_ = std::optional<LinhaDados>();
    }
    return *parametro_ ? &**parametro_ : nullptr;
}

std::vector<LinhaDados> AmbienteTelasRemessa::AbreItens(const std::string& condicao, const LinhaDados* lote) {
    db::TQuery& q = tela_.Q_Arquivo;
    q.Close();
    q.SQL().Clear();
    q.SQL().SetText(tela_.SQLArquivo + condicao);
    const LinhaDados& pagamento = Pagamento();
    if (lote) {
        q.ParamByName("MODALIDADE_PAGAMENTO").SetAsString(lote->Texto("MODALIDADE_PAGAMENTO"));
        if (!lote->Vazio("MODALIDADE_PAGAMENTO"))
            q.ParamByName("FINALIDADE_DOC").SetAsString(lote->Texto("FINALIDADE_DOC"));
    }
    q.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(pagamento.Numero("SEQUENCIAL_PAGAMENTO"));
    q.ParamByName("DATA_PAGAMENTO").SetAsDateTime(pagamento.Data("DATA_PAGAMENTO"));
    q.Open();
    return Linhas(q);
}

std::vector<LinhaDados> AmbienteTelasRemessa::Itens() { return AbreItens("", nullptr); }

std::vector<LinhaDados> AmbienteTelasRemessa::ItensDoLote(const LinhaDados& lote) {
    // The parameter stays in the text even when the lote has no modality,
    // as the screen's lote loop always binds it.
    const std::string condicao = lote.Vazio("MODALIDADE_PAGAMENTO")
                                     ? "WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO \n"
                                       "  AND V.FINALIDADE_DOC is null \n"
                                     : "WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO \n"
                                       "  AND V.FINALIDADE_DOC = :FINALIDADE_DOC \n";
    return AbreItens(condicao, &lote);
}

std::vector<LinhaDados> AmbienteTelasRemessa::Lotes() {
    db::TQuery& q = tela_.Q_Lote;
    q.Close();
    q.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(Pagamento().Numero("SEQUENCIAL_PAGAMENTO"));
    q.Open();
    return Linhas(q);
}

std::optional<AmbienteRemessa::TituloLiquidado> AmbienteTelasRemessa::ConsultaTituloLiquidado(double sequencial) {
    auto q = Comando(programa_, "SELECT",
                     " sequencial_titulo_pagar, codigo_fornecedor from korva_fin.Titulo_Pagar \n"
                     "  where sequencial_titulo_pagar = :sequencial\n"
                     "    and data_baixa is not null");
    q->ParamByName("sequencial").SetAsFloat(sequencial);
    q->Open();
    if (q->IsEmpty()) return std::nullopt;
    return TituloLiquidado{q->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(),
                           q->FieldByName("CODIGO_FORNECEDOR").AsFloat()};
}

void AmbienteTelasRemessa::GravaLogRemessa(const std::string& mensagem, double sequencial, double fornecedor) {
    // The block commits each row itself, so the log survives whatever the run does next.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "Begin \n"
        "INSERT INTO KORVA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) \n"
        " VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM); \n"
        " COMMIT; \n"
        "End; ");
    q.ParamByName("sequencial").SetAsFloat(sequencial);
    q.ParamByName("codigo").SetAsFloat(fornecedor);
    q.ParamByName("mensagem").SetAsString(mensagem);
    q.ExecSQL();
}

void AmbienteTelasRemessa::EsvaziaLogRemessa() {
    Comando(programa_, "DELETE", " FROM KORVA_FIN.LOG_REMESSA_PAGFOR")->ExecSQL();
}

bool AmbienteTelasRemessa::LogRemessaTemLinhas() {
    auto q = Comando(programa_, "Select", " * from korva_fin.log_remessa_pagfor");
    q->Open();
    return !q->IsEmpty();
}

void AmbienteTelasRemessa::MostraRelatorioLog() {
    if (MostraLog) MostraLog(*this);
}

int64_t AmbienteTelasRemessa::NumeroArquivoDoDia(rtl::TDateTime dataPagamento) {
    db::TQuery& q = tela_.Q_Remessa;
    q.Close();
    q.ParamByName("data").SetAsDateTime(dataPagamento);
    q.Open();
    return q.FieldByName("REMESSA").AsLargeInt();
}

void AmbienteTelasRemessa::Mensagem(const std::string& texto, TipoMensagem tipo) {
    unsigned icone = ui::MB_ICONINFORMATION;
    if (tipo == TipoMensagem::Aviso) icone = ui::MB_ICONWARNING;
    if (tipo == TipoMensagem::Erro) icone = ui::MB_ICONHAND;
    ui::MessageBox(texto, "Atenção", ui::MB_OK | icone);
}

RespostaArquivoExistente AmbienteTelasRemessa::ArquivoExistente(const std::string& caminho) {
    if (senha_ && senha_->SubstituiArquivoExistente) return {RespostaArquivoExistente::Substituir, caminho};
    if (!senha_) return {};
    senha_->OpenDialog1.FileName = caminho;
    if (!senha_->OpenDialog1.Execute()) return {};
    return {RespostaArquivoExistente::OutroCaminho, senha_->OpenDialog1.FileName};
}

void AmbienteTelasRemessa::AtualizaRemessa(const AtualizacaoRemessa& a, const std::function<void()>& publica) {
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    if (!base) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado.");
    base->StartTransaction();
    try {
        auto conta = Comando(programa_, "UPDATE",
                             " KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO \n"
                             "   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 \n"
                             " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL");
        conta->ParamByName("SEQUENCIAL").SetAsFloat(a.SequencialContaCorrente);
        conta->ExecSQL();
        auto nome = Comando(programa_, "UPDATE",
                            " KORVA_FIN.PAGAMENTO_ELETRONICO \n"
                            "   SET NOME_ARQUIVO = :nome_arquivo_puro \n"
                            "WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento ");
        nome->ParamByName("nome_arquivo_puro").SetAsString(a.NomeArquivo);
        nome->ParamByName("sequencial_pagamento").SetAsFloat(a.SequencialPagamento);
        nome->ExecSQL();
        auto situacao = Comando(programa_, "UPDATE",
                                " KORVA_FIN.PAGAMENTO_ELETRONICO \n"
                                "   SET SITUACAO = 'E' \n"
                                " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento");
        situacao->ParamByName("sequencial_pagamento").SetAsFloat(a.SequencialPagamento);
        situacao->ExecSQL();
        publica();
        base->Commit();
    } catch (...) {
        base->Rollback();
        throw;
    }
}

rtl::TDateTime AmbienteTelasRemessa::Agora() { return rtl::Now(); }

ResultadoRemessa ExecutaRemessaTelas(hostscreens::TF_Enviar_Pagamento_Banco& tela,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha,
                                     const LeiauteRemessa& leiaute, GeradorRemessa& gerador) {
    AmbienteTelasRemessa ambiente(tela, senha, leiaute.Programa);
    if (senha) {
        senha->ErroRemessa = 0;
        senha->ArquivoRemessa.clear();
    }
    const ResultadoRemessa r = ExecutaRemessa(ambiente, leiaute, gerador);
    if (senha) {
        senha->SomaValorPagamento = r.controle.SomaValorPagamento;
        senha->ValorTotalPagar = r.controle.ValorTotalPagar;
        senha->QtdeRegistros = static_cast<double>(r.controle.QtdeRegistros);
        senha->QtdeRegistrosControle = static_cast<double>(r.controle.QtdeRegistrosControle);
        senha->QtdeTitulos = static_cast<double>(r.controle.QtdeTitulos);
        senha->ErroRemessa = r.situacao == ResultadoRemessa::Enviada ? 0 : 1;
        senha->ArquivoRemessa = r.situacao == ResultadoRemessa::Cancelada ? "" : r.caminho;
    }
    return r;
}
