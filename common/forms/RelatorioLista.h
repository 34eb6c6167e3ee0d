#pragma once
// What the list and title reports share: the company logo loaded once and
// the footer's system variables.
#include <exception>
#include <string>

#include "common/routines/U_RotinasGlobais.h"
#include "platform/print/Report.h"

namespace relatorio_lista {

// The session company's logo, loaded on the image's first print; a logo that
// cannot be read leaves the image empty.
inline void CarregaLogo(print::TImage* logo) {
    if (!logo || !logo->Visible || logo->Tag != 0) return;
    logo->Tag = 1;
    try {
        if (auto l = LogotipoEmpresa()) logo->Picture.assign(l->begin(), l->end());
    } catch (const std::exception&) {
        logo->Picture.clear();
    }
}

inline print::TSystemVariable& Variavel(print::TBand& b, const std::string& nome, print::TSystemVariableType tipo,
                                        double left, double top, double width, const std::string& formato = {}) {
    print::TSystemVariable& v = b.Add<print::TSystemVariable>(nome);
    v.VarType = tipo;
    v.DisplayFormat = formato;
    v.Left = left;
    v.Top = top;
    v.Width = width;
    v.Height = 4;
    v.Font.Size = 7;
    return v;
}

// A detail column of a list report: the field at left and width in small
// print, numbers right-aligned; format as the column shows its values.
inline print::TDBText& Campo(print::TBand& b, const std::string& nome, const std::string& campo, double left,
                             double width, const std::string& formato, bool numero) {
    print::TDBText& v = b.Add<print::TDBText>(nome);
    v.DataField = campo;
    v.Left = left;
    v.Top = 0.5;
    v.Width = width;
    v.Height = 4;
    v.Font.Size = 7;
    v.DisplayFormat = formato;
    if (numero) v.Alignment = print::TAlignment::Right;
    return v;
}

}  // namespace relatorio_lista
