/*
 * Describes the Keldrin certificate as two page layouts and prints it through ImprimeJunta. Layout
 * builds either the edible or the inedible page from one set of expressions, and the profile holds
 * both, edible first. The profile is made on the first call and reused, so nothing particular to
 * one print may be stored in it.
 */
#include "certificates/plants/U_ImpressaoCertificadoSanitarioKeldrin.h"

#include "certificates/frame/MotorJunta.h"

namespace certificados {

namespace {

using J = TConteudoJunta;
using V = TConteudo;

// Edible: 10 rows from 15, shift -4, full lower block at the row after the
// items; inedible: 12 rows from 12, no shift, reduced block one row lower.
TLayoutJunta Layout(bool comestivel) {
    // Applies to the columns right of the description: weight, quantity and nature stand on 72, 92
    // and 109 when edible, on 76, 96 and 113 otherwise.
    const int s = comestivel ? -4 : 0;
    TLayoutJunta l;
    // Both lower blocks begin on row 25: 15 + 10 for the edible page, 12 + 12 plus the one row of
    // MoveLinha for the other.
    l.PrimeiraLinha = comestivel ? 15 : 12;
    l.LinhasPagina = comestivel ? 10 : 12;
    l.MoveLinha = comestivel ? 0 : 1;
    l.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 4},
               {TColunaConteudo::Peso, "PESO", 76 + s, 15},
               {TColunaConteudo::Quantidade, "QUANTIDADE", 96 + s, 9},
               {TColunaConteudo::Campo, "NATUREZA_VOLUME", 113 + s}};
    // Rows count from the start of the block, so 6 means row 31. The totals reuse the item columns
    // with s and the same 15 and 9, which keeps them under their items.
    l.Bloco = {{0, 22, J::Notas},
               {0, 55, J::Vocabulario, print::comp17, V::Serie},
               {0, 76 + s, J::PesoPagina, print::comp17, V::Literal, 0, 15},
               {0, 96 + s, J::QuantidadePagina, print::comp17, V::Literal, 0, 9},
               {0, 113 + s, J::Vocabulario, print::comp17, V::Temperatura},
               {6, 33, J::Vocabulario, print::comp17, V::HoraLacreTela},
               {6, 89, J::Vocabulario, print::comp17, V::NumeroLacre},
               {2, 89, J::Vocabulario, print::comp17, V::Remetente, kDividido},
               {3, 89, J::Consignatario},
               {4, 89, J::Vocabulario, print::comp17, V::Embarcador, kDividido},
               {5, 89, J::Destino}};
    // The inedible page goes without these six values; its block has 14 entries against 20.
    if (comestivel) {
        l.Bloco.insert(l.Bloco.end(), {{2, 33, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
                                       {3, 33, J::Vocabulario, print::comp17, V::Marca, kDividido},
                                       {4, 33, J::Origem},
                                       {5, 33, J::Placa},
                                       {8, 71, J::Vocabulario, print::comp17, V::Vias},
                                       {10, 62, J::CidadeEmpresa, print::comp17, V::Literal, 0, 30}});
    }
    // Dates fall on row 35 in both layouts, at different columns.
    l.Bloco.insert(l.Bloco.end(), {{10, comestivel ? 94 : 75, J::Dia, print::normal},
                                   {10, comestivel ? 107 : 103, J::Mes, print::normal},
                                   {10, comestivel ? 130 : 121, J::Ano, print::normal, V::Literal, 0, 2}});
    return l;
}

}  // namespace

const TPerfilJunta& PerfilCertificadoSanitarioKeldrin() {
    static const TPerfilJunta perfil = [] {
        TPerfilJunta p;
        p.Export = "ex_impressao_certificado_sanitario_keldrin";
        p.Layouts = {Layout(true), Layout(false)};
        p.Comestivel = TEscopoComestivel::Selecao;
        p.TagComestivel = "/*PRG#8641*/";
        p.ColunaContinua = 124;
        p.ColunaPeca = 4;
        p.LarguraPeca = 132;
        p.Carimbo = {TFormaCarimbo::Selecao, ""};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioKeldrin(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilCertificadoSanitarioKeldrin(), **tela);
}
