#pragma once
// TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao ("Detalhe Invoice
// Despesas Previsão"): the editor of one forecast expense of the invoice, on
// the current row of the page's Q_DespesasPrevisao. The account is one of
// the company's (or its head office's) active accounts without sub-accounts.
#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TPaginaDespesasInvoice;

class TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao(TPaginaDespesasInvoice& Pagina);
    ~TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao() override;

    TPaginaDespesasInvoice& Pagina;

    ui::TLabel* lblEmpresa = nullptr;
    ui::TDBText* txtRazaoSocial = nullptr;
    ui::TDBDateEdit* edtDataPrevisao = nullptr;
    ui::TDBEdit* edtConta = nullptr;
    ui::TSpeedButton* btnContaContabil = nullptr;
    ui::TDBText* txtDescricaoConta = nullptr;
    ui::TDBEdit* edtValor = nullptr;

    // Read-only viewing (OSGT integration without invoice permission).
    void SomenteLeitura();
    void edtContaExit(ui::TObject* Sender);
    void btnContaContabilClick(ui::TObject* Sender);
    void FormShow(ui::TObject* Sender) override;
};
