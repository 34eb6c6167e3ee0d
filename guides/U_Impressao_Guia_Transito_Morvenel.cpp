/*
 * Turns the Ostravel profile into a guide per invoice: it copies that profile, replaces the query,
 * date, sender and observation rules, then edits the inherited lower block line by line.
 * ImprimeNotas prints the result.
 */
#include "guides/U_Impressao_Guia_Transito_Morvenel.h"

#include <algorithm>

#include "certificates/frame/MotorNota.h"
#include "guides/U_Impressao_Guia_Transito_Ostravel.h"

namespace certificados {

const TPerfilNota& PerfilGuiaTransitoMorvenel() {
    static const TPerfilNota perfil = [] {
        using C = TConteudoNota;
        // A copy, so the edits below leave the Ostravel guide as it is, while later changes to
        // that guide also show up here.
        TPerfilNota p = PerfilGuiaTransitoOstravel();
        p.Export = "ex_impressao_guia_transito_morvenelbeef";
        p.RefazSelecao = true;
        p.Consulta = TConsultaNotas::GuiaPorNota;
        p.PorNota = true;
        p.Remetente = TRegraRemetente::Lestovar;
        p.ConsignatarioDigitado = false;
        p.Data = TDataTrabalho::Hoje;
        // Clears the per-item setting that the Ostravel profile turns on.
        p.PorItem = {};
        p.Fecho = TCondicaoFecho::MemoOuPaginaLivre;
        // The reset comes before the settings below so that the inherited asterisks, minimum entry
        // and page limit do not survive.
        p.Obs = {};
        p.Obs.Tratamento = TObservacaoNota::PorPosicao;
        p.Obs.Fonte = print::normal;
        p.Obs.Repeticoes = 2016;
        p.Obs.SoComTexto = true;
        p.Obs.MaxLinhas = 10;
        p.Obs.ColunaRotulo = 5;
        p.Obs.FonteRotulo = print::comp17;
        // No transfer split and no city line on this guide.
        for (TLinhaNota& l : p.Rodape) l.Opcoes &= ~oDividido;
        // The line is addressed by row and column, which must match the Ostravel table. The new
        // entry keeps the position but reads the plain field.
        TrocaLinhaRodape(p, 29, 28, {29, 28, print::comp17, C::Campo, "PONTO_EMBARQUE"});
        TrocaLinhaRodape(p, 37, 74, {37, 74, print::comp17, C::Vias});
        // Row and column together pick out the city and spare the date on the same row. If the
        // Ostravel guide moves its city, this matches nothing and the city prints here.
        std::erase_if(p.Rodape, [](const TLinhaNota& l) { return l.Linha == 39 && l.Coluna == 72; });
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoMorvenel(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeNotas(certificados::PerfilGuiaTransitoMorvenel(), **tela);
}
