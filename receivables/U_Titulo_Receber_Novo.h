#pragma once
// The receivable title list: the search over KORVA_FIN.TITULO_RECEBER with
// its optional criterion blocks, and the dataset events of the title that
// the editor edits in place (new-title defaults, save rules, after-save).
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_EntryGrid2.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Receber_Novo_Detalhe;

class TF_Titulo_Receber_Novo : public TF_EntryGrid2 {
public:
    TF_Titulo_Receber_Novo();
    ~TF_Titulo_Receber_Novo() override;

    std::unique_ptr<db::TQuery> Q_Empresa;
    std::unique_ptr<db::TQuery> Q_Titulo_Receber;
    std::unique_ptr<db::TUpdateSQL> Upd_Titulo_Receber;
    std::unique_ptr<db::TDataSource> DS_Titulo_Receber;
    ui::TComboBox* DBLookupComboBox1 = nullptr;  // "Em&presa": the rows of Q_Empresa
    ui::TComboBox* ComboBox1 = nullptr;          // "&Campo"
    ui::TComboBox* ComboBox2 = nullptr;          // "&Operador"
    ui::TEdit* Word_Search = nullptr;            // "Con&teúdo"
    ui::TEdit* edtDataInicial = nullptr;
    ui::TEdit* edtDataFinal = nullptr;
    ui::TRadioButton* RadioMaiuscula = nullptr;
    ui::TRadioButton* RadioMinuscula = nullptr;
    ui::TRadioButton* RadioIdentico = nullptr;
    ui::TCheckBox* CheckBox1 = nullptr;  // Abertos
    ui::TCheckBox* CheckBox2 = nullptr;  // Liquidados
    ui::TCheckBox* CheckBox3 = nullptr;  // Vencidos
    ui::TButton* B_Pesquisa = nullptr;
    ui::TToggleSwitch* ToggleSwitchFiltros = nullptr;  // "Opções de filtragem": on loads every row into the grid
    ui::TcxGrid* grd_TituloReceber = nullptr;
    ui::TcxGridDBBandedTableView* view_TituloReceber = nullptr;
    ui::TButton* b_SelecionarTodos = nullptr;
    ui::TButton* b_DesmarcarTodos = nullptr;
    ui::TButton* b_InverterSelecao = nullptr;
    ui::TButton* btnInconsistencias = nullptr;  // the "Gerado" column's button
    ui::TButton* b_Boleto = nullptr;
    // "&Boleto": the slips of the marked titles, new ones through the editor,
    // stored ones printed or viewed; each title's problem is an inconsistency.
    void b_BoletoClick();
    // The problems a batch met (title number, message), told once it ends:
    // a batch that made nothing must not look like one that did.
    std::vector<std::pair<std::string, std::string>> inconsistenciasLote_;
    bool loteBoletos_ = false;
    void AvisaInconsistenciasLote();
    int ContaSelecionados();
    int ContaSelecionadosSemBoleto();
    void ImprimeDivergenciasHomologacao();
    ui::TButton* b_exportar = nullptr;
    ui::TMenuItem* Exportar1 = nullptr;  // on the base form's popup
    // "E&xportar": the listed titles to the chosen name + ".csv" (Windows-1252, CR LF).
    void b_exportarClick();
    // One field: quoted when it holds a comma, quote or line break; a text
    // that begins like a formula gets a leading "'".
    static std::string CampoCsv(const std::string& texto, bool valor);
    static std::string LinhaCsv(db::TDataSet& q);
    TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;
    // "&Imprime": the listing of the titles as the search left them, in the preview.
    void B_PrintClick(ui::TObject* Sender) override;
    std::unique_ptr<print::TDBPipeline> PL_TituloReceber;
    std::unique_ptr<print::TReport> ppRelatorio;
    // One title's report: previewed (GeraArquivo 0) or, with 1, stored as the
    // PDF of the title's annex row, in the caller's transaction when one is open.
    void GeraRelatorio(double Chave, rtl::TDateTime Data, int GeraArquivo);
    std::unique_ptr<db::TQuery> Q_RelatorioTituloReceber;
    std::unique_ptr<print::TDBPipeline> PL_RelatorioTituloReceber;
    std::unique_ptr<print::TReport> ppReport_Ocorrencia;

    std::string sql_anterior;
    std::string OrdenacaoCxGrid;
    bool vSelecao = false;
    bool consulta = false;
    double id_adiantamento_fornecedor = 0;
    bool ConsultaParametrosCobranca = false;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_ExcluiClick(ui::TObject* Sender) override;
    void B_PesquisaClick(ui::TObject* Sender);
    // F9 runs the search.
    void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);
    // The filter switch: off keeps the grid in grid mode.
    void ToggleSwitchFiltrosClick();
    // Settled titles black, open ones red when overdue and blue otherwise; the selection white on navy.
    void view_TituloReceberCustomDrawCell(ui::TObject* Sender, ui::TColumn& Column, ui::TCellStyle& Style);
    void ComboBox1Change(ui::TObject* Sender);
    void StatusClick(ui::TCheckBox& clicada);
    void EmpresaChange(ui::TObject* Sender);
    // Grid sort: (field, descending) in sort order; empty keeps the last.
    void OrdenaGrid(const std::vector<std::pair<std::string, bool>>& colunas);
    // A title click sorts by that column, a second click on it descending; "Gerar" does not sort.
    void view_TituloReceberTitleClick(ui::TColumn& Column);
    void MarcaSelecao(int valor);
    void InverteSelecao();
    // The slip inconsistencies of the current title, when its slip was not generated.
    void VisualizaInconsistencias();

    void Q_Titulo_ReceberBeforeOpen(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterOpen(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterInsert(db::TDataSet& DataSet);
    void Q_Titulo_ReceberBeforePost(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterPost(db::TDataSet& DataSet);

    bool habilitarDataEmissao(db::TDataSet& dataSet);
    bool ValidaDataEmissao();
    void InsereInconsistencia(double sequencial_titulo_receber, const std::string& msg);
    // Batch slips: marked titles without a slip when the batch started, and
    // the choice made in the slip dialog for the rest of the batch.
    int BoletosNovos = 0;
    std::string ImprimeVisualiza;
    rtl::TDateTime ImpressaoBoletoDataBase = 0;
    std::string ImpressaoBoletoJustificativa;
    int ImpressaoBoletoValorDocumento = 0;

    // Whether a client's or agent's entity is active; one without an entity is not.
    static bool ParteAtiva(const std::string& tabela, const std::string& chave, const rtl::Variant& codigo);
    // The refusal of an inactive party ("Cliente", "Cedente", "Emitente", "Agente").
    static std::string MensagemParteInativa(const std::string& parte);

    // Whether the company's manual titles go through approval (OBRIG_APROV_RECEBER_MANUAIS = 1).
    static bool ExigeAprovacaoManual(const rtl::Variant& empresa);

    // "Boleto Gerado": "sim" to "Sim", "não"/"nao" to "Não".
    static std::string NormalizaGerado(const std::string& texto);

private:
    void MontaRelatorioLista();
    void MontaRelatorioTitulo();
    int DiasEmissaoTituloAvulso();
    void AplicaOperadorCriterio(const std::string& bloco, const std::string& operador);
    std::vector<double> codigosEmpresa_;
    std::vector<std::pair<std::string, bool>> ordemGrade_;  // the view's sorted columns
    bool prorrogando_ = false;
    // The fields each drawn cell's colour reads, found once an open (every
    // cell of the window is drawn).
    const db::TField* vencimentoCor_ = nullptr;
    const db::TField* baixaCor_ = nullptr;
};

extern TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo;

// The title's approval report as the PDF of its annex row (one row per title,
// rewritten), in the caller's transaction when one is open, else in its own.
void GravaAnexoTitulo(double Chave, const std::string& NomeRelatorio, const rtl::Blob& Relatorio);

// Save checks of a receivable title's commitment: a group of type revenue
// ('R') or non-operating ('I') (an empty commitment looked up as 0); under the
// unified chart, an active financial commitment naming a leaf account of the
// company or of a company that has it as branch.
bool EmpenhoDeReceita(const rtl::Variant& Empenho);
bool ContaContabilVisivel(const rtl::Variant& Empenho, const rtl::Variant& Empresa);
inline constexpr const char* kContaContabilInvalida =
    "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la "
    "no cadastro de Plano de Contas! ";
