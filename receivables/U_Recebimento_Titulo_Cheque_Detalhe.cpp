/*
 * Reads cheque lines from a serial or keyboard reader and edits one cheque row with them. The
 * reader class turns port packets and typed text into the same call, which splits the line and
 * passes the parts to OnCheque, or a message to OnErro. The editor points these callbacks at
 * itself and writes the parts into MainTable. On each show, FormShow prepares a new cheque from
 * the current title line, applies the one-cheque rule, and only then decides which boxes are open
 * and whether the reader is configured.
 */
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

#include <type_traits>

#include "common/routines/U_Arquivos.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

// The packet splitter and the LED are built from ComPort, so ComPort must stay declared before
// them in the class. The callbacks capture this, so the object must stay at one address; the
// editor holds it through a unique_ptr.
TLeitorChequeCMC7::TLeitorChequeCMC7() : ComDataPacket1(ComPort), ComLed1(ComPort) {
    // the component's design values
    ComPort.Port = "COM2";
    // These values stay in force until a settings row of type "S" or the set-up dialog replaces
    // them.
    ComPort.BaudRate = 2400;
    ComPort.DataBits = 7;
    ComPort.Parity = devices::TParityBits::prNone;
    ComPort.StopBits = devices::TStopBits::sbOneStopBit;
    ComPort.FlowControl = devices::TFlowControl::fcNone;
    ComPort.ConnectionListeners.push_back(
        [this](bool aberta) { ComLedHint = aberta ? "Leitor Ativado" : "Leitor Desativado"; });
    ComDataPacket1.OnPacket = [this](const std::string& p) { ComDataPacket1Packet(p); };
}

// Tipo_Leitor is stored before the early return, so the caller can still recognise a typed reader
// ("L") although no port is opened for it. If the query itself fails, the value from the previous
// call remains.
void TLeitorChequeCMC7::ConfiguraLeitor(int Empresa, const std::string& Estacao) {
    try {
        db::TQuery q("Q_ParametroPerifericos");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT /*PRG #6018 */ * FROM KORVA_PCP.parametro_balanca WHERE codigo_empresa = :codigo_empresa "
                        "AND estacao = :estacao");
        q.ParamByName("codigo_empresa").SetAsInteger(Empresa);
        // The name is compared exactly in SQL, so the station has to be stored in upper case to be
        // found.
        q.ParamByName("estacao").SetAsString(rtl::UpperCase(Estacao));
        q.Open();
        Tipo_Leitor = q.IsEmpty() ? std::string() : rtl::Trim(q.FieldByName("TIPO_LEITOR").AsString());
        // For a type other than "S" the port is left exactly as it was.
        if (q.IsEmpty() || Tipo_Leitor != "S") return;
        // Closed first, since a show of the editor may find the port still open from the one
        // before and the new parameters are applied before reopening.
        ComPort.Close();
        devices::AplicaParametros(ComPort, q.FieldByName("PORTA_LEITOR").AsString(),
                                  q.FieldByName("BITS_SEGUNDOS_LEITOR").AsString(),
                                  q.FieldByName("BITS_DADOS_LEITOR").AsString(),
                                  q.FieldByName("BITS_PARADA_LEITOR").AsString(), q.FieldByName("PARIDADE_LEITOR").AsString(),
                                  q.FieldByName("CONTROLE_FLUXO_LEITOR").AsString());
        ComDataPacket1.StartString = std::string("\x02") + "<";
        ComDataPacket1.StopString = std::string(":") + "\x03";
        // Discards a half-received packet, so its remains are not joined to the first cheque read
        // with the new settings.
        ComDataPacket1.ResetBuffer();
        ComPort.Open();
    } catch (const std::exception&) {
        // The exception ends here so that the editor can still open. If OnErro is unset, the
        // failure passes silently.
        if (OnErro)
            OnErro("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de "
                   "parâmetros ou no botão \"Leitor\" desta Tela!");
    }
}

// An EAbort is passed on to the caller, so its handler must stay ahead of the general one, which
// swallows the other failures.
void TLeitorChequeCMC7::ConfiguraPorta() {
    try {
        if (ComPort.Connected()) ComPort.Close();
        devices::SetupDialog(ComPort);
        // The dialog may already have opened the port, hence the second test.
        if (!ComPort.Connected()) ComPort.Open();
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception&) {
        // the port stays closed
    }
}

// Common end of both input paths. When DivideCMC7 gives no result, OnCheque is not called and the
// cheque keeps its present fields.
void TLeitorChequeCMC7::ComDataPacket1Packet(const std::string& Pacote) {
    const auto linha = DivideCMC7(Pacote);
    if (!linha) {
        if (OnErro) OnErro("Erro na leitura do cheque!");
        return;
    }
    if (OnCheque) OnCheque(*linha);
}

// False means only that the length was refused. While inserting, a cleaned code of 29 characters
// returns false; while editing, the same code goes on to the split. An empty code returns true and
// does nothing. A code of 30 characters that fails the split shows the read error but still
// returns true.
bool TLeitorChequeCMC7::LinhaDigitada(const std::string& Texto, bool Inserindo) {
    const std::string codigo = LimpaCMC7(Texto);
    if (Inserindo && !codigo.empty() && codigo.size() != 30) {
        if (OnErro) OnErro("Quantidade de caracteres inválida para o código de barras !");
        return false;
    }
    if (!codigo.empty()) ComDataPacket1Packet(codigo);
    return true;
}

// ---------------------------------------------------------------------------
// The cheque editor.

#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"

TF_Recebimento_Titulo_Cheque_Detalhe* F_Recebimento_Titulo_Cheque_Detalhe = nullptr;

namespace {

template <class T>
T& ControleCheque(ui::TForm& f, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    // The branch is resolved at compile time, so buttons and labels, which have no SetDataField,
    // can use the same helper; a field name passed for them would be ignored.
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>)
        if (campo) c.SetDataField(campo);
    return c;
}

}  // namespace

TF_Recebimento_Titulo_Cheque_Detalhe::TF_Recebimento_Titulo_Cheque_Detalhe() {
    SetCaption("Detalhe Recebimento Cheque");
    DBEdit1 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit1", "CODIGO_BANCO");
    b_banco = &ControleCheque<ui::TSpeedButton>(*this, "b_banco");
    DBText1 = &ControleCheque<ui::TDBText>(*this, "DBText1", "BANCO");
    DBEdit7 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit7", "CODIGO_AGENCIA");
    DBEdit2 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit2", "NUMERO_CONTA");
    DBEdit12 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit12", "CODIGO_ESPECIE");
    B_Especie = &ControleCheque<ui::TSpeedButton>(*this, "B_Especie");
    DBText15 = &ControleCheque<ui::TDBText>(*this, "DBText15", "DESCRICAO_ESPECIE");
    DBEdit3 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit3", "NUMERO_CHEQUE");
    DBEdit4 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit4", "CODIGO_BARRA");
    B_CodigoBarra = &ControleCheque<ui::TSpeedButton>(*this, "B_CodigoBarra");
    DBDateEdit1 = &ControleCheque<ui::TDBDateEdit>(*this, "DBDateEdit1", "VENCIMENTO_ORIGINAL");
    DBDateEdit2 = &ControleCheque<ui::TDBDateEdit>(*this, "DBDateEdit2", "VENCIMENTO");
    DBEdit5 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit5", "PORTADOR");
    DBEdit9 = &ControleCheque<ui::TDBEdit>(*this, "DBEdit9", "VALOR");
    DBText2 = &ControleCheque<ui::TDBText>(*this, "DBText2", "CODIGO_CLIENTE");
    Label11 = &ControleCheque<ui::TLabel>(*this, "Label11");
    DBText3 = &ControleCheque<ui::TDBText>(*this, "DBText3", "CODIGO_EMPENHO");
    DBText4 = &ControleCheque<ui::TDBText>(*this, "DBText4", "EMPENHO");
    Label6 = &ControleCheque<ui::TLabel>(*this, "Label6");
    B_Porta = &ControleCheque<ui::TSpeedButton>(*this, "B_Porta");
    B_Porta->SetCaption("Configurar");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBEdit1, DBEdit7, DBEdit2, DBEdit12, DBEdit3, DBEdit4,
                                                                      DBDateEdit1, DBDateEdit2, DBEdit5, DBEdit9})
        c->SetTabStop(true);
    FirstTabField = DBEdit1;
    DBEdit1->OnExit = [this](ui::TObject*) { DBEdit1Exit(); };
    DBEdit12->OnExit = [this](ui::TObject*) { DBEdit12Exit(); };
    DBDateEdit1->OnExit = [this](ui::TObject*) { DBDateEdit1Exit(); };
    DBDateEdit2->OnExit = [this](ui::TObject*) { DBDateEdit2Exit(); };
    DBEdit4->OnExit = [this](ui::TObject*) { DBEdit4Exit(); };
    // F_PesquisaGlobal is shared by several searches, so the query, ResultField and WordSearch are
    // all set again before each Open. ResultField 2 picks the second column, the bank code, and
    // WordSearch goes with the :wordsearch parameter. A null result leaves the cheque untouched.
    b_banco->OnClick = [this](ui::TObject*) {
        if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
        TF_PesquisaGlobal& p = *F_PesquisaGlobal;
        p.Query->Close();
        p.Query->SQL().SetText("SELECT NOME \"Banco\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO WHERE NOME LIKE :wordsearch");
        p.ResultField = 2;
        p.WordSearch = true;
        const rtl::Variant v = p.Open();
        if (v.IsNull() || !MainTable) return;
        forms::PoeEmEdicao(*MainTable);
        MainTable->FieldByName("CODIGO_BANCO").SetValue(v);
        // Setting the field from code does not fire the box's OnExit, so the bank name is
        // refreshed by hand.
        DBEdit1Exit();
    };
    B_Especie->OnClick = [this](ui::TObject*) {
        if (DBEdit12->CanFocus()) DBEdit12->SetFocus();
        TF_PesquisaGlobal& p = *F_PesquisaGlobal;
        p.Query->Close();
        p.Query->SQL().SetText("SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM KORVA_FIN.ESPECIE_TITULO "
                               "ORDER BY DESCRICAO");
        p.ResultField = 2;
        // This query lists all kinds and has no :wordsearch parameter, so the flag left by a bank
        // search must be switched off.
        p.WordSearch = false;
        const rtl::Variant v = p.Open();
        if (v.IsNull() || !MainTable) return;
        forms::PoeEmEdicao(*MainTable);
        MainTable->FieldByName("CODIGO_ESPECIE").SetValue(v);
        DBEdit12Exit();
    };
    // Opens the code box for typing by hand when the reader is not of the typed kind. The next
    // FormShow locks it again.
    B_CodigoBarra->OnClick = [this](ui::TObject*) {
        DBEdit4->SetReadOnly(false);
        DBEdit4->SetColor(ui::clWindow);
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
    };
    Leitor = std::make_unique<TLeitorChequeCMC7>();
    // Both serial packets and typed lines arrive here. The callback captures the editor, which
    // owns the reader and therefore outlives it.
    Leitor->OnCheque = [this](const TLinhaCMC7& l) { PoeLinha(l); };
    Leitor->OnErro = [](const std::string& m) { ui::MessageDlg(m, ui::TMsgDlgType::mtError, ui::mbOK); };
}

TF_Recebimento_Titulo_Cheque_Detalhe::~TF_Recebimento_Titulo_Cheque_Detalhe() { Liga(nullptr); }

// Label11 is not bound to a field, so FormShow fills it and the save and new handlers blank it. A
// data-aware control added to the form must be listed here, or it would stay unbound and keep its
// source at destruction.
void TF_Recebimento_Titulo_Cheque_Detalhe::Liga(db::TDataSource* Fonte) {
    for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit2, DBEdit12, DBEdit3, DBEdit4, DBEdit5, DBEdit9}) e->SetDataSource(Fonte);
    for (ui::TDBText* t : {DBText1, DBText15, DBText2, DBText3, DBText4}) t->SetDataSource(Fonte);
    DBDateEdit1->SetDataSource(Fonte);
    DBDateEdit2->SetDataSource(Fonte);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    const rtl::Variant unificado = ValorConfiguracao("PLANO_CONTAS_UNIFICADO");
    Label6->SetCaption(!unificado.IsNull() && unificado.AsInteger() != 0 ? "Conta Contábil" : "Empenho");
    TF_Recebimento_Titulo& tela = *F_Recebimento_Titulo;
    db::TQuery& linhas = *tela.Q_Recebimento_Titulo;
    db::TDataSet& c = *MainTable;
    // Both tests are needed: operacao tells that the cheque window asked for a new cheque, and
    // dsInsert that the row really is a new one. Client and commitment come from the title line on
    // which the cursor stands.
    if (F_Recebimento_Titulo_Cheque && F_Recebimento_Titulo_Cheque->operacao == "N" && c.State() == db::dsInsert) {
        c.FieldByName("CODIGO_CLIENTE").SetValue(linhas.FieldByName("CODIGO_CLIENTE").Value());
        c.FieldByName("CODIGO_EMPENHO").SetValue(linhas.FieldByName("CODIGO_EMPENHO").Value());
        c.FieldByName("NUMERO_COBRANCA").SetAsInteger(0);
        // Only a suggestion, offered when the cheque list was empty as the window started the
        // insert.
        if (mostra_valor) c.FieldByName("VALOR").SetAsFloat(TotalLiquido(LeLinhas()));
    }
    c.FieldByName("EMPENHO").SetValue(
        BuscaValorCampo("KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "", c.FieldByName("CODIGO_EMPENHO").Value()));
    const rtl::Variant cliente =
        BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", c.FieldByName("CODIGO_CLIENTE").Value());
    Label11->SetCaption(cliente.IsNull() ? "" : cliente.AsString());
    // With one line, or a counter below 1, the cheque is accepted. With three lines and a counter
    // of 1, a new row is cancelled and the editor closes, while an existing row can be edited but
    // B_Novo goes off. The early return also keeps the reader from being configured for a dropped
    // cheque.
    if (linhas.RecordCount() <= 1 || tela.v_total_cheques_inserido < 1) {
        if (F_Recebimento_Titulo_Cheque) F_Recebimento_Titulo_Cheque->SpeedButton1->SetEnabled(true);
        B_Novo->SetEnabled(true);
    } else if (c.State() == db::dsInsert) {
        // a receipt of several titles takes one cheque: the new one is dropped
        c.Cancel();
        if (F_Recebimento_Titulo_Cheque) F_Recebimento_Titulo_Cheque->SpeedButton1->SetEnabled(false);
        Close();
        return;
    } else {
        B_Novo->SetEnabled(false);
    }
    const rtl::Variant leitor = ValorConfiguracao("UTILIZA_LEITOR_CHEQUE");
    // A missing setting counts as 0, and only the value 1 turns the reader on.
    utiliza_leitor_cheque = leitor.IsNull() ? 0 : leitor.AsInteger();
    const bool comLeitor = utiliza_leitor_cheque == 1;
    B_Porta->SetVisible(comLeitor);
    // With a reader, bank, agency, account and cheque number are meant to come from the line, so
    // their boxes and the bank search are locked. PoeLinha writes to the dataset, so the read-only
    // boxes do not hinder it.
    for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit2, DBEdit3}) {
        e->SetReadOnly(comLeitor);
        e->SetColor(comLeitor ? ui::clBtnFace : ui::clWindow);
    }
    b_banco->SetEnabled(!comLeitor);
    // Without a reader the four boxes are typed and the code box is locked together with the
    // button that would unlock it. Returning here means that no serial port is touched.
    if (!comLeitor) {
        DBEdit4->SetReadOnly(true);
        DBEdit4->SetColor(ui::clBtnFace);
        B_CodigoBarra->SetEnabled(false);
        return;
    }
    const rtl::Variant empresa = EmpresaAtual();
    // Has to run before Tipo_Leitor is read below. For a serial reader this also reopens the port
    // on each show.
    Leitor->ConfiguraLeitor(empresa.IsNull() ? 0 : static_cast<int>(empresa.AsFloat()), NomeEstacao());
    // "L" opens the code box at once and turns off its unlock button, which would be redundant.
    // For other types the box starts locked and the button can open it.
    const bool digitado = Leitor->Tipo_Leitor == "L";
    DBEdit4->SetReadOnly(!digitado);
    DBEdit4->SetColor(digitado ? ui::clWindow : ui::clBtnFace);
    B_CodigoBarra->SetEnabled(!digitado);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::PoeLinha(const TLinhaCMC7& l) {
    if (!MainTable) return;
    db::TDataSet& c = *MainTable;
    forms::PoeEmEdicao(c);
    c.FieldByName("CODIGO_BANCO").SetAsString(l.Banco);
    c.FieldByName("CODIGO_AGENCIA").SetAsString(l.Agencia);
    c.FieldByName("NUMERO_CHEQUE").SetAsString(l.Cheque);
    c.FieldByName("NUMERO_CONTA").SetAsString(l.Conta);
    c.FieldByName("CODIGO_BARRA").SetAsString(l.Codigo);
    // The fields were set from code, so the box's exit did not run and the bank name has to be
    // looked up here.
    DBEdit1Exit();
}

// The lookup runs before the row enters edit state, so a failing query does not leave the cheque
// in edit. Whatever it returns, null included, replaces the old name, so a name never stays beside
// a different code.
void TF_Recebimento_Titulo_Cheque_Detalhe::DBEdit1Exit() {
    if (!MainTable || MainTable->IsEmpty()) return;
    db::TDataSet& c = *MainTable;
    const rtl::Variant nome = BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", c.FieldByName("CODIGO_BANCO").Value());
    forms::PoeEmEdicao(c);
    c.FieldByName("BANCO").SetValue(nome);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEdit12Exit() {
    if (!MainTable || MainTable->IsEmpty()) return;
    db::TDataSet& c = *MainTable;
    const rtl::Variant d =
        BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", "", c.FieldByName("CODIGO_ESPECIE").Value());
    forms::PoeEmEdicao(c);
    c.FieldByName("DESCRICAO_ESPECIE").SetValue(d);
}

namespace {

// An empty date passes, and so does today: DateOf removes the time, so today at 15:30 compares
// equal to today. An earlier day shows the message, returns the focus to the box and gives false.
bool VencimentoValido(ui::TDBDateEdit& caixa) {
    if (caixa.IsEmpty() || rtl::DateOf(caixa.Date()) >= rtl::Date()) return true;
    ui::MessageDlg("Data de vencimento não pode ser menor que a data atual!", ui::TMsgDlgType::mtError, ui::mbOK);
    if (caixa.CanFocus()) caixa.SetFocus();
    return false;
}

}  // namespace

// The original due date is copied to VENCIMENTO only while inserting, so a date changed later on a
// saved cheque is not overwritten. An empty date counts as valid and is copied too; a past date is
// not copied.
void TF_Recebimento_Titulo_Cheque_Detalhe::DBDateEdit1Exit() {
    if (!MainTable || MainTable->State() != db::dsInsert) return;
    if (!VencimentoValido(*DBDateEdit1)) return;
    MainTable->FieldByName("VENCIMENTO").SetValue(MainTable->FieldByName("VENCIMENTO_ORIGINAL").Value());
}

// The result is not needed, since the message and the returned focus are the whole effect. There
// is no state test, so an existing cheque with a past due date warns here as well.
void TF_Recebimento_Titulo_Cheque_Detalhe::DBDateEdit2Exit() { VencimentoValido(*DBDateEdit2); }

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEdit4Exit() {
    if (!MainTable) return;
    // The length is enforced only while inserting. Focus returns to the box only when
    // LinhaDigitada refuses the text, not when the split fails.
    if (!Leitor->LinhaDigitada(DBEdit4->Text(), MainTable->State() == db::dsInsert) && DBEdit4->CanFocus())
        DBEdit4->SetFocus();
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_GravaClick(ui::TObject* Sender) {
    TF_DetailGrid2::B_GravaClick(Sender);
    // The client name is a plain label, so it would otherwise go on showing the client of the
    // saved cheque.
    Label11->SetCaption("");
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_NovoClick(ui::TObject* Sender) {
    // Both flags are set before the base starts the next row, so a following FormShow treats it as
    // a new cheque and does not suggest the full total a second time.
    if (F_Recebimento_Titulo_Cheque) F_Recebimento_Titulo_Cheque->operacao = "N";
    mostra_valor = false;
    TF_DetailGrid2::B_NovoClick(Sender);
    Label11->SetCaption("");
}
