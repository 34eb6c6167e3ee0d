/*
 * Prints the Antrevo certificate and supplies the lower block and the start-up step that the Para
 * certificate reuses. ImprimeCertificadoAntrevo first stores the date, sender and shipper in the
 * file's certificado variable, then starts ImprimePaginas, which calls back through Bloco.Metodo
 * into ImprimeRodapeCertificadoAntrevo. The block reads that variable together with the form's
 * running totals, so it must not run before the values are stored.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Antrevo.h"

#include <string>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/ValoresGuia.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;
using print::comp17;
using print::normal;

// The first row's values of the certificate being printed (one call at a time, on the UI thread).
TValoresGuia certificado;

}  // namespace

void ImprimeRodapeCertificadoAntrevo(TF_CertificadoInspecao& tela, bool para, bool empresaEmbarcador) {
    // Both components take part in either certificate: the sender goes to RDprint1 and a split
    // transfer's shipper to RDprint2, whichever of them rd is.
    print::TRDprint& rd = para ? *tela.RDprint2 : *tela.RDprint1;
    // The one job takes texts from either component, each tested against its own columns.
    print::TRDprint& outro = para ? *tela.RDprint1 : *tela.RDprint2;
    // When checked, sender, brand, origin, shipper and loading point come from the edits;
    // consignee, plate, destination and seal number keep their source.
    const bool dividido = tela.CheckBox2->Checked();
    // Standard items end on row 24 (15 + 10 - 1) and the block starts on 25; Para items end on 28
    // (15 + 14 - 1) and the block starts on 30.
    const int d = para ? 5 : 0;  // the Para certificate's rows from the totals on
    auto col = [para](int antrevo, int p) { return para ? p : antrevo; };
    rd.ImpF(25 + d, col(22, 23), CampoRelatorio(tela, "NOTAS"), comp17);
    rd.ImpF(25 + d, col(52, 53), tela.edSerie->Text(), comp17);
    rd.ImpF(25 + d, col(68, 66), FormataPeso(tela.PesoCalculado, 15), comp17);
    rd.ImpF(25 + d, col(92, 85), FormataQuantidade(tela.QuantidadeCalculada, 10), comp17);
    (para ? outro : rd)
        .ImpF(27 + d, col(90, 88), dividido ? tela.edtRemetente->Text() : certificado.Remetente, comp17);
    rd.ImpF(28 + d, col(90, 88), tela.PrimeiroConsignatario, comp17);
    if (!para)
        rd.ImpF(28, 28,
                dividido ? tela.edtMarca->Text()
                         : CampoRelatorio(tela, "NOME_FANTASIA") + " - S.I.F.: " + CampoRelatorio(tela, "SIF_EMPRESA"),
                comp17);
    rd.ImpF(29 + d, col(35, 36),
            dividido ? tela.edtEstabelecimentoOrigem->Text() : CampoRelatorio(tela, "ESTABELECIMENTO_ORIGEM"), comp17);
    // The typed shipper of a split transfer comes first, so empresaEmbarcador counts only when the
    // transfer is not split.
    if (dividido)
        (para ? rd : outro).ImpF(29 + d, col(90, 88), tela.edtEmbarcador->Text(), comp17);
    else if (empresaEmbarcador)
        rd.ImpF(29 + d, col(90, 88),
                CampoRelatorio(tela, "SIF_EMPRESA") + " - " + tela.Q_Empresa->FieldByName("NOME_EMPRESA").AsString(),
                comp17);
    else
        rd.ImpF(29 + d, col(90, 88), certificado.Embarcador, comp17);
    rd.ImpF(30 + d, col(52, 50), CampoRelatorio(tela, "PLACA_VEICULO"), comp17);
    rd.ImpF(30 + d, col(90, 88), CampoRelatorio(tela, "DESTINO"), comp17);
    ImprimeBloco(tela, rd, {{31 + d, 35, comp17, TConteudo::HoraLacreTela}}, TSituacaoBloco{}, 0);
    rd.ImpF(31 + d, col(90, 88), CampoRelatorio(tela, "NUMERO_LACRE"), comp17);
    if (!para) {
        // TextoConteudo yields only the text, so Imp repeats row 33 and column 71; change both
        // places together.
        const std::string vias =
            TextoConteudo(tela, {33, 71, kFontePadrao, TConteudo::Vias, kSomentePositivo}, TSituacaoBloco{});
        if (!vias.empty()) tela.RDprint1->Imp(33, 71, vias);
        // Cut to 21 characters, the loading point covers columns 54 to 74 and stays clear of the
        // day at column 92 on the same row.
        rd.ImpF(35, 54,
                rtl::LeftStr(dividido ? tela.edtPontoEmbarque->Text() : CampoRelatorio(tela, "PONTO_EMBARQUE"), 21),
                normal);
    }
    // Two year digits from column 132 end on 133, four from 125 end on 128, both within the 136
    // columns.
    ImprimeData(rd, para ? 40 : 35, {col(92, 75), col(102, 98), col(132, 125)}, certificado.Data, para ? "yyyy" : "yy",
                normal);
}

// The texts are read once, before the pages, so each block of a print repeats the same sender and
// shipper.
void ImprimeCertificadoAntrevo(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela) {
    TValoresGuia v;
    v.Data = DataDigitadaOuNota(tela);
    // Without rows both texts stay empty rather than showing a bare " - ". With SIF 123 and sender
    // ABC the text is "123 - ABC".
    if (!tela.Q_Relatorio->IsEmpty()) {
        const std::string sif = CampoRelatorio(tela, "SIF_EMPRESA") + " - ";
        v.Remetente = sif + EditOuCampo(tela, *tela.edit_remetente, "REMETENTE");
        // The shipper falls back on the sender's field as well.
        v.Embarcador = sif + EditOuCampo(tela, *tela.edit_embarcador, "REMETENTE");
    }
    // Replaces the whole value, so nothing from an earlier print remains.
    certificado = v;
    ImprimePaginas(perfil, tela);
}

// The Para profile starts as a copy of this one, so a change here reaches it too unless it sets
// that field itself.
const TPerfilCertificado& PerfilCertificadoSanitarioAntrevo() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_certificado_sanitario_antrevo";
        p.Componente = TComponente::RDprint1;
        // The year reaches column 133; the split shipper goes to RDprint2 at column 90.
        p.Pagina = {136, 44, print::S17cpp};
        p.ColunasOutroComponente = 136;
        p.FonteRDprint2 = print::S17cpp;
        p.PrimeiraLinha = 15;
        p.LinhasPagina = 10;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 6},
                   {TColunaConteudo::Peso, "PESO", 68, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 92, 10},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 110}};
        p.Bloco.Metodo = [](TF_CertificadoInspecao& tela) { ImprimeRodapeCertificadoAntrevo(tela, false); };
        // The 11 characters of "CONTINUA..." from column 124 end on 134, inside the page.
        p.Continuacao = {TLinhaContinua::UltimoItem, 124};
        p.ConsignatarioDigitado = true;
        p.Separador = {U'*', 73, 6, normal};
        p.Observacao.Tratamento = TTratamentoObservacao::Restante;
        // Pieces of 126 from column 6 end on column 131.
        p.Observacao.Largura = 126;
        p.Observacao.Coluna = 6;
        p.Observacao.Fonte = comp17;
        p.Observacao.Texto = TTextoObservacao::MemoEPedido;
        p.Observacao.Temperatura.Rotulada = true;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioAntrevo(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeCertificadoAntrevo(certificados::PerfilCertificadoSanitarioAntrevo(), **tela);
}
