// The tax pages: the INSS payment code with its parameter look-up and search,
// Unibanco's GPS revenue codes and document types, the period, reference and
// payment-code controls of the list-driven banks, and every page's taxpayer,
// revenue code and amounts laid out with their labels.
#include <string>
#include <vector>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Layout.h"

using modalidade::Editando;
using modalidade::Foca;
using rtl::Variant;

namespace {

// The payment-code edit, its search and the description of each tax page.
struct CodigoPagamento {
    // Together with cnab240 this forms the key handed to PaginaDoBanco, so a row must carry the
    // same pair as its row in PaginasTributo, as 237 with true does in both tables.
    int banco;
    bool cnab240;
    // The four names are component names. CriaCodigosPagamento creates the controls under them,
    // and TributoListaBanco and DispoeTributos find them again by the same text, so renaming one
    // here renames it for all three.
    const char* rotulo;
    const char* edicao;
    const char* busca;
    const char* descricao;
};
// Banks 41, 637 and 756 are the list-driven ones, whose payment code sits directly on the page.
// Banks 341 and 237 have a panel for it and show it whatever the tax code chosen in
// TributoListaBanco.
const CodigoPagamento CodigosPagamento[] = {
    {41, false, "lblBanrisulTributoCodPagamento", "edtBanrisulTributoCodPagamento",
     "btnBanrisulTributoCodPagamento", "ettBanrisulTributoCodPagamento"},
    {637, false, "lblSofisaTributoCodPagamento", "edtSofisaTributoCodPagamento",
     "btnSofisaTributoCodPagamento", "ettSofisaTributoCodPagamento"},
    {756, false, "Label320", "Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob", "DBText25"},
    {341, false, "lblCodigoPagamentoItau", "dbtCodigoPagamentoItau", "psqCodigoPagamentoItau",
     "dbtDescricaoPagamentoItau"},
    {237, true, "lblCodigoPagamentoBradesco", "dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco",
     "dbtDescricaoPagamentoBradesco"},
};

// The reference number and the period of the list-driven banks' tax pages.
struct TributoLista {
    // There is no cnab240 here: the page is fetched with PaginaDoBanco's default for that
    // argument. The same banks must appear in PaginasTributo with paineis false, because only that
    // branch of DispoeTributos lays these controls out.
    int banco;
    const char* rotuloReferencia;
    const char* referencia;
    const char* rotuloExercicio;
    const char* exercicio;
};
// A bank added here also needs its PaginasTributo row with pagina 3, since the controls below are
// created on Subpaginas[3].
const TributoLista TributosLista[] = {
    {41, "lblBanrisulTributoNumeroReferencia", "edtBanrisulTributoNumeroReferencia", "LblExercicioBanrisul",
     "edtExercicioBanrisul"},
    {637, "lblSofisaTributoNumeroReferencia", "edtSofisaTributoNumeroReferencia", "LblExercicioSofisa",
     "edtExercicioSofisa"},
    {756, "Label310", "DBEdit189", "LblExercicioSicoob", "DBEditExercicioSicoob"},
};

// The GPS revenue codes by document type (1 DEBCAD, 2 reference, 3 CNPJ, 6 CEI,
// 7 NIT/PIS/PASEP, 8 benefit number, 9 collection title number).
struct CodigoGps {
    int codigo;
    // The text is pasted between single quotes into the SQL statement with no escaping, so an
    // apostrophe in a description would end the literal early and break the whole list.
    const char* descricao;
    // Kept as text because it becomes a quoted column of the list and is then stored as a string
    // in TIPO_DOCUMENTO.
    const char* tipo;
};
// The rows may stand in any sequence, since the statement built from them sorts by the type
// column. Rows that share a type get no guaranteed order among themselves.
const CodigoGps CodigosGps[] = {
    {1201, "Débito de Contribuinte Individual - DEBCAD (Preenchimento exclusivo pelo INSS)", "1"},
    {3204, "Débito de Reclamatória Trabalhista - DEBCAD (Preenchimento exclusivo pelo INSS)", "1"},
    {4006, "Pagamento de Débito DEBCAD (Preenchimento exclusivo pelo INSS)", "1"},
    {6440, "Pagamento de Dívida Ativa - DEBCAD (Preenchimento exclusivo pelo INSS)", "1"},
    {6009, "Pagamento de Dívida Ativa Débito - Referência (Preenchimento exclusivo pelo INSS)", "2"},
    {6106, "Pagamento de Dívida Ativa Parcelamento - Referência (Preenchimento exclusivo pelo INSS)", "2"},
    {6203, "Pagamento de Dívida Ativa Acordo Previdenciário - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {6300, "Pagamento de Dívida Ativa Ação Judicial - Referência (Preenchimento exclusivo pelo INSS)", "2"},
    {8001, "Pagamento de Parcelamento Administrativo - Referência (Preenchimento exclusivo pelo INSS)", "2"},
    {8109, "Parcelamento de Débito - Órgão do Poder Público - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {8133, "Parcelamento de Débito - Empresas em Geral - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {8141,
     "Parcelamento de Débito - Entidades Filantrópicas - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {8150, "Parcelamento de Débito - Produtor Rural - Referência (Preenchimento exclusivo pelo INSS)", "2"},
    {8168, "Parcelamento de Débito - Optantes pelo SIMPLES - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {8176,
     "Parcelamento de Débito - Reclamatória Trabalhista - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {8206, "Parcelamento Especial - Referência (Preenchimento exclusivo pelo INSS)", "2"},
    {8257,
     "Parcelamento de Débito - Contribuinte Individual - Referência (Preenchimento exclusivo pelo INSS)",
     "2"},
    {2003, "Empresas Optantes pelo SIMPLES CNPJ", "3"},
    {2011, "Empresas Optantes pelo SIMPLES - Reclamatória Trabalhista CNPJ", "3"},
    {2020, "Empresas Optantes pelo SIMPLES - Espetáculo Desportivo CNPJ", "3"},
    {2100, "Empresas em Geral CNPJ", "3"},
    {2119, "Empresas em Geral - Recolhimento Exclusivo para Outras Entidades CNPJ", "3"},
    {2305, "Entidades Filantrópicas com Isenção Total ou Parcial CNPJ", "3"},
    {2402, "Órgãos do Poder Público CNPJ", "3"},
    {2437, "Órgãos do Poder Público - Aquisição de Produção Rural CNPJ", "3"},
    {2445, "Órgãos do Poder Público - Reclamatória Trabalhista CNPJ", "3"},
    {2500, "Receita Bruta de Espetáculos Desportivos CNPJ", "3"},
    {2607, "Comercialização da Produção Rural CNPJ", "3"},
    {2615, "Comercialização da Produção Rural - Exclusivo para o SENAR CNPJ", "3"},
    {2631, "Contribuição Retida sobre Nota Fiscal/Fatura da Prestadora de Serviço CNPJ", "3"},
    {2640, "Contribuição Retida sobre Nota Fiscal/Fatura - Filantrópicas com Isenção CNPJ", "3"},
    {2909, "Reclamatória Trabalhista CNPJ", "3"},
    {2917, "Reclamatória Trabalhista - Exclusivo para Outras Entidades CNPJ", "3"},
    {3000, "Recolhimento Complementar de Acréscimos Legais CNPJ", "3"},
    {4103, "Pagamento de Débito CNPJ (Preenchimento exclusivo pelo INSS)", "3"},
    {4316, "Parcelamento de Débito CNPJ (Preenchimento exclusivo pelo INSS)", "3"},
    {5037, "Contribuição sobre Cooperativa de Trabalho CNPJ", "3"},
    {5045, "Contribuição sobre Cooperativa de Trabalho - Filantrópicas CNPJ", "3"},
    {5053, "Clube de Futebol Profissional - Patrocínio CNPJ", "3"},
    {5061, "Clube de Futebol Profissional - Licenciamento de Marcas CNPJ", "3"},
    {5088, "Agroindústria - Produção Própria CNPJ", "3"},
    {5096, "Agroindústria - Produção Adquirida CNPJ", "3"},
    {5100, "Agroindústria - Exclusivo para o SENAR CNPJ", "3"},
    {5118, "Consórcio Simplificado de Produtores Rurais CNPJ", "3"},
    {5126, "Produtor Rural Pessoa Jurídica CNPJ", "3"},
    {5134, "Produtor Rural Pessoa Jurídica - Exclusivo para o SENAR CNPJ", "3"},
    {6408, "Pagamento de Dívida Ativa CNPJ (Preenchimento exclusivo pelo INSS)", "3"},
    {2208, "Empresas em Geral CEI", "6"},
    {2216, "Empresas em Geral - Recolhimento Exclusivo para Outras Entidades CEI", "6"},
    {2321, "Entidades Filantrópicas com Isenção Total ou Parcial CEI", "6"},
    {2429, "Órgãos do Poder Público CEI", "6"},
    {2658, "Contribuição Retida sobre Nota Fiscal/Fatura da Prestadora de Serviço CEI", "6"},
    {2682, "Contribuição Retida sobre Nota Fiscal/Fatura - Filantrópicas com Isenção CEI", "6"},
    {2704, "Comercialização da Produção Rural - Pessoa Física CEI", "6"},
    {2712, "Comercialização da Produção Rural - Pessoa Física - Exclusivo para o SENAR CEI", "6"},
    {2801, "Reclamatória Trabalhista CEI", "6"},
    {2810, "Reclamatória Trabalhista - Exclusivo para Outras Entidades CEI", "6"},
    {3107, "Recolhimento Complementar de Acréscimos Legais CEI", "6"},
    {6432, "Pagamento de Dívida Ativa CEI (Preenchimento exclusivo pelo INSS)", "6"},
    {1007, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP", "7"},
    {1104, "Contribuinte Individual - Recolhimento Trimestral - NIT/PIS/PASEP", "7"},
    {1120, "Contribuinte Individual - Recolhimento Mensal com Dedução de 45% - NIT/PIS/PASEP", "7"},
    {1147, "Contribuinte Individual - Recolhimento Trimestral com Dedução de 45% - NIT/PIS/PASEP", "7"},
    {1406, "Facultativo - Recolhimento Mensal - NIT/PIS/PASEP", "7"},
    {1457, "Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP", "7"},
    {1503, "Segurado Especial - Recolhimento Mensal - NIT/PIS/PASEP", "7"},
    {1554, "Segurado Especial - Recolhimento Trimestral - NIT/PIS/PASEP", "7"},
    {1600, "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP", "7"},
    {1651, "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP", "7"},
    {1708, "Reclamatória Trabalhista - NIT/PIS/PASEP", "7"},
    {6467, "Pagamento de Dívida Ativa - NIT/PIS/PASEP (Preenchimento exclusivo pelo INSS)", "7"},
    {6459, "Pagamento de Dívida Ativa NB (Preenchimento exclusivo pelo INSS)", "8"},
    {9008, "Devolução de Benefício NB (Preenchimento exclusivo pelo INSS)", "8"},
    {9016, "Devolução de Benefício Parcelado NB (Preenchimento exclusivo pelo INSS)", "8"},
    {4200,
     "Pagamento de Débito Administrativo Número do Título de Cobrança (Preenchimento exclusivo pelo INSS)",
     "9"},
    {4308,
     "Pagamento de Débito Administrativo Parcelado Número do Título de Cobrança (Preenchimento exclusivo "
     "pelo "
     "INSS)",
     "9"},
};

// F3 in an edit clicks its search when the search may be used.
void F3(ui::TCustomEdit& edicao, ui::TSpeedButton& busca, bool exigeHabilitado) {
    // The handler holds a reference to the button, not a copy, so the button must live as long as
    // the edit that can fire it. The flag is copied because the parameter is gone once this
    // function returns.
    edicao.OnKeyDown = [&busca, exigeHabilitado](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        // A hidden button makes F3 do nothing, so when TributoListaBanco hides a search the
        // shortcut goes with it. Enabled() is looked at only for callers that passed true.
        if (Key == ui::VK_F3 && busca.Visible() && (!exigeHabilitado || busca.Enabled())) busca.Click();
    };
}

}  // namespace

// Creates the controls from the two tables and then Unibanco's pair, and builds the GPS statement.
// The pages, their tax panels, psqCodPagGPSUnb and pnlTipoDocumentoTribUnb must exist before the
// call, because they are looked up here and not created. DispoeTributos needs the controls made
// here, so it has to run afterwards.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaCodigosPagamento() {
    for (const CodigoPagamento& c : CodigosPagamento) {
        PaginaBanco& p = PaginaDoBanco(c.banco, c.cnab240);
        // A page with a payment-code panel takes the controls inside it; a page without one has a
        // null pointer here and takes them on subpage 3. The cast gives both arms of the
        // conditional the same pointer type.
        ui::TWinControl* pai = p.Tributo.CodigoPagamento
                                   ? static_cast<ui::TWinControl*>(p.Tributo.CodigoPagamento)
                                   : p.Subpaginas[3];
        ui::CreateControl<ui::TLabel>(*this, c.rotulo, pai).SetCaption("Código Pagamento");
        auto& edicao = ui::CreateControl<ui::TDBEdit>(*this, c.edicao, pai);
        // The edits of the five pages share this one field of the row, which is why
        // CodigoPagamentoExit can work from the row alone and need not know which edit was left.
        edicao.SetDataField("CODIGO_PARAMETRO_PAG_INSS");
        edicao.SetCharCase(ui::TEditCharCase::ecUpperCase);
        edicao.OnExit = [this](ui::TObject*) { CodigoPagamentoExit(); };
        auto& busca = ui::CreateControl<ui::TSpeedButton>(*this, c.busca, pai);
        // edicao is itself a reference to the created control, so capturing it stays valid after
        // this turn of the loop ends. Capturing c in the same way would tie the handler to the
        // loop's own table row for no gain.
        busca.OnClick = [this, &edicao](ui::TObject*) {
            // The exit routine is passed on as the step to run after a choice, so the id and
            // description are filled at once instead of waiting for the focus to leave the edit.
            PesquisaCodigoPagamentoClick(edicao, [this] { CodigoPagamentoExit(); });
        };
        // True means that F3 respects a disabled button as well as a hidden one; the two Unibanco
        // searches further down pass false and look at visibility alone.
        F3(edicao, busca, true);
        ui::CreateControl<ui::TDBText>(*this, c.descricao, pai).SetDataField("DESCRICAO_PARAMETRO_PAG_INSS");
        // The page keeps pointers to the edit and its button, so code that holds the page can
        // reach them without knowing their names, which follow no common pattern.
        p.CodigoPagamento = &edicao;
        p.PesquisaCodigoPagamento = &busca;
    }
    for (const TributoLista& t : TributosLista) {
        ui::TWinControl* pai = PaginaDoBanco(t.banco).Subpaginas[3];
        ui::CreateControl<ui::TLabel>(*this, t.rotuloReferencia, pai).SetCaption("Número Referência");
        ui::CreateControl<ui::TDBEdit>(*this, t.referencia, pai).SetDataField("NUMERO_REFERENCIA_TRIBUTO");
        // This is the caption for the six-digit period. TributoListaBanco replaces it, together
        // with the maximum length, according to the tax code.
        ui::CreateControl<ui::TLabel>(*this, t.rotuloExercicio, pai).SetCaption("Exercício (MMAAAA)");
        ui::CreateControl<ui::TDBEdit>(*this, t.exercicio, pai).SetDataField("EXERCICIO");
    }
    // Unibanco's GPS: the revenue code on the tax page, the document type in its panel
    PaginaBanco& unb = PaginaDoBanco(409);
    // Made here and not in CriaCamposTributo, which skips bank 409 for this reason. Creating it in
    // both places would give two controls the same name.
    auto& receita = ui::CreateControl<ui::TDBEdit>(*this, "dbeCodReceitaUnb", unb.Subpaginas[2]);
    receita.SetDataField("CODIGO_RECEITA_TRIBUTO");
    receita.SetCharCase(ui::TEditCharCase::ecUpperCase);
    auto& psqReceita = C<ui::TSpeedButton>("psqCodPagGPSUnb");
    psqReceita.OnClick = [this](ui::TObject* s) { psqCodPagGPSUnbClick(s); };
    F3(receita, psqReceita, false);
    auto& painel = C<ui::TPanel>("pnlTipoDocumentoTribUnb");
    auto& tipo = ui::CreateControl<ui::TDBEdit>(*this, "dbeTipoDocUnb", &painel);
    tipo.SetDataField("TIPO_DOCUMENTO");
    tipo.SetCharCase(ui::TEditCharCase::ecUpperCase);
    auto& psqTipo = ui::CreateControl<ui::TSpeedButton>(*this, "psqTipoDocUnb", &painel);
    psqTipo.OnClick = [this](ui::TObject* s) { psqTipoDocUnbClick(s); };
    F3(tipo, psqTipo, false);
    // the list: constant rows of the program's own text, no outside input
    SQL_TipoDocUnb = "SELECT /*PRG #6018 */ ";
    bool primeira = true;
    for (const CodigoGps& g : CodigosGps) {
        // The first row follows the opening SELECT directly, and each later one brings its own.
        // The text begins SELECT 1201 "Código", ... '1' "Tipo documento" FROM dual and goes on
        // with UNION ALL SELECT 3204 and so forth.
        if (!primeira) SQL_TipoDocUnb += "\n UNION ALL SELECT ";
        // The column order is a contract with the two searches: column 1 is the code that
        // psqCodPagGPSUnbClick asks for, column 3 the type that psqTipoDocUnbClick asks for.
        // Moving a column means changing those numbers and the ORDER BY.
        SQL_TipoDocUnb += std::to_string(g.codigo) + " \"Código\", '" + g.descricao + "' \"Descrição\", '" +
                          g.tipo + "' \"Tipo documento\" FROM dual";
        primeira = false;
    }
    // Sorts by position, here the document type, which is compared as text. With the present
    // one-digit types that gives the same order as comparing numbers.
    SQL_TipoDocUnb += "\n ORDER BY 3";
}

// Adapts a list-driven bank's page to the tax code. Code "16" shows the reference and payment code
// and asks for an eight-digit period; "18" hides them but keeps the eight digits; another code
// such as "17" hides them and asks for six. A bank that is not in TributosLista passes through
// unchanged.
void TF_Titulo_Pagar_Detalhe_Modalidade::TributoListaBanco(PaginaBanco& p, const std::string& codigo) {
    for (const TributoLista& t : TributosLista) {
        if (t.banco != p.Banco) continue;
        const bool referencia = codigo == "16";
        // Visibility is all that changes: what the row already holds in the hidden fields is not
        // cleared here.
        for (const char* c : {t.rotuloReferencia, t.referencia}) C<ui::TControl>(c).SetVisible(referencia);
        // Matching on the bank alone is enough, because the three banks that reach this point have
        // one row each in CodigosPagamento.
        for (const CodigoPagamento& c : CodigosPagamento)
            if (c.banco == p.Banco)
                for (const char* n : {c.rotulo, c.edicao, c.busca, c.descricao})
                    C<ui::TControl>(n).SetVisible(referencia);
        const bool dia = codigo == "16" || codigo == "18";
        C<ui::TLabel>(t.rotuloExercicio).SetCaption(dia ? "Exercício (DDMMAAAA)" : "Exercício (MMAAAA)");
        // The length must agree with the caption set just before: DDMMAAAA is 8 characters, MMAAAA
        // is 6.
        C<ui::TDBEdit>(t.exercicio).SetMaxLength(dia ? 8 : 6);
    }
}

// Turns the payment code in the row into its id and description. It runs when a payment-code edit
// is left and again after a search choice, and works on the row's field, not on the edit's text.
// Outside edit mode it does nothing, so merely tabbing through a page being viewed neither queries
// nor warns.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoExit() {
    // The pointer is tested first, so Linha() is not called without a table. The edit state
    // matters because the fields assigned below can be written only while the row is being edited.
    if (!MainTable || !Editando(Linha())) return;
    db::TDataSet& d = Linha();
    const db::TField& codigo = d.FieldByName("CODIGO_PARAMETRO_PAG_INSS");
    const std::string texto = codigo.IsNull() ? std::string() : rtl::Trim(codigo.AsString());
    double numero = 0;
    const bool numerico = rtl::TryStrToFloat(texto, numero);
    // Blank text and a numeric zero, such as "0" or "000", count as no code given: there is no
    // query and no message. Text that is not a number goes on and ends in the not-found message.
    if (texto.empty() || (numerico && numero == 0)) return;
    bool achou = false;
    // the code is bound as a number: a text that is none finds no parameter
    if (numerico) try {
            db::TQuery q;
            q.SetDatabaseName("Data_Base");
            q.SQL().SetText(
                "SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO   FROM "
                "KORVA_RH.PARAMETRO_PAGAMENTO_INSS  WHERE CODIGO = :CODIGO_PARAMETRO_PAG_INSS");
            q.ParamByName("CODIGO_PARAMETRO_PAG_INSS").SetAsInteger(static_cast<int>(numero));
            q.Open();
            achou = !q.IsEmpty();
            // The id and the description are written together from the same record, so the row
            // does not pair one parameter's key with another's text.
            if (achou) {
                d.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS")
                    .SetValue(q.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").Value());
                d.FieldByName("DESCRICAO_PARAMETRO_PAG_INSS").SetValue(q.FieldByName("DESCRICAO").Value());
            }
        } catch (const rtl::Exception&) {
            // a look-up the database refuses leaves the row as it was
            return;
        }
    // The message below is reached in two cases: the text was not a number, or the query ran and
    // returned nothing. A failed query has already returned, so a database error is not reported
    // as an unknown code.
    if (achou) return;
    ui::MessageDlg("Atenção! \r\nCódigo de Pagamento não localizado!", ui::TMsgDlgType::mtError, ui::mbOK);
    // The id and description are emptied so that they cannot describe a code that was not found.
    // The typed code itself stays in the row for the user to correct.
    d.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").Clear();
    d.FieldByName("DESCRICAO_PARAMETRO_PAG_INSS").Clear();
}

namespace {

// The global search over the statement, the edit focused first: the chosen
// column with the row put in edit, or null when nothing was chosen.
Variant Pesquisa(db::TDataSet* linha, ui::TDBEdit& edit, const std::string& sql, int coluna, bool palavra) {
    Foca(edit);
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    // The search form is one shared object, so the statement, result column and word flag are set
    // on each call; otherwise the previous search's values would still apply. The query is closed
    // before its text is replaced.
    p.Query->Close();
    p.Query->SQL().SetText(sql);
    p.ResultField = coluna;
    p.WordSearch = palavra;
    const Variant v = p.Open();
    // The row is tested here as well, so a caller that gets a value back knows that the table
    // exists and may go straight to Linha().
    if (v.IsNullOrEmpty() || !linha) return Variant();
    // Edit mode is entered only after a choice, so a cancelled search leaves the row's state
    // alone. It must come before the return, because the callers assign fields at once and
    // CodigoPagamentoExit ignores a row that is not being edited.
    forms::PoeEmEdicao(*linha);
    return v;
}

}  // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaCodigoPagamentoClick(ui::TDBEdit& Edit,
                                                                      const std::function<void()>& Saida) {
    // Column 1 is the code. The last argument switches the word search on, which goes with the
    // :wordsearch parameter in this statement; the GPS list has no parameter and passes false.
    const Variant v = Pesquisa(MainTable, Edit,
                               "SELECT /*PRG #6018 */ codigo \"Código\", SUBSTR(descricao, 1, 250) \"Descrição\"\n"
                               "  FROM KORVA_RH.PARAMETRO_PAGAMENTO_INSS WHERE \n"
                               " descricao LIKE :wordsearch",
                               1, true);
    if (v.IsNullOrEmpty()) return;
    // The field has to be set before Saida runs, because CodigoPagamentoExit reads the code back
    // from the row.
    Linha().FieldByName("CODIGO_PARAMETRO_PAG_INSS").SetAsFloat(v.AsFloat());
    Saida();
}

// Searches the GPS list and takes the revenue code. It does not set the document type: the two
// Unibanco searches share the statement, but each writes just its own field.
void TF_Titulo_Pagar_Detalhe_Modalidade::psqCodPagGPSUnbClick(ui::TObject*) {
    const Variant v = Pesquisa(MainTable, C<ui::TDBEdit>("dbeCodReceitaUnb"), SQL_TipoDocUnb, 1, false);
    if (v.IsNullOrEmpty()) return;
    // Going through an integer keeps decimals out of the text field: 2100 becomes "2100", whereas
    // std::to_string on the double would give "2100.000000".
    Linha().FieldByName("CODIGO_RECEITA_TRIBUTO").SetAsString(std::to_string(static_cast<long long>(v.AsFloat())));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqTipoDocUnbClick(ui::TObject*) {
    // Same list, but column 3 is returned, so choosing the row of code 2100 stores "3" and
    // choosing 2208 stores "6".
    const Variant v = Pesquisa(MainTable, C<ui::TDBEdit>("dbeTipoDocUnb"), SQL_TipoDocUnb, 3, false);
    if (v.IsNullOrEmpty()) return;
    Linha().FieldByName("TIPO_DOCUMENTO").SetAsString(v.AsString());
}

namespace {

// The kinds of taxpayer identification; CNPJ and CPF swap their numbers
// between banks, the other kinds are the same everywhere.
modalidade::Codigos TiposContribuinte(bool cnpjUm) {
    // CNPJ comes first in both variants, so the choices look alike on every bank's page and only
    // the stored number differs: CNPJ is stored as "1" when cnpjUm is true and as "2" otherwise.
    modalidade::Codigos c = cnpjUm ? modalidade::Codigos{{"1", "CNPJ"}, {"2", "CPF"}}
                                   : modalidade::Codigos{{"2", "CNPJ"}, {"1", "CPF"}};
    // The numbers are stored values, not positions: 5 is not offered, so the sixth entry, "Nº do
    // Título", is stored as "7".
    c.insert(c.end(), {{"3", "NIT / PIS / PASEP"},
                       {"4", "CEI"},
                       {"6", "NB"},
                       {"7", "Nº do Título"},
                       {"8", "DEBCAD"},
                       {"9", "REFERÊNCIA"}});
    return c;
}

// Each tax page: its bank, its position among the bank's pages, the suffix of
// its controls' names and whether CNPJ is kind 1 there. The first six group
// their fields in panels; the list-driven banks keep them on the page.
struct PaginaTributo {
    // Bank and cnab240 select the page through PaginaDoBanco, as in CodigosPagamento.
    int banco;
    bool cnab240;
    // Index into the page's Subpaginas. The panel banks use 2 and the list-driven ones 3, matching
    // the fixed indexes in CriaCodigosPagamento.
    int pagina;
    // Appended to a common stem to form the control names: "dbeIdContribuinte" with "BB" gives
    // dbeIdContribuinteBB. CriaCamposTributo and DispoeTributos both build names this way, so the
    // stems must agree in the two methods.
    const char* sufixo;
    bool cnpjUm;
    // When false, the page's PaineisTributo is left untouched by both methods, which leave the
    // loop turn early with continue.
    bool paineis;
};
// Drives both the creation and the layout of the tax pages, so a new page needs its row here and,
// where it has a payment code, one in CodigosPagamento too.
const PaginaTributo PaginasTributo[] = {
    {1, false, 2, "BB", true, true},          {356, false, 2, "Real", true, true},
    {409, false, 2, "Unb", false, true},      {341, false, 2, "Itau", false, true},
    {33, false, 2, "Santander", false, true}, {237, true, 2, "Bradesco", true, true},
    {41, false, 3, "Banrisul", false, false}, {637, false, 3, "Sofisa", false, false},
    {756, false, 3, "Sicoob", false, false},
};

// Creates one bound edit. Text fields take the default and are forced to upper case; the callers
// pass false for amounts, where letter case has no meaning.
ui::TDBEdit& CampoTributo(ui::TComponent& dono, const std::string& nome, const char* campo,
                          ui::TWinControl* pai, bool maiusculas = true) {
    auto& e = ui::CreateControl<ui::TDBEdit>(dono, nome, pai);
    e.SetDataField(campo);
    if (maiusculas) e.SetCharCase(ui::TEditCharCase::ecUpperCase);
    return e;
}

}  // namespace

// Creates the fields that the tax pages have in common, with the page itself or one of its panels
// as parent. Positions and most labels come later from DispoeTributos, which finds these controls
// by name and therefore must run after this method.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaCamposTributo() {
    for (const PaginaTributo& t : PaginasTributo) {
        PaginaBanco& p = PaginaDoBanco(t.banco, t.cnab240);
        ui::TWinControl* pagina = p.Subpaginas[t.pagina];
        const std::string s = t.sufixo;
        // Unibanco's revenue code is the GPS code with its search, made with the GPS list
        if (t.banco != 409) CampoTributo(*this, "dbeCodReceita" + s, "CODIGO_RECEITA_TRIBUTO", pagina);
        modalidade::Grupo(*this, "rgTipoContribuinte" + s, "TIPO_CONTRIBUINTE", TiposContribuinte(t.cnpjUm),
                          pagina)
            .SetCaption("Tipo Contribuinte");
        CampoTributo(*this, "dbeIdContribuinte" + s, "ID_CONTRIBUINTE", pagina);
        CampoTributo(*this, "dbeNomeContribuinte" + s, "NOME_CONTRIBUINTE", pagina);
        // Pages without panels get the two amounts straight on the page and stop here. Their
        // period, reference and payment code come from CriaCodigosPagamento, so creating them here
        // would duplicate them.
        if (!t.paineis) {
            CampoTributo(*this, "dbeReceitaTributo" + s, "VALOR_RECEITA_BRUTA_ACUMULADA", pagina, false);
            CampoTributo(*this, "dbeValorOutrasEntidades" + s, "VALOR_OUTRAS_ENTIDADES", pagina, false);
            continue;
        }
        // From here on the panels in this structure serve as parents, so they must have been
        // created for the six pages whose paineis is true.
        PaineisTributo& tr = p.Tributo;
        tr.lblExercicio->SetCaption("Exercício");
        CampoTributo(*this, "dbeExercicio" + s, "EXERCICIO", tr.Exercicio);
        CampoTributo(*this, "dbeReceitaTributo" + s, "VALOR_RECEITA_BRUTA_ACUMULADA", tr.Receita, false);
        CampoTributo(*this, "dbeValorOutrasEntidades" + s, "VALOR_OUTRAS_ENTIDADES", tr.OutrasEntidades,
                     false);
        CampoTributo(*this, "dbeParcelaTributo" + s, "NUMERO_PARCELA_NOTIFICACAO", tr.Parcela);
        CampoTributo(*this, "dbeIeTributo" + s, "INSCRICAO_ESTADUAL", tr.Ie);
        CampoTributo(*this, "dbeDividaAtivaTributo" + s, "CODIGO_DIVIDA_ATIVA", tr.DividaAtiva);
        // fees and the INSS payment code belong to the Itaú and Bradesco pages only
        if (t.banco == 341 || t.banco == 237) {
            CampoTributo(*this, "dbeHonorario" + s, "VALOR_HONORARIO", tr.Honorario, false);
        } else {
            // Both panels are hidden because nothing is created inside them for these banks: no
            // dbeHonorario edit is made, and CodigosPagamento has no row for 1, 356, 409 or 33.
            tr.Honorario->SetVisible(false);
            tr.CodigoPagamento->SetVisible(false);
        }
        CampoTributo(*this, "dbeIdFgts" + s, "ID_FGTS", tr.FGTS);
        CampoTributo(*this, "dbeLacreFgts" + s, "NUMERO_LACRE_CONECT_SOCIAL", tr.FGTS);
        CampoTributo(*this, "dbeDigitoLacreFgts" + s, "DIGITO_LACRE_CONECT_SOCIAL", tr.FGTS);
        // The radio group is looked up, not created, so it must already exist under this name on
        // each panel page; only its caption is set here.
        C<ui::TDBRadioGroup>(("rgTipoServicoTributo" + s).c_str()).SetCaption("Tipo de Serviço");
    }
}

// Arranges each tax page from top to bottom in lines, adding the labels. On panel pages it works
// at two levels: the page's own lines place the panels, and a separate TFormLines per panel places
// the fields inside. It creates no data fields, so CriaCodigosPagamento and CriaCamposTributo must
// both have run.
void TF_Titulo_Pagar_Detalhe_Modalidade::DispoeTributos() {
    auto c = [this](const std::string& nome) -> ui::TWinControl& { return C<ui::TWinControl>(nome.c_str()); };
    for (const PaginaTributo& t : PaginasTributo) {
        PaginaBanco& p = PaginaDoBanco(t.banco, t.cnab240);
        const std::string s = t.sufixo;
        ui::TFormLines pagina(*this, *p.Subpaginas[t.pagina]);
        pagina.Line();
        // Unibanco differs in having a search beside the revenue code and the document-type panel
        // on the same line, with no Line() call between the two.
        if (t.banco == 409) {
            pagina.Field("Código Receita", c("dbeCodReceitaUnb"), {&C<ui::TSpeedButton>("psqCodPagGPSUnb")});
            auto& tipoDoc = C<ui::TPanel>("pnlTipoDocumentoTribUnb");
            pagina.Put(tipoDoc);
            ui::TFormLines(*this, tipoDoc)
                .Field("Tipo Documento", c("dbeTipoDocUnb"), {&C<ui::TSpeedButton>("psqTipoDocUnb")});
        } else {
            pagina.Field("Código Receita", c("dbeCodReceita" + s));
        }
        pagina.Line().Put(c("rgTipoContribuinte" + s));
        pagina.Line()
            .Field("Identificação Contribuinte", c("dbeIdContribuinte" + s))
            .Field("Nome Contribuinte", c("dbeNomeContribuinte" + s));
        if (!t.paineis) {
            // the list-driven banks' period, reference and payment code, made with their lists
            for (const TributoLista& l : TributosLista) {
                if (l.banco != t.banco) continue;
                pagina.Line()
                    .Field(C<ui::TLabel>(l.rotuloExercicio), c(l.exercicio))
                    .Field(C<ui::TLabel>(l.rotuloReferencia), c(l.referencia));
            }
            pagina.Line()
                .Field("Receita Bruta Acumulada", c("dbeReceitaTributo" + s))
                .Field("Valor Outras Entidades", c("dbeValorOutrasEntidades" + s));
            // The payment code takes a line of its own, with the search button and the description
            // following the edit. The bank number is enough to find the row, as the list-driven
            // banks have one each.
            for (const CodigoPagamento& cp : CodigosPagamento)
                if (cp.banco == t.banco)
                    pagina.Line().Field(C<ui::TLabel>(cp.rotulo), c(cp.edicao),
                                        {&C<ui::TSpeedButton>(cp.busca), &C<ui::TDBText>(cp.descricao)});
            continue;
        }
        PaineisTributo& tr = p.Tributo;
        pagina.Line().Put(*tr.Exercicio).Put(*tr.NumReferencia);
        ui::TFormLines(*this, *tr.Exercicio).Field(*tr.lblExercicio, c("dbeExercicio" + s));
        // A caption that the label already carries is kept; the general text is only a fallback
        // for an empty one.
        if (tr.lblReferencia->Caption().empty()) tr.lblReferencia->SetCaption("Número Referência");
        ui::TFormLines(*this, *tr.NumReferencia).Field(*tr.lblReferencia, *tr.dbeReferencia);
        pagina.Line().Put(*tr.Receita).Put(*tr.OutrasEntidades).Put(*tr.Honorario);
        ui::TFormLines(*this, *tr.Receita).Field("Receita Bruta Acumulada", c("dbeReceitaTributo" + s));
        ui::TFormLines(*this, *tr.OutrasEntidades)
            .Field("Valor Outras Entidades", c("dbeValorOutrasEntidades" + s));
        // dbeHonorario exists just on the pages of banks 341 and 237. The other pages keep an
        // empty, hidden panel, and looking up a name like dbeHonorarioBB there without this test
        // would ask for a control that was never made.
        if (FindComponent("dbeHonorario" + s))
            ui::TFormLines(*this, *tr.Honorario).Field("Valor Honorário", c("dbeHonorario" + s));
        pagina.Line().Put(*tr.Parcela).Put(*tr.Ie).Put(*tr.DividaAtiva);
        ui::TFormLines(*this, *tr.Parcela).Field("Nº Parcela / Notificação", c("dbeParcelaTributo" + s));
        ui::TFormLines(*this, *tr.Ie)
            .Field("Inscrição Estadual / Cód. Município / N° Declaração", c("dbeIeTributo" + s));
        ui::TFormLines(*this, *tr.DividaAtiva)
            .Field("Código Dívida Ativa / N° Etiqueta", c("dbeDividaAtivaTributo" + s));
        // The panel is placed on each of the six pages, but the loop below fills it for Itaú and
        // Bradesco alone; on the others it has been hidden by CriaCamposTributo.
        pagina.Line().Put(*tr.CodigoPagamento);
        // Here cnab240 is compared too, so the controls land in the panel of the very page they
        // were created on: Bradesco's row matches as 237 with true.
        for (const CodigoPagamento& cp : CodigosPagamento)
            if (cp.banco == t.banco && cp.cnab240 == t.cnab240)
                ui::TFormLines(*this, *tr.CodigoPagamento)
                    .Field(C<ui::TLabel>(cp.rotulo), c(cp.edicao),
                           {&C<ui::TSpeedButton>(cp.busca), &C<ui::TDBText>(cp.descricao)});
        pagina.Line().Put(*tr.FGTS);
        ui::TFormLines(*this, *tr.FGTS)
            .Field("Identificador FGTS", c("dbeIdFgts" + s))
            .Field("Lacre Conectividade Social", c("dbeLacreFgts" + s))
            .Field("Dígito Lacre", c("dbeDigitoLacreFgts" + s));
        pagina.Line().Put(*tr.TipoServico);
        // The group shows its own caption, so it is placed with Put and gets no separate label,
        // like the taxpayer group above.
        ui::TFormLines(*this, *tr.TipoServico).Put(c("rgTipoServicoTributo" + s));
    }
}
