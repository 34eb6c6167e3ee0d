#pragma once
// The printer port: bytes sent raw to a port of the machine ("LPT1".."LPT9",
// "COM1".."COM9") or to a device or file that already exists. Nothing is
// ever created, truncated or run in its place: the dot-matrix pages and the
// duplicate files all leave through here.
#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"

namespace devices {

class EPortaImpressora : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The device a port name stands for: "LPT1".."LPT9" -> /dev/lp0../dev/lp8,
// "COM1".."COM9" -> /dev/ttyS0../dev/ttyS8 (any letter case); any other
// value is a path and stands for itself.
std::string CaminhoPortaImpressora(const std::string& porta);

// Writes every byte to the port, opened write-only and appending (a plain
// file standing in for a printer keeps what it was sent before). Raises
// EPortaImpressora naming the port when it does not exist or cannot be
// opened or written.
void EnviaParaPorta(const std::string& porta, std::string_view bytes);

// The workstation's "PRN", the printer a raw text file is typed to: the
// setting KORVA_PRN (a port name or a path), empty when not set, which sends
// the file to the default print queue instead.
std::string PortaPRN();

}  // namespace devices
