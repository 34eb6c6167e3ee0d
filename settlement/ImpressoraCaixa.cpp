#include "settlement/ImpressoraCaixa.h"

#include <cstdlib>

#include "platform/devices/PrinterPort.h"
#include "platform/print/RDprint.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace settlement {

TImpressoraCaixa::TImpressoraCaixa() {
    const char* p = std::getenv("KORVA_PORTA_CAIXA");
    porta_ = print::TRDprint::CaminhoPorta(p && *p ? p : "LPT1");
}

void TImpressoraCaixa::Abre() { Escreve({}); }

void TImpressoraCaixa::Escreve(std::string_view texto) {
    try {
        devices::EnviaParaPorta(porta_, rtl::ToCp1252(texto));
    } catch (const devices::EPortaImpressora&) {
        throw rtl::Exception(kErroImpressoraCaixa);
    }
}

}  // namespace settlement
