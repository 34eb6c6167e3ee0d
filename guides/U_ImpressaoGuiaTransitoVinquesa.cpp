/*
 * Sets up the Vinquesa transit guide as a profile for ImprimePaginas, which takes the paging and
 * item columns from it. The lower block is not a table here but a routine that the profile points
 * to. The profile is built on the first print and then reused.
 */
#include "guides/U_ImpressaoGuiaTransitoVinquesa.h"

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoVinquesa() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_ImpressaoGuiaTransitoVinquesa";
        // The lower block's year reaches column 153.
        p.Pagina = {156, 44, print::S17cpp};
        p.PrimeiraLinha = 11;
        p.LinhasPagina = 12;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 10},
                   {TColunaConteudo::Peso, "PESO", 68, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 92, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 108}};
        // Both blocks are function pointers, so their rows are changed in those routines. Twelve
        // items from 11 end on row 22, and the block has to start below that.
        p.Bloco.Metodo = ImprimeRodapeGuiaVinquesa;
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

void ImprimeGuiaTransitoVinquesa(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimePaginas(certificados::PerfilGuiaTransitoVinquesa(), **tela);
}
