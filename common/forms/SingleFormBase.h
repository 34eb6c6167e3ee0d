#pragma once
// What the single-form bases of both generations add to their toolbar
// frame: "&Sair" with Esc, the Enter rule and the current form's name for
// the audit log.
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"

namespace forms {

struct TSingleFormTexts {
    const char* hintSair;
    const char* menuSair;
    bool negritoAzul;     // "&Sair" in bold navy
    bool memoMantemEnter;  // a focused memo keeps Enter (new line)
};

template <class Base>
class TSingleFormOf : public Base {
public:
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu3 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    // Lets the window messages already queued run.
    virtual void FormCreate(ui::TObject*) { ui::Application().ProcessMessages(); }
    virtual void FormShow(ui::TObject*) { FormAtual = this->Name(); }
    virtual void FormDestroy(ui::TObject*) { FormAtual.clear(); }
    virtual void FormKeyPress(ui::TObject*, char32_t& Key) { EnterKeyRule(*this, Key, memoMantemEnter_); }
    virtual void B_SairClick(ui::TObject*) { this->Close(); }
    virtual void Sair1Click(ui::TObject*) { B_Sair->Click(); }

protected:
    explicit TSingleFormOf(const TSingleFormTexts& t) : memoMantemEnter_(t.memoMantemEnter) {
        this->SetKeyPreview(true);
        B_Sair = &AddToolButton(*this, *this->ToolBar1, "B_Sair", "&Sair", t.hintSair);
        if (t.negritoAzul) {
            B_Sair->Font().Style = ui::fsBold;
            B_Sair->Font().Color = ui::clNavy;
        }
        B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
        PopupMenu3 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu3");
        Sair1 = &PopupMenu3->AddItem(*this, "Sair1", t.menuSair, ui::ShortCut(ui::VK_ESCAPE, 0));
        Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
        this->SetPopupMenu(PopupMenu3);
        this->OnCreate = [this](ui::TObject* s) { FormCreate(s); };
        this->OnShow = [this](ui::TObject* s) { FormShow(s); };
        this->OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
        this->OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
    }

private:
    bool memoMantemEnter_;
};

}  // namespace forms
