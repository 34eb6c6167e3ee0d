/*
 * Describes a guide's page, query and lower block as a profile that ImprimeNotas prints. The
 * Morvenel guide copies this profile and adjusts it, so changes here affect both.
 * AbreRelatorioGuiaOstravel opens the same kind of query for a caller that needs the items without
 * printing.
 */
#include "guides/U_Impressao_Guia_Transito_Ostravel.h"

#include "certificates/frame/MotorNota.h"

namespace certificados {

// Built once on the first call; the Morvenel guide takes its copy through this function.
const TPerfilNota& PerfilGuiaTransitoOstravel() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        using print::comp17;
        using print::normal;
        TPerfilNota p;
        p.Export = "ex_impressao_guia_transito_ostravel";
        p.Componente = TComponente::RDprint2;
        p.Pagina = {136, 50, print::S17cpp};
        p.GuardaNaTela = false;
        // AbreRelatorioGuiaOstravel names the same query kind; keep the two equal so that callers
        // and the printed guide see the same items.
        p.Consulta = TConsultaNotas::Guia;
        p.PrimeiraLinha = 12;
        // Fifteen rows from row 12 end at row 26, right above the lower block's first row, 27.
        p.LinhasPagina = 15;
        // The weight and quantity columns, 76 and 96, are also those of the page totals, with the
        // same widths of 15 and 9.
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 5},
                   {TColunaConteudo::Peso, "PESO", 76, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 96, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 115}};
        p.Remetente = TRegraRemetente::LestovarOuDigitado;
        p.ConsignatarioDigitado = true;
        p.Data = TDataTrabalho::DigitadaOuHoje;
        p.PorItem.Ativo = true;
        p.Obs.Tratamento = TObservacaoNota::Preenche;
        p.Obs.Coluna = 5;
        p.Obs.Estrelas = true;
        p.Obs.MinimoEntrada = 2;
        p.Obs.SoNaPagina = true;
        p.Fecho = TCondicaoFecho::SemObservacao;
        p.Separador = {U'*', 74, 5, normal};
        // The Morvenel guide finds the lines at 29/28, 37/74 and 39/72 by row and column, so
        // moving one of them means updating that guide too. Four lines carry oDividido: shipping
        // point, sender, origin and shipper. The two temperature edits print as one text with a
        // space between them.
        p.Rodape = {
            {27, 18, comp17, C::Campo, "NOTAS"},
            {27, 58, comp17, C::Edit, "edSerie"},
            {27, 76, comp17, C::PesoPagina, "", 15},
            {27, 96, comp17, C::QuantidadePagina, "", 9},
            {27, 122, comp17, C::Edits, "edGrau1", 0, 0, " ", "edGrau2"},
            {29, 28, comp17, C::PontoEmbarque, "", 0, oDividido},
            {29, 84, comp17, C::Remetente, "", 0, oDividido},
            {31, 28, comp17, C::Literal, "", 0, 0, "CARIMBO OFICIAL"},
            {31, 84, comp17, C::Consignatario},
            {32, 35, comp17, C::OrigemOuSif, "", 0, oDividido},
            {32, 86, comp17, C::Embarcador, "", 0, oDividido},
            {34, 33, comp17, C::Campo, "MEIO_TRANSPORTE"},
            {34, 84, comp17, C::Campo, "DESTINO"},
            {35, 35, comp17, C::HoraLacre},
            {35, 84, comp17, C::LacreSif},
            {37, 74, comp17, C::Vias, "", 0, oSomentePositivo},
            {39, 72, comp17, C::Campo, "CIDADE"},
            {39, 98, normal, C::Dia},
            {39, 110, normal, C::Mes},
            {39, 128, normal, C::Ano},
        };
        return p;
    }();
    return perfil;
}

}  // namespace certificados

// Works on the caller's query and needs neither the screen nor the profile.
void AbreRelatorioGuiaOstravel(db::TQuery& Query) {
    certificados::AbreConsultaNotas(Query, certificados::TConsultaNotas::Guia);
}

void ImprimeGuiaTransitoOstravel(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilGuiaTransitoOstravel(), **tela);
}
