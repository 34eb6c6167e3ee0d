#pragma once
// "Pagamento Título": the payment of the transaction "&Baixar" prepared on
// the payment screen. The dialog keeps no copy of the payment: its fields
// are the screen's transaction row (Q_TransacaoPag), its grid the screen's
// work lines (Q_Pagamento_Titulo). "&OK" checks the lines and the movement,
// writes the final lines and has the server settle them in one transaction,
// then prints the cheques and offers the receipts; "&Cancela" (and the close
// box) cancels the transaction on the server.
#include <memory>
#include <string>

#include "common/forms/C_Filter.h"
#include "platform/print/Report.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo;
class TF_Pagamento_Titulo_Novo_Baixa_Detalhe;
class TF_Pagamento_Titulo_Novo_Baixa_Adiantamento;
class TF_Pagamento_Titulo_Novo_Baixa_Credito;
class TLeitorChequeCMC7;
struct TEntregaPagamento;

class TF_Pagamento_Titulo_Novo_Baixa : public TFilter {
public:
    TF_Pagamento_Titulo_Novo_Baixa();
    ~TF_Pagamento_Titulo_Novo_Baixa() override;

    // ---- lines
    ui::TGroupBox* GroupBox1 = nullptr;  // "&Títulos Selecionados"
    ui::TcxGrid* Grid_Titulos = nullptr;
    ui::TcxGridDBTableView* View_Titulos = nullptr;
    ui::TSpeedButton* b_adiciona = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Modifica1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;
    // ---- warnings (the advances and credits lists come with the payment sources)
    ui::TPanel* PanelAdiantamento = nullptr;
    ui::TLabel* lbExistemAdiantamento = nullptr;
    ui::TPanel* PanelCredito = nullptr;
    ui::TLabel* lbExistemCredito = nullptr;
    ui::TPanel* pnlAdiantamentosFornecedor = nullptr;
    ui::TGroupBox* gbSaldoAdiantamentoFornecedores = nullptr;
    ui::TRichEdit* richAdiantamentos = nullptr;
    // ---- movement
    ui::TPanel* PanelDadosMovimento = nullptr;
    ui::TDBEdit* dbNumeroConta = nullptr;
    ui::TSpeedButton* b_conta = nullptr;
    ui::TDBText* dbLbNomeConta = nullptr;
    ui::TLabel* Label16 = nullptr;  // bank code
    ui::TLabel* Label22 = nullptr;  // bank name
    ui::TLabel* Label17 = nullptr;  // agency code
    ui::TLabel* Label11 = nullptr;  // agency name
    ui::TDBEdit* dbHistBanc = nullptr;
    ui::TSpeedButton* b_historico = nullptr;
    ui::TDBText* dbLbDescHistBanc = nullptr;
    ui::TDBEdit* dbEspMov = nullptr;
    ui::TSpeedButton* b_especie = nullptr;
    ui::TDBEdit* dbDocumento = nullptr;
    ui::TDBDateEdit* dbdDataBaixa = nullptr;
    ui::TDBEdit* dbNominal = nullptr;
    ui::TPanel* pnlValorcambio = nullptr;
    ui::TLabel* Label18 = nullptr;
    ui::TDBEdit* dbTcValor = nullptr;
    ui::TGroupBox* gbLiqChequeFracionada = nullptr;
    ui::TCheckBox* cbLiqChequeFracionada = nullptr;
    ui::TLabel* lbl_ValorLimite = nullptr;
    ui::TDBEdit* dbValorLimiteLiqCheque = nullptr;
    ui::TPanel* PanelChequePre = nullptr;
    ui::TCheckBox* CbDtVencimento = nullptr;
    ui::TDBDateEdit* dbdVencimento = nullptr;
    ui::TPanel* PanelRecibo = nullptr;
    ui::TCheckBox* CheckNumRecibo = nullptr;
    ui::TDBEdit* dbNumeroRecibo = nullptr;
    ui::TPanel* pnlQtdeValorCheque = nullptr;
    ui::TEdit* EdtValor = nullptr;
    ui::TLabel* lblQtdCheques = nullptr;
    ui::TGroupBox* grpCheques = nullptr;
    ui::TcxGrid* grdCheques = nullptr;
    ui::TcxGridDBTableView* cxCheques = nullptr;
    // ---- totals
    ui::TPanel* pnlTotais = nullptr;
    ui::TLabel* Label9 = nullptr;
    ui::TDBText* DBText1 = nullptr;  // currency description
    ui::TLabel* lblTotalCompValor = nullptr;
    ui::TLabel* lblLiquidoValor = nullptr;
    // ---- payment sources, reader and IVA receipt: laid out, kept hidden
    ui::TGroupBox* gbAdiantamentos = nullptr;
    ui::TPanel* Pn_ChequesSelecionados = nullptr;
    ui::TPanel* Pn_CompensacaoFinanceira = nullptr;
    ui::TPanel* pnlComprovanteRetencao = nullptr;
    ui::TSpeedButton* B_Porta = nullptr;
    ui::TSpeedButton* b_CodBarManual = nullptr;
    ui::TLabel* ComLed1 = nullptr;

    std::unique_ptr<db::TQuery> Q_PesquisaTitulo;
    std::unique_ptr<db::TDataSource> DS_DescIndice;
    // the own cheques of the payment (KORVA_FIN.TEMP_PAG_CHEQUES)
    std::unique_ptr<db::TQuery> Q_Cheques;
    std::unique_ptr<db::TUpdateSQL> upd_Cheques;
    std::unique_ptr<db::TDataSource> DS_Cheques;
    // the advances of the payment (KORVA_FIN.TEMP_PAG_ADIANTAMENTOS)
    ui::TcxGrid* grdAdiantamentos = nullptr;
    ui::TcxGridDBTableView* grdAdiantamentosTV = nullptr;
    ui::TSpeedButton* b_add_receber = nullptr;
    ui::TSpeedButton* b_exclui_receber = nullptr;
    std::unique_ptr<db::TQuery> Q_Adiantamentos;
    std::unique_ptr<db::TUpdateSQL> UDP_Adiantamentos;
    std::unique_ptr<db::TDataSource> DS_Adiantamentos;
    // the receivable titles chosen for the offset (KORVA.CLAUSULA_IN key 7)
    ui::TcxGrid* grdCompensacao = nullptr;
    ui::TcxGridDBTableView* grdCompensacaoTV = nullptr;
    ui::TSpeedButton* btn_AdicionaCompensacao = nullptr;
    ui::TSpeedButton* btn_ExcluiCompensacao = nullptr;
    std::unique_ptr<db::TQuery> Q_Titulo_Compensacao;
    std::unique_ptr<db::TDataSource> DS_Titulo_Compensacao;

    // ---- state
    std::string operacao = "N";
    int utiliza_leitor_cheque = 0;
    double codigo_fornecedor = 0;
    double existe_retencao = 0;
    double valor_retencao = 0;
    double valor_limite_cobranca = 0, liquida_varios_cheques = 0;
    bool liquidacao_cheque_fracionada = false;
    double TotalCompensacao = 0;
    bool CompensouTitulosReceber = false;
    double ValorBrutoBaixa = 0, ValorLiquidoBaixa = 0;
    double v_codigo_indice = 0;
    rtl::Variant v_sequencialConta;
    std::string new_value;
    int idPagamentoAdiantamento = 0;
    double NumeroConta = 0, Historico = 0;
    bool VerificaExcecao = true;

    TF_Pagamento_Titulo_Novo_Baixa_Detalhe* Detalhe = nullptr;
    TF_Pagamento_Titulo_Novo_Baixa_Adiantamento* Adiantamento = nullptr;
    TF_Pagamento_Titulo_Novo_Baixa_Credito* Credito = nullptr;

    // ---- cheques of third persons and the CMC-7 reader
    // (U_Pagamento_Titulo_Novo_Baixa_ChequeTerceiro.cpp)
    ui::TcxGrid* Grid_ChequesSelecionados = nullptr;
    ui::TcxGridDBTableView* View_ChequesSelecionados = nullptr;
    ui::TSpeedButton* btn_AdicionaCheque = nullptr;
    ui::TSpeedButton* btn_ExcluiCheque = nullptr;
    ui::TPopupMenu* PopupCheques = nullptr;
    std::unique_ptr<db::TQuery> Q_ChequesSelecionados;
    std::unique_ptr<db::TDataSource> DS_ChequesSelecionados;
    std::unique_ptr<TLeitorChequeCMC7> Leitor;
    ui::TTimer* TimerLeitor = nullptr;  // hands what the reader sent to the packet handler
    double v_id_transacao_liquidacao = 0;
    void CriaChequesTerceiro();
    // Show steps 5 (the reader) and 18 (the chosen cheques).
    void MostraLeitor();
    void MostraChequesSelecionados();
    void AbreChequesSelecionados();
    void btn_AdicionaChequeClick();
    void btn_ExcluiChequeClick();
    void ConfiguraLeitor();
    void FechaLeitor();
    void B_PortaClick();
    void b_CodBarManualClick();
    void ComDataPacket1Packet(const std::string& Pacote);
    const std::string& ComLed1Hint() const;
    // OK for kind "T": the cheques chosen and adding up to the payment.
    void ValidaChequesTerceiro(double TotalLiquido);
    // Path B: the final lines and their payments, then the cheques settled;
    // a failure takes all of it back and keeps the dialog open.
    void LiquidaChequesTerceiro(ui::TObject* Sender);
    void gera_transacao_liquidacao_chq(double P_id_transacao_liquidacao);
    void gera_transacao_tipo_baixa_chq(double P_id_transacao_liquidacao);
    void liquidacao_Cheques(double P_id_transacao_liquidacao);
    void cancel_transacaoliquidacao_chq(double P_id_transacao_liquidacao);

    // ---- IVA withholding receipt (U_Pagamento_Titulo_Novo_Baixa_Retencao.cpp)
    ui::TDBEdit* dbComprovanteRetencao = nullptr;
    ui::TLabel* lblTotalRetencao = nullptr;
    ui::TLabel* lblSigla = nullptr;
    std::unique_ptr<db::TQuery> Q_ComprovanteRetencao;
    std::unique_ptr<db::TUpdateSQL> UPd_ComprovanteRetencao;
    std::unique_ptr<db::TDataSource> DS_ComprovanteRetencao;
    std::unique_ptr<db::TQuery> Q_Imprime_Comprovante_Retencao;
    std::unique_ptr<print::TReport> CurrentReport;
    void CriaComprovanteRetencao();
    void AtualizaTotalRetencao();
    // Show step 16: the panel and a new receipt row ("D").
    void MostraComprovanteRetencao();
    // OK: the number is required while the panel shows.
    void VerificaComprovanteRetencao();
    void DeduzRetencaoLinhas();
    void PoeValorRetencao();
    void GravaComprovanteRetencao();
    // The receipt the own-cheque settlement links (0: none).
    double ComprovanteRetencaoLiquidacao() const;
    // After the settlement: the link (unless the settlement made it) and the
    // receipt's contents generated by the database.
    void GeraComprovanteRetencao(const rtl::Variant& Transacao, bool Vinculado);
    // Closing steps: the print question.
    void OfereceComprovanteRetencao();
    void CancelaComprovanteRetencao(const rtl::Variant& Transacao);
    void ImprimeComprovanteRetencao(db::TQuery& Query);

    // ---- form
    void FormCreate();
    void FormShow();
    void FormClose(ui::TCloseAction& Action);
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
    // ---- lines
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void AtualizaTotais(bool adicao);
    double TotalLiquidoTitulos();
    void ArmazenaPropriedades();
    // The cheques of the transaction's movements, one after another, after
    // the payment is committed; a failure names the cheque and stops.
    void ImprimeCheques();
    void ImprimeRecibosPagamento();

    // ---- fields
    void dbNumeroContaExit(ui::TObject* Sender);
    void b_contaClick();
    void dbHistBancExit(ui::TObject* Sender);
    void b_historicoClick();
    bool ValidaHistorico();
    void dbEspMovExit(ui::TObject* Sender);
    void b_especieClick();
    bool ValidaEspecie();
    void dbDocumentoExit();
    void CbDtVencimentoClick(ui::TObject* Sender);
    void dbdVencimentoChange();
    void CheckNumReciboClick(ui::TObject* Sender);
    void AtualizaLiquidacaoFracionada();
    void EdtValorExit();
    // ---- own cheques in several parts
    // A new per-cheque value or pre-dated date: the list shown and split
    // again, hidden, or the value refused.
    void VerificaValorCheques();
    void GeraChequesRateio();
    // OK with the list shown: the cheques add up to the payment and carry
    // their dates; False after its own message.
    bool ValidaCheques();
    void dbTcValorExit();
    // ---- advances, alerts and the offset against receivables
    // (U_Pagamento_Titulo_Novo_Baixa_Fontes.cpp)
    void CriaFontes();
    // At show: the titles being paid, the alerts, the advances group and
    // the offset (its proposal for kinds other than "CD"); false when the
    // proposal found a mismatch and cancelled the payment.
    bool MostraFontes();
    void ConfiguraTelaAdiantamento();
    void b_add_receberClick();
    void b_exclui_receberClick();
    void lbExistemAdiantamentoClick();
    void lbExistemCreditoClick();
    // OK of kind "A": the advances cover the lines to the cent; false after its warning.
    bool ValidaAdiantamentos();
    double CalculaTotalCompensacao();
    void ExecutaCompensacao();
    void btn_AdicionaCompensacaoClick();
    void btn_ExcluiCompensacaoClick();
    void Q_Titulo_CompensacaoAfterOpen();
    // The lines' supplier, company and currency are one; the warning names the first mismatch.
    bool MesmoFornecedorEmpresaMoeda(std::string& aviso);
    // The offset picker over the screen's title at the cursor; true when it added titles.
    bool EscolheTitulosCompensacao(bool avisaSemTitulos);

    // The settlement type's kind ("B", "A", "T", "CD").
    std::string Tipo() const;
    // Whether the transaction's movement species is the cheque ('CHE').
    bool EspecieCheque() const;

private:
    TF_Pagamento_Titulo_Novo& Tela() const;
    db::TQuery& Transacao() const;
    db::TQuery& Linhas() const;
    // One line recomputed in the payment's currency: the account rule (the
    // account's currency) or the rate rule (the typed exchange rate).
    double Recalcula(db::TQuery& titulo, int moedaConta, bool regraConta);
    void RecalculaLinhas(int moedaConta, bool regraConta);
    void MostraSaldoAdiantamentos();
    void AplicaRegraCambio(int moedaConta, db::TQuery& titulo);
    [[noreturn]] void RecusaConta(const std::string& texto);
    bool fechado_ = false;  // OK or Cancel ended the dialog
    ui::TColumn* colVencimentoCheque_ = nullptr;
};

extern TF_Pagamento_Titulo_Novo_Baixa* F_Pagamento_Titulo_Novo_Baixa;

// The hand-over of "&Baixar": creates the dialog, shows it modally on the
// prepared transaction and releases it.
void AbreDialogoPagamentoPadrao(TF_Pagamento_Titulo_Novo& Tela, const TEntregaPagamento& Entrega);
