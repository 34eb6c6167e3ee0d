/*
 * Sets up a page profile for ImprimePaginas and plugs in two lower block functions that are
 * defined elsewhere, the usual one and the one for printing without freight. Nothing is drawn
 * here: the positions of the items and the memo are data, and those of the lower block belong to
 * the two functions.
 */
#include "guides/U_Impressao_Guia_Transito_Resquino.h"

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoResquino() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_guia_transito_resquino";
        // The lower block's year reaches column 153.
        p.Pagina = {156, 44, print::S17cpp};
        p.PrimeiraLinha = 13;
        // Nine rows from row 13 fill rows 13 to 21; the lower block functions have to start below
        // that.
        p.LinhasPagina = 9;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 10},
                   {TColunaConteudo::Peso, "PESO", 71, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 92, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 108}};
        p.ConsignatarioDigitado = true;
        // Both functions take just the screen, so they are assigned directly without a lambda.
        p.Bloco.Metodo = ImprimeRodapeGuiaResquino;
        p.BlocoSemFrete = ImprimeRodapeGuiaSimplificado;
        p.Separador = {U'*', 73, 8, print::normal};
        p.Observacao.Tratamento = TTratamentoObservacao::LinhaALinha;
        p.Observacao.Coluna = 6;
        p.Carimbo = {TFormaCarimbo::Selecao, ""};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoResquino(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimePaginas(certificados::PerfilGuiaTransitoResquino(), **tela);
}
