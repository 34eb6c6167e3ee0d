/*
 * Describes one transit guide on the large form as data and hands that description to the shared
 * large-form printer. The profile is built on the first call and shared by later ones, so nothing
 * in it may depend on the screen being printed.
 */
#include "guides/U_Impressao_Guia_Transito_Vastrupe_Dobrenta.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// Each entry gives a field, its row and its column. Only the plates' column (34 or 37) and the
// last value of the year's entry change between the calls.
TBlocoGrande Bloco(bool comestivel, int anoComDados) {
    return {{{C::Notas, 29, 30},          {C::Serie, 29, 60},
             {C::Peso, 29, 85},           {C::Quantidade, 29, 106},
             {C::Temperatura, 29, 132},   {C::PontoEmbarque, 33, 37},
             {C::Remetente, 33, 107},     {C::Marca, 35, 37},
             {C::Consignatario, 35, 107}, {C::Origem, 37, 40},
             {C::Embarcador, 37, 107},    {C::Placas, 39, comestivel ? 34 : 37},
             {C::Destino, 39, 107},       {C::HoraLacre, 41, 49},
             {C::NumeroLacre, 41, 107},   {C::Vias, 43, 85},
             {C::Cidade, 47, 64},         {C::Dia, 47, 101},
             {C::Mes, 47, 117},           {C::Ano, 47, 150, 0, anoComDados}}};
}

}  // namespace

const TPerfilFormularioGrande& PerfilGuiaTransitoVastrupeDobrenta() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_guia_transito_vastrupe_dobrenta";
        p.Pagina = {156, 47, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, ""};
        p.CarimboGrande = TCarimboGrande::PorPar;
        p.LayoutComestivel = {17, 12, 8, 85, 106, 130, Bloco(true, 0)};
        // The closing block is the same table with 148 in the year's entry; the other layout sets
        // none here.
        p.LayoutComestivel.Fechamento = Bloco(true, 148);
        p.LayoutNaoComestivel = {17, 12, 8, 85, 106, 130, Bloco(false, 0)};
        p.CampoPlacas = "PLACA_VEICULO";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoVastrupeDobrenta(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilGuiaTransitoVastrupeDobrenta(), **Form);
}
