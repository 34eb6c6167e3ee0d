/*
 * Prints a transit guide by giving the shared page engine a profile and a lower-block routine of
 * its own. The entry point first works out the first row's values and the date and keeps them in a
 * variable of this module, then starts the engine. The lower-block routine receives only the
 * screen, so it takes those values from that variable; printing without filling it first would
 * show an earlier guide's values.
 */
#include "guides/U_Impressao_Guia_Transito_Yostrela.h"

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
using print::comp20;

// The plant's inspection number.
constexpr const char* kSif = "S.I.F.: 2318";

// The first row's values of the guide being printed (one call at a time, on the UI thread).
TValoresGuia guia;

}  // namespace

void ImprimeRodapeGuiaYostrela(TF_CertificadoInspecao& tela) {
    // Must be the same component the profile names in Componente, or the block would go to another
    // report than the items.
    print::TRDprint& rd = *tela.RDprint2;
    rd.ImpF(39, 19, CampoRelatorio(tela, "NOTAS"), comp17);
    rd.ImpF(39, 56, tela.edSerie->Text(), comp17);
    // Column 73 and width 15 are those of the PESO item column, so the total stands under the
    // weights; the quantity below shares column 95 with its items.
    rd.ImpF(39, 73, FormataPeso(tela.PesoCalculado, 15), comp17);
    rd.ImpF(39, 95, FormataQuantidade(tela.QuantidadeCalculada, 10), comp17);
    rd.ImpF(42, 23, CampoRelatorio(tela, "PONTO_EMBARQUE"), comp20);
    rd.ImpF(42, 84, guia.Remetente, comp20);
    rd.ImpF(44, 23, "YOSTRELA", comp20);
    rd.ImpF(44, 88, tela.ImprimeDiversos ? std::string("DIVERSOS") : tela.PrimeiroConsignatario, comp20);
    rd.ImpF(46, 33, kSif, comp20);
    rd.ImpF(46, 88, guia.Embarcador, comp20);
    rd.ImpF(48, 26, CampoRelatorio(tela, "MEIO_TRANSPORTE"), comp20);
    rd.ImpF(48, 84, tela.ImprimeDiversos ? std::string("DIVERSOS") : CampoRelatorio(tela, "DESTINO"), comp20);
    ImprimeBloco(tela, rd, {{50, 23, comp20, TConteudo::HoraLacreTela}, {51, 71, comp17, TConteudo::Vias}},
                 TSituacaoBloco{}, 0);
    const std::string lacre = CampoRelatorio(tela, "NUMERO_LACRE");
    // Left out when there is no seal number, so that the S.I.F. suffix never stands alone.
    if (!lacre.empty()) rd.ImpF(50, 84, lacre + " / S.I.F " + CampoRelatorio(tela, "SIF"), comp20);
    rd.ImpF(54, 66, rtl::LeftStr(CampoRelatorio(tela, "CIDADE"), 20), comp17);
    // A four-digit year from column 127 ends at 130, the last column of the layout.
    ImprimeData(rd, 54, {97, 107, 127}, guia.Data, "yyyy", comp17);
}

const TPerfilCertificado& PerfilGuiaTransitoYostrela() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_guia_transito_yostrela";
        p.Componente = TComponente::RDprint2;
        // The layout reaches column 130 and row 54.
        p.Pagina = {136, 68, print::S17cpp, print::Oito};
        // Rows 19 to 37 (19 + 19 - 1) hold items, which leaves row 38 free before the lower block
        // at 39.
        p.PrimeiraLinha = 19;
        p.LinhasPagina = 19;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 4},
                   {TColunaConteudo::Peso, "PESO", 73, 15},
                   {TColunaConteudo::Quantidade, "NUMERO_VOLUMES", 95, 9},
                   {TColunaConteudo::Campo, "EMBALAGEM", 115}};
        // The same field as the quantity column above; change both together.
        p.CampoQuantidade = "NUMERO_VOLUMES";
        p.Bloco.Metodo = ImprimeRodapeGuiaYostrela;
        p.ConsignatarioDigitado = true;
        p.ObservacaoComPedido = true;
        p.Separador = {U'*', 78, 2, print::normal};
        p.Observacao.Tratamento = TTratamentoObservacao::LinhaALinha;
        p.Observacao.Coluna = 4;
        p.Observacao.Rotulo = "OBS:";
        p.LinhaMemo = {print::comp17, " ", 8, print::comp17, 74};
        p.LimpaDiversos = true;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoYostrela(hostscreens::TF_CertificadoInspecao* const* tela) {
    hostscreens::TF_CertificadoInspecao& t = **tela;
    certificados::guia = certificados::ValoresPrimeiraLinha(t, certificados::DataDigitadaOuFaturamento(t));
    certificados::ImprimePaginas(certificados::PerfilGuiaTransitoYostrela(), t);
}
