#pragma once
// What both report-parameter bases share: "&Visualiza", "&Imprime" and
// "&Sair", the print dialog, the Enter rule and the guard that keeps the
// heir's preview and print handlers from running twice while a report is
// being produced.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace forms {

struct TPrintFormTexts {
    const char* hintVisualiza;
    const char* hintImprime;
    const char* hintSair;
    bool exportar;         // the hidden "E&xportar" and "&Envia"
    bool memoMantemEnter;  // a focused memo keeps Enter (new line)
};

class TPrintFormBase : public ui::TForm, public TToolBarFrame {
public:
    ui::TSpeedButton* B_Visualiza = nullptr;
    ui::TSpeedButton* B_Imprime = nullptr;
    ui::TSpeedButton* B_Exportar = nullptr;
    ui::TSpeedButton* B_Envia = nullptr;
    ui::TToolButton* ToolButton1 = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPrintDialog* PrintDialog1 = nullptr;

    // Installs the click guard around the handlers bound to the two buttons.
    virtual void FormCreate(ui::TObject* Sender);
    virtual void FormShow(ui::TObject* Sender);
    // Empty; heirs put the report here.
    virtual void B_VisualizaClick(ui::TObject* Sender);
    virtual void B_ImprimeClick(ui::TObject* Sender);
    virtual void B_SairClick(ui::TObject* Sender);
    virtual void B_ConfiguraClick(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);

    bool BotaoClicadoAgora() const { return BotaoClicado; }

protected:
    explicit TPrintFormBase(const TPrintFormTexts& t);

private:
    // A click first writes the value being typed, and is ignored while a
    // guarded handler still runs.
    void Guarda(ui::TNotifyEvent& filho, ui::TControl* botao);

    bool memoMantemEnter_;
    bool BotaoClicado = false;
    ui::TNotifyEvent EventoVisualizaFilho;
    ui::TNotifyEvent EventoImprimeFilho;
};

}  // namespace forms
