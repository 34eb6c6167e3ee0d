#pragma once
// TF_OrdemVendaExportacaoDetalheContainer: the editor of one container of an
// export invoice. It never copies the container: its controls are bound to
// the order editor's DS_Container. Beside the container it keeps the
// container's products (with their rules: defaults, loading sequence, totals,
// checks, written at once), sanitary certificates, shipping marks and the
// incoming invoices of an indirect export.
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TContainersOrdemVenda;
class TF_OrdemVendaExportacaoDetalheContainerProduto;

class TF_OrdemVendaExportacaoDetalheContainer : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheContainer(TContainersOrdemVenda& Containers);
    ~TF_OrdemVendaExportacaoDetalheContainer() override;

    TContainersOrdemVenda& Containers;

    // header
    ui::TPanel* Panel1 = nullptr;
    ui::TDBEdit* edtNumeroContainer = nullptr;
    ui::TDBDateEdit* edtDataCarregamento = nullptr;
    ui::TDBRadioGroup* rgTipoEstufagem = nullptr;
    ui::TDBEdit* edtArmazem = nullptr;
    ui::TSpeedButton* btnArmazem = nullptr;
    ui::TDBEdit* edtTransportadora = nullptr;
    ui::TSpeedButton* btnTransportadora = nullptr;
    ui::TDBEdit* edtPlaca = nullptr;
    ui::TDBRadioGroup* rgCambio = nullptr;
    ui::TDBDateEdit* edtDataCambio = nullptr;
    ui::TDBEdit* edtValorCambio = nullptr;
    ui::TDBEdit* edtFrete = nullptr;
    ui::TLabel* lblFrete = nullptr;
    ui::TDBEdit* edtSeguro = nullptr;
    ui::TDBEdit* edtFreteCompanhia = nullptr;
    ui::TLabel* lblFreteCompanhia = nullptr;
    ui::TLabel *lblTituloPagar = nullptr, *lblVencimento = nullptr;
    ui::TDBText *txtTituloPagar = nullptr, *txtVencimento = nullptr;
    ui::TDBCheckBox* ckDestacaValores = nullptr;
    // slaughter, production and validity periods (from, to), displays
    std::vector<ui::TDBDateEdit*> DatasEtiquetas;
    // the container's sales invoice and its load
    ui::TGroupBox* gbFaturamento = nullptr;
    // pages
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet *TabSheet1 = nullptr, *TabSheet5 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr,
                  *TabSheet4 = nullptr, *tabShiping = nullptr;
    // "Produtos"
    std::unique_ptr<db::TQuery> Q_ContainerProduto;
    std::unique_ptr<db::TUpdateSQL> Upd_ContainerProduto;
    std::unique_ptr<db::TDataSource> DS_ContainerProduto;
    ui::TcxGridDBBandedTableView* DTVProdutos = nullptr;
    ui::TSpeedButton *b_adiciona = nullptr, *b_exclui = nullptr, *b_altera = nullptr;
    // "Certificados"
    std::unique_ptr<db::TQuery> Q_ContainerCertificado;
    std::unique_ptr<db::TUpdateSQL> Upd_ContainerCertificado;
    std::unique_ptr<db::TDataSource> DS_ContainerCertificado;
    ui::TcxGridDBTableView* DTVCertificado = nullptr;
    ui::TSpeedButton *btnIncluiCertificado = nullptr, *btnExcluiCertificado = nullptr;
    // "Shipping Marks"
    std::unique_ptr<db::TQuery> Q_ShipingMarks;
    std::unique_ptr<db::TUpdateSQL> Upd_ShipingMarks;
    std::unique_ptr<db::TDataSource> DS_ShipingMarks;
    ui::TcxGridDBTableView* DTVShiping = nullptr;
    ui::TSpeedButton *btnIncluiShiping = nullptr, *btnExcluiShiping = nullptr;
    // "Exportação Indireta"
    ui::TDBCheckBox* ckExportacaoIndireta = nullptr;
    ui::TGroupBox* gbNotasReferenciadas = nullptr;
    ui::TDBEdit* edtFornecedor = nullptr;
    ui::TSpeedButton* btnFornecedor = nullptr;
    std::unique_ptr<db::TQuery> Q_ExportIndireta;
    std::unique_ptr<db::TUpdateSQL> Upd_ExportIndireta;
    std::unique_ptr<db::TDataSource> DS_ExportIndireta;
    ui::TcxGridDBTableView* DTVExportIndireta = nullptr;
    ui::TSpeedButton *btnIncluiNota = nullptr, *btnExcluiNota = nullptr;
    std::unique_ptr<db::TQuery> Q_TituloPagar;
    std::unique_ptr<db::TQuery> Q_Consulta_Pedido;

    TF_OrdemVendaExportacaoDetalheContainerProduto* F_OrdemVendaExportacaoDetalheContainerProduto = nullptr;

    // Recomputes the four totals of the current product row (only while it is edited).
    void CalculaTotalProduto();
    // The loading sequence to propose; tipoTransferencia does not change it.
    int SugereSequenciaEmpresa(const std::string& tipoTransferencia, double codigoEmpresa, double idContainer);
    // The current row's sequence, for a new row or one whose company changed.
    void setaSequenciaEmbarque();
    void setaSequenciaEmbarque(db::TDataSet& Produtos);
    // The checks of a product row before its post, on whichever list holds it.
    void ValidaProduto(db::TDataSet& Produtos);
    // The products of the container's remittance note, each posted through the list's rules.
    void CriaProdutosRemessa();
    // Reopens the product list for the container (giving old rows their keys first).
    void AbreProdutos();

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    void rgTipoEstufagemClick(ui::TObject* Sender);
    void rgCambioClick(ui::TObject* Sender);
    void ckExportacaoIndiretaClick(ui::TObject* Sender);
    void b_adicionaClick(ui::TObject* Sender);
    void b_alteraClick(ui::TObject* Sender);
    void b_excluiClick(ui::TObject* Sender);
    void btnIncluiCertificadoClick(ui::TObject* Sender);
    void btnIncluiShipingClick(ui::TObject* Sender);
    void btnIncluiNotaClick(ui::TObject* Sender);
    void btnExcluiNotaClick(ui::TObject* Sender);

private:
    db::TField& Campo(const char* Nome);
    db::TField& Produto(const char* Nome);
    bool ContainerEditando() const;
    // A container still being inserted (or, with edicao, edited) is saved and put back into edit.
    void GravaContainerPendente(bool edicao);
    void AplicaIndireta(bool ligado);
    void AplicaCambio(bool mostrando);
    bool PedidoFaturado();
    void Q_ContainerProdutoAfterInsert();
    void Q_ContainerProdutoAfterPost();
    void Q_ContainerProdutoBeforeDelete();
    void Q_ContainerProdutoAfterDelete();
    bool mostrando_ = false;
};
