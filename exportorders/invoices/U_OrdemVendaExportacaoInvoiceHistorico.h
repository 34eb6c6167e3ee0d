#pragma once
// The pages "Envio de Documentos", "Histórico" and "Pedidos Gerados" of the
// invoice editor: the courier dispatches of the invoice's documents to the
// bank (written at each post and delete), the invoice's status history, kept
// through the history editor, and the sales orders generated for the
// invoice's containers (read only). The invoice's status is its latest
// entry's: each save or delete of an entry writes it in the same transaction.
#include <functional>
#include <memory>

#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TPaginaHistoricoInvoice {
public:
    TPaginaHistoricoInvoice();
    ~TPaginaHistoricoInvoice();

    // Places the dispatch grid on EnvioDocumentos and the history on Historico;
    // DS_Invoice shows the invoice's document dates.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& EnvioDocumentos, ui::TWinControl& Historico,
               db::TDataSource& DS_Invoice);
    // The generated orders' grid on PedidosGerados.
    void MontaPedidosGerados(ui::TCustomForm& Editor, ui::TWinControl& PedidosGerados);
    void AbreEnvioBanco();
    void AbreHistorico();
    // Opened for the invoice when not open yet; closed with the editor.
    void AbrePedidosGerados();
    void FechaPedidosGerados();

    // What the invoice editor provides: the invoice's key, an export
    // parameter, the save of an edited invoice (put back in edit), its close
    // and the re-read of the invoice's status.
    std::function<rtl::Variant()> IdInvoice = [] { return rtl::Variant(); };
    std::function<rtl::Variant(const char*)> ParametroExportacao = [](const char*) { return rtl::Variant(); };
    std::function<void()> GravaInvoice = [] {};
    std::function<void()> FechaEditor = [] {};
    std::function<void()> AtualizaSituacaoInvoice = [] {};

    std::unique_ptr<db::TQuery> Q_InvoiceEnvioBanco, Q_OrdemVendaHistorico, Q_PedidosGerados;
    std::unique_ptr<db::TUpdateSQL> UPD_InvoiceEnvioBanco, UPD_OrdemVendaHistorico;
    std::unique_ptr<db::TDataSource> DS_InvoiceEnvioBanco, DS_OrdemVendaHistorico, DS_PedidosGerados;
    ui::TcxGridDBBandedTableView* DBTVPedidosGerados = nullptr;
    ui::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
    ui::TSpeedButton *b_adiciona = nullptr, *b_exclui = nullptr;
    ui::TcxGridDBTableView* DBTVHistoricoInvoice = nullptr;
    ui::TSpeedButton *b_Add_Documento = nullptr, *b_mod_Documento = nullptr, *b_exl_Documento = nullptr;
    ui::TPopupMenu* PopHistorico = nullptr;

    void b_adicionaClick(ui::TObject* Sender);
    void b_excluiClick(ui::TObject* Sender);
    // The three history buttons' handler (the grid's double click acts as "Altera Item").
    void b_HistoricoClick(ui::TObject* Sender);
    // The invoice's status from its latest entry (greatest DATA, then key), in the caller's transaction.
    void GravaSituacaoInvoice();

private:
    ui::TCustomForm* editor_ = nullptr;
};
