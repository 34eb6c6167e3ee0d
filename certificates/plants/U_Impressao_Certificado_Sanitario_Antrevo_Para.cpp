/*
 * Derives the Para certificate from the standard Antrevo profile and prints it mainly on RDprint2.
 * The copy keeps whatever is not set again, such as the first item row 15 and the typed consignee.
 * Printing goes through ImprimeCertificadoAntrevo, which stores the first-row values that both
 * block callbacks below read.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo_Para.h"

#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo.h"

namespace certificados {

const TPerfilCertificado& PerfilCertificadoSanitarioAntrevoPara() {
    static const TPerfilCertificado perfil = [] {
        using hostscreens::TF_CertificadoInspecao;
        TPerfilCertificado p = PerfilCertificadoSanitarioAntrevo();
        p.Export = "ex_impressao_certificado_sanitario_antrevo_para";
        p.Componente = TComponente::RDprint2;
        // The year reaches column 128; the screen's RDprint2 has 92.
        p.Pagina = {136, 50, print::S17cpp};
        p.LinhasPagina = 14;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 4},
                   {TColunaConteudo::Peso, "PESO", 66, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 85, 10},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 108}};
        p.Bloco.Metodo = [](TF_CertificadoInspecao& tela) { ImprimeRodapeCertificadoAntrevo(tela, true); };
        // Same block as above except for the unsplit shipper, which becomes the company; the 3
        // ties it to the third observation piece.
        p.BlocoQuebraObservacao = {[](TF_CertificadoInspecao& tela) { ImprimeRodapeCertificadoAntrevo(tela, true, true); },
                                   3};
        p.Continuacao = {TLinhaContinua::UltimoItem, 122};
        // Only the start moves: the 73 asterisks now run from column 4 to 76.
        p.Separador.Coluna = 4;
        p.Observacao.Tratamento = TTratamentoObservacao::CortaSemQuebras;
        // Pieces start at 1, 127 and 253, steps of the inherited width of 126.
        p.Observacao.Pecas = {{1, 1}, {127, 126}, {253, 252}};
        p.Observacao.Coluna = 4;
        p.Observacao.Temperatura = {true, true};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioAntrevoPara(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeCertificadoAntrevo(certificados::PerfilCertificadoSanitarioAntrevoPara(), **tela);
}
