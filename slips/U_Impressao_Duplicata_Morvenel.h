#pragma once
// Duplicates of a client plant written as a fixed-column text file (36 lines
// each) and sent raw to the workstation's printer.
#include "platform/host/TF_Nota_Faturada.h"

// The duplicates of the invoices the host left under key 0 of
// KORVA.CLAUSULA_IN (else those of their load). The file is written whole in
// the private temporary folder under a name of its own, then sent through the
// printer port (KORVA_PRN) or to the print queue as raw bytes; the titles
// printed ('G' -> 'I') are committed only once it was sent.
void ImprimeDuplicataMorvenel(hostscreens::TF_Nota_Faturada& F_Nota_Faturada);

// The 36 lines of one duplicate, each ending in CR LF (the current row of the
// duplicates query; the amount in words as given).
std::string LinhasDuplicataMorvenel(const db::TDataSet& Duplicata, const std::string& ValorExtenso);
