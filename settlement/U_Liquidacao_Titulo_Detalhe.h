#pragma once
// The settlement editor: on opening it generates the provisional settlement
// transaction of the titles in key list 2 and decides, from their currencies,
// the settlement kinds and whether an exchange rate applies. The header
// (receiving account, balances, settlement date, receipt currency, rate)
// stays in edit for the editor's whole life; the group " Títulos
// &Selecionados " lists the title lines, which the title-line editor
// changes, adds and removes. Closing discards what the key still names.
#include <memory>
#include <string>

#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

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

    // (Re)builds the provisional transaction and the editor's state.
    void validarTitulos();
    static void BloqueiaControles(ui::TWinControl& Container);
    static void LiberaControles(ui::TWinControl& Container);
    void AtualizaSaldo();

    // header
    void b_caixaClick();
    void DBEdit1Exit();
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

    // The local company chosen on the settlement screen.
    int Local() const;
    // The settlement screen's company (0: all).
    int Empresa() const;

private:
    void OfereceCompensacao();
    // The account condition of the receiving account (active, company, permissions).
    std::string CondicaoConta() const;
    rtl::Variant ProcuraConta(const rtl::Variant& Numero);
    void RegraOK();
    void AbreTiposBaixa(const std::string& Filtro);
    db::TUpdateSQL semGravacaoTipos_;
};

extern TF_Liquidacao_Titulo_Detalhe* F_Liquidacao_Titulo_Detalhe;

// The receipt currency last applied to the title lines (opening and rate
// change); the receipt-currency look-up compares it.
extern int MoedaRecebimentoAplicada;
