#pragma once
// TF_Titulo_Pagar_Detalhe: the modal editor of one payable title. It keeps
// no dataset of its own for the title: its controls are bound to the list's
// Q_TituloPagar, whose dataset events carry the save rules.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

class TF_Titulo_Pagar;
class TPaginaModalidadeTitulo;

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe();
    ~TF_Titulo_Pagar_Detalhe() override;

    TF_Titulo_Pagar* Lista = nullptr;

    ui::TSpeedButton* b_parcela = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TS_Documento = nullptr;
    ui::TTabSheet* TS_NotaEntrada = nullptr;
    // "Modalidade Pagamento": the title's payment-modality rows.
    ui::TTabSheet* TS_Modalidade = nullptr;
    std::unique_ptr<TPaginaModalidadeTitulo> PaginaModalidade;
    ui::TDBRadioGroup* RG_Origem = nullptr;
    ui::TDBEdit* DBEdit20 = nullptr;  // company
    ui::TButton* b_Empresa = nullptr;
    ui::TDBEdit* DBEdit13 = nullptr;  // local company
    ui::TButton* B_Local = nullptr;
    ui::TDBEdit* DBEdit15 = nullptr;  // species
    ui::TButton* B_Especie = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;  // number
    ui::TDBEdit* DBEdit2 = nullptr;  // supplier
    ui::TButton* b_Fornecedor = nullptr;
    ui::TDBEdit* DBEdit3 = nullptr;  // supplier name
    ui::TLabel* L_Emissao = nullptr;
    ui::TDBDateEdit* DBDateEdit1 = nullptr;  // emission
    ui::TDBDateEdit* DBDateEdit2 = nullptr;  // original due date
    ui::TDBDateEdit* DBDateEdit3 = nullptr;  // due date
    ui::TDBEdit* DBEdit4 = nullptr;          // currency
    ui::TButton* b_indice = nullptr;
    ui::TDBEdit* DBEdit7 = nullptr;  // value
    ui::TDBEdit* dbMultaPerc = nullptr;
    ui::TDBEdit* DBEdit8 = nullptr;  // fine
    ui::TDBEdit* dbMoraPerc = nullptr;
    ui::TDBEdit* DBEdit9 = nullptr;   // daily interest
    ui::TDBEdit* DBEdit12 = nullptr;  // interest value
    ui::TDBEdit* RaruzoDBCalcEdit4 = nullptr;  // discount
    ui::TDBComboBox* DBComboBox1 = nullptr;    // discount type
    ui::TDBDateEdit* DBDateEdit4 = nullptr;    // discount date
    ui::TDBEdit* DBEdit16 = nullptr;           // daily discount
    ui::TDBEdit* DBEdit14 = nullptr;           // expenses
    ui::TDBEdit* DBEdit11 = nullptr;           // bank's title number
    ui::TDBEdit* DBEdit10 = nullptr;           // bank
    ui::TButton* b_Banco = nullptr;
    ui::TDBEdit* dbEdtTaxaBoleto = nullptr;
    ui::TDBEdit* DBEdit_ValorLiquido = nullptr;
    ui::TDBMemo* edmObservacao = nullptr;
    ui::TDBMemo* edmObservacaoPagEletronico = nullptr;
    ui::TLabel* L_OrdemVenda = nullptr;
    ui::TDBEdit* DBEdit_DescricaoIndice = nullptr;
    ui::TLabel* L_CotacaoDia = nullptr;
    ui::TDBEdit* DBEdit_CotacaoDia = nullptr;
    ui::TPanel* P_FechamentoCambio = nullptr;
    ui::TDBDateEdit* DBDateEdit_FechamentoCambio = nullptr;
    ui::TDBEdit* DBEdit_ValorFechamentoCambio = nullptr;
    ui::TPanel* P_OrdemVenda = nullptr;
    ui::TDBEdit* edtOrdemExp = nullptr;

    // Settlement history and its summary by currency ("Histórico Pagamento").
    ui::TTabSheet* TS_HistoricoPagamento = nullptr;
    ui::TDBGrid* DBGrid_Baixa = nullptr;
    ui::TSpeedButton* b_imprimir = nullptr;
    ui::TPanel* P_Legenda = nullptr;
    ui::TPanel* P_Nacional = nullptr;
    ui::TPanel* P_Cotacao = nullptr;
    ui::TPanel* P_Estrangeira = nullptr;
    ui::TLabel* L_MoedaNacional = nullptr;    // national column title
    ui::TLabel* L_MoedaEstrangeira = nullptr; // foreign column title
    ui::TLabel* L_Liquidado1 = nullptr;       // foreign settled rows
    ui::TLabel* L_Liquidado2 = nullptr;
    ui::TLabel* L_ValorLiquidadoN = nullptr;
    ui::TLabel* L_ValorLiquidado1 = nullptr;
    ui::TLabel* L_ValorLiquidado2 = nullptr;
    ui::TLabel* L_EmAberto = nullptr;
    ui::TDBGrid* DBGrid_NotaEntrada = nullptr;

    std::unique_ptr<db::TQuery> Q_Baixa;
    std::unique_ptr<db::TDataSource> DS_Baixa;
    std::unique_ptr<db::TQuery> Q_ConfigKorva;
    std::unique_ptr<db::TQuery> Q_Resumo;
    std::unique_ptr<db::TQuery> Q_Cotacao;
    std::unique_ptr<db::TQuery> Q_NotaEntrada;
    std::unique_ptr<db::TDataSource> DS_NotaEntrada;
    std::unique_ptr<db::TQuery> Q_ValorAtualizado;

    bool AtivaOuDesativa = true;
    int gerou_parcela = 0;
    int oldOrigem = -1;
    std::string sql_baixa;
    bool nao_gravou = false;
    int plano_contas_unificado = 0;
    bool altera_distribuicao = false;
    // ALTERA_TITULO_PAGAR as the list last read it.
    int AlteraTituloEmpresa = 0;

    void Liga(db::TDataSource* fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    // "&Novo": save and start another title.
    void B_NovoClick(ui::TObject* Sender) override;

    void DBEdit20Exit(ui::TObject* Sender);
    void DBEdit13Exit(ui::TObject* Sender);
    void DBEdit15Exit(ui::TObject* Sender);
    void DBEdit1Exit(ui::TObject* Sender);
    void DBEdit2Exit(ui::TObject* Sender);
    void DBDateEdit2Exit(ui::TObject* Sender);
    void DBDateEdit3Exit(ui::TObject* Sender);
    void DBEdit10Exit(ui::TObject* Sender);
    void DBEdit4Exit(ui::TObject* Sender);

    // Searches of the header (buttons and F3).
    void b_EmpresaClick(ui::TObject* Sender);
    void B_LocalClick(ui::TObject* Sender);
    void B_EspecieClick(ui::TObject* Sender);
    void b_FornecedorClick(ui::TObject* Sender);
    void b_BancoClick(ui::TObject* Sender);
    void b_indiceClick(ui::TObject* Sender);

    // Origin group.
    void RG_OrigemEnter(ui::TObject* Sender);
    void RG_OrigemClick(ui::TObject* Sender);
    void RG_OrigemChange(ui::TObject* Sender);
    void desabilita_origem_avulso();
    void habilita_origem_previsao();

    // Charges and net value.
    void dbMultaPercExit(ui::TObject* Sender);
    void DBEdit8Exit(ui::TObject* Sender);
    void dbMoraPercExit(ui::TObject* Sender);
    void DBEdit9Exit(ui::TObject* Sender);
    void DBEdit12Exit(ui::TObject* Sender);
    void RaruzoDBCalcEdit4Exit(ui::TObject* Sender);
    void DBComboBox1Exit(ui::TObject* Sender);
    void DBEdit16Exit(ui::TObject* Sender);
    void dbEdtTaxaBoletoExit(ui::TObject* Sender);
    void DBEdit7Exit(ui::TObject* Sender);
    // Net amount to pay today under the row's terms.
    double CalculaEncargos();
    void Calcula_Valor_Liquido();
    // Settled gross total of the payments made without a modality row.
    double TotalBaixadoSemModalidade();
    // Today's value of a currency (1 when it has none).
    double ValorIndiceHoje(const rtl::Variant& CodigoIndice);
    std::string CifraMoeda(const rtl::Variant& CodigoMoeda);

    // Settlement history, its summary by currency and the side pages.
    void AbreBaixa();
    void Q_BaixaAfterOpen(db::TDataSet& DataSet);
    void ResumoMoedas();
    void MostraPaineisMoeda(bool Mostra);
    void MostraOrdemVendaCompensacao();
    void MostraFechamentoCambio();
    void VerificaLocalCobranca();
    void PageControl1Change(ui::TObject* Sender);
    // The stored title read again into the cached row, nothing written.
    void RecarregaTitulo();

    // The editor's origin choices after a store or an edit (which items may be chosen).
    void OpcoesOrigem();
    // Applies the editing mode chosen by the opener.
    void AtivaDesativaControle();
    // Whether the title has cost rows; cost rows come with the cost issue.
    bool TemRateio() const { return false; }
    // The title's cost rows; nothing until the cost screens exist (as for a title without entry note).
    void GeraCustoTituloPagar() {}
    // Advance totals of the title (the advances page).
    void AbreTotal(const rtl::Variant&) {}
    // Cost-distribution check of the close; the cost screens bring its rule.
    void Verifica_Rateio() {}
    // Whether the last opening stored the title.
    bool Gravou() const { return gravou_; }

private:
    void Cor(ui::TWinControl& c);
    // The exits of the discount (DoTipo false) and of its type.
    void SaidaDesconto(bool DoTipo);
    // The close's minimum-term check; false after its message.
    bool PrazoMinimoAtendido();
    void RegraReplicacao();
    // The local company of a title under the "METODO_C" calculation.
    void LocalCobrancaMetodoC();
    // Drops the title's entry-note links inside its save.
    void DesvinculaNotas();
    // The history page's queries and controls (built once).
    void CriaHistorico();
    void AbreNotaEntrada();
    // The searches' shared tail: the chosen value into the field, then its exit.
    void Pesquisado(ui::TDBEdit& Edit, const rtl::Variant& Valor);
    bool gravou_ = false;
    // Entry-note links the user agreed to drop; dropped when the title is saved.
    bool desvincula_notas_ = false;
    // The goods-return close applied the row without emptying the cache.
    bool aplicado_devolucao_ = false;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;

// The title number as stored: signs become points, accented vowels lose their accents.
std::string NormalizaNumeroTitulo(const std::string& Numero);
