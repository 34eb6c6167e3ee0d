#pragma once
// TF_MovimentoContratoCambio ("Movimento de Contratos de Câmbio"): the list of
// exchange-contract movements, each linking an amount of a contract to an
// invoice as an advance or an application, later liquidated on an output
// invoice. The invoice editor creates it for one operation on one invoice
// and drives it without showing it; the movement is edited in
// TF_MovimentoContratoCambioDetalhe, which the list owns. The list's rules
// check every save and delete.
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtEdits.h"
#include "salesplug/C_EntryGrid5.h"

class TF_MovimentoContratoCambioDetalhe;

// The output invoices of an export invoice: those of the sales orders of its
// containers and of the orders billed again after a return of such an order.
// Columns NOTA_SAIDA, SERIE, DATA_EMISSAO, VALOR_TOTAL, SEQUENCIAL_NOTA_SAIDA,
// CIFRA, SEQUENCIAL_PEDIDO; parameter :ID_INVOICE.
extern const char* const SQL_NOTAS_SAIDA_INVOICE;

// The balance checks of a link (the invoice's financial balance and the
// contract's balance, each null as none) and of its value; each refuses
// with its message.
void VerificaSaldosVinculo(const rtl::Variant& SaldoFinanceiro, const rtl::Variant& SaldoContrato, double Valor);
void VerificaValorVinculo(const rtl::Variant& Valor);

class TF_MovimentoContratoCambio : public TF_EntryGrid5 {
public:
    TF_MovimentoContratoCambio();
    ~TF_MovimentoContratoCambio() override;

    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::TDateEdit* edtDataInicial = nullptr;
    ui::TDateEdit* edtDataFinal = nullptr;
    ui::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
    std::unique_ptr<db::TQuery> Q_Empresa;
    std::unique_ptr<db::TDataSource> DS_Empresa;
    TF_MovimentoContratoCambioDetalhe* F_MovimentoContratoCambioDetalhe = nullptr;

    // the list works for one invoice
    bool CadastroInvoice = false;
    std::string OperacaoContrato = "C";
    double vId_Invoice = 0;
    bool vAdiantamentoInvoice = false;
    bool vPermitirLiquidar = false;

    // The list's company (the combo's current row; 0 = every company).
    double Empresa() const;
    // Restricts the movements to an invoice and to one movement (null: none); bound, never pasted.
    void RestringeInvoice(const rtl::Variant& IdInvoice);
    void RestringeMovimento(const rtl::Variant& IdMovimento);
    // Reopens the movements of the company (its parameter) and the period.
    void Abre(double CodigoEmpresa, rtl::TDateTime Inicio, rtl::TDateTime Fim);

    void B_NovoClick(ui::TObject* Sender);
    void B_AlteraClick(ui::TObject* Sender);
    void B_ExcluiClick(ui::TObject* Sender);
    void B_LocalizaClick(ui::TObject* Sender);
    void InverterCamposInvoiceContratoCambio();

    void MainTableAfterInsert(db::TDataSet& DataSet);
    void MainTableBeforePost(db::TDataSet& DataSet);
    void MainTableBeforeDelete(db::TDataSet& DataSet);

    // The output invoice of the invoice by its number: fills SEQUENCIAL_NOTA_SAIDA
    // and DESC_NOTA_SAIDA; false (nothing set) when the invoice has none of that number.
    bool LocalizaNotaSaida(db::TDataSet& DataSet);
};
