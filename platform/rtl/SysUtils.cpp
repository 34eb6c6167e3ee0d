#include "platform/rtl/SysUtils.h"

namespace rtl {

void Abort() { throw EAbort(); }

}  // namespace rtl
