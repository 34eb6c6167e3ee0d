#pragma once
// "Identificação de Crédito por Título / Cheque": one open title (or one open
// pre-dated cheque) paid by several undefined credits. The upper half picks
// the title or cheque and sums it up (fine, interest, discounts through the
// value rule's proposal); the lower half picks the credits (key list 1, key
// list 2 for a removal) and the amount taken from each; "&Grava" confirms
// through ConfirmacaoIdentificacao. Opened by the credit list, whose company
// governs the parameters, the cheque look-up and the ledger accounts.
#include <memory>
#include <string>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Identificacao_Credito_Por_Titulo_Detalhe;
class TF_Identificacao_Credito_Por_Cheque_Detalhe;

class TF_Identificacao_Credito_Por_Titulo : public TF_Single_Form {
public:
    TF_Identificacao_Credito_Por_Titulo();
    ~TF_Identificacao_Credito_Por_Titulo() override;

    // Credit half.
    ui::TDBLookupComboBox* DBLookupComboBox2 = nullptr;
    ui::TEdit* Edit1 = nullptr;  // bank account number
    ui::TSpeedButton* b_conta = nullptr;
    ui::TLabel* Label21 = nullptr;  // account name
    ui::TLabel* Label25 = nullptr;  // bank code
    ui::TLabel* Label26 = nullptr;  // bank name
    ui::TLabel* Label24 = nullptr;  // agency code
    ui::TLabel* Label27 = nullptr;  // agency name
    ui::TDateEdit* RaruzoDateTimeEdit3 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit4 = nullptr;
    ui::TSpeedButton* b_executa = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;  // available credits
    ui::TDBGrid* DBGrid2 = nullptr;  // chosen credits
    ui::TSpeedButton* btnAdiciona = nullptr;
    ui::TSpeedButton* btnRemove = nullptr;
    ui::TSpeedButton* SpeedButton3 = nullptr;  // "&Grava"
    ui::TLabel* lblTotalCreditos = nullptr;

    // Title and cheque pages.
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabSheet1 = nullptr;  // "Título"
    ui::TTabSheet* TabSheet2 = nullptr;  // "Cheque"
    ui::TComboBox* ComboBox1 = nullptr;
    ui::TEdit* edPesquisa = nullptr;
    ui::TSpeedButton* b_titulos = nullptr;
    ui::TSpeedButton* b_baixar = nullptr;
    ui::TSpeedButton* b_baixardetalhe = nullptr;
    ui::TLabel *lblTitulo = nullptr, *lblVencimento = nullptr, *lblValorAberto = nullptr, *lblValorBruto = nullptr,
               *lblAcrescimo = nullptr, *lblDesconto = nullptr, *lblValorLiquido = nullptr;
    ui::TComboBox* ComboBox2 = nullptr;
    ui::TEdit* ePesqCheque = nullptr;
    ui::TEdit* edBanco = nullptr;
    ui::TEdit* edAgencia = nullptr;
    ui::TEdit* edConta = nullptr;
    ui::TLabel *lblBanco = nullptr, *lblAgencia = nullptr, *lblConta = nullptr;
    ui::TSpeedButton* b_Cheque = nullptr;
    ui::TSpeedButton* b_baixarCh = nullptr;
    ui::TSpeedButton* b_baixardetalheCh = nullptr;
    ui::TLabel *lblNumeroCheque = nullptr, *lblVencimentoCh = nullptr, *lblVrAbertoCh = nullptr,
               *lblVrBrutoCh = nullptr, *lblVrAcrescimoCh = nullptr, *lblVrDescontoCh = nullptr,
               *lblVrLiquidoCh = nullptr;

    std::unique_ptr<db::TQuery> Q_Empresa, qryCreditoIndefinido, qryCredito, Q_Titulo, Q_Cheque_Selecionado,
        Q_ValidaConta;
    std::unique_ptr<db::TDataSource> DS_Empresa, dsCreditoIndefinido, dsCredito, DS_Titulo, DS_Cheque;

    TF_Identificacao_Credito_Por_Titulo_Detalhe* F_Identificacao_Credito_Por_Titulo_Detalhe = nullptr;
    TF_Identificacao_Credito_Por_Cheque_Detalhe* F_Identificacao_Credito_Por_Cheque_Detalhe = nullptr;

    // The summary of the chosen title or cheque (during a confirmation: the
    // current credit's share).
    rtl::TDateTime FData_Base = 0;
    std::string numero_titulo, codigo_especie;
    rtl::TDateTime vencimento = 0, datadia = 0;
    double sequencial_conta_corrente = 0;  // 0 every account, -1 a number that matches none
    double valor = 0, valor_aberto = 0, valorabertodia = 0, valor_bruto = 0, valor_liquido = 0;
    double acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
    double conta_acrescimo1 = 0, conta_acrescimo2 = 0, conta_desconto1 = 0, conta_desconto2 = 0;
    double valor_liquido_titulo = 0, valor_liquido_cheque = 0;
    double titulo_selecionado = 0, cheque_selecionado = 0;
    // The cheque dialog's default account numbers (the company's parameters).
    double conta_padrao_ca1 = 0, conta_padrao_ca2 = 0, conta_padrao_cd1 = 0, conta_padrao_cd2 = 0;
    std::string sql_credito_indefinido;

    rtl::TDateTime Data_Base() const { return FData_Base; }
    void SetData_Base(rtl::TDateTime d) { FData_Base = d; }

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormDestroy(ui::TObject* Sender) override;

    void Edit1Exit();
    void b_contaClick();
    void b_executaClick();
    void btnAdicionaClick();
    void btnRemoveClick();
    void SpeedButton3Click();
    void AtualizaDadosTitulo();
    void AtualizaDadosCheque();
    void AtualizaDataCredito(double IdCredito);
    void LimpaCampos();

    void edPesquisaExit();
    void b_baixarClick();
    void b_titulosClick();
    void b_baixardetalheClick();
    void PageControl1Change();
    void ComboBox2Change();
    void ePesqChequeExit();
    void b_ChequeClick();
    void b_baixardetalheChClick();

    void Q_TituloBeforePost(db::TDataSet& DataSet);
    void Q_Cheque_SelecionadoBeforePost(db::TDataSet& DataSet);
    // The account keys of a line from its account numbers; a number of an
    // account with sub-accounts is refused.
    void ValidaContasLinha(db::TDataSet& Linha);
    // What a line dialog confirmed becomes the summary: gross, net (the
    // title's or the cheque's), additions, discounts and account keys.
    void TomaValoresLinha(db::TDataSet& Linha, bool Cheque);

private:
    void LocalizaTitulo();
    void LocalizaCheque();
    void TotalizaCreditos();
    void ReabreCreditos();
    void RemoveEscolhidos();
    int EmpresaLista() const;
    double titulo_carregado_ = 0, cheque_carregado_ = 0;
    // the lines are edited in memory only: their updates are never applied
    std::unique_ptr<db::TUpdateSQL> updCredito_, updTitulo_, updCheque_;
};
