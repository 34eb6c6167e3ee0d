/*
 * Supplies the page settings from which ImprimePaginas prints the certificate for the given
 * screen. Item rows, separator and observation are described as data, while the lower block is
 * drawn by ImprimeRodapeCertificadoResquino, stored in the profile as a callback. The profile is
 * built on the first call and reused unchanged.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Resquino.h"

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"

namespace certificados {

const TPerfilCertificado& PerfilCertificadoSanitarioResquino() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_certificado_sanitario_resquino";
        p.Componente = TComponente::RDprint1;
        // The lower block's date reaches column 153 and "FINALIZADO   " 152:
        // at the screen's 136 columns they would be dropped.
        p.Pagina = {156, 44, print::S17cpp};
        p.Deslocamento = {0, -10};
        p.PrimeiraLinha = 12;
        p.LinhasPagina = 10;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 20},
                   {TColunaConteudo::Peso, "PESO", 98, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 117, 12},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 137}};
        p.Bloco.Metodo = ImprimeRodapeCertificadoResquino;
        // The notice shares the last item's row, so the ten rows from 12 to 21 need no spare one
        // below them.
        p.Continuacao = {TLinhaContinua::UltimoItem, 140};
        p.Finalizacao = {"FINALIZADO   ", 140, 9};
        p.Separador = {U'*', 89, 15, print::normal};
        // Pieces of 126 start at characters 1, 127 and 253, at most 378 in all; from column 15 a
        // full line ends at column 140.
        p.Observacao = {TTratamentoObservacao::CortaSemQuebras, 126, {{1, 0}, {127, 126}, {253, 252}}, 15,
                        print::comp17};
        p.Carimbo = {TFormaCarimbo::Selecao, "/*PRG# 6111*/"};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioResquino(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimePaginas(certificados::PerfilCertificadoSanitarioResquino(), **tela);
}
