#pragma once
// TF_OrdemVendaLocalizaInvoice ("Localizar Invoice"): the advanced search of
// the export order list. It lists the orders, invoices or containers of the
// list's company and situation with their descriptive columns, moves to the
// first row whose chosen column starts with the typed text, and closes with
// Yes on the chosen row and the screen to open. The screen chosen last is kept
// per user.
#include <memory>
#include <string>

#include "common/forms/C_Form5.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacao;

// Statements of the three origins (:codigo_empresa, :Situacao).
extern const char* const SQL_Q_ORDEM_VENDA_LOCALIZA;
extern const char* const SQL_Q_INVOICE_LOCALIZA;
extern const char* const SQL_Q_CONTAINER_LOCALIZA;

class TF_OrdemVendaLocalizaInvoice : public TF_Single_Form5 {
public:
    explicit TF_OrdemVendaLocalizaInvoice(TF_OrdemVendaExportacao& Lista);
    ~TF_OrdemVendaLocalizaInvoice() override;

    TF_OrdemVendaExportacao& Lista;

    ui::TComboBox* cbOrigem = nullptr;  // "Origem"
    ui::TComboBox* cbCampo = nullptr;   // "Campo"
    ui::TEdit* edtConteudo = nullptr;   // "Conteúdo"
    ui::TcxGridDBTableView* DbtvPesquisa = nullptr;
    ui::TComboBox* cbAcao = nullptr;    // "Abrir Tela"
    ui::TSpeedButton* B_Confirma = nullptr;
    ui::TSpeedButton* B_Localiza = nullptr;

    // the statements of the three origins; Q_Pesquisa runs a copy of one
    std::unique_ptr<db::TQuery> Q_OrdemVenda, Q_Invoice, Q_Container;
    std::unique_ptr<db::TQuery> Q_Pesquisa;
    std::unique_ptr<db::TDataSource> DS_Pesquisa;

    std::string vOrigemVelha, vOrigemNova;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
    void B_ConfirmaClick(ui::TObject* Sender);
    void B_LocalizaClick(ui::TObject* Sender);
    void B_SairClick(ui::TObject* Sender) override;
    void CarregaResultado();

    // The registry key and value of the preference.
    static const char* const ChavePreferencia;
    static const char* const ValorPreferencia;
};

extern TF_OrdemVendaLocalizaInvoice* F_OrdemVendaLocalizaInvoice;
