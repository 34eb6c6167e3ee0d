/*
 * Lets the user find received cheques and adds the picked ones to a payment. The checked radio
 * button sets the mode, which decides the enabled fields and the SQL behind the grid; changing it
 * starts over with an empty list. Leaving a field or a packet from the reader starts a search:
 * keys, numbers and bar codes are probed with a separate query and gathered under key 1, while
 * client and period are bound straight to the list. OK copies the rows with FLAG 1 to key 9 and
 * has the payment dialog reload. Both company codes must be set before the dialog is shown.
 */
#include "payments/U_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/LinhaCMC7.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "platform/devices/ComPort.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

namespace {

// The form keeps the control, so the class holds plain pointers and deletes none of them. A null
// caption leaves the control's caption as it is, while an empty one, as given for Lbl_Cliente,
// blanks it.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if (caption) c.SetCaption(caption);
    return c;
}

void Informa(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtInformation, ui::mbOK); }

std::string Aparado(const ui::TEdit* e) { return rtl::Trim(e->Text()); }

// The usable cheques: not settled, something open, of a company the user may
// see, of the dialog's companies.
std::string TextoCheques(const std::string& flag, const std::string& condicao, bool naEscolha) {
    // One text serves the grid and the probing query, so both agree on what a usable cheque is.
    // Only IN or NOT IN changes with naEscolha. NUMERO IS NOT NULL matters most for NOT IN: a
    // single NULL in the subquery would make that test true for no cheque at all, and the list
    // would stay empty. CODIGO_EMPRESA 0 switches the company filter off, but CODIGO_EMPRESA_LOCAL
    // has no such value and must match.
    return "SELECT /*PRG #0000*/ " + flag +
           " FLAG, C.SEQUENCIAL_CHEQUE_PRE CHAVE, C.CODIGO_BANCO, C.CODIGO_AGENCIA, C.NUMERO_CONTA, C.NUMERO_CHEQUE,\n"
           "       C.VENCIMENTO DATA_VENCIMENTO, C.DATA_BAIXA, C.CODIGO_CLIENTE, C.CODIGO_EMPRESA, C.VALOR,\n"
           "       C.VALOR_BAIXADO, C.CODIGO_TIPO_BAIXA, C.CODIGO_EMPENHO,\n"
           "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) VALOR_ABERTO,\n"
           "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) VALOR_ATUALIZADO\n"
           "  FROM KORVA_FIN.CHEQUE_PRE C\n"
           " WHERE KORVA.PERMISSAO_EMPRESA(C.CODIGO_EMPRESA) = 1\n"
           // key 9 also carries the suppliers' CNPJs as text: only its numbers count
           "   AND C.SEQUENCIAL_CHEQUE_PRE " +
           (naEscolha ? "IN" : "NOT IN") +
           " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO IS NOT NULL)\n"
           "   AND KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) > 0\n"
           "   AND " +
           condicao +
           "\n"
           "   AND (:CODIGO_EMPRESA = 0 OR C.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
           "   AND C.DATA_BAIXA IS NULL\n"
           "   AND C.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA_LOCAL\n"
           " ORDER BY C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO";
}

}  // namespace

std::string LimpaCodigoBarras(const std::string& Texto) { return LimpaCMC7(Texto); }

// Builds the controls, the list and the reader in code and ties their events to the methods below.
// Nothing is opened here: the list stays closed until a search in some mode calls AbreLista.
TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro() {
    SetCaption("Adicionar Cheques");
    rbChave = &Controle<ui::TRadioButton>(*this, "rbChave", "Chave");
    rbNumeroCheque = &Controle<ui::TRadioButton>(*this, "rbNumeroCheque", "Número Cheque");
    rbCliente = &Controle<ui::TRadioButton>(*this, "rbCliente", "Cliente");
    rbPeriodo = &Controle<ui::TRadioButton>(*this, "rbPeriodo", "Período");
    rbCodigoBarras = &Controle<ui::TRadioButton>(*this, "rbCodigoBarras", "Código de Barras");
    // The five buttons share one handler, which needs no sender because ModoAtual reads the mode
    // back from the buttons.
    for (ui::TRadioButton* r : {rbChave, rbNumeroCheque, rbCliente, rbPeriodo, rbCodigoBarras})
        r->OnClick = [this](ui::TObject*) { rbChaveClick(); };
    Edit1 = &Controle<ui::TEdit>(*this, "Edit1");
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    Edt_Banco = &Controle<ui::TEdit>(*this, "Edt_Banco");
    Edt_Agencia = &Controle<ui::TEdit>(*this, "Edt_Agencia");
    Edt_Conta = &Controle<ui::TEdit>(*this, "Edt_Conta");
    Edt_Cheque = &Controle<ui::TEdit>(*this, "Edt_Cheque");
    Edt_Cheque->OnExit = [this](ui::TObject*) { Edt_ChequeExit(); };
    Edt_Cliente = &Controle<ui::TEdit>(*this, "Edt_Cliente");
    Edt_Cliente->OnExit = [this](ui::TObject*) { Edt_ClienteExit(); };
    // F3 in the client field does the same as the button beside it.
    Edt_Cliente->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3) b_clienteClick();
    };
    b_cliente = &Controle<ui::TSpeedButton>(*this, "b_cliente");
    b_cliente->OnClick = [this](ui::TObject*) { b_clienteClick(); };
    Lbl_Cliente = &Controle<ui::TLabel>(*this, "Lbl_Cliente", "");
    Edt_DataInicio = &Controle<ui::TDateEdit>(*this, "Edt_DataInicio");
    Edt_DataFinal = &Controle<ui::TDateEdit>(*this, "Edt_DataFinal");
    Edt_DataFinal->OnExit = [this](ui::TObject*) { Edt_DataFinalExit(); };
    Edit8 = &Controle<ui::TEdit>(*this, "Edit8");
    Edit8->OnExit = [this](ui::TObject*) { Edit8Exit(); };
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{Edit1, Edt_Banco, Edt_Agencia, Edt_Conta, Edt_Cheque,
                                                                      Edt_Cliente, Edt_DataInicio, Edt_DataFinal, Edit8})
        c->SetTabStop(true);

    Q_ChequesTerceiro = pagamento::Consulta("Q_ChequesTerceiro", MontaSQLCheques(mChave));
    // FLAG is a literal in the SELECT, not a column of the table. Cached updates together with the
    // update object let the user change it in memory without any statement going to the database.
    Q_ChequesTerceiro->SetCachedUpdates(true);
    Q_ChequesTerceiro->SetUpdateObject(&semGravacao_);
    // Runs after each opening of the list, so OK is enabled only while there are rows.
    // validarRadiosGroup switches it off again when it closes the list.
    Q_ChequesTerceiro->AfterOpen = [this](db::TDataSet& d) {
        if (db::TField* f = d.FindField("VALOR")) f->SetDisplayFormat("##,###,##0.00");
        B_OK->SetEnabled(!d.IsEmpty());
    };
    DS_ChequesTerceiro = std::make_unique<db::TDataSource>(Q_ChequesTerceiro.get());
    Grid_Cheques = &Controle<ui::TcxGrid>(*this, "Grid_Cheques");
    View_Cheques = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "View_Cheques", Grid_Cheques);
    Grid_Cheques->Levels().Add(*View_Cheques);
    View_Cheques->SetTabStop(true);
    View_ChequesFLAG = &View_Cheques->AddColumn("FLAG", "");
    View_ChequesFLAG->Kind = ui::TColumnKind::ckCheck;
    View_ChequesFLAG->ValueChecked = "1";
    View_ChequesFLAG->ValueUnchecked = "0";
    // Posts the mark as soon as the box is clicked, so it is in the dataset before the user moves
    // to another row or presses OK.
    View_ChequesFLAG->Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_ChequesTerceiro->State() == db::dsEdit) Q_ChequesTerceiro->Post();
    };
    // Every column but FLAG is read-only, which leaves the mark as the one thing the user can
    // change in the grid.
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{{"CHAVE", "Chave"},
                                                                                          {"NUMERO_CHEQUE", "Cheque"},
                                                                                          {"CODIGO_BANCO", "Banco"},
                                                                                          {"CODIGO_AGENCIA", "Agência"},
                                                                                          {"NUMERO_CONTA", "Conta"},
                                                                                          {"DATA_VENCIMENTO", "Vencimento"},
                                                                                          {"VALOR", "Valor"}})
        View_Cheques->AddColumn(campo, titulo).ReadOnly = true;
    View_Cheques->ShowFooter = true;
    View_Cheques->FooterSummaryItems.push_back({"VALOR", ui::TcxSummaryKind::skSum, "#,###,###,##0.00"});
    View_Cheques->SetDataSource(DS_ChequesTerceiro.get());

    SB_Leitor = &forms::AddToolButton(*this, *ToolBar1, "SB_Leitor", "&Leitor", "");
    SB_Leitor->OnClick = [this](ui::TObject*) { SB_LeitorClick(); };
    ComLed1 = &Controle<ui::TLabel>(*this, "ComLed1", "");
    Leitor = std::make_unique<TLeitorChequeCMC7>();
    Leitor->ComDataPacket1.OnPacket = [this](const std::string& p) { ComDataPacket1Packet(p); };
    // Polls the reader every 100 ms, ten times a second. Packets therefore reach
    // ComDataPacket1Packet from a timer event of the form, between other user actions.
    TimerLeitor = &ui::Create<ui::TTimer>(*this, "TimerLeitor");
    TimerLeitor->SetInterval(100);
    TimerLeitor->OnTimer = [this](ui::TObject*) {
        ui::Application().Guard(this, [this] { Leitor->Processa(0); });
    };

    OnShow = [this](ui::TObject*) { FormShow(); };
    OnClose = [this](ui::TObject*, ui::TCloseAction&) { FormClose(); };
}

TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::~TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro() {
    // The data source is a member and is destroyed right after this body, while the view belongs
    // to the form and goes later with the base class. Without this line the view would still point
    // at a destroyed data source.
    View_Cheques->SetDataSource(nullptr);
}

const std::string& TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::ComLed1Hint() const {
    return Leitor->ComLedHint;
}

// Each showing begins in key mode. The fields and the list are reset by an explicit call, so the
// reset does not depend on the radio button firing its click event when it is already checked.
void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::FormShow() {
    rbChave->SetChecked(true);
    validarRadiosGroup();
    // Only the value 1 turns the reader on; the same value is tested again in FormClose to decide
    // whether there is a port to close.
    utiliza_leitor_cheque = pagamento::Inteiro(ValorConfiguracao("utiliza_leitor_cheque"));
    const bool comLeitor = utiliza_leitor_cheque == 1;
    SB_Leitor->SetVisible(comLeitor);
    ComLed1->SetVisible(comLeitor);
    if (comLeitor) {
        try {
            configuraLeitor();
        } catch (const std::exception&) {
            // the dialog works by hand without its reader
        }
    }
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::FormClose() {
    if (utiliza_leitor_cheque == 1) {
        try {
            Leitor->ComPort.Close();
        } catch (const std::exception&) {
            // a port that fails to close is of no further use here
        }
    }
    // Forgets the companies, so the caller has to set them again for the next showing. A leftover
    // 0 would not be neutral: it means every permitted company for codigo_empresa, but matches
    // only a literal 0 for codigo_empresa_local.
    codigo_empresa = 0;
    codigo_empresa_local = 0;
}

TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Modo
TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::ModoAtual() const {
    // Key mode is not tested for: it is the answer when none of the other four buttons is checked,
    // so there is always a valid mode.
    if (rbNumeroCheque->Checked()) return mNumeroCheque;
    if (rbCliente->Checked()) return mCliente;
    if (rbPeriodo->Checked()) return mPeriodo;
    if (rbCodigoBarras->Checked()) return mCodigoBarras;
    return mChave;
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::rbChaveClick() { validarRadiosGroup(); }

// Also empties key 1, where the hits of the previous mode are kept. Otherwise old cheque keys
// would show up again with the first search after a change of mode. The payment's own choice under
// key 9 is not touched.
void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::LimpaCampos() {
    for (ui::TEdit* e : {Edit1, Edt_Banco, Edt_Agencia, Edt_Conta, Edt_Cheque, Edt_Cliente, Edit8}) e->SetText("");
    Edt_DataInicio->SetText("");
    Edt_DataFinal->SetText("");
    Lbl_Cliente->SetCaption("");
    LimpaClausulaIn(1);
}

// Brings the whole dialog in line with the checked mode. The list is closed before its SQL is
// replaced, because each mode has its own parameters: a client code, two dates, or none besides
// the companies.
void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::validarRadiosGroup() {
    LimpaCampos();
    View_ChequesFLAG->Visible = false;
    Q_ChequesTerceiro->Close();
    const Modo modo = ModoAtual();
    struct Campos {
        Modo modo;
        std::vector<ui::TControl*> campos;
    };
    // Lists the input controls of each mode. A control appears under one mode only, since the loop
    // below enables or disables it by comparing that mode with the current one; a second entry
    // would overwrite the result of the first.
    const Campos campos[] = {{mChave, {Edit1}},
                             {mNumeroCheque, {Edt_Banco, Edt_Agencia, Edt_Conta, Edt_Cheque}},
                             {mCliente, {Edt_Cliente, b_cliente}},
                             {mPeriodo, {Edt_DataInicio, Edt_DataFinal}},
                             {mCodigoBarras, {Edit8}}};
    for (const Campos& c : campos)
        for (ui::TControl* w : c.campos) {
            w->SetEnabled(c.modo == modo);
            w->SetColor(c.modo == modo ? ui::clWindow : ui::clBtnFace);
        }
    Q_ChequesTerceiro->SQL().SetText(MontaSQLCheques(modo));
    // The mark is shown only where a search can bring cheques the user did not name one by one. In
    // the other modes the column stays hidden and its value is 1 from the SQL.
    if (modo == mCliente || modo == mPeriodo) View_ChequesFLAG->Visible = true;
    if (modo == mPeriodo) {
        // Starts with a period of one day, today to today, which Edt_DataFinalExit accepts because
        // it refuses only a final date before the initial one.
        Edt_DataInicio->SetDate(rtl::Date());
        Edt_DataFinal->SetDate(rtl::Date());
    }
    // The casts give the branches a common pointer type, as TEdit and TDateEdit are different
    // classes.
    ui::TWinControl* primeiro = modo == mChave          ? static_cast<ui::TWinControl*>(Edit1)
                                : modo == mNumeroCheque ? Edt_Banco
                                : modo == mCliente      ? Edt_Cliente
                                : modo == mPeriodo      ? static_cast<ui::TWinControl*>(Edt_DataInicio)
                                                        : Edit8;
    if (primeiro->CanFocus()) primeiro->SetFocus();
    // The list has just been closed, so there is nothing to confirm until AfterOpen finds rows.
    B_OK->SetEnabled(false);
}

std::string TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::MontaSQLCheques(int Modo) {
    // Client and period lists start unmarked, for the user to tick. In the other modes each cheque
    // was asked for by itself, so it arrives marked and OK takes it without a click.
    const std::string flag = Modo == mCliente || Modo == mPeriodo ? "0" : "1";
    // Key and cheque number share the last condition, because Edt_ChequeExit turns the number into
    // cheque keys before storing them. Bar codes are compared as text, through CARACTER instead of
    // NUMERO.
    const std::string condicao =
        Modo == mCliente   ? "C.CODIGO_CLIENTE = :CODIGO_CLIENTE"
        : Modo == mPeriodo ? "C.VENCIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL"
        : Modo == mCodigoBarras
            ? "C.CODIGO_BARRA IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
            : "C.SEQUENCIAL_CHEQUE_PRE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)";
    return TextoCheques(flag, condicao, false);
}

// Reopens the list with the current companies. Parameters that belong to the mode, such as the
// client or the dates, must be bound by the caller beforehand. The rows are read anew, so FLAG
// starts again from the value in the SQL.
void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::AbreLista() {
    db::TQuery& q = *Q_ChequesTerceiro;
    q.Close();
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(codigo_empresa);
    q.ParamByName("CODIGO_EMPRESA_LOCAL").SetAsFloat(codigo_empresa_local);
    q.Open();
}

// Uses a query of its own, so a failed probe leaves the visible list as it was. Liga must bind
// every parameter that Condicao names; the two company parameters are bound here. Rows are counted
// by walking through them, which also gives CadaUm its turn on each one.
int TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Procura(const std::string& Condicao,
                                                                    const std::function<void(db::TQuery&)>& Liga,
                                                                    bool naEscolha,
                                                                    const std::function<void(db::TQuery&)>& CadaUm) {
    auto q = pagamento::Consulta("Q_ProcuraCheque", TextoCheques("1", Condicao, naEscolha));
    q->ParamByName("CODIGO_EMPRESA").SetAsFloat(codigo_empresa);
    q->ParamByName("CODIGO_EMPRESA_LOCAL").SetAsFloat(codigo_empresa_local);
    Liga(*q);
    q->Open();
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        ++n;
        if (CadaUm) CadaUm(*q);
    }
    return n;
}

// Adds one cheque by its key. The first probe looks outside the payment's choice; only when it
// finds nothing does a second one look inside, to tell an already chosen cheque from one that is
// unknown or settled.
void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Edit1Exit() {
    const double chave = rtl::StrToFloatDef(Aparado(Edit1), 0);
    // Empty text, text that is not a number and a typed 0 all arrive here as 0, and the user may
    // leave the field without a message.
    if (chave == 0) return;
    const auto liga = [chave](db::TQuery& q) { q.ParamByName("CHAVE").SetAsFloat(chave); };
    const std::string condicao = "C.SEQUENCIAL_CHEQUE_PRE = :CHAVE";
    const std::string texto = rtl::FormatFloat("0", chave);
    if (Procura(condicao, liga, false) > 0) {
        // Key 1 is added to, not replaced, so the list grows with each key entered. After 15 and
        // then 22 the grid shows both cheques. The field is emptied and focused again for the next
        // key.
        InsereClausulaIn(1, rtl::Variant(chave));
        AbreLista();
        Edit1->SetText("");
        if (Edit1->CanFocus()) Edit1->SetFocus();
        return;
    }
    Informa(Procura(condicao, liga, true) > 0 ? "A Chave " + texto + " já foi selecionado pra esta liquidação.!"
                                              : "A Chave " + texto + " inexistente ou já foi liquidado.!");
    Edit1->SetText("");
    if (Edit1->CanFocus()) Edit1->SetFocus();
    // Ends the exit event after the message, so nothing that would follow it runs with a key that
    // was refused.
    rtl::Abort();
}

// Searches once the cheque number is filled in, taking bank, agency and account as they stand at
// that moment. They have no exit handler of their own, so they must be filled first.
void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Edt_ChequeExit() {
    const std::string numero = Aparado(Edt_Cheque);
    if (numero.empty()) return;
    const std::string agencia = Aparado(Edt_Agencia), conta = Aparado(Edt_Conta), banco = Aparado(Edt_Banco);
    // an empty agency or account matches only cheques that have none
    const std::string condicao =
        "C.NUMERO_CHEQUE = :NUMERO_CHEQUE AND C.CODIGO_BANCO = :CODIGO_BANCO AND " +
        std::string(agencia.empty() ? "C.CODIGO_AGENCIA IS NULL" : "C.CODIGO_AGENCIA = :CODIGO_AGENCIA") + " AND " +
        (conta.empty() ? "C.NUMERO_CONTA IS NULL" : "C.NUMERO_CONTA = :NUMERO_CONTA");
    // Binds agency and account only when the condition names them: with an empty field the SQL
    // says IS NULL and has no such parameter.
    const auto liga = [&](db::TQuery& q) {
        q.ParamByName("NUMERO_CHEQUE").SetAsString(numero);
        q.ParamByName("CODIGO_BANCO").SetAsString(banco);
        if (!agencia.empty()) q.ParamByName("CODIGO_AGENCIA").SetAsString(agencia);
        if (!conta.empty()) q.ParamByName("NUMERO_CONTA").SetAsString(conta);
    };
    std::vector<double> achados;
    Procura(condicao, liga, false, [&](db::TQuery& q) { achados.push_back(q.FieldByName("CHAVE").AsFloat()); });
    if (!achados.empty()) {
        // Several cheques can share the same number, bank, agency and account. Each one found is
        // added by its own key.
        for (double c : achados) InsereClausulaIn(1, rtl::Variant(c));
        AbreLista();
        for (ui::TEdit* e : {Edt_Cheque, Edt_Banco, Edt_Agencia, Edt_Conta}) e->SetText("");
        return;
    }
    Informa(Procura(condicao, liga, true) > 0 ? "Esse Cheque " + numero + " já foi selecionado pra esta liquidação.!"
                                              : "Cheque " + numero + " inexistente ou já foi liquidado.!");
    Edt_Cheque->SetText("");
    if (Edt_Cheque->CanFocus()) Edt_Cheque->SetFocus();
    rtl::Abort();
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Edit8Exit() {
    if (Aparado(Edit8).empty()) return;
    // The cleaned code is put back into the field, searched for and stored, so the probe and the
    // later comparison with CODIGO_BARRA use the same text.
    const std::string codigo = rtl::Trim(LimpaCodigoBarras(Edit8->Text()));
    Edit8->SetText(codigo);
    const auto liga = [&](db::TQuery& q) { q.ParamByName("CODIGO_BARRA").SetAsString(codigo); };
    const std::string condicao = "C.CODIGO_BARRA = :CODIGO_BARRA";
    if (Procura(condicao, liga, false) > 0) {
        // Stored as text, unlike the keys of the other modes, because the bar code list reads
        // CARACTER.
        InsereClausulaIn(1, rtl::Variant(codigo));
        AbreLista();
        Edit8->SetText("");
        if (Edit8->CanFocus()) Edit8->SetFocus();
        return;
    }
    Informa(Procura(condicao, liga, true) > 0
                ? "Esse Código de Barras " + codigo + " já foi selecionado pra esta liquidação.!"
                : "Código de Barras " + codigo + " inexistente ou já foi liquidado.!");
    // The refused code stays in the field, so the user can compare or correct it.
    if (Edit8->CanFocus()) Edit8->SetFocus();
    rtl::Abort();
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Edt_ClienteExit() {
    const std::string texto = Aparado(Edt_Cliente);
    const double codigo = rtl::StrToFloatDef(texto, 0);
    // An empty field only blanks the name. Any other text is looked up by its number, and the
    // label is emptied when no client is found.
    const rtl::Variant nome =
        texto.empty() ? rtl::Variant::Null()
                      : BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", rtl::Variant(codigo));
    Lbl_Cliente->SetCaption(nome.IsNull() ? std::string() : nome.AsString());
    if (codigo == 0) return;
    db::TQuery& q = *Q_ChequesTerceiro;
    q.Close();
    // This parameter exists only in the SQL of the client mode, which validarRadiosGroup has set.
    // It has to be bound before AbreLista, which adds the companies and opens the list.
    q.ParamByName("CODIGO_CLIENTE").SetAsFloat(codigo);
    AbreLista();
    if (q.IsEmpty()) {
        Informa("Não foi encontrado cheque para o cliente " + rtl::FormatFloat("0", codigo) + "-" +
                Lbl_Cliente->Caption() + " ou o cheque já foi liquidados.!");
        rtl::Abort();
    }
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::b_clienteClick() {
    if (Edt_Cliente->CanFocus()) Edt_Cliente->SetFocus();
    const rtl::Variant v = F_PesquisaGlobal2->Open("SELECT razao_social \"Razão Social\", codigo_cliente \"Código\",\n"
                                                   "       nome_fantazia \"Fantasia\" FROM KORVA_FIN.CLIENTE",
                                                   2, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    Edt_Cliente->SetText(rtl::FormatFloat("0", v.AsFloat()));
    // Setting the text from code does not leave the field, so the search is started by hand. When
    // nothing was picked, the method has already returned and the field keeps its old client.
    Edt_ClienteExit();
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::Edt_DataFinalExit() {
    // With either date missing there is no period to search, so the list is left alone.
    if (Edt_DataInicio->IsEmpty() || Edt_DataFinal->IsEmpty()) return;
    const rtl::TDateTime inicio = Edt_DataInicio->Date(), fim = Edt_DataFinal->Date();
    if (fim < inicio) {
        ui::MessageDlg("Data Inicial não pode ser maior que Data Final !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Edt_DataInicio->CanFocus()) Edt_DataInicio->SetFocus();
        rtl::Abort();
    }
    db::TQuery& q = *Q_ChequesTerceiro;
    q.Close();
    // The time of day is cut off, and BETWEEN includes both ends. From the 10th to the 12th,
    // cheques due on the 10th and on the 12th are found.
    q.ParamByName("DATA_INICIAL").SetAsDateTime(rtl::DateOf(inicio));
    q.ParamByName("DATA_FINAL").SetAsDateTime(rtl::DateOf(fim));
    AbreLista();
    if (q.IsEmpty()) {
        Informa("Não foi encontrado cheque no período selecionado ou já foram liquidados. Por favor verifique.");
        rtl::Abort();
    }
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::B_OKClick(ui::TObject* Sender) {
    db::TQuery& q = *Q_ChequesTerceiro;
    // Posts a row still being edited, so its mark counts even if the grid has not done so yet.
    if (q.State() == db::dsEdit) q.Post();
    // The marked keys are collected first and written afterwards, so an empty selection stops
    // before key 9 is changed. Abort also skips the modal result, which keeps the dialog open.
    std::vector<double> marcados;
    if (q.Active())
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("FLAG").AsInteger() == 1) marcados.push_back(q.FieldByName("CHAVE").AsFloat());
    if (marcados.empty()) {
        Informa("ATENÇÃO! Nenhum cheque foi selecionado. Por favor verifique.");
        rtl::Abort();
    }
    // Key 9 is added to, so cheques picked in earlier rounds remain. The list leaves out what is
    // already there, so a cheque is not added a second time. The payment dialog must reload after
    // this, as its query reads key 9.
    for (double c : marcados) InsereClausulaIn(9, rtl::Variant(c));
    if (F_Pagamento_Titulo_Novo_Baixa) F_Pagamento_Titulo_Novo_Baixa->AbreChequesSelecionados();
    SetModalResult(ui::mrOk);
    TFilter::B_OKClick(Sender);
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::configuraLeitor() {
    // A port left open from an earlier setup is closed before the reader is set up again.
    if (Leitor->ComPort.Connected()) Leitor->ComPort.Close();
    std::string erro;
    // The text of the reader's error is not kept. Any error just makes the string non-empty, and
    // the exception below carries one general message for all of them.
    Leitor->OnErro = [&erro](const std::string&) { erro = "x"; };
    Leitor->ConfiguraLeitor(static_cast<int>(codigo_empresa), NomeEstacao());
    Leitor->OnErro = nullptr;
    if (!erro.empty())
        throw rtl::Exception("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no "
                             "cadastro de parâmetros ou no botão \"Leitor\" desta Tela.!");
}

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::SB_LeitorClick() { Leitor->ConfiguraPorta(); }

void TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro::ComDataPacket1Packet(const std::string& Pacote) {
    // a read that arrives while another window is active is dropped
    if (ui::Screen().ActiveForm() != this) return;
    const Modo modo = ModoAtual();
    // Only these two modes have fields a cheque line can fill; in the others the read is ignored
    // without a message.
    if (modo != mNumeroCheque && modo != mCodigoBarras) return;
    const auto erro = [] { ui::MessageDlg("Erro na leitura do cheque.!", ui::TMsgDlgType::mtError, ui::mbOK); };
    // the line's check digits first: a damaged read fills nothing
    const auto linha = DivideCMC7(Pacote);
    if (!linha) {
        erro();
        return;
    }
    try {
        if (modo == mNumeroCheque) {
            // The four parts go in before the exit handler is called by hand, because it reads all
            // of them for its condition and setting text does not leave a field.
            Edt_Banco->SetText(linha->Banco);
            Edt_Agencia->SetText(linha->Agencia);
            Edt_Conta->SetText(linha->Conta);
            Edt_Cheque->SetText(linha->Cheque);
            Edt_ChequeExit();
            // Goes back to the first of the four fields, ready for the next cheque.
            if (Edt_Banco->Enabled() && Edt_Banco->CanFocus()) Edt_Banco->SetFocus();
        } else {
            // Edit8Exit does the rest of the cleaning, then searches and adds the cheque just as
            // it does for a typed code.
            Edit8->SetText(rtl::StringReplace(rtl::StringReplace(Pacote, "<", ""), ">", ""));
            if (Edit8->Enabled()) Edit8Exit();
        }
    } catch (const std::exception&) {
        erro();
    }
}
