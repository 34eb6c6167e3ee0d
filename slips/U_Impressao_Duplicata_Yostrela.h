#pragma once
// Duplicates of a client plant printed one document each on the host's
// dot-matrix component, with the special conditions asked once per screen.
#include <string>

#include "platform/host/TF_Nota_Faturada.h"

// The open titles the host left under key 2 of KORVA.CLAUSULA_IN. A title is
// marked printed ('G' -> 'I') when the print set-up was confirmed, committed
// once its document was handed over.
void ImprimeDuplicataYostrela(hostscreens::TF_Nota_Faturada& F_Nota_Faturada);

// The digits of the text as a number of 14 (CNPJ) or 11 (CPF) digits with
// the separators ("99.999.999/9999-99", "999.999.999-99"); empty when the text
// holds no digit.
std::string MascaraCNPJ(const std::string& Texto);
std::string MascaraCPF(const std::string& Texto);

// The special-conditions line for an answer of the input box (the answer is
// taken as plain text); empty for a blank answer.
std::string TextoCondicoesEspeciais(const std::string& Resposta);
