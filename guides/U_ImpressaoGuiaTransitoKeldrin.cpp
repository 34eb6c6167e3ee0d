/*
 * Describes the Keldrin transit guide as one profile with a single layout, and passes it with the
 * form to ImprimeJunta for printing. The profile is filled in on the first call and shared
 * afterwards, so it holds only fixed positions and settings; what varies from print to print comes
 * from the form.
 */
#include "guides/U_ImpressaoGuiaTransitoKeldrin.h"

#include "certificates/frame/MotorJunta.h"

namespace certificados {

const TPerfilJunta& PerfilGuiaTransitoKeldrin() {
    using J = TConteudoJunta;
    using V = TConteudo;
    static const TPerfilJunta perfil = [] {
        // Pagina is not set below, so this guide keeps the default page of TPerfilJunta.
        TPerfilJunta p;
        p.Export = "ex_ImpressaoGuiaTransitoKeldrin";
        TLayoutJunta l;
        l.PrimeiraLinha = 15;
        l.LinhasPagina = 10;
        l.MoveLinha = 1;  // every block, page break or closing, starts at row 26
        l.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 5},
                   {TColunaConteudo::Peso, "PESO", 77, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 97, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 114}};
        // The first number is an offset from the block's starting row: ten items from 15 end on
        // 24, the next row is 25, the move gives 26, and the date line at offset 10 falls on 36.
        // The totals at 77 and 97 repeat the item columns and widths.
        l.Bloco = {{0, 20, J::Notas},
                   {0, 53, J::Vocabulario, print::comp17, V::Serie},
                   {0, 77, J::PesoPagina, print::comp17, V::Literal, 0, 15},
                   {0, 97, J::QuantidadePagina, print::comp17, V::Literal, 0, 9},
                   {0, 114, J::Vocabulario, print::comp17, V::Temperatura},
                   {2, 34, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
                   {2, 90, J::Vocabulario, print::comp17, V::Remetente, kDividido},
                   {3, 34, J::Vocabulario, print::comp17, V::Marca, kDividido},
                   {3, 90, J::Consignatario},
                   {4, 34, J::Origem},
                   {4, 90, J::Vocabulario, print::comp17, V::Embarcador, kDividido},
                   {5, 34, J::Placa},
                   {5, 90, J::Destino},
                   {6, 34, J::Vocabulario, print::comp17, V::HoraLacreTela},
                   {6, 90, J::Vocabulario, print::comp17, V::NumeroLacre},
                   {8, 70, J::Vocabulario, print::comp17, V::Vias},
                   {10, 95, J::Dia, print::normal},
                   {10, 108, J::Mes, print::normal},
                   {10, 131, J::Ano, print::normal, V::Literal, 0, 2}};
        p.Layouts = {l};
        p.Comestivel = TEscopoComestivel::Selecao;
        p.TagComestivel = "/*PRG#8637*/";
        p.ColunaContinua = 125;
        p.ColunaPeca = 5;
        // Pieces of 132 characters from column 5, where the description also starts, end on column
        // 136.
        p.LarguraPeca = 132;
        p.Carimbo = {TFormaCarimbo::Selecao, ""};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoKeldrin(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilGuiaTransitoKeldrin(), **tela);
}
