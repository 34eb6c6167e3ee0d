/*
 * Adapts a copy of the profile from PerfilCertificadoSanitarioOstravel() to one certificate per
 * invoice and has ImprimeNotas print it; settings not changed here follow the base.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_OstravelNorte.h"

#include "certificates/frame/MotorNota.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioOstravelNorte() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        TPerfilNota p = PerfilCertificadoSanitarioOstravel();
        p.Export = "ex_impressao_certificado_sanitario_ostravelnorte";
        p.RefazSelecao = true;
        p.Consulta = TConsultaNotas::Certificado;
        p.PorNota = true;
        p.Remetente = TRegraRemetente::Consulta;
        // The key is the base position, column 97, while the new line sits at 96; a further
        // replacement of it would have to look for 24/96.
        TrocaLinhaRodape(p, 24, 97, {24, 96, print::comp17, C::QuantidadePagina, "", 10});
        TrocaLinhaRodape(p, 26, 86, {26, 86, print::comp17, C::Campo, "REMETENTE"});
        // Shows the company's NOME_EMPRESA where the base has the shipper, without oDividido.
        TrocaLinhaRodape(p, 28, 86, {28, 86, print::comp17, C::Empresa, "NOME_EMPRESA"});
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioOstravelNorte(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilCertificadoSanitarioOstravelNorte(), **tela);
}
