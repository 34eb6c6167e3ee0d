/*
 * Prints the lower blocks of the certificate and guides from tables whose rows give line, column,
 * font, content, options, width, condition mask and text. A block function picks its table,
 * Situacao collects the flags that go with it, and ImprimeBloco writes the rows with the screen's
 * ColunaInicial. Three of the blocks first replace the screen's totals with the calculated ones
 * under "METODO_C"; the two short guides do not. VerificaDiversos keeps its state in the screen's
 * fields, so its answer lasts as long as they do.
 */
#include "certificates/frame/U_CertificadoSanitario.h"

#include "certificates/frame/BlocoInferior.h"
#include "common/routines/U_RotinasGlobais.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;
using print::comp17;
using print::expandido;
using print::normal;
using C = TConteudo;

// One character replaces one character, so a CR LF pair leaves two blanks: "A", CR, LF, "B" stays
// four characters long. Code that cuts the text by width can rely on positions not moving.
std::string SemQuebras(const std::string& texto) {
    std::string r = texto;
    for (char& c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

// With lerDados false the query is not touched and ImprimeDados keeps the default of
// TSituacaoBloco, so a table with rows that depend on it needs true.
TSituacaoBloco Situacao(TF_CertificadoInspecao& tela, bool lerDados) {
    TSituacaoBloco s;
    s.MetodoC = MetodoC();
    if (lerDados) {
        db::TQuery& q = *tela.Q_Verifica_Imprime_Dados;
        // The query stays open after the first reading, and later calls use the same rows. A
        // changed setting shows only after something closes the query.
        if (!q.Active()) q.Open();
        // The empty test comes first so that the field is not read without a row. No row, or a
        // value other than 1, gives false.
        s.ImprimeDados = !q.IsEmpty() && q.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() == 1;
    }
    return s;
}

// Under "METODO_C" the blocks that print the routine's running totals take them first.
void TotaisCalculados(TF_CertificadoInspecao& tela, const TSituacaoBloco& s) {
    // The copy goes into the screen's own fields, so the earlier totals are gone for whatever runs
    // after the block. It has to happen before ImprimeBloco, which receives the screen and not the
    // numbers.
    if (!s.MetodoC) return;
    tela.TotalQuantidade = tela.QuantidadeCalculada;
    tela.TotalPeso = tela.PesoCalculado;
}

// The Vinquesa and Resquino guide blocks differ in rows and a few columns.
std::vector<TLinhaBloco> BlocoGuia(bool resquino) {
    const int d = resquino ? 2 : 0;  // the rows from 24 on
    std::vector<TLinhaBloco> b = {
        {23, 25, comp17, C::Notas},
        {23, resquino ? 49 : 55, comp17, C::Serie},
        {23, 71, comp17, C::TotalPeso, 0, 15},
        {23, 92, comp17, C::TotalQuantidade, 0, 9},
        {23, 107, comp17, C::Temperatura},
        {24 + d, 31, comp17, C::PontoEmbarque, kDividido},
        {24 + d, 95, comp17, C::Remetente, kDividido},
        {25 + d, 28, comp17, C::Marca, kDividido},
        {25 + d, 98, comp17, C::Consignatario},
        {26 + d, 39, comp17, C::Origem, kDividido | kOrigemGuia},
        {26 + d, 52, comp17, C::ListaSif, 0, 0, cM, ","},
        {26 + d, resquino ? 52 : 45, comp17, C::Literal, 0, 0, cN, "S.I.F."},
        {26 + d, resquino ? 58 : 50, comp17, C::ListaSif, 0, 0, cN, " "},
        {26 + d, 97, comp17, C::Embarcador, kDividido},
        {27 + d, 30, comp17, C::MeioTransporte},
        {27 + d, 92, comp17, C::Destino},
        {28 + d, 96, comp17, C::NumeroLacre},
        {resquino ? 31 : 28, 40, comp17, C::HoraLacreTela},
        {29 + d, 80, comp17, C::Vias, 0, 0, cM},
        {resquino ? 32 : 29, 75, comp17, C::Vias, 0, 0, cN},
        {30 + d, 15, comp17, C::Observacao, 1, 0, cM},
        {31 + d, 15, comp17, C::Observacao, 2, 0, cM},
    };
    // City and date follow no common offset, so each form has its own list. The four cN rows are
    // the same in both lists; a change meant for both guides has to be made twice.
    const std::vector<TLinhaBloco> data =
        resquino ? std::vector<TLinhaBloco>{{34, 45, normal, C::CidadeConsulta, 0, 24, cM},
                                            {34, 90, normal, C::Dia, 0, 0, cM},
                                            {34, 100, normal, C::Mes, 0, 0, cM},
                                            {34, 130, normal, C::Ano, 0, 4, cM},
                                            {33, 45, normal, C::CidadeConsulta, 0, 24, cN},
                                            {33, 86, normal, C::Dia, 0, 0, cN},
                                            {33, 96, normal, C::Mes, 0, 0, cN},
                                            {34, 125, normal, C::Ano, 0, 4, cN}}
                 : std::vector<TLinhaBloco>{{32, 25, normal, C::CidadeConsulta, 0, 24, cM},
                                            {32, 77, normal, C::Dia, 0, 0, cM},
                                            {32, 95, normal, C::Mes, 0, 0, cM},
                                            {32, 126, normal, C::Ano, 0, 4, cM},
                                            {33, 45, normal, C::CidadeConsulta, 0, 24, cN},
                                            {33, 86, normal, C::Dia, 0, 0, cN},
                                            {33, 96, normal, C::Mes, 0, 0, cN},
                                            {34, 125, normal, C::Ano, 0, 4, cN}};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The table depends on no argument, so it is built once and handed out by reference, unlike the
// guide tables, which are built at each call. Many contents appear in several rows with different
// masks and positions. The date has four sets, one for each pairing of cM or cN with cD or cNaoD,
// and the city stands only in the two cNaoD sets; moving the date can mean changing all four.
const std::vector<TLinhaBloco>& BlocoCertificadoResquino() {
    static const std::vector<TLinhaBloco> b = {
        {22, 80, comp17, C::Literal, 0, 0, cM, "Totais"},
        {22, 88, comp17, C::TotalPeso, 0, 15, cM},
        {23, 77, comp17, C::TotalPeso, 0, 15, cN},
        {22, 107, comp17, C::TotalQuantidade, 0, 12, cM},
        {23, 97, comp17, C::TotalQuantidade, 0, 10, cN},
        {23, 25, comp17, C::Notas, 0, 0, cM},
        {23, 30, comp17, C::Notas, 0, 0, cN},
        {23, 75, comp17, C::Serie, 0, 0, cM},
        {23, 60, comp17, C::Serie, 0, 0, cN},
        {23, 129, comp17, C::Temperatura, 0, 0, cM},
        {23, 113, comp17, C::Temperatura, 0, 0, cN},
        {24, 5, expandido, C::ObsGeral, 0, 0, cM},
        {25, 15, expandido, C::ObsGeral, 0, 0, cN},
        {25, 28, comp17, C::PontoEmbarque, kDividido, 0, cM},
        {25, 92, comp17, C::Remetente, kDividido | kDigitado, 0, cM},
        {26, 37, comp17, C::CidadeEmpresa, 0, 0, cD},
        {26, 103, comp17, C::NomeEmpresa, 0, 0, cN | cD},
        {26, 27, comp17, C::Marca, kDividido | kLiteral, 0, cM, "RESQUINO"},
        {27, 33, comp17, C::Marca, kDividido, 0, cN},
        {26, 96, comp17, C::Consignatario, 0, 0, cM},
        {27, 103, comp17, C::Consignatario, 0, 0, cN},
        {27, 36, comp17, C::Origem, kDividido, 0, cM},
        {27, 93, comp17, C::Embarcador, kDividido, 0, cM},
        {28, 47, comp17, C::SifEmpresa, 0, 0, cD, "S.I.F. "},
        {28, 103, comp17, C::NomeEmpresa, 0, 0, cN | cD},
        {27, 52, comp17, C::Literal, 0, 0, cM, "S.I.F."},
        {27, 58, comp17, C::ListaSif, 0, 0, cM, " "},
        {28, 52, comp17, C::ListaSif, 0, 0, cN, " "},
        {28, 27, comp17, C::MeioTransporte, 0, 0, cM},
        {29, 39, comp17, C::MeioTransporte, 0, 0, cN | cD, "Rodoviário - "},
        {29, 35, comp17, C::MeioTransporte, 0, 0, cN | cNaoD},
        {28, 88, comp17, C::Destino, 0, 0, cM},
        {29, 96, comp17, C::Destino, 0, 0, cN},
        {29, 74, comp17, C::Observacao, 1, 0, cM},
        {30, 74, comp17, C::Observacao, 2, 0, cM},
        {29, 39, comp17, C::HoraLacreTela, 0, 0, cM},
        {30, 47, comp17, C::HoraLacreTela, 0, 0, cN},
        {30, 20, comp17, C::NumeroLacre, 0, 0, cM},
        {30, 100, comp17, C::NumeroLacre, 0, 0, cN},
        {31, 93, comp17, C::Vias, kSomentePositivo, 0, cM},
        {31, 87, comp17, C::Vias, kSomentePositivo, 0, cN},
        {34, 84, normal, C::Dia, kDataEmissao, 0, cM | cD},
        {34, 96, normal, C::Mes, kDataEmissao, 0, cM | cD},
        {34, 125, normal, C::Ano, kDataEmissao, 4, cM | cD},
        {34, 94, normal, C::Dia, kDataEmissao, 0, cN | cD},
        {34, 106, normal, C::Mes, kDataEmissao, 0, cN | cD},
        {34, 135, normal, C::Ano, kDataEmissao, 4, cN | cD},
        {33, 71, normal, C::CidadeEmpresa, 0, 0, cM | cNaoD},
        {33, 109, normal, C::Dia, kDataEmissao, 0, cM | cNaoD},
        {33, 121, normal, C::Mes, kDataEmissao, 0, cM | cNaoD},
        {33, 150, normal, C::Ano, kDataEmissao, 4, cM | cNaoD},
        {34, 55, normal, C::CidadeEmpresa, 0, 0, cN | cNaoD},
        {34, 94, normal, C::Dia, kDataEmissao, 0, cN | cNaoD},
        {34, 106, normal, C::Mes, kDataEmissao, 0, cN | cNaoD},
        {34, 135, normal, C::Ano, kDataEmissao, 4, cN | cNaoD},
    };
    return b;
}

std::vector<TLinhaBloco> BlocoGuiaCurto(bool welbrun) {
    // (S row, S column, W row, W column)
    auto r = [welbrun](int sl, int sc, int wl, int wc) { return std::pair{welbrun ? wl : sl, welbrun ? wc : sc}; };
    std::vector<TLinhaBloco> b;
    // The mask is 0 for every row added here, as in the rows of the other tables that leave it
    // out. It must be written out because the text t is the field after it.
    auto add = [&](std::pair<int, int> p, print::TFonte f, C c, int v = 0, int w = 0, const char* t = "") {
        b.push_back({p.first, p.second, f, c, v, w, 0, t});
    };
    add(r(22, 25, 27, 26), comp17, C::Notas);
    add(r(22, 49, 27, 53), comp17, C::Serie);
    add(r(22, 71, 27, 80), comp17, C::TotalPeso, 0, 15);
    add(r(22, 92, 27, 101), comp17, C::TotalQuantidade, 0, 9);
    add(r(22, 107, 27, 116), comp17, C::Temperatura);
    add(r(25, 31, 29, 40), comp17, C::PontoEmbarque);
    add(r(25, 95, 29, 104), comp17, C::Remetente);
    // Options and text differ between the two guides, but both branches repeat the same four
    // positions, so a move of this row has to be made in both.
    if (welbrun) add(r(26, 31, 30, 40), comp17, C::Marca, kDividido);
    else add(r(26, 31, 30, 40), comp17, C::Marca, kLiteral, 0, "RESQUINO");
    add(r(26, 95, 30, 104), comp17, C::Consignatario);
    add(r(28, 31, 31, 40), comp17, C::Origem, kOrigemSimplificada, 0, welbrun ? " - " : "RESQUINO - ");
    add(r(28, 95, 31, 104), comp17, C::Embarcador);
    add(r(29, 30, 32, 39), comp17, C::MeioTransporte);
    add(r(29, 95, 32, 104), comp17, C::Destino);
    add(r(30, 40, 33, 49), comp17, C::HoraLacreConsulta);
    add(r(31, 40, 33, 49), comp17, C::HoraLacreTela);
    add(r(31, 96, 33, 105), comp17, C::NumeroLacre, kComSif, 0, " / S.I.F ");
    add(r(33, 71, 34, 89), comp17, C::Vias);
    add(r(36, 48, 40, 49), normal, C::CidadeConsulta, 0, 24);
    add(r(36, 92, 40, 99), normal, C::Dia);
    add(r(36, 104, 40, 113), normal, C::Mes);
    add(r(36, 134, 40, 143), normal, C::Ano, 0, 2);
    return b;
}

}  // namespace

// The null test comes before the text is read, so a setting without a value counts as off. The
// comparison is exact: "metodo_c" in small letters gives false.
bool MetodoC() {
    const rtl::Variant v = ValorConfiguracao("calculo_faturamento");
    return !v.IsNull() && v.AsString() == "METODO_C";
}

// Under "METODO_C" the reference pair is taken again from the Primeiro fields at each call.
// Otherwise the caller must have filled it before the first call, because an empty reference
// differs from any consignee that has text.
void VerificaDiversos(TF_CertificadoInspecao& tela) {
    if (MetodoC()) {
        tela.ConsignatarioReferencia = tela.PrimeiroConsignatario;
        tela.DestinoReferencia = tela.PrimeiroDestino;
    }
    tela.ConsignatarioAtual = tela.Q_Relatorio->FieldByName("CONSIGNATARIO").AsString();
    tela.DestinoAtual = tela.Q_Relatorio->FieldByName("DESTINO").AsString();
    // The current pair is stored before this return, so it follows the row on every call, while
    // ImprimeDiversos keeps the first answer until DiversosVerificado is cleared.
    if (tela.DiversosVerificado) return;
    // With two orders and the reference "A" and "X", a row with "B" and "Y" gives true, but "B"
    // and "X" gives false because the destination is the same. The row current at the first call
    // decides.
    tela.ImprimeDiversos = tela.ConsignatarioReferencia != tela.ConsignatarioAtual &&
                           tela.DestinoReferencia != tela.DestinoAtual && tela.QuantidadePedidos >= 2;
    tela.DiversosVerificado = true;
}

// Every line break goes, not only those within the trimmed length: a break
// left in the text would move the rest of the piece to another printer line.
std::string RemoveQuebraLinha(TF_CertificadoInspecao&, const std::string& Texto) { return SemQuebras(Texto); }
// The screen argument is not read; it only selects the overload, so both screens' routines can use
// the same name.
std::string RemoveQuebraLinha(hostscreens::TF_CertificadoInspecaoAvulsa&, const std::string& Texto) {
    return SemQuebras(Texto);
}

namespace {

// The blocks that print the routine's running totals under "METODO_C".
void ImprimeComTotaisCalculados(TF_CertificadoInspecao& tela, const std::vector<TLinhaBloco>& linhas, bool lerDados) {
    // The situation is taken once, so the choice of totals and the flags passed to ImprimeBloco
    // rest on the same reading of the setting.
    const TSituacaoBloco s = Situacao(tela, lerDados);
    TotaisCalculados(tela, s);
    ImprimeBloco(tela, *tela.RDprint1, linhas, s, tela.ColunaInicial);
}

}  // namespace

void ImprimeRodapeGuiaVinquesa(TF_CertificadoInspecao& tela) { ImprimeComTotaisCalculados(tela, BlocoGuia(false), false); }

void ImprimeRodapeGuiaResquino(TF_CertificadoInspecao& tela) { ImprimeComTotaisCalculados(tela, BlocoGuia(true), false); }

// Of the five blocks this one alone reads IMPRIME_DADOS_CERTIFICADO, and its table alone has cD
// and cNaoD rows. Q_Verifica_Imprime_Dados must therefore be open or ready to open when it runs.
void ImprimeRodapeCertificadoResquino(TF_CertificadoInspecao& tela) {
    ImprimeComTotaisCalculados(tela, BlocoCertificadoResquino(), true);
}

// TotalQuantidade and TotalPeso stay as the caller left them, also under "METODO_C". Going through
// ImprimeComTotaisCalculados would overwrite them there.
void ImprimeRodapeGuiaSimplificado(TF_CertificadoInspecao& tela) {
    ImprimeBloco(tela, *tela.RDprint1, BlocoGuiaCurto(false), Situacao(tela, false), tela.ColunaInicial);
}

// Like the simplified guide, this one leaves the screen's totals alone; only the table differs.
void ImprimeRodapeGuiaWelbrun(TF_CertificadoInspecao& tela) {
    ImprimeBloco(tela, *tela.RDprint1, BlocoGuiaCurto(true), Situacao(tela, false), tela.ColunaInicial);
}

}  // namespace certificados
