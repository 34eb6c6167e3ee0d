/*
 * Edits one cheque line of the settlement editor, typed by hand or taken from a CMC7 cheque
 * reader. FormShow reads the configuration and decides which fields are open; a reader's packet
 * then goes through ComDataPacket1Packet to Leitor, which hands the parsed line to PoeLinha.
 * Look-ups and exit handlers write codes and their descriptions into MainTable, and do nothing
 * while it is null. utiliza_leitor_cheque, read in FormShow, also steers DBEdit4Exit and
 * FormClose, so FormShow has to run before them.
 */
#include "settlement/U_Liquidacao_Titulo_Detalhe_Cheque.h"

#include "common/forms/EditorHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"

TF_Liquidacao_Titulo_Detalhe_Cheque* F_Liquidacao_Titulo_Detalhe_Cheque = nullptr;

namespace {

using rtl::Variant;
using settlement::Campo;
using settlement::Pesquisa;


void Erro(const std::string& m) { ui::MessageDlg(m, ui::TMsgDlgType::mtError, ui::mbOK); }

// Lock and colour change together, so a locked field can be told by its background. Read-only
// rather than disabled: the field can still take the focus and run its key and exit handlers.
void Editavel(ui::TCustomEdit& e, bool pode) {
    e.SetReadOnly(!pode);
    e.SetColor(pode ? ui::clWindow : ui::clBtnFace);
}

}  // namespace

TF_Liquidacao_Titulo_Detalhe_Cheque::TF_Liquidacao_Titulo_Detalhe_Cheque() {
    SetCaption("Detalhes do Cheque");
    DBEdit1 = &Campo<ui::TDBEdit>(*this, "DBEdit1", "CODIGO_BANCO");
    b_banco = &Campo<ui::TSpeedButton>(*this, "b_banco");
    DBTextBanco = &Campo<ui::TDBText>(*this, "DBTextBanco", "NOME_BANCO");
    DBEdit7 = &Campo<ui::TDBEdit>(*this, "DBEdit7", "CODIGO_AGENCIA");
    DBEdit2 = &Campo<ui::TDBEdit>(*this, "DBEdit2", "NUMERO_CONTA");
    DBEdit3 = &Campo<ui::TDBEdit>(*this, "DBEdit3", "NUMERO_CHEQUE");
    DBEdit9 = &Campo<ui::TDBEdit>(*this, "DBEdit9", "VALOR");
    DBEdit5 = &Campo<ui::TDBEdit>(*this, "DBEdit5", "PORTADOR");
    DBEdit12 = &Campo<ui::TDBEdit>(*this, "DBEdit12", "CODIGO_ESPECIE");
    B_Especie = &Campo<ui::TSpeedButton>(*this, "B_Especie");
    DBTextEspecie = &Campo<ui::TDBText>(*this, "DBTextEspecie", "DESCRICAO_ESPECIE");
    DBEdit4 = &Campo<ui::TDBEdit>(*this, "DBEdit4", "CODIGO_BARRA");
    B_CodigoBarra = &Campo<ui::TSpeedButton>(*this, "B_CodigoBarra");
    DBEdit6 = &Campo<ui::TDBEdit>(*this, "DBEdit6", "CODIGO_CLIENTE_EMITENTE");
    b_emitente = &Campo<ui::TSpeedButton>(*this, "b_emitente");
    DBTextEmitente = &Campo<ui::TDBText>(*this, "DBTextEmitente", "RAZAO_SOCIAL_EMITENTE");
    DBDateEdit1 = &Campo<ui::TDBDateEdit>(*this, "DBDateEdit1", "DATA_VENCIMENTO_ORIGINAL");
    DBDateEdit2 = &Campo<ui::TDBDateEdit>(*this, "DBDateEdit2", "DATA_VENCIMENTO");
    RaruzoDBDateTimeEdit1 = &Campo<ui::TDBDateEdit>(*this, "RaruzoDBDateTimeEdit1", "DATA_EMISSAO");
    DBEdit8 = &Campo<ui::TDBEdit>(*this, "DBEdit8", "CODIGO_OBJETO_CUSTO");
    b_objeto_custo = &Campo<ui::TSpeedButton>(*this, "b_objeto_custo");
    DBTextObjetoCusto = &Campo<ui::TDBText>(*this, "DBTextObjetoCusto", "DESCRICAO_OBJETO_CUSTO");
    DBTextMoeda = &Campo<ui::TDBText>(*this, "DBTextMoeda", "DESCRICAO_INDICE");
    B_Porta = &Campo<ui::TSpeedButton>(*this, "B_Porta");
    B_Porta->SetCaption("Configurar");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{
             DBEdit1, DBEdit7, DBEdit2, DBEdit3, DBEdit9, DBEdit5, DBEdit12, DBEdit4, DBEdit6, DBDateEdit1, DBDateEdit2,
             RaruzoDBDateTimeEdit1, DBEdit8})
        c->SetTabStop(true);
    FirstTabField = DBEdit1;

    // bound to the settlement editor's cheque lines and header
    if (F_Liquidacao_Titulo_Detalhe) {
        // The controls take their data source here, once: the settlement editor has to exist
        // before this dialog is constructed, or they stay unbound.
        db::TDataSource* cheques = F_Liquidacao_Titulo_Detalhe->DS_Transacao_Recebimento_Cheque.get();
        for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit2, DBEdit3, DBEdit9, DBEdit5, DBEdit12, DBEdit4, DBEdit6, DBEdit8})
            e->SetDataSource(cheques);
        for (ui::TDBDateEdit* d : {DBDateEdit1, DBDateEdit2, RaruzoDBDateTimeEdit1}) d->SetDataSource(cheques);
        for (ui::TDBText* t : {DBTextBanco, DBTextEspecie, DBTextEmitente, DBTextObjetoCusto}) t->SetDataSource(cheques);
        // The currency comes from the settlement header, not from the cheque line: the cheques
        // have no currency of their own in this dialog.
        DBTextMoeda->SetDataSource(F_Liquidacao_Titulo_Detalhe->DS_Transacao_Liquidacao.get());
    }

    DBEdit1->OnExit = [this](ui::TObject*) { DBEdit1Exit(); };
    DBEdit4->OnExit = [this](ui::TObject*) { DBEdit4Exit(); };
    DBEdit6->OnExit = [this](ui::TObject*) { DBEdit6Exit(); };
    DBEdit8->OnExit = [this](ui::TObject*) { DBEdit8Exit(); };
    DBEdit12->OnExit = [this](ui::TObject*) { DBEdit12Exit(); };
    DBDateEdit1->OnExit = [this](ui::TObject*) { DBDateEdit1Exit(); };
    B_CodigoBarra->OnClick = [this](ui::TObject*) { B_CodigoBarraClick(); };
    B_Porta->OnClick = [this](ui::TObject*) { B_PortaClick(); };

    // One look-up: the field and button that open it, its query, and where the answer goes.
    // resultado is the position, counted from 1, of the code among the selected columns: 2 for the
    // bank query, which selects name then code, and 1 for the cost object, which selects the code
    // first. palavras is true exactly for the queries that have a :wordsearch parameter; coluna is
    // the MainTable field that receives the code.
    struct Busca {
        ui::TDBEdit* campo;
        ui::TSpeedButton* botao;
        const char* sql;
        int resultado;
        bool palavras;
        const char* coluna;
        bool sempre;  // F3 opens it whatever the button says
    };
    const Busca buscas[] = {
        {DBEdit1, b_banco, "SELECT NOME \"Banco\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO WHERE NOME LIKE :wordsearch",
         2, true, "CODIGO_BANCO", true},
        {DBEdit12, B_Especie,
         "SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM KORVA_FIN.ESPECIE_TITULO ORDER BY DESCRICAO", 2,
         false, "CODIGO_ESPECIE", false},
        {DBEdit6, b_emitente,
         "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\" FROM KORVA_FIN.CLIENTE WHERE razao_social "
         "LIKE :wordsearch",
         2, true, "CODIGO_CLIENTE_EMITENTE", false},
        {DBEdit8, b_objeto_custo,
         "SELECT CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO WHERE ativo = 1 AND "
         "DESCRICAO LIKE :wordsearch ORDER BY DESCRICAO",
         1, true, "CODIGO_OBJETO_CUSTO", true}};
    for (const Busca& b : buscas) {
        // b is captured by value because buscas is local to the constructor while the handlers
        // live on with the controls.
        auto abre = [this, b] {
            if (!MainTable) return;
            const Variant v = Pesquisa(b.sql, b.resultado, b.palavras);
            // A search that returns null leaves the line as it was, without even putting it into
            // edit.
            if (v.IsNull()) return;
            forms::PoeEmEdicao(*MainTable);
            MainTable->FieldByName(b.coluna).SetValue(v);
            // Setting the value in code does not leave the field, so its exit handler is called by
            // hand to fetch the description that belongs to the new code.
            if (b.campo->OnExit) b.campo->OnExit(b.campo);
        };
        b.botao->OnClick = [abre, botao = b.botao](ui::TObject*) {
            if (botao->Enabled()) abre();
        };
        b.campo->OnKeyDown = [abre, b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            // 114 is the key code of F3. For the bank and the cost object it works even with the
            // button off, as b_banco is while a reader is in use.
            if (k == 114 && (b.sempre || b.botao->Enabled())) abre();
        };
    }

    // The callbacks capture this; the reader belongs to the dialog, so it does not outlive what
    // they point to. Parsed lines and error messages both come back through it, whether the text
    // was received from the port or typed.
    Leitor = std::make_unique<TLeitorChequeCMC7>();
    Leitor->ComDataPacket1.OnPacket = [this](const std::string& p) { ComDataPacket1Packet(p); };
    Leitor->OnCheque = [this](const TLinhaCMC7& l) { PoeLinha(l); };
    Leitor->OnErro = [](const std::string& m) { Erro(m); };
}

TF_Liquidacao_Titulo_Detalhe_Cheque::~TF_Liquidacao_Titulo_Detalhe_Cheque() {
    // Cleared only when the global still names this instance, so destroying another dialog does
    // not lose the current one.
    if (F_Liquidacao_Titulo_Detalhe_Cheque == this) F_Liquidacao_Titulo_Detalhe_Cheque = nullptr;
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    // Read again at each showing, so a changed setting applies the next time the dialog opens.
    utiliza_leitor_cheque = settlement::Inteiro(ValorConfiguracao("utiliza_leitor_cheque"));
    const bool comLeitor = utiliza_leitor_cheque == 1;
    B_Porta->SetVisible(comLeitor);
    // With a reader, bank, branch, account and cheque number come from the code line through
    // PoeLinha and are locked against typing; without one they are open and the code line is
    // locked instead.
    for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit2, DBEdit3}) Editavel(*e, !comLeitor);
    b_banco->SetEnabled(!comLeitor);
    if (comLeitor) {
        try {
            ConfiguraLeitor();
            // Type "L" means the code line is entered in the field itself, so it is open from the
            // start and the button that unlocks it is off. For other types the field stays locked
            // until B_CodigoBarraClick opens it.
            const bool digitado = Tipo_Leitor == "L";
            Editavel(*DBEdit4, digitado);
            B_CodigoBarra->SetEnabled(!digitado);
        } catch (const std::exception&) {
            // A reader that cannot be configured does not stop the dialog: the code line is opened
            // for typing, and the unlock button, now pointless, is switched off.
            B_CodigoBarra->SetEnabled(false);
            Editavel(*DBEdit4, true);
        }
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
    } else {
        Editavel(*DBEdit4, false);
        B_CodigoBarra->SetEnabled(false);
        if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    }
    const bool alteraEmissao = settlement::Inteiro(ValorConfiguracao("alterar_emissao_cheque")) == 1;
    // The issue date can be changed only when the configuration value is 1; any other value leaves
    // it readable but locked.
    RaruzoDBDateTimeEdit1->SetReadOnly(!alteraEmissao);
    RaruzoDBDateTimeEdit1->SetColor(alteraEmissao ? ui::clWindow : ui::clMenu);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid2::FormClose(Sender, Action);
    // Without a reader the port was not configured by FormShow, so it is left alone.
    if (utiliza_leitor_cheque != 1) return;
    try {
        Leitor->ComPort.Close();
    } catch (const std::exception&) {
        // a port that fails to close is of no further use to this dialog
    }
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::ConfiguraLeitor() {
    const Variant empresa = EmpresaAtual();
    // The port is closed before its settings are replaced, since this runs at every showing and it
    // may still be open.
    Leitor->ComPort.Close();
    // The settings are looked up by company and workstation; a null or empty company counts as 0.
    Leitor->ConfiguraLeitor(empresa.IsNullOrEmpty() ? 0 : static_cast<int>(empresa.AsFloat()), NomeEstacao());
    // Copied after the configuration, which determines it; FormShow tests it next.
    Tipo_Leitor = Leitor->Tipo_Leitor;
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::ComDataPacket1Packet(const std::string& Pacote) {
    // a packet that arrives while another window has the focus is dropped
    if (ui::Screen().ActiveForm() != this) return;
    Leitor->ComDataPacket1Packet(Pacote);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::PoeLinha(const TLinhaCMC7& l) {
    if (!MainTable) return;
    try {
        db::TDataSet& c = *MainTable;
        forms::PoeEmEdicao(c);
        c.FieldByName("CODIGO_BANCO").SetAsString(l.Banco);
        // Called right after the bank code is set, because a value set in code triggers no exit
        // and the bank's name would otherwise be missing or stay that of the previous bank.
        DBEdit1Exit();
        c.FieldByName("CODIGO_AGENCIA").SetAsString(l.Agencia);
        c.FieldByName("NUMERO_CHEQUE").SetAsString(l.Cheque);
        c.FieldByName("NUMERO_CONTA").SetAsString(l.Conta);
        c.FieldByName("CODIGO_BARRA").SetAsString(l.Codigo);
        // The user goes on with the original due date, which is not filled from the code line.
        if (DBDateEdit1->Enabled() && DBDateEdit1->CanFocus()) DBDateEdit1->SetFocus();
    } catch (const rtl::EAbort&) {
        // An abort is a silent cancellation, such as the one DBEdit4Exit raises when the focus
        // moves away from a rejected line; it must pass on without becoming a reading error.
        throw;
    } catch (const std::exception&) {
        // Nothing is undone here: fields set before the failure keep their new values in the line
        // being edited.
        Erro("Erro na leitura do cheque!");
    }
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::DBEdit1Exit() {
    if (!MainTable || MainTable->IsEmpty()) return;
    db::TDataSet& c = *MainTable;
    // The name is fetched before the line goes into edit, so a look-up that throws leaves the
    // line's state untouched.
    const Variant nome =
        BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", c.FieldByName("CODIGO_BANCO").Value());
    forms::PoeEmEdicao(c);
    c.FieldByName("NOME_BANCO").SetValue(nome);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::DBEdit12Exit() {
    if (!MainTable || MainTable->IsEmpty()) return;
    db::TDataSet& c = *MainTable;
    const Variant d =
        BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "Descricao", "CODIGO_ESPECIE", "", c.FieldByName("CODIGO_ESPECIE").Value());
    forms::PoeEmEdicao(c);
    // The description is stored in the line itself, because DBTextEspecie shows that field and not
    // the look-up table.
    c.FieldByName("DESCRICAO_ESPECIE").SetValue(d);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::DBEdit6Exit() {
    if (!MainTable || MainTable->IsEmpty()) return;
    db::TDataSet& c = *MainTable;
    const Variant d = BuscaValorCampo("KORVA_FIN.CLIENTE", "Razao_Social", "CODIGO_CLIENTE", "",
                                      c.FieldByName("CODIGO_CLIENTE_EMITENTE").Value());
    // The line goes into edit on leaving the field even if the issuer's code was not changed.
    forms::PoeEmEdicao(c);
    c.FieldByName("RAZAO_SOCIAL_EMITENTE").SetValue(d);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::DBEdit8Exit() {
    if (!MainTable || MainTable->IsEmpty()) return;
    db::TDataSet& c = *MainTable;
    const Variant d = BuscaValorCampo("KORVA_GER.OBJETO_CUSTO", "Descricao", "CODIGO_OBJETO_CUSTO", "",
                                      c.FieldByName("CODIGO_OBJETO_CUSTO").Value());
    forms::PoeEmEdicao(c);
    c.FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(d);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::DBDateEdit1Exit() {
    // Only a new line copies the original due date into the effective one. Entering the 10th on a
    // new cheque sets both to the 10th; on an existing cheque already moved to the 15th, the 15th
    // stays.
    if (!MainTable || MainTable->State() != db::dsInsert) return;
    MainTable->FieldByName("DATA_VENCIMENTO").SetValue(MainTable->FieldByName("DATA_VENCIMENTO_ORIGINAL").Value());
}

// Checks the code line on leaving the field, in two stages: a line typed for the reader is first
// validated and cleaned, then the length of whatever is stored is checked. A refusal puts the
// focus back and aborts, so the field is not locked again and the user can correct it.
void TF_Liquidacao_Titulo_Detalhe_Cheque::DBEdit4Exit() {
    if (!MainTable) return;
    db::TField& codigo = MainTable->FieldByName("CODIGO_BARRA");
    if (utiliza_leitor_cheque == 1 && !DBEdit4->ReadOnly()) {
        const std::string texto = codigo.AsString();
        // the length first, so a short line gets the length message alone
        if (!Leitor->LinhaDigitada(texto, true)) {
            if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
            rtl::Abort();
        }
        const std::string limpo = LimpaCMC7(texto);
        // Written back only if cleaning changed something, which avoids putting the line into edit
        // for nothing.
        if (limpo != codigo.AsString()) {
            forms::PoeEmEdicao(*MainTable);
            codigo.SetAsString(limpo);
        }
    }
    const std::string atual = codigo.AsString();
    // An empty code is accepted, since a cheque can be entered without one; otherwise exactly 30
    // characters are required, so 29 or 31 are refused.
    if (!atual.empty() && rtl::Length(atual) != 30) {
        Erro("Quantidade de caracteres inválida para o código de barras !");
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
        rtl::Abort();
    }
    // An enabled button means the field was opened for this one entry, so it is locked again. With
    // type "L" the button is off and the field stays open.
    if (B_CodigoBarra->Enabled()) Editavel(*DBEdit4, false);
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::B_CodigoBarraClick() {
    Editavel(*DBEdit4, true);
    // If the field is already active the focus is not moved, so its exit handler, which would lock
    // it again, does not run.
    if (ActiveControl() != DBEdit4) {
        SetActiveControl(nullptr);
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
    }
}

void TF_Liquidacao_Titulo_Detalhe_Cheque::B_PortaClick() {
    // what is chosen there lasts while this dialog lives; the settings row stays as it is
    try {
        // The port is closed while its settings change and opened again afterwards, unless the
        // set-up dialog has already opened it.
        if (Leitor->ComPort.Connected()) Leitor->ComPort.Close();
        devices::SetupDialog(Leitor->ComPort);
        if (!Leitor->ComPort.Connected()) Leitor->ComPort.Open();
    } catch (const std::exception&) {
        // the set-up's failures leave the dialog usable by hand
    }
}
