// Fuzz entry: a cheque reader's CMC-7 line, as a serial packet or a typed
// code brings it. A line is split only when it cleans to 30 digits whose
// three check digits hold; a split line's fields are the pieces of its code.
// A crash, hang or exception is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/routines/LinhaCMC7.h"
#include "common/routines/U_Arquivos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // bytes that are no UTF-8 are read as Latin-1, so the cleaned text may be longer
    const std::string limpo = LimpaCMC7(input);
    const auto linha = DivideCMC7(input);
    if (!linha) return 0;
    if (linha->Codigo != limpo || linha->Codigo.size() != 30) std::abort();
    if (linha->Banco != limpo.substr(0, 3) || linha->Agencia != limpo.substr(3, 4) ||
        linha->Cheque != limpo.substr(11, 6) || linha->Conta != limpo.substr(23, 6))
        std::abort();
    return 0;
}
