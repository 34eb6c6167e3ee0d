/*
 * Describes and prints the stand-alone certificate by copying the profile of
 * PerfilCertificadoSanitarioOstravel() and overriding what differs: component, page, sender,
 * items, observation and the whole lower block. The profile is built once, on the first call, and
 * ImprimeNotas reads it together with the screen. Settings not touched here, such as the separator
 * and the continuation line, keep the base value, so an edit to the base also changes this
 * certificate.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Avulso_Morvenel.h"

#include "certificates/frame/MotorNota.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioAvulsoMorvenel() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        using print::comp17;
        using print::normal;
        TPerfilNota p = PerfilCertificadoSanitarioOstravel();
        p.Export = "ex_impressao_certificado_sanitario_avulso_morvenel";
        p.TelaAvulsa = true;
        p.Componente = TComponente::RDprint1;
        p.Pagina = {136, 44, print::S17cpp};
        p.Remetente = TRegraRemetente::Consulta;
        p.CampoQuantidade = "VOLUME";
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 9},
                   {TColunaConteudo::Peso, "PESO", 76, 15},
                   {TColunaConteudo::Quantidade, "VOLUME", 97, 10},
                   {TColunaConteudo::Campo, "NATUREZA", 110}};
        p.Fecho = TCondicaoFecho::Sempre;
        // Clears the base's treatment and its three pieces, so that only the two settings below
        // differ from the defaults.
        p.Obs = {};
        p.Obs.Tratamento = TObservacaoNota::Preenche;
        p.Obs.MinimoTexto = 1;
        // Replaces the base list whole, not line by line. The page weight and quantity reuse
        // columns 76 and 97 and widths 15 and 10 of the item columns, so the two places have to
        // change together.
        p.Rodape = {
            {24, 22, comp17, C::Edit, "Edit8"},
            {24, 52, comp17, C::Edit, "Edit9"},
            {24, 76, comp17, C::PesoPagina, "", 15},
            {24, 97, comp17, C::QuantidadePagina, "", 10},
            {24, 116, comp17, C::Edits, "Edit10", 0, 0, " ", "Edit11"},
            {26, 86, comp17, C::Edit, "Edit13"},
            {27, 86, comp17, C::Edit, "Edit2"},
            {28, 36, comp17, C::Edit, "Edit14"},
            {28, 86, comp17, C::Edit, "Edit15"},
            {29, 29, comp17, C::Edit, "Edit3"},
            {29, 86, comp17, C::Edit, "Edit4"},
            {30, 30, comp17, C::Edit, "Edit5"},
            {30, 86, comp17, C::Edits, "Edit6", 0, 0, " / ", "Edit14"},
            {31, 61, comp17, C::Edit, "Edit7"},
            {34, 76, normal, C::Dia},
            {34, 86, normal, C::Mes},
            {34, 126, normal, C::Ano, "", 2},
        };
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioAvulsoMorvenel(hostscreens::TF_CertificadoInspecaoAvulsa* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilCertificadoSanitarioAvulsoMorvenel(), **tela);
}
