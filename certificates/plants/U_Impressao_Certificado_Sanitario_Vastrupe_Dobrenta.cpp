/*
 * Prints a large-form certificate whose two layouts are nearly identical. Bloco returns the lower
 * block for either, the profile stores one per layout together with the item rows, and
 * ImprimeFormularioGrande prints from the profile and the screen. The profile is built on the
 * first call and shared afterwards, so it holds positions and rules but no values of a run.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe_Dobrenta.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// Both layouts print the same lower block but for the town's column.
TBlocoGrande Bloco(bool comestivel) {
    return {{{C::Notas, 29, 30},
             {C::Serie, 29, 60},
             {C::Peso, 29, 85},
             {C::Quantidade, 29, 106},
             {C::Temperatura, 29, 132},
             {C::PontoEmbarque, 33, 37},
             {C::Remetente, 33, 106},
             {C::Marca, 35, 37},
             {C::Consignatario, 35, 106},
             {C::Origem, 37, 40},
             {C::Embarcador, 37, 106},
             {C::Placas, 39, 34},
             {C::Destino, 39, 106},
             {C::HoraLacre, 41, 49},
             {C::NumeroLacre, 41, 106},
             {C::Vias, 43, 85},
             {C::Cidade, 47, comestivel ? 64 : 62},
             {C::Dia, 47, 101},
             {C::Mes, 47, 117},
             {C::Ano, 47, 150}}};
}

}  // namespace

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupeDobrenta() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_certificado_sanitario_vastrupe_dobrenta";
        // The date line sets the lower limit of the page: it lies on row 47, the page's last, with
        // its year starting at column 150 of 156.
        p.Pagina = {156, 47, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 6111*/"};
        // Twelve rows from 17 end at 28, directly above the block's row 29, so one more item row
        // would run into it.
        p.LayoutComestivel = {17, 12, 8, 85, 106, 130, Bloco(true)};
        p.LayoutNaoComestivel = {17, 12, 8, 85, 106, 130, Bloco(false)};
        p.UmCaractereSemFaixa = true;
        p.CampoPlacas = "PLACA_VEICULO";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupeDobrenta(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilCertificadoSanitarioVastrupeDobrenta(), **Form);
}
