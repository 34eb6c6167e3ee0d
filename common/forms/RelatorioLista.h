#pragma once
// What the list and title reports share: the company logo loaded once,
// captions, columns, totals and the footer's system variables.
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

// A caption in small print (7 points unless told), bold for headings.
inline print::TLabel& Rotulo(print::TBand& b, const std::string& nome, const std::string& texto, double left, double top,
                             double width, bool negrito = false, int tamanho = 7) {
    print::TLabel& l = b.Add<print::TLabel>(nome);
    l.Caption = texto;
    l.Left = left;
    l.Top = top;
    l.Width = width;
    l.Height = tamanho > 8 ? 6 : 4;
    l.Font.Size = tamanho;
    l.Font.Bold = negrito;
    return l;
}

// A caption and, 25 mm to its right, the field it names (a report's form of
// label and value rather than a column).
inline print::TDBText& CampoRotulado(print::TBand& b, const std::string& rotulo, const std::string& campo, double left,
                                     double top, const std::string& formato = "") {
    Rotulo(b, "ppL_" + campo + std::to_string(static_cast<int>(top)), rotulo, left, top, 25, true);
    print::TDBText& v =
        Campo(b, "ppDB_" + campo + std::to_string(static_cast<int>(top)), campo, left + 25, 60, formato, false);
    v.Top = top;
    return v;
}

// A column's total in the summary band, under the column.
inline print::TDBCalc& Soma(print::TBand& b, const std::string& nome, const std::string& campo, double left,
                            double width) {
    print::TDBCalc& soma = b.Add<print::TDBCalc>(nome);
    soma.DataField = campo;
    soma.DisplayFormat = "##,##0.00";
    soma.Left = left;
    soma.Top = 1;
    soma.Width = width;
    soma.Height = 4;
    soma.Font.Size = 7;
    soma.Font.Bold = true;
    return soma;
}

// A column of a list report: the field, its heading, position and width;
// value columns are right-aligned, shown as money and totalled.
struct ColunaLista {
    const char* campo;
    const char* titulo;
    double left, width;
    bool valor;
};

// The columns of a list report: headings in the page header at top, fields in
// the detail band (dates as dd/mm/yyyy) and the totals of value columns in the
// summary under a bold "Total".
template <class Colunas>
void MontaColunas(print::TReport& r, double top, const Colunas& colunas) {
    for (const ColunaLista& c : colunas) {
        // a text column stops short of the next one: a name cut at its edge never touches what follows
        const double largura = c.valor ? c.width : c.width - 1.5;
        print::TLabel& t = Rotulo(r.PageHeader, std::string("ppTit_") + c.campo, c.titulo, c.left, top, largura, true);
        if (c.valor) t.Alignment = print::TAlignment::Right;
        const std::string formato = c.valor                                     ? "##,##0.00"
                                    : std::string(c.campo).starts_with("DATA_") ? "dd/mm/yyyy"
                                                                                : "";
        Campo(r.Detail, std::string("ppDB_") + c.campo, c.campo, c.left, largura, formato, c.valor).Clip = true;
        if (c.valor) Soma(r.Summary, std::string("ppSoma_") + c.campo, c.campo, c.left, c.width);
    }
    r.Detail.Height = 5;
    r.Summary.Height = 6;
    Rotulo(r.Summary, "ppTotal", "Total", 100, 1, 20, true);
}

// A filter's line in a report header: "[X] " or "[ ] " before its text.
inline std::string Marca(bool marcado, const char* texto) {
    return std::string(marcado ? "[X] " : "[ ] ") + texto;
}

}  // namespace relatorio_lista
