#pragma once
// The remittance run over the host's payment-sending and password screens
// and the database "Data_Base": the item, lote and file-number queries of
// the screen, the validation log, the messages and the batch update.
#include <functional>
#include <optional>
#include <unordered_map>
#include <string>

#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/ItensDosLotes.h"
#include "platform/host/TF_Enviar_Pagamento_Banco.h"
#include "platform/host/TF_Enviar_Pagamento_Banco_Senha.h"

namespace db {
class TDataSet;
class TQuery;
}

// The current row of a dataset as plain values.
LinhaDados LinhaAtual(const db::TDataSet& dataSet);

class AmbienteTelasRemessa : public AmbienteRemessa {
public:
    // programa is the mark every statement carries ("/*PRG #7863*/").
    AmbienteTelasRemessa(hostscreens::TF_Enviar_Pagamento_Banco& tela,
                         hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha, std::string programa);
    ~AmbienteTelasRemessa() override;

    const LinhaDados& Pagamento() override;
    const LinhaDados* Parametro() override;
    void ParaCadaItem(const VisitaItem& visita) override;
    std::optional<LinhaDados> PrimeiroItem() override;
    std::vector<LinhaDados> Lotes() override;
    std::shared_ptr<const ItensGuardados> ItensJaLidos() override;
    void ColunasDosItens(const std::vector<std::string>& colunas) override;
    std::optional<TituloLiquidado> ConsultaTituloLiquidado(double sequencialTituloPagar) override;
    void GravaLogRemessa(const std::string& mensagem, double sequencialTituloPagar, double codigoFornecedor) override;
    void EsvaziaLogRemessa() override;
    bool LogRemessaTemLinhas() override;
    void MostraRelatorioLog() override;
    bool ReservaPagamento(double sequencialPagamento) override;
    std::vector<ItemAcimaDoAberto> ItensAcimaDoAberto(double sequencialPagamento) override;
    int64_t NumeroArquivoDoDia(rtl::TDateTime dataPagamento) override;
    void ConfirmaRemessa(const AtualizacaoRemessa& atualizacao) override;
    void DesfazRemessa() override;
    std::vector<PublicacaoPendente> PublicacoesPendentes() override;
    std::optional<double> PagamentoDonoDoArquivo(const std::string& caminho, double sequencialPagamento) override;
    void PublicacaoConcluida(double sequencialPagamento) override;
    void Mensagem(const std::string& texto, TipoMensagem tipo) override;
    RespostaArquivoExistente ArquivoExistente(const std::string& caminho) override;
    rtl::TDateTime Agora() override;
    std::string ConfereCnpjCpfFornecedor(const LinhaDados& item) override;

    // How the validation log is shown; by default the log report's preview.
    std::function<void(AmbienteTelasRemessa&)> MostraLog;
    hostscreens::TF_Enviar_Pagamento_Banco& Tela() { return tela_; }

private:
    // Opens Q_Arquivo to be read forward only.
    void AbreItens();
    // The database's data version, when it can be compared (see guardados_).
    std::optional<uint64_t> VersaoDosDados() const;

    hostscreens::TF_Enviar_Pagamento_Banco& tela_;
    hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha_;
    std::string programa_;
    std::optional<LinhaDados> pagamento_;
    std::optional<std::optional<LinhaDados>> parametro_;
    bool percorrendo_ = false;  // a walk over Q_Arquivo is under way
    std::vector<std::string> colunasItens_;  // empty: all of them
    bool restrito_ = false;                  // the open item query gives those alone
    // The items of the last whole walk and the data version they were read
    // at: a walk inside the run's transaction while the version is still the
    // same gets them from here instead of building every row again.
    std::shared_ptr<ItensGuardados> guardados_;
    uint64_t versaoGuardados_ = 0;
    // The batch's settled titles (key to supplier), read at the first question.
    std::optional<std::unordered_map<double, double>> liquidados_;
};

// Runs a layout's remittance over the host's screens and leaves the totals,
// counters, failure flag and file on the password screen.
ResultadoRemessa ExecutaRemessaTelas(hostscreens::TF_Enviar_Pagamento_Banco& tela,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha,
                                     const LeiauteRemessa& leiaute, GeradorRemessa& gerador);
