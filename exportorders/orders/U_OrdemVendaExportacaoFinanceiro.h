#pragma once
// The order editor's money tabs: "Financeiro" (the discounts and, read-only,
// the linked exchange contracts with the balance still to link, the
// financial summary and the payable titles of contract interest) and
// "Ordens Pagamento" (the payment orders through which the client's money
// came in, the selected one's invoice and contract links and bank
// movements, and the received summary). The editor hosts it: Monta once,
// AbreFinanceiro on the first visit of "Financeiro" for the order shown,
// AbreOrdensPagamento on every visit of "Ordens Pagamento".
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TAbaDescontoOrdemVenda;

class TAbaFinanceiroOrdemVenda {
public:
    TAbaFinanceiroOrdemVenda();
    ~TAbaFinanceiroOrdemVenda();

    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Financeiro, ui::TWinControl& OrdensPagamento);
    void AbreFinanceiro(double IdOrdemVenda);
    void AbreOrdensPagamento(double IdOrdemVenda);
    // The financial summary and the movement totals per history (the editor's show).
    void AbreResumo(double IdOrdemVenda);
    // The account column and the summary panel of "Ordens Pagamento".
    void MostraControleFinanceiro(bool Ativo);

    // A field of the order shown; the footer total of the invoices' sale value
    // (null when it cannot be read); the company's contract mask.
    std::function<rtl::Variant(const char*)> Ordem = [](const char*) { return rtl::Variant(); };
    std::function<rtl::Variant()> TotalVendaInvoices = [] { return rtl::Variant(); };
    std::function<rtl::Variant(const char*)> ParametroExportacao = [](const char*) { return rtl::Variant(); };

    // "Financeiro"
    ui::TGroupBox* gbDescontos = nullptr;
    std::unique_ptr<TAbaDescontoOrdemVenda> AbaDesconto;
    std::unique_ptr<db::TQuery> Q_ContratoCambio, Q_ResumoFinanceiro, Q_TitulosPagarJurosContrato;
    std::unique_ptr<db::TDataSource> DS_ContratoCambio, DS_ResumoFinanceiro, DS_TitulosPagarJurosContrato;
    ui::TcxGridDBTableView *DTVContratoCambio = nullptr, *DTVTitulosPagarJurosContrato = nullptr;
    ui::TLabel* lbSaldoAplicacaoContrato = nullptr;
    // "Ordens Pagamento"
    std::unique_ptr<db::TQuery> Q_OrdensPagamento, qryOPInvoice, qryInvoiceContrato, qryMovimentacaoFinanceira,
        qryResumoFinanceiroHistorico;
    std::unique_ptr<db::TDataSource> DS_OrdensPagamento, dsOPInvoice, dsInvoiceContrato, dsMovimentacaoFinanceira,
        dsResumoFinanceiroHistorico;
    ui::TcxGridDBTableView *DTVOrdensPagamento = nullptr, *DTVOPInvoice = nullptr, *DTVInvoiceContrato = nullptr,
                           *DTVMovimentacaoFinanceira = nullptr, *DTVResumoFinanceiroHistorico = nullptr;
    ui::TPanel* pnlResumoFinanceiroOP = nullptr;
    ui::TLabel *lblAdiantamentos = nullptr, *lblSaldoBalance = nullptr, *lblMovDebito = nullptr, *lblMovCredito = nullptr,
               *lblTotalLiquido = nullptr;

    // Reopens the selected payment order's invoice links, contracts and movements.
    void AbreDetalhesOrdemPagamento();

private:
    double idOrdem_ = 0;
};
