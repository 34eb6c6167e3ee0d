#pragma once
// The stand-ins of the cheque printers' drivers write each call, one line
// with its arguments, to the file KORVA_CHEQUE_DRIVER_LOG names (nothing
// when it is not set) and answer success.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace standin {

inline void Registra(const std::string& linha) {
    const char* arquivo = std::getenv("KORVA_CHEQUE_DRIVER_LOG");
    if (!arquivo || !*arquivo) return;
    if (std::FILE* f = std::fopen(arquivo, "a")) {
        std::fputs((linha + "\n").c_str(), f);
        std::fclose(f);
    }
}

inline std::string Arg(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("NULL"); }

}  // namespace standin
