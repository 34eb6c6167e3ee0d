/*
 * Opens, closes or partially closes a cashier account and moves money between it and another
 * account, leaving a cashier event and, where authentication is on, a printed slip. Leaving the
 * account field looks the account up, and its state decides which operations are offered; the
 * chosen operation in turn decides whether the transfer fields can be edited. Confirming checks
 * the password on a second connection, then reads the account again inside a transaction that also
 * holds the transfer, the event and the printing. The balance from the last lookup is kept to fill
 * in the amount of a closing.
 */
#include "settlement/U_Liquidacao_Titulo_Caixa.h"

#include <string>

#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "settlement/ImpressoraCaixa.h"
#include "settlement/U_Liquidacao_Titulo.h"

namespace {

using rtl::Variant;
using settlement::Controle;

// These are positions in RadioOperacao and also index the eventos table in B_OKClick, so the
// items, the constants and the table must keep the same order.
constexpr int kAbertura = 0, kTransferencia = 1, kFechamento = 2, kFechamentoParcial = 3;

const char* kContaInvalida = "Número de Conta Corrente Inválido !";

// The key of the user's latest opening of the cashier.
const char* kUltimaAbertura =
    "(SELECT NVL(MAX(A.ID_CAIXA_FINANCEIRA), 0) FROM KORVA_FIN.CAIXA_FINANCEIRA A, KORVA_FIN.CONTA_CORRENTE CA\n"
    "   WHERE A.SEQUENCIAL_CONTA_CORRENTE = CA.SEQUENCIAL_CONTA_CORRENTE AND CA.NUMERO_CONTA = :p_numero_conta\n"
    "     AND A.TIPO = 'A' AND A.USUARIO = USER)";

// Sums the amounts by settlement type for transactions tied to the user's latest opening of the
// account. Codes are padded to two digits, so 7 comes as 07 and sorts before 10 although the order
// is by text.
std::string ResumoTipoBaixa() {
    return std::string(
               "SELECT /*PRG #6025*/ LPAD(TB.CODIGO_TIPO_BAIXA, 2, '0') CODIGO, RPAD(SUBSTR(TB.DESCRICAO, 1, 30), 30) "
               "DESCRICAO,\n       SUM(T.VALOR) VALOR\n"
               "  FROM KORVA_FIN.TRANSACAO_LIQUIDACAO L, KORVA_FIN.TRANSACAO_TIPO_BAIXA T, KORVA_FIN.TIPO_BAIXA TB\n"
               " WHERE T.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO AND TB.CODIGO_TIPO_BAIXA = "
               "T.CODIGO_TIPO_BAIXA\n   AND L.ID_CAIXA_ABERTURA = ") +
           kUltimaAbertura + "\n GROUP BY TB.CODIGO_TIPO_BAIXA, TB.DESCRICAO\n ORDER BY 1";
}

// Transfers are matched to the cashier's events by account, day and amount, as the query uses no
// direct key between them. The event must be later than the latest opening, on the same day as it,
// and its printed text must contain TRANSF, which comes from the transfer title written in
// B_OKClick; changing that title would empty this summary. EXISTS keeps a transfer from being
// summed twice when several events match. The account is taken as the origin only.
std::string ResumoTransferencia() {
    return std::string(
               "SELECT /*PRG #6025*/ RPAD(SUBSTR(H.DESCRICAO, 1, 30), 30) DESCRICAO, CD.NUMERO_CONTA, SUM(TR.VALOR) "
               "VALOR\n"
               "  FROM KORVA_FIN.TRANSFERENCIA_BANCARIA TR, KORVA_FIN.CONTA_CORRENTE CO, KORVA_FIN.CONTA_CORRENTE CD,\n"
               "       KORVA_FIN.HISTORICO_BANCARIO H\n"
               " WHERE CO.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_ORIGEM AND CO.NUMERO_CONTA = :p_numero_conta\n"
               "   AND CD.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_DESTINO\n"
               "   AND H.CODIGO_HISTORICO_BANCARIO = TR.CODIGO_HISTORICO_BANCARIO\n"
               "   AND EXISTS (SELECT 1 FROM KORVA_FIN.CAIXA_FINANCEIRA X WHERE X.SEQUENCIAL_CONTA_CORRENTE = "
               "CO.SEQUENCIAL_CONTA_CORRENTE\n"
               "                 AND TRUNC(X.DATA) = TR.DATA AND X.VALOR = TR.VALOR AND X.TIPO <> 'F'\n"
               "                 AND X.LINHA_IMPRESSA LIKE '%TRANSF%' AND X.ID_CAIXA_FINANCEIRA > ") +
           kUltimaAbertura +
           "\n                 AND TRUNC(X.DATA) = (SELECT TRUNC(Y.DATA) FROM KORVA_FIN.CAIXA_FINANCEIRA Y "
           "WHERE Y.ID_CAIXA_FINANCEIRA = " +
           kUltimaAbertura + "))\n GROUP BY H.DESCRICAO, CD.NUMERO_CONTA\n ORDER BY 1, 2";
}

// The company-group condition of accounts when the local company restricts them.
const char* kGrupoEmpresa =
    "\n   AND (C.CODIGO_EMPRESA = :local OR C.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.FILIAL WHERE "
    "CODIGO_EMPRESA_FILIAL = :local))";

// Edits become read-only and grey instead of disabled, while other controls are disabled. Only
// direct children of the group are reached; the account and history captions belong to the form
// and are not touched.
void Campos(ui::TWinControl& grupo, bool ligado) {
    for (int i = 0; i < grupo.ControlCount(); ++i) {
        ui::TControl* c = grupo.Controls(i);
        if (auto* e = dynamic_cast<ui::TEdit*>(c)) {
            e->SetReadOnly(!ligado);
            e->SetColor(ligado ? ui::clWindow : ui::clBtnFace);
        } else {
            c->SetEnabled(ligado);
        }
    }
}

}  // namespace

TF_Liquidacao_Titulo_Caixa::TF_Liquidacao_Titulo_Caixa() {
    SetCaption("Abertura / Fechamento de Caixa");
    Controle<ui::TLabel>(*this, this, "Label1", "Caixa Recebedor");
    edCaixaRecebedor = &Controle<ui::TEdit>(*this, this, "edCaixaRecebedor");
    b_caixa = &Controle<ui::TSpeedButton>(*this, this, "b_caixa");
    L_Caixa = &Controle<ui::TLabel>(*this, this, "L_Caixa", "");
    L_Saldo = &Controle<ui::TPanel>(*this, this, "L_Saldo", "0,00");
    RadioOperacao = &Controle<ui::TRadioGroup>(*this, this, "RadioOperacao", "Operação");
    // The order must follow the constants above, since the item index is used as the operation.
    for (const char* i : {"Abertura", "Transferência", "Fechamento", "Fechamento Parcial"})
        RadioOperacao->Items().Add(i);
    Controle<ui::TLabel>(*this, this, "Label2", "Senha");
    Senha = &Controle<ui::TEdit>(*this, this, "Senha");
    Senha->SetPasswordChar('*');
    cbTransferir = &Controle<ui::TCheckBox>(*this, this, "cbTransferir", "Transferência Automática");
    GroupBox1 = &Controle<ui::TGroupBox>(*this, this, "GroupBox1", "Transferência");
    RadioEnviarReceber = &Controle<ui::TRadioGroup>(*this, GroupBox1, "RadioEnviarReceber");
    RadioEnviarReceber->Items().Add("Enviar");
    RadioEnviarReceber->Items().Add("Receber");
    // Sending is the default. The index matters later: 1 makes the event a "+" and is also passed
    // to the transfer procedure as its type.
    RadioEnviarReceber->SetItemIndex(0);
    edConta = &Controle<ui::TEdit>(*this, GroupBox1, "edConta");
    b_conta = &Controle<ui::TSpeedButton>(*this, GroupBox1, "b_conta");
    L_Conta = &Controle<ui::TLabel>(*this, this, "L_Conta", "");
    edHistorico = &Controle<ui::TEdit>(*this, GroupBox1, "edHistorico");
    b_historico = &Controle<ui::TSpeedButton>(*this, GroupBox1, "b_historico");
    L_Historico = &Controle<ui::TLabel>(*this, this, "L_Historico", "");
    edDocumento = &Controle<ui::TEdit>(*this, GroupBox1, "edDocumento");
    edComplemento = &Controle<ui::TEdit>(*this, GroupBox1, "edComplemento");
    edComplemento->SetMaxLength(40);
    edValor = &Controle<ui::TEdit>(*this, GroupBox1, "edValor");
    SpeedButton1 = &Controle<ui::TSpeedButton>(*this, this, "SpeedButton1", "Espaço");
    // A connection of its own, used to try the typed password without disturbing the main session.
    // Its parameters are filled in by SenhaValida.
    Database_Login = std::make_unique<db::TDatabase>();
    Database_Login->SetDatabaseName("Database_Login");

    edCaixaRecebedor->OnExit = [this](ui::TObject*) { edCaixaRecebedorExit(); };
    edCaixaRecebedor->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114 && b_caixa->Enabled()) b_caixaClick();
    };
    b_caixa->OnClick = [this](ui::TObject*) { b_caixaClick(); };
    RadioOperacao->OnClick = [this](ui::TObject*) { RadioOperacaoClick(); };
    cbTransferir->OnClick = [this](ui::TObject*) { cbTransferirClick(); };
    b_conta->OnClick = [this](ui::TObject*) { b_contaClick(); };
    edConta->OnExit = [this](ui::TObject*) { edContaExit(); };
    edConta->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_contaClick();
    };
    b_historico->OnClick = [this](ui::TObject*) { b_historicoClick(); };
    edHistorico->OnExit = [this](ui::TObject*) { edHistoricoExit(); };
    edHistorico->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_historicoClick();
    };
    SpeedButton1->OnClick = [this](ui::TObject*) { SpeedButton1Click(); };
    OnShow = [this](ui::TObject*) { FormShow(); };
}

TF_Liquidacao_Titulo_Caixa::~TF_Liquidacao_Titulo_Caixa() = default;

// Gives 0 while the settlement screen does not exist.
int TF_Liquidacao_Titulo_Caixa::Local() const { return F_Liquidacao_Titulo ? F_Liquidacao_Titulo->Local() : 0; }

void TF_Liquidacao_Titulo_Caixa::FormShow() {
    utiliza_empresa_local = settlement::Inteiro(ValorConfiguracao("utiliza_empresa_local"));
    autentica_documento_liquidacao = settlement::Inteiro(ValorConfiguracao("autentica_documento_liquidacao")) == 1;
    v_ramo_atividade = RamoAtividadeEmpresa(Local());
    // For this line of business, authentication also needs a matching printer. The literal has the
    // 8 characters to which the stored name is cut, so longer printer names beginning with it
    // match too; the comparison is case-sensitive.
    if (autentica_documento_liquidacao && v_ramo_atividade == "ESCO")
        autentica_documento_liquidacao = F_Liquidacao_Titulo && F_Liquidacao_Titulo->v_impressora_padrao == "bematech";
    // Proposes the account of the current database user's latest opening or closing. Without one,
    // "0" is put in the field and goes through the same check as a typed number.
    auto q = settlement::Consulta(
        "SELECT C.NUMERO_CONTA FROM KORVA_FIN.CAIXA_FINANCEIRA F, KORVA_FIN.CONTA_CORRENTE C\n"
        " WHERE C.SEQUENCIAL_CONTA_CORRENTE = F.SEQUENCIAL_CONTA_CORRENTE AND F.TIPO IN ('A', 'F') AND F.USUARIO = USER\n"
        " ORDER BY F.ID_CAIXA_FINANCEIRA DESC");
    edCaixaRecebedor->SetText(q->IsEmpty() ? "0" : rtl::Trim(q->Fields()[0].AsString()));
    RadioOperacao->SetItemIndex(kAbertura);
    try {
        edCaixaRecebedorExit();
    } catch (const rtl::EAbort&) {
        // the refusal was shown; the screen stays for another account
    }
    // Brings the transfer box and fields in line with the operation that the account check has
    // left selected, and does so after a refusal as well.
    RadioOperacaoClick();
}

// Runs a new query on every call, so situation, balance and last number are current; B_OKClick
// relies on this by calling it again inside its transaction. Null means that the number is unknown
// or inactive, that the user has no permitted receiving type for the account, or that the company
// restriction excludes it.
std::unique_ptr<db::TQuery> TF_Liquidacao_Titulo_Caixa::Caixa() {
    std::string sql =
        "SELECT /*PRG #6025*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.NOME,\n"
        "       KORVA_FIN.PKG_CAIXA_FINANCEIRA.SITUACAO(C.SEQUENCIAL_CONTA_CORRENTE) SITUACAO,\n"
        "       KORVA_FIN.PKG_CAIXA_FINANCEIRA.SALDO(C.SEQUENCIAL_CONTA_CORRENTE) SALDO,\n"
        "       KORVA_FIN.PKG_CAIXA_FINANCEIRA.ULTIMO_SEQUENCIAL(C.SEQUENCIAL_CONTA_CORRENTE) ULTIMO_SEQUENCIAL\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        " WHERE C.NUMERO_CONTA = :numero_conta AND C.ATIVA = 'S'\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.TIPO_BAIXA TB WHERE TB.RECEBER = 1\n"
        "               AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(TB.CODIGO_TIPO_BAIXA) = 1\n"
        "               AND KORVA_FIN.PKG_TIPO_BAIXA.permissao_conta_corrente(TB.CODIGO_TIPO_BAIXA, "
        "C.SEQUENCIAL_CONTA_CORRENTE) = 1)";
    if (utiliza_empresa_local == 1) sql += kGrupoEmpresa;
    auto q = settlement::Query("Q_Caixa", sql);
    q->ParamByName("numero_conta").SetAsString(rtl::Trim(edCaixaRecebedor->Text()));
    // The parameter exists only when the company condition was added, so it is looked up instead
    // of assumed.
    if (db::TParam* p = q->Params().FindParam("local")) p->SetAsInteger(Local());
    q->Open();
    if (q->IsEmpty()) return nullptr;
    return q;
}

// A refused account disables OK, clears name and balance, shows the message and ends in Abort,
// which raises a silent exception. Callers therefore stop there, and FormShow has to catch it to
// keep the screen open.
void TF_Liquidacao_Titulo_Caixa::edCaixaRecebedorExit() {
    auto q = Caixa();
    if (!q) {
        B_OK->SetEnabled(false);
        L_Caixa->SetCaption("");
        v_saldo = 0;
        L_Saldo->SetCaption(rtl::FormatFloat(",0.00;-,0.00;,0.00", 0));
        for (int i : {kAbertura, kTransferencia, kFechamento}) RadioOperacao->SetItemEnabled(i, false);
        ui::MessageDlg(kContaInvalida, ui::TMsgDlgType::mtError, ui::mbOK);
        if (edCaixaRecebedor->CanFocus()) edCaixaRecebedor->SetFocus();
        rtl::Abort();
    }
    B_OK->SetEnabled(true);
    L_Caixa->SetCaption(q->FieldByName("NOME").AsString());
    // Kept for cbTransferirClick, which offers it as the amount of a closing.
    v_saldo = q->FieldByName("SALDO").AsFloat();
    L_Saldo->SetCaption(rtl::FormatFloat(",0.00;-,0.00;,0.00", v_saldo));
    // An open cashier allows everything but opening, and a closed one allows only opening. A
    // selection that no longer fits is moved: with a closed account, index 2 becomes 0; with an
    // open one, index 0 becomes 1.
    const bool aberto = q->FieldByName("SITUACAO").AsString() == "A";
    RadioOperacao->SetItemEnabled(kAbertura, !aberto);
    for (int i : {kTransferencia, kFechamento, kFechamentoParcial}) RadioOperacao->SetItemEnabled(i, aberto);
    if (!aberto && RadioOperacao->ItemIndex() != kAbertura) RadioOperacao->SetItemIndex(kAbertura);
    if (aberto && RadioOperacao->ItemIndex() == kAbertura) RadioOperacao->SetItemIndex(kTransferencia);
}

// The conditions repeat those of Caixa, so that an account picked here is also accepted there; a
// change to one belongs in both. The outer joins keep accounts without a bank or agency row in the
// list.
void TF_Liquidacao_Titulo_Caixa::b_caixaClick() {
    std::string sql =
        "SELECT C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", A.NOME \"Agência\", B.NOME \"Banco\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = C.CODIGO_BANCO AND A.CODIGO_AGENCIA = C.AGENCIA\n"
        " WHERE C.ATIVA = 'S' AND C.NOME LIKE :wordsearch\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.TIPO_BAIXA TB WHERE TB.RECEBER = 1\n"
        "               AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(TB.CODIGO_TIPO_BAIXA) = 1\n"
        "               AND KORVA_FIN.PKG_TIPO_BAIXA.permissao_conta_corrente(TB.CODIGO_TIPO_BAIXA, "
        "C.SEQUENCIAL_CONTA_CORRENTE) = 1)";
    if (utiliza_empresa_local == 1) sql += kGrupoEmpresa;
    const Variant v = settlement::Pesquisa(sql, 1, true, {{"local", Variant(Local())}});
    if (v.IsNull()) return;
    edCaixaRecebedor->SetText(v.AsString());
    // Called directly so that the chosen account is checked at once, without waiting for the field
    // to lose focus.
    edCaixaRecebedorExit();
}

void TF_Liquidacao_Titulo_Caixa::RadioOperacaoClick() {
    const int op = RadioOperacao->ItemIndex();
    cbTransferir->SetEnabled(op == kTransferencia || op == kFechamento);
    cbTransferirClick();
}

void TF_Liquidacao_Titulo_Caixa::cbTransferirClick() {
    const int op = RadioOperacao->ItemIndex();
    if (op == kTransferencia && !cbTransferir->Checked()) {
        // A transfer cannot go without its fields, so the box is forced on. Changing it fires
        // OnClick, and that nested run does the rest, which is why this one returns.
        cbTransferir->SetChecked(true);  // runs this handler again
        return;
    }
    // Both conditions count, because a box left checked by a transfer stays checked when opening
    // is chosen and is then merely disabled. B_OKClick uses the same test to decide whether to
    // transfer.
    Campos(*GroupBox1, cbTransferir->Checked() && cbTransferir->Enabled());
    // A closing moves the whole balance, so the amount is fixed. This has to follow Campos, which
    // may just have made the field editable. The format has no thousands separator because
    // B_OKClick parses the text and would read a failed conversion as 0.
    if (op == kFechamento) {
        edValor->SetReadOnly(true);
        edValor->SetText(rtl::FormatFloat("0.00", v_saldo));
    }
}

void TF_Liquidacao_Titulo_Caixa::b_contaClick() {
    const Variant v = settlement::Pesquisa(
        "SELECT C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", C.AGENCIA \"Agência\" FROM KORVA_FIN.CONTA_CORRENTE C\n"
        " WHERE C.CODIGO_EMPRESA = :local AND C.NOME LIKE :wordsearch",
        1, true, {{"local", Variant(Local())}});
    if (v.IsNull()) return;
    edConta->SetText(v.AsString());
    edContaExit();
}

// Only shows the name. An unknown account or one of another company blanks the caption and is not
// refused here.
void TF_Liquidacao_Titulo_Caixa::edContaExit() {
    auto q = settlement::Consulta(
        "SELECT NOME FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = :numero AND CODIGO_EMPRESA = :local",
        {{"numero", Variant(rtl::Trim(edConta->Text()))}, {"local", Variant(Local())}});
    L_Conta->SetCaption(q->IsEmpty() ? "" : q->Fields()[0].AsString());
}

// The key is the second column, while the search shows and filters by the description in the
// first. Only histories marked for transfers are listed.
void TF_Liquidacao_Titulo_Caixa::b_historicoClick() {
    const Variant v = settlement::Pesquisa(
        "SELECT DESCRICAO \"Histórico\", CODIGO_HISTORICO_BANCARIO \"Código\" FROM KORVA_FIN.HISTORICO_BANCARIO\n"
        " WHERE TRANSFERENCIA = 1 AND DESCRICAO LIKE :wordsearch",
        2, true);
    if (v.IsNull()) return;
    edHistorico->SetText(v.AsString());
    edHistoricoExit();
}

void TF_Liquidacao_Titulo_Caixa::edHistoricoExit() {
    // Text that is not a number becomes code 0, and the caption stays blank unless such a history
    // exists.
    const double codigo = rtl::StrToFloatDef(rtl::Trim(edHistorico->Text()), 0);
    auto q = settlement::Consulta(
        "SELECT DESCRICAO FROM KORVA_FIN.HISTORICO_BANCARIO WHERE CODIGO_HISTORICO_BANCARIO = :c AND TRANSFERENCIA = 1",
        {{"c", Variant(codigo)}});
    L_Historico->SetCaption(q->IsEmpty() ? "" : q->Fields()[0].AsString());
}

// Does nothing unless documents are authenticated.
void TF_Liquidacao_Titulo_Caixa::SpeedButton1Click() {
    if (!autentica_documento_liquidacao) return;
    settlement::TImpressoraCaixa impressora;
    impressora.AbreOuAvisa();
    impressora.Reinicia();
    impressora.Escreve("\x1BP" + Centraliza("#", 40) + "\n");
    impressora.Fecha();
}

// Tries to log in with the main connection's parameters and the typed password. Any failure to
// open counts as a wrong password, a lost connection included.
bool TF_Liquidacao_Titulo_Caixa::SenhaValida() {
    db::TDatabase& principal = *db::TDatabase::Find("Data_Base");
    db::TDatabase& login = *Database_Login;
    login.Close();
    login.Params().SetText(principal.Params().Text());
    login.Params().SetValue("PASSWORD", Senha->Text());
    try {
        login.Open();
    } catch (const std::exception&) {
        // a refused login reads as a wrong password; its text may echo what was typed
    }
    // the typed password is never kept
    login.Params().SetValue("PASSWORD", "");
    // Read before Close, which would make it false in every case.
    const bool aberta = login.Connected();
    login.Close();
    return aberta;
}

void TF_Liquidacao_Titulo_Caixa::B_OKClick(ui::TObject* Sender) {
    // 1
    if (!SenhaValida()) {
        ui::MessageDlg("Senha inválida !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Senha->CanFocus()) Senha->SetFocus();
        rtl::Abort();
    }
    // 2
    if (!Caixa()) {
        ui::MessageDlg(kContaInvalida, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    const int op = RadioOperacao->ItemIndex();
    // The same test that made the fields editable, so a transfer is posted only when the user
    // could see them active.
    const bool transfere = cbTransferir->Checked() && cbTransferir->Enabled();
    const double digitado = rtl::StrToFloatDef(rtl::Trim(edValor->Text()), 0);
    // the printer is reset before anything is stored, so a missing printer stores nothing
    settlement::TImpressoraCaixa impressora;
    if (autentica_documento_liquidacao) {
        impressora.AbreOuAvisa();
        impressora.Reinicia();
        impressora.Fecha();
    }
    settlement::EsperaImpressoraCaixa();
    // the transfer and the cashier's row stand or fall together, after the print
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    // Begins after the password and account messages, so no transaction stays open while those
    // dialogs wait for the user.
    banco.StartTransaction();
    try {
        // the balance and the last number read again under the write lock, so no
        // other workstation's event comes between them and this one
        auto caixa = Caixa();
        // The account may have been deactivated or lost its permission since the check above, so
        // it is tested again.
        if (!caixa) throw rtl::Exception(kContaInvalida);
        const Variant conta = caixa->FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value();
        const std::string numero = rtl::Trim(caixa->FieldByName("NUMERO_CONTA").AsString());
        const double saldo = caixa->FieldByName("SALDO").AsFloat();
        const int64_t ultimo = static_cast<int64_t>(caixa->FieldByName("ULTIMO_SEQUENCIAL").AsFloat());
        // 7
        struct Evento {
            const char* tipo;
            double valor;
            const char* titulo;
        };
        // Indexed by the operation, so op must be between 0 and 3. A transfer keeps its direction
        // in the type: sending 150 gives "-" with 150 and receiving gives "+" with 150. Both
        // closings take the balance just read, not the amount on screen.
        const Evento eventos[] = {{"A", 0, "**** ABERTURA LOCAL DE CAIXA ****"},
                                  {RadioEnviarReceber->ItemIndex() == 1 ? "+" : "-", digitado,
                                   "**** TRANSFERENCIA DE CAIXA ****"},
                                  {"F", saldo, "**** FECHAMENTO TOTAL DE CAIXA ****"},
                                  {"P", saldo, "**** FECHAMENTO PARCIAL DE CAIXA ****"}};
        const Evento& ev = eventos[op];
        // The same text is printed and stored, so paper and event agree. The three zeros stand in
        // the places of transaction, client and title, which a cashier event does not have.
        const std::string texto = settlement::SeparadorCaixa() + Centraliza(ev.titulo, 40) + "\n" +
                                  settlement::LinhaCaixa(Local(), 0, ultimo, rtl::DateOf(DataHoraServidor()),
                                                         UsuarioBanco(), 0, 0, ev.valor, ev.tipo[0]) +
                                  std::string(40, '-') + "\n";
        // 3
        if (transfere)
            settlement::Executa(
                "BEGIN\n  KORVA_FIN.PKG_CAIXA_FINANCEIRA.transferencia(:numero_conta_origem, :numero_conta_destino, "
                ":historico, :documento, :complemento, :valor, :tipo);\nEND;",
                {{"numero_conta_origem", Variant(numero)},
                 {"numero_conta_destino", Variant(rtl::Trim(edConta->Text()))},
                 {"historico", Variant(rtl::StrToFloatDef(rtl::Trim(edHistorico->Text()), 0))},
                 {"documento", Variant(edDocumento->Text())},
                 {"complemento", Variant(edComplemento->Text())},
                 {"valor", Variant(digitado)},
                 {"tipo", Variant(RadioEnviarReceber->ItemIndex())}});
        // 8
        const bool semNumero = op == kAbertura || op == kFechamentoParcial;
        // Openings and partial closings are stored with number 0. A transfer or a full closing
        // carries the last number already used and does not claim a new one.
        settlement::InsereCaixaFinanceira(conta, op == kAbertura ? 0 : ev.valor, ev.tipo, texto,
                                          semNumero ? 0 : ultimo);
        // 9
        if (autentica_documento_liquidacao) {
            // Still inside the transaction: an exception raised by the printer undoes the transfer
            // and the event as well.
            impressora.AbreOuAvisa();
            impressora.Escreve(texto);
            impressora.Fecha();
        }
        // 10
        if (autentica_documento_liquidacao && op == kFechamento) {
            // Prints one summary. Without rows it says so and still prints a total of zero.
            auto resumo = [&](const std::string& sql, const char* titulo, int brancos, bool comCodigo) {
                auto q = settlement::Consulta(sql, {{"p_numero_conta", Variant(numero)}});
                int64_t total = 0;
                impressora.AbreOuAvisa();
                impressora.Escreve(settlement::SeparadorCaixa());
                impressora.Escreve(std::string(titulo) + "\n");
                if (q->IsEmpty()) impressora.Escreve("\x1B\x0F   INEXISTENTE\n");
                for (; !q->Eof(); q->Next()) {
                    const double v = q->FieldByName("VALOR").AsFloat();
                    // Added up in whole cents, so that many amounts do not collect rounding
                    // errors: 0.10 and 0.20 are summed as 10 and 20 and printed as 0.30.
                    total += rtl::AmountToCents(v);
                    std::string l = "\x1B\x0F   ";
                    if (comCodigo) l += q->FieldByName("CODIGO").AsString() + " ";
                    // The blanks make the amounts line up. With a code, 3 + 2 + 1 + 30 + 9 gives
                    // 45 columns; without one, 3 + 30 + 12 gives 45 too, as do the word TOTAL and
                    // its 40 blanks.
                    l += AlinhaEsquerdaTrunca(q->FieldByName("DESCRICAO").AsString(), 30) + std::string(brancos, ' ');
                    impressora.Escreve(l + settlement::ValorCaixa(v) + "\n");
                }
                impressora.Escreve("\x1B\x0FTOTAL" + std::string(40, ' ') +
                                   settlement::ValorCaixa(static_cast<double>(total) / 100) + "\n");
                impressora.Escreve(settlement::SeparadorCaixa());
                impressora.Fecha();
            };
            resumo(ResumoTipoBaixa(), "RESUMO POR TIPO DE BAIXA", 9, true);
            // This query selects no CODIGO column, so the code must stay switched off here.
            resumo(ResumoTransferencia(), "RESUMO DE TRANSFERENCIA POR DESTINO", 12, false);
        }
        banco.Commit();
    } catch (...) {
        if (banco.InTransaction()) banco.Rollback();
        // Passing the exception on keeps the base class's OK handling from running after a
        // rollback.
        throw;
    }
    // 4
    TFilter::B_OKClick(Sender);
}
