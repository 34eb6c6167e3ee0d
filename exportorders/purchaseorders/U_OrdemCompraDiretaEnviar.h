#pragma once
// TF_OrdemCompraDiretaEnviar ("Enviar Orden(s) de Compra"): sends the
// approved direct purchase orders marked in the list to their suppliers.
// Per supplier the user chooses whether and how ("Impresso", "E-Mail",
// "Web"); printed orders go to one preview, the others are rendered one by
// one to "ORDEM_COMPRA.PDF" and queued as e-mail notifications of the
// purchase process (2). An order is marked sent only once its output
// succeeded: its notification queued, or the preview printed or saved.
//
// The list writes the marked orders into KORVA.CLAUSULA_IN: numbers under
// key 20, years under key 21 and, since those two cannot be paired back,
// the order's id (its year's digits followed by its number) under key 22,
// which is what the dialog selects by.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FireDAC.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "salesplug/C_Single_FormXE.h"

class TF_OrdemCompraDiretaEnviar : public TCF_Single_FormXE {
public:
    TF_OrdemCompraDiretaEnviar();
    ~TF_OrdemCompraDiretaEnviar() override;
    void AfterConstruction() override;

    // Key of KORVA.CLAUSULA_IN with the marked orders' ids.
    static constexpr int ChaveOrdens = 22;
    // The id the dialog selects an order by: the year's digits followed by the number.
    static double IdOrdemCompra(double ano, double numero);

    // The supplier grid and the hidden order rows, over the marked orders.
    std::unique_ptr<db::TFDQuery> Q_FornecedorGrid;
    std::unique_ptr<db::TFDQuery> Q_Fornecedor;
    std::unique_ptr<db::TFDQuery> qryRemetente;
    std::unique_ptr<db::TFDQuery> Q_Dados_Empresa;
    std::unique_ptr<db::TFDQuery> qryDadosEmail;
    std::unique_ptr<db::TFDQuery> qryEntidade;
    std::unique_ptr<db::TFDQuery> Q_ParametroEmpresa;
    // The report's data and its sub-reports' data.
    std::unique_ptr<db::TFDQuery> Q_Relatorio;
    std::unique_ptr<db::TFDQuery> Q_PagamentoCompra;
    std::unique_ptr<db::TFDQuery> Q_Solicitacao;
    std::unique_ptr<db::TFDQuery> Q_CondicaoFE;
    std::unique_ptr<db::TFDQuery> Q_CondicaoF;
    std::unique_ptr<db::TFDQuery> Q_Aprovacao;
    std::unique_ptr<print::TReport> ppReport1;

    ui::TDBGrid* grdFornecedor = nullptr;
    ui::TDBLookupComboBox* cmbRemetente = nullptr;
    ui::TSpeedButton* btnEnviar = nullptr;
    ui::TSpeedButton* btnSelecionarTodos = nullptr;

    // The list's dataset: the current row's situation follows a sent order.
    db::TDataSet* ListaOrdens = nullptr;
    // Where the PDF of each e-mailed order is written (the program's
    // temporary folder when empty).
    std::string PastaArquivo;

    // Reopens the supplier grid and the order rows.
    void AbreFornecedores();
    void FormShow(ui::TObject* Sender);
    void btnEnviarClick(ui::TObject* Sender);
    void btnSelecionarTodosClick(ui::TObject* Sender);
    // A supplier's "Enviar" or "Formato Envio" changed: its order rows follow.
    void CopiaParaOrdens(const std::string& Campo);

    // Builds and queues the e-mail of the current order row; false (after
    // its message) when nothing was queued.
    bool GeraNotificacao(double Entidade, const std::string& Arquivo);
    // Marks one order as sent.
    void AtualizarOrdemCompra(double Ano, double Numero);
    // The entity's 'CP' addresses joined by ";" in fetch order.
    std::string EmailsEntidade(double Entidade);
    // Opens the report's data: the orders under the key, one (id) or all (0).
    void AbreRelatorio(int Chave, double IdOrdem);
    // The orders whose header printed in the latest generation (year, number).
    const std::vector<std::pair<double, double>>& OrdensImpressas() const { return impressas_; }

private:
    void MontaRelatorio();
    void ColunasParcelas(bool DoLayout);
    std::string Sql(const char* texto) const;

    std::unique_ptr<print::TDBPipeline> plRelatorio_, plPagamento_, plSolicitacao_, plCondicaoFE_, plCondicaoF_;
    std::unique_ptr<db::TDataSource> dsFornecedorGrid_, dsRemetente_;
    std::vector<std::pair<double, double>> impressas_;
    // The variables of the current order row's e-mail.
    std::vector<std::pair<std::string, std::string>> variaveis_;
    print::TLabel* lblTituloVencimento_ = nullptr;
    print::TLabel* lblTituloValor_ = nullptr;
    print::TDBText* txtVencimento_ = nullptr;
    print::TDBText* txtValorParcela_ = nullptr;
    int sequenciaItem_ = 0;
};
