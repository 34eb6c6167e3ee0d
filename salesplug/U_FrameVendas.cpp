/*
 * Hands the global variable and the name of each of the four search dialogs to the library frame,
 * which receives the list when the library is loaded.
 */
#include "salesplug/U_FrameVendas.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "salesplug/C_PesquisaGlobalXE.h"

namespace vendas {

frame::SearchDialogs DialogosVendas() {
    return {frame::GlobalDialog(F_PesquisaGlobal, "F_PesquisaGlobal"),
            frame::GlobalDialog(F_PesquisaGlobal2, "F_PesquisaGlobal2"),
            frame::GlobalDialog(F_PesquisaGlobal5, "F_PesquisaGlobal5"),
            frame::GlobalDialog(F_PesquisaGlobalXE, "F_PesquisaGlobalXE")};
}

}  // namespace vendas
