/*
 * Describes the Vastrupe Welbrun guide for the large-form engine, ImprimeFormularioGrande, which
 * receives the profile and the form. Bloco produces the lower block's cells, and the edible and
 * non-edible layouts are both made from it. The profile is built once and reused.
 */
#include "guides/U_ImpressaoGuiaTransitoVastrupeWelbrun.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// Rows here are page rows. The argument reaches the year cell alone, so blocks made with 0 and
// with 148 agree in every other cell.
TBlocoGrande Bloco(int anoComDados) {
    return {{{C::Notas, 35, 30},          {C::Serie, 35, 60},
             {C::Peso, 35, 80},           {C::Quantidade, 35, 103},
             {C::Temperatura, 35, 122},   {C::PontoEmbarque, 37, 37},
             {C::Remetente, 37, 106},     {C::Marca, 39, 37},
             {C::Consignatario, 39, 106}, {C::Origem, 41, 49},
             {C::Embarcador, 41, 106},    {C::Placas, 43, 36},
             {C::Destino, 43, 106},       {C::HoraLacre, 45, 49},
             {C::NumeroLacre, 45, 106},   {C::Vias, 47, 99},
             {C::Cidade, 50, 64},         {C::Dia, 50, 101},
             {C::Mes, 50, 115},           {C::Ano, 50, 150, 0, anoComDados}}};
}

}  // namespace

const TPerfilFormularioGrande& PerfilGuiaTransitoVastrupeWelbrun() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_ImpressaoGuiaTransitoVastrupeWelbrun";
        // Fifty rows are just enough: the block's date line stands on row 50.
        p.Pagina = {156, 50, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 8273*/"};
        p.CarimboGrande = TCarimboGrande::PorPar;
        p.ComentarioNaAtualizacao = true;
        p.ComentarioComestivel = "/*PRG# 8273*/";
        // Eighteen items from 16 end on row 33, above the block on 35. Columns 80, 103 and 122
        // repeat the block's weight, quantity and temperature cells and should move with them.
        p.LayoutComestivel = {16, 18, 8, 80, 103, 122, Bloco(0)};
        // This must follow the assignment above, which fills the whole layout and would otherwise
        // replace the closing block made with 148.
        p.LayoutComestivel.Fechamento = Bloco(148);
        p.LayoutNaoComestivel = {16, 18, 8, 80, 103, 122, Bloco(0)};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoVastrupeWelbrun(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilGuiaTransitoVastrupeWelbrun(), **Form);
}
