/*
 * Sets out the Vastrupe Welbrun certificate on a page of 205 columns by 50 rows and prints it with
 * ImprimeFormularioGrande. The profile is filled once, on the first call, and is constant
 * afterwards; the print function only pairs it with the form.
 */
#include "certificates/plants/U_ImpressaoCertificadoSanitarioVastrupeWelbrun.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupeWelbrun() {
    using C = TCampoGrande;
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_ImpressaoCertificadoSanitarioVastrupeWelbrun";
        // the consignee from column 106 prints whole: a client's name of 100 characters ends on column 205
        p.Pagina = {205, 50, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 8274*/"};
        p.ComentarioNaAtualizacao = true;
        // Items take rows 16 to 33 (16 + 18 - 1) and the block's first values stand on 35. Rows
        // here are absolute, and the date already uses row 50, the last of the page. The 80, 103
        // and 122 recur as the columns of weight, quantity and temperature on row 35, so move them
        // together.
        p.LayoutComestivel = {
            16, 18, 8, 80, 103, 122, {{{C::Notas, 35, 30},          {C::Serie, 35, 60},
                                       {C::Peso, 35, 80},           {C::Quantidade, 35, 103},
                                       {C::Temperatura, 35, 122},   {C::PontoEmbarque, 37, 37},
                                       {C::Remetente, 37, 106},     {C::Marca, 39, 37},
                                       {C::Consignatario, 39, 106}, {C::Origem, 41, 49},
                                       {C::Embarcador, 41, 106},    {C::Placas, 43, 36},
                                       {C::Destino, 43, 106},       {C::HoraLacre, 45, 49},
                                       {C::NumeroLacre, 45, 106},   {C::Vias, 47, 99},
                                       {C::Cidade, 50, 64},         {C::Dia, 50, 101},
                                       {C::Mes, 50, 115},           {C::Ano, 50, 150}}}};
        // Goes with filling LayoutComestivel alone: inedible products use that layout too.
        p.UmLayout = true;
        p.ConsignatarioDigitado = false;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupeWelbrun(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilCertificadoSanitarioVastrupeWelbrun(), **Form);
}
