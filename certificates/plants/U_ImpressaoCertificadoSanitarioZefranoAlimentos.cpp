#include "certificates/plants/U_ImpressaoCertificadoSanitarioZefranoAlimentos.h"

#include "certificates/frame/MotorJunta.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioHadrolin.h"

namespace certificados {

// The Hadrolin design on 11 rows from 12, its own columns and a consignee of 34 characters.
const TPerfilJunta& PerfilCertificadoSanitarioZefranoAlimentos() {
    static const TPerfilJunta perfil = [] {
        TPerfilJunta p = CertificadoHadrolinZefrano(true);
        p.Export = "ex_impressao_certificado_sanitario_zefrano_alimentos";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioZefranoAlimentos(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilCertificadoSanitarioZefranoAlimentos(), **tela);
}
