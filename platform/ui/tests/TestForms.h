/*
 * Builds a small form with three edits, two buttons with modal results and a popup menu, and
 * records its life events for tests to read. The create and show events go to the form's own log.
 * The destroy event goes to a static list, because the log dies with the form.
 */
#pragma once
// Small screens shared by the tests.
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace uitest {

// Three edits and OK/Cancel buttons; Enter moves to the next control as the
// base forms do with key preview.
class TF_TresCampos : public ui::TForm {
public:
    TF_TresCampos() {
        SetCaption("Três campos");
        SetKeyPreview(true);
        E_Um = &ui::CreateControl<ui::TEdit>(*this, "E_Um", this);
        E_Dois = &ui::CreateControl<ui::TEdit>(*this, "E_Dois", this);
        E_Tres = &ui::CreateControl<ui::TEdit>(*this, "E_Tres", this);
        B_OK = &ui::CreateControl<ui::TButton>(*this, "B_OK", this);
        B_OK->SetCaption("&OK");
        B_OK->SetModalResult(ui::mrOk);
        B_Cancela = &ui::CreateControl<ui::TButton>(*this, "B_Cancela", this);
        B_Cancela->SetCaption("&Cancela");
        B_Cancela->SetModalResult(ui::mrCancel);
        PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
        Sair1 = &PopupMenu1->AddItem(*this, "Sair1", "&Sair", ui::TextToShortCut("Esc"));
        Sair1->OnClick = [this](ui::TObject*) { Close(); };
        SetPopupMenu(PopupMenu1);
        // Zeroing the key swallows the Enter character so the focused control does not handle it
        // as well; other keys pass through unchanged.
        OnKeyPress = [this](ui::TObject*, char32_t& key) {
            if (key == U'\r') {
                key = 0;
                SelectNext(ActiveControl(), true, true);
            }
        };
        OnCreate = [this](ui::TObject*) { log.push_back("create"); };
        OnShow = [this](ui::TObject*) { log.push_back("show"); };
        OnDestroy = [this](ui::TObject*) { destroyed().push_back(Name()); };
    }
    // One list shared by all instances and not cleared here, so names pile up through a run; clear
    // it first if a test needs only its own entries.
    static std::vector<std::string>& destroyed() {
        static std::vector<std::string> names;
        return names;
    }
    ui::TEdit* E_Um;
    ui::TEdit* E_Dois;
    ui::TEdit* E_Tres;
    ui::TButton* B_OK;
    ui::TButton* B_Cancela;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Sair1;
    std::vector<std::string> log;
};

}  // namespace uitest
