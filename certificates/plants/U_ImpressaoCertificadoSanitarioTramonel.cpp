/*
 * Names the shared Tramonel page as a certificate and prints it through ImprimeJunta.
 * PaginaTramonel returns the profile by value, so setting Export here changes this copy alone,
 * which is then kept for later calls.
 */
#include "certificates/plants/U_ImpressaoCertificadoSanitarioTramonel.h"

#include "certificates/frame/MotorJunta.h"
#include "guides/U_ImpressaoGuiaTransitoTramonel.h"

namespace certificados {

const TPerfilJunta& PerfilCertificadoSanitarioTramonel() {
    static const TPerfilJunta perfil = [] {
        TPerfilJunta p = PaginaTramonel(false);
        p.Export = "ex_impressao_certificado_sanitario_tramonel";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioTramonel(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilCertificadoSanitarioTramonel(), **tela);
}
