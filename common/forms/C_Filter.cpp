/*
 * Builds a small dialog with an OK and a Cancela button whose click handlers just close it; the
 * handlers are virtual, so an override in a derived dialog runs instead.
 */
#include "common/forms/C_Filter.h"

TFilter::TFilter() {
    SetCaption("Filter");
    SetKeyPreview(true);
    // Assigns only the TToolBarFrame part of the dialog, which fills ToolBar1 before the buttons
    // are placed on it.
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this, 67, 25));
    B_OK = &forms::AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
    B_Cancela = &forms::AddToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
    for (ui::TSpeedButton* b : {B_OK, B_Cancela}) {
        b->Font().Style = ui::fsBold;
        b->Font().Color = ui::clNavy;
    }
    B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TFilter::B_OKClick(ui::TObject*) { Close(); }

void TFilter::B_CancelaClick(ui::TObject*) { Close(); }

void TFilter::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, true); }
