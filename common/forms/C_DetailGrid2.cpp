/*
 * Edits the current row of a query that a list hands over, on top of the shared editor base.
 * Saving writes the pending value, runs OnBeforeSave and then saves MainTable in a transaction.
 */
#include "common/forms/C_DetailGrid2.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_DetailGrid2::TF_DetailGrid2()
    : TEditorBase({"Grava e insere um novo registro", "Grava e fecha a tela", "Fechar a tela",
                   ui::ShortCut(ui::VK_RETURN, ui::ssAlt), false, "siLang_F_DetailGrid2", false}) {}

void TF_DetailGrid2::ExcluiRegistro(db::TQuery& MTable) {
    Exclui(MTable, ui::MessageDlg(PerguntaExcluir(), ui::TMsgDlgType::mtConfirmation, ui::mbYesNo));
}

void TF_DetailGrid2::ConsultaRegistro(db::TQuery& MTable) {
    MainTable = &MTable;
    for (ui::TSpeedButton* b : {B_Grava, B_Novo}) b->SetEnabled(false);
    for (ui::TMenuItem* m : {Grava1, Novo1}) m->SetEnabled(false);
    // Enables the buttons and menu entries again on every way out, even when ShowModal throws. It
    // sets them all to enabled and does not look at their earlier state.
    struct Reativa {
        TF_DetailGrid2& f;
        ~Reativa() {
            for (ui::TSpeedButton* b : {f.B_Grava, f.B_Novo}) b->SetEnabled(true);
            for (ui::TMenuItem* m : {f.Grava1, f.Novo1}) m->SetEnabled(true);
        }
    } reativa{*this};
    ShowModal();
}

void TF_DetailGrid2::Novo() { MainTable->Insert(); }

void TF_DetailGrid2::Grava() {
    // Comes first so that OnBeforeSave and the save already find the typed value in its field.
    ExecutaOnExit();
    if (OnBeforeSave) OnBeforeSave();
    forms::GravaEmTransacao(*MainTable, OnCommit);
}

void TF_DetailGrid2::ExecutaOnExit() { forms::ExecutaSaida(*this, true); }

void TF_DetailGrid2::FormShow(ui::TObject*) {
    try {
        if (FirstTabField && FirstTabField->Enabled() && FirstTabField->CanFocus()) FirstTabField->SetFocus();
    } catch (const rtl::Exception&) {
        // the focus is a convenience; the editor opens anyway
    }
}
