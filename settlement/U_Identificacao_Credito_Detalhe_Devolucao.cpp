/*
 * Edits one refund line of an undefined credit: its bank history, movement type, payee, cost code,
 * date, value and account. The controls are bound to the refund data source of the open credit
 * editor, while the handlers write into MainTable. Each code with a search button follows one
 * path: the search puts the dataset in edit mode and stores the chosen code, and for history, cost
 * code and account it then calls the field's exit handler, which reads the dependent columns from
 * the database. Typing a code and leaving the field takes the same last step. Nothing here posts
 * the line.
 */
#include "settlement/U_Identificacao_Credito_Detalhe_Devolucao.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"

namespace {

using rtl::Variant;

// Creates a named control on the form and, when a column is given, binds it. The if constexpr
// drops the SetDataField call for types such as TSpeedButton and TLabel, which have no data
// binding and would not compile with it.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>) {
        if (campo) c.SetDataField(campo);
    }
    return c;
}

// Gives 0 when the credit list form does not exist, so the searches then filter by company 0
// instead of dereferencing null.
int Empresa() { return F_Identificacao_Credito ? F_Identificacao_Credito->Empresa() : 0; }
bool Unificado() { return F_Identificacao_Credito && F_Identificacao_Credito->plano_contas_unificado.AsFloat() == 1; }
// The exit handlers test this first: leaving a field while the line is merely being viewed must
// not write to the dataset. A null dataset counts as not editing.
bool Editando(db::TDataSet* d) { return d && (d->State() == db::dsEdit || d->State() == db::dsInsert); }

}  // namespace

TF_Identificacao_Credito_Detalhe_Devolucao::TF_Identificacao_Credito_Detalhe_Devolucao() {
    SetCaption("Detalhes Devolução Crédito");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Conta");
    DBEdit3 = &Controle<ui::TDBEdit>(*this, "DBEdit3", "NUMERO_CONTA");
    b_Conta = &Controle<ui::TSpeedButton>(*this, "b_Conta");
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Banco");
    DBText3 = &Controle<ui::TDBText>(*this, "DBText3", "CODIGO_BANCO");
    DBText4 = &Controle<ui::TDBText>(*this, "DBText4", "NOME_BANCO");
    ui::CreateControl<ui::TLabel>(*this, "Label3", this).SetCaption("Agência");
    DBText5 = &Controle<ui::TDBText>(*this, "DBText5", "CODIGO_AGENCIA");
    DBText6 = &Controle<ui::TDBText>(*this, "DBText6", "NOME_AGENCIA");
    DBText7 = &Controle<ui::TDBText>(*this, "DBText7", "NOME_CONTA");
    ui::CreateControl<ui::TLabel>(*this, "Label4", this).SetCaption("Histórico");
    DBEdit5 = &Controle<ui::TDBEdit>(*this, "DBEdit5", "CODIGO_HISTORICO");
    b_historico = &Controle<ui::TSpeedButton>(*this, "b_historico");
    DBText1 = &Controle<ui::TDBText>(*this, "DBText1", "DESCRICAO_HISTORICO");
    ui::CreateControl<ui::TLabel>(*this, "Label5", this).SetCaption("Espécie");
    DBEdit6 = &Controle<ui::TDBEdit>(*this, "DBEdit6", "CODIGO_ESPECIE_MOVIMENTO");
    b_especie = &Controle<ui::TSpeedButton>(*this, "b_especie");
    ui::CreateControl<ui::TLabel>(*this, "Label6", this).SetCaption("Documento");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, "DBEdit7", "DOCUMENTO");
    ui::CreateControl<ui::TLabel>(*this, "Label7", this).SetCaption("Nominal");
    DBEdit2 = &Controle<ui::TDBEdit>(*this, "DBEdit2", "NOMINAL");
    DBEdit2->SetCharCase(ui::TEditCharCase::ecUpperCase);
    // Kept in a member, unlike the other labels, because FormShow rewrites its caption.
    lbEmpenho = &Controle<ui::TLabel>(*this, "lbEmpenho");
    lbEmpenho->SetCaption("Empenho");
    DBEdtEmpenho = &Controle<ui::TDBEdit>(*this, "DBEdtEmpenho", "CODIGO_EMPENHO");
    b_empenho = &Controle<ui::TSpeedButton>(*this, "b_empenho");
    DBText2 = &Controle<ui::TDBText>(*this, "DBText2", "DESCRICAO_EMPENHO");
    ui::CreateControl<ui::TLabel>(*this, "Label8", this).SetCaption("Data");
    cxDBDateEdit1 = &Controle<ui::TDBDateEdit>(*this, "cxDBDateEdit1", "DATA");
    ui::CreateControl<ui::TLabel>(*this, "Label9", this).SetCaption("Valor");
    DBEdit1 = &Controle<ui::TDBEdit>(*this, "DBEdit1", "VALOR");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBEdit3, DBEdit5, DBEdit6, DBEdit7, DBEdit2,
                                                                      DBEdtEmpenho, cxDBDateEdit1, DBEdit1})
        c->SetTabStop(true);
    b_historico->OnClick = [this](ui::TObject*) { b_historicoClick(); };
    DBEdit5->OnExit = [this](ui::TObject*) { DBEdit5Exit(); };
    b_especie->OnClick = [this](ui::TObject*) { b_especieClick(); };
    b_empenho->OnClick = [this](ui::TObject*) { b_empenhoClick(); };
    DBEdtEmpenho->OnExit = [this](ui::TObject*) { DBEdtEmpenhoExit(); };
    b_Conta->OnClick = [this](ui::TObject*) { b_ContaClick(); };
    DBEdit3->OnExit = [this](ui::TObject*) { DBEdit3Exit(); };
    // The third value tells whether the key works with the button disabled: true for the account,
    // false for the other three. With b_Conta disabled the key still opens the account search,
    // while with b_historico disabled it does nothing.
    for (auto [edit, botao, sempre] : {std::tuple{DBEdit5, b_historico, false}, std::tuple{DBEdit6, b_especie, false},
                                       std::tuple{DBEdtEmpenho, b_empenho, false}, std::tuple{DBEdit3, b_Conta, true}}) {
        // Plain copies of the loop's values: the key handler runs long after the loop has ended,
        // so it must hold its own pointer and flag.
        ui::TSpeedButton* b = botao;
        const bool s = sempre;
        edit->OnKeyDown = [b, s](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114 && (s || b->Enabled())) b->Click();
        };
    }
    // Must come after the controls are created, since it walks the form's components and binds
    // those that are data-aware. Without an open credit editor they stay unbound.
    if (F_Identificacao_Credito_Detalhe)
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* d = dynamic_cast<ui::TDataBinding*>(Components(i)))
                d->SetDataSource(F_Identificacao_Credito_Detalhe->DS_DevolucaoCredito.get());
}

// The data source belongs to the credit editor, not to this form, so every control lets go of it
// before the form's components are destroyed.
TF_Identificacao_Credito_Detalhe_Devolucao::~TF_Identificacao_Credito_Detalhe_Devolucao() {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* d = dynamic_cast<ui::TDataBinding*>(Components(i))) d->SetDataSource(nullptr);
}

// Entry starts at the history field, although the account controls are created first. The cost
// code label is chosen here, so it follows the chart-of-accounts setting at each showing.
void TF_Identificacao_Credito_Detalhe_Devolucao::FormShow(ui::TObject* Sender) {
    FirstTabField = DBEdit5;
    TF_DetailGrid2::FormShow(Sender);
    if (DBEdit5->CanFocus()) DBEdit5->SetFocus();
    lbEmpenho->SetCaption(Unificado() ? "Conta Contábil" : "Empenho");
}

// Offers only histories of debit movement types, leaving out transfers and those that generate
// undefined credits.
void TF_Identificacao_Credito_Detalhe_Devolucao::b_historicoClick() {
    if (DBEdit5->CanFocus()) DBEdit5->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT H.descricao \"Descrição\", H.codigo_historico_bancario \"Código\", M.descricao \"Espécie Movimento\"\n"
        "  FROM KORVA_FIN.HISTORICO_BANCARIO H JOIN KORVA_FIN.ESPECIE_MOVIMENTO M ON M.CODIGO_ESPECIE_MOVIMENTO = "
        "H.CODIGO_ESPECIE_MOVIMENTO\n"
        " WHERE H.transferencia = 0 AND H.gera_credito_indefinido = 0 AND H.transferencia_automatica = 0\n"
        "   AND M.TIPO = 'D' AND H.descricao LIKE :WordSearch");
    // ResultField counts columns from 1: here 2 is the history code, the second column selected.
    // Fields() on a query counts from 0.
    p.ResultField = 2;
    p.WordSearch = true;
    const Variant v = p.Open();
    // A null result means nothing was chosen, and the line stays as it was, not even put in edit
    // mode.
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("CODIGO_HISTORICO").SetValue(v);
    // Setting the field from code does not leave the control, so the exit handler is called by
    // hand to fill the description and movement type.
    DBEdit5Exit();
}

// The history decides the movement type: each exit while editing writes it again, replacing one
// picked through b_especieClick. An unknown or empty code clears both the description and the
// type, with no message.
void TF_Identificacao_Credito_Detalhe_Devolucao::DBEdit5Exit() {
    if (!Editando(MainTable)) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT descricao, codigo_especie_movimento FROM KORVA_FIN.HISTORICO_BANCARIO WHERE "
        "codigo_historico_bancario = :h");
    q.ParamByName("h").SetValue(MainTable->FieldByName("CODIGO_HISTORICO").Value());
    q.Open();
    MainTable->FieldByName("DESCRICAO_HISTORICO").SetValue(q.IsEmpty() ? Variant::Null() : q.Fields()[0].Value());
    MainTable->FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(q.IsEmpty() ? Variant::Null() : q.Fields()[1].Value());
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_especieClick() {
    if (DBEdit6->CanFocus()) DBEdit6->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT codigo_especie_movimento \"Espécie\", tipo \"Tipo\" FROM KORVA_FIN.ESPECIE_MOVIMENTO WHERE tipo = 'D'");
    p.ResultField = 1;
    // This SQL has no :WordSearch parameter, unlike the other searches.
    p.WordSearch = false;
    const Variant v = p.Open();
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(v);
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_empenhoClick() {
    if (DBEdtEmpenho->CanFocus()) DBEdtEmpenho->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    std::string sql =
        "SELECT e.codigo_empenho \"Código\", e.descricao \"Descrição\" FROM KORVA_GER.EMPENHO e\n"
        " WHERE e.descricao LIKE :WordSearch AND e.ativo = 1 AND e.tipo_empenho_financeiro = 1";
    // With the unified chart, a code must also be an account of this company, or of a company that
    // has it as a branch, and must have no child accounts, so only the lowest level can be chosen.
    if (Unificado())
        sql += "\n   AND e.codigo_empenho IN (SELECT cc.conta FROM KORVA_FIS.CONTA_CONTABIL cc WHERE (cc.codigo_empresa = "
               ":empresa OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM KORVA_FIS.FILIAL f WHERE "
               "f.codigo_empresa_filial = :empresa))\n"
               "        AND korva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0)";
    p.Query->SQL().SetText(sql);
    // The :empresa parameter exists only in the text added above, so it is set under the same
    // condition.
    if (Unificado()) p.Query->ParamByName("empresa").SetAsInteger(Empresa());
    p.ResultField = 1;
    p.WordSearch = true;
    const Variant v = p.Open();
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("CODIGO_EMPENHO").SetValue(v);
    DBEdtEmpenhoExit();
}

void TF_Identificacao_Credito_Detalhe_Devolucao::DBEdtEmpenhoExit() {
    if (!Editando(MainTable)) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT ativo, tipo_empenho_financeiro, descricao FROM KORVA_GER.EMPENHO WHERE codigo_empenho = :e");
    q.ParamByName("e").SetValue(MainTable->FieldByName("CODIGO_EMPENHO").Value());
    q.Open();
    // Written before the checks, so a refused code still shows its description beside the error.
    // An unknown or empty code just clears it and passes.
    MainTable->FieldByName("DESCRICAO_EMPENHO").SetValue(q.IsEmpty() ? Variant::Null() : q.Fields()[2].Value());
    if (q.IsEmpty()) return;
    const char* mensagem = nullptr;
    // The inactive test comes first: a code that is both inactive and not enabled for finance
    // reports only the former.
    if (q.Fields()[0].AsInteger() == 0) mensagem = Unificado() ? "Conta contábil desativada !!" : "Empenho desativado !!";
    else if (q.Fields()[1].AsInteger() == 0)
        mensagem = Unificado() ? "Conta contábil não ativada para Financeiro !!" : "Empenho não ativado para Financeiro !!";
    if (!mensagem) return;
    ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    if (DBEdtEmpenho->CanFocus()) DBEdtEmpenho->SetFocus();
    // Abort raises a silent exception, so whatever called this handler stops too. The refused code
    // stays in the field for correction.
    rtl::Abort();
}

void TF_Identificacao_Credito_Detalhe_Devolucao::b_ContaClick() {
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT c.numero_conta \"Conta\", c.nome \"Nome\", a.codigo_agencia \"Agência\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE c LEFT JOIN KORVA_FIN.AGENCIA a ON a.sequencial_agencia = c.sequencial_agencia\n"
        " WHERE c.codigo_empresa = :empresa AND c.ativa = 'S' AND c.nome LIKE :WordSearch");
    p.Query->ParamByName("empresa").SetAsInteger(Empresa());
    p.ResultField = 1;
    p.WordSearch = true;
    const Variant v = p.Open();
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("NUMERO_CONTA").SetValue(v);
    // The exit handler looks the account up again by the text in DBEdit3, so it relies on the
    // bound control already showing the number just stored. Both queries ask for active accounts
    // of the same company.
    DBEdit3Exit();
}

void TF_Identificacao_Credito_Detalhe_Devolucao::DBEdit3Exit() {
    if (!Editando(MainTable)) return;
    db::TDataSet& d = *MainTable;
    // The order must match the first six columns of the SELECT below, because the values are
    // copied by position: index 1, CODIGO_BANCO, takes b.codigo_banco.
    const char* const colunas[] = {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_BANCO", "NOME_BANCO", "CODIGO_AGENCIA",
                                   "NOME_AGENCIA", "NOME_CONTA"};
    const std::string numero = rtl::Trim(DBEdit3->Text());
    // An empty or blank number is accepted and clears the whole account, including the key and the
    // bank and branch names.
    if (numero.empty()) {
        for (const char* c : colunas) d.FieldByName(c).Clear();
        d.FieldByName("NUMERO_CONTA").Clear();
        return;
    }
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT c.sequencial_conta_corrente, b.codigo_banco, b.nome, a.codigo_agencia, a.nome, c.nome, c.numero_conta, "
        "c.codigo_indice\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE c\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA a ON a.sequencial_agencia = c.sequencial_agencia\n"
        "  LEFT JOIN KORVA_FIN.BANCO b ON b.codigo_banco = a.codigo_banco\n"
        " WHERE c.ativa = 'S' AND c.numero_conta = :numero AND c.codigo_empresa = :empresa");
    q.ParamByName("numero").SetAsString(numero);
    q.ParamByName("empresa").SetAsInteger(Empresa());
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("Número de Conta Corrente Inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
        // Clears what came from an earlier account, so its key cannot stay beside a number that
        // was not found. NUMERO_CONTA itself is kept for the user to correct.
        for (const char* c : colunas) d.FieldByName(c).Clear();
        if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
        rtl::Abort();
    }
    for (int i = 0; i < 6; ++i) d.FieldByName(colunas[i]).SetValue(q.Fields()[i].Value());
    // Column 6 is the number as stored in the database, which replaces the typed text, for
    // instance one with surrounding spaces.
    d.FieldByName("NUMERO_CONTA").SetValue(q.Fields()[6].Value());
}
