#include "certificates/plants/Perfis.h"

#include "certificates/plants/U_Impressao_Certificado_Sanitario_Resquino.h"
#include "platform/rtl/Strings.h"

namespace certificados {

const std::vector<const TPerfilCertificado*>& Perfis() {
    static const std::vector<const TPerfilCertificado*> perfis = {&PerfilCertificadoSanitarioResquino()};
    return perfis;
}

const TPerfilCertificado* PerfilDoExport(const std::string& nome) {
    for (const TPerfilCertificado* p : Perfis())
        if (rtl::SameText(p->Export, nome)) return p;
    return nullptr;
}

}  // namespace certificados
