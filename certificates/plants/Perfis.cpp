#include "certificates/plants/Perfis.h"

#include "certificates/plants/U_Impressao_Certificado_Sanitario_Avulso_Morvenel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Morvenel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_OstravelNorte.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Resquino.h"
#include "guides/U_Impressao_Guia_Transito_Avulso_Morvenel.h"
#include "guides/U_Impressao_Guia_Transito_Morvenel.h"
#include "guides/U_Impressao_Guia_Transito_Ostravel.h"
#include "guides/U_Impressao_Guia_Transito_OstravelNorte.h"
#include "platform/rtl/Strings.h"

namespace certificados {

const std::vector<const TPerfilCertificado*>& Perfis() {
    static const std::vector<const TPerfilCertificado*> perfis = {
        &PerfilCertificadoSanitarioResquino(),
        &PerfilCertificadoSanitarioOstravel(),
        &PerfilCertificadoSanitarioOstravelNorte(),
        &PerfilCertificadoSanitarioMorvenel(),
        &PerfilCertificadoSanitarioAvulsoMorvenel(),
        &PerfilGuiaTransitoOstravel(),
        &PerfilGuiaTransitoOstravelNorte(),
        &PerfilGuiaTransitoMorvenel(),
        &PerfilGuiaTransitoAvulsoMorvenel(),
    };
    return perfis;
}

const TPerfilCertificado* PerfilDoExport(const std::string& nome) {
    for (const TPerfilCertificado* p : Perfis())
        if (rtl::SameText(p->Export, nome)) return p;
    return nullptr;
}

}  // namespace certificados
