/*
 * Builds and runs the cost distribution tab of the title editor. Showing the tab loads the title's
 * totals and cost rows, then lets the database regenerate them for titles that come from an entry
 * note. The buttons check the user's permission, save the title when its value must be stored
 * first, and pass the row query to the cost row form. Posting a row runs the before-post rules,
 * which either abort or raise a pending flag, and the buttons act on that flag once the form has
 * closed. Totals are read from the stored tables, so saving the title comes before working on its
 * rows.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Distribuicao.h"

#include <utility>
#include <vector>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;
using Parametros = std::vector<std::pair<std::string, Variant>>;

// A query on "Data_Base" with its parameters bound (null when empty), open.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql, const Parametros& ps) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    // An empty value gives no type to bind, so its parameter is declared numeric and then cleared.
    // Empty text is sent as null too, not as a string.
    for (const auto& [nome, v] : ps) {
        db::TParam& p = q->ParamByName(nome);
        if (v.IsNullOrEmpty()) {
            p.SetDataType(db::ftFloat);
            p.Clear();
        } else {
            p.SetValue(v);
        }
    }
    q->Open();
    return q;
}

// Only the presence of a row matters. The query object is a temporary and is destroyed at the end
// of the statement.
bool Existe(const std::string& sql, const Parametros& ps) { return !Consulta(sql, ps)->IsEmpty(); }

// Reads null as empty text, so a setting can be compared directly. An absent calculo_faturamento
// becomes "", which differs from "METODO_C", and the user rules therefore run.
std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

// Shows the message and then raises the silent abort exception. Called from a before-post or
// before-delete event, this stops the operation and leaves the row as it was; callers need no
// return after it.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// The user's cost objects (active ones only when asked).
std::string ObjetosDoUsuario(bool ativos) {
    // The text ends inside its WHERE clause, so a caller can append further " AND ..." conditions
    // on the OCF alias, as RegrasUsuario does. Whoever embeds it must bind USUARIO.
    return "SELECT OCF.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF\n"
           "  JOIN KORVA_RH.FUNCIONARIO FU ON FU.ID_FUNCIONARIO = OCF.ID_FUNCIONARIO\n"
           "  JOIN KORVA_GER.OBJETO_CUSTO OU ON OU.CODIGO_OBJETO_CUSTO = OCF.CODIGO_OBJETO_CUSTO\n"
           " WHERE FU.USERNAME = :USUARIO" +
           std::string(ativos ? " AND OU.ATIVO = 1" : "");
}

// Cost objects allowed for the account whose number is the commitment.
const char* const ObjetosDaConta =
    "SELECT CCO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CCO\n"
    "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = CCO.CODIGO_CONTA_CONTABIL\n"
    " WHERE CC.CONTA = :EMPENHO";

// Verifica_Rateio compares two amounts as text in this format, so it also sets the precision of
// that comparison: two decimals.
const std::string FormatoRateio = "##,###,###,##0.00";

}  // namespace

// The page owns the queries, update object and data sources; the controls are created on the
// editor's form and held as plain pointers. The datasets come first because the grid and the cost
// row form are bound to them further down.
TPaginaDistribuicaoTitulo::TPaginaDistribuicaoTitulo(TF_Titulo_Pagar_Detalhe& E) : Editor(E) {
    Q_Custo_Titulo_Pagar = std::make_unique<db::TQuery>("Q_Custo_Titulo_Pagar");
    Q_Custo_Titulo_Pagar->SetDatabaseName("Data_Base");
    // The cost object and the history are optional, hence the left joins, while a row must have an
    // existing commitment to appear. The CASE keeps the description null when there is no cost
    // object; plain concatenation in Oracle would give "() ". Object 12 named Frota reads "(12)
    // Frota".
    Q_Custo_Titulo_Pagar->SQL().SetText(
        "SELECT /*PRG #4044*/ C.SEQUENCIAL_TITULO_PAGAR, C.ID_CUSTO_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.VALOR,\n"
        "       C.CODIGO_EMPENHO, C.ORIGEM, C.OBSERVACAO, C.ID_HISTORICO,\n"
        "       CASE WHEN O.CODIGO_OBJETO_CUSTO IS NULL THEN NULL\n"
        "            ELSE '(' || TRIM(TO_CHAR(O.CODIGO_OBJETO_CUSTO)) || ') ' || TRIM(O.DESCRICAO) END DESCRICAO_OBJETO_CUSTO,\n"
        "       '(' || TRIM(TO_CHAR(E.CODIGO_EMPENHO)) || ') ' || TRIM(E.DESCRICAO) DESCRICAO_EMPENHO,\n"
        "       H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO\n"
        "  FROM KORVA_FIN.CUSTO_TITULO_PAGAR C\n"
        "  JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN KORVA_FIS.HISTORICO H ON H.ID_HISTORICO = C.ID_HISTORICO\n"
        " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        " ORDER BY C.CODIGO_OBJETO_CUSTO");
    Upd_Custo_Titulo_Pagar = std::make_unique<db::TUpdateSQL>("Upd_Custo_Titulo_Pagar");
    // Only the table's own columns are written. The descriptions and CODIGO_HISTORICO come from
    // joins, so the history is stored through ID_HISTORICO, which the before-post event fills in.
    // A null value is stored as 0.
    Upd_Custo_Titulo_Pagar->InsertSQL().SetText(
        "insert into KORVA_FIN.CUSTO_TITULO_PAGAR\n"
        "  (SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, ID_CUSTO_TITULO_PAGAR, OBSERVACAO, ID_HISTORICO)\n"
        "values\n"
        "  (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, NVL(:VALOR, 0), :ID_CUSTO_TITULO_PAGAR,\n"
        "   :OBSERVACAO, :ID_HISTORICO)");
    // The OLD_ prefix binds the key as it was when the row was read, so the right record is found
    // even if the field has been changed since.
    Upd_Custo_Titulo_Pagar->ModifySQL().SetText(
        "update KORVA_FIN.CUSTO_TITULO_PAGAR\n"
        "   set SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,\n"
        "       CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = NVL(:VALOR, 0), OBSERVACAO = :OBSERVACAO,\n"
        "       ID_HISTORICO = :ID_HISTORICO\n"
        " where ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR");
    Upd_Custo_Titulo_Pagar->DeleteSQL().SetText(
        "delete from KORVA_FIN.CUSTO_TITULO_PAGAR where ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR");
    // Posted rows wait in the cache until the updates are applied. The SELECT is a join, so
    // writing back goes through the three statements of the update object.
    Q_Custo_Titulo_Pagar->SetCachedUpdates(true);
    Q_Custo_Titulo_Pagar->SetUpdateObject(Upd_Custo_Titulo_Pagar.get());
    Q_Custo_Titulo_Pagar->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat("##,###,##0.00"); };
    Q_Custo_Titulo_Pagar->AfterInsert = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterInsert(d); };
    Q_Custo_Titulo_Pagar->BeforePost = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarBeforePost(d); };
    Q_Custo_Titulo_Pagar->BeforeDelete = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarBeforeDelete(d); };
    // Moving to another row reads the totals again. They are summed from the table, so rows still
    // waiting in the cache are not counted.
    Q_Custo_Titulo_Pagar->AfterScroll = [this](db::TDataSet&) { AbreTotal(); };
    DS_Custo_Titulo_Pagar = std::make_unique<db::TDataSource>(Q_Custo_Titulo_Pagar.get());

    Q_Total_Custo = std::make_unique<db::TQuery>("Q_Total_Custo");
    Q_Total_Custo->SetDatabaseName("Data_Base");
    // MAX only satisfies the grouping, since each joined row carries the same title value. A title
    // of 1000 with rows of 300 and 200 gives 500 distributed and 500 left. Because of GROUP BY, a
    // title without cost rows returns no row at all instead of one row of nulls; ADistribuir and
    // b_excluiClick depend on that.
    Q_Total_Custo->SQL().SetText(
        "SELECT /*PRG #4044*/ SUM(C.VALOR) VALOR_DISTRIBUIDO, MAX(T.VALOR) - SUM(C.VALOR) A_DISTRIBUIR\n"
        "  FROM KORVA_FIN.CUSTO_TITULO_PAGAR C\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR\n"
        " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        " GROUP BY C.SEQUENCIAL_TITULO_PAGAR");
    // The title's own mask formats the totals, and the labels fall back to two decimals when it is
    // empty. Without cost rows the distributed label is blank, while the remaining amount still
    // shows the title's full value through ADistribuir.
    Q_Total_Custo->AfterOpen = [this](db::TDataSet& d) {
        const std::string mascara = T().FieldByName("MASCARA").AsString();
        for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"}) d.FieldByName(c).SetDisplayFormat(mascara);
        const std::string formato = mascara.empty() ? "##,###,##0.00" : mascara;
        L_Distribuido->SetCaption(d.IsEmpty() ? std::string()
                                              : rtl::FormatFloat(formato, d.FieldByName("VALOR_DISTRIBUIDO").AsFloat()));
        L_ADistribuir->SetCaption(rtl::FormatFloat(formato, ADistribuir()));
    };
    DS_Total_Custo = std::make_unique<db::TDataSource>(Q_Total_Custo.get());

    ui::TCustomForm& f = Editor;
    TS_Distribuicao = &ui::CreateTabSheet(f, "TS_Distribuicao", *Editor.PageControl1, "Distribuição Financeira");
    DBGrid2 = &ui::CreateControl<ui::TDBGrid>(f, "DBGrid2", TS_Distribuicao);
    DBGrid2->SetDataSource(DS_Custo_Titulo_Pagar.get());
    DBGrid2->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {{"DESCRICAO_OBJETO_CUSTO", "Objeto Custo"},
                                                           {"DESCRICAO_EMPENHO", "Empenho"},
                                                           {"VALOR", "Valor"},
                                                           {"OBSERVACAO", "Observação"},
                                                           {"DESCRICAO_HISTORICO", "Histórico"}};
    for (const auto& [campo, titulo] : colunas) DBGrid2->AddColumn(campo, titulo, 120);
    // Used only while the constructor runs, so capturing locals by reference is fine. The handlers
    // passed in capture the page itself and stay on the buttons.
    auto botao = [&](const char* nome, const char* caption, std::function<void(ui::TObject*)> acao) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(f, nome, TS_Distribuicao);
        b.SetCaption(caption);
        b.OnClick = std::move(acao);
        return &b;
    };
    b_adiciona = botao("b_adiciona", "A&diciona", [this](ui::TObject* s) { b_adicionaClick(s); });
    b_modifica = botao("b_modifica", "M&odifica", [this](ui::TObject* s) { b_modificaClick(s); });
    b_exclui = botao("b_exclui", "E&xclui", [this](ui::TObject* s) { b_excluiClick(s); });
    // A double click takes the same path as the modify button, including its enabled and
    // permission tests.
    DBGrid2->OnDblClick = [this](ui::TObject* s) { b_modificaClick(s); };
    auto rotulo = [&](const char* nome, const char* caption) {
        auto& l = ui::CreateControl<ui::TLabel>(f, nome, TS_Distribuicao);
        l.SetCaption(caption);
        return &l;
    };
    rotulo("L_DistribuidoTitulo", "Distribuído");
    L_Distribuido = rotulo("L_Distribuido", "");
    rotulo("L_ADistribuirTitulo", "A Distribuir");
    L_ADistribuir = rotulo("L_ADistribuir", "");
    rotulo("L_Tabela", "Tabela Rateio");
    Edit2 = &ui::CreateControl<ui::TEdit>(f, "Edit2", TS_Distribuicao);
    SpeedButton4 = &ui::CreateControl<ui::TButton>(f, "SpeedButton4", TS_Distribuicao);
    SpeedButton4->SetCaption("...");
    SpeedButton5 = &ui::CreateControl<ui::TButton>(f, "SpeedButton5", TS_Distribuicao);
    SpeedButton5->SetCaption("Aplicar");
    L_TabelaRateio = rotulo("L_TabelaRateio", "");
    SpeedButton4->OnClick = [this](ui::TObject* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](ui::TObject* s) { SpeedButton5Click(s); };
    Edit2->OnKeyDown = [this](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        if (Key == ui::VK_F3) SpeedButton4->Click();
    };
    // The rows are loaded first because GeraCustoTituloPagar often returns without doing anything.
    // When it does regenerate them, it calls Abre again itself.
    TS_Distribuicao->OnShow = [this](ui::TObject*) {
        Abre();
        GeraCustoTituloPagar();
    };

    // The form is created once with the page and reused by the add, modify and delete buttons. It
    // needs the page pointer to reach the title and the rows.
    F_Custo = &ui::Create<TF_Titulo_Pagar_Detalhe_Custo>(f, "F_Titulo_Pagar_Detalhe_Custo");
    F_Custo->Pagina = this;
    F_Custo->Liga(DS_Custo_Titulo_Pagar.get(), DS_Total_Custo.get());
}

// This body runs before the members are destroyed, so the controls are unbound while the data
// sources still exist.
TPaginaDistribuicaoTitulo::~TPaginaDistribuicaoTitulo() {
    // the editor's controls outlive the page's data sources
    F_Custo->Liga(nullptr, nullptr);
    DBGrid2->SetDataSource(nullptr);
}

// The title row being edited. Code reached from outside the page must check that a main table
// exists first, because this throws when there is none.
db::TQuery& TPaginaDistribuicaoTitulo::T() const {
    if (!Editor.MainTable) throw rtl::Exception("Nenhum título em edição");
    return *Editor.MainTable;
}

// Loads the current title's totals and rows. The query is closed so that the new key takes effect
// on opening, which also discards row changes still in the cache. Opening can fire the scroll
// event and read the totals a second time.
void TPaginaDistribuicaoTitulo::Abre() {
    AbreTotal();
    Q_Custo_Titulo_Pagar->Close();
    Q_Custo_Titulo_Pagar->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetDataType(db::ftFloat);
    Q_Custo_Titulo_Pagar->ParamByName("SEQUENCIAL_TITULO_PAGAR")
        .SetValue(T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Custo_Titulo_Pagar->Open();
}

// Refreshes the totals without touching the row query, so it can be called while a row is being
// inserted or scrolled.
void TPaginaDistribuicaoTitulo::AbreTotal() {
    Q_Total_Custo->Close();
    Q_Total_Custo->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetDataType(db::ftFloat);
    Q_Total_Custo->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Total_Custo->Open();
}

// With cost rows, the remainder comes from the stored title value and may be negative: a title of
// 1000 with 1200 distributed gives -200. Without rows, the whole value is still open and is taken
// from the title being edited, even if not yet saved. Nulls count as 0.
double TPaginaDistribuicaoTitulo::ADistribuir() {
    if (Q_Total_Custo->Active() && !Q_Total_Custo->IsEmpty())
        return Q_Total_Custo->FieldByName("A_DISTRIBUIR").IsNull() ? 0.0 : Q_Total_Custo->FieldByName("A_DISTRIBUIR").AsFloat();
    return T().FieldByName("VALOR").IsNull() ? 0.0 : T().FieldByName("VALOR").AsFloat();
}

// The plain number for messages, without the title's mask.
std::string TPaginaDistribuicaoTitulo::TextoADistribuir() { return rtl::FloatToStr(ADistribuir()); }

namespace {

// Tells whether the title's value differs from the one last read. A new title counts as changed
// because nothing is stored yet. Null against a number is a change, null against null is not, and
// 100 typed over 100 is not.
bool ValorAlterado(const db::TDataSet& t) {
    if (t.State() == db::dsInsert) return true;
    const db::TField& v = t.FieldByName("VALOR");
    const Variant antigo = v.OldValue();
    if (antigo.IsNull() != v.IsNull()) return true;
    return !v.IsNull() && antigo.AsFloat() != v.AsFloat();
}

// False when the editor was opened without a list. The buttons use it to choose between editing
// the row query directly and going through the form's own record methods.
bool Devolucao(const TF_Titulo_Pagar_Detalhe& e) { return e.Lista && e.Lista->utiliza_devolucao == 1; }

}  // namespace

// Acao is 0 to add, 1 to change and 2 to delete, and anything else reads as 0. It only selects the
// verb in the message; the rights tested are the same for the three actions. The general
// permission is tested first, then the stricter one for approved titles.
bool TPaginaDistribuicaoTitulo::VerificaPermissaoDistribuicao(int Acao) {
    static const char* const Palavras[] = {"adicionar", "alterar", "excluir"};
    const std::string palavra = Palavras[Acao < 0 || Acao > 2 ? 0 : Acao];
    auto q = Consulta(
        "SELECT /*PRG #4050*/ NVL(PERMITE_EXCLUIR_DISTRIB_FIN, 0) PERMITE, ALTERAR_DISTRIBUICAO\n"
        "  FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = :USUARIO",
        {{"USUARIO", Variant(UsuarioBanco())}});
    // A user name without an employee record is refused like one whose flag is 0 or null.
    if (q->IsEmpty() || q->FieldByName("PERMITE").AsInteger() == 0) {
        ui::MessageDlg("Usuário não possui permissão para " + palavra + " a Distribuição Financeira !",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        return false;
    }
    // Unless payment approval is switched on with the value 1, the general permission is enough.
    const Variant aprovacao = ValorConfiguracao("APROVACAO_PAGAMENTO");
    if (aprovacao.IsNullOrEmpty() || aprovacao.AsFloat() != 1) return true;
    const std::string situacao = T().FieldByName("SITUACAO_APROVACAO").AsString();
    // Only situations A and V need the second permission.
    if (situacao != "A" && situacao != "V") return true;
    // Here null means allowed and only a stored 0 refuses, the reverse of the first flag, where
    // null counts as 0.
    const bool altera = q->FieldByName("ALTERAR_DISTRIBUICAO").IsNull() ||
                        q->FieldByName("ALTERAR_DISTRIBUICAO").AsFloat() != 0;
    // A title of origin P passes even when the user's second flag is 0.
    if (T().FieldByName("ORIGEM").AsString() != "P" && !altera) {
        ui::MessageDlg("Usuário não possui permissão para " + palavra +
                           " a Distribuição Financeira de Títulos Aprovados ou Vistados !",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        return false;
    }
    return true;
}

// The click handlers test the enabled state themselves, because the grid's double click calls
// b_modificaClick without going through the button.
void TPaginaDistribuicaoTitulo::HabilitaBotoes(bool Habilita) {
    for (ui::TSpeedButton* b : {b_adiciona, b_modifica, b_exclui}) b->SetEnabled(Habilita);
}

void TPaginaDistribuicaoTitulo::b_adicionaClick(ui::TObject*) {
    if (!b_adiciona->Enabled() || !VerificaPermissaoDistribuicao(0)) return;
    db::TQuery& t = T();
    if (Editando(t) || ValorAlterado(t)) {
        // The cost row refers to the title's key, and the remainder is computed from the stored
        // value, so the title is saved before a row is inserted.
        Editor.Gravar();
        if (!Q_Custo_Titulo_Pagar->Active()) Abre();
        // Cleared before the form opens, so that only a row accepted during this visit triggers a
        // regeneration.
        gera_pendente_ = false;
        if (Devolucao(Editor)) {
            Q_Custo_Titulo_Pagar->Insert();
            F_Custo->ShowModal();
        } else {
            forms::PoeEmEdicao(t);
            F_Custo->NovoRegistro(*Q_Custo_Titulo_Pagar);
        }
        // Runs after the modal form has closed, when the row query can be closed and reopened.
        RegeneraSePendente();
    }
    forms::PoeEmEdicao(t);
    Editor.desabilita_origem_avulso();
}

void TPaginaDistribuicaoTitulo::b_modificaClick(ui::TObject*) {
    if (!b_modifica->Enabled() || Q_Custo_Titulo_Pagar->IsEmpty() || !VerificaPermissaoDistribuicao(1)) return;
    db::TQuery& t = T();
    // Only a new title or a changed value forces a save here; other pending edits of the title do
    // not, unlike in b_adicionaClick.
    if (t.State() == db::dsInsert || ValorAlterado(t)) Editor.Gravar();
    gera_pendente_ = false;
    if (Devolucao(Editor)) {
        Q_Custo_Titulo_Pagar->Edit();
        F_Custo->ShowModal();
    } else {
        F_Custo->AlteraRegistro(*Q_Custo_Titulo_Pagar);
    }
    RegeneraSePendente();
}

void TPaginaDistribuicaoTitulo::b_excluiClick(ui::TObject*) {
    if (!b_exclui->Enabled() || Q_Custo_Titulo_Pagar->IsEmpty() || !VerificaPermissaoDistribuicao(2)) return;
    // Deleting fires the before-delete event, which refuses rows that belong to an entry note.
    if (Devolucao(Editor)) Q_Custo_Titulo_Pagar->Delete();
    else F_Custo->ExcluiRegistro(*Q_Custo_Titulo_Pagar);
    // The totals are read again before the warning. With no rows left the total query is empty and
    // the full title value is reported as missing; a remainder of zero or less gives no warning.
    AbreTotal();
    if (Q_Total_Custo->IsEmpty() || Q_Total_Custo->FieldByName("A_DISTRIBUIR").AsFloat() > 0)
        ui::MessageDlg("Atenção! Faltam " + TextoADistribuir() + " a serem distribuídos na apuração dos custos!!!",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
}

// The flag is lowered before the call, so one accepted post leads to at most one regeneration.
void TPaginaDistribuicaoTitulo::RegeneraSePendente() {
    if (!gera_pendente_) return;
    gera_pendente_ = false;
    GeraCustoTituloPagar();
}

// Gives the new row its key and its title, then proposes what is still undistributed as its value.
// The totals are refreshed just before that: a title of 1000 with 600 stored proposes 400.
void TPaginaDistribuicaoTitulo::Q_Custo_Titulo_PagarAfterInsert(db::TDataSet& c) {
    c.FieldByName("ID_CUSTO_TITULO_PAGAR").SetValue(Variant(ProximoSequencial("KORVA_FIN.SQ_CUSTO_TITULO_PAGAR")));
    c.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    AbreTotal();
    c.FieldByName("VALOR").SetValue(Variant(ADistribuir()));
}

// True when the title comes from an entry note whose costs are kept on the note itself. Both the
// title and the note must have origin M, and the note must have entered on or after the configured
// start. TRUNC drops the time of day, so an entry at any hour of the starting day counts. With no
// start configured the answer is false.
bool TPaginaDistribuicaoTitulo::DistribuicaoDaNota() {
    db::TQuery& t = T();
    if (t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull() || t.FieldByName("ORIGEM").AsString() != "M") return false;
    return Existe(
        "SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N, KORVA.CONFIG_KORVA C\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND N.ORIGEM = 'M'\n"
        "   AND C.DATA_SISTEMA_CUSTO_NE IS NOT NULL AND TRUNC(C.DATA_SISTEMA_CUSTO_NE) <= TRUNC(N.DATA_ENTRADA)",
        {{"NOTA", t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
}

// Such rows follow the note, so the deletion is aborted before the row leaves the dataset.
void TPaginaDistribuicaoTitulo::Q_Custo_Titulo_PagarBeforeDelete(db::TDataSet&) {
    if (DistribuicaoDaNota())
        Recusa("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de "
               "Entrada, é necessário ajustar a Distribuição Financeira da Nota!",
               ui::TMsgDlgType::mtError);
}

// Checks the commitment first and then the cost object against the user's own cost objects.
// EMPENHO holds an account number under the unified chart and a commitment code otherwise, which
// is why each chart has its own queries. Failing a test ends in an abort.
void TPaginaDistribuicaoTitulo::RegrasUsuario(db::TDataSet& c, bool unificado, int objetosConta) {
    const Variant usuario(UsuarioBanco());
    const Variant empenho = c.FieldByName("CODIGO_EMPENHO").Value();
    const Variant objeto = c.FieldByName("CODIGO_OBJETO_CUSTO").Value();
    const Variant empresa = T().FieldByName("CODIGO_EMPRESA").Value();
    // Under the unified chart a failed test refuses the row only when the account has several cost
    // objects. With one or none configured, the row passes these rules.
    const bool varios = objetosConta > 1;
    if (unificado) {
        // Looks for an overlap between the user's active cost objects and those of the account. If
        // the user has 10 and 20 and the account allows 20 and 30, object 20 is enough.
        const bool permitido = Existe("SELECT 1 FROM DUAL WHERE EXISTS (" + ObjetosDoUsuario(true) +
                                          " AND OCF.CODIGO_OBJETO_CUSTO IN (" + ObjetosDaConta + "))",
                                      {{"USUARIO", usuario}, {"EMPENHO", empenho}});
        if (!permitido && varios)
            Recusa("Conta Contábil Inexistente ou não permitida para o usuário!", ui::TMsgDlgType::mtWarning);
    } else if (!Existe("SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :EMPENHO\n"
                       "   AND EC.CODIGO_EMPRESA = :EMPRESA AND EC.CODIGO_OBJETO_CUSTO IN (" +
                           ObjetosDoUsuario(false) + ")",
                       {{"EMPENHO", empenho}, {"EMPRESA", empresa}, {"USUARIO", usuario}})) {
        Recusa("Empenho Inexistente ou não permitido para o usuário!", ui::TMsgDlgType::mtWarning);
    }
    // A row without a cost object has only its commitment tested here.
    if (objeto.IsNull()) return;
    if (!ObjetoDoUsuario(c, unificado)) {
        if (unificado) {
            if (varios)
                Recusa("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, "
                       "verifique no Plano de Contas Unificado, aba Objeto Custo!",
                       ui::TMsgDlgType::mtWarning);
        } else {
            Recusa("Objeto Custo Inexistente ou não permitido para o usuário!", ui::TMsgDlgType::mtWarning);
        }
    }
}

// Under the unified chart the object must be both an active one of the user's and one configured
// for the account. Otherwise it must be linked to the commitment in the title's company and belong
// to the user, active or not. A null object finds no row, so the callers test for null beforehand.
bool TPaginaDistribuicaoTitulo::ObjetoDoUsuario(db::TDataSet& c, bool unificado) {
    const Variant usuario(UsuarioBanco());
    const Variant empenho = c.FieldByName("CODIGO_EMPENHO").Value();
    const Variant objeto = c.FieldByName("CODIGO_OBJETO_CUSTO").Value();
    if (unificado)
        return Existe("SELECT 1 FROM DUAL WHERE :OBJETO IN (" + ObjetosDoUsuario(true) + ") AND :OBJETO IN (" +
                          ObjetosDaConta + ")",
                      {{"OBJETO", objeto}, {"USUARIO", usuario}, {"EMPENHO", empenho}});
    return Existe("SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :EMPENHO\n"
                  "   AND EC.CODIGO_EMPRESA = :EMPRESA AND EC.CODIGO_OBJETO_CUSTO = :OBJETO\n"
                  "   AND :OBJETO IN (" + ObjetosDoUsuario(false) + ")",
                  {{"EMPENHO", empenho}, {"EMPRESA", T().FieldByName("CODIGO_EMPRESA").Value()},
                   {"OBJETO", objeto}, {"USUARIO", usuario}});
}

// Refuses a due date too close to the issue date unless a release exists. The company's minimum
// applies by default and the commitment's own minimum replaces it, even when smaller.
void TPaginaDistribuicaoTitulo::PrazoMinimo(db::TDataSet& c) {
    db::TQuery& t = T();
    auto p = Consulta(
        "SELECT P.DIAS_MINIMO_VENCIMENTO MINIMO, TRUNC(:VENCIMENTO) - TRUNC(:EMISSAO) DIAS\n"
        "  FROM KORVA_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :EMPRESA",
        {{"VENCIMENTO", t.FieldByName("DATA_VENCIMENTO").Value()},
         {"EMISSAO", t.FieldByName("DATA_EMISSAO").Value()},
         {"EMPRESA", t.FieldByName("CODIGO_EMPRESA_LOCAL").Value()}});
    // A missing parameter row or a null counts as 0. With no due date the term is therefore 0 days
    // and falls short of any positive minimum.
    double minimo = p->IsEmpty() || p->FieldByName("MINIMO").IsNull() ? 0 : p->FieldByName("MINIMO").AsFloat();
    const double prazo = p->IsEmpty() || p->FieldByName("DIAS").IsNull() ? 0 : p->FieldByName("DIAS").AsFloat();
    // A settled title is freed from the company's minimum only; a minimum of the commitment, read
    // next, still applies.
    if (!t.FieldByName("DATA_BAIXA").IsNull()) minimo = 0;
    // The aggregate returns one row even when nothing matches, and -1 then marks that the
    // commitment has no rule. A stored 0 is a rule: with a company minimum of 5, it removes the
    // requirement.
    auto e = Consulta(
        "SELECT NVL(MIN(E.DIAS_MINIMO_VENCIMENTO), -1) MINIMO FROM KORVA_FIN.PARAMETROS_EMPENHO E\n"
        "  JOIN KORVA_FIN.PARAMETROS P ON P.ID_PARAMETRO = E.ID_PARAMETRO\n"
        " WHERE E.CODIGO_EMPENHO = :EMPENHO AND P.CODIGO_EMPRESA = :EMPRESA",
        {{"EMPENHO", c.FieldByName("CODIGO_EMPENHO").Value()}, {"EMPRESA", t.FieldByName("CODIGO_EMPRESA").Value()}});
    const double doEmpenho = e->FieldByName("MINIMO").AsFloat();
    if (doEmpenho >= 0) minimo = doEmpenho;
    // A term equal to the minimum passes: with 10 required, 10 days are accepted and 9 need a
    // release.
    if (minimo <= 0 || prazo >= minimo) return;
    const rtl::TDateTime vencimento =
        t.FieldByName("DATA_VENCIMENTO").IsNull() ? 0 : t.FieldByName("DATA_VENCIMENTO").AsDateTime();
    // The release is looked up for this title number, user, company, supplier and due date; a
    // result of 0 means there is none.
    if (ConsultaLiberacaoVencimentoPagar(t.FieldByName("NUMERO_TITULO").AsString(),
                                         rtl::UpperCase(rtl::Trim(UsuarioBanco())),
                                         t.FieldByName("CODIGO_EMPRESA").AsInteger(),
                                         t.FieldByName("CODIGO_FORNECEDOR").AsInteger(), vencimento) == 0)
        Recusa("O prazo de vencimento deve ser maior que " + rtl::FormatFloat("0", minimo) + " dias!",
               ui::TMsgDlgType::mtInformation);
}

// Decides whether a cost row may be stored. The rules run in order and the first failure aborts
// the post, so the history key and the pending flag at the end are reached only by accepted rows.
void TPaginaDistribuicaoTitulo::Q_Custo_Titulo_PagarBeforePost(db::TDataSet& c) {
    db::TQuery& t = T();
    const bool unificado = ValorConfiguracao("plano_contas_unificado").AsInteger() == 1;
    const Variant empenho = c.FieldByName("CODIGO_EMPENHO").Value();
    const Variant objeto = c.FieldByName("CODIGO_OBJETO_CUSTO").Value();
    const Variant empresa = t.FieldByName("CODIGO_EMPRESA").Value();
    int objetosConta = 0;
    if (unificado) {
        // The account is read up front because the first three rules need the number of cost
        // objects it allows.
        F_Custo->AbreContaContabil(empenho);
        objetosConta = F_Custo->ObjetosDaConta();
    }
    // 1: the user's commitments and cost objects
    if (Texto(ValorConfiguracao("calculo_faturamento")) != "METODO_C") RegrasUsuario(c, unificado, objetosConta);
    // 2: the commitment fits the cost object
    if (unificado) {
        // With one or no configured object there is nothing to match here, and rule 6 makes the
        // final check after the account has been applied to the row.
        if (objetosConta > 1 && !Existe("SELECT 1 FROM DUAL WHERE :OBJETO IN (" + std::string(ObjetosDaConta) + ")",
                                        {{"OBJETO", objeto}, {"EMPENHO", empenho}}))
            Recusa("Conta Contábil não cadastrada ou não permitida para o objeto de custo!", ui::TMsgDlgType::mtWarning);
    } else if (!Existe("SELECT 1 FROM KORVA_GER.EMPENHO E JOIN KORVA_GER.EMPENHO_CONTA EC ON EC.CODIGO_EMPENHO = "
                       "E.CODIGO_EMPENHO\n"
                       " WHERE E.CODIGO_EMPENHO = :EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                       "   AND EC.CODIGO_EMPRESA = :EMPRESA AND EC.CODIGO_OBJETO_CUSTO = :OBJETO",
                       {{"EMPENHO", empenho}, {"EMPRESA", empresa}, {"OBJETO", objeto}})) {
        // Without the unified chart a cost object is mandatory: comparing with null matches no
        // row, so an empty one is refused here.
        Recusa("Empenho não cadastrado ou não permitido para o objeto de custo!", ui::TMsgDlgType::mtWarning);
    }
    // 3: the cost object is the user's
    if (!objeto.IsNull() && !ObjetoDoUsuario(c, unificado) && (!unificado || objetosConta > 1))
        Recusa("Objeto Custo não cadastrado ou não permitido para o usuário!", ui::TMsgDlgType::mtWarning);
    // 4: expenses or non-operating
    if (!Existe("SELECT 1 FROM KORVA_GER.EMPENHO E JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = "
                "E.CODIGO_GRUPO_EMPENHO\n WHERE E.CODIGO_EMPENHO = :EMPENHO AND G.TIPO IN ('D', 'I')",
                {{"EMPENHO", empenho}}))
        Recusa("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !",
               ui::TMsgDlgType::mtError);
    // 5: the minimum term
    PrazoMinimo(c);
    // 6: the unified chart's account
    if (unificado) {
        // This call can fill or clear the row's cost object, so the field is read again below; the
        // value taken at the top may be out of date.
        F_Custo->verifica_conta_contabil(empenho);
        const Variant obj = c.FieldByName("CODIGO_OBJETO_CUSTO").Value();
        // An account with at least one configured object requires the row to have one of them, and
        // it must be active. An empty object fails this test.
        if (F_Custo->ObjetosDaConta() >= 1 &&
            !Existe("SELECT 1 FROM KORVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = :OBJETO AND O.ATIVO = 1\n"
                    "   AND O.CODIGO_OBJETO_CUSTO IN (" + std::string(ObjetosDaConta) + ")",
                    {{"OBJETO", obj}, {"EMPENHO", empenho}}))
            Recusa("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ",
                   ui::TMsgDlgType::mtError);
        // An account without the cost-centre flag stores no cost object, so whatever the row holds
        // is cleared after the checks.
        if (F_Custo->PossuiCentroCusto() == 0) c.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        if (!empenho.IsNullOrEmpty() && !F_Custo->ContaValida(empenho, empresa))
            Recusa("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
                   "cadastro de Plano de Contas! ",
                   ui::TMsgDlgType::mtError);
    }
    // 7: an entry note's distribution is changed on the note
    if (DistribuicaoDaNota()) {
        // Compares a code with the value before the edit, treating a switch between null and a
        // number as a change. Rule 6 may already have altered the cost object, and that counts
        // too.
        auto mudou = [&](const char* campo) {
            const db::TField& f = c.FieldByName(campo);
            const Variant antigo = f.OldValue();
            if (antigo.IsNull() != f.IsNull()) return true;
            return !f.IsNull() && antigo.AsFloat() != f.AsFloat();
        };
        // New rows and changes of commitment or cost object are refused. Value, observation and
        // history are not tested, so they can still be edited on such a title.
        if (c.State() == db::dsInsert || mudou("CODIGO_EMPENHO") || mudou("CODIGO_OBJETO_CUSTO"))
            Recusa("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de "
                   "Entrada, é necessário ajustar a Distribuição Financeira da Nota!",
                   ui::TMsgDlgType::mtError);
    }
    // 8: the history's key
    const Variant codigo = c.FieldByName("CODIGO_HISTORICO").Value();
    // The user types the history's code while the table stores its key. A blank or unknown code
    // leaves the row without a history and does not refuse it.
    const Variant id = codigo.IsNullOrEmpty()
                           ? Variant::Null()
                           : BuscaValorCampo("KORVA_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", "", codigo);
    if (id.IsNullOrEmpty()) c.FieldByName("ID_HISTORICO").Clear();
    else c.FieldByName("ID_HISTORICO").SetValue(id);
    // Regenerating closes and reopens this very query, which cannot be done in the middle of a
    // post, so it is only requested here and carried out by the button handler.
    gera_pendente_ = true;
}

// Lets the database package rebuild the cost rows from the entry note. It does nothing for titles
// without a note, nor for those already distributed whose value has not changed.
void TPaginaDistribuicaoTitulo::GeraCustoTituloPagar() {
    db::TQuery& t = T();
    if (t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) return;
    if (TemRateio() && !ValorAlterado(t)) return;
    // The start of cost keeping is compared here with the title's issue date, whereas
    // DistribuicaoDaNota uses the note's entry date.
    if (!Existe("SELECT 1 FROM KORVA.CONFIG_KORVA C WHERE C.DATA_SISTEMA_CUSTO_NE IS NOT NULL\n"
                "   AND TRUNC(C.DATA_SISTEMA_CUSTO_NE) <= TRUNC(:EMISSAO)",
                {{"EMISSAO", t.FieldByName("DATA_EMISSAO").Value()}}))
        return;
    // the value reaches the stored title in the title's own save
    if (t.State() == db::dsEdit) Editor.Gravar();
    // The block commits on its own, so its result is permanent and cancelling the title's edit
    // does not undo it.
    db::TQuery bloco;
    bloco.SetDatabaseName("Data_Base");
    bloco.SQL().SetText(
        "BEGIN \n"
        "  KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR,"
        ":DATA_VENCIMENTO); \n"
        "  COMMIT; \n"
        "END; ");
    bloco.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    bloco.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // The type is declared beforehand so that a missing due date still reaches the package as a
    // null date.
    bloco.ParamByName("DATA_VENCIMENTO").SetDataType(db::ftDate);
    if (t.FieldByName("DATA_VENCIMENTO").IsNull()) bloco.ParamByName("DATA_VENCIMENTO").Clear();
    else bloco.ParamByName("DATA_VENCIMENTO").SetAsDate(t.FieldByName("DATA_VENCIMENTO").AsDateTime());
    bloco.ExecSQL();
    // The package changed the table behind the dataset, so rows and totals have to be read again.
    Abre();
}

// Looks at stored rows, not at the grid or its cache. A title without a key yet has none.
bool TPaginaDistribuicaoTitulo::TemRateio() {
    const Variant chave = T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    if (chave.IsNullOrEmpty()) return false;
    return Existe("SELECT 1 FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE",
                  {{"CHAVE", chave}});
}

// Stops the caller with an abort when the stored cost rows do not add up to the title's value.
// Inactive or empty data, a zero value, and a document type that does not require a distribution
// pass without a check.
void TPaginaDistribuicaoTitulo::Verifica_Rateio() {
    db::TQuery& t = T();
    if (!Editor.AtivaOuDesativa || !t.Active() || t.IsEmpty()) return;
    const double valor = t.FieldByName("VALOR").IsNull() ? 0.0 : t.FieldByName("VALOR").AsFloat();
    if (valor == 0) return;
    const Variant obrigatorio = BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "OBRIGATORIO_RATEIO_CUSTO_PAGAR",
                                                "CODIGO_ESPECIE", "", t.FieldByName("CODIGO_ESPECIE").Value());
    if (obrigatorio.IsNullOrEmpty() || obrigatorio.AsFloat() != 1) return;
    auto s = Consulta("SELECT /*PRG #4044*/ SUM(VALOR) TOTAL FROM KORVA_FIN.CUSTO_TITULO_PAGAR "
                      "WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE",
                      {{"CHAVE", t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value()}});
    // SUM over no rows is null and is taken as 0, so a title that requires a distribution and has
    // none is refused.
    const double soma = s->FieldByName("TOTAL").IsNull() ? 0.0 : s->FieldByName("TOTAL").AsFloat();
    const std::string textoSoma = rtl::FormatFloat(FormatoRateio, soma);
    const std::string textoValor = rtl::FormatFloat(FormatoRateio, valor);
    // Comparing the formatted texts ignores differences below a cent: 1000.004 and 1000 give the
    // same text, while 999.99 does not.
    if (textoSoma == textoValor) return;
    // The title is put back into edit mode before the abort, so the user can correct it at once.
    forms::PoeEmEdicao(t);
    Recusa("O total do rateio custo ( " + textoSoma + " ) não confere com o \nvalor do título ( " + textoValor + " ) !",
           ui::TMsgDlgType::mtError);
}

void TPaginaDistribuicaoTitulo::SpeedButton4Click(ui::TObject*) {
    if (Edit2->CanFocus()) Edit2->SetFocus();
    const Variant v = F_PesquisaGlobal5->Open(
        "SELECT /*PRG #4044*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM korva_ger.tabela_rateio t", 1,
        2, 1, pgWordSearch, "");
    // Closing the search without a choice keeps the table number and description as they were.
    if (v.IsNullOrEmpty()) return;
    Edit2->SetText(v.AsString());
    L_TabelaRateio->SetCaption(
        Texto(BuscaValorCampo("KORVA_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", "", v)));
}

// Applies a rateio table to the title. The title is saved before the table number is looked at, so
// a blank or invalid number still leaves the title saved.
void TPaginaDistribuicaoTitulo::SpeedButton5Click(ui::TObject*) {
    db::TQuery& t = T();
    // A new title or a changed value is saved whatever its state. Other pending edits are saved
    // only while the title is unsettled.
    const bool salvar = t.State() == db::dsInsert || ValorAlterado(t) ||
                        (t.State() == db::dsEdit && t.FieldByName("DATA_BAIXA").IsNull());
    if (salvar) {
        Editor.Gravar();
        forms::PoeEmEdicao(t);
    }
    const std::string texto = rtl::Trim(Edit2->Text());
    // A blank field ends quietly, while text that is not a whole number raises an error before
    // anything is asked or executed.
    if (texto.empty()) return;
    int64_t tabela = 0;
    if (!rtl::TryStrToInt(texto, tabela)) throw rtl::Exception("Tabela de rateio inválida: " + texto);
    if (ui::MessageDlg("Deseja incluir a Distribuição Financeira com base na Tabela " + L_TabelaRateio->Caption() + "?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    // As with the note's package, the block commits by itself and the result is then reloaded.
    // Only the two keys are passed, so the package works from the stored title.
    db::TQuery bloco;
    bloco.SetDatabaseName("Data_Base");
    bloco.SQL().SetText(
        " begin     \n"
        "   korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar(:p_id_tabela_rateio, :p_sequencial_titulo_pagar); \n"
        "   commit; \n"
        " end;      ");
    bloco.ParamByName("p_id_tabela_rateio").SetValue(Variant(tabela));
    bloco.ParamByName("p_sequencial_titulo_pagar").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    bloco.ExecSQL();
    Abre();
}

// ---------------------------------------------------------------- the editor's side

// Without a title row (the editor not opened yet) there is nothing to distribute.
bool TF_Titulo_Pagar_Detalhe::TemRateio() { return MainTable && MainTable->Active() && PaginaDistribuicao->TemRateio(); }
// The page throws when there is no main table, so these entry points test for it first. This one
// also needs a title row, because it reads the note's key straight away.
void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar() {
    if (MainTable && MainTable->Active() && !MainTable->IsEmpty()) PaginaDistribuicao->GeraCustoTituloPagar();
}
// An empty title dataset is handled by the page's own check, so only an open main table is
// required here.
void TF_Titulo_Pagar_Detalhe::Verifica_Rateio() {
    if (MainTable && MainTable->Active()) PaginaDistribuicao->Verifica_Rateio();
}
