/*
 * Prints ten-row certificate pages whose lower block is drawn by a function of its own instead of
 * a table of positions. The entry function works out date, sender and consignee, stores them in
 * certificado and starts ImprimePaginas; the page engine reaches ImprimeRodapeCertificadoPirendo
 * through Bloco.Metodo, and that function reads them back. The order matters, because the callback
 * is given nothing but the screen. The profile is built once and holds no value of a run.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Pirendo.h"

#include <string>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/ValoresGuia.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;

// The first row's values of the certificate being printed (one call at a time, on the UI thread).
TValoresGuia certificado;

}  // namespace

void ImprimeRodapeCertificadoPirendo(TF_CertificadoInspecao& tela) {
    print::TRDprint& rd = *tela.RDprint1;
    // One switch governs both the consignee on row 26 and the destination on row 29, so the two
    // cannot disagree.
    const bool diversos = tela.ImprimeDiversos;
    rd.Imp(24, 12, CampoRelatorio(tela, "NOTAS"));
    rd.Imp(24, 45, tela.edSerie->Text());
    rd.Imp(24, 75, tela.edGrau1->Text() + " " + tela.edGrau2->Text());
    rd.Imp(26, 18, certificado.Remetente);
    rd.Imp(26, 56, diversos ? std::string("DIVERSOS") : certificado.Consignatario);
    rd.Imp(27, 17, "PIRENDO - SIF " + CampoRelatorio(tela, "SIF"));
    rd.Imp(28, 23, "PIRENDO");
    rd.Imp(28, 56, tela.Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
    rd.Imp(29, 18, CampoRelatorio(tela, "PLACA_VEICULO"));
    rd.Imp(29, 53, diversos ? std::string("DIVERSOS") : CampoRelatorio(tela, "DESTINO"));
    // An empty time leaves its place blank, as does a number of copies of zero or less below.
    const std::string hora = TextoConteudo(tela, {30, 24, kFontePadrao, TConteudo::HoraLacreTela}, TSituacaoBloco{});
    if (!hora.empty()) rd.Imp(30, 24, hora);
    rd.Imp(31, 13, CampoRelatorio(tela, "NUMERO_LACRE"));
    if (tela.edVias->Value() > 0) rd.Imp(32, 55, tela.edVias->Text());
    // Cut to 21 characters to stay clear of the day at column 66: at 17 an inch they take about
    // 12.4 of the page's ten-an-inch columns, so the text ends near column 59.
    rd.ImpF(34, 47, rtl::LeftStr(CampoRelatorio(tela, "PONTO_EMBARQUE"), 21), print::comp17);
    ImprimeData(rd, 34, {66, 71, 89}, certificado.Data, "yy", kFontePadrao);
}

const TPerfilCertificado& PerfilCertificadoSanitarioPirendo() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_certificado_sanitario_pirendo";
        p.Componente = TComponente::RDprint1;
        p.Pagina = {94, 44, print::S10cpp};
        p.AjustaPagina = true;
        p.PrimeiraLinha = 12;
        // Items take rows 12 to 21, so the continuation text falls on row 22 and stays above the
        // lower block at 24.
        p.LinhasPagina = 10;
        p.FonteItens = kFontePadrao;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 4, 50, print::comp17},
                   {TColunaConteudo::Peso, "PESO", 55, 10},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 66, 7},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 78}};
        p.Bloco.Metodo = ImprimeRodapeCertificadoPirendo;
        p.Continuacao = {TLinhaContinua::AbaixoUltimaLinha, 4, "CONTINUA...", kFontePadrao};
        p.GuardaNaTela = false;
        p.Separador = {U'*', 90, 3, kFontePadrao};
        p.Observacao.Tratamento = TTratamentoObservacao::CortaSemQuebras;
        p.Observacao.Largura = 86;
        // The pieces start 86 characters apart, at 1, 87 and 173, and cover at most 258; Largura
        // and these numbers have to change together.
        p.Observacao.Pecas = {{1, 0}, {87, 86}, {173, 172}};
        p.Observacao.Coluna = 4;
        p.Observacao.Fonte = kFontePadrao;
        p.Observacao.Texto = TTextoObservacao::MemoEPedido;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioPirendo(hostscreens::TF_CertificadoInspecao* const* tela) {
    hostscreens::TF_CertificadoInspecao& t = **tela;
    // The date first: a billing date that cannot be read stops the run before anything is printed.
    certificados::TValoresGuia v;
    v.Data = certificados::DataDigitadaOuFaturamento(t);
    if (!t.Q_Relatorio->IsEmpty()) {
        v.Remetente = certificados::EditOuCampo(t, *t.edit_remetente, "REMETENTE");
        v.Consignatario = certificados::EditOuCampo(t, *t.edit_consignatario, "CONSIGNATARIO");
    }
    // Assigned whole, so no value of the previous run survives; without rows in the query, sender
    // and consignee are empty.
    certificados::certificado = v;
    certificados::ImprimePaginas(certificados::PerfilCertificadoSanitarioPirendo(), t);
}
