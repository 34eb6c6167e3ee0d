/*
 * Turns tables of positions into a printed large-form certificate: Bloco builds the lower block of
 * one layout, the profile function pairs it with that layout's item rows, and the entry function
 * hands the profile and the screen to ImprimeFormularioGrande. The profile is built once, at the
 * first print, and stays constant, so choices that depend on the run are stored as rules, such as
 * the shipper per company, and not as results.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Corvedo.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// The inedible block stands one row above the edible one down to plates and destination, 42
// against 43; from row 45 on both layouts share their rows.
TBlocoGrande Bloco(bool comestivel) {
    const bool e = comestivel;
    return {{{C::Notas, e ? 35 : 34, 34},
             {C::Serie, e ? 35 : 34, 64},
             {C::Peso, e ? 35 : 34, e ? 84 : 82},
             {C::Quantidade, e ? 35 : 34, e ? 107 : 104},
             {C::Temperatura, e ? 35 : 34, e ? 126 : 124},
             {C::PontoEmbarque, e ? 37 : 36, 41},
             {C::Remetente, e ? 37 : 36, 110},
             {C::Marca, e ? 39 : 38, 41},
             {C::Consignatario, e ? 39 : 38, 110},
             {C::Origem, e ? 41 : 40, 53},
             {C::Embarcador, e ? 41 : 40, 110},
             {C::Placas, e ? 43 : 42, 40},
             {C::Destino, e ? 43 : 42, 110},
             {C::HoraLacre, 45, 53},
             {C::NumeroLacre, 45, 110},
             {C::Vias, 47, e ? 103 : 99},
             {C::Cidade, 49, e ? 57 : 66},
             {C::Dia, 49, e ? 96 : 105},
             {C::Mes, 49, e ? 112 : 119},
             {C::Ano, 49, e ? 146 : 154}},
            TDataBloco::HojeSemDados};
}

}  // namespace

const TPerfilFormularioGrande& PerfilCertificadoSanitarioCorvedo() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_certificado_sanitario_corvedo";
        // The inedible layout's year stands at column 154.
        p.Pagina = {160, 50, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 8159*/"};
        // Columns 84, 107 and 126 repeat those of weight, quantity and temperature in Bloco(true),
        // so the block's figures line up with the items'. Sixteen rows from 18 end at 33, above
        // the block's row 35.
        p.LayoutComestivel = {18, 16, 12, 84, 107, 126, Bloco(true)};
        p.LayoutNaoComestivel = {18, 14, 12, 82, 104, 123, Bloco(false)};
        // The layout assignment above resets this list, so it has to come second.
        p.LayoutNaoComestivel.EmbarcadorPorEmpresa = {{2, "FRIGORIFICO SORBANTO S/A"},
                                                      {6, "IND. COM. ALIM. ELMIRADO LTDA"}};
        p.MemoAparado = false;
        p.ConsignatarioDigitado = false;
        p.DataDaConsulta = true;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioCorvedo(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilCertificadoSanitarioCorvedo(), **Form);
}
