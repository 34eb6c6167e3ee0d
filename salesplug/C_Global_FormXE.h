#pragma once
// The second generation of base forms, on the sales library's second
// connection. TCF_Global_FormXE is the seventh-generation template frame
// (toolbar frame, Enter rule, update flags of a dataset's fields) under its
// own name.
#include <string>

#include "common/forms/C_Global_Form7.h"
#include "platform/ui/Menus.h"

class TCF_Global_FormXE : public TCF_Global_Form7 {
protected:
    ui::TSpeedButton& BotaoToolBar(const std::string& name, const std::string& caption, const std::string& hint);
    ui::TToolButton& DivisorToolBar(const std::string& name);
};

// Binds the "Localizar" and "Limpar Filtro" entries to the first filter
// component of the form; none of the sales screens holds one, so both stay
// hidden. True when one was found.
bool LocalizaFiltro(ui::TCustomForm& Form, ui::TMenuItem& Localizar, ui::TMenuItem& LimparFiltro);
