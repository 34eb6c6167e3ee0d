// Fuzz entry: one body handed to every reader of the slip web service's
// answers. An answer refused as invalid (rtl::Exception) is expected; a
// crash, hang or any other exception is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "slips/FMXUtils.h"
#include "slips/RespostaPlugBoleto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string corpo(reinterpret_cast<const char*>(data), size);
    const TOrigemResposta origem{"GET", "/api/v1/boletos"};
    try {
        LeRespostaRegistro(corpo, origem);
    } catch (const rtl::Exception&) {
    }
    try {
        LeRespostaConsulta(corpo, origem);
    } catch (const rtl::Exception&) {
    }
    try {
        LeProtocoloImpressao(corpo, origem);
    } catch (const rtl::Exception&) {
    }
    try {
        TFMXUtils::ReplaceHexToString(corpo);
    } catch (const rtl::Exception&) {
    }
    return 0;
}
