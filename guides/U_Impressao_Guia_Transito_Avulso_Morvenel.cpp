/*
 * Describes a whole guide as data and leaves the printing to ImprimeNotas. The items come from
 * named fields, while the lower block takes its values from the stand-alone screen's numbered
 * edits, the page totals and the company's city. The block is a table of positions, so moving a
 * value on the paper means changing its row and column there.
 */
#include "guides/U_Impressao_Guia_Transito_Avulso_Morvenel.h"

#include "certificates/frame/MotorNota.h"

namespace certificados {

// Built once on the first call; later calls return the same object.
const TPerfilNota& PerfilGuiaTransitoAvulsoMorvenel() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        using print::comp17;
        using print::normal;
        TPerfilNota p;
        p.Export = "ex_impressao_guia_transito_avulso_morvenel";
        p.TelaAvulsa = true;
        p.Componente = TComponente::RDprint1;
        p.Pagina = {136, 44, print::S17cpp};
        p.GuardaNaTela = false;
        p.PrimeiraLinha = 12;
        // Fifteen rows from row 12 end at row 26, and the lower block starts at 27.
        p.LinhasPagina = 15;
        // The item column below names the same field. Both have to change together, or the
        // quantity printed and the quantity counted could come from different fields.
        p.CampoQuantidade = "VOLUME";
        // Weight at 76 and quantity at 96 share their columns and widths with the page totals on
        // row 27.
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 5},
                   {TColunaConteudo::Peso, "PESO", 76, 15},
                   {TColunaConteudo::Quantidade, "VOLUME", 96, 9},
                   {TColunaConteudo::Campo, "NATUREZA", 115}};
        p.Fecho = TCondicaoFecho::MemoOuPaginaLivre;
        // The asterisks start at column 5, like the description and the observation, so the three
        // share a left edge.
        p.Separador = {U'*', 74, 5, normal};
        p.Obs.Tratamento = TObservacaoNota::Preenche;
        p.Obs.Coluna = 5;
        p.Obs.Prefixo = "OBS:";
        // The 15th row of the area stays blank.
        p.Obs.Limite = 14;
        // Each entry starts with its row, column, font and content. An Edits entry joins two edits
        // with the text between their names: Edit10 holding 2 and Edit11 holding 4 print as "2 4".
        // Edit14 appears twice, alone on row 32 and after the slash on row 35.
        p.Rodape = {
            {27, 18, comp17, C::Edit, "Edit8"},
            {27, 58, comp17, C::Edit, "Edit9"},
            {27, 76, comp17, C::PesoPagina, "", 15},
            {27, 96, comp17, C::QuantidadePagina, "", 9},
            {27, 122, comp17, C::Edits, "Edit10", 0, 0, " ", "Edit11"},
            {29, 28, comp17, C::Edit, "Edit12"},
            {29, 84, comp17, C::Edit, "Edit13"},
            {31, 28, comp17, C::Literal, "", 0, 0, "CARIMBO OFICIAL"},
            {31, 84, comp17, C::Edit, "Edit2"},
            {32, 35, comp17, C::Edit, "Edit14"},
            {32, 86, comp17, C::Edit, "Edit15"},
            {34, 33, comp17, C::Edit, "Edit3"},
            {34, 84, comp17, C::Edit, "Edit4"},
            {35, 35, comp17, C::Edit, "Edit5"},
            {35, 84, comp17, C::Edits, "Edit6", 0, 0, " / ", "Edit14"},
            {37, 74, comp17, C::Edit, "Edit7"},
            {39, 72, comp17, C::Empresa, "DESCRICAO_CIDADE"},
            {39, 98, normal, C::Dia},
            {39, 110, normal, C::Mes},
            {39, 128, normal, C::Ano},
        };
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoAvulsoMorvenel(hostscreens::TF_CertificadoInspecaoAvulsa* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilGuiaTransitoAvulsoMorvenel(), **tela);
}
