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
#include "platform/ui/Menus.h"

namespace print {
class TReport;
class TDBPipeline;
}

class TF_Titulo_Pagar;
class TPaginaDistribuicaoTitulo;
class TF_GerarParcelasContasPagar;
class TPaginaModalidadeTitulo;
class TF_Titulo_Pagar_Detalhe_Ocorrencia;
class TF_Titulo_Pagar_Detalhe_Anexos;

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe();
    ~TF_Titulo_Pagar_Detalhe() override;

    TF_Titulo_Pagar* Lista = nullptr;

    ui::TSpeedButton* b_parcela = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TS_Documento = nullptr;
    ui::TTabSheet* TS_NotaEntrada = nullptr;
    // "Distribuição Financeira": the title's cost rows.
    std::unique_ptr<TPaginaDistribuicaoTitulo> PaginaDistribuicao;
    // The instalment generator behind "G&erar Parcelas" (created with the editor).
    TF_GerarParcelasContasPagar* F_GerarParcelas = nullptr;
    void b_parcelaClick(ui::TObject* Sender);
    void CriaGeradorParcelas();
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
    // set by the supplier-advance screen that opens the editor: the origin "Adiantamento" may be chosen
    bool AdiantamentoFornecedorDetalhe = false;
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
    void RG_OrigemExit(ui::TObject* Sender);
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
    // The origin items of the configuration ("utiliza_academico"), and one
    // item enabled or not by its code (nothing when the group lacks it).
    static bool UtilizaAcademico();
    void MontaItensOrigem();
    void HabilitaItemOrigem(const std::string& codigo, bool habilita);
    // Applies the editing mode chosen by the opener.
    void AtivaDesativaControle();
    // Whether the title has stored cost rows.
    bool TemRateio();
    // An entry-note title's cost rows rebuilt from its note (from the configured date on).
    void GeraCustoTituloPagar();
    // Advance totals of the title (the advances page).
    void AbreTotal(const rtl::Variant& Chave);
    // A species that requires a full distribution: the rows must add up to the value (aborts).
    void Verifica_Rateio();
    // Stores the title: post, apply and commit in one transaction; a failure
    // rolls back and keeps the cache and the edit state. Either way the row is
    // left in edit state.
    void Gravar();
    // Whether the last opening stored the title.
    bool Gravou() const { return gravou_; }
    // "&Grava": the number and the species first; goods-return mode saves with Gravar.
    void B_GravaClick(ui::TObject* Sender) override;

    // "Favorecido": the payee among the supplier's bank accounts.
    ui::TTabSheet* TS_Favorecido = nullptr;
    ui::TDBEdit* edtFavorecido = nullptr;
    ui::TButton* btnFavorecido = nullptr;
    ui::TLabel* L_CgcFavorecido = nullptr;
    ui::TDBEdit* DBEdit_CgcFavorecido = nullptr;
    void edtFavorecidoExit(ui::TObject* Sender);
    void btnFavorecidoClick(ui::TObject* Sender);
    // Enabled only while the title has no payment-modality row.
    void HabilitaFavorecido(bool Sim);

    // Contract ("T"), student registration ("C") and export sales order links.
    ui::TLabel* L_Contrato = nullptr;
    ui::TDBEdit* DBEdit18 = nullptr;
    ui::TButton* B_Contrato = nullptr;
    ui::TLabel* L_Documento = nullptr;
    ui::TDBEdit* dbdtDocumento = nullptr;
    ui::TButton* b_Matricula = nullptr;
    ui::TButton* btnOrdemVenda = nullptr;
    void B_ContratoClick(ui::TObject* Sender);
    void DBEdit18Exit(ui::TObject* Sender);
    void b_MatriculaClick(ui::TObject* Sender);
    void btnOrdemVendaClick(ui::TObject* Sender);
    void edtOrdemExpExit(ui::TObject* Sender);
    // The link controls of an origin (contract for "T" without exchange contract, document for "C").
    void MostraVinculosOrigem(const std::string& Origem);

    // The printed settlement history (preview), built on first use.
    ui::TMenuItem* MenuItem6 = nullptr;  // "Imprime" (Ctrl+P)
    std::unique_ptr<print::TDBPipeline> PL_Baixa;
    std::unique_ptr<print::TReport> RB_Relatorio;
    void b_imprimirClick(ui::TObject* Sender);
    void MenuItem6Click(ui::TObject* Sender) { b_imprimirClick(Sender); }
    void RB_RelatorioBeforePrint();
    // Reversals red; the conversion grids show the title itself in bold navy.
    void DBGrid1DrawColumnCell(ui::TObject* Sender, const ui::TRect& Rect, int DataCol, ui::TColumn& Column,
                               ui::TGridDrawState State);
    void dbg_ConversaoDrawColumnCell(ui::TDBGrid& Grid, db::TQuery& Query, const ui::TRect& Rect, int DataCol,
                                     ui::TColumn& Column, ui::TGridDrawState State);

    // Read-only side pages.
    ui::TTabSheet* TS_Conversao = nullptr;
    ui::TTabSheet* TS_TitulosAdiantamento = nullptr;
    ui::TTabSheet* TS_HistoricoCancelamentoPagFor = nullptr;
    ui::TTabSheet* TS_HistoricoCancelamento = nullptr;
    ui::TTabSheet* TS_HistoricoAprovacao = nullptr;
    ui::TDBGrid* dbg_Origem = nullptr;
    ui::TDBGrid* dbg_Destino = nullptr;
    std::unique_ptr<db::TQuery> Q_ConversaoOrigem, Q_ConversaoDestino, Q_TitulosAdiantamento, Q_TipoBaixa,
        Q_HistoricoCancelamentoPagFor, Q_HistoricoCancelamento, Q_HistoricoAprovacao, Q_Parametros, Q_Total;
    std::unique_ptr<db::TDataSource> DS_ConversaoOrigem, DS_ConversaoDestino, DS_TitulosAdiantamento, DS_TipoBaixa,
        DS_HistoricoCancelamentoPagFor, DS_HistoricoCancelamento, DS_HistoricoAprovacao, DS_Total;
    // Reopens the side pages' queries for the current title; the conversion page shows only in a conversion.
    void AbrePaginasLaterais();
    void MostraPainelAdiantamento(bool adiantamento);
    // The title's entry notes (page "Nota Entrada").
    void AbreNotaEntrada();

    // "Ocorrências": the title's occurrence history, typed in the entry form.
    ui::TTabSheet* TS_Ocorrencias = nullptr;
    ui::TDBGrid* DBGrid4 = nullptr;
    ui::TSpeedButton* b_add_ocorrencia = nullptr;
    ui::TSpeedButton* b_del_ocorrencia = nullptr;
    ui::TMenuItem* Adiciona2 = nullptr;  // Insert
    ui::TMenuItem* Exclui2 = nullptr;    // Ctrl+Del
    std::unique_ptr<db::TQuery> Q_HistoricoOcorrencia;
    std::unique_ptr<db::TDataSource> DS_HistoricoOcorrencia;
    std::unique_ptr<db::TUpdateSQL> Upd_HistoricoOcorrencia;
    TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Ocorrencia = nullptr;
    void AbreOcorrencias();
    void b_add_ocorrenciaClick(ui::TObject* Sender);
    void b_del_ocorrenciaClick(ui::TObject* Sender);
    // A click in the observation column shows the whole observation.
    void DBGrid4CellClick(ui::TColumn& Column);
    void Q_HistoricoOcorrenciaAfterInsert(db::TDataSet& DataSet);
    void Q_HistoricoOcorrenciaBeforePost(db::TDataSet& DataSet);
    void Q_HistoricoOcorrenciaBeforeDelete(db::TDataSet& DataSet);
    // Why the occurrence at the cursor may not be deleted; empty when it may.
    std::string RecusaExclusaoOcorrencia(db::TDataSet& DataSet);

    // "Anexos": files attached to the title, typed in the attachment entry form.
    ui::TTabSheet* tabAnexos = nullptr;
    ui::TDBGrid* cxGridAnexos = nullptr;
    ui::TSpeedButton* B_AdicionaAnexos = nullptr;
    ui::TSpeedButton* B_ModificaAnexos = nullptr;
    ui::TSpeedButton* B_ExcluiAnexos = nullptr;
    ui::TSpeedButton* B_AnexosNotaEntrada = nullptr;  // " &Anexos" of the page "Nota Entrada"
    ui::TSpeedButton* SpeedButton6 = nullptr;         // "&Vencimentos" of the page "Nota Entrada"
    std::unique_ptr<db::TQuery> Q_TituloPagarAnexos;
    std::unique_ptr<db::TDataSource> DS_TituloPagarAnexos;
    std::unique_ptr<db::TUpdateSQL> UPD_TituloPagarAnexos;
    TF_Titulo_Pagar_Detalhe_Anexos* F_Anexos = nullptr;
    void AbreAnexos();
    void tabAnexosShow(ui::TObject* Sender);
    void B_AdicionaAnexosClick(ui::TObject* Sender);
    void B_ModificaAnexosClick(ui::TObject* Sender);
    void B_ExcluiAnexosClick(ui::TObject* Sender);
    // Opens the current attachment's stored file (a private copy).
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject* Sender);
    void B_AnexosNotaEntradaClick(ui::TObject* Sender);
    void SpeedButton6Click(ui::TObject* Sender);
    void Q_TituloPagarAnexosAfterInsert(db::TDataSet& DataSet);
    void Q_TituloPagarAnexosBeforePost(db::TDataSet& DataSet);

private:
    void CriaOcorrencias();
    void LiberaOcorrenciasAnexos();
    void CriaAnexos();
    // Saves the title before a change of its occurrences or attachments (Gravar in goods-return mode).
    void SalvaTituloAntes();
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
    void CriaVinculos();
    void CriaPaginasLaterais();
    // Each label with its control, on the lines of the header, "Documento" and "Favorecido".
    void DispoeLinhas();
    void MontaRelatorio();
    // The searches' shared tail: the chosen value into the field, then its exit.
    void Pesquisado(ui::TDBEdit& Edit, const rtl::Variant& Valor);
    bool gravou_ = false;
    // The bytes of the file chosen for the attachment being stored (read before its post).
    rtl::Blob anexoPendente_;
    bool temAnexoPendente_ = false;
    // Entry-note links the user agreed to drop; dropped when the title is saved.
    bool desvincula_notas_ = false;
    // The goods-return close applied the row without emptying the cache.
    bool aplicado_devolucao_ = false;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;

// The title number as stored: signs become points, accented vowels lose their accents.
std::string NormalizaNumeroTitulo(const std::string& Numero);
