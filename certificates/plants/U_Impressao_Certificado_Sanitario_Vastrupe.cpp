/*
 * Builds a large-form certificate from two sets of positions and lets ImprimeFormularioGrande
 * print it. Bloco computes the lower block for each layout, and the profile function stores both
 * results beside their item rows, on the first call only, so a run merely picks one of the two.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// The lower block; the inedible layout sits one row higher and a little to the left.
TBlocoGrande Bloco(bool comestivel) {
    // Rows written with d shift: the first is 35 or 34, the date's 50 or 49. The seal and copies
    // rows, 45 and 47, carry no d, so the step from plates to seal is two rows in the edible
    // layout and three in the inedible one.
    const int d = comestivel ? 0 : -1;
    return {{{C::Notas, 35 + d, 30},
             {C::Serie, 35 + d, 60},
             {C::Peso, 35 + d, comestivel ? 80 : 78},
             {C::Quantidade, 35 + d, comestivel ? 103 : 100},
             {C::Temperatura, 35 + d, comestivel ? 122 : 120},
             {C::PontoEmbarque, 37 + d, 37},
             {C::Remetente, 37 + d, 106},
             {C::Marca, 39 + d, 37},
             {C::Consignatario, 39 + d, 106},
             {C::Origem, 41 + d, 49},
             {C::Embarcador, 41 + d, 106},
             {C::Placas, 43 + d, 36},
             {C::Destino, 43 + d, 106},
             {C::HoraLacre, 45, 49},
             {C::NumeroLacre, 45, 106},
             {C::Vias, 47, comestivel ? 99 : 95},
             {C::Cidade, 50 + d, comestivel ? 64 : 62},
             {C::Dia, 50 + d, 101},
             {C::Mes, 50 + d, 115},
             {C::Ano, 50 + d, 150}}};
}

}  // namespace

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupe() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_certificado_sanitario_vastrupe";
        // The year stands at column 150 and the lower block reaches row 50.
        p.Pagina = {156, 50, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 6111*/"};
        // Eighteen rows from 16 end at 33, two above the block's row 35; the inedible fourteen
        // from 19 end at 32, two above 34. Changing the item rows or the block alone would alter
        // that gap.
        p.LayoutComestivel = {16, 18, 8, 80, 103, 122, Bloco(true)};
        p.LayoutNaoComestivel = {19, 14, 8, 78, 100, 119, Bloco(false)};
        p.UmCaractereSemFaixa = true;
        p.DataDaConsulta = true;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupe(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilCertificadoSanitarioVastrupe(), **Form);
}
