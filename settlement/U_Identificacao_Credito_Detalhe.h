#pragma once
// "Identificação de Créditos" editor: one undefined credit of the list's
// Q_Identificao_Credito edited in place (header, type and client) and the
// three kinds of lines that spend it: title receipts, cheque movements and
// refunds, one tab each. Each line is committed on its own; the balancing
// rule stamps the credit's identification date when the lines add up.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Identificacao_Credito_Titulo;
class TF_Identificacao_Credito_Cheque;
class TF_Identificacao_Credito_Detalhe_Devolucao;

class TF_Identificacao_Credito_Detalhe : public TF_DetailGrid2 {
public:
    TF_Identificacao_Credito_Detalhe();
    ~TF_Identificacao_Credito_Detalhe() override;

    // header
    ui::TDBEdit* DBEdit1 = nullptr;  // CODIGO_ESPECIE_MOVIMENTO
    ui::TSpeedButton* b_Especie = nullptr;
    ui::TDBEdit* DBEdit4 = nullptr;  // CODIGO_HISTORICO
    ui::TSpeedButton* b_Historico = nullptr;
    ui::TDBText* DBText8 = nullptr;  // DESCRICAO_HISTORICO
    ui::TDBEdit* DBEdit8 = nullptr;  // VALOR
    ui::TDBEdit* DBEdit3 = nullptr;  // CODIGO_TIPO_BAIXA
    ui::TSpeedButton* b_tipo_baixa = nullptr;
    ui::TDBText* DBText1 = nullptr;  // DESCRICAO_TIPO_BAIXA
    ui::TDBDateEdit* RaruzoDBDateTimeEdit3 = nullptr;  // DATA
    ui::TDBEdit* DBEdit2 = nullptr;                    // DOCUMENTO
    ui::TDBText* DBTextConta = nullptr;                // NUMERO_CONTA
    ui::TDBText* DBTextNomeConta = nullptr;            // NOME_CONTA
    ui::TLabel* lValorPendente = nullptr;
    ui::TPanel* Panel9 = nullptr;
    ui::TDBRadioGroup* RaruzoDBRadioGroup1 = nullptr;  // TIPO
    ui::TPanel* PnlDataAlteracao = nullptr;
    ui::TDBDateEdit* edtDataAlteracaoTipo = nullptr;
    ui::TPanel* pnlCliente = nullptr;
    ui::TDBEdit* DbCliente = nullptr;
    ui::TSpeedButton* b_PesquisaCliente = nullptr;
    ui::TDBText* DBTextCliente = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabSheet1 = nullptr;  // "Títulos"
    ui::TTabSheet* TabSheet2 = nullptr;  // "Cheques"
    ui::TTabSheet* TabSheet4 = nullptr;  // "Devoluções Créditos"

    // titles
    ui::TComboBox* ComboBox1 = nullptr;
    ui::TEdit* edPesquisa = nullptr;
    ui::TSpeedButton* b_titulos = nullptr;
    ui::TSpeedButton* b_baixar = nullptr;
    ui::TSpeedButton* b_baixardetalhe = nullptr;
    ui::TDateEdit* cxDateEdit1 = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    ui::TDBText* DBText2 = nullptr;
    // cheques
    ui::TComboBox* ComboBox2 = nullptr;
    ui::TEdit* ePesqCheque = nullptr;
    ui::TEdit* edBanco = nullptr;
    ui::TEdit* edAgencia = nullptr;
    ui::TEdit* edConta = nullptr;
    ui::TSpeedButton* b_Cheque = nullptr;
    ui::TSpeedButton* b_baixarCh = nullptr;
    ui::TSpeedButton* b_baixardetalheCh = nullptr;
    ui::TDateEdit* cxDateEdit2 = nullptr;
    ui::TDBGrid* gCheque = nullptr;
    ui::TSpeedButton* b_ModificaCh = nullptr;
    ui::TSpeedButton* b_ExcluiCh = nullptr;
    ui::TDBText* DBText9 = nullptr;
    // refunds
    ui::TSpeedButton* b_addDevolucao = nullptr;
    ui::TSpeedButton* b_delDevolucao = nullptr;
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TDBText* DBText14 = nullptr;

    std::unique_ptr<db::TQuery> Q_Total, Q_Total_Cheque, Q_Total_Devolucao;
    std::unique_ptr<db::TQuery> Q_Titulo, Q_Titulo_Selecionado, Q_Parametros, Q_Cheque, Q_Cheque_Selecionado,
        Q_DevolucaoCredito;
    std::unique_ptr<db::TUpdateSQL> Upd_Titulo_Aberto, Upd_Cheque_Aberto, Upd_DevolucaoCredito;
    std::unique_ptr<db::TDataSource> ds_Total, ds_Total_Cheque, DS_Total_Devolucao, DS_Titulo, DS_Cheque,
        DS_DevolucaoCredito;

    double ValorTotal = 0;
    int baixa_detalhes = 0;
    bool vMostraOrdemVenda = false;
    // The key of the cheque the cheque search found last; the new cheque line takes it.
    double cheque_localizado = 0;
    // The saved title receipt or cheque of a line being saved again: its
    // stored value leaves the totals, so the line counts once (-1: none).
    double v_linha_alterada = -1;
    double v_cheque_alterado = -1;

    TF_Identificacao_Credito_Titulo* F_Identificacao_Credito_Titulo = nullptr;
    TF_Identificacao_Credito_Cheque* F_Identificacao_Credito_Cheque = nullptr;
    TF_Identificacao_Credito_Detalhe_Devolucao* F_Identificacao_Credito_Detalhe_Devolucao = nullptr;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    // Unbinds every control from the list's source before the list goes.
    void Desliga();

    double AtualizaTotais(double Extra);
    // True when the amount would make the lines exceed the credit.
    bool ValidaTotalCredito(double Valor);
    void AtualizaDataIdentificacao();
    void HabilitaCabecalho();
    void AtualizaMovimentoCredito();
    bool VerificaRedeCliente(int Criterio);
    void VerificaTitulosVinculados();
    bool ClienteForaDaRede(double ClienteTitulo, double OutroCliente, double Cedente);
    void RaruzoDBRadioGroup1Click();
    // The client panel and the change-date panel for the type.
    void AplicaTipo(const std::string& Tipo);
    // The credit saved before its first line, then back in edit.
    void GravaCreditoAntesDaLinha();
    void GravaCreditoOuRecusa();
    // The credit's client network against every title line (key list 2).
    void VerificaRedeLinhas();

    // header look-ups
    void b_HistoricoClick();
    void DBEdit4Exit();
    void b_EspecieClick();
    void b_tipo_baixaClick();
    void DBEdit3Exit();
    void b_PesquisaClienteClick();
    void DbClienteExit();

    // titles
    void CarregaTitulos();
    void b_titulosClick();
    void b_baixarClick();
    void b_baixardetalheClick();
    void b_modificaClick();
    void b_excluiClick();
    std::string SituacaoAprovacaoTitulo();
    void GravaClientePrimeiraIdentificacao(double Cliente);
    void GeraInstrucaoRetirada(const rtl::Variant& Titulo);
    void Q_TituloAfterInsert(db::TDataSet& DataSet);
    std::pair<rtl::Variant, rtl::Variant> TituloPesquisado();
    // Asked before the line's transaction: whether a title of another local
    // company moves to the account's (No stops the line). The Yes holds only
    // for the title it was asked about, kept by its key.
    void PerguntaEmpresaDoTitulo();
    bool empresaAceita_ = false;
    rtl::Variant tituloAceito_;
    void Q_TituloBeforePost(db::TDataSet& DataSet);
    // cheques
    void CarregaCheques();
    void ComboBox2Change();
    void LocalizaChequeCredito();
    void b_ChequeClick();
    void b_baixarChClick();
    void b_baixardetalheChClick();
    void b_ModificaChClick();
    void b_ExcluiChClick();
    void Q_ChequeAfterInsert(db::TDataSet& DataSet);
    void Q_ChequeBeforePost(db::TDataSet& DataSet);
    void Q_ChequeBeforeDelete(db::TDataSet& DataSet);
    // refunds
    void CarregaDevolucoes();
    void b_addDevolucaoClick();
    void b_delDevolucaoClick();
    void Q_DevolucaoCreditoAfterInsert(db::TDataSet& DataSet);
    void Q_DevolucaoCreditoBeforePost(db::TDataSet& DataSet);
    void Q_DevolucaoCreditoAfterPost(db::TDataSet& DataSet);
    void PageControl1Change();

    // The list's current credit row.
    db::TQuery& Credito() const;

private:
    void CriaTitulos();
    void CriaCheques();
    void CriaDevolucoes();
    void CriaCabecalho();
    void ValidaContas(db::TDataSet& Linha);
};

extern TF_Identificacao_Credito_Detalhe* F_Identificacao_Credito_Detalhe;

// The balancing rule's comparison: the lines' total and the credit's value
// written with two decimals (so 100,004 against 100,00 balances and
// 100,006 does not), compared in cents.
bool CreditoBalanceado(double Valor, double TotalLinhas);
// The line's amount would take the lines past the credit's value (in cents).
bool UltrapassaCredito(double Valor, double Total);

