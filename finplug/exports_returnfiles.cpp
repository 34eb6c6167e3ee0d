// finplug's return parsers: the host passes its return screen with the
// file's path in Edit2 and reads the result table, Label8, ModoRetorno and
// b_processa afterwards.
#include "finplug/RoutineExport.h"
#include "platform/host/TF_Processar_Retorno.h"
#include "platform/rtl/Export.h"
#include "returnfiles/U_ProcessarRetornoBradesco.h"
#include "returnfiles/U_ProcessarRetornoBradescoCNAB240.h"
#include "returnfiles/U_ProcessarRetornoBrasil.h"
#include "returnfiles/U_ProcessarRetornoCNAB240.h"
#include "returnfiles/U_ProcessarRetornoHSBC.h"
#include "returnfiles/U_ProcessarRetornoItau.h"
#include "returnfiles/U_ProcessarRetornoREAL.h"
#include "returnfiles/U_ProcessarRetornoSafra.h"
#include "returnfiles/U_ProcessarRetornoSantander.h"
#include "returnfiles/U_ProcessarRetornoUnibanco.h"

// Exposes the return-file parsers to the host as functions taking one argument, the address of the
// host's variable that holds its return screen. HostObject follows that address inside the
// RunRoutineExport body, so a null address or an empty variable becomes a reported error and the
// parser is not called. The cast from void* checks nothing at run time: the host's variable must
// really hold a TF_Processar_Retorno pointer.
#define KORVA_RETURN_EXPORT(name, routine)                                                                  \
    KORVA_EXPORT void name(void* tela) {                                                                    \
        finplug::RunRoutineExport(#name, [=] {                                                              \
            routine(finplug::HostObject<hostscreens::TF_Processar_Retorno>(tela, "return screen"));             \
        });                                                                                                 \
    }

// An entry expands to a complete function definition, hence no semicolon: this one defines
// ex_processar_retorno_bradesco(tela), which calls ProcessarRetornoBradesco with the screen by
// reference.
KORVA_RETURN_EXPORT(ex_processar_retorno_bradesco, ProcessarRetornoBradesco)
KORVA_RETURN_EXPORT(ex_processar_retorno_bradescocnab240, ProcessarRetornoBradescoCNAB240)
KORVA_RETURN_EXPORT(ex_processar_retorno_brasil, ProcessarRetornoBrasil)
KORVA_RETURN_EXPORT(ex_processar_retorno_cnab240, ProcessarRetornoCNAB240)
KORVA_RETURN_EXPORT(ex_processar_retorno_hsbc, ProcessarRetornoHSBC)
KORVA_RETURN_EXPORT(ex_processar_retorno_itau, ProcessarRetornoItau)
KORVA_RETURN_EXPORT(ex_processar_retorno_real, ProcessarRetornoReal)
KORVA_RETURN_EXPORT(ex_processar_retorno_safra, ProcessarRetornoSafra)
KORVA_RETURN_EXPORT(ex_processar_retorno_santander, ProcessarRetornoSantander)
KORVA_RETURN_EXPORT(ex_processar_retorno_unibanco, ProcessarRetornoUnibanco)
