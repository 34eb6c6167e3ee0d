/*
 * Builds the common report-parameter form and keeps its two report buttons from starting a second
 * report while one is running. The constructor binds the buttons to virtual handlers; FormCreate
 * then stores those bindings and puts Guarda in front of them. A button handler replaced after
 * FormCreate would bypass the guard.
 */
#include "common/forms/PrintFormBase.h"

namespace forms {

TPrintFormBase::TPrintFormBase(const TPrintFormTexts& t) : memoMantemEnter_(t.memoMantemEnter) {
    SetCaption("Relatorio");
    SetKeyPreview(true);
    // Fills the inherited frame pointers, which the button calls below need through ToolBar1.
    TToolBarFrame::operator=(CreateToolBarFrame(*this));
    B_Visualiza = &AddToolButton(*this, *ToolBar1, "B_Visualiza", "&Visualiza", t.hintVisualiza);
    B_Imprime = &AddToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", t.hintImprime);
    // When exportar is false both pointers stay null, so heirs must test them before use.
    if (t.exportar) {
        B_Exportar = &AddToolButton(*this, *ToolBar1, "B_Exportar", "E&xportar", "Exportar");
        B_Exportar->SetVisible(false);
        B_Envia = &AddToolButton(*this, *ToolBar1, "B_Envia", "&Envia", "Enviar E-mail");
        B_Envia->SetVisible(false);
    }
    ToolButton1 = &AddDivider(*this, *ToolBar1, "ToolButton1");
    B_Sair = &AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", t.hintSair);
    B_Visualiza->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    PrintDialog1 = &ui::Create<ui::TPrintDialog>(*this, "PrintDialog1");
    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

// Must run once per form. A second run would store the guard as its own inner handler, and the
// nested call would find BotaoClicado set and return without producing a report.
void TPrintFormBase::FormCreate(ui::TObject*) {
    ui::Application().ProcessMessages();
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](ui::TObject*) { Guarda(EventoVisualizaFilho, B_Visualiza); };
    B_Imprime->OnClick = [this](ui::TObject*) { Guarda(EventoImprimeFilho, B_Imprime); };
    BotaoClicado = false;
}

void TPrintFormBase::Guarda(ui::TNotifyEvent& filho, ui::TControl* botao) {
    // Dropping the focus makes the edit being typed in leave and store its value before the report
    // reads it. It happens even for a click that is then ignored.
    SetActiveControl(nullptr);
    if (BotaoClicado) return;  // the first click is still producing its report
    BotaoClicado = true;
    // The destructor clears the flag on every way out, including an exception from the handler;
    // otherwise both buttons would stay dead after one failed report. The flag is shared, so a
    // print click during a preview is ignored too.
    struct Libera {
        bool& flag;
        ~Libera() { flag = false; }
    } libera{BotaoClicado};
    if (filho) filho(botao);
}

void TPrintFormBase::FormShow(ui::TObject*) {}

void TPrintFormBase::B_VisualizaClick(ui::TObject*) {}

void TPrintFormBase::B_ImprimeClick(ui::TObject*) {}

void TPrintFormBase::B_SairClick(ui::TObject*) { Close(); }

void TPrintFormBase::B_ConfiguraClick(ui::TObject*) { PrintDialog1->Execute(); }

void TPrintFormBase::FormKeyPress(ui::TObject*, char32_t& Key) { EnterKeyRule(*this, Key, memoMantemEnter_); }

}  // namespace forms
