/*
 * Derives a second guide from the Antrevo profile by copying it and replacing what differs: the
 * row count, columns, memo line and lower block calls. It prints through ImprimeGuiaAntrevo, which
 * also fills the values that the shared block needs.
 */
#include "guides/U_Impressao_Guia_Transito_Antrevo_Para.h"

#include "guides/U_Impressao_Guia_Transito_Antrevo.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoAntrevoPara() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p = PerfilGuiaTransitoAntrevo();
        p.Export = "ex_impressao_guia_transito_antrevo_para";
        // The first row, 15, comes from the copy, so the items end at row 28 and the lower block
        // starts at 30.
        p.LinhasPagina = 14;
        // 66, 85 and 108 are the columns the shared block uses for its totals and temperature when
        // para is true; change them together.
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 4},
                   {TColunaConteudo::Peso, "PESO", 66, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 85, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 108}};
        p.Bloco.Metodo = [](hostscreens::TF_CertificadoInspecao& tela) { ImprimeRodapeGuiaAntrevo(tela, true); };
        // Used for a page break among the memo lines; the third argument selects the moved invoice
        // number and series columns.
        p.BlocoQuebraObservacao.Metodo = [](hostscreens::TF_CertificadoInspecao& tela) {
            ImprimeRodapeGuiaAntrevo(tela, true, true);
        };
        p.Separador.Coluna = 4;
        p.Observacao.Coluna = 4;
        p.LinhaMemo = {print::normal, " ", 10, print::normal, 72};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoAntrevoPara(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeGuiaAntrevo(certificados::PerfilGuiaTransitoAntrevoPara(), **tela);
}
