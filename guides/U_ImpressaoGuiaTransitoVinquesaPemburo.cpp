/*
 * Prints the Pemburo transit guide: ImprimePaginas follows the profile and reaches the lower block
 * through the routine stored in Bloco.Metodo. That routine first prints the fixed table through
 * ImprimeBloco, then writes by hand the cells whose text depends on the form's check box, typed
 * values or report fields. MetodoC decides which table rows apply and where the date goes, so the
 * table and the hand-written part must be changed together.
 */
#include "guides/U_ImpressaoGuiaTransitoVinquesaPemburo.h"

#include <string>

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/ValoresGuia.h"
#include "certificates/frame/U_CertificadoSanitario.h"
#include "common/routines/Rotinas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;
using print::comp17;
using print::normal;
using C = TConteudo;

// The rows the lower-block vocabulary holds as they are.
const std::vector<TLinhaBloco>& LinhasFixas() {
    // Rows marked cM go with MetodoC and those marked cN with its absence; unmarked rows serve
    // both. The city line shows the pairing: its row 34 matches the date printed on 34 under
    // MetodoC, and its row 35 the day and month on 35 otherwise.
    static const std::vector<TLinhaBloco> linhas = {
        {24, 20, comp17, C::Notas},
        {24, 50, comp17, C::Serie},
        {24, 68, comp17, C::TotalPeso, 0, 15},
        {24, 91, comp17, C::TotalQuantidade, 0, 9},
        {24, 107, comp17, C::Temperatura},
        {26, 21, comp17, C::PontoEmbarque, kDividido},
        {27, 20, comp17, C::Marca, kDividido},
        {28, 28, comp17, C::Literal, 0, 0, cM, "S.I.F."},
        {28, 33, comp17, C::ListaSif, 0, 0, cM, " "},
        {28, 47, comp17, C::ListaSif, 0, 0, cN, ","},
        {29, 20, comp17, C::MeioTransporte},
        {30, 83, comp17, C::NumeroLacre},
        {30, 31, comp17, C::HoraLacreTela},
        {31, 55, comp17, C::Vias, kSomentePositivo, 0, cM},
        {31, 59, comp17, C::Vias, kSomentePositivo, 0, cN},
        {32, 10, comp17, C::Observacao, 1, 0, cM},
        {33, 10, comp17, C::Observacao, 2, 0, cM},
        {35, 40, normal, C::CidadeConsulta, 0, 24, cN},
        {34, 20, normal, C::CidadeConsulta, 0, 24, cM},
    };
    return linhas;
}



}  // namespace

void ImprimeRodapeGuiaVinquesaPemburo(TF_CertificadoInspecao& tela) {
    print::TRDprint& rd = *tela.RDprint1;
    TSituacaoBloco s;
    // Read once and passed to ImprimeBloco, so the table and the branches below act on the same
    // setting.
    s.MetodoC = MetodoC();
    // The page's own running totals under either setting: a page of
    // observation lines only shows zero, not the page before's figures.
    const double quantidade = tela.TotalQuantidade, peso = tela.TotalPeso;
    // The total cells take their figures from these form fields, so the page's values are lent to
    // them for one call. If TotalPeso holds 900 and PesoCalculado 300, the block shows 300 and the
    // field holds 900 again afterwards.
    tela.TotalQuantidade = tela.QuantidadeCalculada;
    tela.TotalPeso = tela.PesoCalculado;
    ImprimeBloco(tela, rd, LinhasFixas(), s, 0);
    tela.TotalQuantidade = quantidade;
    tela.TotalPeso = peso;

    // When checked, the separate edt fields print just as typed, even when blank, with no fallback
    // to the report.
    const bool dividido = tela.CheckBox2->Checked();
    rd.ImpF(26, 84, dividido ? tela.edtRemetente->Text() : EditOuCampo(tela, *tela.edit_remetente, "REMETENTE"), comp17);
    // Never "DIVERSOS": the typed consignee or the one kept from the first row.
    rd.ImpF(27, 85, Digitado(*tela.edit_consignatario) ? tela.edit_consignatario->Text() : tela.PrimeiroConsignatario,
            comp17);
    std::string origem;
    // The split texts win. Otherwise, without MetodoC, the report's origin is used, and if that is
    // empty it is composed: MARCA "ALFA" and SIF "12" give "ALFA - S.I.F 12". Under MetodoC it
    // stays empty, since the table already prints the "S.I.F." literal and plant list on this row.
    if (dividido) origem = tela.edtEstabelecimentoOrigem->Text();
    else if (!s.MetodoC) {
        origem = CampoRelatorio(tela, "ESTABELECIMENTO_ORIGEM");
        if (origem.empty()) origem = CampoRelatorio(tela, "MARCA") + " - S.I.F " + CampoRelatorio(tela, "SIF");
    }
    rd.ImpF(28, 22, origem, comp17);
    rd.ImpF(28, 84, dividido ? tela.edtEmbarcador->Text() : EditOuCampo(tela, *tela.edit_embarcador, "EMBARCADOR"),
            comp17);
    rd.ImpF(29, 79, Digitado(*tela.edit_destino) ? tela.edit_destino->Text() : CampoRelatorio(tela, "DESTINO"), comp17);

    const rtl::TDateTime digitada = tela.edit_data_emissao->Date();
    // A date of zero or less counts as not typed, and today's date is used. Day, month and year
    // all come from this one value and so cannot disagree.
    const rtl::TDateTime data = digitada > 0 ? digitada : rtl::Date();
    const std::string mes = NomeMes(DecodificaDataHora(data).Mes);
    // The year 2031 prints as "31" on the same row as the day under MetodoC, and as "2031" one row
    // below it otherwise.
    if (s.MetodoC) {
        rd.ImpF(34, 70, rtl::FormatDateTime("dd", data), normal);
        rd.ImpF(34, 90, mes, normal);
        rd.ImpF(34, 115, rtl::FormatDateTime("yy", data), normal);
    } else {
        rd.ImpF(35, 81, rtl::FormatDateTime("dd", data), normal);
        rd.ImpF(35, 91, mes, normal);
        rd.ImpF(36, 120, rtl::FormatDateTime("yyyy", data), normal);
    }
}

const TPerfilCertificado& PerfilGuiaTransitoVinquesaPemburo() {
    static const TPerfilCertificado perfil = [] {
        TPerfilCertificado p;
        p.Export = "ex_impressao_guia_transito_vinquesa_pemburo";
        p.PrimeiraLinha = 11;
        // The last item row is 22, which leaves row 23 free above the block on 24.
        p.LinhasPagina = 12;
        p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 2},
                   {TColunaConteudo::Peso, "PESO", 68, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 92, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 108}};
        p.Bloco.Metodo = ImprimeRodapeGuiaVinquesaPemburo;
        p.ConsignatarioDigitado = true;
        // The asterisks start in column 2, like the item descriptions.
        p.Separador = {U'*', 76, 2, print::normal};
        p.Observacao.Tratamento = TTratamentoObservacao::LinhaALinha;
        p.Observacao.Coluna = 6;
        p.Carimbo = {TFormaCarimbo::Selecao, ""};
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoVinquesaPemburo(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimePaginas(certificados::PerfilGuiaTransitoVinquesaPemburo(), **tela);
}
