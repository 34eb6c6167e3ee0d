/*
 * Edits the collection instructions of a receivable title and shows an instruction's note in a
 * small window of its own. The instruction code drives the editor: leaving its field or choosing
 * from the search runs the same check. That check looks the code up, refuses one that is unknown
 * or not permitted to the user, prepares the complement field and copies the description. Liga
 * must have bound the fields to the instruction record before they can show or change it. Whether
 * the title itself is being inserted or edited decides how the date is handled.
 */
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/Controles.h"

// Both pointers are null until a form is assigned to them.
TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao = nullptr;
TF_Titulo_Receber_Novo_Observacao_Instrucao* F_Titulo_Receber_Novo_Observacao_Instrucao = nullptr;

namespace {

using receivables::EditDados;

}  // namespace

TF_Titulo_Receber_Novo_Detalhe_Instrucao::TF_Titulo_Receber_Novo_Detalhe_Instrucao() {
    SetCaption("Detalhes Instrução");
    RaruzoDBDateTimeEdit1 = EditDados(*this, "RaruzoDBDateTimeEdit1", "DATA");
    DBEdit1 = EditDados(*this, "DBEdit1", "CODIGO_INSTRUCAO_COBRANCA");
    b_instrucao = &ui::CreateControl<ui::TButton>(*this, "b_instrucao", this);
    b_instrucao->SetCaption("...");
    // An edit used as a display: it can't be typed in and the Tab key skips it. DBEdit1Exit fills
    // its field.
    DBText3 = EditDados(*this, "DBText3", "DESCRICAO");
    DBText3->SetReadOnly(true);
    DBText3->SetTabStop(false);
    DBEdit2 = EditDados(*this, "DBEdit2", "COMPLEMENTO");
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetMaxLength(1024);
    DBEdit1->OnExit = [this](ui::TObject*) { DBEdit1Exit(); };
    DBEdit1->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        // The key obeys the button's state, so the search stays closed for an existing
        // instruction, where FormShow disables the button.
        if (key == 114 && b_instrucao->Enabled()) b_instrucao->Click();
    };
    b_instrucao->OnClick = [this](ui::TObject*) { b_instrucaoClick(); };
    FirstTabField = RaruzoDBDateTimeEdit1;
}

// All fields share one source and so always show the same instruction record.
void TF_Titulo_Receber_Novo_Detalhe_Instrucao::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {RaruzoDBDateTimeEdit1, DBEdit1, DBText3, DBEdit2}) e->SetDataSource(fonte);
    DBMemo1->SetDataSource(fonte);
}

// The description is quoted only when there is one; otherwise the sentence closes after the
// general refusal.
std::string TF_Titulo_Receber_Novo_Detalhe_Instrucao::MensagemSemPermissao(const std::string& descricao) {
    std::string m = "Operação não permitida! Usuário: \"" + UsuarioBanco() + "\", não tem permissão na instrução de cobrança";
    return descricao.empty() ? m + ".  Por favor, verifique!" : m + ": \"" + descricao + "\".  Por favor, verifique";
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::FormShow(ui::TObject* Sender) {
    FirstTabField = RaruzoDBDateTimeEdit1;
    TF_DetailGrid2::FormShow(Sender);
    if (!MainTable) return;
    // Date, code, complement and search open only for a new instruction. The note is not in this
    // list, so its state is left alone.
    const bool nova = MainTable->State() == db::dsInsert;
    for (ui::TControl* c : {static_cast<ui::TControl*>(RaruzoDBDateTimeEdit1), static_cast<ui::TControl*>(DBEdit1),
                            static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(DBText3),
                            static_cast<ui::TControl*>(b_instrucao)})
        c->SetEnabled(nova);
    if (Titulo && Titulo->State() == db::dsInsert) {
        // The date comes from the server's clock, cut to the day, and is locked so that the user
        // can't alter it.
        MainTable->FieldByName("DATA").SetAsDateTime(rtl::DateOf(DataHoraServidor()));
        RaruzoDBDateTimeEdit1->SetEnabled(false);
    } else if (Titulo && Titulo->State() == db::dsEdit) {
        // While an existing title is edited the date is locked too, but no value is written here.
        RaruzoDBDateTimeEdit1->SetEnabled(false);
    }
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
}

// Runs when the code field loses the focus and again from the search. Outside edit and insert it
// does nothing, as the record could not be written.
void TF_Titulo_Receber_Novo_Detalhe_Instrucao::DBEdit1Exit() {
    if (!MainTable || (MainTable->State() != db::dsEdit && MainTable->State() != db::dsInsert)) return;
    db::TDataSet& t = *MainTable;
    // Without a code there is nothing to look up; a complement left from the former code is
    // removed.
    if (t.FieldByName("CODIGO_INSTRUCAO_COBRANCA").IsNull()) {
        t.FieldByName("COMPLEMENTO").Clear();
        return;
    }
    db::TQuery q("Q_InstrucaoCobranca");
    q.SetDatabaseName("Data_Base");
    // COMPLEMENTO is renamed because here it is a flag telling whether the instruction takes a
    // complement, while the title's field of that name holds the complement itself. The database
    // function judges the permission for each code.
    q.SQL().SetText(
        "SELECT /*PRG #4050*/ TIPO_COMPLEMENTO, DESCRICAO, COMPLEMENTO TEM_COMPLEMENTO,\n"
        "       KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) PERMISSAO\n"
        "  FROM KORVA_FIN.INSTRUCAO_COBRANCA\n"
        " WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo AND VISIVEL_TITULO_RECEBER = 1");
    q.ParamByName("codigo").SetValue(t.FieldByName("CODIGO_INSTRUCAO_COBRANCA").Value());
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("A instrução de cobrança informada não é válida.", ui::TMsgDlgType::mtError, ui::mbOK);
        if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
        // Aborting stops the rest of the method, so the record doesn't receive a description for
        // the refused code.
        rtl::Abort();
    }
    if (q.FieldByName("PERMISSAO").AsInteger() == 0) {
        ui::MessageDlg(MensagemSemPermissao(q.FieldByName("DESCRICAO").AsString()), ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    // Cleared first because only type "D" sets a mask; a date mask would otherwise remain after
    // changing to another instruction.
    DBEdit2->SetEditMask("");
    if (q.FieldByName("TEM_COMPLEMENTO").AsInteger() == 1) {
        DBEdit2->SetEnabled(true);
        DBEdit2->SetColor(ui::clWindow);
        DBEdit2->SetReadOnly(false);
        const std::string tipo = q.FieldByName("TIPO_COMPLEMENTO").AsString();
        if (tipo == "D") {
            // In this mask 9 is an optional digit and 0 a required one, so the year needs all four
            // digits.
            DBEdit2->SetEditMask("99/99/0000");
        } else if (tipo == "V") {
            // This type takes no typed text: the field receives "." and becomes read-only, though
            // it stays enabled.
            t.FieldByName("COMPLEMENTO").SetAsString(".");
            DBEdit2->SetReadOnly(true);
        }
    } else {
        t.FieldByName("COMPLEMENTO").SetAsString(".");
        DBEdit2->SetEnabled(false);
        DBEdit2->SetColor(ui::clMenu);
    }
    t.FieldByName("DESCRICAO").SetValue(q.FieldByName("DESCRICAO").Value());
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::b_instrucaoClick() {
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT /*PRG #4050*/ DESCRICAO \"Descrição\", CODIGO_INSTRUCAO_COBRANCA \"Código\" FROM KORVA_FIN.INSTRUCAO_COBRANCA\n"
        " WHERE UPPER(DESCRICAO) LIKE :wordsearch AND VISIVEL_TITULO_RECEBER = 1\n"
        "   AND KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) = 1 ORDER BY 1");
    // The result is taken from the second column, the code, while ORDER BY 1 sorts by description.
    // Changing the column order would break both.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    // A null result means that nothing was chosen, and the record stays untouched.
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("CODIGO_INSTRUCAO_COBRANCA").SetValue(v);
    // Writing the field from code does not fire the edit's exit event, so the check is called
    // directly.
    DBEdit1Exit();
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::B_NovoClick(ui::TObject* Sender) {
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    TF_DetailGrid2::B_NovoClick(Sender);
}

// The window has a single way out among its buttons: OK is relabelled and Cancel hidden.
TF_Titulo_Receber_Novo_Observacao_Instrucao::TF_Titulo_Receber_Novo_Observacao_Instrucao() {
    SetCaption("Observação Instrução");
    B_OK->SetCaption("&Sair");
    B_Cancela->SetVisible(false);
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetMaxLength(1024);
    DBMemo1->SetAlign(ui::TAlign::alClient);
    OnShow = [this](ui::TObject*) { FormShow(); };
}

void TF_Titulo_Receber_Novo_Observacao_Instrucao::FormShow() {
    // up to 500 characters fit the memo; longer texts scroll
    const std::string texto = DBMemo1->Field() ? DBMemo1->Field()->AsString() : DBMemo1->Text();
    size_t caracteres = 0;
    // Counts UTF-8 characters by skipping continuation bytes, whose top bits are 10. "ção" takes
    // five bytes but counts as three, so accents don't bring the scroll bar early.
    for (unsigned char ch : texto) caracteres += (ch & 0xC0) != 0x80;
    // Exactly 500 characters still show without a scroll bar; 501 bring it up.
    DBMemo1->SetScrollBars(caracteres > 500 ? ui::TScrollStyle::ssVertical : ui::TScrollStyle::ssNone);
}
