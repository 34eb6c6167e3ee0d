/*
 * Edits a list's current row as the older editor does, but leaves the pending value to the button
 * handlers. A click on new or save first runs ExecutaOnExit and then the base's handler, while
 * Grava itself only runs OnBeforeSave and the transaction. Code that calls Grava directly must
 * therefore call ExecutaOnExit before it.
 */
#include "common/forms/C_DetailGrid5.h"

#include "platform/ui/Dialogs.h"

TF_DetailGrid5::TF_DetailGrid5()
    : TEditorBase({"Gravar e inserir um registro", "Gravar e fechar a tela", "Fechar a janela",
                   ui::ShortCut(ui::VK_RETURN, 0), true, "siLang_F_DetailGrid5", true}) {}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno) {
    // Without Pergunta no dialog opens and Retorno goes to Exclui in place of the user's answer.
    Exclui(MTable, Pergunta ? ui::MessageDlg(PerguntaExcluir(), ui::TMsgDlgType::mtConfirmation, ui::mbYesNo)
                            : Retorno);
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery& MTable) {
    MainTable = &MTable;
    // Its initialiser records the four states before the loop below disables anything, and the
    // destructor gives them back even if ShowModal throws. A button that was already disabled
    // stays disabled.
    struct Devolve {
        ui::TSpeedButton* botoes[2];
        ui::TMenuItem* itens[2];
        bool botao[2], item[2];
        ~Devolve() {
            for (int i = 0; i < 2; ++i) {
                botoes[i]->SetEnabled(botao[i]);
                itens[i]->SetEnabled(item[i]);
            }
        }
    } devolve{{B_Grava, B_Novo}, {Grava1, Novo1}, {B_Grava->Enabled(), B_Novo->Enabled()},
              {Grava1->Enabled(), Novo1->Enabled()}};
    for (int i = 0; i < 2; ++i) {
        devolve.botoes[i]->SetEnabled(false);
        devolve.itens[i]->SetEnabled(false);
    }
    ShowModal();
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Grava() {
    if (OnBeforeSave) OnBeforeSave();
    forms::GravaEmTransacao(*MainTable, OnCommit);
}

void TF_DetailGrid5::ExecutaOnExit() { forms::ExecutaSaida(*this, false); }

void TF_DetailGrid5::B_NovoClick(ui::TObject* Sender) {
    ExecutaOnExit();
    TEditorBase::B_NovoClick(Sender);
}

void TF_DetailGrid5::B_GravaClick(ui::TObject* Sender) {
    ExecutaOnExit();
    TEditorBase::B_GravaClick(Sender);
}

void TF_DetailGrid5::FormCreate(ui::TObject* Sender) {
    TEditorBase::FormCreate(Sender);
    // Remembers the control that is active once the base has finished, so that FormShow can return
    // the focus to it at each opening.
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(ui::TObject*) {
    if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::CliqueTitulo(ui::TColumn& Column) {
    db::TField* field = Column.Field();
    if (!field) return;
    if (auto* query = dynamic_cast<db::TCustomQuery*>(field->DataSet()))
        forms::SortAscendingAtMarker(*query, field->FieldName());
}
