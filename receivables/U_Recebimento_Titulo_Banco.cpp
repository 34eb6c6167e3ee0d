/*
 * Runs the dialog that credits the lines of a receipt to a bank account. The lines stay in the
 * query of F_Recebimento_Titulo; FormShow ties both the grid and the line editor to that source,
 * so an edit in one appears in the other, and the destructor unties them. The account box and its
 * lookup form a separate piece, TCaixaContaCorrente, which knows nothing of this form's seq_conta.
 * Edit3Exit copies the account found into seq_conta, which Edit7Exit and B_OKClick then read, so
 * the account check has to come before both. B_OKClick gathers the entries into one
 * TCreditoBancario and hands it to ConfirmaCreditoBancario.
 */
#include "receivables/U_Recebimento_Titulo_Banco.h"

#include "platform/ui/Layout.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"

TF_Recebimento_Titulo_Banco* F_Recebimento_Titulo_Banco = nullptr;

namespace {

// A null caption leaves the control's caption as created. SetCaption is compiled for each T used
// here, so a new control type needs that method even when no caption is passed.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if (caption) c.SetCaption(caption);
    return c;
}

// Active accounts allowed for the settlement type; of the local company and
// its branches when the configuration says so.
std::string TextoContas(const std::string& condicao, bool empresaLocal) {
    // The bank and agency codes come from the agency record when the account has one, otherwise
    // from the account itself; the LEFT JOINs keep accounts without an agency in the result. The
    // condition is pasted into the statement, so callers pass fixed text and bind the user's value
    // as a parameter. AchaContaCorrente reads the columns by these aliases, and Pesquisa relies on
    // "Conta" being first.
    std::string sql =
        "SELECT C.NUMERO_CONTA \"Conta\", NVL(C.NOME, C.DESCRICAO) \"Nome\", A.NOME \"Agência\", B.NOME \"Banco\",\n"
        "       C.SEQUENCIAL_CONTA_CORRENTE, NVL(A.CODIGO_BANCO, C.CODIGO_BANCO) CODIGO_BANCO,\n"
        "       NVL(A.CODIGO_AGENCIA, C.AGENCIA) CODIGO_AGENCIA\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = NVL(A.CODIGO_BANCO, C.CODIGO_BANCO)\n"
        " WHERE C.ATIVA = 'S' AND " + condicao + "\n"
        "   AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(:tipo_baixa, C.SEQUENCIAL_CONTA_CORRENTE) = 1\n";
    // The subquery finds the companies that list :local as their branch: with a FILIAL row of
    // CODIGO_EMPRESA 1 and CODIGO_EMPRESA_FILIAL 5, :local = 5 admits accounts of companies 5 and
    // 1. The parameter exists only in this variant of the text, so callers read the setting once
    // and use that same value both to build the text and to decide whether to bind :local.
    if (empresaLocal)
        sql += "   AND (C.CODIGO_EMPRESA = :local OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F "
               "WHERE F.CODIGO_EMPRESA_FILIAL = :local))\n";
    return sql;
}

// An unset (null) setting counts as off, and so does a number other than 1.
bool UtilizaEmpresaLocal() {
    const rtl::Variant v = ValorConfiguracao("UTILIZA_EMPRESA_LOCAL");
    return !v.IsNull() && v.AsInteger() == 1;
}

}  // namespace

// Matches the trimmed number exactly and reads only the first row. An empty result covers an
// unknown number as well as an account that is inactive, not permitted for the settlement type or
// outside the admitted companies; the caller cannot tell these apart.
std::optional<TContaCorrenteRecebimento> AchaContaCorrente(const std::string& Numero, int TipoBaixa, int Local) {
    const bool local = UtilizaEmpresaLocal();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(TextoContas("C.NUMERO_CONTA = :numero", local));
    q.ParamByName("numero").SetAsString(rtl::Trim(Numero));
    q.ParamByName("tipo_baixa").SetAsInteger(TipoBaixa);
    if (local) q.ParamByName("local").SetAsInteger(Local);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    TContaCorrenteRecebimento c;
    c.Sequencial = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    c.Nome = q.FieldByName("Nome").AsString();
    c.Banco = q.FieldByName("CODIGO_BANCO").AsString();
    c.NomeBanco = q.FieldByName("Banco").AsString();
    c.Agencia = q.FieldByName("CODIGO_AGENCIA").AsString();
    c.NomeAgencia = q.FieldByName("Agência").AsString();
    return c;
}

// The button goes back through Botao because the struct keeps only the box and the labels. The
// struct holds plain pointers to controls created on Form, so copying it is cheap and it must not
// be used after the form is gone. Saida and Busca are copied into the handlers.
TCaixaContaCorrente TCaixaContaCorrente::Cria(ui::TForm& Form, ui::TSpeedButton*& Botao, std::function<void()> Saida,
                                              std::function<void()> Busca) {
    TCaixaContaCorrente c;
    c.Caixa = &Controle<ui::TEdit>(Form, "Edit3");
    c.Caixa->SetTabStop(true);
    c.Caixa->OnExit = [Saida](ui::TObject*) { Saida(); };
    ui::TSpeedButton* b = &Controle<ui::TSpeedButton>(Form, "b_conta");
    b->OnClick = [Busca](ui::TObject*) { Busca(); };
    c.Caixa->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
        // Without the Enabled() test the key would still open the search when FormShow has locked
        // the account.
        if (k == 114 && b->Enabled()) b->Click();
    };
    Botao = b;
    c.Nome = &Controle<ui::TLabel>(Form, "Label12", "-");
    c.Banco = &Controle<ui::TLabel>(Form, "Label6", "-");
    c.NomeBanco = &Controle<ui::TLabel>(Form, "Label22", "-");
    c.Agencia = &Controle<ui::TLabel>(Form, "Label16", "-");
    c.NomeAgencia = &Controle<ui::TLabel>(Form, "Label11", "-");
    return c;
}

// Needs a live F_Recebimento_Titulo, since the settlement type and company are read from it on
// each call. The labels are written only when an account is found; Mensagem = false makes a failed
// check silent and leaves the focus alone.
std::optional<TContaCorrenteRecebimento> TCaixaContaCorrente::Verifica(bool Mensagem) const {
    const auto conta = AchaContaCorrente(Caixa->Text(), F_Recebimento_Titulo->TipoBaixa(), F_Recebimento_Titulo->LocalDosDialogos());
    if (!conta) {
        if (Mensagem) {
            ui::MessageDlg("Número de Conta Corrente Inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
            if (Caixa->CanFocus()) Caixa->SetFocus();
        }
        return conta;
    }
    Nome->SetCaption(conta->Nome);
    Banco->SetCaption(conta->Banco);
    NomeBanco->SetCaption(conta->NomeBanco);
    Agencia->SetCaption(conta->Agencia);
    NomeAgencia->SetCaption(conta->NomeAgencia);
    return conta;
}

// Borrows the search form shared by the dialogs, so the query is closed and its text, parameters,
// ResultField and WordSearch are set anew before Open. A null result leaves the box as it was.
void TCaixaContaCorrente::Pesquisa() const {
    if (Caixa->CanFocus()) Caixa->SetFocus();
    const bool local = UtilizaEmpresaLocal();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(TextoContas("NVL(C.NOME, C.DESCRICAO) LIKE :WordSearch", local));
    p.Query->ParamByName("tipo_baixa").SetAsInteger(F_Recebimento_Titulo->TipoBaixa());
    if (local) p.Query->ParamByName("local").SetAsInteger(F_Recebimento_Titulo->LocalDosDialogos());
    // ResultField counts columns from 1, so this returns "Conta"; changing the column order in
    // TextoContas would put another value in the box.
    p.ResultField = 1;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    Caixa->SetText(v.AsString());
    Verifica(true);
}

// Controls are created first, then laid out in lines, since the layout calls take references to
// existing controls. The data source is not connected here but in FormShow, when the settlement
// type is looked up as well.
TF_Recebimento_Titulo_Banco::TF_Recebimento_Titulo_Banco() {
    SetCaption("Recebimento Título");
    DBGrid1 = &Controle<ui::TDBGrid>(*this, "DBGrid1");
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetTabStop(true);
    DBGrid1->AddColumn("CODIGO_ESPECIE", "Espécie");
    DBGrid1->AddColumn("NUMERO_TITULO", "Título");
    DBGrid1->AddColumn("VALOR_BRUTO", "Bruto");
    DBGrid1->AddColumn("ACRESCIMOS", "Acréscimos");
    DBGrid1->AddColumn("DESCONTOS", "Descontos");
    DBGrid1->AddColumn("VALOR_LIQUIDO", "Líquido");
    DBGrid1->OnDblClick = [this](ui::TObject*) { b_modificaClick(); };
    b_modifica = &Controle<ui::TSpeedButton>(*this, "b_modifica", "Modifica");
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui = &Controle<ui::TSpeedButton>(*this, "b_exclui", "Exclui");
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    // The menu items receive their buttons by reference, so both buttons have to exist before this
    // point.
    Modifica1 = &forms::AddButtonItem(*this, *PopupMenu1, "Modifica1", "&Modifica", ui::ShortCut(ui::VK_RETURN, 0),
                                      *b_modifica);
    Exclui1 = &forms::AddButtonItem(*this, *PopupMenu1, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl),
                                    *b_exclui);
    DBGrid1->SetPopupMenu(PopupMenu1);
    Conta = TCaixaContaCorrente::Cria(*this, b_conta, [this] { Edit3Exit(); }, [this] { b_contaClick(); });
    // These members are second names for the controls held in Conta; both point to the same
    // objects.
    Edit3 = Conta.Caixa;
    Label12 = Conta.Nome;
    Label6 = Conta.Banco;
    Label22 = Conta.NomeBanco;
    Label16 = Conta.Agencia;
    Label11 = Conta.NomeAgencia;
    Edit5 = &Controle<ui::TEdit>(*this, "Edit5");
    Edit5->OnExit = [this](ui::TObject*) { Edit5Exit(); };
    b_historico = &Controle<ui::TSpeedButton>(*this, "b_historico");
    b_historico->OnClick = [this](ui::TObject*) { b_historicoClick(); };
    Edit5->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114 && b_historico->Enabled()) b_historico->Click();
    };
    Label13 = &Controle<ui::TLabel>(*this, "Label13", "-");
    Edit6 = &Controle<ui::TEdit>(*this, "Edit6");
    b_especie = &Controle<ui::TSpeedButton>(*this, "b_especie");
    b_especie->OnClick = [this](ui::TObject*) { b_especieClick(); };
    Edit6->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114 && b_especie->Enabled()) b_especie->Click();
    };
    DateEdit1 = &Controle<ui::TDateEdit>(*this, "DateEdit1");
    Edit7 = &Controle<ui::TEdit>(*this, "Edit7");
    Edit7->SetText("-");
    Edit7->OnExit = [this](ui::TObject*) { Edit7Exit(); };
    Label9 = &Controle<ui::TLabel>(*this, "Label9");
    Label14 = &Controle<ui::TLabel>(*this, "Label14");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBGrid1, Edit3, Edit5, Edit6, DateEdit1, Edit7})
        c->SetTabStop(true);
    ui::TFormLines linhas(*this, *this);
    linhas.Line().Put(*DBGrid1);
    linhas.Line().Put(*b_modifica).Put(*b_exclui).Caption("Total", *Label9, {Label14});
    linhas.Line().Field("Conta Corrente", *Edit3, {b_conta, Label12});
    linhas.Line().Caption("Banco", *Label6, {Label22}).Caption("Agência", *Label16, {Label11});
    linhas.Line().Field("Histórico", *Edit5, {b_historico, Label13}).Field("Espécie", *Edit6, {b_especie});
    linhas.Line().Field("Data", *DateEdit1).Field("Documento", *Edit7);
    OnShow = [this](ui::TObject*) { FormShow(); };
    // The confirmation is its own transaction (or the caller's, which is not
    // ours to end): closing rolls nothing back.
    // the line editor is the dialog's own, reused for every line
    Detalhe = &ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(*this, "F_Recebimento_Titulo_Banco_Detalhe");
    // Other code reaches the line editor through this global, so it follows the most recently
    // created dialog.
    F_Recebimento_Titulo_Banco_Detalhe = Detalhe;
}

// The data source belongs to the receipt screen, not to this form, so the grid and the line editor
// let go of it here, while the controls still exist: the destructor body runs before the base
// class is torn down.
TF_Recebimento_Titulo_Banco::~TF_Recebimento_Titulo_Banco() {
    DBGrid1->SetDataSource(nullptr);
    Detalhe->Liga(nullptr);
    // The comparison keeps a pointer that a newer dialog has set in the meantime.
    if (F_Recebimento_Titulo_Banco_Detalhe == Detalhe) F_Recebimento_Titulo_Banco_Detalhe = nullptr;
}

// The setting is read again on each call by FormShow, Edit7Exit and B_OKClick; null counts as off.
bool TF_Recebimento_Titulo_Banco::DocumentoSequencial() const {
    const rtl::Variant v = ValorConfiguracao("GERA_DOC_SEQUENCIAL_BANCARIO");
    return !v.IsNull() && v.AsInteger() == 1;
}

// Prepares the dialog for the current receipt: connects the lines, proposes a document number and
// loads the default account and history of the settlement type with their locks.
void TF_Recebimento_Titulo_Banco::FormShow() {
    if (F_Recebimento_Titulo) {
        DBGrid1->SetDataSource(F_Recebimento_Titulo->DS_Recebimento_Titulo.get());
        Detalhe->Liga(F_Recebimento_Titulo->DS_Recebimento_Titulo.get());
    }
    // The number taken here serves twice: 1234 is shown as document "1234" and is later passed on
    // by B_OKClick as the movement's key. Format "0" keeps decimals out of the text.
    if (DocumentoSequencial()) {
        seq_movimento_bancario = ProximoSequencial("KORVA_FIN.SQ_MOVIMENTO_BANCARIO");
        Edit7->SetText(rtl::FormatFloat("0", seq_movimento_bancario));
    }
    // An earlier showing may have left b_especie disabled through Edit5Exit. That method decides
    // again below, except when the default history is blank: it then returns early and the enabled
    // state set here stands.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Edit3, Edit6, DateEdit1, b_especie, b_exclui})
        c->SetEnabled(true);
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT C.NUMERO_CONTA, NVL(T.PERMITE_ALTERAR_CONTA, 0) PERMITE_ALTERAR_CONTA, T.CODIGO_HISTORICO_BANCARIO,\n"
        "       NVL(T.PERMITE_ALTERAR_HISTORICO, 0) PERMITE_ALTERAR_HISTORICO\n"
        "  FROM KORVA_FIN.TIPO_BAIXA T LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = "
        "T.SEQUENCIAL_CONTA_CORRENTE\n"
        " WHERE T.CODIGO_TIPO_BAIXA = :tipo");
    q.ParamByName("tipo").SetAsInteger(F_Recebimento_Titulo->TipoBaixa());
    q.Open();
    // A settlement type without a row leaves both fields free, whereas a row whose flag is null is
    // turned into 0 by NVL and locks the field. IsEmpty() is tested first so that no field is read
    // from an empty result.
    const bool alteraConta = q.IsEmpty() || q.FieldByName("PERMITE_ALTERAR_CONTA").AsInteger() != 0;
    const bool alteraHistorico = q.IsEmpty() || q.FieldByName("PERMITE_ALTERAR_HISTORICO").AsInteger() != 0;
    Edit3->SetText(q.IsEmpty() ? "" : q.FieldByName("NUMERO_CONTA").AsString());
    Edit3->SetReadOnly(!alteraConta);
    Edit3->SetColor(alteraConta ? ui::clWindow : ui::clBtnFace);
    b_conta->SetEnabled(alteraConta);
    Edit5->SetText(q.IsEmpty() ? "" : q.FieldByName("CODIGO_HISTORICO_BANCARIO").AsString());
    // Fills the description and species of the default history; false keeps the dialog from
    // opening with an error when the settlement type has none.
    Edit5Exit(false);
    Edit5->SetReadOnly(!alteraHistorico);
    Edit5->SetEnabled(alteraHistorico);
    b_historico->SetEnabled(alteraHistorico);
}

// seq_conta is set only when the number is accepted. B_OKClick runs this again, which also covers
// a default number that the user never entered or left.
bool TF_Recebimento_Titulo_Banco::Edit3Exit(bool Mensagem) {
    const auto conta = Conta.Verifica(Mensagem);
    if (conta) seq_conta = conta->Sequencial;
    return conta.has_value();
}

// Pesquisa has already shown any message and filled the labels, but it cannot set seq_conta; the
// silent second check does that. After a cancelled search it merely checks the number already in
// the box.
void TF_Recebimento_Titulo_Banco::b_contaClick() {
    Conta.Pesquisa();
    Edit3Exit(false);
}

// Checks the history code and lets it govern the species: the history's species replaces what is
// in Edit6, and PERMITE_ALTERAR_ESPECIE decides whether the user may change it. A blank code
// returns early without touching the species; an unknown code clears the description and species,
// locks the species and returns false without a message.
bool TF_Recebimento_Titulo_Banco::Edit5Exit(bool Mensagem) {
    const std::string codigo = rtl::Trim(Edit5->Text());
    if (codigo.empty()) {
        if (Mensagem) ui::MessageDlg("Histórico Inexistente !", ui::TMsgDlgType::mtError, ui::mbOK);
        Label13->SetCaption("-");
        if (Mensagem && Edit5->CanFocus()) Edit5->SetFocus();
        return false;
    }
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, NVL(PERMITE_ALTERAR_ESPECIE, 0) PERMITE_ALTERAR_ESPECIE "
                    "FROM KORVA_FIN.HISTORICO_BANCARIO WHERE CODIGO_HISTORICO_BANCARIO = :codigo");
    // Text that is not a number is looked up as -1 instead of raising an error while the user
    // leaves the box.
    q.ParamByName("codigo").SetAsFloat(rtl::StrToFloatDef(codigo, -1));
    q.Open();
    const bool altera = !q.IsEmpty() && q.FieldByName("PERMITE_ALTERAR_ESPECIE").AsInteger() != 0;
    Label13->SetCaption(q.IsEmpty() ? "" : q.FieldByName("DESCRICAO").AsString());
    Edit6->SetText(q.IsEmpty() ? "" : q.FieldByName("CODIGO_ESPECIE_MOVIMENTO").AsString());
    Edit6->SetReadOnly(!altera);
    b_especie->SetEnabled(altera);
    return !q.IsEmpty();
}

void TF_Recebimento_Titulo_Banco::b_historicoClick() {
    if (Edit5->CanFocus()) Edit5->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText("SELECT DESCRICAO \"Descrição\", CODIGO_HISTORICO_BANCARIO \"Código\" "
                           "FROM KORVA_FIN.HISTORICO_BANCARIO WHERE DESCRICAO LIKE :wordsearch");
    // Column 2 is the code; the description comes first because it is what the user searches by.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    Edit5->SetText(v.AsString());
    Edit5Exit();
}

void TF_Recebimento_Titulo_Banco::b_especieClick() {
    if (Edit6->CanFocus()) Edit6->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText("SELECT CODIGO_ESPECIE_MOVIMENTO \"Espécie\", TIPO \"Tipo\" FROM KORVA_FIN.ESPECIE_MOVIMENTO "
                           "WHERE TIPO = 'C'");
    p.ResultField = 1;
    // This statement has no :wordsearch parameter, so the word search is off and the whole list of
    // type 'C' is offered.
    p.WordSearch = false;
    const rtl::Variant v = p.Open();
    if (!v.IsNull()) Edit6->SetText(v.AsString());
}

// Looks for an existing movement with the same account, document and species, but only in
// sequential mode; otherwise repeated documents are accepted. It compares against seq_conta, not
// the text of Edit3, so Edit3Exit has to have run for the current number.
bool TF_Recebimento_Titulo_Banco::Edit7Exit() {
    if (!DocumentoSequencial()) return true;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_CONTA_CORRENTE = :conta "
                    "AND DOCUMENTO = :documento AND ESPECIE = :especie");
    q.ParamByName("conta").SetAsFloat(seq_conta);
    q.ParamByName("documento").SetAsString(rtl::Trim(Edit7->Text()));
    q.ParamByName("especie").SetAsString(rtl::Trim(Edit6->Text()));
    q.Open();
    if (q.IsEmpty()) return true;
    ui::MessageDlg("ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    if (Edit7->CanFocus()) Edit7->SetFocus();
    return false;
}

// The total is worked out afresh from the lines rather than adjusted by the difference, so it is
// right after a change as well as after a deletion.
void TF_Recebimento_Titulo_Banco::Total() {
    Label9->SetCaption(rtl::FormatFloat("#,###,###,##0.00", TotalLiquido(LeLinhas())));
}

// Acts on the current row of the shared query, which is the row selected in the grid. The total is
// refreshed even if the user left the editor without saving.
void TF_Recebimento_Titulo_Banco::b_modificaClick() {
    db::TQuery& q = *F_Recebimento_Titulo->Q_Recebimento_Titulo;
    if (q.IsEmpty()) return;
    Detalhe->AlteraRegistro(q);
    Total();
}

void TF_Recebimento_Titulo_Banco::b_excluiClick() {
    db::TQuery& q = *F_Recebimento_Titulo->Q_Recebimento_Titulo;
    // Enabled() is tested here too, so that a direct call of this public method respects a
    // disabled button.
    if (q.IsEmpty() || !b_exclui->Enabled()) return;
    Detalhe->ExcluiRegistro(q);
    Total();
}

void TF_Recebimento_Titulo_Banco::B_OKClick(ui::TObject* Sender) {
    // The order matters: Edit3Exit refreshes seq_conta, which Edit7Exit then uses in its query.
    // Both report their own error, so nothing more is shown here.
    if (!Edit3Exit() || !Edit7Exit()) return;
    if (rtl::Trim(Edit3->Text()).empty() || rtl::Trim(Edit6->Text()).empty() || DateEdit1->IsEmpty() ||
        rtl::Trim(Edit5->Text()).empty()) {
        ui::MessageDlg("Falta Dados !", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    TCreditoBancario c;
    c.ContaCorrente = seq_conta;
    c.Historico = static_cast<int>(rtl::StrToInt(rtl::Trim(Edit5->Text())));  // a code that is not a number stops here
    c.Especie = Edit6->Text();
    c.Documento = Edit7->Text();
    c.Data = DateEdit1->Date();
    c.DocumentoSequencial = DocumentoSequencial();
    // Outside sequential mode 0 is passed, so that a number left from an earlier showing is not
    // reused.
    c.Movimento = c.DocumentoSequencial ? seq_movimento_bancario : 0;
    // On ERecebimento the dialog stays open with its entries, so the user can correct them and
    // confirm again. Other exceptions pass through to the caller, and the dialog is not closed by
    // this method.
    try {
        ConfirmaCreditoBancario(c);
    } catch (const ERecebimento& e) {
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // Reached only after a successful confirmation: the receipt screen is refreshed first, and the
    // base handler finishes the dialog last.
    if (F_Recebimento_Titulo) F_Recebimento_Titulo->Reativa_Sql(this);
    TFilter::B_OKClick(Sender);
}

void TF_Recebimento_Titulo_Banco::B_CancelaClick(ui::TObject* Sender) {
    TFilter::B_CancelaClick(Sender);
    // Drops line changes still pending in the shared query, so the receipt screen does not keep
    // edits the user gave up; changes already applied are not undone by this.
    if (F_Recebimento_Titulo) F_Recebimento_Titulo->Q_Recebimento_Titulo->CancelUpdates();
}
