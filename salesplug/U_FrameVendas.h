#pragma once
// The sales library's search dialogs: its start-up creates the dialog of the
// second connection where the finance library creates its report search.
#include "finplug/frame/LibraryFrame.h"

namespace vendas {

// TF_PesquisaGlobal, TF_PesquisaGlobal2, TF_PesquisaGlobal5, TF_PesquisaGlobalXE.
frame::SearchDialogs DialogosVendas();

}  // namespace vendas
