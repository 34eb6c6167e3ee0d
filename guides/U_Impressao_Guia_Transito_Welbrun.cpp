#include "guides/U_Impressao_Guia_Transito_Welbrun.h"

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoWelbrun() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_guia_transito_welbrun";
        // The lower block's year reaches column 144.
        p.Pagina = {146, 44, print::S17cpp};
        // The lower block starts at row 27: a page holds rows 15 to 26, so no
        // item or observation line runs over it.
        p.PrimeiraLinha = 15;
        p.LinhasPagina = 12;
        p.BlocoComTotaisDaPagina = true;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 7},
                   {TColunaConteudo::Peso, "PESO", 80, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 101, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 117}};
        p.Bloco.Metodo = ImprimeRodapeGuiaWelbrun;
        p.ConsignatarioDigitado = true;
        p.ObservacaoComPedido = true;
        p.Separador = {U'*', 73, 6, print::normal};
        p.SeparadorMenosDe = 9;
        p.Observacao.Tratamento = TTratamentoObservacao::LinhaALinha;
        p.Observacao.Coluna = 6;
        p.Carimbo = {TFormaCarimbo::Selecao, ""};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoWelbrun(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimePaginas(certificados::PerfilGuiaTransitoWelbrun(), **tela);
}
