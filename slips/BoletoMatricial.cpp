/*
 * Prints a run of slips and records each one on its title. The run walks the dataset row by row,
 * asks for the texts of each item of the form, places them on the page and then updates the title
 * with the slip number, which is counted up in memory from the first row's value. All updates sit
 * inside one savepoint that is released as the last step, after the document is closed, so that
 * order must be kept. An item may yield no text, one text or several, and several go on
 * consecutive rows.
 */
#include "slips/BoletoMatricial.h"

#include <cmath>

#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/CamposConsulta.h"

namespace {

const auto TextoCampo = camposconsulta::Texto;
const auto NumeroCampo = camposconsulta::Numero;

// A null field still gets its separator: with " - ", the values A, null and B give "A -  - B".
std::string Juntos(const TItemBoleto& item, const db::TDataSet& t) {
    std::string texto;
    for (size_t i = 0; i < item.Campos.size(); ++i) {
        if (i > 0) texto += item.Separador;
        texto += TextoCampo(t, item.Campos[i]);
    }
    return texto;
}

// "Nota Fiscal: " and the title's invoice texts joined by "/", when the
// installation is a cooperative and the title has any.
std::string TextoNotas(const db::TDataSet& t) {
    const rtl::Variant cooperativa = ValorConfiguracao("CODIGO_COOPERATIVA");
    // Outside a cooperative the function ends here, before any query is run.
    if (cooperativa.IsNull() || cooperativa.AsFloat() <= 0) return {};
    db::TQuery q("Q_ObservacaoTitulo");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("Select Observacao2 from Korva_Fin.Titulo_Receber_Observacao \n"
                    " where sequencial_titulo_receber = :seq \n"
                    " order by id_titulo_receber_observacao");
    // The field helper returns a double, so the key is rounded to the nearest integer and not
    // truncated.
    q.ParamByName("seq").SetAsInteger(static_cast<int>(std::lround(NumeroCampo(t, "sequencial_titulo_receber"))));
    q.Open();
    if (q.IsEmpty()) return {};
    std::string texto = "Nota Fiscal: ";
    for (bool primeiro = true; !q.Eof(); q.Next(), primeiro = false)
        texto += (primeiro ? "" : "/") + TextoCampo(q, "Observacao2");
    return texto;
}

}  // namespace

std::string FormataMoeda(double Valor) {
    // The number is formatted without its sign, which goes before the currency symbol: -5 starts
    // with "-R$ ", not "R$ -".
    return (Valor < 0 ? "-R$ " : "R$ ") + rtl::FormatFloat("#,##0.00", std::fabs(Valor));
}

std::vector<std::string> TextosItemBoleto(const TItemBoleto& Item, const db::TDataSet& Titulos, double NumeroBoleto) {
    const db::TDataSet& t = Titulos;
    switch (Item.Conteudo) {
        case TConteudoBoleto::Texto: return {Item.Texto};
        case TConteudoBoleto::Campo: return {Item.Texto + Juntos(Item, t)};
        // A form item of this kind must name a field; with an empty list, at(0) throws.
        case TConteudoBoleto::Moeda: return {Item.Texto + FormataMoeda(NumeroCampo(t, Item.Campos.at(0)))};
        case TConteudoBoleto::MoraVezesValor: return {FormataMoeda(NumeroCampo(t, "MORA") * NumeroCampo(t, "VALOR"))};
        case TConteudoBoleto::ValorDireita: return {rtl::FormatFloat("#,##0.00", NumeroCampo(t, Item.Campos.at(0)))};
        case TConteudoBoleto::TextoDireita: return {Juntos(Item, t)};
        case TConteudoBoleto::NumeroBoleto: return {rtl::FormatFloat("#,##0", NumeroBoleto)};
        case TConteudoBoleto::TaxaAdicional:
            // The comparison is strict, so a title worth exactly the minimum prints no fee.
            if (NumeroCampo(t, "VALOR_MINIMO_BOLETO") > NumeroCampo(t, "VALOR"))
                return {"Taxa Adicional: " + rtl::FormatFloat("###,##0.00", NumeroCampo(t, "TAXA_ADICIONAL"))};
            return {};
        case TConteudoBoleto::BlocoNota: {
            const std::string texto = TextoNotas(t);
            if (texto.empty()) return {};
            return {rtl::Copy(texto, 1, 55), rtl::Copy(texto, 56, 111)};
        }
    }
    return {};
}

void ImprimeBoletosMatriciais(db::TDataSet& Titulos, print::TRDprint& RDprint, const TFormularioBoleto& Formulario) {
    if (!Titulos.Active()) Titulos.Open();
    Titulos.First();
    // Read once, from the first row; later rows do not influence the numbering. An empty dataset
    // has no row to read, so the count starts at 0 and is never used.
    double numero = Titulos.IsEmpty() ? 0 : NumeroCampo(Titulos, "numero_primeiro_boleto");
    if (Formulario.Pagina) {
        RDprint.FonteTamanhoPadrao = Formulario.Pagina->Fonte;
        RDprint.TamanhoQteColunas = Formulario.Pagina->Colunas;
        RDprint.TamanhoQteLinhas = Formulario.Pagina->Linhas;
        if (Formulario.Pagina->Lpp) RDprint.TamanhoQteLPP = *Formulario.Pagina->Lpp;
    }
    db::TQuery atualiza("Q_AtualizaTitulo");
    atualiza.SetDatabaseName("Data_Base");
    atualiza.SQL().SetText(
        "UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :numero_titulo_banco, SITUACAO = 'I' "
        "WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber");
    // Every title of the run, or none: committed once the document is out.
    db::TSavepoint execucao(*atualiza.Database());
    RDprint.Abrir();
    while (!Titulos.Eof()) {
        for (const TItemBoleto& item : Formulario.Itens) {
            const std::vector<std::string> textos = TextosItemBoleto(item, Titulos, numero);
            for (size_t i = 0; i < textos.size(); ++i) {
                const std::string& texto = textos[i];
                const bool direita =
                    item.Conteudo == TConteudoBoleto::ValorDireita || item.Conteudo == TConteudoBoleto::TextoDireita;
                const int linha = item.Linha + static_cast<int>(i);
                // For a right-aligned item at column 60, the 8 characters of "1.234,50" start at
                // column 52 and end at 59.
                const int coluna = direita ? item.Coluna - rtl::Length(texto) : item.Coluna;
                if (item.Fonte) RDprint.ImpF(linha, coluna, texto, *item.Fonte);
                else RDprint.Imp(linha, coluna, texto);
            }
        }
        // Stored as plain digits, while the printed number carries thousands separators.
        atualiza.ParamByName("numero_titulo_banco").SetAsString(rtl::FloatToStr(numero));
        atualiza.ParamByName("sequencial_titulo_receber").SetValue(Titulos.FieldByName("sequencial_titulo_receber").Value());
        atualiza.ExecSQL();
        // Throwing here leaves the function before the release, so the titles already updated in
        // this run are not kept either.
        if (atualiza.RowsAffected() != 1)
            throw rtl::Exception("Título " + TextoCampo(Titulos, "sequencial_titulo_receber") + " não encontrado");
        Titulos.Next();
        numero += 1;
        // The page is changed only when another title follows, so the run does not end on an empty
        // page.
        if (!Titulos.Eof()) RDprint.Novapagina();
    }
    RDprint.Setup();
    RDprint.Fechar();
    execucao.Release();
}
