#pragma once
// The CMC-7 line at the foot of a cheque, as a reader sends it or a user
// types it: three fields with their separator symbols. Cleaned, a complete
// line is 30 digits; its three modulo-10 digits guard the fields (position
// 19 over 1-7, 8 over 9-18, 30 over 20-29). The receipt's cheque editor and
// the settlement's cheque reader split it here.
#include <optional>
#include <string>

struct TLinhaCMC7 {
    std::string Banco;    // positions 1-3
    std::string Agencia;  // 4-7
    std::string Cheque;   // 12-17
    std::string Conta;    // 24-29: the field's first digits vary by bank
    std::string Codigo;   // the 30 cleaned digits
};

// The fields of a line, or nothing when the cleaned line is not 30 digits or
// a check digit fails.
std::optional<TLinhaCMC7> DivideCMC7(const std::string& linha);
