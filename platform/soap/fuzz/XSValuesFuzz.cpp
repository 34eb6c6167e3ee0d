// Fuzz entry: the XML Schema value readers over one input. A refused text
// (rtl::EConvertError) is expected; a crash, a stray exception or a value
// whose written text does not read back the same is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/soap/Remotable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        soap::TXSDateTime value;
        value.XSToNative(text);
        const std::string written = value.NativeToXS();
        soap::TXSDateTime again;
        again.XSToNative(written);
        if (again.NativeToXS() != written || again.Offset() != value.Offset()) std::abort();
    } catch (const rtl::EConvertError&) {
    }
    try {
        soap::TXSDecimal value;
        value.XSToNative(text);
        if (value.DecimalString() != text) std::abort();
    } catch (const rtl::EConvertError&) {
    }
    return 0;
}
