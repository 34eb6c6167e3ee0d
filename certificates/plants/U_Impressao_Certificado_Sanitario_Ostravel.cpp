/*
 * Defines the twelve-row page profile that other certificates copy and adjust, and prints the
 * certificate that uses it as it stands. PaginaDozeLinhas supplies the starting values, the lambda
 * overrides them once, on the first call, and ImprimeNotas draws the page from the profile and the
 * screen. Callers get a const reference to one shared object, so a derived certificate has to copy
 * it before changing anything.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"

#include "certificates/frame/MotorNota.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioOstravel() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        using print::comp17;
        using print::normal;
        TPerfilNota p = PaginaDozeLinhas(10);
        p.Export = "ex_impressao_certificado_sanitario_ostravel";
        p.Continuacao = {TLinhaContinua::UltimoItem, 124};
        p.Fecho = TCondicaoFecho::MemoOuPaginaLivre;
        p.Separador = {U'*', 73, 9, normal};
        p.Obs.Tratamento = TObservacaoNota::Pecas;
        p.Obs.Pecas = {{1, 1}, {127, 126}, {253, 253}};
        p.Remetente = TRegraRemetente::Lestovar;
        // Derived profiles address lines of this list by row and column through TrocaLinhaRodape,
        // at 24/97, 26/86 and 28/86, so moving one of those lines means changing their calls as
        // well.
        p.Rodape = {
            {24, 22, comp17, C::Campo, "NOTAS"},
            {24, 52, comp17, C::Edit, "edSerie"},
            {24, 76, comp17, C::PesoPagina, "", 15},
            {24, 97, comp17, C::QuantidadePagina, "", 10},
            {24, 116, comp17, C::Edits, "edGrau1", 0, 0, " ", "edGrau2"},
            {26, 86, comp17, C::Remetente, "", 0, oDividido},
            {27, 86, comp17, C::Consignatario},
            {28, 86, comp17, C::Embarcador, "", 0, oDividido},
            {29, 29, comp17, C::Campo, "MEIO_TRANSPORTE"},
            {29, 86, comp17, C::Campo, "DESTINO"},
            {30, 30, comp17, C::HoraLacre},
            {30, 86, comp17, C::Campo, "NUMERO_LACRE"},
            {31, 61, comp17, C::Vias},
            {34, 76, normal, C::Dia},
            {34, 86, normal, C::Mes},
            {34, 126, normal, C::Ano, "", 2},
        };
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioOstravel(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilCertificadoSanitarioOstravel(), **tela);
}
