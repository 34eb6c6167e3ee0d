/*
 * Fills the profile of a large form and passes it to ImprimeFormularioGrande, which does the
 * printing. One layout holds the item columns and the closing block's positions, and the totals on
 * row 33 use the weight and quantity columns of the items, 68 and 86.
 */
#include "guides/U_Impressao_Guia_Transito_Fenwaro.h"

namespace certificados {

// Built once and shared by every call, so what varies from run to run has to come from the form
// and not from the profile.
const TPerfilFormularioGrande& PerfilGuiaTransitoFenwaro() {
    using C = TCampoGrande;
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_guia_transito_fenwaro";
        p.Pagina = {136, 48, print::S17cpp, print::Oito};
        // Copies the page as it stands at this point, so Pagina has to be set first; a later
        // change to Pagina would not reach PaginaRotina.
        p.PaginaRotina = TPaginaRotina{p.Pagina, true};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, ""};
        p.CarimboGrande = TCarimboGrande::PorPar;
        // Every column below already has the form's shift of -7.
        p.LayoutComestivel = {
            17, 14, 1, 68, 86, 108, {{{C::Notas, 33, 18},         {C::Serie, 33, 41},
                                      {C::Peso, 33, 68},          {C::Quantidade, 33, 86},
                                      {C::Temperatura, 33, 115},  {C::PontoEmbarque, 36, 22},
                                      {C::Remetente, 36, 83},     {C::Marca, 38, 22},
                                      {C::Consignatario, 38, 83}, {C::Origem, 40, 32},
                                      {C::Embarcador, 40, 83},    {C::Placas, 42, 25},
                                      {C::Destino, 42, 83},       {C::HoraLacre, 44, 42},
                                      {C::NumeroLacre, 44, 83},   {C::Vias, 46, 81},
                                      {C::Cidade, 49, 33},        {C::Dia, 49, 73},
                                      {C::Mes, 49, 83},           {C::Ano, 49, 123}}}};
        // Only the edible layout is filled in, so this switch must stay on while there is no
        // second layout to choose.
        p.UmLayout = true;
        // From column 1 the band ends at column 131, inside the page's 136.
        p.LarguraFaixa = 131;
        p.DataDaConsulta = true;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoFenwaro(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilGuiaTransitoFenwaro(), **Form);
}
