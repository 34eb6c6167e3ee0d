#pragma once
// TF_Print_Form: the first-generation report-parameter form. Its guard keeps
// the heir's "&Visualiza" and "&Imprime" handlers from running twice while a
// report is being produced.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace forms {
// Wraps the click handlers of two buttons so that a click first writes the
// value being typed, and is ignored while a guarded handler still runs.
void InstalaGuardaCliques(ui::TCustomForm& form, ui::TControl& visualiza, ui::TControl& imprime,
                          ui::TNotifyEvent& eventoVisualiza, ui::TNotifyEvent& eventoImprime, bool& botaoClicado);
}  // namespace forms

class TF_Print_Form : public ui::TForm {
public:
    TF_Print_Form();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    ui::TSpeedButton* B_Visualiza = nullptr;
    ui::TSpeedButton* B_Imprime = nullptr;
    ui::TToolButton* ToolButton1 = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPrintDialog* PrintDialog1 = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Visualiza1 = nullptr;
    ui::TMenuItem* Imprime1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    virtual void FormCreate(ui::TObject* Sender);
    // Enables the two buttons as the user's permission on the form says.
    virtual void FormShow(ui::TObject* Sender);
    // Empty; heirs put the report here.
    virtual void B_VisualizaClick(ui::TObject* Sender);
    virtual void B_ImprimeClick(ui::TObject* Sender);
    virtual void B_SairClick(ui::TObject* Sender);
    virtual void B_ConfiguraClick(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);

    bool BotaoClicadoAgora() const { return BotaoClicado; }

private:
    bool BotaoClicado = false;
    ui::TNotifyEvent EventoVisualizaFilho;
    ui::TNotifyEvent EventoImprimeFilho;
};
