#pragma once
// Text helpers through which every slip, bar-code and bank-file field passes.
#include <string>
#include <string_view>

// Upper-cased, trimmed, accents folded (others outside the allowed signs become
// blanks), then filled to `largura` with `preenchimento` (a fill that is not a
// digit or letter becomes a blank). A longer text is cut: left-aligned keeps
// its start, right-aligned its end. Formatar(x, n) is the zero-filled numeric
// field of the bank layouts.
std::string Formatar(std::string_view texto, int largura, bool esquerda = false, char32_t preenchimento = U'0');

// The text laid into an edit mask ("99.999.999/9999-99;0;_"): mask, a flag
// saying whether the text already holds the literals, and the blank.
std::string FormatarMascara(std::string_view mascara, std::string_view texto);

// The text from its first "-" or digit 1-9 on; empty when there is none.
std::string TirarZerosEsquerda(std::string_view texto);
