#pragma once
// Routines only the sales library has: text layout for its certificate and
// guide prints, the head office of a company, focusing a control behind tab
// pages, and a conditional value.
#include <string>

#include "platform/rtl/Variant.h"

namespace ui {
class TWinControl;
}

// The platform's family name: this system runs where the NT family stood.
std::string NomePlataformaWindows();
// Texto widened with blanks to Largura, one per gap from left to right and
// the rest where the gaps ran out; cut to Largura when longer; unchanged
// when it holds no blank.
std::string JustificaTexto(const std::string& Texto, int Largura);
// The lines of Texto, each trimmed, joined by single blanks.
std::string JuntaLinhas(const std::string& Texto);
// The head office of a company registered as a branch, else the company
// itself; 0 when it is neither (on the host's connection).
int EmpresaMatriz(double CodigoEmpresa);
// Makes every tab page on the way to Controle active and focuses it.
void FocaControle(ui::TWinControl& Controle);
rtl::Variant IIfVariant(const rtl::Variant& Condicao, const rtl::Variant& SeVerdadeiro, const rtl::Variant& SeFalso);
