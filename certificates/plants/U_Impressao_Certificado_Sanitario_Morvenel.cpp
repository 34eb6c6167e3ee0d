/*
 * Reuses the page of PerfilCertificadoSanitarioOstravel() for a run split by invoice: the profile
 * is a copy of that one with its own query, sender and date rules, observation and separator,
 * built once and given to ImprimeNotas with the screen.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Morvenel.h"

#include "certificates/frame/MotorNota.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioMorvenel() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        TPerfilNota p = PerfilCertificadoSanitarioOstravel();
        p.Export = "ex_impressao_certificado_sanitario_morvenel";
        p.Consulta = TConsultaNotas::CertificadoObservacao;
        p.PorNota = true;
        p.Remetente = TRegraRemetente::LestovarOuDigitado;
        p.ConsignatarioDigitado = true;
        p.Data = TDataTrabalho::DigitadaOuServidor;
        p.Continuacao = {TLinhaContinua::AbaixoUltimaLinha, 124};
        p.PorItem = {true, true, true};
        // Drops the base's treatment and its three pieces before the two flags below are set.
        p.Obs = {};
        p.Obs.Estrelas = true;
        p.Obs.ComPedido = true;
        p.Fecho = TCondicaoFecho::SemObservacao;
        p.Separador = {U'*', 126, 9, print::comp17};
        // The two numbers after p are the row and column of the base line to replace. The new
        // lines keep place, font and content but leave out oDividido; if the base moves a line,
        // the key here has to follow.
        TrocaLinhaRodape(p, 26, 86, {26, 86, print::comp17, C::Remetente});
        TrocaLinhaRodape(p, 28, 86, {28, 86, print::comp17, C::Embarcador});
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioMorvenel(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilCertificadoSanitarioMorvenel(), **tela);
}
