/*
 * Prints each selected open title as a document of its own on the host's matrix component. The run
 * asks for the special conditions if the form has not done so yet, opens the titles query, and for
 * each title reopens three smaller queries bound to its key: commercial agreement, producer and
 * observations. The duplicate goes to the right part of the page and the observations to the left
 * part of the same lines. Each title has its own savepoint, so an error undoes only the mark of
 * the title being printed.
 */
#include "slips/U_Impressao_Duplicata_Yostrela.h"

#include <array>
#include <cmath>

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/CamposConsulta.h"

namespace {

// Only titles without a settlement date are taken. The setting 'O' selects the original due date,
// other values the current one. Representative, bank and invoice are outer joins, so a title
// lacking them still prints, while client and kind of charge must exist. The configuration table
// is joined without a condition, so it must hold exactly one row: none would empty the result and
// two would double it.
const char* const kDuplicatas =
    "SELECT titulo.sequencial_titulo_receber, titulo.numero_titulo, titulo.data_emissao,\n"
    "       CASE WHEN c.impressao_vencimento_fat = 'O' THEN titulo.data_vencimento_original\n"
    "            ELSE titulo.data_vencimento END data_vencimento,\n"
    "       titulo.valor, titulo.desconto, titulo.data_desconto, ec.descricao descricao_especie_cobranca,\n"
    "       cli.razao_social, TRIM(cli.endereco || ' ' || cli.numero) endereco, cli.cep, cli.cgc, cli.tipo_pessoa,\n"
    "       cli.inscricao_estadual,\n"
    "       TRIM(cli.endereco_cobranca || ' ' || cli.numero_cobranca) endereco_cobranca, cli.cep_cobranca,\n"
    "       cli.cidade_cobranca, cli.uf_cobranca,\n"
    "       NVL(cli.bairro_cobranca, NVL(cli.bairro, ' - ')) bairro_cobranca, cli.cidade descricao, cli.uf,\n"
    "       CASE WHEN rep.codigo_representante IS NOT NULL THEN rep.codigo_representante || ' - ' || rep.razao_social END representante,\n"
    "       CASE WHEN b.codigo_banco IS NOT NULL THEN b.codigo_banco || ' - ' || b.nome END banco,\n"
    "       titulo.abatimento, TO_CHAR(ns.data_emissao, 'DD') nota_dia_saida\n"
    "  FROM KORVA_FIN.TITULO_RECEBER titulo\n"
    "  JOIN KORVA_FIN.CLIENTE cli ON cli.codigo_cliente = titulo.codigo_cliente\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE rep ON rep.codigo_representante = titulo.codigo_representante\n"
    "  LEFT JOIN KORVA_FIN.BANCO b ON b.codigo_banco = titulo.codigo_banco\n"
    "  LEFT JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rt ON rt.sequencial_titulo_receber = titulo.sequencial_titulo_receber\n"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA ns ON ns.sequencial_nota_saida = NVL(rt.sequencial_nota_saida, titulo.sequencial_nota_saida)\n"
    "  JOIN KORVA_FIN.ESPECIE_COBRANCA ec ON ec.id_especie_cobranca = titulo.id_especie_cobranca\n"
    "  CROSS JOIN KORVA.CONFIG_KORVA c\n"
    " WHERE titulo.data_baixa IS NULL\n"
    "   AND titulo.sequencial_titulo_receber IN (SELECT numero FROM KORVA.CLAUSULA_IN WHERE chave = 2)\n"
    " ORDER BY titulo.sequencial_titulo_receber";

const char* const kObservacoes =
    "SELECT observacao1, observacao2, observacao3, observacao4 FROM KORVA_FIN.TITULO_RECEBER_OBSERVACAO\n"
    " WHERE sequencial_titulo_receber = :sequencial_titulo_receber ORDER BY id_titulo_receber_observacao";

// Gives a row only for a title that comes from a point-of-sale record tied to a rural property;
// for other titles it is empty and ProdutorOu falls back to the client's data.
const char* const kProdutor =
    "SELECT pr.inscricao_produtor, pr.endereco, pr.cidade, pr.cep, pr.uf\n"
    "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
    "  JOIN KORVA_FIN.VENDA_PDV v ON v.id_venda_pdv = rt.id_venda_pdv\n"
    "  JOIN KORVA_COOP.PROPRIEDADE_RURAL pr ON pr.id_propriedade_rural = v.id_propriedade_rural\n"
    " WHERE rt.sequencial_titulo_receber = :sequencial_titulo_receber";

// A rebate instruction on the title and a contractual discount on an item of one of its orders.
const char* const kAcordo =
    "SELECT COUNT(*) QUANTIDADE FROM KORVA_FIN.INSTRUCAO_TITULO it\n"
    "  JOIN KORVA_FIN.INSTRUCAO_COBRANCA ic ON ic.codigo_instrucao_cobranca = it.codigo_instrucao_cobranca\n"
    " WHERE it.sequencial_titulo_receber = :sequencial_titulo_receber AND ic.campo_modificacao = 'A'\n"
    "   AND EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
    "                 JOIN KORVA_VEN.PEDIDO p ON p.sequencial_pedido = rt.sequencial_pedido\n"
    "                 JOIN KORVA_VEN.ITEM_PEDIDO ip ON ip.sequencial_pedido = p.sequencial_pedido\n"
    "                WHERE rt.sequencial_titulo_receber = it.sequencial_titulo_receber AND ip.desconto_contratual > 0)";

// Indexed from 0, so month 3 is found at index 2, MARÇO.
const std::array<const char*, 12> kMeses = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                            "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

using camposconsulta::Data;
using camposconsulta::Numero;
const auto Campo = camposconsulta::Texto;

// A text right-aligned in a width (longer texts are kept whole).
std::string Direita(const std::string& texto, int largura) {
    // For a width of 10, a text of 6 characters gets 4 blanks in front and one of 12 comes back
    // unchanged.
    const int falta = largura - rtl::Length(texto);
    return falta > 0 ? std::string(static_cast<size_t>(falta), ' ') + texto : texto;
}

// The place of payment: billing address and number, " - CEP." and the
// billing CEP, " - " and the billing city, "-" and the billing state, each
// part only when present.
std::string PracaPagamento(const db::TDataSet& t) {
    // Each part brings its own separator, so a missing one leaves no gap: RUA A 10, no CEP, SANTOS
    // and SP give "RUA A 10 - SANTOS-SP".
    std::string praca = Campo(t, "endereco_cobranca");
    if (!Campo(t, "cep_cobranca").empty()) praca += " - CEP." + Campo(t, "cep_cobranca");
    if (!Campo(t, "cidade_cobranca").empty()) praca += " - " + Campo(t, "cidade_cobranca");
    if (!Campo(t, "uf_cobranca").empty()) praca += "-" + Campo(t, "uf_cobranca");
    return praca;
}

// The query is only prepared here. The caller owns it and must bind the title's key before opening
// it.
std::unique_ptr<db::TQuery> Consulta(const std::string& nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// The number is brought to the exact width before the separators go in. For the 11-digit mask,
// "00012345678909" loses its three leading zeros and becomes 123.456.789-09; a shorter number gets
// zeros in front instead.
std::string Mascara(const std::string& texto, size_t largura, const std::string& molde) {
    std::string d = SomenteNumeros(texto);
    if (d.empty()) return {};
    // For a text of zeros only, find_first_not_of returns npos; the limit of size minus one then
    // keeps a single zero, which the next step pads to the full width.
    d.erase(0, std::min(d.find_first_not_of('0'), d.size() - 1));
    if (d.size() < largura) d.insert(0, largura - d.size(), '0');
    std::string saida;
    size_t i = 0;
    // Each '9' of the pattern takes the next digit and other characters are copied. The width must
    // be at least the number of nines, as it is for both callers (14 and 11), or the index would
    // run past the digits.
    for (char m : molde) saida += m == '9' ? d[i++] : m;
    return saida;
}

// The producer's field when the title has a producer and the field is not empty, else the title's.
std::string ProdutorOu(const db::TQuery& produtor, const std::string& campoProdutor, const db::TDataSet& titulo,
                       const std::string& campoTitulo) {
    // The choice is made field by field: a producer with an address but no CEP prints with his own
    // address and the client's CEP.
    if (!produtor.IsEmpty()) {
        const std::string valor = Campo(produtor, campoProdutor);
        if (!valor.empty()) return valor;
    }
    return Campo(titulo, campoTitulo);
}

// Writes the fixed positions of one duplicate from the current title row. The producer query must
// already be open for the same title, and the agreement text may be empty. The amount in words is
// also left in the host form's fields.
void ImprimeDuplicata(hostscreens::TF_Nota_Faturada& F, const db::TDataSet& t, const db::TQuery& produtor,
                      const std::string& acordo) {
    print::TRDprint& rd = *F.RDprint_Duplicata;
    using print::comp12;
    using print::comp17;
    const rtl::TDateTime emissao = t.FieldByName("data_emissao").IsNull() ? 0 : t.FieldByName("data_emissao").AsDateTime();
    int ano = 0, mes = 1, dia = 1;
    rtl::DecodeDate(emissao, ano, mes, dia);
    // The month counts from 1 and the table from 0; at() throws on an index outside the table
    // instead of reading past it.
    const std::string nomeMes = kMeses.at(static_cast<size_t>(mes - 1));
    const std::string anoTexto = rtl::FormatDateTime("yyyy", emissao);
    rd.Imp(7, 56, rtl::FormatDateTime("dd", emissao) + " DE " + nomeMes + " DE " + anoTexto);
    rd.Imp(9, 7, nomeMes);
    rd.Imp(9, 22, anoTexto);
    rd.ImpF(11, 29, Campo(t, "numero_titulo"), comp17);
    rd.Imp(11, 38, "R$");
    // Aligned in 10 places from column 41, so amounts of up to 10 characters end in column 50
    // whatever their size.
    rd.Imp(11, 41, Direita(rtl::FormatFloat(",0.00", Numero(t, "valor")), 10));
    rd.ImpF(11, 53, Campo(t, "numero_titulo"), comp17);
    // A title due on its issue date is payable on presentation and shows that text instead of the
    // date. Both fields are tested for null because a null issue date was turned into 0 above and
    // must not count as a match.
    const bool apresentacao = !t.FieldByName("data_vencimento").IsNull() && !t.FieldByName("data_emissao").IsNull() &&
                              t.FieldByName("data_vencimento").AsDateTime() == emissao;
    rd.ImpF(11, 62, apresentacao ? "C/Apresen." : Data(t, "data_vencimento"), comp12);
    // A rebate takes the place of the discount: a title with both shows only the rebate, followed
    // by the agreement text when there is one.
    if (Numero(t, "abatimento") > 0) {
        rd.ImpF(13, 36, "R$ " + rtl::FormatFloat(",0.00", Numero(t, "abatimento")) + " " + acordo, comp17);
    } else if (Numero(t, "desconto") > 0) {
        rd.Imp(13, 38, rtl::FormatFloat(",0.00", Numero(t, "desconto")));
        rd.Imp(13, 60, Data(t, "data_desconto"));
    }
    rd.ImpF(14, 38, F.CondicoesEspeciais, comp17);
    rd.Imp(15, 39, Campo(t, "razao_social"));
    rd.Imp(16, 39, ProdutorOu(produtor, "endereco", t, "endereco"));
    rd.Imp(17, 39, ProdutorOu(produtor, "cidade", t, "descricao"));
    rd.ImpF(17, 66, ProdutorOu(produtor, "cep", t, "cep"), comp17);
    rd.ImpF(17, 77, ProdutorOu(produtor, "uf", t, "uf") + " ", comp17);
    rd.ImpF(18, 39, rtl::Copy(PracaPagamento(t), 1, 70), comp17);
    rd.ImpF(19, 39, rtl::Copy(Campo(t, "bairro_cobranca"), 1, 50), comp17);
    const std::string cgc = Campo(t, "cgc");
    // The type is trimmed so that a blank-padded "J" still matches; other values, an empty one
    // included, get the CPF mask.
    rd.ImpF(20, 39, rtl::Trim(Campo(t, "tipo_pessoa")) == "J" ? MascaraCNPJ(cgc) : MascaraCPF(cgc), comp17);
    rd.ImpF(20, 66, ProdutorOu(produtor, "inscricao_produtor", t, "inscricao_estadual"), comp17);

    // The amount in words with its trail of asterisks, in three lines of 43.
    F.Extenso = F.Extenso1->Texto(Numero(t, "valor"));
    // Three lines of 43 need 129 characters, so 135 asterisks fill them even when the words are
    // short. With 50 characters of words, the second line holds the last 7, a blank and 35
    // asterisks, leaving no room to add to the amount by hand.
    const std::string linhas = rtl::Trim(F.Extenso + " " + std::string(135, '*'));
    F.Extenso_Linha1 = rtl::UpperCase(RemoveAcentos(rtl::Copy(linhas, 1, 43)));
    F.Extenso_Linha2 = rtl::UpperCase(RemoveAcentos(rtl::Copy(linhas, 44, 43)));
    F.Extenso_Linha3 = rtl::UpperCase(RemoveAcentos(rtl::Copy(linhas, 87, 43)));
    rd.Imp(22, 38, F.Extenso_Linha1);
    rd.Imp(23, 38, F.Extenso_Linha2);
    rd.Imp(24, 38, F.Extenso_Linha3);

    if (!rtl::Trim(Campo(t, "nota_dia_saida")).empty()) rd.Imp(31, 29, Campo(t, "nota_dia_saida"));
    rd.Imp(32, 29, Campo(t, "descricao_especie_cobranca"));
    // The label takes 16 of the 52 characters, which leaves 36 for the representative's code and
    // name. Without a representative the label prints alone.
    rd.Imp(33, 29, rtl::Copy("REPRESENTANTE.: " + Campo(t, "representante"), 1, 52));
}

void ImprimeObservacoes(print::TRDprint& rd, db::TQuery& obs) {
    int linha = 13;
    for (obs.First(); !obs.Eof(); obs.Next(), ++linha) {
        rd.Imp(linha, 2, Campo(obs, "observacao1"));
        rd.Imp(linha, 5, Campo(obs, "observacao2"));
        rd.Imp(linha, 13, Campo(obs, "observacao3"));
        // The blanks are removed first so that they neither hinder the number test nor disturb the
        // right alignment. A number is shown with two decimals.
        const std::string valor = rtl::Trim(Campo(obs, "observacao4"));
        double numero = 0;
        // a text that is no number is printed as it is
        const std::string texto = rtl::TryStrToFloat(valor, numero) ? rtl::FormatFloat("0.00", numero) : valor;
        rd.Imp(linha, 17, Direita(texto, 10));
    }
}

}  // namespace

std::string MascaraCNPJ(const std::string& Texto) { return Mascara(Texto, 14, "99.999.999/9999-99"); }

std::string MascaraCPF(const std::string& Texto) { return Mascara(Texto, 11, "999.999.999-99"); }

std::string TextoCondicoesEspeciais(const std::string& Resposta) {
    if (rtl::Trim(Resposta).empty()) return {};
    // The answer replaces the marker as text instead of going through a format call, so its own
    // percent sign does no harm: "5,00%" gives "... DE 5,00% AO MES".
    std::string texto = "APOS VCTO COBRAR COMIS.DE PERMANEN.DE %S AO MES";
    texto.replace(texto.find("%S"), 2, Resposta);
    return texto;
}

void ImprimeDuplicataYostrela(hostscreens::TF_Nota_Faturada& F) {
    // The answer and the flag live on the host form, so later runs from the same form reuse them.
    // A blank answer also sets the flag: the line stays empty and the question is not repeated.
    if (!F.CondicoesEspeciaisPerguntadas) {
        F.CondicoesEspeciais =
            TextoCondicoesEspeciais(ui::InputBox("Condições Especiais", "Condições Especiais", "5,00%"));
        F.CondicoesEspeciaisPerguntadas = true;
    }
    db::TQuery& t = *F.Q_Impressao_Duplicata;
    t.Close();
    // The host's queries get their SQL text here on each run, so whatever text they held before is
    // lost.
    t.SQL().SetText(kDuplicatas);
    t.Open();
    db::TQuery& obs = *F.Q_Observacao;
    obs.Close();
    obs.SQL().SetText(kObservacoes);
    auto produtor = Consulta("Q_Produtor", kProdutor);
    auto acordo = Consulta("Q_Acordo", kAcordo);
    TMarcaDuplicata marca;
    print::TRDprint& rd = *F.RDprint_Duplicata;
    for (t.First(); !t.Eof(); t.Next()) {
        const rtl::Variant chave = t.FieldByName("sequencial_titulo_receber").Value();
        // The mark stands only once the document was handed over.
        db::TSavepoint duplicata(marca.Conexao());
        // Opened inside the loop, after the savepoint, so that each title is a separate document
        // and a failure while building it falls under that title's savepoint.
        rd.Abrir();
        acordo->Close();
        // The key can only take effect on a fresh opening, so each of the three detail queries is
        // closed, bound and opened again for each title.
        acordo->ParamByName("sequencial_titulo_receber").SetValue(chave);
        acordo->Open();
        const std::string textoAcordo = Numero(*acordo, "QUANTIDADE") > 0 ? "REF. ACORDO COMERCIAL" : "";
        produtor->Close();
        produtor->ParamByName("sequencial_titulo_receber").SetValue(chave);
        produtor->Open();
        ImprimeDuplicata(F, t, *produtor, textoAcordo);
        obs.Close();
        obs.ParamByName("sequencial_titulo_receber").SetValue(chave);
        obs.Open();
        ImprimeObservacoes(rd, obs);
        // An unconfirmed set-up leaves the title unmarked, but the document is still closed and
        // the loop goes on to the next title.
        if (rd.Setup()) marca.Marca(chave);
        rd.Fechar();
        // Released only after Fechar, so an exception in closing the document also takes back this
        // title's mark. Titles released earlier keep theirs.
        duplicata.Release();
    }
}
