/*
 * Runs a modal dialog over one record of a dataset owned by the caller. The operation methods go
 * through Mostra, which stores the dataset and the operation letter before ShowModal, because
 * FormActivate reads both to open an edit or an insert or to lock the controls. B_OKClick posts
 * what FormActivate opened, and FormClose cancels an edit or insert still pending however the
 * dialog is closed.
 */
#include "payments/batchcheques/C_Detail_Grid.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/ui/Dialogs.h"

TF_Detail_Grid::TF_Detail_Grid() {
    SetKeyPreview(true);
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this, 67, 25));
    B_OK = &forms::AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
    B_Cancela = &forms::AddToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
    // The handlers are lambdas that call virtual methods, so a descendant changes the behaviour by
    // overriding and need not assign the events again.
    B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };
    OnActivate = [this](ui::TObject* s) { FormActivate(s); };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_Detail_Grid::Mostra(db::TDataSet& tabela, char operacao) {
    MainTable = &tabela;
    operation = operacao;
    ShowModal();
}

void TF_Detail_Grid::NovoRegistro(db::TDataSet& t) { Mostra(t, 'N'); }
void TF_Detail_Grid::AlteraRegistro(db::TDataSet& t) { Mostra(t, 'A'); }
void TF_Detail_Grid::ConsultaRegistro(db::TDataSet& t) { Mostra(t, 'C'); }

void TF_Detail_Grid::FocaPrimeiro() {
    if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_Detail_Grid::FormActivate(ui::TObject*) {
    // Starts each activation as not confirmed; B_OKClick sets it and B_CancelaClick clears it.
    press_ok = false;
    if (!MainTable) {
        // Shown without one of its operations: refused and closed (the host
        // keeps running).
        ui::MessageDlg("Procedimento inválido de ativação do formulário.", ui::TMsgDlgType::mtError, ui::mbOK);
        SetModalResult(ui::mrCancel);
        return;
    }
    switch (operation) {
        case 'A':
            MainTable->Edit();
            FocaPrimeiro();
            break;
        case 'N':
            MainTable->Insert();
            FocaPrimeiro();
            break;
        case 'C':
            HabilitaControles(*this, false);
            // Enabled again after the lock, so that a consulted record can still be closed with
            // OK.
            B_OK->SetEnabled(true);
            break;
        default:
            break;
    }
}

void TF_Detail_Grid::B_OKClick(ui::TObject*) {
    press_ok = true;
    if (!MainTable) return;
    switch (operation) {
        case 'A':
            // Posts only if the edit is still open, since the record may have been posted or
            // cancelled while the dialog was shown.
            if (MainTable->State() == db::TDataSetState::dsEdit) MainTable->Post();
            MainTable->Refresh();
            Close();
            break;
        case 'N':
            if (MainTable->State() == db::TDataSetState::dsInsert) MainTable->Post();
            MainTable->Refresh();
            // The dialog stays open with a fresh record, so several can be entered in a row. The
            // last, unfinished insert is dropped by B_CancelaClick or FormClose.
            MainTable->Insert();
            FocaPrimeiro();
            break;
        default:
            Close();
    }
}

void TF_Detail_Grid::B_CancelaClick(ui::TObject*) {
    if (MainTable) MainTable->Cancel();
    press_ok = false;
    Close();
}

void TF_Detail_Grid::FormClose(ui::TObject*, ui::TCloseAction&) {
    if (MainTable && (MainTable->State() == db::TDataSetState::dsEdit ||
                      MainTable->State() == db::TDataSetState::dsInsert))
        MainTable->Cancel();
}

void TF_Detail_Grid::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, true); }
