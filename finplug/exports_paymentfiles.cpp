// finplug's remittance generators: the host passes its payment-sending screen
// (standing on the batch, its parameter row open) and its password screen.
#include "finplug/RoutineExport.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCitiBank.h"
#include "paymentfiles/U_GeraPagamentoEletronicoHSBC.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/U_GeraPagamentoEletronicoReal.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"
#include "platform/host/TF_Enviar_Pagamento_Banco.h"
#include "platform/host/TF_Enviar_Pagamento_Banco_Senha.h"
#include "platform/rtl/Export.h"

// Turns bank remittance routines into functions the host can call, running them inside
// RunRoutineExport so that a failure is reported under the export's name and does not cross into
// the host. The two arguments are read differently: tela is the address of the host's variable and
// is dereferenced by HostObject, which raises if the address or the variable is null, while senha
// is taken as the object's own address and reaches the routine even when null. HostObject is
// called inside the lambda so that its exception is caught there too.
#define KORVA_REMITTANCE_EXPORT(name, routine)                                                              \
    KORVA_EXPORT void name(void* tela, void* senha) {                                                       \
        finplug::RunRoutineExport(#name, [=] {                                                              \
            routine(finplug::HostObject<hostscreens::TF_Enviar_Pagamento_Banco>(tela, "payment-sending screen"), \
                    static_cast<hostscreens::TF_Enviar_Pagamento_Banco_Senha*>(senha));                     \
        });                                                                                                 \
    }

// The first argument becomes both the exported symbol and the name used in error reports, so
// renaming it changes what the host must look up. The second must be callable with a screen
// reference and a password-screen pointer.
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_bradesco, GeraPagamentoEletronicoBradesco)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_bradescocnab240, GeraPagamentoEletronicoBradescoCNAB240)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_brasil, GeraPagamentoEletronicoBrasil)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_citibank, GeraPagamentoEletronicoCitiBank)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_cnab240, GeraPagamentoEletronicoCNAB240)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_hsbc, GeraPagamentoEletronicoHSBC)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_itau, GeraPagamentoEletronicoItau)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_real, GeraPagamentoEletronicoReal)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_safra, GeraPagamentoEletronicoSafra)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_santander, GeraPagamentoEletronicoSantander)
KORVA_REMITTANCE_EXPORT(ex_gera_pagamento_eletronico_unibanco, GeraPagamentoEletronicoUnibanco)
