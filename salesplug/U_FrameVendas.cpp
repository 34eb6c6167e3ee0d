#include "salesplug/U_FrameVendas.h"

#include "finplug/frame/LibraryFrame.h"
#include "platform/ui/Forms.h"
#include "salesplug/C_PesquisaGlobalXE.h"

namespace vendas {

void CriaObjetosGlobais() {
    frame::EnsureLoaded();
    if (!F_PesquisaGlobalXE)
        F_PesquisaGlobalXE = &ui::Application().CreateForm<TF_PesquisaGlobalXE>("F_PesquisaGlobalXE");
}

void DBSync(sqlite3* hostHandle) {
    CriaObjetosGlobais();
    frame::DBSync(hostHandle);
}

void LibExit() {
    if (TF_PesquisaGlobalXE* dialogo = F_PesquisaGlobalXE) {
        F_PesquisaGlobalXE = nullptr;
        if (ui::TComponent* dono = dialogo->Owner()) dono->FreeComponent(*dialogo);
    }
    frame::LibExit();
}

}  // namespace vendas
