#pragma once
// "Pagamento Título": the payment screen. The first tab finds the open
// payable titles of a company by one criterion, marks them and prepares one
// payment transaction of the marked titles ("&Baixar"): the header on the
// server, one work line per title, then the payment dialog. The payment's
// dialogs work on this screen's datasets and public fields through
// F_Pagamento_Titulo_Novo.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NumEdit.h"
#include "common/forms/C_Form.h"
#include "common/routines/Rotinas.h"
#include "database/routines/EncargosTitulo.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo;
struct TContasPadrao;

// What the hand-over of "&Baixar" gives the payment dialog: the total of the
// lines' net amounts as shown in its Label9 and its operation ("N": a new payment).
struct TEntregaPagamento {
    std::string Label9;
    std::string operacao;
};
// Opens the payment execution dialog modally on the prepared transaction;
// the dialog executes, commits or cancels it. Empty: the payment dialog
// (tests put a recording dialog here).
using TAbreDialogoPagamento = std::function<void(TF_Pagamento_Titulo_Novo& Tela, const TEntregaPagamento& Entrega)>;
extern TAbreDialogoPagamento AbreDialogoPagamento;

class TF_Pagamento_Titulo_Novo : public TF_Single_Form {
public:
    TF_Pagamento_Titulo_Novo();
    ~TF_Pagamento_Titulo_Novo() override;

    // ---- controls
    ui::TSpeedButton* b_detalhes = nullptr;
    ui::TSpeedButton* b_seleciona = nullptr;
    ui::TSpeedButton* B_imprimir_cheques = nullptr;
    ui::TPanel* Pnl_EmpresaLocal = nullptr;
    ui::TPanel* Panel3 = nullptr;
    ui::TLabel* Label4 = nullptr;  // "Local"
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::TLabel* Label6 = nullptr;  // "Empresa"
    ui::TDBLookupComboBox* DBLookupComboBox2 = nullptr;
    ui::TDateEdit* DateEdit3 = nullptr;  // "&Data Base"
    ui::TNumEdit* EdtGrupoEmpenho = nullptr;
    ui::TSpeedButton* SpdB_GrupoEmpenho = nullptr;
    ui::TLabel* Lbl_DescricaoGrupoEmpenho = nullptr;
    ui::TComboBox* ComboBox1 = nullptr;  // "&Critério"
    ui::TNumEdit* Edit1 = nullptr;      // title key
    ui::TEdit* Edit4 = nullptr;          // number, bank number or sales-order reference
    ui::TNumEdit* Edit3 = nullptr;      // supplier or withholding code
    ui::TSpeedButton* b_fornecedor = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TDateEdit* DateEdit1 = nullptr;
    ui::TDateEdit* DateEdit2 = nullptr;
    ui::TNumEdit* edtRemessaPagto = nullptr;
    ui::TSpeedButton* B_RemessaPagto = nullptr;
    ui::TSpeedButton* b_executa = nullptr;
    ui::TNumEdit* edtIndice = nullptr;
    ui::TSpeedButton* btnInidce = nullptr;
    ui::TLabel* lblDescricaoIndice = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* InsereTtulos1 = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabSheet1 = nullptr;
    ui::TTabSheet* TabSheet2 = nullptr;
    ui::TTabSheet* TabS_BaixasEstornadas = nullptr;
    ui::TEdit* Edit2 = nullptr;  // settlement type
    ui::TSpeedButton* b_banco = nullptr;
    ui::TLabel* Label5 = nullptr;
    ui::TSpeedButton* SpeedButton3 = nullptr;  // "&Baixar"
    ui::TcxGrid* cxGridTitulosAbertos = nullptr;
    ui::TcxGridDBTableView* cxGridTitulosAbertosDBTV = nullptr;
    ui::TColumn* cxGridTitulosAbertosDBTVSELECIONADO = nullptr;
    ui::TPanel* Panel7 = nullptr;
    ui::TSpeedButton* SpB_MarcarTodos = nullptr;
    ui::TSpeedButton* SpB_DesmarcarTodos = nullptr;
    ui::TSpeedButton* SpB_InverteSelecao = nullptr;
    ui::TLabel* LbNacional = nullptr;
    ui::TLabel* DBText1 = nullptr;  // VALOR_TOTAL_ABERTO_NAC
    ui::TLabel* LbEstrangeira1 = nullptr;
    ui::TLabel* DBText2 = nullptr;  // VALOR_TOTAL_ABERTO_EST1

    // ---- datasets
    std::unique_ptr<db::TQuery> Q_Local, Q_Empresa, Q_ParametrosFinanceiro, Q_Tipo_Baixa, Q_Indice, Q_Conversao,
        Q_DescIndice, Q_AtualizaMoeda, Q_ExcluiMoeda, Q_Titulo_Aberto, Q_Auxiliar, Q_TransacaoPag, Q_Pagamento_Titulo,
        Q_Transacao, Q_MovimentoBancario, Q_Verifica_Banco, Q_ValidaConta, Q_TitulosAdiantamento, Q_Cheque;
    std::unique_ptr<db::TUpdateSQL> Upd_Titulo_Aberto, Updt_TransacaoPag, Upd_Pagamento_Titulo, Upd_Transacao, Upd_MovimentoBancario;
    std::unique_ptr<db::TDataSource> DS_Local, DS_Empresa, DS_Titulo_Aberto, DS_Pagamento_Titulo, DS_Transacao,
        DS_TransacaoPag;

    // ---- screen state the dialogs share
    double V_UtilizaEmpresaLocalConformeContaCorrente = 0;
    double empresa = 0;
    int moeda_nacional = 0, moeda_estrangeira1 = 0;
    std::string cifra_nacional, cifra_estrangeira1;
    int permite_cancelar = 0;
    TParametrizacaoImpressoraCheque vParametrizacaoImpressoraCheque;
    int imprime_cheque_avulso = 0;
    int FBaixarPeloFechamentoViagem = 0;
    std::string sql_anterior_titulo, sql_anterior_auxiliar, sql_anterior, v_sql_anterior_titulo;

    // ---- the payment being prepared
    double codigo_fornecedor = 0;
    int indice_titulo = 0;
    int indice_conta_default = 0;
    int Agrupa = 0;
    double seqTransacaoPag = 0;
    int multa1 = 0, mora1 = 0, outros1 = 0, desconto_ate1 = 0, desconto_diario1 = 0, abatimento1 = 0;
    int multa2 = 0, mora2 = 0, outros2 = 0, desconto_ate2 = 0, desconto_diario2 = 0, abatimento2 = 0;

    // ---- handlers
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormClose();
    void FormKeyDown(ui::Word& Key);
    void ComboBox1Change();
    void Q_Titulo_AbertoBeforeOpen(db::TDataSet& DataSet);
    void Q_Titulo_AbertoAfterOpen(db::TDataSet& DataSet);
    void b_executaClick();
    void Edit1Exit();
    void InsereTtulos1Click();
    void Edit4Exit();
    void Edit3Exit();
    void b_fornecedorClick();
    void edtRemessaPagtoExit();
    void B_RemessaPagtoClick();
    void Edit2Exit(ui::TObject* Sender = nullptr);
    void b_bancoClick();
    void DBLookupComboBox1CloseUp();
    void DBLookupComboBox2CloseUp();
    void edtIndiceExit();
    void btnInidceClick();
    void EdtGrupoEmpenhoExit();
    void SpdB_GrupoEmpenhoClick();
    void SpB_MarcarTodosClick() { MarcaTitulos(0); }
    void SpB_DesmarcarTodosClick() { MarcaTitulos(1); }
    void SpB_InverteSelecaoClick() { MarcaTitulos(2); }
    void b_detalhesClick();
    void PageControl1Change();
    void SpeedButton3Click(ui::TObject* Sender);

    // ---- payment datasets' events
    void Q_Pagamento_TituloBeforeOpen(db::TDataSet& DataSet);
    void Q_Pagamento_TituloAfterOpen(db::TDataSet& DataSet);
    void Q_Pagamento_TituloAfterInsert(db::TDataSet& DataSet);
    void Q_Pagamento_TituloBeforePost(db::TDataSet& DataSet);
    void Q_TransacaoBeforeOpen(db::TDataSet& DataSet);
    void Q_TransacaoAfterOpen(db::TDataSet& DataSet);
    void Q_TransacaoPagAfterOpen(db::TDataSet& DataSet);
    void Q_MovimentoBancarioAfterInsert(db::TDataSet& DataSet);
    void Q_MovimentoBancarioAfterPost(db::TDataSet& DataSet);

    // ---- public operations
    static double Redonda(double VR, unsigned char casas);
    double ValorIndice(int codigo_indice, rtl::TDateTime data_base);
    double ConversaoMoedas(int indice_titulo, int indice_conta, rtl::TDateTime data_base);
    void AtualizaMoeda(double sequencial_titulo_pagar, double moeda);
    void Reativa_Sql(ui::TObject* Sender);
    void preencheFiltroCriterio();
    bool InicializaDados(double empresaLocal, double empresa, double sequencialTitulo, double codigoTipoBaixa,
                         double Desconto, rtl::TDateTime dataBase, const std::string& Tipo);
    int BaixarPeloFechamentoViagem() const { return FBaixarPeloFechamentoViagem; }
    void SetBaixarPeloFechamentoViagem(int Value) { FBaixarPeloFechamentoViagem = Value; }
    void validaSelecaoTitulosExterior() {}
    void SelectAll(ui::TDBGrid& Grid);
    bool executarBaixa(double sequencialTitulo);
    std::string ValorPagamentoGetText(const db::TField& Sender) const;
    void VerificaEspecieUsuario(const std::string& Usuario, double Titulo);
    void MarcaTitulos(int Operacao);

    // The index of the chosen criterion (0 when none).
    int Criterio() const { return ComboBox1->ItemIndex(); }
    int EmpresaEscolhida() const;
    // The list's statement for one title (:SEQUENCIAL_TITULO_PAGAR), with the list's columns and conditions.
    std::string TextoTitulo() const;
    // Opens `q` (holding TextoTitulo) on one title with the screen's company,
    // base date, currency and user.
    void AbreTitulo(db::TQuery& q, double sequencialTitulo);
    // The cheque of a bank movement on the workstation's cheque printer
    // (its brand and port read when the screen was shown). False when the
    // printer refused it (its message shown); port failures are raised.
    bool Impressao_Cheque(double seqMovimentoBancario);
    // The receipts of the lines of the transaction just settled.
    void ImprimeRecibosPagamento();
    // ---- changing a paid title ("&Modifica" of the paid titles' details)
    std::unique_ptr<db::TUpdateSQL> Upd_Pagamento_Titulo2, Upd_Pagamento_Titulo3;
    // Opens the details list's current line in the line dialog, only its
    // accounts, observation (and the receipt of a payment without movement)
    // open to change.
    void b_modificaClick();
    // The change of one paid line: `movimento` the bank movement (0: a
    // payment without movement, `chave` then its PAGAMENTO_FATURA key), the
    // details' title and the movement list's title (0 on a movement row).
    void ModificaPagamento(double movimento, double chave, double titulo, double tituloMovimento);
    // Refuses (message, silent abort) a title whose payment transaction has an IVA withholding receipt.
    void validaCancelamentoPagamentoRetencao(double Sequencial_Titulo_Pagar);
    // The settlement report of the transaction's work line of a title
    // ("Liquidação por Cancelamento - Pagar"), as a PDF made in memory.
    std::string RelatorioLiquidacaoPdf(double sequencialTitulo);
    // The additions and discounts of a line of the title row `t` (the list's
    // or the line dialog's columns), charges converted by `fator`, by the
    // company's switches, on the payment date.
    database::AcrescimosDescontos Encargos(db::TDataSet& t, double fator, double bruto);
    // Writes the additions and discounts into the line; the net of `bruto` with them.
    static double GravaEncargos(db::TDataSet& linha, const database::AcrescimosDescontos& a, double bruto);

    int LocalEscolhido() const;

    // ---- "Títulos Pagos": payments of a period, their titles, cancellation,
    // reversal and cheque swap; "Baixas Estornadas": reversals and their undo
    // (U_Pagamento_Titulo_Novo_Pagos.cpp)
    ui::TDateEdit* dDataInicial = nullptr;
    ui::TDateEdit* dDataFinal = nullptr;
    ui::TSpeedButton* b_ExecutaTit = nullptr;
    ui::TDBGrid* cxGridMovimento = nullptr;
    ui::TLabel* lbValorTotal = nullptr;
    ui::TLabel* lbQuantidade = nullptr;
    ui::TSpeedButton* SpeedButton2 = nullptr;  // "C&ancelar" of the movement list
    ui::TSpeedButton* b_trocar = nullptr;
    ui::TSpeedButton* b_DetalheLiquidacao = nullptr;
    ui::TDBGrid* cxGridDetalhe = nullptr;
    ui::TSpeedButton* SpeedButton4 = nullptr;  // "C&ancelar" of the details list
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_estornar = nullptr;
    ui::TPanel* pnlCheques = nullptr;
    ui::TcxGrid* cxGridCheques = nullptr;  // the received cheques of a "T" row
    ui::TcxGridDBTableView* cxGridChequesDBTV = nullptr;
    ui::TDateEdit* Edt_DataInicial = nullptr;
    ui::TDateEdit* Edt_DataFinal = nullptr;
    ui::TSpeedButton* SpB_BaixasEstornadas = nullptr;
    ui::TSpeedButton* SpdB_DesfazerBaixa = nullptr;
    ui::TDBGrid* cxGridEstorno = nullptr;
    ui::TDBGrid* cxGridTitulosEstornos = nullptr;
    std::unique_ptr<db::TQuery> Q_Titulo, Q_Pagamento_Fatura, Q_ChequeMovimento, Qr_Estorno, Qr_TitulosEstornos;
    std::unique_ptr<db::TDataSource> DS_Cheque, DS_Detalhe, DS_ChequeMovimento, DS_Estorno, DS_TitulosEstornos;

    void b_ExecutaTitClick();
    void Q_ChequeAfterScroll();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void b_DetalheLiquidacaoClick();
    void b_estornarClick();
    void b_trocarClick();
    void SpB_BaixasEstornadasClick();
    void SpdB_DesfazerBaixaClick();
    // Cancels the current payment row; whether the title is open afterwards.
    bool executarCancelamento(double sequencialTitulo);
    bool MovimentoConciliado(double movimento);
    void ValidaBaixaConversao(double titulo);
    // The details list of the current payment row (the titles of a movement or of a payment row).
    db::TQuery& DetalheAtual();

private:
    void CriaControles();
    void CriaConsultas();
    void MostraCriterio();
    enum class Caminho { Entrada, Fornecedor, Retencao, Periodo, Remessa };
    void Pesquisa(Caminho caminho, bool verificaEspecie = false);
    void AbreAuxiliar(bool verificaEspecie);
    // What the settlement currencies were last written for: the selection's
    // text and parameters, and what the database held after the write.
    struct MoedasGravadas {
        std::string selecao;
        db::TDatabase::ChangeStamp depois;
    };
    std::optional<MoedasGravadas> moedasGravadas_;
    void LigaParametros(db::TQuery& q, bool lista);
    void AtualizaBotoes();
    void AtualizaDetalhes();
    std::string TextoAchaTitulo(const std::string& condicao, bool ordemVenda) const;
    void JuntaTitulos(db::TQuery& achados, ui::TWinControl& caixa, bool textoComDoisBrancos);
    void CancelaTransacao();
    void CriaConsultasPagamento();
    // A settlement by cancellation builds its line in the national currency.
    double MontaLinha(const TContasPadrao& contas, bool cancelamento = false);
    // The title at the list's cursor must have a bank bearer.
    void VerificaBancoPortador();
    // "&Baixar" of kind "N" on the title at the list's cursor.
    void LiquidacaoCancelamento(const TContasPadrao& contas);

    void CriaConsultasPagos();
    void CriaControlesPagos();
    void AtualizaBotoesPagos(bool pesquisa);
    void VerificaCancelamento();
    // justificativa: the cancelled cheque's, asked before the transaction (empty: none).
    void CancelaLinha(double& tituloCancelado, const std::string& justificativa);
    // The compensation of payment transaction `transacao` undone whole.
    void CancelaCompensacao(double transacao);
    void CancelaTituloDetalhe(double& tituloCancelado, const std::string& justificativa);
    void LimpaTransacaoTitulo(double titulo);
    Caminho ultimo_ = Caminho::Entrada;
    bool fechando_ = false;
};

extern TF_Pagamento_Titulo_Novo* F_Pagamento_Titulo_Novo;

// Small helpers of the payment units.
namespace pagamento {
// The message box of a refusal, then the silent abort.
[[noreturn]] void Aviso(const std::string& texto, ui::TMsgDlgType tipo);
// A query on "Data_Base" holding the text.
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql);
int Inteiro(const rtl::Variant& v);  // 0 for null or empty
double Num(const db::TField& f);     // 0 for null
// A payable title in its editor, for consultation only.
void ConsultaTituloPagar(int empresa, double chave);
// The value a line's statement writes for a column (":COLUNA", an account
// null when its amount is 0, currency and rate 1 when empty, the date's day).
std::string ValorLinha(const std::string& coluna);
extern const char* const kPendenteCancelamento;
// A settlement by cancellation: the request awaiting approval and the direct
// settlement, each refused when the title was settled or a request filed meanwhile.
extern const std::string kSolicitaCancelamento;
extern const std::string kLiquidaCancelamento;
}  // namespace pagamento
