/*
 * Starts from the shared twelve-line page of PaginaDozeLinhas and adds what belongs to this guide:
 * the observation rules, the separator and the lower block. ImprimeNotas then prints the profile
 * for the screen it is given.
 */
#include "guides/U_Impressao_Guia_Transito_OstravelNorte.h"

#include "certificates/frame/MotorNota.h"

namespace certificados {

const TPerfilNota& PerfilGuiaTransitoOstravelNorte() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        using print::comp17;
        using print::normal;
        // The page and item settings come from this helper, so a change there can move this guide
        // as well. It must run first, because the assignments below build on its result.
        TPerfilNota p = PaginaDozeLinhas(9);
        p.Export = "ex_impressao_guia_transito_ostravelnorte";
        p.Fecho = TCondicaoFecho::MemoOuPaginaLivre;
        // The asterisks start at column 9, the number given to PaginaDozeLinhas above.
        p.Separador = {U'*', 74, 9, normal};
        p.Obs.Tratamento = TObservacaoNota::Justificada;
        p.Obs.Fonte = normal;
        p.Obs.Repeticoes = 584;
        p.Obs.MaxLinhas = 8;
        // Sender, shipper and origin are plain fields without oDividido, unlike on the Ostravel
        // guide. The quantity total is 10 wide and the year has a width of 2. With twelve item
        // rows from row 11, the items end at row 22 and this block starts at 24.
        p.Rodape = {
            {24, 22, comp17, C::Campo, "NOTAS"},
            {24, 52, comp17, C::Edit, "edSerie"},
            {24, 76, comp17, C::PesoPagina, "", 15},
            {24, 96, comp17, C::QuantidadePagina, "", 10},
            {24, 116, comp17, C::Edits, "edGrau1", 0, 0, " ", "edGrau2"},
            {26, 86, comp17, C::Campo, "REMETENTE"},
            {27, 86, comp17, C::Consignatario},
            {28, 30, comp17, C::Campo, "ESTABELECIMENTO_ORIGEM", 0, oNaoVazio},
            {28, 86, comp17, C::Campo, "EMBARCADOR"},
            {29, 28, comp17, C::Campo, "MEIO_TRANSPORTE"},
            {29, 86, comp17, C::Campo, "DESTINO"},
            {30, 30, comp17, C::HoraLacre},
            {30, 86, comp17, C::LacreSif},
            {31, 61, comp17, C::Vias},
            {34, 78, normal, C::Dia},
            {34, 88, normal, C::Mes},
            {34, 128, normal, C::Ano, "", 2},
        };
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoOstravelNorte(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilGuiaTransitoOstravelNorte(), **tela);
}
