#include "salesplug/C_Global_FormXE.h"

#include "common/forms/FormHelpers.h"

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
