#pragma once
// The pieces the product reports place on their bands: a component at its box
// in the reports' small font, and a caption.
#include <string>

#include "platform/print/Report.h"

namespace pecas_relatorio {

template <class T>
T& Em(print::TBand& banda, const std::string& nome, double left, double top, double width, double height = 4.5) {
    T& c = banda.Add<T>(nome);
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    c.Font.Size = 8;
    return c;
}

inline print::TLabel& Rotulo(print::TBand& b, const std::string& texto, double left, double top, double width,
                             bool negrito = true) {
    auto& l = Em<print::TLabel>(b, "", left, top, width);
    l.Caption = texto;
    l.Font.Bold = negrito;
    return l;
}

}  // namespace pecas_relatorio
