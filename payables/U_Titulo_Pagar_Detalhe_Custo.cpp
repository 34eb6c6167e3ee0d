/*
 * Edits one cost row of a payable title: its value, commitment or ledger account, cost object,
 * note and accounting history. The row and the title belong to the page in Pagina, which must be
 * set before the form is shown, since the handlers reach both through it. Leaving a code edit
 * checks the code and fills its description, and the search buttons write a code and then run that
 * same exit handler. plano_contas_unificado, read in FormShow, decides whether codes are checked
 * against the chart of accounts or against EMPENHO_CONTA. Saving goes through the base class,
 * except in the utiliza_devolucao mode, which posts and applies here.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Distribuicao.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Does nothing for a null control, a form that is not visible or a control that cannot take the
// focus, so handlers may call it without checking.
void Foca(ui::TWinControl* c) {
    ui::TCustomForm* f = c ? c->ParentForm() : nullptr;
    if (f && f->Visible() && c->CanFocus()) c->SetFocus();
}

bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

// Binds as a number, so it suits the code columns used here and not text. An empty value becomes
// null, and a comparison with null is never true in SQL, so a check on a missing code finds no
// row.
void Poe(db::TQuery& q, const std::string& nome, const Variant& v) {
    db::TParam& p = q.ParamByName(nome);
    p.SetDataType(db::ftFloat);
    if (v.IsNullOrEmpty()) p.Clear();
    else p.SetValue(v);
}

// A whole number of a numeric field as statement text (searches take no parameters).
std::string Numero(const Variant& v) {
    // An empty value gives the text NULL, which makes "= NULL" match nothing, so the search comes
    // up empty instead of failing on a broken statement. A code 120 gives "120", without decimals
    // or separators.
    return v.IsNullOrEmpty() ? std::string("NULL") : rtl::FormatFloat("0", v.AsFloat());
}

// Accounts of the company or of the company it is a branch of.
const char* const ContaDaEmpresa =
    "(CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI "
    "WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))";

// Cost objects assigned to the employee whose USERNAME is the database session's USER. It is
// pasted inside IN (...) by the checks and the searches, so it must keep returning a single column
// and take no parameter.
const char* const ObjetosUsuario =
    "SELECT OCF.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF JOIN KORVA_RH.FUNCIONARIO FU ON "
    "FU.ID_FUNCIONARIO = OCF.ID_FUNCIONARIO WHERE FU.USERNAME = USER";

}  // namespace

TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo() {
    SetCaption("Distribuição Financeira");
    auto rotulo = [this](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        return detalhe_pagar::Rotulo(*this, pai, nome, caption);
    };
    auto edit = [this](ui::TWinControl* pai, const std::string& nome, const std::string& campo) {
        return detalhe_pagar::EditDB(*this, pai, nome, campo);
    };
    auto botao = [this](ui::TWinControl* pai, const std::string& nome) {
        return detalhe_pagar::BotaoPesquisa(*this, pai, nome);
    };
    rotulo(this, "L_DistribuidoTitulo", "Distribuído");
    L_Distribuido = rotulo(this, "L_Distribuido", "");
    rotulo(this, "L_ADistribuirTitulo", "A Distribuir");
    L_ADistribuir = rotulo(this, "L_ADistribuir", "");
    rotulo(this, "L_Valor", "Valor");
    DBEdit1 = edit(this, "DBEdit1", "VALOR");
    auto& destino = ui::CreateControl<ui::TPanel>(*this, "GB_Destino", this);
    rotulo(&destino, "L_Objeto", "Objeto Custo");
    DBEdit2 = edit(&destino, "DBEdit2", "CODIGO_OBJETO_CUSTO");
    b_objeto = botao(&destino, "b_objeto");
    DBEdit_DescricaoObjeto = edit(&destino, "DBEdit_DescricaoObjeto", "DESCRICAO_OBJETO_CUSTO");
    DBEdit_DescricaoObjeto->SetReadOnly(true);
    DBEdit_DescricaoObjeto->SetTabStop(false);
    L_Empenho = rotulo(&destino, "L_Empenho", "Empenho");
    DBEdit3 = edit(&destino, "DBEdit3", "CODIGO_EMPENHO");
    b_empenho = botao(&destino, "b_empenho");
    DBEdit_DescricaoEmpenho = edit(&destino, "DBEdit_DescricaoEmpenho", "DESCRICAO_EMPENHO");
    DBEdit_DescricaoEmpenho->SetReadOnly(true);
    DBEdit_DescricaoEmpenho->SetTabStop(false);
    L_Conta_Contabil = rotulo(&destino, "L_Conta_Contabil", "");
    rotulo(this, "L_Observacao", "Observaçâo");
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetMaxLength(500);
    Panelhistorico = &ui::CreateControl<ui::TPanel>(*this, "Panelhistorico", this);
    rotulo(Panelhistorico, "L_Historico", "Histórico Contábil");
    DBEdit4 = edit(Panelhistorico, "DBEdit4", "CODIGO_HISTORICO");
    btn_historico = botao(Panelhistorico, "btn_historico");
    DBEdit_DescricaoHistorico = edit(Panelhistorico, "DBEdit_DescricaoHistorico", "DESCRICAO_HISTORICO");
    DBEdit_DescricaoHistorico->SetReadOnly(true);
    DBEdit_DescricaoHistorico->SetTabStop(false);

    DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](ui::TObject* s) { DBEdit3Exit(s); };
    DBEdit4->OnExit = [this](ui::TObject* s) { DBEdit4Exit(s); };
    b_objeto->OnClick = [this](ui::TObject* s) { b_objetoClick(s); };
    b_empenho->OnClick = [this](ui::TObject* s) { b_empenhoClick(s); };
    btn_historico->OnClick = [this](ui::TObject* s) { btn_historicoClick(s); };
    // F3 clicks the button only while it is enabled, so a cost object locked by TravaObjeto cannot
    // be changed through the keyboard either.
    for (auto [e, b] : {std::pair{DBEdit2, b_objeto}, std::pair{DBEdit3, b_empenho}, std::pair{DBEdit4, btn_historico}})
        e->OnKeyDown = [b](ui::TObject*, ui::Word& Key, ui::TShiftState) {
            if (Key == ui::VK_F3 && b->Enabled()) b->Click();
        };

    Q_ContaContabil = std::make_unique<db::TQuery>("Q_ContaContabil");
    Q_ContaContabil->SetDatabaseName("Data_Base");
    // Finds the ledger account whose CONTA equals the commitment code. POSSUI_OBJETO_CUSTO is a
    // count, not a flag, and CODIGO_OBJETO_CUSTO is filled only when that count is 1: with one
    // linked object MAX returns it, with none or three the column is null. verifica_conta_contabil
    // relies on this pair.
    Q_ContaContabil->SQL().SetText(
        std::string("SELECT /*PRG #4046*/ E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
                    "       (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X\n"
                    "         WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
                    "       CASE WHEN (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X\n"
                    "                   WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) = 1\n"
                    "            THEN (SELECT MAX(X.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X\n"
                    "                   WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) END CODIGO_OBJETO_CUSTO\n"
                    "  FROM KORVA_FIS.CONTA_CONTABIL CC\n"
                    "  JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = CC.CONTA\n"
                    " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND ") +
        ContaDaEmpresa);
}

// The source belongs to the caller of Liga, so the controls drop it before the base form goes.
TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo() { Liga(nullptr, nullptr); }

// Binds every data-aware control to the cost rows, description edits included. The second source
// is not used.
void TF_Titulo_Pagar_Detalhe_Custo::Liga(db::TDataSource* Custos, db::TDataSource*) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(Custos);
}

// Both accessors dereference Pagina unchecked, so no handler may run before it is set.
db::TQuery& TF_Titulo_Pagar_Detalhe_Custo::Custo() const { return *Pagina->Q_Custo_Titulo_Pagar; }
db::TQuery& TF_Titulo_Pagar_Detalhe_Custo::Titulo() const { return *Pagina->Editor.MainTable; }

// The query is closed first so that the new commitment and company take effect when it opens
// again. The company comes from the title and not from the cost row.
void TF_Titulo_Pagar_Detalhe_Custo::AbreContaContabil(const Variant& codigo_empenho) {
    Q_ContaContabil->Close();
    Poe(*Q_ContaContabil, "CODIGO_EMPENHO", codigo_empenho);
    Poe(*Q_ContaContabil, "CODIGO_EMPRESA", Titulo().FieldByName("CODIGO_EMPRESA").Value());
    Q_ContaContabil->Open();
}

// Number of cost objects linked to the account last loaded by AbreContaContabil; 0 also when the
// query is closed or found no account.
int TF_Titulo_Pagar_Detalhe_Custo::ObjetosDaConta() const {
    if (!Q_ContaContabil->Active() || Q_ContaContabil->IsEmpty()) return 0;
    return Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsInteger();
}

// Returns the stored value and not a yes or no, because verifica_conta_contabil treats 1
// differently from other non-zero values. A missing account or a null column counts as 0.
int TF_Titulo_Pagar_Detalhe_Custo::PossuiCentroCusto() const {
    if (!Q_ContaContabil->Active() || Q_ContaContabil->IsEmpty() ||
        Q_ContaContabil->FieldByName("POSSUI_CENTRO_CUSTO").IsNull())
        return 0;
    return Q_ContaContabil->FieldByName("POSSUI_CENTRO_CUSTO").AsInteger();
}

// Locks by read-only and not by disabling the edit. DBEdit2Exit tests Enabled, so a locked edit
// still goes through its full check, while a row disabled in FormShow does not.
void TF_Titulo_Pagar_Detalhe_Custo::TravaObjeto(bool Trava) {
    b_objeto->SetEnabled(!Trava);
    DBEdit2->SetReadOnly(Trava);
}

// Loads the account and lets it decide the cost object. With POSSUI_CENTRO_CUSTO 1 and one linked
// object, that object is written to the row and locked; with 1 and three objects the user may
// choose; with 0, or no account found, the object is cleared and locked. It puts the row in edit
// state in all cases, so calling it is never a mere lookup.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const Variant& codigo_empenho) {
    AbreContaContabil(codigo_empenho);
    db::TQuery& c = Custo();
    if (!Editando(c)) c.Edit();
    if (PossuiCentroCusto() == 1 && ObjetosDaConta() == 1) {
        const Variant objeto = Q_ContaContabil->FieldByName("CODIGO_OBJETO_CUSTO").Value();
        c.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(objeto);
        // The description is stored with its code in front: object 12 named "Frota" becomes "(12)
        // Frota". A null description leaves just the code part.
        const Variant descricao = BuscaValorCampo("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", "", objeto);
        c.FieldByName("DESCRICAO_OBJETO_CUSTO")
            .SetValue(Variant("(" + rtl::Trim(objeto.AsString()) + ") " +
                              rtl::Trim(descricao.IsNull() ? std::string() : descricao.AsString())));
        TravaObjeto(true);
    } else if (PossuiCentroCusto() != 0) {
        // A row of ORIGEM 'A' is not unlocked here; its controls were disabled in FormShow and
        // stay out of the user's hands.
        if (c.FieldByName("ORIGEM").AsString() != "A") TravaObjeto(false);
    } else {
        c.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        c.FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
        TravaObjeto(true);
    }
}

bool TF_Titulo_Pagar_Detalhe_Custo::ContaValida(const Variant& codigo_empenho, const Variant& codigo_empresa) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        std::string("SELECT /*PRG #4046*/ E.CODIGO_EMPENHO\n"
                    "  FROM KORVA_GER.EMPENHO E\n"
                    "  JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                    "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO\n"
                    " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                    "   AND G.TIPO IN ('D', 'I') AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n"
                    "   AND ") +
        ContaDaEmpresa);
    Poe(q, "CODIGO_EMPENHO", codigo_empenho);
    Poe(q, "CODIGO_EMPRESA", codigo_empresa);
    q.Open();
    return !q.IsEmpty();
}

void TF_Titulo_Pagar_Detalhe_Custo::FormShow(ui::TObject* Sender) {
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    // Enabled after the base FormShow has run, so its own button state does not prevail.
    B_Grava->SetEnabled(true);
    Grava1->SetEnabled(true);
    const bool devolucao = Pagina->Editor.Lista && Pagina->Editor.Lista->utiliza_devolucao == 1;
    B_Novo->SetEnabled(!devolucao);
    // Must be read before the calls below, since DBEdit2Exit and the captions branch on it.
    plano_contas_unificado = ValorConfiguracao("plano_contas_unificado").AsInteger();
    db::TQuery& c = Custo();
    // Rows of ORIGEM 'A' keep their commitment and cost object fixed; value, note and history stay
    // editable.
    const bool livre = c.FieldByName("ORIGEM").AsString() != "A";
    for (ui::TWinControl* w : {static_cast<ui::TWinControl*>(DBEdit2), static_cast<ui::TWinControl*>(b_objeto),
                               static_cast<ui::TWinControl*>(DBEdit3), static_cast<ui::TWinControl*>(b_empenho)})
        w->SetEnabled(livre);
    // A new row has no codes yet, so there is no account to show. For an existing row the exit
    // handler is run by hand to fill the label, and it checks the stored cost object as if it had
    // just been typed. When the edit was disabled above, it only shows the account.
    if (c.State() == db::dsInsert) L_Conta_Contabil->SetCaption("");
    else DBEdit2Exit(DBEdit2);
    // DBEdit2Exit returns early when the row has no cost object, so the account is loaded here as
    // well; otherwise the lock would not match the stored account.
    if (c.State() == db::dsEdit && plano_contas_unificado == 1)
        verifica_conta_contabil(c.FieldByName("CODIGO_EMPENHO").Value());
    L_Empenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
    // With the unified chart the commitment code is the account itself, so a separate account
    // label would add nothing.
    L_Conta_Contabil->SetVisible(plano_contas_unificado != 1);
    db::TQuery p;
    p.SetDatabaseName("Data_Base");
    p.SQL().SetText(
        "SELECT /*PRG #6101*/ C.VALOR_N FROM KORVA_FIS.PARAMETRO_CONTABIL C "
        "WHERE C.NOME = 'p$_visualiza_historico_titulo_pagar'");
    p.Open();
    // The history panel appears only when the parameter exists, is not null and equals 1; in every
    // other case it stays hidden.
    Panelhistorico->SetVisible(!p.IsEmpty() && !p.Fields()[0].IsNull() && p.Fields()[0].AsFloat() == 1);
    // Copied from the page once, on showing; typing a value in this form does not change these two
    // labels.
    L_Distribuido->SetCaption(Pagina->L_Distribuido->Caption());
    L_ADistribuir->SetCaption(Pagina->L_ADistribuir->Caption());
}

// In the utiliza_devolucao mode the base FormClose is skipped, so the question about unsaved
// changes is asked here, and a yes posts and applies the row. Otherwise the base class handles
// closing. Both paths then end in AbreTotal, so the page recalculates its totals even when nothing
// was saved.
void TF_Titulo_Pagar_Detalhe_Custo::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    db::TQuery& c = Custo();
    const bool devolucao = Pagina->Editor.Lista && Pagina->Editor.Lista->utiliza_devolucao == 1;
    if (devolucao) {
        if ((c.UpdatesPending() || RegistroAlterado(&c)) &&
            ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::TMsgDlgType::mtConfirmation,
                           ui::mbYesNo) == ui::mrYes) {
            // Post moves the row from the edit buffer into the cached updates, which is what
            // ApplyUpdates sends; without it the last typed values would be left behind.
            if (Editando(c)) c.Post();
            c.ApplyUpdates();
        }
    } else {
        TF_DetailGrid2::FormClose(Sender, Action);
    }
    Pagina->AbreTotal();
}

void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick(ui::TObject* Sender) {
    // Checked before either way of saving, since a cost row needs a commitment. Abort leaves the
    // handler with the form still open and the focus back on the edit.
    if (rtl::Trim(DBEdit3->Text()).empty()) {
        ui::MessageDlg("Cadastre um empenho válido!", ui::TMsgDlgType::mtInformation, ui::mbOK);
        Foca(DBEdit3);
        rtl::Abort();
    }
    const bool devolucao = Pagina->Editor.Lista && Pagina->Editor.Lista->utiliza_devolucao == 1;
    if (!devolucao) {
        TF_DetailGrid2::B_GravaClick(Sender);
        return;
    }
    db::TQuery& c = Custo();
    try {
        if (Editando(c)) c.Post();
        c.ApplyUpdates();
    } catch (...) {
        // When the post or the apply fails, the row goes back to edit state so the user can
        // correct it, and the error travels on to be shown. Close is not reached in that case.
        forms::PoeEmEdicao(c);
        throw;
    }
    Close();
}

// Checks the commitment and fills its description. A disabled or empty edit is passed over, so the
// user can leave it blank for now; B_GravaClick is what refuses an empty commitment.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit(ui::TObject*) {
    if (!DBEdit3->Enabled() || rtl::Trim(DBEdit3->Text()).empty()) return;
    db::TQuery& c = Custo();
    const Variant empenho = c.FieldByName("CODIGO_EMPENHO").Value();
    const Variant empresa = Titulo().FieldByName("CODIGO_EMPRESA").Value();
    bool achou;
    if (plano_contas_unificado == 1) {
        // Loads the account and sets or locks the cost object before the code itself is validated.
        verifica_conta_contabil(empenho);
        achou = ContaValida(empenho, empresa);
    } else {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        // Without the unified chart the commitment must be linked in EMPENHO_CONTA, for the
        // title's company, to at least one cost object this user may use. A commitment that exists
        // but has only other users' objects is refused, which is why the message speaks of
        // permission.
        q.SQL().SetText(std::string(
            "SELECT /*PRG #4046*/ E.CODIGO_EMPENHO FROM KORVA_GER.EMPENHO E\n"
            "  JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
            " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
            "   AND G.TIPO IN ('D', 'I') AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC\n"
            "        WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
            "          AND EC.CODIGO_OBJETO_CUSTO IN (") + ObjetosUsuario + "))");
        Poe(q, "CODIGO_EMPENHO", empenho);
        Poe(q, "CODIGO_EMPRESA", empresa);
        q.Open();
        achou = !q.IsEmpty();
    }
    if (!achou) {
        ui::MessageDlg(plano_contas_unificado == 1
                           ? "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
                             "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!"
                           : "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
                             "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        Foca(DBEdit3);
        // Abort raises, so the description below is not written for a refused code, and
        // b_empenhoClick, which calls this handler directly, stops as well.
        rtl::Abort();
    }
    const Variant descricao = BuscaValorCampo("KORVA_GER.Empenho", "DESCRICAO", "CODIGO_EMPENHO", "", empenho);
    // Only the unified path has put the row in edit state by now, through verifica_conta_contabil,
    // so the state is tested again.
    if (!Editando(c)) c.Edit();
    c.FieldByName("DESCRICAO_EMPENHO")
        .SetValue(Variant("(" + rtl::Trim(empenho.AsString()) + ") " +
                          rtl::Trim(descricao.IsNull() ? std::string() : descricao.AsString())));
}

// Shows the account that PROCURA_CONTA_EMPENHO gives for the row's commitment, company and cost
// object. With SoEmpenhoConta the three must also be linked in EMPENHO_CONTA; DBEdit2Exit asks for
// this when it skips its own check. No account leaves the label blank.
void TF_Titulo_Pagar_Detalhe_Custo::MostraContaContabil(bool SoEmpenhoConta) {
    db::TQuery& c = Custo();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        std::string("SELECT CC.CONTA || ' - ' || CC.DESCRICAO CONTA FROM KORVA_FIS.CONTA_CONTABIL CC\n"
                    " WHERE CC.CONTA = KORVA_FIN.PROCURA_CONTA_EMPENHO(:CODIGO_EMPENHO, :CODIGO_EMPRESA, :OBJETO)") +
        (SoEmpenhoConta ? "\n   AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = "
                          ":CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND EC.CODIGO_OBJETO_CUSTO = :OBJETO)"
                        : ""));
    Poe(q, "CODIGO_EMPENHO", c.FieldByName("CODIGO_EMPENHO").Value());
    Poe(q, "CODIGO_EMPRESA", Titulo().FieldByName("CODIGO_EMPRESA").Value());
    Poe(q, "OBJETO", c.FieldByName("CODIGO_OBJETO_CUSTO").Value());
    q.Open();
    L_Conta_Contabil->SetCaption(q.IsEmpty() || q.Fields()[0].IsNull() ? std::string() : q.Fields()[0].AsString());
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit(ui::TObject*) {
    db::TQuery& c = Custo();
    // A disabled edit belongs to a row of ORIGEM 'A', whose object the user cannot change, so it
    // is shown without being checked against the user's permissions.
    if (!DBEdit2->Enabled()) {
        MostraContaContabil(true);
        return;
    }
    if (rtl::Trim(DBEdit2->Text()).empty()) return;
    const Variant empenho = c.FieldByName("CODIGO_EMPENHO").Value();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // Common part for both modes: the object must be active and allowed to this user. The branches
    // below append what ties it to the account or to the commitment.
    std::string sql =
        "SELECT /*PRG #4046*/ O.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO O\n"
        " WHERE O.CODIGO_OBJETO_CUSTO = :OBJETO AND O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (" +
        std::string(ObjetosUsuario) + ")";
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(empenho);
        // The object is compared with the account's list only when there are several. With a count
        // of 0 the account names no objects, so permission and the active flag decide alone.
        if (ObjetosDaConta() > 1)
            sql += "\n   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X JOIN KORVA_FIS.CONTA_CONTABIL CC\n"
                   "        ON CC.CODIGO_CONTA_CONTABIL = X.CODIGO_CONTA_CONTABIL WHERE X.CODIGO_OBJETO_CUSTO = "
                   "O.CODIGO_OBJETO_CUSTO\n"
                   "        AND X.CODIGO_CONTA_CONTABIL = :CONTA AND CC.CONTA = :CODIGO_EMPENHO)";
    } else {
        sql += "\n   AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = "
               "O.CODIGO_OBJETO_CUSTO\n"
               "        AND EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)";
    }
    q.SQL().SetText(sql);
    // Read after verifica_conta_contabil, which may just have written another object to the row,
    // so the check covers the value that will be stored.
    Poe(q, "OBJETO", c.FieldByName("CODIGO_OBJETO_CUSTO").Value());
    // These conditions mirror the ones that built the text: a parameter may be bound only when its
    // clause was appended. Change the two together.
    if (plano_contas_unificado == 1 && ObjetosDaConta() > 1) {
        Poe(q, "CONTA", Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL").Value());
        Poe(q, "CODIGO_EMPENHO", empenho);
    } else if (plano_contas_unificado != 1) {
        Poe(q, "CODIGO_EMPENHO", empenho);
        Poe(q, "CODIGO_EMPRESA", Titulo().FieldByName("CODIGO_EMPRESA").Value());
    }
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg(plano_contas_unificado == 1
                           ? "Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode "
                             "não estar ativo ou não pertencer a esta conta contábil! Verifique no cadastro de Conta "
                             "Contábil!"
                           : "Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode "
                             "não estar ativo ou não pertencer a este empenho! Verifique no cadastro de empenho!",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        Foca(DBEdit2);
        rtl::Abort();
    }
    if (!Editando(c)) c.Edit();
    c.FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(q.Fields()[0].Value());
    MostraContaContabil(false);
}

// Fills the history description and refuses nothing: an empty or unknown code simply clears the
// description, and the focus is free to move on.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit(ui::TObject*) {
    db::TQuery& c = Custo();
    const Variant codigo = c.FieldByName("CODIGO_HISTORICO").Value();
    const Variant descricao = codigo.IsNullOrEmpty()
                                  ? Variant::Null()
                                  : BuscaValorCampo("KORVA_FIS.HISTORICO", "DESCRICAO", "CODIGO_HISTORICO", "", codigo);
    if (!Editando(c)) c.Edit();
    if (descricao.IsNullOrEmpty()) c.FieldByName("DESCRICAO_HISTORICO").Clear();
    else c.FieldByName("DESCRICAO_HISTORICO").SetValue(descricao);
}

// Searches the cost objects this user may use, narrowed to the account's list or to the
// commitment's links. Without a commitment, Numero writes NULL, so the EMPENHO_CONTA form of the
// search lists nothing.
void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick(ui::TObject*) {
    Foca(DBEdit2);
    db::TQuery& c = Custo();
    const Variant empenho = c.FieldByName("CODIGO_EMPENHO").Value();
    std::string sql = "SELECT /*PRG# 4046*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\"\n"
                      "  FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (" +
                      std::string(ObjetosUsuario) + ")";
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(empenho);
        if (ObjetosDaConta() > 1)
            sql += "\n   AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM "
                   "KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X\n"
                   "        JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = X.CODIGO_CONTA_CONTABIL "
                   "WHERE CC.CONTA = " + Numero(empenho) + ")";
    } else {
        sql += "\n   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KORVA_GER.EMPENHO_CONTA EC\n"
               "        WHERE EC.CODIGO_EMPENHO = " + Numero(empenho) + " AND EC.CODIGO_EMPRESA = " +
               Numero(Titulo().FieldByName("CODIGO_EMPRESA").Value()) + ")";
    }
    const Variant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    // A search closed without a choice leaves the cost object as it was.
    if (v.IsNullOrEmpty()) return;
    if (!Editando(c)) c.Edit();
    c.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(v);
    // Writing the field from code does not fire OnExit, so the handler is called by hand to check
    // the object and fill its description and account.
    DBEdit2Exit(DBEdit2);
}

// Both statements repeat the conditions DBEdit3Exit applies in the same mode, with the values
// written as text, so a listed commitment passes the check that follows the choice. Keep the
// search and the check in step.
void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick(ui::TObject*) {
    Foca(DBEdit3);
    db::TQuery& c = Custo();
    const std::string empresa = Numero(Titulo().FieldByName("CODIGO_EMPRESA").Value());
    std::string sql;
    if (plano_contas_unificado == 1) {
        sql = "SELECT /*PRG# 4046*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\"\n"
              "  FROM KORVA_GER.EMPENHO E JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
              "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO\n"
              " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')\n"
              "   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n"
              "   AND (CC.CODIGO_EMPRESA = " + empresa +
              " OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = " +
              empresa + "))";
    } else {
        sql = "SELECT /*PRG# 4046*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código Empenho\"\n"
              "  FROM KORVA_GER.EMPENHO E JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
              " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')\n"
              "   AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO\n"
              "        AND EC.CODIGO_EMPRESA = " + empresa + " AND EC.CODIGO_OBJETO_CUSTO IN (" + ObjetosUsuario + "))";
    }
    const Variant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    if (v.IsNullOrEmpty()) return;
    if (!Editando(c)) c.Edit();
    c.FieldByName("CODIGO_EMPENHO").SetValue(v);
    // Runs the same check as typing the code, which also fills the description and, with the
    // unified chart, settles the cost object.
    DBEdit3Exit(DBEdit3);
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick(ui::TObject*) {
    Foca(DBEdit4);
    const Variant v = F_PesquisaGlobal2->Open(
        " SELECT /*PRG #6101*/ codigo_historico \"Código\", descricao \"Descrição\" FROM korva_fis.historico order by "
        "descricao",
        1, 2, 3, pgWordSearch);
    if (v.IsNullOrEmpty()) return;
    db::TQuery& c = Custo();
    if (!Editando(c)) c.Edit();
    c.FieldByName("CODIGO_HISTORICO").SetValue(v);
    // The row stores the history's id beside its code, so the id is looked up from the chosen
    // code; if none is found it is cleared, and an earlier choice's id does not stay behind.
    const Variant id = BuscaValorCampo("KORVA_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", "", v);
    if (id.IsNullOrEmpty()) c.FieldByName("ID_HISTORICO").Clear();
    else c.FieldByName("ID_HISTORICO").SetValue(id);
    DBEdit4Exit(DBEdit4);
}
