#pragma once
// The settlement editor: on opening it generates the provisional settlement
// transaction of the titles in key list 2 and decides, from their currencies,
// the settlement kinds and whether an exchange rate applies. The header
// (receiving account, balances, settlement date, receipt currency, rate)
// stays in edit for the editor's whole life; the group " Títulos
// &Selecionados " lists the title lines, which the title-line editor
// changes, adds and removes. Closing discards what the key still names.
#include <cstdint>
#include <memory>
#include <string>

#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_Liquidacao_Titulo_Detalhe_Adiantamento;

class TF_Liquidacao_Titulo_Detalhe : public TFilter {
public:
    TF_Liquidacao_Titulo_Detalhe();
    ~TF_Liquidacao_Titulo_Detalhe() override;

    // header
    ui::TPanel* Panel1 = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;  // "Caixa &Recebedor": NUMERO_CONTA
    ui::TSpeedButton* b_caixa = nullptr;
    ui::TDBText* DBTextNomeConta = nullptr;
    ui::TDBText* DBTextBanco = nullptr;
    ui::TDBText* DBTextAgencia = nullptr;
    ui::TDBDateEdit* RaruzoDBDateTimeEdit3 = nullptr;  // "Data Baixa"
    ui::TLabel* LabelMoeda = nullptr;                   // "Moeda Recebimento"
    ui::TDBEdit* DBEdit8 = nullptr;                     // CODIGO_INDICE
    ui::TSpeedButton* b_indice = nullptr;
    ui::TDBText* DBTextDescricaoIndice = nullptr;
    ui::TLabel* LabelCambio = nullptr;  // "Valor Câmbio"
    ui::TDBEdit* DBEdit9 = nullptr;     // TC_VALOR
    ui::TPanel* PanelSaldo = nullptr;
    ui::TPanel* PanelCaixa = nullptr;
    ui::TPanel* PanelTroco = nullptr;
    ui::TDBText* DBTextAnterior = nullptr;
    ui::TDBText* DBTextDebito = nullptr;
    ui::TDBText* DBTextCredito = nullptr;
    ui::TDBText* DBTextAtual = nullptr;
    ui::TDBText* DBTextCaixa = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TSpeedButton* B_Detalhes = nullptr;
    // title lines
    ui::TGroupBox* GroupTitulos = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TButton* b_adiciona = nullptr;
    ui::TButton* b_modifica = nullptr;
    ui::TButton* b_exclui = nullptr;
    ui::TDBText* DBTextTotalTitulos = nullptr;
    ui::TPopupMenu* PopupTitulos = nullptr;
    ui::TMenuItem* Modifica2 = nullptr;
    ui::TMenuItem* Exclui2 = nullptr;
    // settlement-type lines (their editing and panels are the types' own)
    ui::TGroupBox* GroupTipos = nullptr;
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TDBText* DBTextTotalTipos = nullptr;
    ui::TGroupBox* GroupAdiantamento = nullptr;
    ui::TLabel* lbExistemAdiantamento = nullptr;
    TF_Liquidacao_Titulo_Detalhe_Adiantamento* F_Adiantamento = nullptr;
    // The payables picker for the client, company and currency of the first
    // title line, then the chosen payables and the offset line.
    void EscolheTitulosPagar();
    // the panels of the settlement-type line under the cursor
    ui::TGroupBox* Panel_Recebimento_Banco = nullptr;  // " De&talhes Recebimento Banco "
    ui::TDBEdit* DBEdit2 = nullptr;                      // NUMERO_CONTA
    ui::TSpeedButton* b_conta = nullptr;
    ui::TDBText* DBTextNomeContaBanco = nullptr;
    ui::TDBText* DBTextBancoBanco = nullptr;
    ui::TDBText* DBTextAgenciaBanco = nullptr;
    ui::TDBEdit* DBEdit3 = nullptr;  // CODIGO_HISTORICO_BANCARIO
    ui::TSpeedButton* b_historico = nullptr;
    ui::TDBText* DBTextHistorico = nullptr;
    ui::TDBEdit* DBEdit4 = nullptr;  // CODIGO_ESPECIE_MOVIMENTO
    ui::TSpeedButton* b_especie = nullptr;
    ui::TDBEdit* DBEdit5 = nullptr;  // DOCUMENTO
    ui::TDBText* DBTextValorBanco = nullptr;
    ui::TDBEdit* DBEdit6 = nullptr;  // VALOR_CREDITO_INDEFINIDO
    ui::TGroupBox* Panel_Recebimento_Cheque = nullptr;  // " C&heques "
    ui::TDBGrid* DBGrid3 = nullptr;
    ui::TSpeedButton* b_novo_cheque = nullptr;
    ui::TSpeedButton* b_modifica_cheque = nullptr;
    ui::TSpeedButton* b_exclui_cheque = nullptr;
    ui::TPopupMenu* PopupCheques = nullptr;
    ui::TDBText* DBText9 = nullptr;  // the cheques' total
    ui::TDBEdit* DBEdit7 = nullptr;  // VALOR_TROCO_CHEQUE
    ui::TGroupBox* Panel_Recebimento_Conversao = nullptr;  // " &Títulos "
    ui::TDBGrid* DBGrid4 = nullptr;
    ui::TSpeedButton* b_novo_conversao = nullptr;
    ui::TSpeedButton* b_modifica_conversao = nullptr;
    ui::TSpeedButton* b_exclui_conversao = nullptr;
    ui::TButton* B_Imprime = nullptr;
    ui::TPopupMenu* PopupConversao = nullptr;
    ui::TDBText* DBText12 = nullptr;  // the new titles' total
    ui::TGroupBox* Panel_Recebimento_Graos = nullptr;  // "Detalhes Recebimento de &Grãos"
    ui::TEdit* e_Fornecedor = nullptr;
    ui::TSpeedButton* b_Fornecedor = nullptr;
    ui::TLabel* Label25 = nullptr;  // the supplier's name
    ui::TEdit* Edit1 = nullptr;     // the warehouse
    ui::TSpeedButton* b_Armazem = nullptr;
    ui::TDBText* DBTextArmazem = nullptr;
    ui::TDBText* DBTextCidadeArmazem = nullptr;
    ui::TDBText* DBTextCapacidade = nullptr;
    ui::TGroupBox* Panel_Retencao = nullptr;  // "Compensação com Comprovante de Retenção"
    ui::TDBEdit* DBEdit10 = nullptr;           // NUMERO_COMPROVANTE_RETENCAO
    ui::TDBEdit* DBEdit11 = nullptr;           // NUMERO_FATURA
    ui::TDBDateEdit* DBDateEdit1 = nullptr;    // DATA_PAGAMENTO
    ui::TGroupBox* Panel_TitulosPagar = nullptr;  // "Títulos a Pagar selecionados"
    ui::TDBGrid* CXGRID_TituloPagar = nullptr;
    ui::TButton* B_AdicionaTitulo = nullptr;
    ui::TButton* B_ExcluiTitulo = nullptr;
    ui::TGroupBox* Panel_Cancelamento = nullptr;  // " Detalhes do Cancelamento - Observações"
    ui::TMemo* mmObservacao = nullptr;

    std::unique_ptr<db::TQuery> Q_Transacao_Recebimento_Titulo, Q_Transacao_Recebimento_Cheque,
        Q_Transacao_Recebimento_Conversao, Q_Total_Recebimento, Q_Recebimento_Graos, Q_TitulosPagar_Selecionados;
    std::unique_ptr<db::TUpdateSQL> Upd_Recebimento_Titulo, Upd_Transacao_Recebimento_Cheque,
        Upd_Transacao_Recebimento_Conversao;
    std::unique_ptr<db::TDataSource> DS_Transacao_Recebimento_Titulo, DS_Transacao_Recebimento_Cheque,
        DS_Transacao_Recebimento_Conversao, DS_Total_Recebimento, DS_Recebimento_Graos, DS_TitulosPagar_Selecionados;

    std::unique_ptr<db::TQuery> Q_Transacao_Liquidacao, Q_Transacao_Titulo_Receber, Q_Total_Transacao_Titulo_Receber,
        Q_Transacao_Tipo_Baixa, Q_Total_Transacao_Tipo_Baixa, Q_Saldo, Q_Moeda;
    std::unique_ptr<db::TUpdateSQL> UPD_Transacao_Liquidacao, UPD_Transacao_Titulo_Receber;
    std::unique_ptr<db::TDataSource> DS_Transacao_Liquidacao, DS_Transacao_Titulo_Receber,
        DS_Total_Transacao_Titulo_Receber, DS_Transacao_Tipo_Baixa, DS_Total_Transacao_Tipo_Baixa, DS_Saldo;

    int utiliza_empresa_local = 0;
    int gera_doc_sequencial_bancario = 0;
    int utiliza_caixa_financeira = 0;
    int v_conta_moeda_internacional = 0;
    bool autentica_documento_liquidacao = false;
    rtl::TDateTime v_data_baixa_anterior = 0;
    double valor_recibo2 = 0;
    std::string observacoes;
    double v_id_transacao_liquidacao = 0;
    std::string v_ramo_atividade;

    void FormCreate(ui::TObject* Sender);
    void FormShow(ui::TObject* Sender);
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
    void B_CancelaClick(ui::TObject* Sender) override;
    // Confirms the settlement: checks, execution and cash register in one
    // transaction; a failure rolls it all back and keeps the editor open.
    void B_OKClick(ui::TObject* Sender) override;
    // With approval of cancellations on: each approval row of the executed
    // transaction Transacao keeps the approval report as PDF.
    void GravaRelatorioAprovacao(double Transacao);
    // The receipt of the executed transaction Transacao, settled on
    // DataLiquidacao, in the name the receipt dialog gets, in the preview.
    void ImprimeRecibo(double Transacao, rtl::TDateTime DataLiquidacao);

    // (Re)builds the provisional transaction and the editor's state.
    void validarTitulos();
    static void BloqueiaControles(ui::TWinControl& Container);
    static void LiberaControles(ui::TWinControl& Container);
    void AtualizaSaldo();

    // header
    void b_caixaClick();
    void DBEdit1Exit();
    void RecebeNaMoedaDaConta(const rtl::Variant& conta);
    void Q_Transacao_LiquidacaoBeforePost(db::TDataSet& DataSet);
    void DataBaixaEnter();
    void DataBaixaExit();
    void DBEdit9Exit();

    // title lines
    void AtualizaTotais();
    void AtualizaTotaisTipo();
    bool TitulosMesmoCliente();
    static bool ContaContabilAtiva(const rtl::Variant& Conta);
    void Q_Transacao_Titulo_ReceberBeforePost(db::TDataSet& DataSet);
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();

    // settlement-type lines (the types' posting, panels and bank line)
    void Q_Transacao_Tipo_BaixaBeforePost(db::TDataSet& DataSet);
    void Q_Transacao_Tipo_BaixaAfterScroll(db::TDataSet& DataSet);
    void Q_Transacao_Tipo_BaixaBeforeScroll(db::TDataSet& DataSet);
    // The currency check of kinds N, V and P for an amount in cents: false
    // (the line's value back to 0) when refused.
    bool MoedaTipoPermitida(db::TDataSet& DataSet, int64_t Valor);
    void AjustaEdicaoRecebimentoBanco();
    bool ValidaHistorico();
    bool ValidaEspecie();
    void VerificaAdiantamento();
    void mmObservacaoExit();
    void GravaObservacao();
    void B_AdicionaTituloClick();
    void B_ExcluiTituloClick();
    // The offset line of returned goods takes the payables, up to the titles.
    void AtualizaCompensacao();
    void AbreTitulosPagar();

    // look-ups, receipt currency, grain and the currency field's rule
    void DBEdit2Exit();
    void DBEdit3Exit();
    void b_contaClick();
    void b_historicoClick();
    void b_especieClick();
    void b_indiceClick();
    void DBEdit8Exit();
    void e_FornecedorExit();
    void Edit1Exit();
    void b_FornecedorClick();
    void b_ArmazemClick();
    void AtualizaMoedaHabilitada();

    // cheques and new titles of the line under the cursor
    void AtualizaTotalRecebimento();
    void b_novo_chequeClick();
    void b_modifica_chequeClick();
    void b_exclui_chequeClick();
    void b_novo_conversaoClick();
    void b_modifica_conversaoClick();
    void b_exclui_conversaoClick();
    void DBGrid2ColExit();
    void DBEdit7Exit();
    void Q_Transacao_Recebimento_ChequeAfterInsert(db::TDataSet& DataSet);
    void Q_Transacao_Recebimento_ChequeBeforePost(db::TDataSet& DataSet);
    void Q_Transacao_Recebimento_ConversaoAfterInsert(db::TDataSet& DataSet);
    void Q_Transacao_Recebimento_ConversaoBeforePost(db::TDataSet& DataSet);

    // The local company chosen on the settlement screen.
    int Local() const;
    // The settlement screen's company (0: all).
    int Empresa() const;

private:
    void CriaPaineisTipos();
    // The header posted and applied in a transaction of its own, reopened in edit.
    void AplicaCabecalho();
    void NovaLinhaBanco();
    ui::TGroupBox* PainelDoTipo(db::TDataSet& Tipo) const;
    bool plano_contas_unificado() const;
    void OfereceCompensacao();
    // The account condition of the receiving account (active, company, permissions).
    std::string CondicaoConta() const;
    rtl::Variant ProcuraConta(const rtl::Variant& Numero);
    void RegraOK();
    void AbreTiposBaixa(const std::string& Filtro);
    db::TUpdateSQL semGravacaoTipos_;
};

extern TF_Liquidacao_Titulo_Detalhe* F_Liquidacao_Titulo_Detalhe;

// The factor that brings a title's amounts (alias T) into the currency of
// the transaction (alias TL), with the configuration as K.
extern const char* const kConversaoTitulo;

// A settled title's cash-register line: company, transaction key, number,
// date, user, client, title and amount ("$0.00" in 14), condensed.
std::string LinhaTituloCaixa(int Empresa, double Transacao, int64_t Sequencial, rtl::TDateTime Data,
                             const std::string& Usuario, double Cliente, double Titulo, double Valor);

// The receipt currency last applied to the title lines (opening and rate
// change); the receipt-currency look-up compares it.
extern int MoedaRecebimentoAplicada;
