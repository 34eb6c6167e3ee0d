#pragma once
// The "Produtos" tab of the export order editor: the order's items in the
// grid DTVProduto over Q_Produto (each posted or deleted row written at
// once), the line total, the produced-quantity check and the advance amount
// of the order's export payment form. The editor hosts it: Monta once, Abre
// for the order shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheProduto;
class TF_OrdemVendaExportacaoCopia;

// Writes the cached change of a row just posted or deleted at once, not with
// the order's save; false (nothing done) inside a transaction of the caller,
// which then writes the change and commits it with the rest of its work.
bool GravaJa(db::TQuery& Dados);

// A label or product picture: the extension exactly as the file dialogs offer
// it (".bmp", ".jpg", ".BMP", ".JPG"; mixed case refused).
bool ExtensaoImagemValida(const std::string& Arquivo);

class TAbaProdutoOrdemVenda {
public:
    TAbaProdutoOrdemVenda();
    ~TAbaProdutoOrdemVenda();

    // Places the grid, the advance label and the commands on the tab; Editor owns them.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    // The order shown: reopens the unit list and the items.
    void Abre(double IdOrdemVenda);
    // FOB basis: FOB and freight columns shown, sale unit value computed.
    void AplicaBaseFOB(bool Utiliza);

    // What the editor provides: the order record is not stored yet; is being
    // edited or inserted; its save (save, then edit again); its proforma.
    std::function<bool()> OrdemInserindo = [] { return false; };
    std::function<bool()> OrdemEditando = [] { return false; };
    std::function<void()> GravaOrdemVenda = [] {};
    std::function<rtl::Variant()> ProformaOrdem = [] { return rtl::Variant(); };
    // A column of the company's export parameters; Empty when the company has none.
    std::function<rtl::Variant(const char* Coluna)> ParametroExportacao = [](const char*) { return rtl::Variant(); };

    std::unique_ptr<db::TClientDataSet> Q_LookupProduto;
    std::unique_ptr<db::TDataSource> DS_LookupProduto;
    std::unique_ptr<db::TQuery> Q_Produto;
    std::unique_ptr<db::TUpdateSQL> UPD_Produto;
    std::unique_ptr<db::TDataSource> DS_Produto;
    ui::TcxGridDBTableView* DTVProduto = nullptr;
    ui::TLabel* lblAdiantamento = nullptr;
    ui::TDBText* dbAdiantamento = nullptr;
    ui::TSpeedButton* b_AdicionaProduto = nullptr;
    ui::TSpeedButton* SpeedButton8 = nullptr;
    ui::TSpeedButton* b_ExcluiProduto = nullptr;
    ui::TSpeedButton* btnCopiar = nullptr;
    ui::TPopupMenu* PopupMenuProduto = nullptr;
    ui::TMenuItem* Adiciona2 = nullptr;
    ui::TMenuItem* Modifica2 = nullptr;
    ui::TMenuItem* Exclui2 = nullptr;
    // product images of the order (group "Anexos")
    std::unique_ptr<db::TQuery> Q_Anexos;
    std::unique_ptr<db::TUpdateSQL> UPD_Anexos;
    std::unique_ptr<db::TDataSource> DS_Anexos;
    std::unique_ptr<db::TQuery> Q_LocalizaAnexo;
    ui::TGroupBox* gbAnexos = nullptr;
    ui::TcxGridDBTableView* cxGrid5DBTableView1 = nullptr;
    ui::TSpeedButton* SpeedButton5 = nullptr;  // "Visualizar o Anexo"
    ui::TSpeedButton* SpeedButton6 = nullptr;  // "Inclui Anexo"
    ui::TSpeedButton* SpeedButton7 = nullptr;  // "Exclui Anexo"
    ui::TOpenDialog* OpenDialogAnexo = nullptr;
    // the item editor and the copy dialog, owned by the order editor
    TF_OrdemVendaExportacaoDetalheProduto* F_OrdemVendaExportacaoDetalheProduto = nullptr;
    TF_OrdemVendaExportacaoCopia* F_OrdemVendaExportacaoCopia = nullptr;

    double IdOrdemVenda = 0;
    bool UtilizaValorBaseFOB = false;

    // Recomputes the current item (sale unit value on the FOB basis, line total); only while it is edited.
    void CalculaTotalProdutoOrdem();
    // Refuses (and undoes) a stored item's quantity below what was already produced for it.
    void VerificaQuantidadeProduzida();

    void b_AdicionaProdutoClick(ui::TObject* Sender);
    void SpeedButton8Click(ui::TObject* Sender);
    void b_ExcluiProdutoClick(ui::TObject* Sender);
    void btnCopiarClick(ui::TObject* Sender);
    void SpeedButton5Click(ui::TObject* Sender);
    void SpeedButton6Click(ui::TObject* Sender);
    void SpeedButton7Click(ui::TObject* Sender);
    // The file button of "Nome Arquivo": the image's name and bytes written with its row.
    void CarregaImagem(ui::TObject* Sender);
    void PesquisaProduto(ui::TObject* Sender);

    static const char* const SqlProduto;

private:
    void Q_ProdutoBeforeInsert(db::TDataSet& DataSet);
    void Q_ProdutoAfterInsert(db::TDataSet& DataSet);
    void Q_ProdutoBeforePost(db::TDataSet& DataSet);
    void Q_ProdutoAfterOpen(db::TDataSet& DataSet);
    bool EmEdicao() const;
    ui::TCustomForm* editor_ = nullptr;
};
