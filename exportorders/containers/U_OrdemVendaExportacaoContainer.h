#pragma once
// The containers of an export order's invoices and their products: the rules
// of a container row and of a container product row (one set, whichever
// screen posts them), and the container level of the order editor's invoice
// grid (Q_Container written at once, the released containers' products).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheContainer;

// ---- rules over the database ----

// The loading sequence to propose for a company's product in a container:
// the sequence the company already has there (the first of its distinct
// values), else the container's highest sequence (null as 0) plus one.
int SugereSequenciaEmpresa(db::Connection& c, double codigoEmpresa, double idContainer);

// True when the order has an item of the product whose `campo` equals the
// value at the column's five decimals. `campo` is "valor_unitario" or
// "valor_unitario_fob" (any case); any other name is refused.
bool VerificaValorCampoOVItem(db::Connection& c, const std::string& codProduto, const std::string& campo,
                              const rtl::Variant& valor, double idOV);

// Gives every product row of the container without key a key from
// SQ_CONTAINER_PRODUTO (one per container, company, product and shipping
// place) and hangs the shipping criteria of that product and company on it,
// in its own transaction. Returns the keys given.
int AtribuiChavesContainerProduto(db::Connection& c, double idContainer);

// The four totals of a product row, unrounded: q is the ordered quantity
// while nothing was stuffed, else the stuffed weight ('P') or units.
struct TotaisProdutoContainer {
    double total = 0, totalTransferencia = 0, totalFob = 0, totalFobTransferencia = 0;
};
TotaisProdutoContainer CalculaTotaisProdutoContainer(const rtl::Variant& quantidade, const rtl::Variant& quantidadeExpedido,
                                                     const rtl::Variant& pesoExpedido, const std::string& tipoUnidade,
                                                     double valor, double valorFob, double desconto, bool baseFob);

// Statements of the container row and of its products.
extern const char* const SQL_Q_CONTAINER;           // :id_ordem_venda
extern const char* const SQL_Q_CONTAINER_PRODUTO;   // the container editor's list, :id_container
extern const char* const SQL_Q_PRODUTO_LIBERADO;    // the order editor's list, :id_ordem_venda
// Upd_Container / Upd_ContainerProduto (update and delete by the old key;
// deleting a container deletes its products, certificates, marks,
// incoming-invoice links and criteria in the same statement).
void MontaUpdContainer(db::TUpdateSQL& u);
void MontaUpdContainerProduto(db::TUpdateSQL& u);
// The same for the released containers' list, whose stuffed figures are net of
// the other companies' ones.
void MontaUpdProdutoLiberado(db::TUpdateSQL& u);

// Writes the cached change of a row at once: in its own transaction, or inside
// the caller's open one (an editor's save), whose commit then keeps it.
void GravaContainerJa(db::TQuery& dados);

// ---- the container level of the order editor ----

class TContainersOrdemVenda {
public:
    TContainersOrdemVenda();
    ~TContainersOrdemVenda();

    // Places the container and product levels under the invoice level and
    // creates the container editor; Editor owns the controls.
    void Monta(ui::TCustomForm& Editor, ui::TcxGrid& Grid, ui::TcxGridLevel& NivelInvoice);
    // The order shown: reopens the containers and the released products.
    void Abre(double IdOrdemVenda);

    // What the order editor provides.
    std::function<bool()> OrdemEditando = [] { return false; };
    std::function<void()> GravaOrdemVenda = [] {};
    std::function<rtl::Variant()> IdInvoice = [] { return rtl::Variant(); };
    // The current invoice's transport mode ('M', 'A', 'R'), as it stands in the editor.
    std::function<rtl::Variant()> ModoTransporte = [] { return rtl::Variant(); };
    std::function<void()> RecalculaTotalInvoice = [] {};
    std::function<void(db::TDataSet&)> ValidaCambio = [](db::TDataSet&) {};
    // A column of the company's export parameters; Empty when the company has none.
    std::function<rtl::Variant(const char* Coluna)> ParametroExportacao = [](const char*) { return rtl::Variant(); };
    bool ParametroLigado(const char* Coluna) const;
    // The tab's add and delete buttons, as the current container allows them.
    std::function<void(bool Adiciona, bool Exclui)> HabilitaBotoes = [](bool, bool) {};

    std::unique_ptr<db::TQuery> Q_Container;
    std::unique_ptr<db::TUpdateSQL> Upd_Container;
    std::unique_ptr<db::TDataSource> DS_Container;
    std::unique_ptr<db::TQuery> Q_ContainerProduto;
    std::unique_ptr<db::TUpdateSQL> Upd_ContainerProduto;
    std::unique_ptr<db::TDataSource> DS_ContainerProduto;
    ui::TcxGridDBTableView* DTVContainer = nullptr;
    ui::TcxGridDBTableView* DTVContainerProduto = nullptr;
    ui::TcxGrid* cxGrid1 = nullptr;
    // the container editor, owned by the order editor
    TF_OrdemVendaExportacaoDetalheContainer* F_OrdemVendaExportacaoDetalheContainer = nullptr;

    double IdOrdemVenda = 0;

    // The order item's type and values copied into the current product row.
    void BuscaDadosProduto();
    // Creates the container's products from its remittance note (through the
    // container editor's list, whose rules run for each row).
    void BuscaDadosProdutoNFRemessa();
    // The locks of the grid levels for the current container.
    void AplicaTravas();
    // The container's products in the database.
    int QuantidadeProdutos();
    bool ProdutoEhFocado() const;
    // What the container list runs after each scroll: the locks and the release buttons.
    void ContainerAfterScroll();

    // ---- the container level's commands: release, move and copy ----
    // The release, move and copy buttons on the tab, the release glyphs, their
    // entries in the grid's menu and the move and copy dialogs.
    void MontaComandos(ui::TCustomForm& Editor, ui::TWinControl& Aba, ui::TPopupMenu& Menu);
    // the order editor's invoice list (the move reopens it, the copy recomputes its totals)
    db::TQuery* Q_Invoice = nullptr;
    void ReabreInvoices();
    ui::TSpeedButton* b_MoverContainer = nullptr;
    ui::TSpeedButton* b_CopiarContainer = nullptr;
    ui::TMenuItem* MoverContainer1 = nullptr;
    ui::TMenuItem* CopiarContainer1 = nullptr;
    ui::TSpeedButton* b_LiberarExpedicao = nullptr;
    ui::TSpeedButton* b_LiberarFaturamento = nullptr;
    ui::TImage *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr;
    ui::TMenuItem* LiberarExpedicao1 = nullptr;
    ui::TMenuItem* LiberarFaturamento1 = nullptr;
    // The container row that took the focus last (its key).
    rtl::Variant RecordContainer;
    void setaBotaoLiberarExpedicao(const rtl::Variant& vTipoEstufagem, const rtl::Variant& vIniciouExpedicao,
                                   const rtl::Variant& vSequencialPedido, const rtl::Variant& vNumeroNota);
    void b_LiberarExpedicaoClick(ui::TObject* Sender);
    void b_LiberarFaturamentoClick(ui::TObject* Sender);
    // The order row being edited (not inserted) is saved and put back into edit.
    std::function<void()> GravaOrdemEditada = [] {};
    std::function<void()> HabilitaMoeda = [] {};
    // Reopens the containers and the products, back on the container of that key.
    void ReabreContainers(const rtl::Variant& IdContainer);

private:
    void LiberaOuDesfaz(const char* Bloco, const std::vector<rtl::Variant>& Parametros);
    void DesfazNaLinha();
    void Q_ContainerBeforeInsert();
    void Q_ContainerAfterInsert();
    void Q_ContainerBeforePost();
    void Q_ContainerAfterPost();
    void Q_ContainerBeforeDelete();
    void Q_ContainerAfterDelete();
    void Q_ContainerAfterOpen();
    ui::TCustomForm* editor_ = nullptr;
};
