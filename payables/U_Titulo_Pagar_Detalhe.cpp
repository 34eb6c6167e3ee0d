/*
 * Drives the edit screen of one payable title. The constructor creates editors bound to columns of
 * the row in MainTable, and the handlers validate codes, fill in descriptions and open or close
 * controls by origin, approval state and settlements. FormShow applies its rules in layers over
 * the same controls, so a later block overrides an earlier one and their order decides the final
 * state. FormClose saves through the base form, or in goods-return mode through its own
 * transaction, and resets the controls for the next title once closing is accepted. Searches and
 * typing meet in the OnExit handlers, because Pesquisado stores the chosen code and then runs the
 * edit's own exit rule. The flag desvincula_notas_ carries a confirmed removal of linked notes
 * from the origin click to the OnCommit callback of the save.
 */
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <type_traits>

#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "payables/U_Titulo_Pagar_Detalhe_Distribuicao.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/Dialogs.h"

// Shared pointer to the screen. The destructor clears it only while it points to the instance
// being destroyed, so destroying another instance does not lose the current one.
TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

using rtl::Variant;
using namespace detalhe_pagar;

// Origin items in the order of the radio group, with the code each stores.
const char* const ItensOrigem[] = {"Notas de Entradas", "Contratos", "Adiantamento", "Outras Despesas",
                                   "Previsões",        "Acadêmico", "Conversão",    "Folha Pagamento"};
// Parallel to ItensOrigem: the code at position i belongs to the caption at position i. Codes must
// stay one letter long with a single comma between them, because MontaItensOrigem reads them by
// offset and does not parse the list.
const char* const CodigosOrigem = "M,T,A,D,P,C,O,L";

// Creates an editor that knows its column name but has no data source yet; Liga attaches one later
// by walking the form's components. Tab stops start on, and the constructor turns them off for
// some of the read-only edits.
template <class T>
T& CriaDB(ui::TCustomForm& form, ui::TWinControl* pai, const std::string& nome, const std::string& campo) {
    T& c = ui::CreateControl<T>(form, nome, pai);
    c.SetDataField(campo);
    c.SetTabStop(true);
    return c;
}

ui::TButton& CriaBotao(ui::TCustomForm& form, ui::TWinControl* pai, const std::string& nome) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(form, nome, pai);
    b.SetCaption("...");
    return b;
}

// Turns a null setting into an empty text, so a configuration value can be compared with a literal
// such as "METODO_C" without a null test at each use.
std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

// Skips a null control, so long control lists can be passed through one call without a test for
// each entry.
void Habilita(ui::TControl* c, bool sim) {
    if (c) c->SetEnabled(sim);
}

}  // namespace

// Replaces characters one for one, so the number keeps its count of characters and its letter
// case: "Nº12É" becomes "N.12E". Running it again on its own result changes nothing, which lets
// DBEdit1Exit compare the result with the stored number to learn whether there is anything to
// write.
std::string NormalizaNumeroTitulo(const std::string& Numero) {
    // The text is widened to one element per character first, because an accented letter takes
    // more than one byte in UTF-8 and a byte-wise switch could not match it.
    std::u32string s = rtl::ToUtf32(Numero);
    for (char32_t& c : s) {
        switch (c) {
            case U'$': case U'@': case U'^': case U'`': case U'~': case U'ª': case U'´': case U'º': c = U'.'; break;
            case U'À': case U'Á': case U'Â': case U'Ã': case U'Ä': c = U'A'; break;
            case U'È': case U'É': case U'Ê': case U'Ë': c = U'E'; break;
            case U'Ì': case U'Í': case U'Î': case U'Ï': c = U'I'; break;
            case U'Ò': case U'Ó': case U'Ô': case U'Õ': case U'Ö': c = U'O'; break;
            case U'Ù': case U'Ú': case U'Û': case U'Ü': c = U'U'; break;
            case U'à': case U'á': case U'â': case U'ã': case U'ä': c = U'a'; break;
            case U'è': case U'é': case U'ê': case U'ë': c = U'e'; break;
            case U'ì': case U'í': case U'î': case U'ï': c = U'i'; break;
            case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': c = U'o'; break;
            case U'ù': case U'ú': case U'û': case U'ü': c = U'u'; break;
            // Characters outside the lists pass unchanged, among them "ç", "ñ", digits, spaces and
            // the slash.
            default: break;
        }
    }
    return rtl::FromUtf32(s);
}

// Controls are created before the events are wired. The F3 loop near the end copies edit and
// button pointers by value into its handlers, so it has to run after those controls exist.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe() {
    SetCaption("Título Pagar Detalhe");
    b_parcela = &forms::AddToolButton(*this, *ToolBar1, "b_parcela", "G&erar Parcelas", "Gera as parcelas do Título");
    b_parcela->OnClick = [this](ui::TObject* s) { b_parcelaClick(s); };

    auto& cabecalho = ui::CreateControl<ui::TPanel>(*this, "Panel_Cabecalho", this);
    RG_Origem = &CriaDB<ui::TDBRadioGroup>(*this, &cabecalho, "RG_Origem", "ORIGEM");
    RG_Origem->SetCaption("Origem");
    // Returns the label so that the few whose caption or visibility changes later, such as
    // L_Emissao and L_CotacaoDia, can be kept in members; for the others the result is dropped.
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(caption);
        return &l;
    };
    rotulo(&cabecalho, "L_Empresa", "Empresa");
    DBEdit20 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit20", "CODIGO_EMPRESA");
    b_Empresa = &CriaBotao(*this, &cabecalho, "b_Empresa");
    CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit21", "RAZAO_SOCIAL_EMPRESA").SetReadOnly(true);
    rotulo(&cabecalho, "L_Local", "Local Cobrança");
    DBEdit13 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit13", "CODIGO_EMPRESA_LOCAL");
    B_Local = &CriaBotao(*this, &cabecalho, "B_Local");
    rotulo(&cabecalho, "L_Especie", "Espécie");
    DBEdit15 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit15", "CODIGO_ESPECIE");
    B_Especie = &CriaBotao(*this, &cabecalho, "B_Especie");
    rotulo(&cabecalho, "L_Numero", "Número");
    DBEdit1 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit1", "NUMERO_TITULO");
    rotulo(&cabecalho, "L_Fornecedor", "Fornecedor");
    DBEdit2 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit2", "CODIGO_FORNECEDOR");
    b_Fornecedor = &CriaBotao(*this, &cabecalho, "b_Fornecedor");
    DBEdit3 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit3", "RAZAO_SOCIAL_FORNECEDOR");
    DBEdit3->SetReadOnly(true);
    DBEdit3->SetTabStop(false);

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [&](const std::string& nome, const std::string& caption) {
        return &ui::CreateTabSheet(*this, nome, *PageControl1, caption);
    };
    TS_Documento = aba("TS_Documento", "Documento");
    TS_HistoricoPagamento = aba("TS_HistoricoPagamento", "Histórico Pagamento");
    TS_NotaEntrada = aba("TS_NotaEntrada", "Nota Entrada");
    TS_Modalidade = aba("TS_Modalidade", "Modalidade Pagamento");
    PaginaModalidade = std::make_unique<TPaginaModalidadeTitulo>();
    // The page receives a function that returns MainTable instead of the pointer itself, so it
    // sees the table current at the moment of each call, even if that is set after construction.
    PaginaModalidade->Monta(*this, *TS_Modalidade, [this] { return MainTable; });
    // The modality page reaches the title through callbacks such as this one, which lets it save,
    // recalculate and reload through the form's own methods.
    PaginaModalidade->GravaTitulo = [this] { Grava(); };
    // Without a list the answer is no, so the title is treated as an ordinary one.
    PaginaModalidade->UtilizaDevolucao = [this] { return Lista && Lista->utiliza_devolucao == 1; };
    // New modality rows are refused only for an open title that came from taxation, meaning
    // SEQUENCIAL_TRIBUTACAO_ENTRADA is filled. With no open table the answer is yes. FormShow
    // applies the same rule to the page's button SpeedButton1.
    PaginaModalidade->PermiteInclusao = [this] {
        return !MainTable || !MainTable->Active() || MainTable->FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").IsNull();
    };
    PaginaModalidade->AtualizaModalidade = [this](bool sim) { if (Lista) Lista->v_atualiza_modalidade = sim; };
    PaginaModalidade->CalculaEncargos = [this] { return CalculaEncargos(); };
    PaginaModalidade->TotalBaixadoSemModalidade = [this] { return TotalBaixadoSemModalidade(); };
    PaginaModalidade->RecarregaBaixa = [this] { AbreBaixa(); };
    PaginaModalidade->Calcula_Valor_Liquido = [this] { Calcula_Valor_Liquido(); };
    ui::TWinControl* doc = TS_Documento;
    L_Emissao = rotulo(doc, "L_Emissao", "Emissão");
    DBDateEdit1 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit1", "DATA_EMISSAO");
    rotulo(doc, "L_VencimentoOriginal", "Vencimento Original");
    DBDateEdit2 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL");
    rotulo(doc, "L_Vencimento", "Vencimento");
    DBDateEdit3 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit3", "DATA_VENCIMENTO");
    rotulo(doc, "L_Moeda", "Moeda");
    DBEdit4 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit4", "CODIGO_INDICE");
    b_indice = &CriaBotao(*this, doc, "b_indice");
    DBEdit_DescricaoIndice = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit_DescricaoIndice", "DESCRICAO_INDICE");
    DBEdit_DescricaoIndice->SetReadOnly(true);
    DBEdit_DescricaoIndice->SetTabStop(false);
    L_CotacaoDia = rotulo(doc, "L_CotacaoDia", "Cotação Dia");
    DBEdit_CotacaoDia = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit_CotacaoDia", "COTACAO_DIA");
    DBEdit_CotacaoDia->SetReadOnly(true);
    DBEdit_CotacaoDia->SetTabStop(false);
    P_FechamentoCambio = &ui::CreateControl<ui::TPanel>(*this, "P_FechamentoCambio", doc);
    rotulo(P_FechamentoCambio, "L_FechamentoCambio", "Fechamento Câmbio");
    DBDateEdit_FechamentoCambio =
        &CriaDB<ui::TDBDateEdit>(*this, P_FechamentoCambio, "DBDateEdit_FechamentoCambio", "DATA_FECHAMENTO_CAMBIO");
    DBEdit_ValorFechamentoCambio =
        &CriaDB<ui::TDBEdit>(*this, P_FechamentoCambio, "DBEdit_ValorFechamentoCambio", "VALOR_FECHAMENTO_CAMBIO");
    rotulo(doc, "L_Valor", "Valor");
    DBEdit7 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit7", "VALOR");
    rotulo(doc, "L_Multa", "Multa");
    dbMultaPerc = &CriaDB<ui::TDBEdit>(*this, doc, "dbMultaPerc", "JUROS_MULTA");
    DBEdit8 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit8", "MULTA");
    rotulo(doc, "L_Mora", "Mora Diária");
    dbMoraPerc = &CriaDB<ui::TDBEdit>(*this, doc, "dbMoraPerc", "JUROS_MORA");
    DBEdit9 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit9", "MORA_DIARIA");
    rotulo(doc, "L_Juros", "Juros");
    DBEdit12 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit12", "VALOR_JUROS");
    rotulo(doc, "L_Desconto", "Desconto");
    RaruzoDBCalcEdit4 = &CriaDB<ui::TDBEdit>(*this, doc, "RaruzoDBCalcEdit4", "DESCONTO");
    DBComboBox1 = &CriaDB<ui::TDBComboBox>(*this, doc, "DBComboBox1", "DESC_TIPO_DESCONTO");
    DBComboBox1->Items().SetCommaText("%,$");
    DBDateEdit4 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit4", "DATA_DESCONTO");
    rotulo(doc, "L_DescontoDiario", "Desconto Diário");
    DBEdit16 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit16", "DESCONTO_DIARIO");
    rotulo(doc, "L_Despesas", "Despesas");
    DBEdit14 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit14", "DESPESAS");
    rotulo(doc, "L_NumeroBanco", "Nº Título Banco");
    DBEdit11 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit11", "NUMERO_TITULO_BANCO");
    rotulo(doc, "L_Banco", "Banco");
    DBEdit10 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit10", "CODIGO_BANCO");
    b_Banco = &CriaBotao(*this, doc, "b_Banco");
    rotulo(doc, "L_TaxaBoleto", "Taxa Boleto");
    dbEdtTaxaBoleto = &CriaDB<ui::TDBEdit>(*this, doc, "dbEdtTaxaBoleto", "TAXA_BOLETO");
    rotulo(doc, "L_ValorLiquido", "Valor Líquido");
    DBEdit_ValorLiquido = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit_ValorLiquido", "VALOR_LIQUIDO");
    DBEdit_ValorLiquido->SetReadOnly(true);
    DBEdit_ValorLiquido->SetTabStop(false);
    edmObservacao = &CriaDB<ui::TDBMemo>(*this, doc, "edmObservacao", "OBSERVACAO");
    edmObservacaoPagEletronico = &CriaDB<ui::TDBMemo>(*this, doc, "edmObservacaoPagEletronico", "OBSERVACAO_PAGFOR");
    P_OrdemVenda = &ui::CreateControl<ui::TPanel>(*this, "P_OrdemVenda", doc);
    P_OrdemVenda->SetVisible(false);
    rotulo(P_OrdemVenda, "L_OrdemExp", "Ordem Venda");
    edtOrdemExp = &CriaDB<ui::TDBEdit>(*this, P_OrdemVenda, "edtOrdemExp", "ID_ORDEM_VENDA");
    L_OrdemVenda = rotulo(P_OrdemVenda, "L_OrdemVenda", "");
    CriaHistorico();
    CriaVinculos();
    CriaPaginasLaterais();
    CriaOcorrencias();
    CriaAnexos();
    DispoeLinhas();
    b_imprimir->OnClick = [this](ui::TObject* s) { b_imprimirClick(s); };
    MenuItem6 = &PopupMenu1->AddItem(*this, "MenuItem6", "Imprime", ui::ShortCut('P', ui::ssCtrl));
    MenuItem6->OnClick = [this](ui::TObject* s) { MenuItem6Click(s); };
    DBGrid_Baixa->OnDrawColumnCell = [this](ui::TObject* s, const ui::TRect& r, int c, ui::TColumn& col,
                                            ui::TGridDrawState st) { DBGrid1DrawColumnCell(s, r, c, col, st); };
    PaginaModalidade->HabilitaFavorecido = [this](bool sim) { HabilitaFavorecido(sim); };
    PaginaModalidade->Gravar = [this] { Gravar(); };
    // Must exist before the form is shown: AtivaDesativaControle and FormShow use the page without
    // testing the pointer.
    PaginaDistribuicao = std::make_unique<TPaginaDistribuicaoTitulo>(*this);
    CriaGeradorParcelas();

    DBEdit20->OnExit = [this](ui::TObject* s) { DBEdit20Exit(s); };
    DBEdit13->OnExit = [this](ui::TObject* s) { DBEdit13Exit(s); };
    DBEdit15->OnExit = [this](ui::TObject* s) { DBEdit15Exit(s); };
    DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
    DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
    DBDateEdit2->OnExit = [this](ui::TObject* s) { DBDateEdit2Exit(s); };
    DBDateEdit3->OnExit = [this](ui::TObject* s) { DBDateEdit3Exit(s); };
    DBEdit10->OnExit = [this](ui::TObject* s) { DBEdit10Exit(s); };
    DBEdit4->OnExit = [this](ui::TObject* s) { DBEdit4Exit(s); };
    dbMultaPerc->OnExit = [this](ui::TObject* s) { dbMultaPercExit(s); };
    DBEdit8->OnExit = [this](ui::TObject* s) { DBEdit8Exit(s); };
    DBDateEdit4->OnExit = [this](ui::TObject* s) { DBEdit8Exit(s); };
    dbMoraPerc->OnExit = [this](ui::TObject* s) { dbMoraPercExit(s); };
    DBEdit9->OnExit = [this](ui::TObject* s) { DBEdit9Exit(s); };
    DBEdit12->OnExit = [this](ui::TObject* s) { DBEdit12Exit(s); };
    RaruzoDBCalcEdit4->OnExit = [this](ui::TObject* s) { RaruzoDBCalcEdit4Exit(s); };
    DBComboBox1->OnExit = [this](ui::TObject* s) { DBComboBox1Exit(s); };
    DBEdit16->OnExit = [this](ui::TObject* s) { DBEdit16Exit(s); };
    dbEdtTaxaBoleto->OnExit = [this](ui::TObject* s) { dbEdtTaxaBoletoExit(s); };
    DBEdit7->OnExit = [this](ui::TObject* s) { DBEdit7Exit(s); };
    // The exchange closing value shares the exit rule of VALOR, so leaving either edit runs the
    // same handler.
    DBEdit_ValorFechamentoCambio->OnExit = [this](ui::TObject* s) { DBEdit7Exit(s); };
    b_Empresa->OnClick = [this](ui::TObject* s) { b_EmpresaClick(s); };
    B_Local->OnClick = [this](ui::TObject* s) { B_LocalClick(s); };
    B_Especie->OnClick = [this](ui::TObject* s) { B_EspecieClick(s); };
    b_Fornecedor->OnClick = [this](ui::TObject* s) { b_FornecedorClick(s); };
    b_Banco->OnClick = [this](ui::TObject* s) { b_BancoClick(s); };
    b_indice->OnClick = [this](ui::TObject* s) { b_indiceClick(s); };
    // F3 in a code edit runs its search
    for (auto [edit, botao] : {std::pair{DBEdit20, b_Empresa}, std::pair{DBEdit13, B_Local},
                               std::pair{DBEdit15, B_Especie}, std::pair{DBEdit2, b_Fornecedor},
                               std::pair{DBEdit4, b_indice}, std::pair{DBEdit10, b_Banco}})
        edit->OnKeyDown = [botao](ui::TObject*, ui::Word& Key, ui::TShiftState) {
            if (Key == ui::VK_F3) botao->Click();
        };
    RG_Origem->OnEnter = [this](ui::TObject* s) { RG_OrigemEnter(s); };
    RG_Origem->OnExit = [this](ui::TObject* s) { RG_OrigemExit(s); };
    // the group's value follows the row too: only a user's choice runs the click rules
    RG_Origem->OnClick = [this](ui::TObject* s) {
        RG_OrigemChange(s);
        if (RG_Origem->Focused()) RG_OrigemClick(s);
    };
    PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };
    // The emission date starts closed. FormShow decides on it for each title by asking the list's
    // habilitarDataEmissao, and FormClose leaves it out of the controls it reopens.
    DBDateEdit1->SetEnabled(false);
    FirstTabField = RG_Origem;
}

// Detaches the bound controls before the members are destroyed, so no control is left pointing at
// a data source that has gone. The modality editor is unlinked separately through its own Liga.
TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() {
    Liga(nullptr);
    if (PaginaModalidade && PaginaModalidade->Editor) PaginaModalidade->Editor->Liga(nullptr);
    // the owned forms and grids outlive the data sources they show
    LiberaOcorrenciasAnexos();
    if (::F_Titulo_Pagar_Detalhe == this) ::F_Titulo_Pagar_Detalhe = nullptr;
}

// Attaches one data source to each bound component of the form and passes over the rest. A null
// source detaches them all, which is how the destructor uses it.
void TF_Titulo_Pagar_Detalhe::Liga(db::TDataSource* fonte) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(fonte);
}

// A missing or empty setting counts as "not in use"; that test comes first so the conversion to a
// number runs on a filled value only.
bool TF_Titulo_Pagar_Detalhe::UtilizaAcademico() {
    const Variant v = ValorConfiguracao("utiliza_academico");
    return !v.IsNullOrEmpty() && v.AsFloat() == 1;
}

// Fills captions and codes in step, so item i of the group stores code i of Values. Without the
// academic register "C" is left out of both lists and the codes become M,T,A,D,P,O,L: "O" moves
// from index 6 to 5. Other methods therefore look an item up by its code and do not rely on a
// fixed index.
void TF_Titulo_Pagar_Detalhe::MontaItensOrigem() {
    // "Acadêmico" exists only where the academic register is in use
    const bool academico = UtilizaAcademico();
    RG_Origem->Items().Clear();
    std::string codigos;
    const std::string todos = CodigosOrigem;
    for (size_t i = 0; i < std::size(ItensOrigem); ++i) {
        // Each code takes one letter and one comma, so entry i starts at i * 2: for i = 3 the
        // offset is 6 and the letter is "D".
        const std::string codigo = todos.substr(i * 2, 1);
        if (codigo == "C" && !academico) continue;
        RG_Origem->Items().Add(ItensOrigem[i]);
        codigos += (codigos.empty() ? "" : ",") + codigo;
    }
    RG_Origem->Values.SetCommaText(codigos);
    // Supplier advances start closed; OpcoesOrigem opens the item where
    // AdiantamentoFornecedorDetalhe allows it.
    HabilitaItemOrigem("A", false);
}

// Finds the item by code. A code missing from the group changes nothing, so callers may name "C"
// without knowing whether the academic item was created.
void TF_Titulo_Pagar_Detalhe::HabilitaItemOrigem(const std::string& codigo, bool habilita) {
    for (int i = 0; i < RG_Origem->Values.Count(); ++i)
        if (RG_Origem->Values[i] == codigo) RG_Origem->SetItemEnabled(i, habilita);
}

void TF_Titulo_Pagar_Detalhe::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    nao_gravou = false;
    MontaItensOrigem();
    // Runs as part of a save. The goods-return branch of FormClose calls it between ApplyUpdates
    // and Commit, so the notes are unlinked in the same transaction as the title.
    OnCommit = [this](int tipo) {
        // Only calls with type 0 count as a save of the title here; any other type leaves both the
        // saved mark and the pending unlinking as they are.
        if (tipo != 0) return;
        gravou_ = true;
        if (desvincula_notas_) DesvinculaNotas();
    };
}

// Sets which origins may be picked for the current row, and does nothing without an open table. It
// changes single items of the group, except for a conversion title, where the whole group is
// closed.
void TF_Titulo_Pagar_Detalhe::OpcoesOrigem() {
    const db::TDataSet* d = MainTable;
    if (!d || !d->Active()) return;
    const std::string origem = d->FieldByName("ORIGEM").AsString();
    const bool academico = UtilizaAcademico();
    // a conversion title keeps its origin
    RG_Origem->SetEnabled(origem != "O");
    // With the academic register in use, a title of origin "D" loses "O" here and "L" in the next
    // call. Without it the group has no "C", so this call has no effect and the next one closes
    // "O".
    if (origem != "O") HabilitaItemOrigem(academico ? "O" : "C", false);
    // conversion titles are made by the conversion only; payroll ones by the payroll
    HabilitaItemOrigem(academico ? "L" : "O", false);
    // Comes before desabilita_origem_avulso, which may close the advance item again for a title of
    // origin "D" or "P" opened from the visible list.
    HabilitaItemOrigem("A", AdiantamentoFornecedorDetalhe);
    desabilita_origem_avulso();
}

// Derives the colour from the enabled state at the time of the call, so it must follow the last
// change to Enabled; it does not keep the two in step afterwards.
void TF_Titulo_Pagar_Detalhe::Cor(ui::TWinControl& c) { c.SetColor(c.Enabled() ? ui::clWindow : ui::clBtnFace); }

// Opens the screen for editing when AtivaOuDesativa is set. Otherwise it closes the charge fields
// and lets AlteraTituloEmpresa decide on the header. FormShow calls it after the approval rules,
// so what is set here replaces their result for the controls both touch.
void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle() {
    const Variant replicacao = ValorConfiguracao("utiliza_replicacao_dados");
    const bool replica = !replicacao.IsNullOrEmpty() && replicacao.AsInteger() == 1;
    // Shared by both modes: with replication on, the company edit is disabled and read-only and
    // its search button is closed. A missing or empty setting counts as off.
    auto regraReplicacao = [&] {
        DBEdit20->SetEnabled(!replica);
        DBEdit20->SetReadOnly(replica);
        b_Empresa->SetEnabled(!replica);
    };
    // These fields follow the mode alone. When the screen is closed they stay closed even if
    // AlteraTituloEmpresa allows changes to the header fields listed further down.
    ui::TControl* tarifas[] = {DBEdit4, b_indice, dbMultaPerc, dbMoraPerc, DBEdit12, DBEdit8, DBEdit9, DBEdit16,
                               DBEdit10, b_Banco, DBEdit11, DBEdit14, dbEdtTaxaBoleto};
    if (AtivaOuDesativa) {
        regraReplicacao();
        Habilita(DBEdit13, true);
        Habilita(B_Local, true);
        RG_Origem->SetReadOnly(false);
        B_Novo->SetVisible(true);
        Novo1->SetEnabled(true);
        b_parcela->SetEnabled(true);
        PaginaDistribuicao->HabilitaBotoes(true);
        for (ui::TControl* c : tarifas) Habilita(c, true);
        for (ui::TControl* c : {static_cast<ui::TControl*>(b_add_ocorrencia), static_cast<ui::TControl*>(b_del_ocorrencia),
                                static_cast<ui::TControl*>(b_Matricula), static_cast<ui::TControl*>(cxGridAnexos)})
            if (c) c->SetEnabled(true);
        Habilita(DBEdit1, true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
        return;
    }
    Habilita(DBEdit13, false);
    Habilita(B_Local, false);
    RG_Origem->SetReadOnly(true);
    // Installments stay available in both modes. FormShow closes the button later for advances and
    // for titles that came from taxation.
    b_parcela->SetEnabled(true);
    // altera_distribuicao must be up to date by now: FormShow reads the user's right from the
    // employee record before it calls this method.
    PaginaDistribuicao->HabilitaBotoes(altera_distribuicao);
    Novo1->SetEnabled(false);
    B_Novo->SetEnabled(false);
    for (ui::TControl* c : tarifas) Habilita(c, false);
    const bool altera = AlteraTituloEmpresa != 0;
    regraReplicacao();
    for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit15), static_cast<ui::TControl*>(B_Especie),
                            static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(b_Fornecedor),
                            static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                            static_cast<ui::TControl*>(DBEdit7), static_cast<ui::TControl*>(RaruzoDBCalcEdit4),
                            static_cast<ui::TControl*>(DBComboBox1), static_cast<ui::TControl*>(DBDateEdit4),
                            static_cast<ui::TControl*>(DBEdit1), static_cast<ui::TControl*>(b_Matricula)})
        Habilita(c, altera);
    // The emission date can only be closed here, never opened, because opening it is left to the
    // habilitarDataEmissao test at the end of FormShow.
    if (!altera) Habilita(DBDateEdit1, false);
    DBComboBox1->SetColor(altera ? ui::clWindow : ui::clBtnFace);
    edmObservacao->SetReadOnly(!altera);
    // Read-only even when the title may be changed. FormShow lifts this afterwards for payroll
    // titles and for titles that came from taxation.
    edmObservacaoPagEletronico->SetReadOnly(true);
}

// Needs MainTable to stand on the title to show, since the row is read at once. Each rule below
// works on what the earlier ones left, so moving a block can reopen a control that a later rule
// was meant to keep closed.
void TF_Titulo_Pagar_Detalhe::FormShow(ui::TObject* Sender) {
    db::TQuery& d = *MainTable;
    // The form can be shown more than once, so both save marks are cleared at each showing.
    // FormClose reads them to tell whether this showing stored anything and whether a goods-return
    // insert was already applied.
    gravou_ = false;
    aplicado_devolucao_ = false;
    const std::string origem = d.FieldByName("ORIGEM").AsString();
    MostraPainelAdiantamento(origem == "A");
    sql_baixa = Q_Baixa->SQL().Text();
    L_Emissao->SetCaption(Texto(ValorConfiguracao("CALCULO_FATURAMENTO")) == "METODO_C" ? "Movimento" : "Emissão");
    TF_DetailGrid2::FormShow(Sender);
    plano_contas_unificado = ValorConfiguracao("plano_contas_unificado").AsInteger();
    PageControl1->SetActivePage(TS_Documento);
    // The display format of VALOR is copied to the other columns, so the amounts on the page show
    // the same decimals as the title's value.
    const std::string formato = d.FieldByName("VALOR").DisplayFormat();
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO",
                          "DESCONTO_DIARIO"})
        d.FieldByName(c).SetDisplayFormat(formato);
    // currency captions, "Cotação Dia" as the list supplies it, the settlement history and the side queries
    {
        const Variant indice = d.FieldByName("CODIGO_INDICE").Value();
        // True when the configured currency is unset or has another code. The title's own currency
        // is tested for null before this is called, so converting it is sound.
        auto difere = [&](const Variant& m) { return m.IsNullOrEmpty() || m.AsFloat() != indice.AsFloat(); };
        // The quotation appears only for a title in a third currency. With national 1 and foreign
        // 2, a title in 3 shows it, while titles in 1 or 2, or without a currency, hide it.
        const bool cotacao = !indice.IsNullOrEmpty() && difere(ValorConfiguracao("MOEDA_NACIONAL")) &&
                             difere(ValorConfiguracao("MOEDA_ESTRANGEIRA1"));
        L_CotacaoDia->SetVisible(cotacao);
        DBEdit_CotacaoDia->SetVisible(cotacao);
    }
    AbreBaixa();
    ResumoMoedas();
    AbreNotaEntrada();
    // A row being edited with no origin defaults to "M"; a row that is merely browsed is not
    // written to.
    if (Editando(&d) && origem.empty()) d.FieldByName("ORIGEM").SetValue(Variant(std::string("M")));
    const Variant cheque = BuscaValorCampo("KORVA_FIN.TITULO_PAGAR", "PEDIDO_CHEQUE", "SEQUENCIAL_TITULO_PAGAR", "",
                                           d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // This only informs the user. No control is closed and the title can still be changed.
    if (!cheque.IsNullOrEmpty() && cheque.AsInteger() == 1)
        ui::MessageDlg("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);

    // Mode and approval state.
    const bool insere = d.State() == db::dsInsert;
    const std::string situacao = d.FieldByName("SITUACAO_APROVACAO").AsString();
    const bool aprovacao = ValorConfiguracao("APROVACAO_PAGAMENTO").AsFloat() == 1;
    ui::TControl* cabecalho[] = {RG_Origem, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3,
                                 DBEdit4,   b_indice, DBEdit7,   DBEdit2, b_Fornecedor};
    // Four cases: a new title opens the header; with approval in use, an undecided title opens it
    // too; a decided one closes it unless it is a forecast; a decided forecast opens all but the
    // supplier and its search. An existing title where approval is not in use matches none of them
    // and keeps the state it had.
    if (insere) {
        for (ui::TControl* c : cabecalho) Habilita(c, true);
        Habilita(DBEdit20, true);
        TS_NotaEntrada->SetTabVisible(origem == "M" || origem == "T" || origem == "A");
    } else if (aprovacao && situacao != "A" && situacao != "V") {
        for (ui::TControl* c : cabecalho) Habilita(c, true);
        for (ui::TControl* c : {static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBComboBox1),
                                static_cast<ui::TControl*>(DBDateEdit4)})
            Habilita(c, true);
        TS_NotaEntrada->SetTabVisible(origem == "M" || origem == "T" || origem == "A");
    } else if (aprovacao && origem != "P") {
        for (ui::TControl* c : cabecalho) Habilita(c, false);
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit13), static_cast<ui::TControl*>(DBDateEdit1),
                                static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBComboBox1),
                                static_cast<ui::TControl*>(DBDateEdit4)})
            Habilita(c, false);
        // The loop above closed the whole header, so the title number has to be reopened after it.
        // AtivaDesativaControle sets the same edit again further down and has the later word.
        Habilita(DBEdit1, true);
        TS_NotaEntrada->SetTabVisible(true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
    } else if (aprovacao) {
        for (ui::TControl* c : cabecalho) Habilita(c, c != DBEdit2 && c != b_Fornecedor);
        TS_NotaEntrada->SetTabVisible(false);
    }
    // On a decided title the right to change the distribution comes from the employee record of
    // the database user. It is read before AtivaDesativaControle, which uses it for the page's
    // buttons.
    if (!insere && aprovacao && (situacao == "A" || situacao == "V")) {
        const Variant altera = BuscaValorCampo("KORVA_RH.FUNCIONARIO", "ALTERAR_DISTRIBUICAO", "USERNAME", "",
                                               Variant(UsuarioBanco()));
        // A null answer leaves altera_distribuicao as it was; any other answer replaces it, with
        // an empty value or zero meaning no.
        if (!altera.IsNull()) {
            altera_distribuicao = !altera.IsNullOrEmpty() && altera.AsFloat() != 0;
            PaginaDistribuicao->HabilitaBotoes(altera_distribuicao);
        }
    }
    if (!insere && aprovacao) RegraReplicacao();
    // A title of an outside accounting integration may change its origin.
    if (!d.FieldByName("DATA_INTEGRACAO").IsNull() && d.FieldByName("NUMERO_RECNO_DATAFLEX").AsFloat() != 0)
        Habilita(RG_Origem, true);
    // Starts at zero for each showing. FormClose refreshes the list when it finds 1 here.
    gerou_parcela = 0;
    // Goes after the approval block and the distribution right because it sets many of the same
    // controls again and reads altera_distribuicao.
    AtivaDesativaControle();
    // Must follow the previous call, which closes the billing company edit when AtivaOuDesativa is
    // off; this one can open it again where the stored title allows.
    LocalCobrancaMetodoC();

    // Goods-return mode: the caller's company, client and value.
    if (Lista && Lista->utiliza_devolucao == 1) {
        // The row is filled from values the caller left in the list. The supplier name is looked
        // up here because values written by code do not pass through DBEdit2Exit. Both controls
        // that start a new title are then closed, and the number is the first thing left to type.
        d.FieldByName("CODIGO_EMPRESA").SetValue(Variant(Lista->v_EmpresaDevolucao));
        d.FieldByName("CODIGO_FORNECEDOR").SetValue(Variant(Lista->v_ClienteDevolucao));
        d.FieldByName("RAZAO_SOCIAL_FORNECEDOR")
            .SetValue(BuscaValorCampo("KORVA_MAT.Fornecedor", "Razao_Social", "CODIGO_FORNECEDOR", "",
                                      Variant(Lista->v_ClienteDevolucao)));
        d.FieldByName("VALOR").SetValue(Variant(Lista->v_ValorDevolucao));
        d.FieldByName("DATA_EMISSAO").SetAsDateTime(DataHoraServidor());
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
        Foca(DBEdit1);
    }
    // Settlements fix the currency.
    if (DBEdit4->Enabled()) {
        // One settlement is enough to close the currency and its search. The test around this
        // block lets it act only while the edit is still open, so it cannot reopen a currency that
        // an earlier rule closed.
        const bool baixas = !Q_Baixa->IsEmpty();
        Habilita(DBEdit4, !baixas);
        Habilita(b_indice, !baixas);
        DBEdit4->SetColor(baixas ? ui::clBtnFace : ui::clWindow);
    }
    // A new title needs a company, so this undoes the replication rule that AtivaDesativaControle
    // applied above. Placed any earlier, it would be overwritten.
    if (insere) {
        Habilita(DBEdit20, true);
        DBEdit20->SetReadOnly(false);
        Habilita(b_Empresa, true);
    }
    VerificaLocalCobranca();
    // Conversion and payroll items.
    if (origem != "O") HabilitaItemOrigem("O", false);
    else Habilita(RG_Origem, false);
    if (Editando(&d)) HabilitaItemOrigem("L", false);
    // Payroll titles: only the electronic-payment memo.
    if (origem == "L") {
        for (ui::TControl* c : cabecalho) Habilita(c, false);
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit20), static_cast<ui::TControl*>(b_Empresa),
                                static_cast<ui::TControl*>(DBEdit13), static_cast<ui::TControl*>(B_Local),
                                static_cast<ui::TControl*>(DBDateEdit1), static_cast<ui::TControl*>(dbMultaPerc),
                                static_cast<ui::TControl*>(DBEdit8), static_cast<ui::TControl*>(dbMoraPerc),
                                static_cast<ui::TControl*>(DBEdit9), static_cast<ui::TControl*>(DBEdit12),
                                static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBComboBox1),
                                static_cast<ui::TControl*>(DBDateEdit4), static_cast<ui::TControl*>(DBEdit16),
                                static_cast<ui::TControl*>(DBEdit14), static_cast<ui::TControl*>(DBEdit11),
                                static_cast<ui::TControl*>(DBEdit10), static_cast<ui::TControl*>(b_Banco),
                                static_cast<ui::TControl*>(dbEdtTaxaBoleto), static_cast<ui::TControl*>(edmObservacao)})
            Habilita(c, false);
        // The memo has to be both enabled and writable, since AtivaDesativaControle may have left
        // it read-only.
        Habilita(edmObservacaoPagEletronico, true);
        edmObservacaoPagEletronico->SetReadOnly(false);
    }
    MostraFechamentoCambio();
    HabilitaItemOrigem("A", false);
    // An advance keeps its origin and its supplier, and it is not split into installments.
    if (origem == "A") {
        Habilita(RG_Origem, false);
        Habilita(DBEdit2, false);
        Habilita(b_parcela, false);
    }
    // Called again after the item rules above, so that for a title of origin "D" or "P" in the
    // visible list the narrower choice of origins is the one that remains.
    desabilita_origem_avulso();
    // A change from the shown list keeps the header as stored.
    if (d.State() == db::dsEdit && Lista && Lista->Visible()) {
        // For a pending forecast, habilita_origem_previsao reopens several of these controls
        // further down, so that call has to stay after this loop.
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit20), static_cast<ui::TControl*>(DBEdit15),
                                static_cast<ui::TControl*>(DBEdit1), static_cast<ui::TControl*>(DBEdit2),
                                static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                                static_cast<ui::TControl*>(DBEdit4), static_cast<ui::TControl*>(DBEdit7),
                                static_cast<ui::TControl*>(DBEdit11), static_cast<ui::TControl*>(RG_Origem),
                                static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBDateEdit4)})
            Habilita(c, false);
    }
    // Tax titles: the header and the rows are the taxation's; cost and
    // modality rows may be changed, modality rows deleted, occurrences recorded.
    if (!d.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").IsNull()) {
        // Closes the whole document page first; what the user may still change is then opened one
        // control at a time. With the order reversed, the memos opened below would be closed
        // again.
        HabilitaControles(*TS_Documento, false);
        for (ui::TControl* c : cabecalho) Habilita(c, false);
        // Cost rows may be changed but neither added nor deleted, while on the modality page only
        // adding is closed.
        PaginaDistribuicao->b_modifica->SetEnabled(true);
        PaginaModalidade->SpeedButton2->SetEnabled(true);
        PaginaDistribuicao->b_adiciona->SetEnabled(false);
        PaginaDistribuicao->b_exclui->SetEnabled(false);
        PaginaModalidade->SpeedButton1->SetEnabled(false);
        Habilita(b_parcela, false);
        // Both memos lie on the page closed above, so they need to be enabled again as well as
        // made writable.
        Habilita(edmObservacao, true);
        Habilita(edmObservacaoPagEletronico, true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
        PaginaModalidade->SpeedButton3->SetEnabled(true);
        TS_Ocorrencias->SetEnabled(true);
        b_add_ocorrencia->SetEnabled(true);
        b_del_ocorrencia->SetEnabled(true);
    }
    // Pending forecast: the header opens again, the origin only to "Outras Despesas".
    habilita_origem_previsao();
    // Comes after the rules that open these two edits, so they end up closed. The test uses the
    // origin read on entry: a new title that only received "M" as its default above is not caught.
    if (origem == "M") {
        Habilita(DBEdit20, false);
        Habilita(DBEdit2, false);
    }
    // Colours are set once the enabling rules for these edits have run, because Cor copies the
    // state it finds.
    for (ui::TWinControl* c : {static_cast<ui::TWinControl*>(DBEdit20), static_cast<ui::TWinControl*>(DBEdit15),
                               static_cast<ui::TWinControl*>(DBEdit1), static_cast<ui::TWinControl*>(DBDateEdit2),
                               static_cast<ui::TWinControl*>(DBDateEdit3), static_cast<ui::TWinControl*>(DBEdit7),
                               static_cast<ui::TWinControl*>(DBEdit2), static_cast<ui::TWinControl*>(DBEdit4)})
        Cor(*c);
    // ConfiguraDataEmissao: only a new title of the screen's own origin may take its emission date.
    const bool emissao = Lista && Lista->habilitarDataEmissao(d);
    // Without a list the emission date stays closed.
    DBDateEdit1->SetEnabled(emissao);
    Cor(*DBDateEdit1);
    // A contract title offers no way to start another title from here. Both the button and the
    // menu item are hidden and disabled, and FormClose shows them again.
    if (origem == "T") {
        B_Novo->SetVisible(false);
        B_Novo->SetEnabled(false);
        Novo1->SetVisible(false);
        Novo1->SetEnabled(false);
    }
    MostraOrdemVendaCompensacao();
    MostraVinculosOrigem(origem);
    edtOrdemExpExit(edtOrdemExp);
    AbrePaginasLaterais();
}

// Holds the same rule as the lambda in AtivaDesativaControle and the edit branch of
// RG_OrigemClick, so a change to how replication locks the company has to be made in all three
// places.
void TF_Titulo_Pagar_Detalhe::RegraReplicacao() {
    const Variant r = ValorConfiguracao("utiliza_replicacao_dados");
    const bool replica = !r.IsNullOrEmpty() && r.AsInteger() == 1;
    DBEdit20->SetEnabled(!replica);
    DBEdit20->SetReadOnly(replica);
    b_Empresa->SetEnabled(!replica);
}

// Applies only where the billing method is METODO_C. It reads the stored title's approval state
// and integration number, together with the days from the original due date on screen to the
// database's current date, and decides from them whether the billing company may be changed.
void TF_Titulo_Pagar_Detalhe::LocalCobrancaMetodoC() {
    if (Texto(ValorConfiguracao("CALCULO_FATURAMENTO")) != "METODO_C") return;
    db::TQuery& d = *MainTable;
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "select (trunc(:data_vencimento_original) - trunc(sysdate)) dias, numero_recno_dataflex, situacao_aprovacao\n"
        "  from korva_fin.titulo_pagar where sequencial_titulo_pagar = :chave");
    // The type is declared before the value, so an empty date is still sent as a null of type
    // date. The key below is handled in the same way.
    q->ParamByName("data_vencimento_original").SetDataType(db::ftDate);
    if (d.FieldByName("DATA_VENCIMENTO_ORIGINAL").IsNull()) q->ParamByName("data_vencimento_original").Clear();
    else q->ParamByName("data_vencimento_original").SetAsDate(d.FieldByName("DATA_VENCIMENTO_ORIGINAL").AsDateTime());
    q->ParamByName("chave").SetDataType(db::ftFloat);
    if (d.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull()) q->ParamByName("chave").Clear();
    else q->ParamByName("chave").SetValue(d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    q->Open();
    // A title not yet stored finds no row and so counts as not integrated.
    const bool integrado = !q->IsEmpty() && !q->FieldByName("NUMERO_RECNO_DATAFLEX").IsNull();
    if (integrado) {
        Habilita(DBEdit13, true);
        Habilita(DBEdit2, true);
        DBEdit2->SetColor(ui::clWindow);
    }
    // In browse state only the rule for integrated titles applies; the rules on days and approval
    // need a row that is being edited or inserted.
    if (!Editando(&d)) return;
    if (integrado) {
        Habilita(DBEdit13, true);
    } else if (d.State() == db::dsEdit) {
        // More than one day must remain. With the database at the 8th, a due date on the 10th
        // gives 2 and opens the edit, while one on the 9th gives 1 and closes it. A missing date
        // closes it as well.
        Habilita(DBEdit13, !q->IsEmpty() && !q->FieldByName("DIAS").IsNull() && q->FieldByName("DIAS").AsFloat() > 1);
    }
    // Checked last so that approval state "N" opens the edit even when too few days remain.
    if (d.State() == db::dsEdit && !q->IsEmpty() && q->FieldByName("SITUACAO_APROVACAO").AsString() == "N")
        Habilita(DBEdit13, true);
}

// Removes both sides of the link: the note reference in the title and the title's rows among the
// note's due dates. It opens no transaction of its own and relies on the save that calls it
// through OnCommit.
void TF_Titulo_Pagar_Detalhe::DesvinculaNotas() {
    db::TQuery& d = *MainTable;
    const Variant chave = d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    for (const char* sql : {"UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE",
                            "DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"}) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(sql);
        q->ParamByName("CHAVE").SetDataType(db::ftFloat);
        q->ParamByName("CHAVE").SetValue(chave);
        q->ExecSQL();
    }
    // Cleared only after both statements succeeded. If one throws, the request stays pending and
    // is tried again with the next save, while a later save after success does not repeat it.
    desvincula_notas_ = false;
}

// Saves in one of two ways, checks the minimum term, and only then resets the controls. Each
// refusal returns before the reset, so a form that stays open keeps the state FormShow gave it.
void TF_Titulo_Pagar_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    db::TQuery& d = *MainTable;
    if (Lista && Lista->utiliza_devolucao != 0) {
        // an insert applied by an earlier close is stored: applying it again would insert it twice
        if (aplicado_devolucao_) {
            d.CommitUpdates();
            aplicado_devolucao_ = false;
        }
        // Only a row in edit or insert state has input that still needs this step, and it comes
        // before the test for changes that decides whether to ask about saving.
        if (Editando(&d)) ExecutaOnExit();
        if ((d.UpdatesPending() || RegistroAlterado(&d)) &&
            ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::TMsgDlgType::mtConfirmation,
                           ui::mbYesNo) == ui::mrYes) {
            // applied in a transaction, the cache kept: the minimum term is still checked below
            db::TDatabase& banco = *d.Database();
            // a refusal of the save's rules is shown once the transaction ended
            ui::TDeferredMessages avisos;
            // Posting, applying the updates and the OnCommit callback share this transaction, so
            // the title and the removal of its notes are stored together or not at all.
            banco.StartTransaction();
            try {
                if (Editando(&d)) d.Post();
                d.ApplyUpdates();
                if (OnCommit) OnCommit(0);
                banco.Commit();
                // Set only after the commit succeeded. If the term check below keeps the form
                // open, the next attempt to close finds this mark and clears the update cache
                // instead of applying the insert again.
                aplicado_devolucao_ = true;
            } catch (...) {
                // The transaction may already have ended when the error arrives, hence the test.
                // The row then returns to edit state, both the close action and the modal result
                // are cancelled so the form stays open, the held messages are shown, and the error
                // goes on to the caller.
                if (banco.InTransaction()) banco.Rollback();
                forms::PoeEmEdicao(d);
                Action = ui::TCloseAction::caNone;
                if (Modal()) SetModalResult(ui::mrNone);
                avisos.Show();
                throw;
            }
            avisos.Show();
        }
    } else {
        // The base form does the saving here and may refuse to close. In that case the term check
        // and the reset are skipped.
        TF_DetailGrid2::FormClose(Sender, Action);
        if (Action == ui::TCloseAction::caNone) return;
        // Tells the caller that the screen closed with nothing stored: the row is at rest, no
        // updates wait, no save ran in this showing and NO_Update is off.
        if (d.State() == db::dsBrowse && !d.UpdatesPending() && !gravou_ && !NO_Update) nao_gravou = true;
    }
    if (AtivaOuDesativa) {
        Verifica_Rateio();
        // Generated installments are new rows the list may not be showing, so its filters go to
        // fixed values, the search text is emptied and the search is run again.
        if (gerou_parcela == 1 && Lista) {
            Lista->Q_TituloPagar->Close();
            Lista->Q_TituloPagar->ParamByName("CHAVE").SetValue(Variant(0));
            Lista->Combo_Empresa->SetKeyValue(Variant(0));
            Lista->CheckBox1->SetChecked(true);
            Lista->CheckBox2->SetChecked(false);
            Lista->CheckBox3->SetChecked(false);
            Lista->ComboBox1->SetItemIndex(0);
            Lista->ComboBox2->SetItemIndex(0);
            Lista->Word_Search->SetText("");
            Lista->B_Pesquisa->Click();
        }
        if (!PrazoMinimoAtendido()) {
            // The close action and the modal result are both reset, since a modal form would still
            // end if its result stayed set.
            Action = ui::TCloseAction::caNone;
            if (Modal()) SetModalResult(ui::mrNone);
            return;
        }
    }
    // every header control starts enabled at the next opening (the emission date excepted)
    L_Liquidado1->SetCaption("Liquidado");
    L_Liquidado2->SetCaption("Liquidado");
    L_MoedaNacional->SetCaption("Moeda Nacional");
    // a contract title's hidden "&Novo" must not stay hidden for the next title
    B_Novo->SetVisible(true);
    B_Novo->SetEnabled(true);
    Novo1->SetVisible(true);
    Novo1->SetEnabled(true);
    for (ui::TControl* c : {static_cast<ui::TControl*>(RG_Origem), static_cast<ui::TControl*>(DBEdit20),
                            static_cast<ui::TControl*>(b_Empresa), static_cast<ui::TControl*>(DBEdit13),
                            static_cast<ui::TControl*>(B_Local), static_cast<ui::TControl*>(DBEdit15),
                            static_cast<ui::TControl*>(B_Especie), static_cast<ui::TControl*>(DBEdit1),
                            static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(b_Fornecedor),
                            static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                            static_cast<ui::TControl*>(DBEdit4), static_cast<ui::TControl*>(b_indice),
                            static_cast<ui::TControl*>(DBEdit7), static_cast<ui::TControl*>(RaruzoDBCalcEdit4),
                            static_cast<ui::TControl*>(DBComboBox1), static_cast<ui::TControl*>(DBDateEdit4),
                            static_cast<ui::TControl*>(dbMultaPerc), static_cast<ui::TControl*>(DBEdit8),
                            static_cast<ui::TControl*>(dbMoraPerc), static_cast<ui::TControl*>(DBEdit9),
                            static_cast<ui::TControl*>(DBEdit12), static_cast<ui::TControl*>(DBEdit16),
                            static_cast<ui::TControl*>(DBEdit14), static_cast<ui::TControl*>(DBEdit11),
                            static_cast<ui::TControl*>(DBEdit10), static_cast<ui::TControl*>(b_Banco),
                            static_cast<ui::TControl*>(dbEdtTaxaBoleto), static_cast<ui::TControl*>(edmObservacao),
                            static_cast<ui::TControl*>(edmObservacaoPagEletronico)})
        Habilita(c, true);
    // Whatever is still in edit state at this point was not saved, so it is dropped.
    if (Editando(&d)) d.Cancel();
    // A request to unlink notes must not outlive the title it was made for, or the next title's
    // save would carry it out.
    desvincula_notas_ = false;
}

// The cost rows and the apportionment are handled first, while MainTable still stands on the old
// title; the base handler then moves on to a new one. Afterwards the company and some other fields
// are opened without regard to replication, as FormShow also does for the company of a new title.
void TF_Titulo_Pagar_Detalhe::B_NovoClick(ui::TObject* Sender) {
    GeraCustoTituloPagar();
    Verifica_Rateio();
    forms::PoeEmEdicao(*MainTable);
    TF_DetailGrid2::B_NovoClick(Sender);
    b_parcela->SetEnabled(true);
    if (B_Novo->Enabled()) Foca(RG_Origem);
    DBEdit20->SetEnabled(true);
    DBEdit20->SetReadOnly(false);
    DBEdit20->SetColor(ui::clWindow);
    for (ui::TControl* c : {static_cast<ui::TControl*>(b_Empresa), static_cast<ui::TControl*>(RaruzoDBCalcEdit4),
                            static_cast<ui::TControl*>(DBDateEdit4), static_cast<ui::TControl*>(edmObservacao),
                            static_cast<ui::TControl*>(edmObservacaoPagEletronico)})
        Habilita(c, true);
}

// True when the days from emission to due date reach the minimum. A general minimum of 10 with a
// term of 7 fails, but if a commitment among the title's cost rows asks only 5, that value
// replaces the 10 and the title passes. A title with no row or no changes passes, and so does a
// minimum of zero or less.
bool TF_Titulo_Pagar_Detalhe::PrazoMinimoAtendido() {
    db::TQuery& d = *MainTable;
    if (!d.Active() || d.IsEmpty()) return true;
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "select p.dias_minimo_vencimento minimo, (trunc(:data_vencimento) - trunc(:data_emissao)) dias\n"
        "  from korva_fin.parametros p where p.codigo_empresa = :codigo_empresa");
    // Each parameter carries the name of its column in lower case, so one name serves for both; an
    // empty date is sent as a typed null.
    auto data = [&](const char* campo) {
        db::TParam& p = q->ParamByName(campo);
        p.SetDataType(db::ftDate);
        if (d.FieldByName(rtl::UpperCase(campo)).IsNull()) p.Clear();
        else p.SetAsDate(d.FieldByName(rtl::UpperCase(campo)).AsDateTime());
    };
    data("data_vencimento");
    data("data_emissao");
    q->ParamByName("codigo_empresa").SetDataType(db::ftFloat);
    if (d.FieldByName("CODIGO_EMPRESA_LOCAL").IsNull()) q->ParamByName("codigo_empresa").Clear();
    else q->ParamByName("codigo_empresa").SetValue(d.FieldByName("CODIGO_EMPRESA_LOCAL").Value());
    q->Open();
    // No parameters for the company, or an empty minimum, counts as 0, which asks for no minimum
    // term.
    double minimo = q->IsEmpty() || q->Fields()[0].IsNull() ? 0 : q->Fields()[0].AsFloat();
    const double prazo = q->IsEmpty() || q->Fields()[1].IsNull() ? 0 : q->Fields()[1].AsFloat();
    // Only a changed title is judged, so an old one with a short term can be opened and closed
    // without a complaint.
    if (!d.UpdatesPending() && !RegistroAlterado(&d)) return true;
    // a commitment of the title's cost rows may ask its own minimum
    auto e = std::make_unique<db::TQuery>();
    e->SetDatabaseName("Data_Base");
    // The aggregate returns one row even when nothing matches, and -1 then stands for "no
    // commitment sets a minimum". When several commitments do, the smallest applies.
    e->SQL().SetText(
        "select nvl(min(e.dias_minimo_vencimento),-1) from korva_fin.custo_titulo_pagar c\n"
        "  join korva_fin.parametros p on p.codigo_empresa = :codigo_empresa\n"
        "  join korva_fin.parametros_empenho e on e.id_parametro = p.id_parametro and e.codigo_empenho = c.codigo_empenho\n"
        " where c.sequencial_titulo_pagar = :chave");
    e->ParamByName("codigo_empresa").SetDataType(db::ftFloat);
    if (d.FieldByName("CODIGO_EMPRESA").IsNull()) e->ParamByName("codigo_empresa").Clear();
    else e->ParamByName("codigo_empresa").SetValue(d.FieldByName("CODIGO_EMPRESA").Value());
    e->ParamByName("chave").SetDataType(db::ftFloat);
    if (d.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull()) e->ParamByName("chave").Clear();
    else e->ParamByName("chave").SetValue(d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    e->Open();
    // Zero is a real answer and replaces the general minimum, which lifts the requirement; only -1
    // leaves the general value in force.
    if (!e->IsEmpty() && !e->Fields()[0].IsNull() && e->Fields()[0].AsFloat() >= 0) minimo = e->Fields()[0].AsFloat();
    // A term equal to the minimum is enough: with a minimum of 5, a term of 5 passes and one of 4
    // goes on to the next test.
    if (minimo <= 0 || prazo >= minimo) return true;
    // a conversion's destination keeps the term it was given
    auto c = std::make_unique<db::TQuery>();
    c->SetDatabaseName("Data_Base");
    c->SQL().SetText("select 1 from korva_fin.item_conversao_pagar where sequencial_titulo_destino = :chave");
    c->ParamByName("chave").SetDataType(db::ftFloat);
    if (d.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull()) c->ParamByName("chave").Clear();
    else c->ParamByName("chave").SetValue(d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    c->Open();
    if (!c->IsEmpty() || d.Modified()) return true;
    ui::MessageDlg("O prazo de vencimento deve ser maior que " + rtl::FormatFloat("0", minimo) + " dias!",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    // The page has to be the active one before a control on it can take the focus.
    PageControl1->SetActivePage(TS_Documento);
    Foca(DBDateEdit2);
    return false;
}

// ---------------------------------------------------------------- exits

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(ui::TObject*) {
    // An empty code skips the permission check but still refreshes the company name. A refused
    // company throws before the name is looked up, so no name is filled in for it.
    db::TQuery& d = *MainTable;
    if (Editando(&d) && !rtl::Trim(DBEdit20->Text()).empty()) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("select * from korva.empresas_permitidas where codigo_empresa = :codigo_empresa");
        q->ParamByName("codigo_empresa").SetValue(d.FieldByName("CODIGO_EMPRESA").Value());
        q->Open();
        if (q->IsEmpty()) {
            // Focus is set before the exception, because nothing after the throw would run.
            Foca(DBEdit20);
            throw rtl::Exception("Empresa não permitida!");
        }
    }
    if (Editando(&d))
        d.FieldByName("RAZAO_SOCIAL_EMPRESA")
            .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "",
                                      d.FieldByName("CODIGO_EMPRESA").Value()));
}

// The name is a separate column of the row and does not follow the code by itself, so it has to be
// read again after each change. A search through B_Local arrives here too, by way of Pesquisado.
void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    d.FieldByName("RAZAO_SOCIAL_LOCAL")
        .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "",
                                  d.FieldByName("CODIGO_EMPRESA_LOCAL").Value()));
}

// Accepts a type only when it is linked to the current user in ESPECIE_TITULO_USUARIO. The user
// name is trimmed and upper-cased just as in B_EspecieClick, so a type offered by that search also
// passes here.
void TF_Titulo_Pagar_Detalhe::DBEdit15Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    Variant descricao;
    if (Editando(&d) && !rtl::Trim(DBEdit15->Text()).empty()) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(
            "SELECT E.DESCRICAO FROM KORVA_FIN.ESPECIE_TITULO E WHERE E.CODIGO_ESPECIE = :CODIGO_ESPECIE\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
            "                WHERE EU.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)");
        q->ParamByName("CODIGO_ESPECIE").SetValue(Variant(rtl::Trim(DBEdit15->Text())));
        q->ParamByName("USUARIO").SetValue(Variant(rtl::UpperCase(rtl::Trim(UsuarioBanco()))));
        q->Open();
        if (!q->IsEmpty()) descricao = q->Fields()[0].Value();
    }
    if (descricao.IsNullOrEmpty()) {
        ui::MessageDlg("Espécie de título não permitida para o usuário! Por favor, verifique!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        // The text, the code and the description are all emptied, so the refused type cannot be
        // saved with the title.
        DBEdit15->SetText("");
        if (Editando(&d)) {
            d.FieldByName("CODIGO_ESPECIE").Clear();
            d.FieldByName("DESCRICAO_ESPECIE_TITULO").Clear();
        }
        // Leaves the handler by exception, so the assignment below is reached only with a
        // description found.
        rtl::Abort();
    }
    d.FieldByName("DESCRICAO_ESPECIE_TITULO").SetValue(descricao);
}

// Compares the cleaned text with the stored number before touching the row, so leaving the edit
// without a change does not put the title into edit state. For "NF-É1" it writes "NF-E1".
void TF_Titulo_Pagar_Detalhe::DBEdit1Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    const std::string normalizado = NormalizaNumeroTitulo(DBEdit1->Text());
    if (normalizado == d.FieldByName("NUMERO_TITULO").AsString()) return;
    if (!Editando(&d)) d.Edit();
    d.FieldByName("NUMERO_TITULO").SetValue(Variant(normalizado));
}

// Copies the supplier's name, tax number and person type into the title, then refuses a supplier
// whose entity is inactive or who is blocked. Both refusals end in Abort, which leaves the handler
// by exception.
void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d) || rtl::Trim(DBEdit2->Text()).empty()) return;
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "SELECT razao_social, cgc, tipo_pessoa, id_entidade, KORVA_MAT.SITUACAO_FORNECEDOR(codigo_fornecedor) "
        "bloqueio\n  FROM korva_mat.fornecedor WHERE codigo_fornecedor = :codigo_fornecedor and situacao = 'A'");
    q->ParamByName("codigo_fornecedor").SetValue(d.FieldByName("CODIGO_FORNECEDOR").Value());
    q->Open();
    // A code that is unknown, or whose supplier is not in situation "A", only empties the name; no
    // message is shown.
    if (q->IsEmpty()) {
        d.FieldByName("RAZAO_SOCIAL_FORNECEDOR").Clear();
        return;
    }
    d.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetValue(q->FieldByName("RAZAO_SOCIAL").Value());
    d.FieldByName("CGC_FORNECEDOR").SetValue(q->FieldByName("CGC").Value());
    d.FieldByName("TIPO_PESSOA_FORNECEDOR").SetValue(q->FieldByName("TIPO_PESSOA").Value());
    // A supplier without a linked entity skips this test and goes straight to the block check.
    if (!q->FieldByName("ID_ENTIDADE").IsNull() && EntidadeAtiva(q->FieldByName("ID_ENTIDADE").AsFloat()) == 0) {
        ui::MessageDlg("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // The block state is worked out by a database function within the same query, so it reflects
    // the supplier at the moment the edit is left.
    if (q->FieldByName("BLOQUEIO").AsString() == "B") {
        ui::MessageBox("Não é possível realizar esta operação com um fornecedor bloqueado", "Fornecedor bloqueado",
                       ui::MB_OK | ui::MB_ICONWARNING);
        Foca(DBEdit2);
        rtl::Abort();
    }
}

// Proposes the original due date as the due date, but only while that is empty and its edit can
// take the focus, so a date already entered is not overwritten.
void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d) || !DBDateEdit3->CanFocus() || !d.FieldByName("DATA_VENCIMENTO").IsNull()) return;
    // A masked date edit with nothing typed returns its separators and blanks, which trimming does
    // not empty, so that text is tested as well.
    if (rtl::Trim(DBDateEdit2->Text()).empty() || DBDateEdit2->Text() == "  /  /    ") return;
    d.FieldByName("DATA_VENCIMENTO").SetValue(d.FieldByName("DATA_VENCIMENTO_ORIGINAL").Value());
}

// A due date is required. A discount limit after it is removed: due on the 10th with a limit on
// the 12th loses the limit and sends the focus to that edit, while a limit on the 10th itself is
// kept.
void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    if (d.FieldByName("DATA_VENCIMENTO").IsNull()) {
        ui::MessageDlg("Atenção! Informe a data de vencimento! ", ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    if (!d.FieldByName("DATA_DESCONTO").IsNull() &&
        d.FieldByName("DATA_DESCONTO").AsDateTime() > d.FieldByName("DATA_VENCIMENTO").AsDateTime()) {
        ui::MessageDlg("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        d.FieldByName("DATA_DESCONTO").Clear();
        Foca(DBDateEdit4);
    }
}

// An empty code returns early, which leaves the bank name already in the row as it was.
void TF_Titulo_Pagar_Detalhe::DBEdit10Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d) || rtl::Trim(DBEdit10->Text()).empty()) return;
    d.FieldByName("NOME_BANCO").SetValue(
        BuscaValorCampo("KORVA_FIN.Banco", "Nome", "CODIGO_BANCO", "", d.FieldByName("CODIGO_BANCO").Value()));
}

// ---------------------------------------------------------------- searches

void TF_Titulo_Pagar_Detalhe::Pesquisado(ui::TDBEdit& Edit, const Variant& Valor) {
    // Null means the search ended without a choice, so neither the row nor its edit state changes.
    if (Valor.IsNull()) return;
    // The row must be in edit state before its field can be written, and a search may be started
    // while it is only being browsed.
    forms::PoeEmEdicao(*MainTable);
    Edit.Field()->SetValue(Valor);
    // Assigning the field does not fire the exit event, so it is called by hand. A searched code
    // thereby passes the same checks and fills the same descriptions as a typed one.
    if (Edit.OnExit) Edit.OnExit(&Edit);
}

namespace {

// Shared by the company and billing company searches. It offers only companies from
// empresas_permitidas, the same source DBEdit20Exit checks, so a chosen company passes that check.
const char* const SqlEmpresas =
    "SELECT e.codigo_empresa \"Código Empresa\", e.razao_social \"Razão Social\"\n"
    "  FROM korva_fis.empresa e\n"
    " WHERE e.codigo_empresa IN (SELECT p.codigo_empresa FROM korva.empresas_permitidas p)";

}  // namespace

void TF_Titulo_Pagar_Detalhe::b_EmpresaClick(ui::TObject*) {
    Foca(DBEdit20);
    Pesquisado(*DBEdit20, F_PesquisaGlobal5->Open(SqlEmpresas, 1, 2, 1, pgWordSearch, ""));
}

void TF_Titulo_Pagar_Detalhe::B_LocalClick(ui::TObject*) {
    Foca(DBEdit13);
    Pesquisado(*DBEdit13, F_PesquisaGlobal5->Open(SqlEmpresas, 1, 2, 1, pgWordSearch, ""));
}

void TF_Titulo_Pagar_Detalhe::B_EspecieClick(ui::TObject*) {
    Foca(DBEdit15);
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    // The search form is shared with other searches, so its query is closed before the statement
    // changes, and the result column and word search are set each time instead of trusting what
    // the previous search left.
    p.Query->Close();
    // the user is a bound value, never text in the statement
    p.Query->SQL().SetText(
        "SELECT E.descricao \"Descrição\", E.Codigo_especie \"Código\"\n"
        "  FROM KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO U\n"
        "                WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)\n"
        " ORDER BY E.descricao");
    p.Query->ParamByName("USUARIO").SetAsString(rtl::UpperCase(rtl::Trim(UsuarioBanco())));
    // The code is the second column of the statement above; the description comes first because it
    // is what the user reads.
    p.ResultField = 2;
    p.WordSearch = false;
    Pesquisado(*DBEdit15, p.Open());
}

// Offers only suppliers in situation "A", the same condition DBEdit2Exit applies when it reads the
// chosen one back.
void TF_Titulo_Pagar_Detalhe::b_FornecedorClick(ui::TObject*) {
    Foca(DBEdit2);
    Pesquisado(*DBEdit2, F_PesquisaGlobal5->Open(
                             "SELECT F.razao_social \"Nome\", F.codigo_fornecedor \"Código\", F.cgc \"CNPJ\",\n"
                             "       F.nome_fantasia \"Nome Fantasia\"\n"
                             "  FROM KORVA_MAT.FORNECEDOR F\n"
                             " WHERE F.situacao = 'A'\n"
                             "   AND F.ID_ENTIDADE IN (SELECT V.ID_ENTIDADE FROM KORVA_VEN.V_ENTIDADE V)",
                             2, 1, 1, pgWordSearch, ""));
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick(ui::TObject*) {
    Foca(DBEdit10);
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT Nome \"Banco\", Codigo_Banco \"Código\" FROM KORVA_FIN.BANCO WHERE nome like :wordsearch");
    p.ResultField = 2;
    // Goes with the :wordsearch parameter in the statement. The type and currency searches have no
    // such parameter and switch this off.
    p.WordSearch = true;
    Pesquisado(*DBEdit10, p.Open());
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick(ui::TObject*) {
    Foca(DBEdit4);
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText("SELECT descricao \"Descricao\", codigo_indice \"Código\" FROM KORVA_FIN.INDICE");
    p.ResultField = 2;
    p.WordSearch = false;
    Pesquisado(*DBEdit4, p.Open());
}

// ---------------------------------------------------------------- companies

void TF_Titulo_Pagar_Detalhe::VerificaLocalCobranca() {
    // Acts on titles of origin "M" only. It looks for a billing company fixed for the title's
    // company and the connected database user: without one the edit is free, and with one the
    // value may be filled in and the edit is closed.
    db::TQuery& d = *MainTable;
    if (d.FieldByName("ORIGEM").AsString() != "M") return;
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "SELECT p.codigo_empresa_local, e.razao_social\n"
        "  FROM korva_fin.parametro_local_cobranca p, korva_fis.empresa e\n"
        " WHERE e.codigo_empresa = p.codigo_empresa_local\n"
        "   AND p.codigo_empresa = :codigo_empresa\n"
        "   AND upper(p.usuario) = upper(USER)");
    q->ParamByName("codigo_empresa").SetDataType(db::ftFloat);
    if (d.FieldByName("CODIGO_EMPRESA").IsNull()) q->ParamByName("codigo_empresa").Clear();
    else q->ParamByName("codigo_empresa").SetValue(d.FieldByName("CODIGO_EMPRESA").Value());
    q->Open();
    if (q->IsEmpty()) {
        DBEdit13->SetEnabled(true);
        DBEdit13->SetColor(ui::clWindow);
        B_Local->SetEnabled(true);
        return;
    }
    // Zero counts as missing, just like null.
    const bool semLocal = d.FieldByName("CODIGO_EMPRESA_LOCAL").IsNull() ||
                          d.FieldByName("CODIGO_EMPRESA_LOCAL").AsFloat() == 0;
    // A new title takes the fixed billing company even over a value already present. A stored
    // title takes it only while it has none, so an earlier choice is kept. A browsed row is not
    // written to.
    if (d.State() == db::dsInsert || (semLocal && Editando(&d))) {
        d.FieldByName("CODIGO_EMPRESA_LOCAL").SetValue(q->Fields()[0].Value());
        d.FieldByName("RAZAO_SOCIAL_LOCAL").SetValue(q->Fields()[1].Value());
    }
    // Closed whether or not the value was filled in just now, so a stored title with another
    // billing company keeps it and cannot be changed here.
    DBEdit13->SetEnabled(false);
    DBEdit13->SetColor(ui::clMenu);
    B_Local->SetEnabled(false);
}

// ---------------------------------------------------------------- origin

namespace {

// Index of an origin code in the group (-1 when absent).
int IndiceOrigem(const ui::TDBRadioGroup& g, const std::string& codigo) {
    for (int i = 0; i < g.Values.Count(); ++i)
        if (g.Values[i] == codigo) return i;
    return -1;
}

}  // namespace

// Remembers the selection before the user changes it; RG_OrigemClick goes back to it when the
// removal of the notes is refused.
void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter(ui::TObject*) { oldOrigem = RG_Origem->ItemIndex(); }

void TF_Titulo_Pagar_Detalhe::RG_OrigemExit(ui::TObject*) {
    // a contract title without exchange contract goes on to its contract
    if (RG_Origem->Value() == "T" && DBEdit18->Visible()) Foca(DBEdit18);
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemChange(ui::TObject*) {
    // The group follows the list: closing it (the list's destruction) leaves
    // no row whose pages could show, and hiding the active page would open
    // the next one on the closed list.
    if (!MainTable || !MainTable->Active()) return;
    // Takes the value from the group and writes nothing to the row, because this also runs when
    // the group merely follows a change of row.
    const std::string v = RG_Origem->Value();
    const bool nota = v == "M" || v == "T" || v == "A";
    L_Emissao->SetVisible(nota);
    TS_NotaEntrada->SetTabVisible(nota);
    MostraVinculosOrigem(v);
}

// Runs only for a choice made by the user. It adjusts the company edit, applies the fixed billing
// company, and then, for an origin that has no entry notes, asks what to do with notes already
// linked.
void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(ui::TObject*) {
    db::TQuery& d = *MainTable;
    const std::string v = RG_Origem->Value();
    const int indice = RG_Origem->ItemIndex();
    const bool companhiaFixa = v == "M" || v == "T" || v == "A";
    TS_NotaEntrada->SetTabVisible(companhiaFixa);
    DBEdit20->SetEnabled(!companhiaFixa);
    // For a stored title the replication rule replaces the one by origin set just above: with
    // replication off, the company stays open even for origin "M".
    if (d.State() == db::dsEdit) {
        const Variant r = ValorConfiguracao("utiliza_replicacao_dados");
        const bool replica = !r.IsNullOrEmpty() && r.AsInteger() == 1;
        DBEdit20->SetEnabled(!replica);
        DBEdit20->SetReadOnly(replica);
        b_Empresa->SetEnabled(!replica);
    }
    Cor(*DBEdit2);
    Cor(*DBEdit20);
    VerificaLocalCobranca();
    const bool semNotas = v == "M" || v == "T" || v == "A";
    // Origins "M", "T" and "A" may have linked notes, so nothing needs to be asked.
    if (semNotas) return;
    // The linked notes are opened again first, so the test for emptiness speaks of the current
    // title.
    AbreNotaEntrada();
    if (Q_NotaEntrada->IsEmpty()) return;
    if (ui::MessageDlg("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?",
                       ui::TMsgDlgType::mtWarning, ui::mbYesNo) == ui::mrYes) {
        // dropped with the title's save, so a title left unsaved keeps its notes
        desvincula_notas_ = true;
        return;
    }
    // On a refusal both the group and the row's column go back to the earlier origin, so the
    // screen and the data agree.
    RG_Origem->SetItemIndex(oldOrigem);
    // An index of -1 means nothing was selected before, and it must not be used to read Values.
    if (Editando(&d) && oldOrigem >= 0) d.FieldByName("ORIGEM").SetValue(Variant(RG_Origem->Values[oldOrigem]));
    Foca(RG_Origem);
    (void)indice;
}

// For a title stored with origin "D" or "P" and opened over the visible list, leaves "D" open and
// closes the other origins named below. "L" is not touched here, so its state comes from the other
// rules.
void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso() {
    if (!Lista || !Lista->Visible() || !MainTable || !MainTable->Active()) return;
    const std::string origem = MainTable->FieldByName("ORIGEM").AsString();
    if (origem != "D" && origem != "P") return;
    for (const char* c : {"M", "T", "A", "P", "C", "O"}) {
        const int i = IndiceOrigem(*RG_Origem, c);
        if (i >= 0 && i != IndiceOrigem(*RG_Origem, "L")) RG_Origem->SetItemEnabled(i, false);
    }
    // MontaItensOrigem leaves out no code but "C", so "D" has a valid index in the group.
    RG_Origem->SetItemEnabled(IndiceOrigem(*RG_Origem, "D"), true);
}

// Lets a forecast still being edited, with approval state "N" or "V", change its dates, value,
// number and type, and turn into "D". It tests the group's current value, and FormShow calls it
// late because the rules before it close these same controls.
void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao() {
    db::TQuery& d = *MainTable;
    const std::string situacao = d.FieldByName("SITUACAO_APROVACAO").AsString();
    if (d.State() != db::dsEdit || RG_Origem->Value() != "P" || (situacao != "N" && situacao != "V")) return;
    for (ui::TWinControl* c : {static_cast<ui::TWinControl*>(DBDateEdit2), static_cast<ui::TWinControl*>(DBDateEdit3),
                               static_cast<ui::TWinControl*>(DBEdit7), static_cast<ui::TWinControl*>(DBEdit1),
                               static_cast<ui::TWinControl*>(DBEdit15)}) {
        // Enabled state and colour are set together here, since this method can also be used away
        // from the colour pass in FormShow.
        c->SetEnabled(true);
        c->SetColor(ui::clWindow);
    }
    B_Especie->SetEnabled(true);
    edmObservacao->SetEnabled(true);
    edmObservacaoPagEletronico->SetEnabled(true);
    RG_Origem->SetEnabled(true);
    for (const char* c : {"M", "T", "A", "P", "C", "O"}) {
        const int i = IndiceOrigem(*RG_Origem, c);
        // A code the group does not hold, such as "C" without the academic register, gives -1 and
        // is skipped.
        if (i >= 0) RG_Origem->SetItemEnabled(i, false);
    }
    RG_Origem->SetItemEnabled(IndiceOrigem(*RG_Origem, "D"), true);
}

// ---------------------------------------------------------------- pages and reload

void TF_Titulo_Pagar_Detalhe::PageControl1Change(ui::TObject*) {
    // Applied at each page change, before the early return, so the narrowed choice of origins
    // holds whichever page is opened.
    desabilita_origem_avulso();
    if (PageControl1->ActivePage() != TS_HistoricoPagamento) return;
    db::TQuery& d = *MainTable;
    const Variant indice = d.FieldByName("CODIGO_INDICE").Value();
    const Variant nacional = ValorConfiguracao("MOEDA_NACIONAL");
    // The currency panels appear when the title has a currency other than the national one. With
    // national 1, a title in 3 shows them and one in 1 does not; with no national currency
    // configured, any filled currency shows them.
    MostraPaineisMoeda(!indice.IsNullOrEmpty() && (nacional.IsNullOrEmpty() || indice.AsFloat() != nacional.AsFloat()));
    // A title with nothing left open has today's quotation set to zero. Null is tested separately,
    // because a missing open amount does not mean the title is paid, and a row that is only
    // browsed is left alone.
    if (Editando(&d) && !d.FieldByName("VALOR_ABERTO").IsNull() && d.FieldByName("VALOR_ABERTO").AsFloat() == 0)
        d.FieldByName("COTACAO_HOJE").SetValue(Variant(0.0));
}

// Reads the stored title again and then closes its header, whatever rules had opened it before.
void TF_Titulo_Pagar_Detalhe::RecarregaTitulo() {
    db::TQuery& d = *MainTable;
    // the list's own refresh: the stored row read again, nothing written
    if (Lista && !Lista->GetSQLPrincipal().empty()) Lista->AtualizaValueFields("SEQUENCIAL_TITULO_PAGAR");
    for (ui::TControl* c : {static_cast<ui::TControl*>(RG_Origem), static_cast<ui::TControl*>(DBEdit20),
                            static_cast<ui::TControl*>(b_Empresa), static_cast<ui::TControl*>(DBEdit15),
                            static_cast<ui::TControl*>(B_Especie), static_cast<ui::TControl*>(DBEdit1),
                            static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                            static_cast<ui::TControl*>(DBEdit4), static_cast<ui::TControl*>(b_indice),
                            static_cast<ui::TControl*>(DBEdit7), static_cast<ui::TControl*>(DBEdit2),
                            static_cast<ui::TControl*>(b_Fornecedor)})
        Habilita(c, false);
    // Read after the refresh, so the emission label and the entry note page follow the stored
    // origin and not the one shown before.
    const std::string origem = d.FieldByName("ORIGEM").AsString();
    const bool nota = origem == "M" || origem == "T" || origem == "A";
    L_Emissao->SetVisible(nota);
    TS_NotaEntrada->SetTabVisible(nota);
}
