/*
 * Builds the bank register: a list form over KORVA_FIN.BANCO, an editor with one page per subject,
 * and small dialogs for cheque positions and statement histories. The list owns the bank query and
 * lends its data source to the editor, which passes it on to the cheque dialogs, so all of them
 * edit the same row. The editor has three child queries of its own, filtered by the bank's code.
 * Adding a child row first stores the bank through GravaEEdita, then makes sure the child lists
 * are open on that code. Data sources are unlinked before their queries are destroyed.
 */
#include "slips/U_Banco.h"

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_Copia_Config_Boleto.h"
#include "slips/U_TipoCodBar.h"

namespace {

const char* const kAdvertencia = ".:: Advertência ::.";

// Columns of KORVA_FIN.BANCO the register writes, in the statements' order.
const std::vector<std::string>& ColunasGravadas() {
    // This one list feeds the SELECT, the INSERT and the UPDATE, so a column added here is read
    // and written without touching the statements. It must exist in KORVA_FIN.BANCO. The list is
    // built on the first call and the same reference is handed out afterwards.
    static const std::vector<std::string> colunas = {
        "CODIGO_BANCO", "NOME", "HOME_PAGE", "BANCO_CORRESPONDENTE", "CODIGO_ISPB", "REMESSA_PAGAMENTO_ELETRONICO",
        "RETORNO_PAGAMENTO_ELETRONICO", "LEIAUTE_PAGFOR", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "DENSIDADE_GRAVACAO_PAGFOR",
        "NUMERO_INICIAL_REMESSA_PAGFOR", "QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS", "QUANTIDADE_CHEQUES",
        "DIGITO_IMPRESSORA_CHEQUE", "LINHA_VALOR", "COLUNA_VALOR", "LINHA_EXTENSO1", "COLUNA_EXTENSO1",
        "LINHA_EXTENSO2", "COLUNA_EXTENSO2", "LINHA_NOMINAL", "COLUNA_NOMINAL", "LINHA_DATA", "COLUNA_DATA",
        "LINHA_ANO", "COLUNA_ANO", "ANO_QUANTIDADE_CASAS", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO",
        "DESCRICAO_VENCIMENTO", "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2_CHEQUE2",
        "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2", "COLUNA_VALOR_CHEQUE3",
        "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3", "COLUNA_DATA_CHEQUE3",
        "COLUNA_ANO_CHEQUE3", "TIPO_NUMERACAO_BOLETO", "NUMERO_DOCUMENTO_BOLETO", "TAXA", "ENDERECO", "CIDADE", "CEP",
        "SEQUENCIAL_CONTA_GARANTIDA", "INCIDE_FLUXO", "SEQUENCIAL_CONTA_COBRANCA"};
    return colunas;
}

// Read only here: kept by the slip and collection screens.
const char* const kColunasLidas[] = {
    "SEQUENCIAL_CONTA_CORRENTE", "LOCAL_PAGAMENTO", "OBSERVACAO_BOLETO", "CODIGO_EMPRESA_BANCO",
    "DIGITO_EMPRESA_BANCO", "PREFIXO_BOLETO", "NUMERO_BOLETO", "PROCEDURE_IMPRIME_BOLETO",
    "POS_ID_TITULO_CODIGO_BARRA", "TAM_ID_TITULO_CODIGO_BARRA", "REMESSA_COBRANCA_ELETRONICA",
    "RETORNO_COBRANCA_ELETRONICA", "PREFIXO_REMESSA", "EXTENSAO_REMESSA", "PREFIXO_RETORNO", "EXTENSAO_RETORNO",
    "VERSAO_LEIAUTE_ARQUIVO", "VERSAO_LEIAUTE_LOTE", "DENSIDADE_GRAVACAO"};

// The value a statement writes for a column: a null first number is 1.
std::string ValorGravado(const std::string& coluna) {
    // "NOME" gives ":NOME", while the first number gives "NVL(:NUMERO_INICIAL_REMESSA_PAGFOR, 1)".
    // Q_BancoBeforePost raises values below 1 but leaves null alone, so null gets its value here.
    return coluna == "NUMERO_INICIAL_REMESSA_PAGFOR" ? "NVL(:" + coluna + ", 1)" : ":" + coluna;
}

// Both loops end each column with a comma and the two account columns close the list, so something
// must follow the loops. The outer join keeps banks that have no current account; their
// NUMERO_CONTA and NOME_CONTA_CORRENTE come back null.
std::string SQLBanco() {
    std::string s = "SELECT /*PRG# 3466*/ ";
    for (const std::string& c : ColunasGravadas()) s += "B." + c + ", ";
    // These columns are fetched but appear in neither the INSERT nor the UPDATE, so a change made
    // to one of them in this query would not reach the table.
    for (const char* c : kColunasLidas) s += std::string("B.") + c + ", ";
    s += "C.NUMERO_CONTA, C.DESCRICAO NOME_CONTA_CORRENTE\n"
         "  FROM KORVA_FIN.BANCO B LEFT OUTER JOIN KORVA_FIN.CONTA_CORRENTE C\n"
         "    ON C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
         " ORDER BY B.CODIGO_BANCO";
    return s;
}

// Builds the column list, the value list and the assignments in one pass, so a column and its
// value keep the same position. The separator goes before each item but the first: "CODIGO_BANCO"
// and then ", NOME" make "CODIGO_BANCO, NOME".
void MontaUpdateSQL1(db::TUpdateSQL& u) {
    std::string colunas, valores, atribuicoes;
    for (const std::string& c : ColunasGravadas()) {
        colunas += (colunas.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? "" : ", ") + ValorGravado(c);
        atribuicoes += (atribuicoes.empty() ? "" : ",\n       ") + c + " = " + ValorGravado(c);
    }
    u.InsertSQL().SetText("INSERT INTO KORVA_FIN.BANCO (" + colunas + ")\nVALUES (" + valores + ")");
    // located by the old code, so the code itself can change
    u.ModifySQL().SetText("UPDATE KORVA_FIN.BANCO\n   SET " + atribuicoes + "\n WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO");
    // The OLD_ prefix asks for the value the row had before it was edited. The update and delete
    // statements of the child queries find their rows the same way.
    u.DeleteSQL().SetText("DELETE FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO");
}

// A query of its own on "Data_Base" with the text.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql) {
    // For lookups and single statements beside the forms' own data sets: no name and no cached
    // updates, and the query is freed when the caller's pointer goes out of scope.
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// With cached updates a posted row stays in memory until ApplyUpdates sends it through the update
// object. The query gets a plain pointer to that object, so the caller must keep it alive for as
// long as the query is in use.
std::unique_ptr<db::TQuery> NovaQuery(const std::string& nome, const std::string& sql, db::TUpdateSQL* update) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    q->SetUpdateObject(update);
    return q;
}

// Applies a child row at once, in its own transaction.
void AplicaJa(db::TQuery& q) {
    db::TDatabase* base = q.Database();
    // A transaction that is already open is joined, and its commit or rollback is left to whoever
    // started it. Only a transaction begun here is ended here.
    const bool propria = !base->InTransaction();
    if (propria) base->StartTransaction();
    try {
        q.ApplyUpdates();
        if (propria) base->Commit();
    } catch (...) {
        if (propria) base->Rollback();
        throw;
    }
    // Reached only when the row was written. It clears the pending change so that a later
    // ApplyUpdates does not send the same row again. After an error the change is still cached,
    // and the product buttons deal with it in their catch blocks.
    q.CommitUpdates();
}

// Creates a control bound to a column but not yet to a data source; the Liga method of the form
// supplies the source later. Returning the exact type lets the caller go on setting it up without
// a cast.
template <class T>
T& CriaDB(ui::TCustomForm& form, ui::TWinControl* pai, const std::string& nome, const std::string& campo) {
    T& c = ui::CreateControl<T>(form, nome, pai);
    c.SetDataField(campo);
    // The test is made at compile time, so a control type that is not a TWinControl needs no
    // SetTabStop at all.
    if constexpr (std::is_base_of_v<ui::TWinControl, T>) c.SetTabStop(true);
    return c;
}

ui::TButton& CriaBotao(ui::TCustomForm& form, ui::TWinControl* pai, const std::string& nome,
                       const std::string& caption) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(form, nome, pai);
    b.SetCaption(caption);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- cheque dialogs

TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(const std::string& caption, const std::string& linha,
                                                 const std::string& coluna, bool focaLinha)
    : focaLinha_(focaLinha) {
    // The two spin edits get their columns here and their source in Liga. A derived dialog
    // supplies the caption, the pair of columns and whether the line field takes the focus; two of
    // them add one more control.
    SetCaption(caption);
    L_Linha = &ui::CreateControl<ui::TLabel>(*this, "L_Linha", this);
    L_Linha->SetCaption("Linha");
    DBSE_Linha = &CriaDB<ui::TcxDBSpinEdit>(*this, this, "DBSE_Linha", linha);
    L_Coluna = &ui::CreateControl<ui::TLabel>(*this, "L_Coluna", this);
    L_Coluna->SetCaption("Coluna");
    DBSE_Coluna = &CriaDB<ui::TcxDBSpinEdit>(*this, this, "DBSE_Coluna", coluna);
}

// Called with the bank's source before the dialog is shown and with null before it is destroyed.
// LigaExtra is the hook for dialogs that have a control beyond line and column, so an override
// must accept null as well.
void TF_Detalhe_Banco_Cheque::Liga(db::TDataSource* fonte) {
    DBSE_Linha->SetDataSource(fonte);
    DBSE_Coluna->SetDataSource(fonte);
    LigaExtra(fonte);
}

void TF_Detalhe_Banco_Cheque::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    // Runs after the base handler so that this focus is the one that stays. The "Vencimento"
    // dialog alone passes false and keeps the focus the base gives it.
    if (focaLinha_ && DBSE_Linha->CanFocus()) DBSE_Linha->SetFocus();
}

void TF_Detalhe_Banco_Cheque::B_SairClick(ui::TObject* Sender) {
    // leaving the control writes the value being typed into the bank row
    SetActiveControl(nullptr);
    TF_Single_Form::B_SairClick(Sender);
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores()
    : TF_Detalhe_Banco_Cheque("Detalhes do Valor...", "LINHA_VALOR", "COLUNA_VALOR", true) {}
TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso()
    : TF_Detalhe_Banco_Cheque("Detalhes do Extenso 1...", "LINHA_EXTENSO1", "COLUNA_EXTENSO1", true) {}
TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2()
    : TF_Detalhe_Banco_Cheque("Detalhes do Extenso 2...", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", true) {}
TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal()
    : TF_Detalhe_Banco_Cheque("Detalhes do Nominal...", "LINHA_NOMINAL", "COLUNA_NOMINAL", true) {}
TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data()
    : TF_Detalhe_Banco_Cheque("Detalhes da Cidade e Data...", "LINHA_DATA", "COLUNA_DATA", true) {}
TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento()
    : TF_Detalhe_Banco_Cheque("Detalhes Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO", false) {
    ui::CreateControl<ui::TLabel>(*this, "L_Descricao", this).SetCaption("Descrição");
    DBE_Descricao = &CriaDB<ui::TDBEdit>(*this, this, "DBE_Descricao", "DESCRICAO_VENCIMENTO");
}
// The base Liga knows just the two spin edits; without this override the description field would
// have no data source.
void TF_Detalhe_Banco_Cheque_Vencimento::LigaExtra(db::TDataSource* fonte) { DBE_Descricao->SetDataSource(fonte); }
TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano()
    : TF_Detalhe_Banco_Cheque("Detalhes do Ano...", "LINHA_ANO", "COLUNA_ANO", true) {
    ui::CreateControl<ui::TLabel>(*this, "L_QtdCaracteres", this).SetCaption("Qtd. Caracteres");
    DBRG_QtdCaracteres = &CriaDB<ui::TDBRadioGroup>(*this, this, "DBRG_QtdCaracteres", "ANO_QUANTIDADE_CASAS");
    DBRG_QtdCaracteres->Items().SetText("4 - AAAA\n2 - AA");
    // Items and Values pair up by position: "4 - AAAA" stores 4 and "2 - AA" stores 2. Whoever
    // reorders one text must reorder the other.
    DBRG_QtdCaracteres->Values.SetText("4\n2");
}
void TF_Detalhe_Banco_Cheque_Ano::LigaExtra(db::TDataSource* fonte) { DBRG_QtdCaracteres->SetDataSource(fonte); }

// ---------------------------------------------------------------- statement-history dialog

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario() {
    // The fields belong to Q_HistConcBanco in the bank editor. The two DESC_HIST columns are
    // joined in for display and filled by ValidaHistorico; the statements that store the row do
    // not write them.
    SetCaption("Banco Extrato Bancário");
    ui::CreateControl<ui::TLabel>(*this, "L_Descricao", this).SetCaption("Descrição");
    DBE_Descricao = &CriaDB<ui::TDBEdit>(*this, this, "DBE_Descricao", "HISTORICO_CORRESPONDENTE");
    DBE_Descricao->SetCharCase(ui::TEditCharCase::ecUpperCase);
    ui::CreateControl<ui::TLabel>(*this, "L_HistoricoCredito", this).SetCaption("Histórico Bancário Crédito");
    DBE_HistoricoCredito = &CriaDB<ui::TDBEdit>(*this, this, "DBE_HistoricoCredito", "CODIGO_HISTORICO_BANCARIO");
    B_PesquisaCredito = &ui::CreateControl<ui::TSpeedButton>(*this, "B_PesquisaCredito", this);
    DBT_DescricaoCredito = &CriaDB<ui::TDBText>(*this, this, "DBT_DescricaoCredito", "DESC_HIST_CRE");
    ui::CreateControl<ui::TLabel>(*this, "L_HistoricoDebito", this).SetCaption("Histórico Bancário Débito");
    DBE_HistoricoDebito = &CriaDB<ui::TDBEdit>(*this, this, "DBE_HistoricoDebito", "CODIGO_HISTORICO_BANCARIO_DEB");
    B_PesquisaDebito = &ui::CreateControl<ui::TSpeedButton>(*this, "B_PesquisaDebito", this);
    DBT_DescricaoDebito = &CriaDB<ui::TDBText>(*this, this, "DBT_DescricaoDebito", "DESC_HIST_DEB");
    DBC_AtualizaExtrato = &CriaDB<ui::TDBCheckBox>(*this, this, "DBC_AtualizaExtrato", "ATUALIZA_EXTRATO");
    DBC_AtualizaExtrato->SetCaption("Atualiza Extrato");
    DBC_AtualizaExtrato->ValueChecked = "1";
    DBC_AtualizaExtrato->ValueUnchecked = "0";
    DBRG_FormaBusca = &CriaDB<ui::TDBRadioGroup>(*this, this, "DBRG_FormaBusca", "FORMA_BUSCA_HIST_BANCARIO");
    DBRG_FormaBusca->SetCaption("Forma Busca");
    DBRG_FormaBusca->Items().SetText("Texto Exato\nTexto Iniciado Por");
    // By position, "Texto Exato" stores 0 and "Texto Iniciado Por" stores 1.
    // Q_HistConcBancoNewRecord starts a row with 0.
    DBRG_FormaBusca->Values.SetText("0\n1");
    // Leaving the field is what validates a code. PesquisaHistorico calls this same OnExit after a
    // search, so typed and picked codes get their description in one place.
    DBE_HistoricoCredito->OnExit = [this](ui::TObject* s) { DBE_HistoricoCreditoExit(s); };
    DBE_HistoricoDebito->OnExit = [this](ui::TObject* s) { DBE_HistoricoDebitoExit(s); };
    B_PesquisaCredito->OnClick = [this](ui::TObject* s) { B_PesquisaCreditoClick(s); };
    B_PesquisaDebito->OnClick = [this](ui::TObject* s) { B_PesquisaDebitoClick(s); };
    // F3 goes through the button's Click, so the keyboard and the mouse take the same path.
    DBE_HistoricoCredito->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) B_PesquisaCredito->Click();
    };
    DBE_HistoricoDebito->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) B_PesquisaDebito->Click();
    };
    FirstTabField = DBE_Descricao;
}

// Links the controls to the editor's history source. The editor's destructor calls it with null,
// because that source is destroyed before this dialog.
void TF_Banco_Detalhe_Extrato_Bancario::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {DBE_Descricao, DBE_HistoricoCredito, DBE_HistoricoDebito}) e->SetDataSource(fonte);
    DBT_DescricaoCredito->SetDataSource(fonte);
    DBT_DescricaoDebito->SetDataSource(fonte);
    DBC_AtualizaExtrato->SetDataSource(fonte);
    DBRG_FormaBusca->SetDataSource(fonte);
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    if (DBE_Descricao->CanFocus()) DBE_Descricao->SetFocus();
}

void TF_Banco_Detalhe_Extrato_Bancario::B_NovoClick(ui::TObject* Sender) {
    TF_DetailGrid2::B_NovoClick(Sender);
    // After the base handler has run, typing starts again at the description instead of the field
    // the user was last in.
    if (DBE_Descricao->CanFocus()) DBE_Descricao->SetFocus();
}

// Checks a typed history code and writes its description into the row. The type is "C" for credit
// or "D" for debit and must equal the TIPO of the history's movement kind. A refused code leaves
// the old description as it was, since the new one is written after both checks.
void TF_Banco_Detalhe_Extrato_Bancario::ValidaHistorico(ui::TDBEdit& edit, const std::string& tipo,
                                                        const std::string& campoDescricao) {
    // An edit that is not linked to a source has no field, and then there is nothing to validate.
    db::TDataSet* dados = edit.Field() ? edit.Field()->DataSet() : nullptr;
    if (!dados) return;
    const std::string codigo = rtl::Trim(edit.Text());
    // A field can be set only while its row is being edited or inserted, so a browsing row is
    // switched to edit first. A row already in one of those states keeps it.
    auto poeDescricao = [&](const rtl::Variant& v) {
        if (dados->State() == db::dsBrowse) forms::PoeEmEdicao(*dados);
        dados->FieldByName(campoDescricao).SetValue(v);
    };
    if (codigo.empty()) {
        // An empty code is accepted. The description is cleared only if it holds something, so
        // tabbing through an empty field does not put the row into edit.
        if (!dados->FieldByName(campoDescricao).IsNull()) poeDescricao(rtl::Variant::Null());
        return;
    }
    // The outer join keeps a history that has no movement kind. Its TIPO is null and fails the
    // type test below, so the user reads that the type is wrong and not that the history does not
    // exist.
    auto q = Consulta(
        "SELECT hb.DESCRICAO, em.TIPO FROM KORVA_FIN.HISTORICO_BANCARIO hb\n"
        "  LEFT OUTER JOIN KORVA_FIN.ESPECIE_MOVIMENTO em ON em.CODIGO_ESPECIE_MOVIMENTO = hb.CODIGO_ESPECIE_MOVIMENTO\n"
        " WHERE hb.CODIGO_HISTORICO_BANCARIO = :codigo");
    q->ParamByName("codigo").SetValue(rtl::Variant(codigo));
    q->Open();
    // Abort leaves the handler by a silent exception, and the lines below count on that: they read
    // the found row without testing again. The focus goes back to the field before that.
    auto recusa = [&](const std::string& texto) {
        ui::MessageDlg(texto, ui::TMsgDlgType::mtInformation, ui::mbOK);
        if (edit.CanFocus()) edit.SetFocus();
        rtl::Abort();
    };
    if (q->IsEmpty()) recusa("Histórico Bancário Inexistente.");
    if (q->FieldByName("TIPO").AsString() != tipo)
        recusa(tipo == "C" ? "Histórico Bancário não é do tipo 'Crédito'." : "Histórico Bancário não é do tipo 'Débito'.");
    poeDescricao(q->FieldByName("DESCRICAO").Value());
}

void TF_Banco_Detalhe_Extrato_Bancario::DBE_HistoricoCreditoExit(ui::TObject*) {
    ValidaHistorico(*DBE_HistoricoCredito, "C", "DESC_HIST_CRE");
}

void TF_Banco_Detalhe_Extrato_Bancario::DBE_HistoricoDebitoExit(ui::TObject*) {
    ValidaHistorico(*DBE_HistoricoDebito, "D", "DESC_HIST_DEB");
}

// Offers only histories of the asked type, so a picked code meets the type test in
// ValidaHistorico. The type is joined into the SQL as text; both callers pass a literal, "C" or
// "D", and a new caller should do the same.
void TF_Banco_Detalhe_Extrato_Bancario::PesquisaHistorico(ui::TDBEdit& edit, const std::string& tipo) {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT hb.DESCRICAO \"Descrição\", hb.CODIGO_HISTORICO_BANCARIO \"Código\"\n"
        "  FROM KORVA_FIN.HISTORICO_BANCARIO hb, KORVA_FIN.ESPECIE_MOVIMENTO em\n"
        " WHERE em.CODIGO_ESPECIE_MOVIMENTO = hb.CODIGO_ESPECIE_MOVIMENTO\n"
        "   AND em.TIPO = '" + tipo + "'\n"
        "   AND UPPER(hb.DESCRICAO) LIKE :WordSearch\n"
        " ORDER BY hb.DESCRICAO");
    // The result is taken from the second column of the SELECT, the code. Changing the order of
    // the columns above means changing this number.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant codigo = p.Open();
    // Null means that nothing was picked; the row is left untouched and is not put into edit.
    if (codigo.IsNull()) return;
    db::TDataSet* dados = edit.Field()->DataSet();
    forms::PoeEmEdicao(*dados);
    edit.Field()->SetValue(codigo);
    // Setting the field from code does not fire the exit event, so it is called by hand to fill in
    // the description.
    if (edit.OnExit) edit.OnExit(&edit);
}

void TF_Banco_Detalhe_Extrato_Bancario::B_PesquisaCreditoClick(ui::TObject*) {
    PesquisaHistorico(*DBE_HistoricoCredito, "C");
}

void TF_Banco_Detalhe_Extrato_Bancario::B_PesquisaDebitoClick(ui::TObject*) {
    PesquisaHistorico(*DBE_HistoricoDebito, "D");
}

// ---------------------------------------------------------------- bank editor

TF_Banco_Detalhe::TF_Banco_Detalhe() {
    // The bank's controls made here have no data source until Liga runs. The child queries are set
    // up closed; AbreDetalhes opens them when the form is shown and the bank is known.
    SetCaption("Detalhes do Banco");
    ui::CreateControl<ui::TLabel>(*this, "L_Codigo", this).SetCaption("Código");
    DBE_Codigo = &CriaDB<ui::TDBEdit>(*this, this, "DBE_Codigo", "CODIGO_BANCO");
    ui::CreateControl<ui::TLabel>(*this, "L_Nome", this).SetCaption("Nome");
    DBE_Nome = &CriaDB<ui::TDBEdit>(*this, this, "DBE_Nome", "NOME");
    ui::CreateControl<ui::TLabel>(*this, "L_HomePage", this).SetCaption("Home Page");
    DBE_HomePage = &CriaDB<ui::TDBEdit>(*this, this, "DBE_HomePage", "HOME_PAGE");
    DBC_BancoCorrespondente = &CriaDB<ui::TDBCheckBox>(*this, this, "DBC_BancoCorrespondente", "BANCO_CORRESPONDENTE");
    DBC_BancoCorrespondente->SetCaption("Banco Correspondente");
    DBC_BancoCorrespondente->ValueChecked = "1";
    DBC_BancoCorrespondente->ValueUnchecked = "0";

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [&](const std::string& nome, const std::string& caption) {
        return &ui::CreateTabSheet(*this, nome, *PageControl1, caption);
    };
    // The first page made has index 0, the one FormShow selects, so putting another page before it
    // changes where the editor opens.
    TS_PagamentoEletronico = aba("TS_PagamentoEletronico", "Pagamento Eletrônico");
    TS_Cheque = aba("TS_Cheque", "Cheque");
    TS_TipoCodBar = aba("TS_TipoCodBar", "Tipos de Códigos de Barra");
    TS_ExtratoBancario = aba("TS_ExtratoBancario", "Extrato Bancário");
    TS_ProdutoFinanceiro = aba("TS_ProdutoFinanceiro", "Produtos Financeiros");

    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        ui::CreateControl<ui::TLabel>(*this, nome, pai).SetCaption(caption);
    };
    // "Pagamento Eletrônico"
    ui::TWinControl* pe = TS_PagamentoEletronico;
    rotulo(pe, "L_RemessaPagamento", "Gera Remessa");
    DBE_RemessaPagamento = &CriaDB<ui::TDBEdit>(*this, pe, "DBE_RemessaPagamento", "REMESSA_PAGAMENTO_ELETRONICO");
    DBE_RemessaPagamento->SetCharCase(ui::TEditCharCase::ecLowerCase);
    rotulo(pe, "L_RetornoPagamento", "Processa Retorno");
    DBE_RetornoPagamento = &CriaDB<ui::TDBEdit>(*this, pe, "DBE_RetornoPagamento", "RETORNO_PAGAMENTO_ELETRONICO");
    DBE_RetornoPagamento->SetCharCase(ui::TEditCharCase::ecLowerCase);
    rotulo(pe, "L_Leiaute", "Leiaute");
    DBCB_Leiaute = &CriaDB<ui::TDBComboBox>(*this, pe, "DBCB_Leiaute", "LEIAUTE_PAGFOR");
    // The text of the item is itself the value stored in LEIAUTE_PAGFOR. Q_BancoAfterInsert
    // presets "CNAB 240", which must match an entry here letter by letter.
    DBCB_Leiaute->Items().SetText("CNAB 240\nCNAB 320\nCNAB 400\nCNAB 500\nCNAB 600");
    rotulo(pe, "L_CodigoISPB", "Codigo ISPB");
    DBE_CodigoISPB = &CriaDB<ui::TDBEdit>(*this, pe, "DBE_CodigoISPB", "CODIGO_ISPB");
    DBE_CodigoISPB->SetMaxLength(8);
    DBE_CodigoISPB->OnKeyPress = [this](ui::TObject* s, char32_t& k) { DBE_CodigoISPBKeyPress(s, k); };
    rotulo(pe, "L_VersaoLeiaute", "Versão Layout Arquivo");
    DBE_VersaoLeiaute = &CriaDB<ui::TDBEdit>(*this, pe, "DBE_VersaoLeiaute", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR");
    DBE_VersaoLeiaute->SetMaxLength(3);
    rotulo(pe, "L_Densidade", "Densidade Gravação Remessa");
    DBE_Densidade = &CriaDB<ui::TDBEdit>(*this, pe, "DBE_Densidade", "DENSIDADE_GRAVACAO_PAGFOR");
    DBE_Densidade->SetMaxLength(5);
    rotulo(pe, "L_NumeroInicialRemessa", "Número Inícial Remessa");
    DBE_NumeroInicialRemessa =
        &CriaDB<ui::TDBEdit>(*this, pe, "DBE_NumeroInicialRemessa", "NUMERO_INICIAL_REMESSA_PAGFOR");
    DBE_NumeroInicialRemessa->SetMaxLength(5);

    // "Cheque": the parts of the cheque picture open their dialogs
    ui::TWinControl* ch = TS_Cheque;
    B_ChequeValor = &CriaBotao(*this, ch, "B_ChequeValor", "&R$ 1.234,78");
    B_ChequeExtenso = &CriaBotao(*this, ch, "B_ChequeExtenso", "(&Hum mil, Duzentos e trinta e quatro reais e Setenta e ");
    B_ChequeExtenso2 = &CriaBotao(*this, ch, "B_ChequeExtenso2", "&Oito Centavos)" + std::string(60, '*'));
    B_ChequeNominal = &CriaBotao(*this, ch, "B_ChequeNominal", "No&me da Empresa");
    B_ChequeData = &CriaBotao(*this, ch, "B_ChequeData", "C&idade, Dia de Mês ");
    B_ChequeVencimento = &CriaBotao(*this, ch, "B_ChequeVencimento", "&Vencimento");
    B_ChequeAno = &CriaBotao(*this, ch, "B_ChequeAno", "&Ano");
    // One handler serves all seven buttons and tells them apart by Sender, so a button added here
    // also needs its place in B_ChequeClick.
    for (ui::TButton* b : {B_ChequeValor, B_ChequeExtenso, B_ChequeExtenso2, B_ChequeNominal, B_ChequeData,
                           B_ChequeVencimento, B_ChequeAno})
        b->OnClick = [this](ui::TObject* s) { B_ChequeClick(s); };
    rotulo(ch, "L_QuantidadeLinhas", "Quantidade Linhas");
    DBE_QuantidadeLinhas = &CriaDB<ui::TDBEdit>(*this, ch, "DBE_QuantidadeLinhas", "QUANTIDADE_LINHAS");
    rotulo(ch, "L_Largura", "Largura");
    DBE_Largura = &CriaDB<ui::TDBEdit>(*this, ch, "DBE_Largura", "LARGURA");
    rotulo(ch, "L_DigitoImpressora", "Digito Impressora");
    DBE_DigitoImpressora = &CriaDB<ui::TDBEdit>(*this, ch, "DBE_DigitoImpressora", "DIGITO_IMPRESSORA_CHEQUE");
    rotulo(ch, "L_QuantidadeCheques", "Quantidade Cheques");
    DBE_QuantidadeCheques = &CriaDB<ui::TDBEdit>(*this, ch, "DBE_QuantidadeCheques", "QUANTIDADE_CHEQUES");

    // "Tipos de Códigos de Barra"
    Upd_TipoCodBar = std::make_unique<db::TUpdateSQL>("Upd_TipoCodBar");
    Upd_TipoCodBar->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)\n"
        "VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)");
    Upd_TipoCodBar->ModifySQL().SetText(
        "UPDATE KORVA_FIN.TIPO_CODBAR SET CODIGO_BANCO = :CODIGO_BANCO, DESCRICAO = :DESCRICAO,\n"
        "       CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR");
    Upd_TipoCodBar->DeleteSQL().SetText("DELETE FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR");
    // The codigo_banco parameter is set by AbreDetalhes, not here. Posted rows stay cached in this
    // query; unlike the product list it has no handler that applies them, as its rows are saved
    // through the F_TipoCodBar dialog.
    Q_TipoCodBar = NovaQuery("Q_TipoCodBar",
                             "SELECT ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO\n"
                             "  FROM KORVA_FIN.TIPO_CODBAR\n WHERE CODIGO_BANCO = :codigo_banco\n"
                             " ORDER BY ID_TIPO_CODBAR",
                             Upd_TipoCodBar.get());
    // OnNewRecord gives a type its id and its bank; BeforePost keeps a bank from getting a second
    // default type.
    Q_TipoCodBar->OnNewRecord = [this](db::TDataSet& d) { Q_TipoCodBarNewRecord(d); };
    Q_TipoCodBar->BeforePost = [this](db::TDataSet& d) { Q_TipoCodBarBeforePost(d); };
    DS_TipoCodBar = std::make_unique<db::TDataSource>(Q_TipoCodBar.get());
    ui::TWinControl* tc = TS_TipoCodBar;
    DBG_TipoCodBar = &ui::CreateControl<ui::TDBGrid>(*this, "DBG_TipoCodBar", tc);
    // The grid only shows and selects rows. Changes go through the dialog, whose tick box
    // Q_TipoCodBarBeforePost reads, so typing straight into the grid would go round that logic.
    DBG_TipoCodBar->SetReadOnly(true);
    DBG_TipoCodBar->SetTabStop(true);
    DBG_TipoCodBar->SetDataSource(DS_TipoCodBar.get());
    DBG_TipoCodBar->AddColumn("ID_TIPO_CODBAR", "Código", 60);
    DBG_TipoCodBar->AddColumn("DESCRICAO", "Descrição", 300);
    // the default type in blue (white on the selected row)
    DBG_TipoCodBar->OnDrawCell = [this](ui::TObject*, ui::TColumn&, ui::TCellStyle& estilo) {
        if (Q_TipoCodBar->FieldByName("CODIGO_BARRA_PADRAO").AsInteger() == 1)
            estilo.FontColor = estilo.Selected ? ui::clWhite : ui::clBlue;
    };
    DBG_TipoCodBar->OnTitleClick = [this](ui::TColumn& c) { OrdenaPorColuna(*DBG_TipoCodBar, c); };
    L_LegendaPadrao = &ui::CreateControl<ui::TLabel>(*this, "L_LegendaPadrao", tc);
    L_LegendaPadrao->SetCaption("Código de Barra Padrão");
    L_LegendaPadrao->Font().Color = ui::clBlue;
    B_AdicionaTipo = &CriaBotao(*this, tc, "B_AdicionaTipo", "Adiciona");
    B_ModificaTipo = &CriaBotao(*this, tc, "B_ModificaTipo", "Modifica");
    B_ExcluiTipo = &CriaBotao(*this, tc, "B_ExcluiTipo", "Exclui");
    B_CopiaTipo = &CriaBotao(*this, tc, "B_CopiaTipo", "Cópia");
    B_AdicionaTipo->OnClick = [this](ui::TObject* s) { B_AdicionaTipoClick(s); };
    B_ModificaTipo->OnClick = [this](ui::TObject* s) { B_ModificaTipoClick(s); };
    B_ExcluiTipo->OnClick = [this](ui::TObject* s) { B_ExcluiTipoClick(s); };
    B_CopiaTipo->OnClick = [this](ui::TObject* s) { B_CopiaTipoClick(s); };
    // A double click runs the same handler as the button, including its tests and the saving of
    // the bank.
    DBG_TipoCodBar->OnDblClick = [this](ui::TObject* s) { B_ModificaTipoClick(s); };
    PM_TipoCodBar = &ui::Create<ui::TPopupMenu>(*this, "PM_TipoCodBar");
    PM_TipoCodBar->AddItem(*this, "AdicionaTipo1", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0)).OnClick =
        [this](ui::TObject* s) { B_AdicionaTipoClick(s); };
    PM_TipoCodBar->AddItem(*this, "ModificaTipo1", "Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssAlt)).OnClick =
        [this](ui::TObject* s) { B_ModificaTipoClick(s); };
    PM_TipoCodBar->AddItem(*this, "ExcluiTipo1", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl)).OnClick =
        [this](ui::TObject* s) { B_ExcluiTipoClick(s); };
    PM_TipoCodBar->AddItem(*this, "CopiaTipo1", "Cópia", 0).OnClick = [this](ui::TObject* s) { B_CopiaTipoClick(s); };
    DBG_TipoCodBar->SetPopupMenu(PM_TipoCodBar);

    // "Extrato Bancário"
    Upd_HistConcBanco = std::make_unique<db::TUpdateSQL>("Upd_HistConcBanco");
    // DESC_HIST_CRE and DESC_HIST_DEB are columns of HISTORICO_BANCARIO, so they are left out of
    // these statements even though the query selects them.
    Upd_HistConcBanco->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO (ID_HISTOR_CONCILIACAO_EXTRATO, CODIGO_BANCO,\n"
        "       HISTORICO_CORRESPONDENTE, CODIGO_HISTORICO_BANCARIO, CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO,\n"
        "       FORMA_BUSCA_HIST_BANCARIO)\n"
        "VALUES (:ID_HISTOR_CONCILIACAO_EXTRATO, :CODIGO_BANCO, :HISTORICO_CORRESPONDENTE, :CODIGO_HISTORICO_BANCARIO,\n"
        "       :CODIGO_HISTORICO_BANCARIO_DEB, :ATUALIZA_EXTRATO, :FORMA_BUSCA_HIST_BANCARIO)");
    Upd_HistConcBanco->ModifySQL().SetText(
        "UPDATE KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO SET CODIGO_BANCO = :CODIGO_BANCO,\n"
        "       HISTORICO_CORRESPONDENTE = :HISTORICO_CORRESPONDENTE, CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO,\n"
        "       CODIGO_HISTORICO_BANCARIO_DEB = :CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO = :ATUALIZA_EXTRATO,\n"
        "       FORMA_BUSCA_HIST_BANCARIO = :FORMA_BUSCA_HIST_BANCARIO\n"
        " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO");
    Upd_HistConcBanco->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO\n"
        " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO");
    // HISTORICO_BANCARIO is joined twice, once for the credit code and once for the debit code.
    // Outer joins keep a row that has only one of the two codes; the description of the other is
    // null.
    Q_HistConcBanco = NovaQuery(
        "Q_HistConcBanco",
        "SELECT H.ID_HISTOR_CONCILIACAO_EXTRATO, H.CODIGO_BANCO, H.HISTORICO_CORRESPONDENTE,\n"
        "       H.CODIGO_HISTORICO_BANCARIO, HC.DESCRICAO DESC_HIST_CRE,\n"
        "       H.CODIGO_HISTORICO_BANCARIO_DEB, HD.DESCRICAO DESC_HIST_DEB,\n"
        "       H.ATUALIZA_EXTRATO, H.FORMA_BUSCA_HIST_BANCARIO\n"
        "  FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO H\n"
        "  LEFT OUTER JOIN KORVA_FIN.HISTORICO_BANCARIO HC ON HC.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO\n"
        "  LEFT OUTER JOIN KORVA_FIN.HISTORICO_BANCARIO HD ON HD.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO_DEB\n"
        " WHERE H.CODIGO_BANCO = :codigo_banco\n"
        " ORDER BY H.HISTORICO_CORRESPONDENTE",
        Upd_HistConcBanco.get());
    // OnNewRecord fills the id, the bank and the defaults; BeforePost refuses a row without a
    // description.
    Q_HistConcBanco->OnNewRecord = [this](db::TDataSet& d) { Q_HistConcBancoNewRecord(d); };
    Q_HistConcBanco->BeforePost = [this](db::TDataSet& d) { Q_HistConcBancoBeforePost(d); };
    DS_HistConcBanco = std::make_unique<db::TDataSource>(Q_HistConcBanco.get());
    ui::TWinControl* ex = TS_ExtratoBancario;
    DBG_HistConcBanco = &ui::CreateControl<ui::TDBGrid>(*this, "DBG_HistConcBanco", ex);
    DBG_HistConcBanco->SetReadOnly(true);
    DBG_HistConcBanco->SetTabStop(true);
    DBG_HistConcBanco->SetDataSource(DS_HistConcBanco.get());
    DBG_HistConcBanco->AddColumn("HISTORICO_CORRESPONDENTE", "Descrição Extrato", 200);
    DBG_HistConcBanco->AddColumn("CODIGO_HISTORICO_BANCARIO", "Histórico Crédito", 60);
    DBG_HistConcBanco->AddColumn("DESC_HIST_CRE", "Descrição", 150);
    DBG_HistConcBanco->AddColumn("CODIGO_HISTORICO_BANCARIO_DEB", "Histórico Débito", 60);
    DBG_HistConcBanco->AddColumn("DESC_HIST_DEB", "Descrição", 150);
    DBG_HistConcBanco->AddColumn("FORMA_BUSCA_HIST_BANCARIO", "Forma Busca", 60);
    DBG_HistConcBanco->AddColumn("ATUALIZA_EXTRATO", "Atualiza Extrato", 60);
    DBG_HistConcBanco->OnTitleClick = [this](ui::TColumn& c) { OrdenaPorColuna(*DBG_HistConcBanco, c); };
    B_AdicionaExtrato = &CriaBotao(*this, ex, "B_AdicionaExtrato", "&Adiciona");
    B_ModificaExtrato = &CriaBotao(*this, ex, "B_ModificaExtrato", "&Modifica");
    B_ExcluiExtrato = &CriaBotao(*this, ex, "B_ExcluiExtrato", "&Exclui");
    B_AdicionaExtrato->OnClick = [this](ui::TObject* s) { B_AdicionaExtratoClick(s); };
    B_ModificaExtrato->OnClick = [this](ui::TObject* s) { B_ModificaExtratoClick(s); };
    B_ExcluiExtrato->OnClick = [this](ui::TObject* s) { B_ExcluiExtratoClick(s); };
    DBG_HistConcBanco->OnDblClick = [this](ui::TObject* s) { B_ModificaExtratoClick(s); };
    PM_HistConcBanco = &ui::Create<ui::TPopupMenu>(*this, "PM_HistConcBanco");
    PM_HistConcBanco->AddItem(*this, "AdicionaExtrato1", "&Adiciona", ui::ShortCut(ui::VK_INSERT, 0)).OnClick =
        [this](ui::TObject* s) { B_AdicionaExtratoClick(s); };
    PM_HistConcBanco->AddItem(*this, "ModificaExtrato1", "&Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssAlt)).OnClick =
        [this](ui::TObject* s) { B_ModificaExtratoClick(s); };
    PM_HistConcBanco->AddItem(*this, "ExcluiExtrato1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl)).OnClick =
        [this](ui::TObject* s) { B_ExcluiExtratoClick(s); };
    DBG_HistConcBanco->SetPopupMenu(PM_HistConcBanco);

    // "Produtos Financeiros"
    Upd_BancoProdutoFinanceiro = std::make_unique<db::TUpdateSQL>("Upd_BancoProdutoFinanceiro");
    Upd_BancoProdutoFinanceiro->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.BANCO_PRODUTO_FINANCEIRO (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)\n"
        "VALUES (:ID_BANCO_PRODUTO_FINANCEIRO, :ID_PRODUTO_FINANCEIRO, :CODIGO_BANCO)");
    Upd_BancoProdutoFinanceiro->ModifySQL().SetText(
        "UPDATE KORVA_FIN.BANCO_PRODUTO_FINANCEIRO SET ID_PRODUTO_FINANCEIRO = :ID_PRODUTO_FINANCEIRO,\n"
        "       CODIGO_BANCO = :CODIGO_BANCO WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO");
    Upd_BancoProdutoFinanceiro->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO");
    // The join to PRODUTO_FINANCEIRO supplies the name shown in the grid. That name is read only:
    // the insert and update statements write just the two ids and the bank's code.
    Q_ProdutoFinanceiro = NovaQuery("Q_ProdutoFinanceiro",
                                    "SELECT BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO,\n"
                                    "       P.DESCRICAO\n"
                                    "  FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO BP, KORVA_FIN.PRODUTO_FINANCEIRO P\n"
                                    " WHERE P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO\n"
                                    "   AND BP.CODIGO_BANCO = :codigo_banco\n"
                                    " ORDER BY BP.ID_PRODUTO_FINANCEIRO",
                                    Upd_BancoProdutoFinanceiro.get());
    // a product row is stored as soon as it is posted or deleted
    Q_ProdutoFinanceiro->AfterPost = [](db::TDataSet& d) { AplicaJa(static_cast<db::TQuery&>(d)); };
    // A deletion is cached just like a post, so it needs the same call to reach the database. The
    // cast holds because the handler is set on Q_ProdutoFinanceiro, which is a TQuery.
    Q_ProdutoFinanceiro->AfterDelete = [](db::TDataSet& d) { AplicaJa(static_cast<db::TQuery&>(d)); };
    DS_ProdutoFinanceiro = std::make_unique<db::TDataSource>(Q_ProdutoFinanceiro.get());
    ui::TWinControl* pf = TS_ProdutoFinanceiro;
    DBG_ProdutoFinanceiro = &ui::CreateControl<ui::TDBGrid>(*this, "DBG_ProdutoFinanceiro", pf);
    DBG_ProdutoFinanceiro->SetReadOnly(true);
    DBG_ProdutoFinanceiro->SetTabStop(true);
    DBG_ProdutoFinanceiro->SetDataSource(DS_ProdutoFinanceiro.get());
    DBG_ProdutoFinanceiro->AddColumn("ID_PRODUTO_FINANCEIRO", "Código", 60);
    DBG_ProdutoFinanceiro->AddColumn("DESCRICAO", "Descrição", 300);
    B_AdicionaProduto = &CriaBotao(*this, pf, "B_AdicionaProduto", "Adiciona");
    B_ExcluiProduto = &CriaBotao(*this, pf, "B_ExcluiProduto", "Exclui");
    B_AdicionaProduto->OnClick = [this](ui::TObject* s) { B_AdicionaProdutoClick(s); };
    B_ExcluiProduto->OnClick = [this](ui::TObject* s) { B_ExcluiProdutoClick(s); };

    DBE_Codigo->OnExit = [this](ui::TObject* s) { DBE_CodigoExit(s); };
    FirstTabField = DBE_Codigo;
}

TF_Banco_Detalhe::~TF_Banco_Detalhe() {
    // the grids go with the form; none may outlive its source
    for (ui::TDBGrid* g : {DBG_TipoCodBar, DBG_HistConcBanco, DBG_ProdutoFinanceiro})
        if (g) g->SetDataSource(nullptr);
    // The two dialogs are created in FormCreate, so they can still be null if it never ran. They
    // are linked to sources this editor owns and must let go of them before its members are
    // destroyed.
    if (F_TipoCodBar) F_TipoCodBar->Liga(nullptr);
    if (F_Banco_Detalhe_Extrato_Bancario) F_Banco_Detalhe_Extrato_Bancario->Liga(nullptr);
    Liga(nullptr);
}

// The source is also kept in fonte_, since the cheque dialogs do not exist yet: B_ChequeClick
// creates one per click and links it from there. Null unlinks the bank's fields again.
void TF_Banco_Detalhe::Liga(db::TDataSource* fonte) {
    fonte_ = fonte;
    for (ui::TDBEdit* e : {DBE_Codigo, DBE_Nome, DBE_HomePage, DBE_RemessaPagamento, DBE_RetornoPagamento,
                           DBE_CodigoISPB, DBE_VersaoLeiaute, DBE_Densidade, DBE_NumeroInicialRemessa,
                           DBE_QuantidadeLinhas, DBE_Largura, DBE_DigitoImpressora, DBE_QuantidadeCheques})
        e->SetDataSource(fonte);
    DBC_BancoCorrespondente->SetDataSource(fonte);
    DBCB_Leiaute->SetDataSource(fonte);
}

void TF_Banco_Detalhe::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    // Unlike the cheque dialogs, these two are created once and reused. Each is linked to a child
    // source of this editor and not to the bank's own.
    F_TipoCodBar = &ui::Create<TF_TipoCodBar>(*this, "F_TipoCodBar");
    F_TipoCodBar->Liga(DS_TipoCodBar.get());
    // a type's field rows go inside the type's own delete transaction
    F_TipoCodBar->OnCommit = [this](int tipo) {
        if (tipo != 1 || tipoComCampos_.IsNull()) return;
        auto q = Consulta("DELETE FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :id_tipo_codbar");
        q->ParamByName("id_tipo_codbar").SetValue(tipoComCampos_);
        q->ExecSQL();
    };
    F_Banco_Detalhe_Extrato_Bancario =
        &ui::Create<TF_Banco_Detalhe_Extrato_Bancario>(*this, "F_Banco_Detalhe_Extrato_Bancario");
    F_Banco_Detalhe_Extrato_Bancario->Liga(DS_HistConcBanco.get());
}

double TF_Banco_Detalhe::CodigoBancoAtual() const { return MainTable->FieldByName("CODIGO_BANCO").AsFloat(); }

// Tells whether a child list already shows the present bank. Opened on 33 with the bank at 33 it
// is true; opened on 33 after the code became 104, or with a null on either side, it is false, and
// the caller runs AbreDetalhes. The codes are compared as numbers, whatever type the variants
// hold.
bool TF_Banco_Detalhe::AbertaNoBancoAtual(db::TQuery& Q) const {
    // a new bank's page opened its lists on no code at all
    const rtl::Variant aberta = Q.ParamByName("codigo_banco").Value();
    const rtl::Variant atual = MainTable->FieldByName("CODIGO_BANCO").Value();
    return Q.Active() && !aberta.IsNull() && !atual.IsNull() && aberta.AsFloat() == atual.AsFloat();
}

// Opens all three lists on the bank's code. Each query is closed first, since an open one would go
// on showing the old bank's rows. A new bank has a null code; in SQL a comparison with null is
// never true, so its lists open empty.
void TF_Banco_Detalhe::AbreDetalhes() {
    const rtl::Variant codigo = MainTable->FieldByName("CODIGO_BANCO").Value();
    for (db::TQuery* q : {Q_TipoCodBar.get(), Q_ProdutoFinanceiro.get(), Q_HistConcBanco.get()}) {
        q->Close();
        q->ParamByName("codigo_banco").SetValue(codigo);
        q->Open();
    }
}

// Counts the HOMOLOGACAO_BOLETO rows whose account belongs to the bank, either through the
// account's own agency or through the agency of the account in SEQ_CONTA_CORRESPONDENTE. One hit
// by either path is enough. FormShow uses the answer to lock the fields that identify the bank.
bool TF_Banco_Detalhe::BancoHomologado(const rtl::Variant& CodigoBanco) {
    auto q = Consulta(
        "SELECT COUNT(*) QTDE FROM KORVA_FIN.HOMOLOGACAO_BOLETO H\n"
        " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.AGENCIA A\n"
        "                WHERE C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE\n"
        "                  AND A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "                  AND A.CODIGO_BANCO = :codigo_banco)\n"
        "    OR EXISTS (SELECT 1 FROM KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.CONTA_CORRENTE CR, KORVA_FIN.AGENCIA A\n"
        "                WHERE C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE\n"
        "                  AND CR.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE\n"
        "                  AND A.SEQUENCIAL_AGENCIA = CR.SEQUENCIAL_AGENCIA\n"
        "                  AND A.CODIGO_BANCO = :codigo_banco)");
    q->ParamByName("codigo_banco").SetValue(CodigoBanco);
    q->Open();
    // A COUNT without grouping returns exactly one row, so the field can be read without an
    // IsEmpty test.
    return q->FieldByName("QTDE").AsInteger() > 0;
}

void TF_Banco_Detalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    // Must run at each showing, because the same form serves one bank after another and the child
    // lists would otherwise still hold the previous one's rows.
    AbreDetalhes();
    // A new bank skips the query through the short circuit. For a stored bank that BancoHomologado
    // finds, the code, the name and the correspondent flag are locked; the other fields stay open.
    const bool editavel =
        MainTable->State() == db::dsInsert || !BancoHomologado(MainTable->FieldByName("CODIGO_BANCO").Value());
    for (ui::TDBEdit* e : {DBE_Codigo, DBE_Nome}) {
        // The flag on DBE_Codigo has a second use: DBE_CodigoExit does nothing while the code is
        // read-only, so a locked name is not overwritten either.
        e->SetReadOnly(!editavel);
        e->SetColor(editavel ? ui::clWindow : ui::clBtnFace);
    }
    DBC_BancoCorrespondente->SetReadOnly(!editavel);
    DBC_BancoCorrespondente->SetEnabled(editavel);
    // The form is reused, so without this it would open on the page the user last looked at.
    PageControl1->SetActivePageIndex(0);
}

// Looks the code up among the stored banks and replaces NOME and HOME_PAGE with what it finds.
// With an empty code, or one that is not in the table, both become null.
void TF_Banco_Detalhe::DBE_CodigoExit(ui::TObject*) {
    db::TField& campo = MainTable->FieldByName("CODIGO_BANCO");
    if (DBE_Codigo->ReadOnly()) return;
    rtl::Variant nome = rtl::Variant::Null(), pagina = rtl::Variant::Null();
    if (!campo.IsNull()) {
        // A query of its own reads the stored row, so values typed into MainTable but not yet
        // saved play no part in the lookup.
        auto q = Consulta("SELECT NOME, HOME_PAGE FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :codigo_banco");
        q->ParamByName("codigo_banco").SetValue(campo.Value());
        q->Open();
        if (!q->IsEmpty()) {
            nome = q->FieldByName("NOME").Value();
            pagina = q->FieldByName("HOME_PAGE").Value();
        }
    }
    // The row must be in edit or insert state before its fields are set.
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("NOME").SetValue(nome);
    MainTable->FieldByName("HOME_PAGE").SetValue(pagina);
}

void TF_Banco_Detalhe::DBE_CodigoISPBKeyPress(ui::TObject*, char32_t& Key) {
    // Key is a reference, so the rule can change the keystroke before the edit control handles it.
    forms::DigitKeyRule(Key);
}

void TF_Banco_Detalhe::B_ChequeClick(ui::TObject* Sender) {
    // The last branch takes whatever the tests did not match, so a new button without a branch of
    // its own would open the year dialog.
    std::unique_ptr<TF_Detalhe_Banco_Cheque> dialogo;
    if (Sender == B_ChequeValor) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Valores>();
    else if (Sender == B_ChequeExtenso) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Extenso>();
    else if (Sender == B_ChequeExtenso2) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Extenso2>();
    else if (Sender == B_ChequeNominal) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Nominal>();
    else if (Sender == B_ChequeData) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Data>();
    else if (Sender == B_ChequeVencimento) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Vencimento>();
    else dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Ano>();
    // This list and the list of buttons run in parallel: position 3 is
    // F_Detalhe_Banco_Cheque_Nominal here and B_ChequeNominal there. A new dialog needs an entry
    // at the same position in both, and the loop's 7 has to grow with them.
    static const char* const nomes[] = {"F_Detalhe_Banco_Cheque_Valores",  "F_Detalhe_Banco_Cheque_Extenso",
                                        "F_Detalhe_Banco_Cheque_Extenso2", "F_Detalhe_Banco_Cheque_Nominal",
                                        "F_Detalhe_Banco_Cheque_Data",     "F_Detalhe_Banco_Cheque_Vencimento",
                                        "F_Detalhe_Banco_Cheque_Ano"};
    const ui::TButton* botoes[] = {B_ChequeValor, B_ChequeExtenso,    B_ChequeExtenso2, B_ChequeNominal,
                                   B_ChequeData,  B_ChequeVencimento, B_ChequeAno};
    for (int i = 0; i < 7; ++i)
        if (Sender == botoes[i]) dialogo->SetName(nomes[i]);
    dialogo->Liga(fonte_);
    // Declared after the dialog, so it is destroyed before it: the controls are unlinked from the
    // bank's source while the dialog still exists, even if ShowModal throws.
    struct Desliga {
        TF_Detalhe_Banco_Cheque& d;
        ~Desliga() { d.Liga(nullptr); }
    } desliga{*dialogo};
    dialogo->ShowModal();
}

// Child rows carry the bank's code, so pending changes to the bank are saved before the dialogs
// work on them. The bank then goes back into edit so the user can carry on. Edit is called only
// from browse state; if saving throws, neither Edit nor the caller's next step runs.
void TF_Banco_Detalhe::GravaEEdita() {
    if (MainTable->State() == db::dsInsert || MainTable->State() == db::dsEdit) Grava();
    if (MainTable->State() == db::dsBrowse) MainTable->Edit();
}

void TF_Banco_Detalhe::B_AdicionaTipoClick(ui::TObject*) {
    // The popup item and its Insert shortcut call this handler directly and not through the
    // button, so the button's state has to be tested here.
    if (!B_AdicionaTipo->Enabled() || !B_AdicionaTipo->Visible()) return;
    GravaEEdita();
    // Saving may just have given a new bank its code while the lists are still open on null. The
    // check comes after the saving, so it sees the final code, and before the new row, so that the
    // row enters the right list.
    if (!AbertaNoBancoAtual(*Q_TipoCodBar)) AbreDetalhes();
    F_TipoCodBar->NovoRegistro(*Q_TipoCodBar);
}

void TF_Banco_Detalhe::B_ModificaTipoClick(ui::TObject*) {
    if (!B_ModificaTipo->Enabled() || !B_ModificaTipo->Visible()) return;
    // The bank is saved before the test for an empty list, so it is stored even when there is no
    // type to change.
    GravaEEdita();
    if (Q_TipoCodBar->IsEmpty()) return;
    F_TipoCodBar->AlteraRegistro(*Q_TipoCodBar);
}

// Deletes the selected type and, if the user agrees, its rows in CONFIG_BOLETO. Unlike adding and
// changing, this does not save the bank first; it only puts it into edit at the end.
void TF_Banco_Detalhe::B_ExcluiTipoClick(ui::TObject*) {
    if (Q_TipoCodBar->IsEmpty()) {
        ui::MessageBox("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!", kAdvertencia,
                       ui::MB_OK | ui::MB_ICONWARNING);
        rtl::Abort();
    }
    const rtl::Variant id = Q_TipoCodBar->FieldByName("ID_TIPO_CODBAR").Value();
    // Counts the field rows that refer to this type. A null answer is treated like zero, and then
    // no question is asked.
    const rtl::Variant campos = BuscaValorCampo("KORVA_FIN.CONFIG_BOLETO", "COUNT(*)", "ID_TIPO_CODBAR", "", id);
    // Starts without an id, so after a "no" there is nothing for OnCommit to delete. The id is set
    // only once the user has said yes.
    tipoComCampos_ = rtl::Variant::Null();
    if (!campos.IsNull() && campos.AsInteger() > 0) {
        if (ui::MessageBox("Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles para poder continuar?",
                           ".:: Confirmação ::.", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            rtl::Abort();
        tipoComCampos_ = id;
    }
    // Clears the id however the handler is left, also by an exception from ExcluiRegistro.
    // Otherwise a later commit in the same dialog could still delete this type's field rows.
    struct Limpa {
        rtl::Variant& v;
        ~Limpa() { v = rtl::Variant::Null(); }
    } limpa{tipoComCampos_};
    F_TipoCodBar->ExcluiRegistro(*Q_TipoCodBar);
    if (MainTable->State() == db::dsBrowse) MainTable->Edit();
}

void TF_Banco_Detalhe::B_CopiaTipoClick(ui::TObject*) {
    if (Q_TipoCodBar->IsEmpty()) {
        ui::MessageBox("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!", kAdvertencia,
                       ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Taken before the dialog opens, because the list is closed and reopened afterwards and the
    // row has to be found again by its id.
    const rtl::Variant atual = Q_TipoCodBar->FieldByName("ID_TIPO_CODBAR").Value();
    {
        // The inner block destroys the dialog before the list is read again. The origin is passed
        // to it twice: as numbers, and as captions of the form "code - name".
        auto dialogo = ui::MakeOwned<TF_Copia_Config_Boleto>("F_Copia_Config_Boleto");
        dialogo->codigoBancoOrigem = MainTable->FieldByName("CODIGO_BANCO").AsFloat();
        dialogo->idTipoCodBarOrigem = atual.AsFloat();
        dialogo->L_BancoOrigem->SetCaption(MainTable->FieldByName("CODIGO_BANCO").AsString() + " - " +
                                           MainTable->FieldByName("NOME").AsString());
        dialogo->L_TipoCodBarOrigem->SetCaption(atual.AsString() + " - " +
                                                Q_TipoCodBar->FieldByName("DESCRICAO").AsString());
        dialogo->ShowModal();
    }
    // Closing and opening runs the SELECT again, so types stored in the meantime show up. The
    // codigo_banco parameter keeps its value, and Locate goes back to the type that was selected
    // before.
    Q_TipoCodBar->Close();
    Q_TipoCodBar->Open();
    Q_TipoCodBar->Locate("ID_TIPO_CODBAR", atual);
}

// The id is drawn when the record begins, not when it is saved, so a cancelled record uses up a
// number. The bank's code is copied from MainTable, which is why B_AdicionaTipoClick saves the
// bank first.
void TF_Banco_Detalhe::Q_TipoCodBarNewRecord(db::TDataSet& DataSet) {
    DataSet.FieldByName("ID_TIPO_CODBAR").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_TIPO_CODBAR"));
    DataSet.FieldByName("CODIGO_BANCO").SetValue(MainTable->FieldByName("CODIGO_BANCO").Value());
    DataSet.FieldByName("CODIGO_BARRA_PADRAO").SetAsInteger(0);
}

// Lets a bank have one default type. It goes by the tick box in the dialog and not by the field:
// with the box unticked it returns at once and leaves the field as it is.
void TF_Banco_Detalhe::Q_TipoCodBarBeforePost(db::TDataSet& DataSet) {
    if (!F_TipoCodBar->Chk_Padrao->Checked()) return;
    // The type's own id is left out of the count, so saving the present default again gives 0 and
    // passes. Ticking a second type of the same bank gives 1 and is refused; Abort then stops the
    // post.
    auto q = Consulta(
        "SELECT COUNT(*) QTDE FROM KORVA_FIN.TIPO_CODBAR\n"
        " WHERE CODIGO_BANCO = :codigo_banco AND CODIGO_BARRA_PADRAO = 1 AND ID_TIPO_CODBAR <> :id_tipo_codbar");
    q->ParamByName("codigo_banco").SetValue(DataSet.FieldByName("CODIGO_BANCO").Value());
    q->ParamByName("id_tipo_codbar").SetValue(DataSet.FieldByName("ID_TIPO_CODBAR").Value());
    q->Open();
    if (q->FieldByName("QTDE").AsInteger() > 0) {
        ui::MessageBox("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.",
                       ".:: Informação ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
        rtl::Abort();
    }
    // Written only after the check has passed, so a refused post leaves the field unchanged.
    DataSet.FieldByName("CODIGO_BARRA_PADRAO").SetAsInteger(1);
}

// Same order as for the types: save the bank, reopen the lists if they belong to another code or
// to none, then start the row.
void TF_Banco_Detalhe::B_AdicionaExtratoClick(ui::TObject*) {
    GravaEEdita();
    if (!AbertaNoBancoAtual(*Q_HistConcBanco)) AbreDetalhes();
    F_Banco_Detalhe_Extrato_Bancario->NovoRegistro(*Q_HistConcBanco);
}

void TF_Banco_Detalhe::B_ModificaExtratoClick(ui::TObject*) {
    // Comes before the test for an empty list, so clicking here saves the bank even when there is
    // no history to change.
    GravaEEdita();
    if (Q_HistConcBanco->IsEmpty()) return;
    F_Banco_Detalhe_Extrato_Bancario->AlteraRegistro(*Q_HistConcBanco);
}

void TF_Banco_Detalhe::B_ExcluiExtratoClick(ui::TObject*) {
    // Deleting saves the bank too, unlike deleting a bar code type, which leaves pending changes
    // to the bank unsaved.
    GravaEEdita();
    if (Q_HistConcBanco->IsEmpty()) return;
    F_Banco_Detalhe_Extrato_Bancario->ExcluiRegistro(*Q_HistConcBanco);
}

void TF_Banco_Detalhe::Q_HistConcBancoNewRecord(db::TDataSet& DataSet) {
    DataSet.FieldByName("ID_HISTOR_CONCILIACAO_EXTRATO")
        .SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO"));
    // Copied from the bank row, so the row must already carry its final code;
    // B_AdicionaExtratoClick sees to that by saving first.
    DataSet.FieldByName("CODIGO_BANCO").SetValue(MainTable->FieldByName("CODIGO_BANCO").Value());
    // The row starts with "Atualiza Extrato" ticked, and the 0 below selects "Texto Exato" in the
    // dialog's radio group.
    DataSet.FieldByName("ATUALIZA_EXTRATO").SetAsInteger(1);
    DataSet.FieldByName("FORMA_BUSCA_HIST_BANCARIO").SetAsInteger(0);
}

void TF_Banco_Detalhe::Q_HistConcBancoBeforePost(db::TDataSet& DataSet) {
    // Trimming first makes a description of nothing but blanks count as empty. Abort stops the
    // post, so the row is not stored and the user can fill in the field.
    if (rtl::Trim(DataSet.FieldByName("HISTORICO_CORRESPONDENTE").AsString()).empty()) {
        ui::MessageDlg("Campo descrição precisa ser preenchido.", ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
}

void TF_Banco_Detalhe::B_AdicionaProdutoClick(ui::TObject*) {
    // The product row is written to the database at once, so the bank it refers to has to be
    // stored before.
    GravaEEdita();
    // the code is the stored bank's number, never typed text
    const std::string codigo = rtl::FormatFloat("0", CodigoBancoAtual());
    // NOT EXISTS hides the products this bank already has, so the same one cannot be picked twice.
    // The code is joined into the text: the format "0" writes 33 as "33", without decimals or
    // separators that would break the statement.
    const rtl::Variant produto = F_PesquisaGlobal5->Open(
        "SELECT p.id_produto_financeiro \"Código\", p.descricao \"Descrição\"\n"
        "  FROM KORVA_FIN.PRODUTO_FINANCEIRO p\n"
        " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO bp\n"
        "                    WHERE bp.id_produto_financeiro = p.id_produto_financeiro\n"
        "                      AND bp.codigo_banco = " + codigo + ")",
        1, 2, 3, pgWordSearch, "");
    // Has to come before Insert, since reopening the query afterwards would lose the row just
    // begun.
    if (!AbertaNoBancoAtual(*Q_ProdutoFinanceiro)) AbreDetalhes();
    Q_ProdutoFinanceiro->Insert();
    // Nothing was picked: Cancel drops the empty row begun above, so neither the cache nor the
    // table gets one.
    if (produto.IsNull()) {
        Q_ProdutoFinanceiro->Cancel();
        return;
    }
    try {
        Q_ProdutoFinanceiro->FieldByName("ID_BANCO_PRODUTO_FINANCEIRO")
            .SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO"));
        Q_ProdutoFinanceiro->FieldByName("CODIGO_BANCO").SetValue(MainTable->FieldByName("CODIGO_BANCO").Value());
        Q_ProdutoFinanceiro->FieldByName("ID_PRODUTO_FINANCEIRO").SetValue(produto);
        // The insert statement does not write DESCRICAO. It is filled so that the grid shows the
        // product's name without running the query again.
        Q_ProdutoFinanceiro->FieldByName("DESCRICAO")
            .SetValue(BuscaValorCampo("KORVA_FIN.PRODUTO_FINANCEIRO", "DESCRICAO", "ID_PRODUTO_FINANCEIRO", "", produto));
        // Post triggers AfterPost, where AplicaJa sends the row to the database, so a database
        // error surfaces on this line and is caught below.
        Q_ProdutoFinanceiro->Post();
    } catch (...) {
        // Without this the failed row would stay among the cached updates and be sent again with
        // the next product. Rethrowing still lets the user see the error.
        forms::DescartaAlteracoes(*Q_ProdutoFinanceiro);
        throw;
    }
}

void TF_Banco_Detalhe::B_ExcluiProdutoClick(ui::TObject*) {
    // Comes before the tests, so the bank is in edit even when the list is empty or the user
    // answers no. The bank is not saved here.
    forms::PoeEmEdicao(*MainTable);
    if (Q_ProdutoFinanceiro->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir o registro ?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    try {
        // AfterDelete applies the deletion at once. If the database refuses it, the catch block
        // drops the cached change so that it is not tried again with the next row.
        Q_ProdutoFinanceiro->Delete();
    } catch (...) {
        forms::DescartaAlteracoes(*Q_ProdutoFinanceiro);
        throw;
    }
}

// ---------------------------------------------------------------- list

TF_Banco::TF_Banco() {
    SetCaption("Banco");
    UpdateSQL1 = std::make_unique<db::TUpdateSQL>("UpdateSQL1");
    MontaUpdateSQL1(*UpdateSQL1);
    // The grid shows three columns, but the query loads all those the editor and its dialogs bind
    // to, since they work on this same query's current row.
    Q_Banco = NovaQuery("Q_Banco", SQLBanco(), UpdateSQL1.get());
    // AfterInsert fills the starting values of a new bank; BeforePost corrects the first number
    // before the row is cached.
    Q_Banco->AfterInsert = [this](db::TDataSet& d) { Q_BancoAfterInsert(d); };
    Q_Banco->BeforePost = [this](db::TDataSet& d) { Q_BancoBeforePost(d); };
    DS_Banco = std::make_unique<db::TDataSource>(Q_Banco.get());
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetTabStop(true);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Banco.get());
    DBGrid1->AddColumn("CODIGO_BANCO", "Código", 60);
    DBGrid1->AddColumn("NOME", "Nome", 300);
    DBGrid1->AddColumn("HOME_PAGE", "Home Page", 200);
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { OnCliqueTitulo(c); };
    // Goes through the button's Click, so a double click and the button take the same path.
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    MainTable = Q_Banco.get();
    Grid = DBGrid1;
    B_Print->SetEnabled(true);
}

TF_Banco::~TF_Banco() {
    // DS_Banco and Q_Banco are members and are destroyed right after this body, while the grid and
    // the editor go later with the form. Both must let go of the source first. The editor may be
    // null if FormCreate never ran.
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
    if (F_Banco_Detalhe) F_Banco_Detalhe->Liga(nullptr);
}

void TF_Banco::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    // Created once and kept for the life of the list. Through DS_Banco its fields follow the
    // current row of the list's query, so no copying between the two forms is needed.
    F_Banco_Detalhe = &ui::Create<TF_Banco_Detalhe>(*this, "F_Banco_Detalhe");
    F_Banco_Detalhe->Liga(DS_Banco.get());
}

void TF_Banco::FormShow(ui::TObject* Sender) { TF_EntryGrid2::FormShow(Sender); }

// Has no test for an empty list, unlike changing and deleting, because the first bank is added to
// an empty one.
void TF_Banco::B_NovoClick(ui::TObject*) { F_Banco_Detalhe->NovoRegistro(*Q_Banco); }

void TF_Banco::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    // Without a current row there is nothing to edit; the editor is opened only after this test.
    if (Q_Banco->IsEmpty()) return;
    F_Banco_Detalhe->AlteraRegistro(*Q_Banco);
}

void TF_Banco::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    // The same test as for changing, again after the base handler has run.
    if (Q_Banco->IsEmpty()) return;
    F_Banco_Detalhe->ExcluiRegistro(*Q_Banco);
}

void TF_Banco::Q_BancoAfterInsert(db::TDataSet& DataSet) {
    // Sets one column of the new row by name. Running right after the insert, it fills the fields
    // before the user types, so what is entered in the editor replaces these values.
    auto poe = [&](const char* campo, const rtl::Variant& v) { DataSet.FieldByName(campo).SetValue(v); };
    poe("BANCO_CORRESPONDENTE", rtl::Variant(0));
    poe("LEIAUTE_PAGFOR", rtl::Variant(std::string("CNAB 240")));
    poe("NUMERO_INICIAL_REMESSA_PAGFOR", rtl::Variant(1));
    // The line and column positions of the cheque start at 0 and not at null. LINHA_VENCIMENTO and
    // COLUNA_VENCIMENTO are not in the list and get no starting value here.
    for (const char* campo : {"QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS", "QUANTIDADE_CHEQUES", "LINHA_VALOR",
                              "COLUNA_VALOR", "LINHA_EXTENSO1", "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2",
                              "LINHA_NOMINAL", "COLUNA_NOMINAL", "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO", "COLUNA_ANO",
                              "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2_CHEQUE2",
                              "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2",
                              "COLUNA_VALOR_CHEQUE3", "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3",
                              "COLUNA_NOMINAL_CHEQUE3", "COLUNA_DATA_CHEQUE3", "COLUNA_ANO_CHEQUE3"})
        poe(campo, rtl::Variant(0));
    // Must be one of the Values of the radio group in the "Ano" dialog; 4 selects "4 - AAAA".
    poe("ANO_QUANTIDADE_CASAS", rtl::Variant(4));
    // The blank at the end is part of the value.
    poe("DESCRICAO_VENCIMENTO", rtl::Variant(std::string("BOM PARA ")));
    poe("TIPO_NUMERACAO_BOLETO", rtl::Variant(std::string("B")));
    poe("NUMERO_DOCUMENTO_BOLETO", rtl::Variant(std::string("T")));
}

void TF_Banco::Q_BancoBeforePost(db::TDataSet& DataSet) {
    // 0 or -5 becomes 1 and 7 stays 7. Null passes through unchanged, because ValorGravado turns
    // it into 1 inside the SQL statement.
    db::TField& numero = DataSet.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR");
    if (!numero.IsNull() && numero.AsFloat() < 1) numero.SetAsInteger(1);
}
