#include "salesplug/C_Global_FormXE.h"

#include "common/forms/FormHelpers.h"
#include "platform/ui/Keys.h"

ui::TSpeedButton& TCF_Global_FormXE::BotaoToolBar(const std::string& name, const std::string& caption,
                                                  const std::string& hint) {
    return forms::AddToolButton(*this, *ToolBar1, name, caption, hint);
}

ui::TToolButton& TCF_Global_FormXE::DivisorToolBar(const std::string& name) {
    return forms::AddDivider(*this, *ToolBar1, name);
}

bool LocalizaFiltro(ui::TCustomForm&, ui::TMenuItem& Localizar, ui::TMenuItem& LimparFiltro) {
    // The filter component is not part of these libraries: no form holds one.
    Localizar.SetVisible(false);
    LimparFiltro.SetVisible(false);
    return false;
}

TCF_Single_FormXE::TCF_Single_FormXE() { SetCaption("<coloque um título aqui>"); }

void TCF_Single_FormXE::AfterConstruction() {
    B_Sair = &BotaoToolBar("B_Sair", "&Sair", "Fechar a janela");
    Main_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Main_PopupMenu");
    Localizar = &Main_PopupMenu->AddItem(*this, "Localizar", "Localizar", ui::TextToShortCut("F9"));
    LimparFiltro = &Main_PopupMenu->AddItem(*this, "LimparFiltro", "Limpar Filtro", ui::TextToShortCut("F10"));
    Main_PopupMenu->AddItem(*this, "N1", "-");
    Sair1 = &Main_PopupMenu->AddItem(*this, "Sair1", "&Sair", ui::TextToShortCut("Ctrl+F4"));
    SetPopupMenu(Main_PopupMenu);
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    Sair1->OnClick = [this](ui::TObject*) { B_Sair->Click(); };
    FormCreate(this);
    TCF_Global_FormXE::AfterConstruction();
}

void TCF_Single_FormXE::B_SairClick(ui::TObject*) { Close(); }

void TCF_Single_FormXE::FormCreate(ui::TObject*) { LocalizaFiltro(*this, *Localizar, *LimparFiltro); }
