#pragma once
// Documents of any kind attached to an export order: the "Documentos
// Anexos" tab of the order editor (TAbaDocsAnexosOrdemVenda) and the editor
// of one document (TF_OrdemVendaExportacaoDetalheDocsAnexos). A document's
// row and its bytes are written in one transaction; its file is chosen only
// for a new row.
#include <functional>
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheDocsAnexos : public TF_DetailGrid5 {
public:
    TF_OrdemVendaExportacaoDetalheDocsAnexos();
    ~TF_OrdemVendaExportacaoDetalheDocsAnexos() override;

    ui::TDBEdit* dbeNomeArquivo = nullptr;
    ui::TDBMemo* dbmObservacao = nullptr;
    ui::TSpeedButton* btnAnexarDocumento = nullptr;
    ui::TOpenDialog* OpenDialog1 = nullptr;
    std::unique_ptr<db::TQuery> qryInserirAnexo;

    void Liga(db::TDataSource* Fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void btnAnexarDocumentoClick(ui::TObject* Sender);

private:
    // bytes of the chosen file, written with the row
    std::unique_ptr<rtl::Blob> anexoPendente_;
};

class TAbaDocsAnexosOrdemVenda {
public:
    TAbaDocsAnexosOrdemVenda();
    ~TAbaDocsAnexosOrdemVenda();

    // Places the grid and the buttons on the tab; Editor owns them and the document editor.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    // The order shown: reopens its documents.
    void Abre(double IdOrdemVenda);

    // What the order editor provides: the order is not stored yet, and its save (save, then edit again).
    std::function<bool()> OrdemInserindo = [] { return false; };
    std::function<void()> GravaOrdemVenda = [] {};

    std::unique_ptr<db::TQuery> qryDocsAnexos;
    std::unique_ptr<db::TUpdateSQL> updDocsAnexos;
    std::unique_ptr<db::TDataSource> dsDocsAnexos;
    ui::TcxGridDBTableView* grdDocsAnexosDBTableView1 = nullptr;
    ui::TSpeedButton* btnAdicionarDoc = nullptr;
    ui::TSpeedButton* btnAlterarDoc = nullptr;
    ui::TSpeedButton* btnExcluirDoc = nullptr;
    TF_OrdemVendaExportacaoDetalheDocsAnexos* F_OrdemVendaExportacaoDetalheDocsAnexos = nullptr;
    double IdOrdemVenda = 0;

    void btnAdicionarDocClick(ui::TObject* Sender);
    void btnAlterarDocClick(ui::TObject* Sender);
    void btnExcluirDocClick(ui::TObject* Sender);
    // One click on the file name opens a copy of the document.
    void AbreDocumento();

private:
    void Reabre();
    ui::TCustomForm* editor_ = nullptr;
};
