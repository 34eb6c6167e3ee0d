/*
 * Declares a form whose bound controls edit the current history row of a page that it refers to
 * but does not own.
 */
#pragma once
// TF_OrdemVendaExportacaoDetalheInvoiceHistorico ("Histórico"): the editor of
// one status entry of the invoice.
#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TPaginaHistoricoInvoice;

class TF_OrdemVendaExportacaoDetalheInvoiceHistorico : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheInvoiceHistorico(TPaginaHistoricoInvoice& Pagina);
    ~TF_OrdemVendaExportacaoDetalheInvoiceHistorico() override;

    // The page must outlive this form: the destructor still reaches through this reference to its
    // Q_OrdemVendaHistorico.
    TPaginaHistoricoInvoice& Pagina;
    ui::TDBDateEdit* edtData = nullptr;
    ui::TDBEdit* dbSituacao = nullptr;
    ui::TSpeedButton* btnSituacao = nullptr;
    ui::TDBText* txtDescricaoSituacao = nullptr;
    ui::TDBMemo* mmDescricao = nullptr;

    void SomenteLeitura();
    void dbSituacaoExit(ui::TObject* Sender);
    void btnSituacaoClick(ui::TObject* Sender);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
};
