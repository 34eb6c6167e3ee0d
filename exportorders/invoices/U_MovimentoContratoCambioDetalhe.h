#pragma once
// TF_MovimentoContratoCambioDetalhe ("Detalhes Movimento de Contratos de
// Câmbio"): the editor of one exchange-contract movement of the list's
// MainTable. It shows the balances that bound the amount and fills the
// amount from them, records the liquidation (date, output invoice, rate) and
// undoes it. The list's rules check the save.
#include <memory>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_MovimentoContratoCambio;

class TF_MovimentoContratoCambioDetalhe : public TF_DetailGrid5 {
public:
    explicit TF_MovimentoContratoCambioDetalhe(TF_MovimentoContratoCambio& Lista);
    ~TF_MovimentoContratoCambioDetalhe() override;

    TF_MovimentoContratoCambio& Lista;

    // top panel
    ui::TDBText* txtCodigo = nullptr;
    ui::TLabel* lblEmpresa = nullptr;
    ui::TLabel* lblContrato = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;
    ui::TDBText* txtNumeroContrato = nullptr;
    ui::TLabel* lblSaldoContrato = nullptr;
    ui::TDBText* txtSaldoContrato = nullptr;
    ui::TLabel* lblInvoice = nullptr;
    ui::TDBEdit* DBEdit2 = nullptr;
    ui::TSpeedButton* SpeedButton2 = nullptr;
    ui::TDBText* txtNumeroInvoice = nullptr;
    ui::TLabel* lblSaldoInvoice = nullptr;
    ui::TDBText* txtSaldoInvoice = nullptr;
    ui::TPanel* pnlTop2 = nullptr;
    ui::TDBText* txtEmpresaInvoice = nullptr;
    // lower panel
    ui::TDBDateEdit* cxDBDateEdit1 = nullptr;
    ui::TDBEdit* edtNotaFiscal = nullptr;
    ui::TSpeedButton* btnNotaFiscal = nullptr;
    ui::TDBText* txtDescNotaSaida = nullptr;
    ui::TDBDateEdit* cxDBDateEdit2 = nullptr;
    ui::TDBEdit* edtCotacao = nullptr;
    ui::TLabel* lblValor = nullptr;
    ui::TDBEdit* DBEdit3 = nullptr;
    ui::TDBCheckBox* chkAdiantamento = nullptr;
    ui::TSpeedButton* B_DesfazLiquidacao = nullptr;

    std::unique_ptr<db::TQuery> Q_Parametro;
    std::unique_ptr<db::TQuery> Q_Total;
    std::unique_ptr<db::TDataSource> DS_Total;
    std::unique_ptr<db::TQuery> Q_Invoice;
    std::unique_ptr<db::TQuery> Q_Cotacao;

    // the liquidation date when the editor was shown or the field last entered (0: none)
    rtl::TDateTime oldDataLiquidacao = 0;
    rtl::TDateTime newDataLiquidacao = 0;
    // the contract's currency index, set by the last contract exit
    double codigo_indice = 0;

    // Reopens the balances of the movement, invoice, link date and contract.
    void AbreTotal();
    void DesfazLiquidacao();

    void FormShow(ui::TObject* Sender) override;
    void DBEdit1Exit(ui::TObject* Sender);
    void DBEdit2Exit(ui::TObject* Sender);
    void edtNotaFiscalExit(ui::TObject* Sender);
    void cxDBDateEdit2Enter(ui::TObject* Sender);
    void cxDBDateEdit2Exit(ui::TObject* Sender);
    void SpeedButton1Click(ui::TObject* Sender);
    void btnNotaFiscalClick(ui::TObject* Sender);

private:
    db::TDataSet& Mov();
    db::TField& Campo(const char* Nome);
    bool Novo();
    bool Parametro(const char* Coluna);
    void LegendaValor(const std::string& Cifra);
    void VisibilidadeEmpresaInvoice();
    // VALOR of a new movement without one takes the smaller of two positive balances.
    void PreencheValor(const char* SaldoInvoice);
    void Edita(ui::TDBEdit* Edit, bool Editavel);
};
