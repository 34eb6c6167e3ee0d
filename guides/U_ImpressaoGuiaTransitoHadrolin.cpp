/*
 * Holds a transit guide as data: a profile with page size, two layouts and the cells of each lower
 * block, which ImprimeJunta prints for the form it is given. GuiaHadrolinZefrano supplies the
 * settings shared with the Zefrano Alimentos guide, and PerfilGuiaTransitoHadrolin completes its
 * own copy with the page and both layouts from Modelo. That profile is built on the first call and
 * reused by later ones, so nothing read from a form may be stored in it.
 */
#include "guides/U_ImpressaoGuiaTransitoHadrolin.h"

#include "certificates/frame/MotorJunta.h"

namespace certificados {

namespace {

using J = TConteudoJunta;
using V = TConteudo;

// ModeloGuia 0: nine rows from 15 and the short block called at 24 (first
// line 25); otherwise twelve rows from 16 and the long block from 29 to 49.
TLayoutJunta Modelo(bool longa) {
    TLayoutJunta l;
    l.PrimeiraLinha = longa ? 16 : 15;
    l.LinhasPagina = longa ? 12 : 9;
    // Weight and quantity use the same columns and widths as the page totals in the block (70 in
    // 15, 90 in 9), and the last column follows the temperature cell, 110 or 114. Move the two
    // together or the totals no longer stand under their items.
    l.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 8},
               {TColunaConteudo::Peso, "PESO", 70, 15},
               {TColunaConteudo::Quantidade, "QUANTIDADE", 90, 9},
               {TColunaConteudo::Campo, "NATUREZA_VOLUME", longa ? 114 : 110}};
    // On a full short page nine rows from 15 end on 23, the next row is 24, and this move puts
    // offset 0 on 25 and the date line, offset 10, on 35. The long page goes 27, 28, 29 and 49.
    l.MoveLinha = 1;
    l.MoveDepois = 1;
    if (!longa) {
        l.Bloco = {{0, 25, J::Notas},
                   {0, 57, J::Vocabulario, print::comp17, V::Serie},
                   {0, 70, J::PesoPagina, print::comp17, V::Literal, 0, 15},
                   {0, 90, J::QuantidadePagina, print::comp17, V::Literal, 0, 9},
                   {0, 110, J::Vocabulario, print::comp17, V::Temperatura},
                   {2, 32, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
                   {2, 92, J::Remetente},
                   {3, 30, J::Vocabulario, print::comp17, V::Marca, kDividido},
                   {3, 97, J::Consignatario},
                   {4, 37, J::Origem},
                   {4, 95, J::Vocabulario, print::comp17, V::Embarcador, kDividido},
                   {5, 30, J::Vocabulario, print::comp17, V::Literal, 0, 0, "RODOVIARIO"},
                   {5, 55, J::EmbarcadorGuardado},
                   {5, 90, J::Destino},
                   {6, 39, J::Vocabulario, print::comp17, V::HoraLacreTela},
                   {6, 92, J::Vocabulario, print::comp17, V::NumeroLacre},
                   {8, 78, J::Vocabulario, print::comp17, V::Vias, kSomentePositivo},
                   {10, 50, J::CidadeVirgula, print::normal, V::Literal, 0, 24},
                   {10, 95, J::Dia, print::normal},
                   {10, 108, J::Mes, print::normal},
                   {10, 134, J::Ano, print::normal, V::Literal, 0, 2}};
        return l;
    }
    l.Bloco = {{0, 32, J::Notas},
               {0, 63, J::Vocabulario, print::comp17, V::Serie},
               {0, 70, J::PesoPagina, print::comp17, V::Literal, 0, 15},
               {0, 90, J::QuantidadePagina, print::comp17, V::Literal, 0, 9},
               {0, 114, J::Vocabulario, print::comp17, V::Temperatura},
               {2, 27, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
               {2, 98, J::Remetente},
               {4, 26, J::Vocabulario, print::comp17, V::Marca, kDividido},
               {4, 103, J::Consignatario},
               {6, 35, J::Origem},
               {6, 102, J::Embarcador},
               {8, 28, J::Placa},
               {8, 97, J::Destino},
               {10, 36, J::Vocabulario, print::comp17, V::HoraLacreTela},
               {10, 100, J::Vocabulario, print::comp17, V::NumeroLacre},
               {12, 75, J::Vocabulario, print::comp17, V::Vias, kSomentePositivo},
               {20, 50, J::CidadeVirgula, print::normal, V::Literal, 0, 24},
               {20, 92, J::Dia, print::normal},
               {20, 103, J::Mes, print::normal},
               {20, 134, J::Ano, print::normal, V::Literal, 0, 2}};
    return l;
}

}  // namespace

TPerfilJunta GuiaHadrolinZefrano() {
    TPerfilJunta p;
    p.ColunaContinua = 125;
    p.ColunaPeca = 8;
    // Pieces of 128 characters from column 8, the description's column, end on column 135. Zefrano
    // Alimentos replaces both values after taking its copy.
    p.LarguraPeca = 128;
    p.GuardaDigitados = true;
    p.DataDigitada = true;
    p.Carimbo = {TFormaCarimbo::Selecao, ""};
    return p;
}

const TPerfilJunta& PerfilGuiaTransitoHadrolin() {
    static const TPerfilJunta perfil = [] {
        TPerfilJunta p = GuiaHadrolinZefrano();
        p.Export = "ex_impressao_guia_transito_hadrolin";
        // the long page's date line stands on row 49; its consignee prints
        // whole from column 103 (a client's name of 100 characters ends on column 202)
        p.Pagina = {202, 50, print::S17cpp};
        // The order matters: the short form must stay first, because ModeloGuia 0 selects it and
        // other values take the long one.
        p.Layouts = {Modelo(false), Modelo(true)};
        p.LayoutPorModeloGuia = true;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

// Both pointer levels are dereferenced here, so the form must already exist when this is called.
void ImprimeGuiaTransitoHadrolin(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilGuiaTransitoHadrolin(), **tela);
}
