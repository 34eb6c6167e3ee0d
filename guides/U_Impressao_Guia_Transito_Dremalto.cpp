#include "guides/U_Impressao_Guia_Transito_Dremalto.h"

#include <string>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/DataFaturamento.h"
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

// The plant's inspection number, printed after its firm name.
constexpr const char* kFirmaSif = "DREMALTO - S.I.F.: 1896";

// The guide's date, taken before anything prints (the run is one call on the UI thread).
rtl::TDateTime dataGuia = 0;


// The transfer tab's edit when the split is ticked and the edit holds a text, else the field.
std::string Transferencia(TF_CertificadoInspecao& tela, const ui::TCustomEdit& edit, const std::string& senao) {
    return tela.CheckBox2->Checked() && !edit.Text().empty() ? edit.Text() : senao;
}

}  // namespace

void ImprimeRodapeGuiaDremalto(TF_CertificadoInspecao& tela) {
    print::TRDprint& rd = *tela.RDprint2;
    rd.ImpF(24, 25, CampoRelatorio(tela, "NOTAS"), comp17);
    rd.ImpF(24, 52, tela.edSerie->Text(), comp17);
    rd.ImpF(24, 70, FormataPeso(tela.PesoCalculado, 15), comp17);
    rd.ImpF(24, 90, FormataQuantidade(tela.QuantidadeCalculada, 9), comp17);
    rd.ImpF(24, 110, "Temp.: " + tela.edGrau1->Text() + " " + tela.edGrau2->Text(), comp17);
    rd.ImpF(27, 31, rtl::LeftStr(Transferencia(tela, *tela.edtPontoEmbarque, CampoRelatorio(tela, "PONTO_EMBARQUE")), 21),
            comp17);
    rd.ImpF(27, 90, Transferencia(tela, *tela.edtRemetente, CampoRelatorio(tela, "REMETENTE")), comp17);
    rd.ImpF(28, 25, Transferencia(tela, *tela.edtMarca, kFirmaSif), comp17);
    rd.ImpF(28, 90, tela.PrimeiroConsignatario, comp17);
    rd.ImpF(29, 35, Transferencia(tela, *tela.edtEstabelecimentoOrigem, CampoRelatorio(tela, "ESTABELECIMENTO_ORIGEM")), comp17);
    rd.ImpF(29, 90, Transferencia(tela, *tela.edtEmbarcador, CampoRelatorio(tela, "EMBARCADOR")), comp17);
    rd.ImpF(30, 50, CampoRelatorio(tela, "PLACA_VEICULO"), comp17);
    rd.ImpF(30, 90, CampoRelatorio(tela, "DESTINO"), comp17);
    ImprimeBloco(tela, rd, {{31, 39, comp17, TConteudo::HoraLacreTela}}, TSituacaoBloco{}, 0);
    rd.ImpF(31, 90, CampoRelatorio(tela, "NUMERO_LACRE") + " / S.I.F " + CampoRelatorio(tela, "SIF"), comp17);
    rd.ImpF(32, 80, tela.edVias->Text(), comp17);
    // The place goes to the other component of the job: same page, its own column count.
    tela.RDprint1->ImpF(35, 33, AlinhaDireita(tela.Q_Empresa->FieldByName("CIDADE").AsString(), 30), normal);
    ImprimeData(rd, 35, {88, 99, 126}, dataGuia, "yy", normal);
}

const TPerfilCertificado& PerfilGuiaTransitoDremalto() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_guia_transito_dremalto";
        p.Componente = TComponente::RDprint2;
        // The layout reaches column 128; the screen's RDprint2 has 92.
        p.Pagina = {136, 50, print::S17cpp};
        p.PrimeiraLinha = 14;
        p.LinhasPagina = 10;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 6},
                   {TColunaConteudo::Peso, "PESO", 70, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 90, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 110}};
        p.Bloco.Metodo = ImprimeRodapeGuiaDremalto;
        p.ObservacaoComPedido = true;
        p.Separador = {U'*', 74, 6, print::normal};
        p.Observacao.Tratamento = TTratamentoObservacao::LinhaALinha;
        p.Observacao.Coluna = 6;
        p.Observacao.Rotulo = "OBS:";
        p.LinhaMemo = {print::comp17, " ", 12, print::comp17};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoDremalto(hostscreens::TF_CertificadoInspecao* const* tela) {
    hostscreens::TF_CertificadoInspecao& t = **tela;
    db::TQuery& q = *t.Q_Relatorio;
    q.First();
    // The first row's invoice date when the company's billing date answers;
    // a failing query stops the run before anything is printed.
    certificados::dataGuia = rtl::Date();
    if (!q.IsEmpty() && certificados::DataFaturamentoResponde(q.FieldByName("CODIGO_EMPRESA").AsInteger()))
        certificados::dataGuia = q.FieldByName("DATA_EMISSAO").AsDateTime();
    certificados::ImprimePaginas(certificados::PerfilGuiaTransitoDremalto(), t);
}
