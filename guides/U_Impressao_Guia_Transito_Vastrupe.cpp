/*
 * Prints a large form from two layouts whose closing blocks come from one function, Bloco, so that
 * a position common to both is written once. The profile holds the finished layouts, and
 * ImprimeFormularioGrande works from them.
 */
#include "guides/U_Impressao_Guia_Transito_Vastrupe.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// Under the print-data switch the closing block of the edible layout puts its year at 148.
TBlocoGrande Bloco(bool comestivel, int anoComDados) {
    const bool e = comestivel;
    // Most rows of the edible layout sit one lower: the totals are on 36 instead of 35 and the
    // seal on 47 instead of 46. Rows 42 and 44 are the same in both, and on row 44 only the
    // plate's column differs, 37 against 36.
    return {{{C::Notas, e ? 36 : 35, 30},
             {C::Serie, e ? 36 : 35, 60},
             {C::Peso, e ? 36 : 35, 80},
             {C::Quantidade, e ? 36 : 35, 103},
             {C::Temperatura, e ? 36 : 35, 122},
             {C::PontoEmbarque, e ? 38 : 37, 37},
             {C::Remetente, e ? 38 : 37, 107},
             {C::Marca, e ? 40 : 39, 37},
             {C::Consignatario, e ? 40 : 39, 107},
             {C::Origem, 42, 49},
             {C::Embarcador, 42, 107},
             {C::Placas, 44, e ? 37 : 36},
             {C::Destino, 44, 107},
             {C::HoraLacre, e ? 47 : 46, 49},
             {C::NumeroLacre, e ? 47 : 46, 107},
             {C::Vias, e ? 49 : 48, 104},
             {C::Cidade, e ? 51 : 50, 64},
             {C::Dia, e ? 51 : 50, 101},
             {C::Mes, e ? 51 : 50, 115},
             {C::Ano, e ? 51 : 50, 150, 0, anoComDados}}};
}

}  // namespace

const TPerfilFormularioGrande& PerfilGuiaTransitoVastrupe() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_guia_transito_vastrupe";
        p.Pagina = {156, 51, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, ""};
        p.CarimboGrande = TCarimboGrande::PorPar;
        // 80, 103 and 122 are also the columns of weight, quantity and temperature in Bloco, which
        // keeps the totals under their items. The 0 gives the year no second column, so it stays
        // at 150.
        p.LayoutComestivel = {17, 18, 8, 80, 103, 122, Bloco(true, 0)};
        // Has to follow the assignment above, which replaces the whole layout and would wipe an
        // earlier closing block.
        p.LayoutComestivel.Fechamento = Bloco(true, 148);
        p.LayoutNaoComestivel = {17, 17, 8, 80, 103, 122, Bloco(false, 0)};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoVastrupe(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilGuiaTransitoVastrupe(), **Form);
}
