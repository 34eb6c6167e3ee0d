// finplug's dot-matrix slip and duplicate printers: the host passes its
// titles dataset and print component, or its invoicing screen, by reference.
#include "finplug/RoutineExport.h"
#include "platform/db/DataSet.h"
#include "platform/host/TF_Nota_Faturada.h"
#include "platform/print/RDprint.h"
#include "platform/rtl/Export.h"
#include "slips/U_Impressao_Boleto_Resquino.h"
#include "slips/U_Impressao_Duplicata_Morvenel.h"
#include "slips/U_Impressao_Duplicata_Yostrela.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Bradesco.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Credinosp.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Real.h"

// Exposes the slip and duplicate printers to the host through two macros that differ in what the
// host passes: a titles dataset plus a print component, or a single invoicing screen. All of these
// arguments are addresses of host variables, resolved by HostObject within RunRoutineExport, so a
// missing object is reported before the printer starts. When both slip arguments are missing, the
// message may name either one, since C++ does not fix the order in which arguments are evaluated.
#define KORVA_SLIP_EXPORT(name, routine)                                                        \
    KORVA_EXPORT void name(void* titulos, void* rdprint) {                                      \
        finplug::RunRoutineExport(#name, [=] {                                                  \
            routine(finplug::HostObject<db::TDataSet>(titulos, "titles dataset"),               \
                    finplug::HostObject<print::TRDprint>(rdprint, "dot-matrix print component")); \
        });                                                                                     \
    }

// Takes no print component: the duplicate routine receives just the invoicing screen.
#define KORVA_DUPLICATE_EXPORT(name, routine)                                                             \
    KORVA_EXPORT void name(void* tela) {                                                                  \
        finplug::RunRoutineExport(#name, [=] {                                                            \
            routine(finplug::HostObject<hostscreens::TF_Nota_Faturada>(tela, "invoicing screen"));         \
        });                                                                                               \
    }

// A new slip routine must accept a TDataSet and a TRDprint by reference, in that order; the macro
// passes nothing else.
KORVA_SLIP_EXPORT(ex_impressao_boleto_resquino, ImprimeBoletoResquino)
KORVA_SLIP_EXPORT(ex_imprime_boletos_nota_saida_banco_do_brasil, ImprimeBoletosNotaSaidaBancoDoBrasil)
KORVA_SLIP_EXPORT(ex_imprime_boletos_nota_saida_bradesco, ImprimeBoletosNotaSaidaBradesco)
KORVA_SLIP_EXPORT(ex_imprime_boletos_nota_saida_credinosp, ImprimeBoletosNotaSaidaCredinosp)
KORVA_SLIP_EXPORT(ex_imprime_boletos_nota_saida_real, ImprimeBoletosNotaSaidaReal)

KORVA_DUPLICATE_EXPORT(ex_impressao_duplicata_morvenel, ImprimeDuplicataMorvenel)
KORVA_DUPLICATE_EXPORT(ex_impressao_duplicata_yostrela, ImprimeDuplicataYostrela)
