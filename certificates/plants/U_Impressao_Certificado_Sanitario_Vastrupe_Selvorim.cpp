/*
 * Prints a large-form certificate in which five columns of the lower block vary and the rest is
 * fixed. Colunas carries those five, Bloco fills them into the block, and the profile keeps
 * separate blocks for the parts of each layout. ImprimeFormularioGrande receives that profile,
 * built once on the first call, along with the screen.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe_Selvorim.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// The columns that move with the layout and the block.
struct Colunas {
    // The calls below fill these by position and all are int, so a swapped pair still compiles: in
    // {132, 112, 115, 115, 64} destination and seal are 115 and the town is 64.
    int temperatura, consignatario, destino, lacre, cidade;
};

TBlocoGrande Bloco(const Colunas& c) {
    return {{{C::Notas, 38, 30},
             {C::Serie, 38, 60},
             {C::Peso, 38, 77},
             {C::Quantidade, 38, 100},
             {C::Temperatura, 38, c.temperatura},
             {C::PontoEmbarque, 40, 37},
             {C::Remetente, 40, 110},
             {C::Marca, 42, 37},
             {C::Consignatario, 42, c.consignatario, 112},
             {C::Origem, 44, 40},
             {C::Embarcador, 44, 112},
             {C::Placas, 46, 34},
             {C::Destino, 46, c.destino, 112},
             {C::HoraLacre, 48, 49},
             {C::NumeroLacre, 48, c.lacre},
             {C::Vias, 50, 90},
             {C::Cidade, 53, c.cidade},
             {C::Dia, 53, 101},
             {C::Mes, 53, 117},
             {C::Ano2, 53, 150}}};
}

}  // namespace

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupeSelvorim() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_certificado_sanitario_vastrupe_selvorim";
        p.Pagina = {156, 53, print::S17cpp};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 6111*/"};
        p.LayoutComestivel = {20, 16, 8, 77, 100, 130, Bloco({132, 112, 112, 112, 64})};
        // Moves destination and seal number from 112 to 115 for the edible closing block. It has
        // to follow the aggregate assignment, which resets the layout.
        p.LayoutComestivel.Fechamento = Bloco({132, 112, 115, 115, 64});
        p.LayoutNaoComestivel = {20, 16, 8, 77, 100, 130, Bloco({130, 112, 112, 115, 62})};
        // The inedible layout has three blocks: the seal number is at 115 in the first and at 112
        // in the other two, and the consignee is at 115 only in the last.
        p.LayoutNaoComestivel.QuebraFechamento = Bloco({130, 112, 112, 112, 62});
        p.LayoutNaoComestivel.Fechamento = Bloco({130, 115, 112, 112, 62});
        p.ConsignatarioDigitado = false;
        p.ConsignatarioMaximo = 36;
        p.HoraZero = "XXXXXX";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupeSelvorim(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilCertificadoSanitarioVastrupeSelvorim(), **Form);
}
