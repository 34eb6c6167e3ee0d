// finplug, the finance library: the entry points the host calls.
#include "finplug/frame/LibraryFrame.h"
#include "payables/U_Titulo_Pagar.h"
#include "payments/batchcheques/U_Impressao_Cheque_Tirvane.h"
#include "payments/U_Impressora_Cheque_Driver.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/Export.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "webservices/ServicosWeb.h"

namespace {
// Given when the library is loaded; the start-up registers them before its first entry point runs.
[[maybe_unused]] const bool servicosWeb = (frame::SetServiceRegistration([] { RegistraServicosWeb(); }), true);
// the cheque printers' drivers are closed before the host unloads the library
[[maybe_unused]] const bool driversCheque = (frame::SetExitStep([] { pagamento::LiberaDriversCheque(); }), true);
}  // namespace

KORVA_FRAME_EXPORTS

// Screens, each with the modal flag.
// The payable-title list, created through the application object.
KORVA_EXPORT void ex_titulo_pagar(void*, bool modal) {
    frame::RunScreenExport("ex_titulo_pagar", modal, []() -> ui::TCustomForm& {
        F_Titulo_Pagar = &ui::Application().CreateForm<TF_Titulo_Pagar>("F_Titulo_Pagar");
        return *F_Titulo_Pagar;
    });
}
KORVA_EXPORT void ex_titulo_receber(void*, bool modal) {
    frame::RunScreenExport("ex_titulo_receber", modal, []() -> ui::TCustomForm& {
        F_Titulo_Receber_Novo = &ui::Application().CreateForm<TF_Titulo_Receber_Novo>("F_Titulo_Receber_Novo");
        return *F_Titulo_Receber_Novo;
    });
}
// The settlement screen of receivable titles.
KORVA_EXPORT void Ex_F_Liquidacao_Titulo(void*, bool modal) {
    frame::RunScreenExport("Ex_F_Liquidacao_Titulo", modal, []() -> ui::TCustomForm& {
        F_Liquidacao_Titulo = &ui::Application().CreateForm<TF_Liquidacao_Titulo>("F_Liquidacao_Titulo");
        return *F_Liquidacao_Titulo;
    });
}
// The identification of undefined bank credits.
KORVA_EXPORT void Ex_F_Identificacao_Credito(void*, bool modal) {
    frame::RunScreenExport("Ex_F_Identificacao_Credito", modal, []() -> ui::TCustomForm& {
        F_Identificacao_Credito = &ui::Application().CreateForm<TF_Identificacao_Credito>("F_Identificacao_Credito");
        return *F_Identificacao_Credito;
    });
}
// The payment screen; the first argument is not used.
KORVA_EXPORT void ex_pagamento_titulo(void*, bool modal) {
    frame::RunScreenExport("ex_pagamento_titulo", modal, []() -> ui::TCustomForm& {
        F_Pagamento_Titulo_Novo = &ui::Application().CreateForm<TF_Pagamento_Titulo_Novo>("F_Pagamento_Titulo_Novo");
        return *F_Pagamento_Titulo_Novo;
    });
}
// The batch cheque-printing tool; the first argument is not used.
KORVA_EXPORT void ex_impressao_cheque_tirvane(void*, bool modal) {
    frame::RunScreenExport("ex_impressao_cheque_tirvane", modal, []() -> ui::TCustomForm& {
        F_Impressao_Cheque_Tirvane =
            &ui::Application().CreateForm<TF_Impressao_Cheque_Tirvane>("F_Impressao_Cheque_Tirvane");
        return *F_Impressao_Cheque_Tirvane;
    });
}

// Remittance generators: exports_paymentfiles.cpp.

// Slip printers over the host's titles dataset and dot-matrix print
// component, and duplicate printers over the host's invoicing screen:
// exports_slips.cpp.

// Return parsers: exports_returnfiles.cpp.
