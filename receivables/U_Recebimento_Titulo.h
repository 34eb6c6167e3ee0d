#pragma once
// Receipt of receivable titles: the proposed receipt line of an open title,
// the settlement kinds, and the writes of each way of receiving (bank credit,
// cheques, conversion into new titles, direct receipt) with the cancellations
// of the settled receipts. Every write is one guarded transaction on
// "Data_Base" that first checks that each title is still open, and brings the
// titles up to date from their receipt rows (KORVA_FIN.PKG_TITULO_RECEBER.
// ATUALIZA_BAIXA). Account codes that are absent are written as NULL.
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

// A message for the user that stops the action; nothing was written.
class ERecebimento : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The proposal's default accounts (account numbers, 0 when none) and switches
// of KORVA_FIN.PARAMETROS.
struct TParametrosRecebimento {
    double ContaAcrescimo1 = 0, ContaAcrescimo2 = 0, ContaDesconto1 = 0, ContaDesconto2 = 0;
    bool Acrescimo1Multa = false, Acrescimo1Mora = false, Acrescimo2Multa = false, Acrescimo2Mora = false;
    bool Desconto1DescontoAte = false, Desconto1Abatimento = false, Desconto2DescontoAte = false,
         Desconto2Abatimento = false;
};

// The company's parameters; nothing when the company has no row.
std::optional<TParametrosRecebimento> LeParametrosRecebimento(int Empresa);

// An open title at the base date, as the open-title list shows it.
struct TTituloAberto {
    double Chave = 0;
    double ValorAberto = 0, ValorAtualizado = 0, ValorMulta = 0, ValorMora = 0;
    double ValorDesconto = 0;  // the early-payment discount at the base date
    int DiasAtraso = 0;
    double Abatimento = 0;
};

// The open titles of the keys at the base date (fine, interest and updated value at that date).
std::vector<TTituloAberto> LeTitulosAbertos(const std::vector<double>& Chaves, rtl::TDateTime DataBase);

// One receipt line (a row of WORK_RECEBIMENTO). Accounts are account codes; Null when none.
struct TLinhaRecebimento {
    double Titulo = 0;
    int TipoBaixa = 0;
    double Bruto = 0, Liquido = 0, Acrescimo1 = 0, Acrescimo2 = 0, Desconto1 = 0, Desconto2 = 0;
    rtl::Variant ContaAcrescimo1 = rtl::Variant::Null(), ContaAcrescimo2 = rtl::Variant::Null(),
                 ContaDesconto1 = rtl::Variant::Null(), ContaDesconto2 = rtl::Variant::Null();
    rtl::TDateTime Data = 0;
    std::string Observacao;
};

// The proposed line of an open title (account numbers in the Conta* fields
// until ContasParaCodigos): the switched charges in their slots and the net
// the updated value, by the receivable value rule's proposal. A full goods
// return on the one-title path gives a line of zeros without accounts.
TLinhaRecebimento PropoeLinha(const TTituloAberto& Titulo, const TParametrosRecebimento& Parametros,
                              rtl::TDateTime DataBase, int TipoBaixa, bool DevolucaoIntegral = false);

// Account numbers to the account codes of the local company (or its branches);
// a number without an account, or of an amount of 0, becomes Null.
void ContasParaCodigos(TLinhaRecebimento& Linha, int Local);

// The line editor's amounts: under gross the net follows, under net the gross.
void AtualizaValor(TLinhaRecebimento& Linha, bool PeloLiquido);

// The kind of a settlement type the user may use for receiving; "" when none.
std::string TipoDaBaixa(int TipoBaixa);
// Refuses type 0 and kinds other than B, C, D, F, N, V with the screen's messages.
void VerificaTipoBaixa(int TipoBaixa, const std::string& Tipo);
// Refuses titles whose collection species may not be settled with the type.
void VerificaEspecieCobranca(int TipoBaixa, const std::vector<double>& Titulos);
// "V": the titles of one client.
void VerificaMesmoCliente(const std::vector<double>& Titulos);
// The bank credit's document: the title number of a single line, else "DIVERSOS".
std::string DocumentoCredito(const std::vector<TLinhaRecebimento>& Linhas);
double TotalLiquido(const std::vector<TLinhaRecebimento>& Linhas);

// The work lines of this connection.
void LimpaLinhas();
void GravaLinha(const TLinhaRecebimento& Linha);
std::vector<TLinhaRecebimento> LeLinhas();
void ExcluiLinha(double Titulo);

// Direct receipt (kinds D, F, N): one RECEBIMENTO_FATURA row.
void GravaRecebimentoFatura(const TLinhaRecebimento& Linha);

struct TCreditoBancario {
    double ContaCorrente = 0;    // SEQUENCIAL_CONTA_CORRENTE
    int Historico = 0;
    std::string Especie;
    std::string Documento;
    rtl::TDateTime Data = 0;
    double Movimento = 0;        // drawn at show when the document is the movement key, else 0
    bool DocumentoSequencial = false;
};
// The movement and one RECEBIMENTO_TITULO row per work line; the movement's key.
double ConfirmaCreditoBancario(const TCreditoBancario& Credito);

// Cheques: the lines must add up to the cheques at two decimals; then one
// receipt line per title line and a link to every cheque.
void ConfirmaCheques(const std::vector<double>& Cheques);
// Removes the cheques saved in a cancelled cheque window.
void CancelaCheques(const std::vector<double>& Cheques);

// Conversion: the amount proposed for the next new title, and the confirmation
// (header, one item per source and per new title, a kind-V direct receipt per
// source title); the conversion's key.
double ValorNovoTitulo(const std::vector<TLinhaRecebimento>& Linhas, const std::vector<double>& ValoresNovos);
// The receipt a conversion writes for a source line: the new titles add up to
// the gross, so it is received at its gross with no additions or discounts.
TLinhaRecebimento LinhaDaConversao(TLinhaRecebimento Linha);
double ConfirmaConversao(const std::vector<double>& NovosTitulos, const std::vector<double>& ValoresNovos,
                         double Cliente);
// Deletes the new titles saved in a cancelled conversion window.
void CancelaConversao(const std::vector<double>& NovosTitulos);

// Settled receipts: a whole receipt or one title out of a bank credit.
enum class TTipoRecebimento { Fatura, Credito, Cheque, Conversao };
// KORVA_RH.FUNCIONARIO.CANCELAR_LIQUIDACAO of the user (0 without a row).
int PermiteCancelar();
void CancelaRecebimento(TTipoRecebimento Tipo, double Chave, int PermiteCancelar);
void RetiraTituloCredito(double Movimento, double Titulo, int PermiteCancelar);

// The companies the user may see ("(NN) name"), with the row 0 shown as
// Todas for a company box that offers every company (none when null).
std::string TextoEmpresasPermitidas(const char* Todas);

// The search criteria of the open-title list.
enum class TCriterio { Chave, NumeroTitulo, Cliente, Periodo, CodigoBarras, Representante };
struct TPesquisaTitulos {
    TCriterio Criterio = TCriterio::Chave;
    int Empresa = 0;  // 0: every company
    int Local = 0;
    rtl::TDateTime DataBase = 0;
    std::vector<double> Chaves;  // gathered one by one (key, number, bank number)
    double Codigo = 0;           // client or agent
    int Mes = 0;                 // due month, 0: every month
    rtl::TDateTime Inicial = 0, Final = 0;
};
// The key of the title a gathering criterion finds, or the criterion's message.
double AchaTitulo(const TPesquisaTitulos& Pesquisa, const std::string& Valor);
// The open titles of the search, by due date; every value is bound.
std::vector<double> PesquisaTitulosAbertos(const TPesquisaTitulos& Pesquisa);

// ---------------------------------------------------------------------------
// The receipt screen "Liquidação de Títulos": page 1 finds the open titles and
// receives them (the dialogs of each kind work on its datasets), page 2 lists
// the settled receipts. The work lines live in this connection's private
// WORK_RECEBIMENTO, so opening the screen runs no DDL and leaves an open
// transaction alone.
#include <memory>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Recebimento_Titulo_Banco_Detalhe;

class TF_Recebimento_Titulo : public TF_Single_Form {
public:
    TF_Recebimento_Titulo();
    ~TF_Recebimento_Titulo() override;

    ui::TSpeedButton* b_detalhes = nullptr;
    ui::TPanel* Panel3 = nullptr;
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;  // "&Local"
    ui::TDBLookupComboBox* DBLookupComboBox3 = nullptr;  // "&Empresa"
    ui::TDateEdit* DataBase = nullptr;
    ui::TComboBox* ComboBox1 = nullptr;  // "&Critério"
    ui::TEdit* Edit1 = nullptr;          // key
    ui::TEdit* Edit4 = nullptr;          // number or bank number
    ui::TEdit* Edit2 = nullptr;          // client or agent
    ui::TSpeedButton* b_cliente = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TLabel* Label6 = nullptr;
    ui::TSpinEdit* Edit_Mes = nullptr;
    ui::TDateEdit* DateEdit1 = nullptr;
    ui::TDateEdit* DateEdit2 = nullptr;
    ui::TSpeedButton* b_executa = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabSheet1 = nullptr;
    ui::TTabSheet* TabSheet2 = nullptr;
    ui::TEdit* Edit3 = nullptr;  // "T&ipo Baixa"
    ui::TSpeedButton* b_tipobaixa = nullptr;
    ui::TLabel* Label4 = nullptr;
    ui::TSpeedButton* b_baixar = nullptr;
    ui::TDBGrid* DBGrid3 = nullptr;
    // page 2
    ui::TDateEdit* RaruzoDateTimeEdit1 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit2 = nullptr;
    ui::TDBLookupComboBox* DBLookupComboBox2 = nullptr;  // "Tipo Baixa"
    ui::TSpeedButton* SpeedButton1 = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TLabel* DBText1 = nullptr;  // "Quantidade"
    ui::TLabel* DBText2 = nullptr;  // "Valor Total"
    ui::TSpeedButton* b_cancelar = nullptr;
    ui::TSpeedButton* B_Imprime = nullptr;
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TSpeedButton* SpeedButton2 = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    // "Executa Consulta" (F9) of the search panel and of page 2; "Insere
    // Títulos" (Insert) of the key boxes and of the number box (the base's
    // PopupMenu3 keeps the form's Esc)
    ui::TPopupMenu* PopupConsulta = nullptr;
    ui::TMenuItem* ExecutaConsulta1 = nullptr;
    ui::TPopupMenu* PopupInsere = nullptr;
    ui::TMenuItem* InsereTitulos1 = nullptr;
    ui::TPopupMenu* PopupInsere4 = nullptr;
    ui::TMenuItem* InsereTtulos1 = nullptr;
    ui::TPopupMenu* PopupMenu2 = nullptr;
    ui::TMenuItem* MenuItem2 = nullptr;

    std::unique_ptr<db::TQuery> Q_Local, Q_Empresa, Q_Titulo_Aberto, Q_Recebimento_Titulo, Q_Cheque_Pre, Q_Tipo_Baixa,
        Q_Baixa, Q_Recebimento, Q_Recebimento_Titulo_Cheque, Q_Recebimento_Fatura, Q_Recebimento_Conversao;
    std::unique_ptr<db::TUpdateSQL> Upd_Recebimento_Titulo, Upd_Recebimento_Titulo2, Upd_Recebimento_Titulo3,
        Upd_Recebimento_Titulo4, UpdateSQL3;
    std::unique_ptr<db::TDataSource> DS_Local, DS_Empresa, DS_Titulo_Aberto, DS_Recebimento_Titulo, DS_Cheque_Pre,
        DS_Tipo_Baixa, DSQ_Baixa, DSQ_Recebimento, DSQ_Recebimento_Titulo_Cheque, DSQ_Recebimento_Fatura,
        DSQ_Recebimento_Conversao;

    std::string sql_anterior, sql_anterior_titulo, sql_anterior_cheque;
    std::vector<double> clausula_in_titulo;  // keys gathered one by one
    rtl::TDateTime v_data_base = 0;
    std::string v_tipo_baixa;
    double v_total_cheques_inserido = 0;
    int permite_cancelar = 0;
    bool devolucao = false;
    bool devolucao_integral = false;
    double ultima_sequence = 0;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void PageControl1Change();
    void ComboBox1Change();
    void Edit1Exit();
    void Edit4Exit();
    void InsereTitulos1Click();
    void InsereTtulos1Click();
    void Edit2Exit();
    void b_executaClick();
    void b_clienteClick();
    void DataBaseExit();
    void b_tipobaixaClick();
    // False when the type may not be used (the receipt stops).
    bool Edit3Exit();
    void b_baixarClick();
    void b_detalhesClick();
    // Refreshes the open-title list: settled titles leave it.
    void Reativa_Sql(ui::TObject* Sender = nullptr);
    // The local company of the receipt.
    int EmpresaLocal() const;
    // The local company box, as the dialogs read it (0 in goods-return mode).
    int LocalDosDialogos() const;
    // The settlement type in "T&ipo Baixa".
    int TipoBaixa() const;
    TCriterio Criterio() const { return static_cast<TCriterio>(ComboBox1->ItemIndex() < 0 ? 0 : ComboBox1->ItemIndex()); }

    void Q_Recebimento_TituloBeforePost(db::TDataSet& DataSet);
    void Q_Cheque_PreBeforeInsert(db::TDataSet& DataSet);
    void Q_Cheque_PreAfterInsert(db::TDataSet& DataSet);
    void Q_Cheque_PreBeforePost(db::TDataSet& DataSet);
    // The receipt-line dataset on the work table, restricted to the lines of the receipt.
    void AbreLinhas(const std::vector<double>& Titulos);

    // page 2: settled receipts
    void SpeedButton1Click();
    void Q_BaixaAfterOpen();
    void Q_BaixaAfterScroll();
    void b_cancelarClick();
    void SpeedButton2Click();
    void b_modificaClick();
    void B_ImprimeClick();
    TTipoRecebimento TipoDaLinha() const;

private:
    void CriaPaginaLiquidados();
    TPesquisaTitulos Pesquisa() const;
    void MostraCriterio();
    void AbreTitulos(const std::vector<double>& Chaves);
    void ReabreBaixa();
    ui::TWinControl* CaixaDoCriterio() const;
};

extern TF_Recebimento_Titulo* F_Recebimento_Titulo;

// Opens, read-only, the receivable title of the payable-approval screen's current row.
namespace hostscreens {
class TF_AprovacaoTituloPagar;
}
void AbreTituloReceberAprovacao(hostscreens::TF_AprovacaoTituloPagar& Aprovacao);
// The title opened read-only in the receivable editor; for an approval also without its new,
// save and instalment commands.
void AbreTituloSomenteLeitura(double Empresa, double Chave, bool Aprovacao);
