#pragma once
// TF_OrdemCompraDireta: the direct purchase orders of one company and
// emission period, or of one export order, on the sales library's second
// connection. Its MainTable is the order record the editor works on in
// place; numbering, defaults and header checks are its dataset events.
#include <memory>
#include <string>

#include "platform/db/FireDAC.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "salesplug/C_EntryGridXE.h"

class TF_OrdemCompraDiretaDetalhe;

class TF_OrdemCompraDireta : public TCF_EntryGridXE {
public:
    // Leaves the second connection as it finds it.
    TF_OrdemCompraDireta();
    // Opens the second connection with the host session's values (the
    // password stays in memory only) and frees it with the list.
    TF_OrdemCompraDireta(const std::string& AServerName, const std::string& AUserName, const std::string& APassword,
                         const std::string& ADefaultCompany);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    std::string OrigemOrdemCompra = "C";
    double IdOrdemVenda = 0;
    double vCodEmpresa = 0;
    bool destroyGlobalLibrary = false;

    std::unique_ptr<db::TFDQuery> Q_Parametros;
    ui::TDBLookupComboBox* cbxEmpresa = nullptr;
    ui::TDateEdit* edtDataInicial = nullptr;
    ui::TDateEdit* edtDataFinal = nullptr;
    ui::TDBGrid* grdOrdemCompra = nullptr;
    ui::TSpeedButton* btnSelecionarTodos = nullptr;
    ui::TSpeedButton* btnDesmarcarTodos = nullptr;
    ui::TSpeedButton* btnInverterSelecao = nullptr;
    ui::TSpeedButton* btnEnviarOC = nullptr;

    bool possuiItens(double numeroOrdemCompra, double anoOrdemCompra);
    bool ExisteOrdemCompra(double ano, double numero);
    void SelecionaTodos(bool selecao);
    void InverterSelecao();
    int QuantidadeSelecionada();
    void GravaSelecaoClausulaIn();
    // The user ticking or unticking the current row's mark: a tick is checked
    // first and refused with the failing check's message.
    void MarcaLinha(bool marcar);

    void FormShow(ui::TObject* Sender);
    void btnLocalizaClick(ui::TObject* Sender);
    void btnNovoClick(ui::TObject* Sender);
    void btnAlteraClick(ui::TObject* Sender);
    void btnExcluiClick(ui::TObject* Sender);
    void btnEnviarOCClick(ui::TObject* Sender);
    void MainTableAfterOpen(db::TDataSet& DataSet);
    void MainTableAfterInsert(db::TDataSet& DataSet);
    void MainTableBeforePost(db::TDataSet& DataSet);
    // The selected company's row of qryEmpresa (false when none is selected).
    bool EmpresaSelecionada();

private:
    void Monta();
    // Empty when the row may be marked, else the refusal's text.
    std::string MotivoNaoSeleciona();
};

extern TF_OrdemCompraDireta* F_OrdemCompraDireta;
