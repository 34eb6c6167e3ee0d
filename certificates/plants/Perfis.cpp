/*
 * Gathers the certificate and guide profiles into one list and looks them up by export name.
 * Perfis builds the list on its first call, asking each accessor for its profile, and later calls
 * hand back the same list. PerfilDoExport walks that list from front to back, so a profile left
 * out of it cannot be found by name, even though print functions such as
 * ImprimeCertificadoSanitarioKeldrin reach their profile without it. The list holds pointers and
 * owns nothing; the profiles belong to their accessors.
 */
#include "certificates/plants/Perfis.h"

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
#include "platform/rtl/Strings.h"

namespace certificados {

// To add an export, include its header above and list the address of what its accessor returns.
// The accessors return different types, such as TPerfilJunta and TPerfilFormularioGrande, whose
// addresses convert to const TPerfilCertificado*, so a new profile type must derive from that one.
// Holding the profiles by value instead would slice off what the derived types add.
const std::vector<const TPerfilCertificado*>& Perfis() {
    // Initialised once, on the first call. An accessor named here must not call Perfis itself,
    // because re-entering the initialisation of a static is undefined behaviour.
    static const std::vector<const TPerfilCertificado*> perfis = {
        &PerfilCertificadoSanitarioResquino(),
        // the large forms
        &PerfilCertificadoSanitarioVastrupe(), &PerfilCertificadoSanitarioVastrupeDobrenta(),
        &PerfilCertificadoSanitarioVastrupeSelvorim(), &PerfilCertificadoSanitarioVastrupeWelbrun(),
        &PerfilCertificadoSanitarioCorvedo(), &PerfilCertificadoSanitarioBelfrido(), &PerfilGuiaTransitoVastrupe(),
        &PerfilGuiaTransitoVastrupeDobrenta(), &PerfilGuiaTransitoVastrupeWelbrun(), &PerfilGuiaTransitoFenwaro(),
        &PerfilCertificadoSanitarioOstravel(),
        &PerfilCertificadoSanitarioOstravelNorte(),
        &PerfilCertificadoSanitarioMorvenel(),
        &PerfilCertificadoSanitarioAvulsoMorvenel(),
        &PerfilGuiaTransitoOstravel(),
        &PerfilGuiaTransitoOstravelNorte(),
        &PerfilGuiaTransitoMorvenel(),
        &PerfilGuiaTransitoAvulsoMorvenel(),
        // joined observations padded with "*"
        &PerfilCertificadoSanitarioKeldrin(), &PerfilGuiaTransitoKeldrin(),
        &PerfilCertificadoSanitarioTramonel(), &PerfilGuiaTransitoTramonel(),
        &PerfilCertificadoSanitarioHadrolin(), &PerfilCertificadoSanitarioZefranoAlimentos(),
        &PerfilGuiaTransitoHadrolin(), &PerfilGuiaTransitoZefranoAlimentos(),
        // the guides with the host's lower blocks
        &PerfilGuiaTransitoVinquesa(),
        &PerfilGuiaTransitoResquino(),
        &PerfilGuiaTransitoWelbrun(),
        &PerfilGuiaTransitoVinquesaPemburo(),
        &PerfilGuiaTransitoDremalto(),
        &PerfilGuiaTransitoAntrevo(),
        &PerfilGuiaTransitoAntrevoPara(),
        &PerfilGuiaTransitoYostrela(),
        // observation pieces with the temperature; the billing date
        &PerfilCertificadoSanitarioAntrevo(),
        &PerfilCertificadoSanitarioAntrevoPara(),
        &PerfilCertificadoSanitarioPirendo(),
    };
    return perfis;
}

// The whole name has to match, not a prefix: "EX_IMPRESSAO_CERTIFICADO_SANITARIO_KELDRIN" finds
// the Keldrin certificate, while "ex_impressao" alone does not.
const TPerfilCertificado* PerfilDoExport(const std::string& nome) {
    // The entries are addresses of references, so p needs no null test. The first match wins: of
    // two profiles with the same Export, the later one could not be reached.
    for (const TPerfilCertificado* p : Perfis())
        if (rtl::SameText(p->Export, nome)) return p;
    // An unknown name ends here without an exception, so the caller has to test the pointer before
    // using it.
    return nullptr;
}

}  // namespace certificados
