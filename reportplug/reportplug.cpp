// reportplug, the report library: the entry points the host calls.
#include "finplug/frame/LibraryFrame.h"
#include "platform/rtl/Export.h"
#include "reportplug/U_RExtratoOrdemVenda.h"
#include "webservices/ServicosWeb.h"

namespace {
// Given when the library is loaded; the start-up registers them before its first entry point runs.
[[maybe_unused]] const bool servicosWeb = (frame::SetServiceRegistration([] { RegistraServicosWeb(); }), true);
}  // namespace

KORVA_FRAME_EXPORTS

KORVA_EXPORT void Ex_F_RExtratoOrdemVenda(void*, bool modal) {
    frame::RunScreenExport("Ex_F_RExtratoOrdemVenda", modal, []() -> ui::TCustomForm& {
        F_RExtratoOrdemVenda = &ui::Application().CreateForm<TF_RExtratoOrdemVenda>("F_RExtratoOrdemVenda");
        return *F_RExtratoOrdemVenda;
    });
}
