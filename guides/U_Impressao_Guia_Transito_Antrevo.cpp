/*
 * Prints a transit guide by handing a fixed page profile to ImprimePaginas, which gets back to the
 * lower block here through the profile's Bloco.Metodo. The block reads the sender, shipper and
 * date from guia, so ImprimeGuiaAntrevo has to fill guia before the pages run. The Para guide
 * shares the entry function and the block, and the para flag picks its positions.
 */
#include "guides/U_Impressao_Guia_Transito_Antrevo.h"

#include <string>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/ValoresGuia.h"
#include "common/routines/Rotinas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;
using print::comp17;
using print::normal;

// The first row's values of the guide being printed (one call at a time, on the UI thread).
TValoresGuia guia;

}  // namespace

// Prints the page's totals from PesoCalculado and QuantidadeCalculada as the screen holds them at
// the time of the call.
void ImprimeRodapeGuiaAntrevo(TF_CertificadoInspecao& tela, bool para, bool quebraObservacao) {
    print::TRDprint& rd = *tela.RDprint2;
    // With the box ticked, the typed edits replace the report's fields as they are, even when an
    // edit is empty.
    const bool dividido = tela.CheckBox2->Checked();
    // The totals on row 25 go to row 30 and the seal on row 31 goes to row 36. Rows written as
    // plain numbers, without d, belong to the standard guide alone.
    const int d = para ? 5 : 0;  // the Para guide's rows from the totals on
    auto col = [para](int antrevo, int p) { return para ? p : antrevo; };
    // Without para the break flag has no effect. With it, the invoice numbers go from column 23 to
    // 27 and the series from 53 to 50.
    const bool movido = para && quebraObservacao;
    rd.ImpF(25 + d, movido ? 27 : col(22, 23), CampoRelatorio(tela, "NOTAS"), comp17);
    rd.ImpF(25 + d, movido ? 50 : col(52, 53), tela.edSerie->Text(), comp17);
    rd.ImpF(25 + d, col(70, 66), FormataPeso(tela.PesoCalculado, 15), comp17);
    rd.ImpF(25 + d, col(90, 85), FormataQuantidade(tela.QuantidadeCalculada, para ? 10 : 9), comp17);
    rd.ImpF(25 + d, col(110, 108), "Temp.: " + tela.edGrau1->Text() + " " + tela.edGrau2->Text(), comp17);
    rd.ImpF(27 + d, col(90, 88),
            dividido ? tela.edtRemetente->Text() : CampoRelatorio(tela, "SIF_EMPRESA") + " - " + guia.Remetente, comp17);
    // The Para guide has no brand, origin or shipping point line, so its block skips these three.
    if (!para)
        rd.ImpF(28, 25,
                dividido ? tela.edtMarca->Text()
                         : CampoRelatorio(tela, "NOME_FANTASIA") + " - S.I.F.: " + CampoRelatorio(tela, "SIF_EMPRESA"),
                comp17);
    rd.ImpF(28 + d, col(90, 88), tela.PrimeiroConsignatario, comp17);
    if (!para)
        rd.ImpF(29, 35, dividido ? tela.edtEstabelecimentoOrigem->Text() : CampoRelatorio(tela, "ESTABELECIMENTO_ORIGEM"), comp17);
    rd.ImpF(29 + d, 90,
            dividido ? tela.edtEmbarcador->Text() : CampoRelatorio(tela, "SIF_EMPRESA") + " - " + guia.Embarcador, comp17);
    rd.ImpF(30 + d, 50, CampoRelatorio(tela, "PLACA_VEICULO"), comp17);
    rd.ImpF(30 + d, col(90, 88), CampoRelatorio(tela, "DESTINO"), comp17);
    ImprimeBloco(tela, rd, {{31 + d, 35, comp17, TConteudo::HoraLacreTela}}, TSituacaoBloco{}, 0);
    rd.ImpF(31 + d, col(90, 88), CampoRelatorio(tela, "NUMERO_LACRE") + " / S.I.F " + CampoRelatorio(tela, "SIF"), comp17);
    if (!para) {
        rd.ImpF(35, 54,
                rtl::LeftStr(dividido ? tela.edtPontoEmbarque->Text() : CampoRelatorio(tela, "PONTO_EMBARQUE"), 21),
                normal);
    }
    // The row already includes the Para shift, so d is not added. A year 2031 prints as 31 at
    // column 132 on the standard guide and as 2031 at column 125 on the Para guide.
    ImprimeData(rd, para ? 40 : 35, {col(91, 75), col(103, 98), col(132, 125)}, guia.Data, para ? "yyyy" : "yy",
                normal);
}

// Serves both profiles. The order matters: the lower block runs inside ImprimePaginas, and with
// the lines swapped it would print the previous guide's names and date.
void ImprimeGuiaAntrevo(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela) {
    guia = ValoresPrimeiraLinha(tela, DataDigitadaOuNota(tela));
    ImprimePaginas(perfil, tela);
}

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// The Para guide starts from a copy, so a change here reaches it too unless it sets the same
// member.
const TPerfilCertificado& PerfilGuiaTransitoAntrevo() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_guia_transito_antrevo";
        p.Componente = TComponente::RDprint2;
        // The layout reaches column 133; the screen's RDprint2 has 92.
        p.Pagina = {136, 50, print::S17cpp};
        p.PrimeiraLinha = 15;
        // Ten rows from row 15 end at row 24, just above the lower block's first row, 25. More
        // rows would run into the totals.
        p.LinhasPagina = 10;
        // Weight and quantity use the columns (70 and 90) and widths (15 and 9) of the lower
        // block's totals, so the sums stand under their items.
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 6},
                   {TColunaConteudo::Peso, "PESO", 70, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 90, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 110}};
        // The lambda fixes the para argument, because the engine passes only the screen.
        p.Bloco.Metodo = [](TF_CertificadoInspecao& tela) { ImprimeRodapeGuiaAntrevo(tela, false); };
        p.ConsignatarioDigitado = true;
        p.ObservacaoComPedido = true;
        p.Separador = {U'*', 74, 6, print::normal};
        p.Observacao.Tratamento = TTratamentoObservacao::LinhaALinha;
        p.Observacao.Coluna = 6;
        p.Observacao.Rotulo = "OBS:";
        p.LinhaMemo = {print::comp17, " ", 12, print::comp17, 72};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoAntrevo(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeGuiaAntrevo(certificados::PerfilGuiaTransitoAntrevo(), **tela);
}
