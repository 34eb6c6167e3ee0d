// salesplug, the sales library: the entry points the host calls.
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Avulso_Morvenel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Morvenel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_OstravelNorte.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Resquino.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioVastrupeWelbrun.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Belfrido.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Corvedo.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe_Dobrenta.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe_Selvorim.h"
#include "guides/U_ImpressaoGuiaTransitoVastrupeWelbrun.h"
#include "guides/U_Impressao_Guia_Transito_Fenwaro.h"
#include "guides/U_Impressao_Guia_Transito_Vastrupe.h"
#include "guides/U_Impressao_Guia_Transito_Vastrupe_Dobrenta.h"
#include "guides/U_Impressao_Guia_Transito_Avulso_Morvenel.h"
#include "guides/U_Impressao_Guia_Transito_Morvenel.h"
#include "guides/U_Impressao_Guia_Transito_Ostravel.h"
#include "guides/U_Impressao_Guia_Transito_OstravelNorte.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioKeldrin.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioTramonel.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioHadrolin.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioZefranoAlimentos.h"
#include "guides/U_ImpressaoGuiaTransitoKeldrin.h"
#include "guides/U_ImpressaoGuiaTransitoTramonel.h"
#include "guides/U_ImpressaoGuiaTransitoHadrolin.h"
#include "guides/U_ImpressaoGuiaTransitoZefranoAlimentos.h"
#include "guides/U_ImpressaoGuiaTransitoVinquesa.h"
#include "guides/U_Impressao_Guia_Transito_Resquino.h"
#include "guides/U_Impressao_Guia_Transito_Welbrun.h"
#include "guides/U_ImpressaoGuiaTransitoVinquesaPemburo.h"
#include "guides/U_Impressao_Guia_Transito_Dremalto.h"
#include "guides/U_Impressao_Guia_Transito_Antrevo.h"
#include "guides/U_Impressao_Guia_Transito_Antrevo_Para.h"
#include "guides/U_Impressao_Guia_Transito_Yostrela.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo_Para.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Pirendo.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "finplug/RoutineExport.h"
#include "finplug/frame/LibraryFrame.h"
#include "platform/rtl/Export.h"
#include "salesplug/U_FrameVendas.h"
#include "webservices/ServicosWeb.h"

namespace {
// Given when the library is loaded, before the host can call an entry point;
// the start-up itself waits for the first call.
[[maybe_unused]] const bool dialogosVendas = (frame::SetSearchDialogs(vendas::DialogosVendas()), true);
// The comma expression lets a call without a usable result initialise a constant: the call runs
// first, then true is stored. The value is never read, hence maybe_unused; the constant exists
// only for the call made while the library loads. Within this file such constants are initialised
// in the order they are written, so the dialogs are given before the services. RegistraServicosWeb
// itself does not run at this point: only the lambda is handed over, and the registration happens
// when the frame calls it.
[[maybe_unused]] const bool servicosWeb = (frame::SetServiceRegistration([] { RegistraServicosWeb(); }), true);
}  // namespace

KORVA_FRAME_EXPORTS

// The export order list, created through the application object.
KORVA_EXPORT void Ex_F_OrdemVendaExportacao(void*, bool modal) {
    // The first argument from the host is left unnamed and unused; modal goes on to the frame
    // unchanged. The name is typed by hand here, while the macros below derive it from the export,
    // so a rename has to change both places. The lambda's return type must stay written out:
    // deduced from *F_OrdemVendaExportacao it would be the form by value, not a reference to the
    // one just created.
    frame::RunScreenExport("Ex_F_OrdemVendaExportacao", modal, []() -> ui::TCustomForm& {
        // Each run of the lambda creates another form and points the global at it, so after a
        // second opening the global no longer leads to the first. This assignment happens once
        // CreateForm has returned: code that runs while the form is being constructed cannot count
        // on it. It does come before the frame receives the screen, so whatever the frame starts
        // on the form afterwards finds the global set.
        F_OrdemVendaExportacao = &ui::Application().CreateForm<TF_OrdemVendaExportacao>("F_OrdemVendaExportacao");
        // A plain reference, so the frame is not handed ownership with it.
        return *F_OrdemVendaExportacao;
    });
}

// Sanitary certificate printers, one per client plant, over the host's certificate screen.
// The host passes the address of its variable that holds the screen; the
// frame reports what the routine lets out (an abort shows nothing).
#define KORVA_SCREEN_ROUTINE_EXPORT(name, routine, Screen, what)                                    \
    KORVA_EXPORT void name(void* tela) {                                                               \
        finplug::RunRoutineExport(#name, [=] {                                                         \
            finplug::HostObject<hostscreens::Screen>(tela, what);                                      \
            routine(static_cast<hostscreens::Screen* const*>(tela));                                   \
        });                                                                                            \
    }
// Fixes the screen type for the exports that work over the host's certificate screen. HostObject
// is called on tela first and its result is dropped; the routine then gets the same address, seen
// as a pointer to the host's screen variable, which the const keeps it from reassigning. The
// static_cast from void* checks nothing by itself, so the choice between this macro and the
// stand-alone one has to match the screen the host really passes. Both steps run inside the lambda
// given to RunRoutineExport, which also receives the export's name as text.
#define KORVA_CERTIFICATE_EXPORT(name, routine) \
    KORVA_SCREEN_ROUTINE_EXPORT(name, routine, TF_CertificadoInspecao, "certificate screen")
// The stand-alone screen's exports receive that screen instead.
#define KORVA_CERTIFICATE_AVULSA_EXPORT(name, routine) \
    KORVA_SCREEN_ROUTINE_EXPORT(name, routine, TF_CertificadoInspecaoAvulsa, "stand-alone certificate screen")
// This line becomes the function ex_impressao_certificado_sanitario_resquino(void* tela), which
// calls ImprimeCertificadoSanitarioResquino with tela cast to TF_CertificadoInspecao* const*. No
// semicolon follows, as the expansion ends with the function's brace. The first argument is the
// name the host calls, so its spelling must stay even where it breaks the pattern, as in
// ex_impressao_guia_transito_morvenelbeef, whose routine is ImprimeGuiaTransitoMorvenel. The
// guides further down use the same two macros; only the two avulso_morvenel entries take the
// stand-alone screen. Another plant needs the header of its routine and one line here.
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_resquino, ImprimeCertificadoSanitarioResquino)
KORVA_CERTIFICATE_AVULSA_EXPORT(ex_impressao_certificado_sanitario_avulso_morvenel, ImprimeCertificadoSanitarioAvulsoMorvenel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_ostravel, ImprimeCertificadoSanitarioOstravel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_ostravelnorte, ImprimeCertificadoSanitarioOstravelNorte)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_morvenel, ImprimeCertificadoSanitarioMorvenel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_keldrin, ImprimeCertificadoSanitarioKeldrin)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_vastrupe, ImprimeCertificadoSanitarioVastrupe)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_vastrupe_dobrenta, ImprimeCertificadoSanitarioVastrupeDobrenta)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_vastrupe_selvorim, ImprimeCertificadoSanitarioVastrupeSelvorim)
KORVA_CERTIFICATE_EXPORT(ex_ImpressaoCertificadoSanitarioVastrupeWelbrun, ImprimeCertificadoSanitarioVastrupeWelbrun)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_antrevo, ImprimeCertificadoSanitarioAntrevo)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_antrevo_para, ImprimeCertificadoSanitarioAntrevoPara)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_pirendo, ImprimeCertificadoSanitarioPirendo)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_corvedo, ImprimeCertificadoSanitarioCorvedo)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_tramonel, ImprimeCertificadoSanitarioTramonel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_belfrido, ImprimeCertificadoSanitarioBelfrido)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_hadrolin, ImprimeCertificadoSanitarioHadrolin)
KORVA_CERTIFICATE_EXPORT(ex_impressao_certificado_sanitario_zefrano_alimentos, ImprimeCertificadoSanitarioZefranoAlimentos)

// Transit guide printers, one per client plant, over the host's certificate screen.
KORVA_CERTIFICATE_AVULSA_EXPORT(ex_impressao_guia_transito_avulso_morvenel, ImprimeGuiaTransitoAvulsoMorvenel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_ostravel, ImprimeGuiaTransitoOstravel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_ostravelnorte, ImprimeGuiaTransitoOstravelNorte)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_fenwaro, ImprimeGuiaTransitoFenwaro)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_morvenelbeef, ImprimeGuiaTransitoMorvenel)
KORVA_CERTIFICATE_EXPORT(ex_ImpressaoGuiaTransitoKeldrin, ImprimeGuiaTransitoKeldrin)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_yostrela, ImprimeGuiaTransitoYostrela)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_vastrupe, ImprimeGuiaTransitoVastrupe)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_vastrupe_dobrenta, ImprimeGuiaTransitoVastrupeDobrenta)
KORVA_CERTIFICATE_EXPORT(ex_ImpressaoGuiaTransitoVastrupeWelbrun, ImprimeGuiaTransitoVastrupeWelbrun)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_dremalto, ImprimeGuiaTransitoDremalto)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_antrevo, ImprimeGuiaTransitoAntrevo)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_antrevo_para, ImprimeGuiaTransitoAntrevoPara)
KORVA_CERTIFICATE_EXPORT(ex_ImpressaoGuiaTransitoVinquesa, ImprimeGuiaTransitoVinquesa)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_vinquesa_pemburo, ImprimeGuiaTransitoVinquesaPemburo)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_welbrun, ImprimeGuiaTransitoWelbrun)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_tramonel, ImprimeGuiaTransitoTramonel)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_resquino, ImprimeGuiaTransitoResquino)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_hadrolin, ImprimeGuiaTransitoHadrolin)
KORVA_CERTIFICATE_EXPORT(ex_impressao_guia_transito_zefrano_alimentos, ImprimeGuiaTransitoZefranoAlimentos)
