/*
 * Builds a dialog whose two buttons drop the focus and then set the modal result, while Enter
 * moves on to the next control.
 */
#include "common/forms/C_Filter5.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"

TFilter5::TFilter5() {
    SetCaption("Filter5");
    SetKeyPreview(true);
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this, 67, 25));
    SpeedButton2 = &forms::AddToolButton(*this, *ToolBar1, "SpeedButton2", "&OK", "");
    SpeedButton1 = &forms::AddToolButton(*this, *ToolBar1, "SpeedButton1", "&Cancela", "");
    SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };
    SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TFilter5::SpeedButton2Click(ui::TObject*) {
    // Speed buttons do not take the focus when clicked, so the focus is cleared here, before the
    // modal result ends the dialog.
    SetActiveControl(nullptr);
    SetModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click(ui::TObject*) {
    SetActiveControl(nullptr);
    SetModalResult(ui::mrCancel);
}

void TFilter5::FormKeyPress(ui::TObject*, char32_t& Key) {
    if (Key != U'\r' || !ActiveControl()) return;
    if (dynamic_cast<ui::TCustomDBGrid*>(ActiveControl())) {
        forms::EnterKeyRule(*this, Key, false);
        return;
    }
    // Enter is consumed before the move, so it stays consumed when SelectNext throws.
    Key = 0;
    try {
        SelectNext(ActiveControl(), true, true);
    } catch (const rtl::Exception&) {
        // moving on is a convenience; a control that refuses keeps the focus
    }
}
