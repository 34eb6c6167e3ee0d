#pragma once
// TF_OrdemVendaExportacaoDetalhe: the modal editor of one export order. It
// never copies the order: its controls are bound to the list's DS_MainTable
// and its MainTable is the list's query. It owns the header, the frame of the
// tabs (visibility, first-visit loading), the "Venda" tab with its look-ups,
// the proforma link and the OSGT queue rows of the order.
#include <functional>
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/MemData.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"

class TF_OrdemVendaExportacao;
class TF_OrdemVendaExportacaoComplemento;
class TAbaOrdemCompraOrdemVenda;
class TAbaProdutoOrdemVenda;
class TAbaDocsAnexosOrdemVenda;
class TAbaDocumentosOrdemVenda;
class TAbaContraMarcaOrdemVenda;
class TAbaProducaoOrdemVenda;
class TAbaEtiquetasOrdemVenda;
class TContainersOrdemVenda;
class TF_OrdemVendaExportacaoDetalheInvoice;
class TAbaFinanceiroOrdemVenda;
class TRelatoriosOrdemVenda;

// A page that another unit fills: what the frame runs for it on the order shown.
struct TPaginaOrdem {
    // reloads the page's datasets for the order (show sequence and activation)
    std::function<void()> Abre;
    // a change button that the type rule shows or hides (may stay null)
    ui::TSpeedButton* BotaoAltera = nullptr;
};

class TF_OrdemVendaExportacaoDetalhe : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalhe(TF_OrdemVendaExportacao& Lista);
    ~TF_OrdemVendaExportacaoDetalhe() override;

    TF_OrdemVendaExportacao& Lista;

    // toolbar
    ui::TSpeedButton* B_Imprimir = nullptr;
    ui::TSpeedButton* B_Integrar_OSGT = nullptr;
    // the order print's dataset and layouts (RB_Relatorio, ppRep_LayoutB), made on the first print
    std::unique_ptr<TRelatoriosOrdemVenda> Relatorios;
    void B_ImprimirClick(ui::TObject* Sender);
    // header
    ui::TDBText* dbEmpresa = nullptr;
    ui::TDBText* dbOrdemVenda = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;
    ui::TDBText* dbUsuario = nullptr;
    ui::TDBRadioGroup* rgCategoria = nullptr;
    ui::TPanel* pnlTipo = nullptr;
    ui::TDBRadioGroup* rdgTipo = nullptr;
    ui::TDBText* dbIntegracao = nullptr;
    ui::TDBText* dbOperacao = nullptr;

    // the tabs, in order; a page filled elsewhere goes on its own sheet
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabDados = nullptr;
    ui::TTabSheet* TabProdutos = nullptr;
    ui::TTabSheet* tbContraMarca = nullptr;
    ui::TTabSheet* TabLinhaProducao = nullptr;
    ui::TTabSheet* tabOrdemCompra = nullptr;
    ui::TTabSheet* TabInvoices = nullptr;
    ui::TTabSheet* TabFinanceiro = nullptr;
    ui::TTabSheet* TabDocumento = nullptr;
    ui::TTabSheet* TabDocsAnexos = nullptr;
    ui::TTabSheet* tabOrdensPagamento = nullptr;
    TPaginaOrdem PaginaOrdemCompra;
    // the purchase orders of the order, on tabOrdemCompra
    std::unique_ptr<TAbaOrdemCompraOrdemVenda> AbaOrdemCompra;
    ui::TSpeedButton* SpeedButton15 = nullptr;
    // the order's items, on TabProdutos
    std::unique_ptr<TAbaProdutoOrdemVenda> AbaProduto;
    // the documents attached to the order, on TabDocsAnexos
    std::unique_ptr<TAbaDocsAnexosOrdemVenda> AbaDocsAnexos;
    // the templates chosen for the order and their documents, on TabDocumento
    std::unique_ptr<TAbaDocumentosOrdemVenda> AbaDocumentos;
    // the counter-marks, on tbContraMarca
    std::unique_ptr<TAbaContraMarcaOrdemVenda> AbaContraMarca;
    // the release by company (upper grid) and the labels (lower grid), on TabLinhaProducao
    std::unique_ptr<TAbaProducaoOrdemVenda> AbaProducao;
    std::unique_ptr<TAbaEtiquetasOrdemVenda> AbaEtiquetas;
    // the discounts, contracts, summary and payment orders, on TabFinanceiro and tabOrdensPagamento
    std::unique_ptr<TAbaFinanceiroOrdemVenda> AbaFinanceiro;

    // "Venda", top
    ui::TDBEdit *DBEdit2 = nullptr, *DBEdit3 = nullptr;
    ui::TDBEdit* DBEdit6 = nullptr;
    ui::TSpeedButton* b_pais = nullptr;
    ui::TDBEdit* DBEdit11 = nullptr;
    ui::TSpeedButton* b_moeda = nullptr;
    ui::TDBEdit* dbedtDestinoAbate = nullptr;
    ui::TSpeedButton* btnDestinoAbate = nullptr;
    ui::TDBEdit* edtProforma = nullptr;
    ui::TSpeedButton* btnProforma = nullptr;
    ui::TDBEdit* edtIdioma = nullptr;
    ui::TSpeedButton* btnIdioma = nullptr;
    ui::TDBLookupComboBox* dbTipoExportacao = nullptr;
    ui::TPageControl* PageControl2 = nullptr;
    ui::TTabSheet *tabNegociacao = nullptr, *tabCondicao = nullptr, *tabDadosBancarios = nullptr, *tabExigencias = nullptr;
    // "Negociação"
    ui::TDBEdit* DBEdit14 = nullptr;
    ui::TSpeedButton* b_despachante = nullptr;
    ui::TDBEdit* DBEdit15 = nullptr;
    ui::TSpeedButton *b_notificado = nullptr, *SpeedButton10 = nullptr;
    ui::TDBEdit* DBEdit5 = nullptr;
    ui::TSpeedButton *b_consignatario = nullptr, *SpeedButton11 = nullptr;
    ui::TDBEdit* DBEdit4 = nullptr;
    ui::TSpeedButton *b_cliente = nullptr, *SpeedButton9 = nullptr;
    ui::TDBRadioGroup* RaruzoDBRadioGroup1 = nullptr;
    ui::TDBMemo* DBMemo7 = nullptr;
    ui::TDBEdit* dbeMarca = nullptr;
    ui::TDBEdit* dbeComprador = nullptr;
    ui::TSpeedButton* b_Comprador = nullptr;
    ui::TGroupBox* gbComissao = nullptr;
    ui::TDBEdit* DBEdit12 = nullptr;
    ui::TSpeedButton* b_agente = nullptr;
    ui::TDBEdit* DBEdit13 = nullptr;
    ui::TDBRadioGroup* RaruzoDBRadioGroup2 = nullptr;
    ui::TDBMemo* DBMemo1 = nullptr;
    // "Condições"
    ui::TDBEdit* DBEdit9 = nullptr;
    ui::TDBEdit* DBEdit10 = nullptr;
    ui::TSpeedButton* b_FormaPagamento = nullptr;
    ui::TDBEdit *edtValidity = nullptr, *edtTemperature = nullptr, *edtPacking = nullptr, *edtInsurance = nullptr;
    ui::TDBEdit* edtObservacaoCondicao = nullptr;
    ui::TDBLookupComboBox *cmbShipSemanaInicial = nullptr, *cmbShipSemanaFinal = nullptr;
    ui::TDBEdit *edtShipAnoInicial = nullptr, *edtShipSemanaFinal = nullptr;
    ui::TDBEdit* edtPortoDestino = nullptr;
    ui::TSpeedButton* btnPortoDestino = nullptr;
    ui::TDBRadioGroup* rgPrePagamento = nullptr;
    ui::TDBEdit* DBEdit8 = nullptr;
    ui::TSpeedButton* b_incoterms = nullptr;
    ui::TDBMemo* DBMemo5 = nullptr;
    // "Dados Bancários"
    ui::TDBEdit* DBEdit16 = nullptr;
    ui::TSpeedButton* b_banco = nullptr;
    ui::TDBMemo *DBMemo6 = nullptr, *DBMemo3 = nullptr, *DBMemo4 = nullptr;
    ui::TSpeedButton *SpeedButton13 = nullptr, *btnBancoCliente = nullptr, *SpeedButton14 = nullptr;
    ui::TSpeedButton* btnObservacoesBanco = nullptr;
    // "Exigências"
    ui::TDBCheckBox* ckbPossuiExigencias = nullptr;
    ui::TDBEdit *edtRequerInspecao = nullptr, *edtInspetor = nullptr, *edtLicencaImportacao = nullptr,
                *edtOutrasInstrucoes = nullptr;
    ui::TDBMemo* edtObservacaoExigencia = nullptr;
    ui::TSpeedButton *btnObservacaoExigencia = nullptr, *btnAddObservacaoExigencia = nullptr;

    // datasets
    std::unique_ptr<db::TQuery> Q_ParametroExportacao;
    std::unique_ptr<db::TQuery> Q_ParametroMatriz;
    std::unique_ptr<db::TQuery> Q_Proforma;
    std::unique_ptr<db::TQuery> Q_Invoice;
    std::unique_ptr<db::TUpdateSQL> Upd_Invoice;
    std::unique_ptr<db::TDataSource> DS_Invoice;
    // The tab's grid: invoices, their containers, the containers' products.
    ui::TcxGrid* cxGrid1 = nullptr;
    ui::TcxGridDBTableView* DTVInvoice = nullptr;
    // the container levels and the container editor
    std::unique_ptr<TContainersOrdemVenda> Containers;
    TF_OrdemVendaExportacaoDetalheInvoice* F_OrdemVendaExportacaoDetalheInvoice = nullptr;
    // the tab's commands, on the focused level
    ui::TSpeedButton *b_adiciona = nullptr, *b_modifica = nullptr, *b_exclui = nullptr;
    void b_adicionaClick(ui::TObject* Sender);
    void b_modificaClick(ui::TObject* Sender);
    void b_excluiClick(ui::TObject* Sender);
    // the grid's amounts carried across the start of an invoice edit
    rtl::Variant ValorMoedaVenda, ValorMoedaNacional, ValorFrete;
    // The focused invoice's three amounts, read again from its containers.
    void RecalculaTotalInvoice();
    // Captions of the mode-dependent columns for the focused invoice.
    void AtualizaColunasModoTransporte();
    std::unique_ptr<db::TQuery> Q_Integracao_OSGT;
    std::unique_ptr<db::TDataSource> DS_Integracao_OSGT;
    std::unique_ptr<db::TQuery> Q_TipoExportacao;
    std::unique_ptr<db::TDataSource> DS_TipoExportacao;

    TF_OrdemVendaExportacaoComplemento* F_OrdemVendaExportacaoComplemento = nullptr;

    // state
    std::string numeroProformaOld;
    bool vUtilizaAprovacaoWorkflow = false, vUtilizaProcessoAceiteWEB = false;
    bool abriuProdutosInvoice = false, abriuProducao = false, abriuInvoice = false, abriuFinanceiro = false,
         abriuRemessaArmazem = false, abriuDocumentos = false, abriuDocsAnexos = false;
    int empresaMatriz = 0;
    bool vAtivaControleFinanceiroNaOrdemPagamento = false;
    std::string TempKorva;
    bool obrigaInformarProforma = false;

    void CriaInvoices();
    void Q_InvoiceAfterOpen();
    void Q_InvoiceBeforePost();
    void Q_InvoiceBeforeInsert();
    void Q_InvoiceAfterInsert();
    void Q_InvoiceAfterEdit(db::TDataSet& DataSet);
    // The invoice's agent, commission or key changed since the edit began.
    bool ComissaoAlterada(db::TDataSet& DataSet);
    // The commission of the invoice's invoiced containers was already calculated (Q_VerificaPedFaturado).
    bool ComissaoJaCalculada(db::TDataSet& DataSet);
    void reiniciaControlesTela();
    void buscaParametrosExp();
    bool permiteAlterarProforma();
    void ConfiguraCamposComissao(bool OnOff);
    void HabilitaMoeda(const rtl::Variant& vIdOrdemVenda);
    void validaCambio(db::TDataSet& Container);
    // The proforma whose production companies the next save writes for the
    // order (null: none pending); the save writes them inside its transaction.
    rtl::Variant ProformaEmpresasPendente;
    // Writes the pending production companies (in the caller's transaction).
    void GravaEmpresasProducaoPendentes();
    // How many production companies the order has, counting the pending ones.
    int QuantidadeEmpresasProducao();

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormActivate(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    void B_Integrar_OSGTClick(ui::TObject* Sender);
    // Closes the order's shipping, or opens it again.
    void SpeedButton15Click(ui::TObject* Sender);
    void PageControl1Change(ui::TObject* Sender);
    void TabDadosShow(ui::TObject* Sender);
    void rgCategoriaClick(ui::TObject* Sender);
    void rgCategoriaPropertiesChange(ui::TObject* Sender);
    void rdgTipoClick(ui::TObject* Sender);

    // exits of the "Venda" tab
    void DBEdit6Exit(ui::TObject* Sender);
    void dbedtDestinoAbateExit(ui::TObject* Sender);
    void edtPortoDestinoExit(ui::TObject* Sender);
    void DBEdit10Exit(ui::TObject* Sender);
    void DBEdit11Exit(ui::TObject* Sender);
    void edtIdiomaExit(ui::TObject* Sender);
    void edtProformaExit(ui::TObject* Sender);
    void PrePagamento();
    void TravaProforma();
    void AplicaProforma(const std::string& Novo, const std::string& Antigo);

    void SpeedButton13Click(ui::TObject* Sender);
    void btnBancoClienteClick(ui::TObject* Sender);
    void SpeedButton14Click(ui::TObject* Sender);
    void SpeedButton12Click(ui::TObject* Sender);
    void btnObservacaoExigenciaClick(ui::TObject* Sender);
    void btnAddObservacaoExigenciaClick(ui::TObject* Sender);
    void MostraEndereco(int Grupo);

    // Lets go of every data source of the list (before the list frees them).
    void Desliga();

private:
    void CriaCabecalho();
    void CriaVenda();
    void CriaOrdemCompra();
    void CriaProdutos();
    void CriaDocsAnexos();
    void CriaProducao();
    void CriaFinanceiro();
    // The order is not stored yet (being inserted, or posted by a tab switch and not saved).
    bool OrdemNaoGravada();
    // Saves the order being edited or inserted and puts it back in edit (pages whose rows need it stored).
    void GravaEmEdicao();
    void LigaPesquisas();
    void LigaSaidas();
    void TabVisibilidadeCategoria();
    // The stored value of the group's chosen button, else the field's.
    std::string Escolha(ui::TDBRadioGroup* grupo, const char* campo);
    void ControlesOSGT();
    void AbreIntegracao();
    void AbreProforma(const std::string& Numero);
    // Posts the open detail rows and decides whether the save queues an OSGT update.
    void PostaDetalhes();
    void EnfileiraOSGT(char Operacao);
    // A text picked in the search dialog (Tabela given: its OBSERVACAO by the chosen key) replaces the column.
    void CopiaTexto(const char* Coluna, const std::string& Sql, const char* Tabela, const char* Chave);
    // The look-up of a code edit: search dialog, the chosen code written, the exit run.
    void Pesquisa(ui::TDBEdit& Edit, const char* Campo, const std::string& Sql, int Resultado = 1, int Coluna = 2);
    // A party's exit: its name, then an inactive entity refused.
    void SaidaParte(const char* Codigo, const char* Nome, const char* Tabela, const char* Chave, const char* Papel);
    void Trava(ui::TDBEdit& Edit, ui::TSpeedButton* Botao, bool Travado);
    db::TField& Campo(const char* Nome);
    bool Editando() const;
    double Empresa();
    double IdOrdem();
    bool ParametroLigado(const char* Coluna);
    // Queue rows the next commit writes: 'I' (Integrar OSGT), 'U' (a changed order).
    char filaPendente_ = 0;
};

extern TF_OrdemVendaExportacaoDetalhe* F_OrdemVendaExportacaoDetalhe;
