#pragma once
// Field formatting of the remittance files: every fixed-width field of every
// bank layout is written through these few routines.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

// Texto preceded by "0" up to Tamanho characters; never cuts.
std::string PreencheZeros(std::string_view Texto, int Tamanho);
// Texto followed by blanks up to Tamanho characters; never cuts.
std::string PreencheBrancos(std::string_view Texto, int Tamanho);
// The characters 0-9, A-Z and a-z of Texto, in order.
std::string SomenteAlfanumericos(std::string_view Texto);

namespace remessa {

// Upper case of the letters a to z only: accented letters keep their case,
// so a field never changes width and "ação" becomes "AçãO".
std::string MaiusculasAZ(std::string_view texto);
// The first n characters of texto (all of it when shorter).
std::string Corta(std::string_view texto, int n);
// The character at 1-based position i of texto, "" past its end.
std::string Caractere(std::string_view texto, int i);

// An amount as cents zero-filled to the width (correct decimal rounding,
// halves away from zero). A negative amount has no field form: it raises,
// so that it never reaches a file as a broken field.
std::string Centavos(double valor, int tamanho);
// A whole number (a counter) zero-filled to the width; raises when negative.
std::string Inteiro(int64_t valor, int tamanho);

// Dates of the run and of the batch as the layouts write them.
std::string DataDDMMAAAA(rtl::TDateTime data);
std::string DataAAAAMMDD(rtl::TDateTime data);
std::string HoraHHNNSS(rtl::TDateTime hora);

// A record built field by field in layout order: 9 zero-filled, X
// blank-filled, L a literal, S blanks. Nothing is cut here; the writer
// checks the record's length against its layout.
class Registro {
public:
    Registro();
    Registro& N(std::string_view valor, int largura);
    Registro& X(std::string_view valor, int largura);
    Registro& L(std::string_view literal);
    Registro& S(int largura);
    const std::string& Texto() const { return texto_; }

private:
    std::string texto_;
};

// The characters a bank file can carry: a character outside ASCII becomes
// its plain letter (RemoveAcentos, and Ü, ü, ð, which it keeps) or a blank,
// one character for one.
std::string CaracteresDoLeiaute(std::string_view texto);
// A text field as the layouts take it: accents removed first, then upper
// case ("Frigorífico" -> "FRIGORIFICO"), then the file's character set.
std::string TextoBanco(std::string_view texto);
// The same, cut to n.
std::string SemAcentoCortaMaiuscula(std::string_view texto, int n);
// The digits of texto cut to n.
std::string DigitosCorta(std::string_view texto, int n);

}  // namespace remessa
