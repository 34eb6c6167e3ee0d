// reportplug, the report library: the entry points the host calls.
#include "finplug/frame/LibraryFrame.h"
#include "platform/rtl/Export.h"

KORVA_FRAME_EXPORTS

KORVA_PENDING_SCREEN_EXPORT(Ex_F_RExtratoOrdemVenda)
