/*
 * Turns a criterion and a sort list edited in a dialog into a SELECT wrapped around SQL_MAINTABLE.
 * The caller sets SQL_MAINTABLE and CONDICAO_EXTRA, then calls Filtro, which copies the query's
 * parameters and columns and runs Confirma, at once or when OK is clicked. Operator buttons add
 * pieces in two forms, readable text for the memo and bound text for the query, with the values in
 * ParametersValues. SincronizaPecas falls back to the memo text once the two disagree. Confirma
 * screens the memo, probes the statement through Query1 and leaves the final text in
 * ResultCommand.
 */
#include "common/forms/C_FiltroGlobal.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "platform/db/engine/Tokenizer.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// Stem of the names NovoParametro gives to bound values: pFiltro1, pFiltro2 and so on.
const std::string PrefixoParametro = "pFiltro";

// typeid matches TStringField exactly, so a field of a class derived from it counts as text only
// when its data type is ftMemo.
bool EhTexto(const db::TField& f) { return typeid(f) == typeid(db::TStringField) || f.DataType() == db::ftMemo; }
bool EhData(const db::TField& f) { return f.DataType() == db::ftDateTime || f.DataType() == db::ftDate; }
bool EhNumero(const db::TField& f) {
    switch (f.DataType()) {
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint:
        case db::ftFloat:
        case db::ftCurrency: return true;
        default: return false;
    }
}

// Words a criterion may use besides the list's columns.
bool EhPalavraPermitida(const std::string& palavra) {
    // The comparison is case-sensitive, so the caller passes the word in upper case. SELECT is not
    // listed, so a subquery stops at that word.
    static const char* const palavras[] = {"AND", "OR", "NOT", "LIKE", "BETWEEN", "IN", "IS", "NULL", "ESCAPE", "SYSDATE"};
    return std::any_of(std::begin(palavras), std::end(palavras), [&](const char* p) { return palavra == p; });
}

// Plain functions of values; no server routine, nothing that reads a table.
bool EhFuncaoPermitida(const std::string& palavra) {
    // Also compared in upper case. FormataValor writes TO_DATE into the memo, so removing it here
    // would make Confirma refuse the date comparisons the buttons build.
    static const char* const funcoes[] = {"UPPER",  "LOWER",  "TRIM",      "LTRIM",     "RTRIM", "SUBSTR", "LENGTH",
                                          "INSTR",  "NVL",    "COALESCE",  "REPLACE",   "LPAD",  "RPAD",   "TO_DATE",
                                          "TO_CHAR", "TO_NUMBER", "TRUNC", "ROUND",     "ABS",   "FLOOR",  "CEIL",
                                          "MOD"};
    return std::any_of(std::begin(funcoes), std::end(funcoes), [&](const char* f) { return palavra == f; });
}

bool EhSimboloPermitido(const std::string& s) {
    static const char* const simbolos[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">=", "+", "-",
                                           "*", "/", "||", "(", ")", ",", "%"};
    return std::any_of(std::begin(simbolos), std::end(simbolos), [&](const char* x) { return s == x; });
}

bool EhColuna(const std::string& nome, const std::vector<std::string>& colunas) {
    return std::any_of(colunas.begin(), colunas.end(), [&](const std::string& c) { return rtl::SameText(c, nome); });
}

// A number as SQL writes it, whatever the user's decimal separator.
std::string NumeroSQL(double v) {
    // Fifteen significant digits without trailing zeros: 1234.50 gives 1234.5. The longest result
    // has 22 characters, so 32 bytes hold it.
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.15g", v);
    return texto;
}

}  // namespace

TF_FiltroGlobal::TF_FiltroGlobal() {
    SetCaption("Filtro");
    SetKeyPreview(true);
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this, 67, 25);
    Panel_ToolBar = f.Panel_ToolBar;
    ToolBar1 = f.ToolBar1;
    B_OK = &forms::AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
    B_Cancela = &forms::AddToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
    B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    TabCriterio = &ui::CreateControl<ui::TTabSheet>(*this, "TabCriterio", nullptr);
    TabCriterio->SetPageControl(PageControl1);
    TabCriterio->SetCaption("Critério de Seleção");
    TabClassificacao = &ui::CreateControl<ui::TTabSheet>(*this, "TabClassificacao", nullptr);
    TabClassificacao->SetPageControl(PageControl1);
    TabClassificacao->SetCaption("Classificação");

    ListFieldWhere = &ui::CreateControl<ui::TListBox>(*this, "ListFieldWhere", TabCriterio);
    ListFieldWhere->SetHint("Campos disponíveis");
    MemoWhere = &ui::CreateControl<ui::TMemo>(*this, "MemoWhere", TabCriterio);
    MemoWhere->SetHint("Critério");
    B_Limpar = &ui::CreateControl<ui::TButton>(*this, "B_Limpar", TabCriterio);
    B_Limpar->SetCaption("&Limpar");
    B_Limpar->OnClick = [this](ui::TObject* s) { B_LimparClick(s); };
    B_Restaurar = &ui::CreateControl<ui::TButton>(*this, "B_Restaurar", TabCriterio);
    B_Restaurar->SetCaption("&Restaurar");
    B_Restaurar->OnClick = [this](ui::TObject* s) { B_RestaurarClick(s); };
    GroupOperadores = &ui::CreateControl<ui::TGroupBox>(*this, "GroupOperadores", TabCriterio);
    GroupOperadores->SetCaption("Operadores");
    auto botao = [this](const std::string& name, const std::string& caption, const std::string& hint,
                        std::function<void()> action) {
        auto& b = ui::CreateControl<ui::TButton>(*this, name, GroupOperadores);
        b.SetCaption(caption);
        b.SetHint(hint);
        b.OnClick = [action](ui::TObject*) { action(); };
        return &b;
    };
    B_Igual = botao("B_Igual", "=", "Igual", [this] { Comparacao("=", "Valor igual a"); });
    B_Diferente = botao("B_Diferente", "<>", "Diferente", [this] { Comparacao("<>", "Diferente de"); });
    B_Menor = botao("B_Menor", "<", "Menor", [this] { Comparacao("<", "Menor que"); });
    B_Maior = botao("B_Maior", ">", "Maior", [this] { Comparacao(">", "Maior que"); });
    B_MenorIgual = botao("B_MenorIgual", "<=", "Menor ou Igual", [this] { Comparacao("<=", "Menor ou igual a"); });
    B_MaiorIgual = botao("B_MaiorIgual", ">=", "Maior ou Igual", [this] { Comparacao(">=", "Maior ou igual a"); });
    B_Iniciado = botao("B_Iniciado", "Iniciado por", "", [this] { Padrao("", "%", "Iniciado por"); });
    B_Contendo = botao("B_Contendo", "Contendo", "", [this] { Padrao("%", "%", "Contendo"); });
    B_Finalizado = botao("B_Finalizado", "Finalizado por", "", [this] { Padrao("%", "", "Finalizado por"); });
    B_Periodo = botao("B_Periodo", "Período", "", [this] { Periodo(); });
    B_E = botao("B_E", "E", "", [this] { Acrescenta(" AND "); });
    B_OU = botao("B_OU", "OU", "", [this] { Acrescenta(" OR "); });
    B_AbreParenteses = botao("B_AbreParenteses", "(", "Abre Parênteses", [this] { Acrescenta(" ( "); });
    B_FechaParenteses = botao("B_FechaParenteses", ")", "Fecha Parênteses", [this] { Acrescenta(" ) "); });

    ListFieldOrder = &ui::CreateControl<ui::TListBox>(*this, "ListFieldOrder", TabClassificacao);
    ListFieldOrder->SetHint("Campos disponíveis");
    // B_adiciona is still null here; the lambda reads it through this at the double click, after
    // the constructor has set it.
    ListFieldOrder->OnDblClick = [this](ui::TObject*) { B_adiciona->Click(); };
    ListFieldOrderSelect = &ui::CreateControl<ui::TListBox>(*this, "ListFieldOrderSelect", TabClassificacao);
    ListFieldOrderSelect->SetHint("Classificar por");
    ListFieldOrderSelect->OnDblClick = [this](ui::TObject*) { B_Remove->Click(); };
    B_adiciona = &ui::CreateControl<ui::TButton>(*this, "B_adiciona", TabClassificacao);
    B_adiciona->SetCaption("&Adiciona >>");
    B_adiciona->OnClick = [this](ui::TObject* s) { B_adicionaClick(s); };
    B_Remove = &ui::CreateControl<ui::TButton>(*this, "B_Remove", TabClassificacao);
    B_Remove->SetCaption("<< &Remove");
    B_Remove->OnClick = [this](ui::TObject* s) { B_RemoveClick(s); };
    ckDesc = &ui::CreateControl<ui::TCheckBox>(*this, "ckDesc", TabClassificacao);
    ckDesc->SetCaption("Decrescente");

    Query1 = std::make_unique<db::TQuery>("Query1");
    Query1->SetDatabaseName("Data_Base");
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

// Loads the dialog from MainTable and returns the query text to use. That text may hold :pFiltro
// names whose values the caller finds in ParametersValues. With Oculto the memo and sort list are
// applied as they stand, and the exception Confirma raises on a refused or failing criterion
// reaches the caller.
std::string TF_FiltroGlobal::Filtro(db::TCustomQuery& MainTable, bool Oculto) {
    MTable = &MainTable;
    ParametersValues.clear();
    // The first ParametersCount entries belong to the list's query; the buttons append after them,
    // and SincronizaPecas cuts back to this count.
    ParametersCount = MainTable.ParamCount();
    for (int i = 0; i < ParametersCount; ++i) {
        const db::TParam& p = MainTable.Params()[i];
        ParametersValues.push_back({p.Value(), p.Name(), p.DataType()});
    }
    ListFieldWhere->Items().Clear();
    ListFieldOrder->Items().Clear();
    for (const std::string& name : forms::FieldNames(MainTable)) {
        ListFieldWhere->Items().Add(name);
        // The sort selection survives between calls, so a column already chosen, plain or as "NOME
        // desc", is kept out of the available list.
        const rtl::TStringList& chosen = ListFieldOrderSelect->Items();
        if (chosen.IndexOf(name) < 0 && chosen.IndexOf(name + " desc") < 0) ListFieldOrder->Items().Add(name);
    }
    StrWhere = MemoWhere->Text();
    // Pieces do not outlive one call: a criterion left from the last time enters as plain text,
    // with the literals the memo shows instead of bound values.
    livre_ = StrWhere;
    pecas_.clear();
    if (Oculto) {
        Confirma();
        return ResultCommand;
    }
    // ResultCommand can hold a text whose probe failed, so it is returned only after OK.
    if (ShowModal() == ui::mrOk) return ResultCommand;
    return MainTable.SQL().Text();
}

std::string TF_FiltroGlobal::OrdemComoLista() const {
    std::string out;
    const rtl::TStringList& items = ListFieldOrderSelect->Items();
    for (int i = 0; i < items.Count(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

std::string TF_FiltroGlobal::FormataOrdem() const {
    std::string out;
    const rtl::TStringList& items = ListFieldOrderSelect->Items();
    for (int i = 0; i < items.Count(); ++i) {
        std::string item = items[i];
        // An item with a space is quoted whole, which turns NOME desc into "NOME desc"; the loop
        // below moves the quote.
        if (item.find(' ') != std::string::npos) item = "\"" + item + "\"";
        out += (i ? "," : "") + item;
    }
    // a descending item reads "NAME" desc: the quote goes before " desc"
    for (size_t at = 0;;) {
        const std::string lower = rtl::LowerCase(out);
        at = lower.find(" desc\"", at);
        if (at == std::string::npos) break;
        // The old and the new ending both have six characters: "NOME desc" becomes "NOME" desc,
        // and the search goes on right behind it.
        out = out.substr(0, at) + "\" desc" + out.substr(at + 6);
        at += 6;
    }
    return out;
}

// Splits the criterion into tokens, stops at the first one that breaks a rule and returns its
// message. In UPPER(NOME) = 'ABC', UPPER passes as a function because a parenthesis follows, NOME
// passes as a column, and depth goes to 1 and back to 0.
std::string TF_FiltroGlobal::CriterioRecusado(const std::string& criterio, const std::vector<std::string>& colunas) {
    std::vector<db::Token> tokens;
    try {
        tokens = db::Tokenize(criterio);
    } catch (const rtl::EDatabaseError&) {
        return "O critério tem um texto ou um nome sem a aspa final.";
    }
    std::vector<const db::Token*> sig;
    for (const db::Token& t : tokens) {
        if (t.kind == db::TokenKind::Comment) return "O critério não pode conter comentários.";
        if (t.IsSignificant()) sig.push_back(&t);
    }
    int depth = 0;
    for (size_t i = 0; i < sig.size(); ++i) {
        const db::Token& t = *sig[i];
        const bool abreParentese = i + 1 < sig.size() && sig[i + 1]->Is("(");
        switch (t.kind) {
        case db::TokenKind::String:
        case db::TokenKind::Number: break;
        case db::TokenKind::Param: return "O critério não pode conter parâmetros (:" + t.text + ").";
        case db::TokenKind::QuotedName: {
            if (t.text[0] != '"') return "O critério só aceita nomes de coluna entre aspas duplas: " + t.text + ".";
            // Strips the outer quotes and undoes a doubled one, so "A""B" is looked up as A"B.
            const std::string nome = rtl::StringReplace(t.text.substr(1, t.text.size() - 2), "\"\"", "\"");
            if (!EhColuna(nome, colunas) || abreParentese)
                return "O critério cita " + t.text + ", que não é uma coluna da lista.";
            break;
        }
        case db::TokenKind::Word: {
            const std::string palavra = db::UpperAscii(t.text);
            // The next token decides: before a parenthesis a word must be an allowed function,
            // elsewhere a column. The keywords pass in both places, as in IN (1, 2).
            if (EhPalavraPermitida(palavra) || (abreParentese ? EhFuncaoPermitida(palavra) : EhColuna(t.text, colunas)))
                break;
            return "O critério usa \"" + t.text + "\", que não é uma coluna da lista, um operador ou uma função permitida.";
        }
        case db::TokenKind::Symbol:
            if (t.Is(";")) return "O critério não pode encerrar o comando (;).";
            if (!EhSimboloPermitido(t.text)) return "O critério não pode conter \"" + t.text + "\".";
            if (t.Is("(")) ++depth;
            // The running depth matters, not just the final count: A = 1 ) OR ( B = 2 ends
            // balanced but falls to -1 at its first parenthesis, which would close the group
            // Confirma puts around the criterion.
            if (t.Is(")") && --depth < 0) return "O critério fecha um parêntese que não abriu.";
            break;
        default: break;
        }
    }
    if (depth != 0) return "O critério abre um parêntese que não fecha.";
    return {};
}

// Builds the probe and the final text and returns normally only when the screening and the
// database both accept them. Otherwise it shows a message and calls Abort, whose exception skips
// SetModalResult in B_OKClick, so the dialog stays open.
void TF_FiltroGlobal::Confirma() {
    const std::string memo = MemoWhere->Text();
    // The pieces the buttons added run with their values bound, as long as
    // the memo still shows exactly them; a memo edited by hand runs as written.
    SincronizaPecas();
    // m is the criterion as the query runs it, with names such as :pFiltro1; memo holds the same
    // criterion with literals.
    std::string m = livre_;
    for (const TPeca& p : pecas_) m += p.ligado;
    const std::string c = CONDICAO_EXTRA;
    const bool temM = !rtl::Trim(m).empty(), temC = !rtl::Trim(c).empty();
    // Each part gets its own parentheses so that an OR stays inside it: A = 1 OR B = 2 with the
    // extra condition C = 3 gives (A = 1 OR B = 2) AND (C = 3). The "and 1 = 0" of the probe
    // relies on this too.
    std::string condicao;
    if (temM && temC) condicao = "(" + m + ") AND (" + c + ")";
    else if (temM) condicao = "(" + m + ")";
    else if (temC) condicao = "(" + c + ")";
    condicao = rtl::Trim(condicao);
    const std::string ordem = ListFieldOrderSelect->Items().Count() > 0 ? FormataOrdem() : std::string();
    const std::string head = "SELECT * FROM ( " + SQL_MAINTABLE + ") X";
    const std::string mensagem = "Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r";

    // the user's criterion runs only as a condition of the list's own query
    if (temM) {
        std::vector<std::string> colunas;
        for (int i = 0; i < ListFieldWhere->Items().Count(); ++i) colunas.push_back(ListFieldWhere->Items()[i]);
        // The memo text is screened rather than m, because m can hold parameters, which
        // CriterioRecusado refuses. CONDICAO_EXTRA does not go through the screening.
        const std::string recusa = CriterioRecusado(memo, colunas);
        if (!recusa.empty()) {
            ui::MessageDlg(mensagem + recusa, ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
    // The false condition lets the database check names and syntax without returning rows. The
    // probe and ResultCommand must be built alike, or a successful probe says nothing about the
    // text handed back.
    std::string teste = condicao.empty() ? head + " where 1 = 0" : head + " where " + condicao + " and 1 = 0";
    if (!ordem.empty()) teste += forms::MarcadorOrderBy + " order by " + ordem;
    ResultCommand = head;
    if (!condicao.empty()) ResultCommand += " where " + condicao;
    if (!ordem.empty()) ResultCommand += forms::MarcadorOrderBy + " order by " + ordem;

    try {
        Query1->Close();
        Query1->SQL().SetText(teste);
        for (const TParametroFiltro& p : ParametersValues) {
            // A name the probe does not contain is skipped, for example a pFiltro parameter the
            // list's query still carries from an earlier filter.
            if (db::TParam* param = Query1->Params().FindParam(p.Nome)) {
                param->SetValue(p.Valor);
                if (p.Tipo != db::ftUnknown) param->SetDataType(p.Tipo);
            }
        }
        Query1->Open();
        Query1->Close();
    } catch (const rtl::Exception& e) {
        Query1->Close();
        ui::MessageDlg(mensagem + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
}

void TF_FiltroGlobal::B_OKClick(ui::TObject*) {
    Confirma();
    SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }

// The pieces stay until SincronizaPecas notices the emptied memo, at the next operator button or
// at OK.
void TF_FiltroGlobal::B_LimparClick(ui::TObject*) { MemoWhere->Clear(); }

void TF_FiltroGlobal::B_RestaurarClick(ui::TObject*) { MemoWhere->SetText(StrWhere); }

void TF_FiltroGlobal::B_adicionaClick(ui::TObject*) {
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0) return;
    const std::string item = ListFieldOrder->Items()[i];
    // The direction is part of the item's text; FormataOrdem and B_RemoveClick look for this
    // suffix.
    ListFieldOrderSelect->Items().Add(ckDesc->Checked() ? item + " desc" : item);
    ListFieldOrder->Items().Delete(i);
}

void TF_FiltroGlobal::B_RemoveClick(ui::TObject*) {
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0) return;
    std::string item = ListFieldOrderSelect->Items()[i];
    // Cuts the five characters of the suffix, so NOME desc returns as NOME and can be chosen again
    // in either direction.
    if (item.size() >= 5 && rtl::SameText(item.substr(item.size() - 5), " desc")) item.resize(item.size() - 5);
    ListFieldOrder->Items().Add(item);
    ListFieldOrderSelect->Items().Delete(i);
}

void TF_FiltroGlobal::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, true); }

std::string TF_FiltroGlobal::CampoSelecionado() const {
    const int i = ListFieldWhere->ItemIndex();
    return i < 0 ? std::string() : ListFieldWhere->Items()[i];
}

std::string TF_FiltroGlobal::TextoLegivel() const {
    std::string texto = livre_;
    for (const TPeca& p : pecas_) texto += p.legivel;
    return texto;
}

// Compares the memo with the text the pieces would show. After a hand edit the whole memo becomes
// livre_ and runs with its literals: a 5 changed to 50 no longer goes through :pFiltro1. Pieces
// added later follow that text and are bound again.
void TF_FiltroGlobal::SincronizaPecas() {
    if (MemoWhere->Text() == TextoLegivel()) return;
    livre_ = MemoWhere->Text();
    pecas_.clear();
    // Keeps the parameters of the list's query, which come first, and drops those of the buttons.
    ParametersValues.resize(static_cast<size_t>(ParametersCount));
}

void TF_FiltroGlobal::Acrescenta(const std::string& legivel, const std::string& ligado) {
    SincronizaPecas();
    pecas_.push_back({legivel, ligado});
    MemoWhere->SetText(MemoWhere->Text() + legivel);
}

// The literal has to mean the same as the value NovoParametro binds, since it is what runs after a
// hand edit or in a later call. A date or number that does not parse falls through to quoted text.
std::string TF_FiltroGlobal::FormataValor(const std::string& campo, const std::string& valor) const {
    const db::TField* field = MTable ? MTable->FindField(campo) : nullptr;
    if (field && !EhTexto(*field)) {
        rtl::TDateTime d = 0;
        if (EhData(*field) && rtl::TryStrToDate(valor, d))
            return "TO_DATE(" + db::QuoteString(rtl::FormatDateTime("dd/mm/yyyy", d)) + ", 'DD-MM-YYYY')";
        double v = 0;
        if (EhNumero(*field) && rtl::TryStrToFloat(valor, v)) return NumeroSQL(v);
    }
    return db::QuoteString(valor);
}

std::string TF_FiltroGlobal::NovoParametro(const std::string& campo, const std::string& valor, bool comoTexto) {
    // Numbering continues after the highest suffix in use, including names the list's query
    // already carries: pFiltro1 and pFiltro3 lead to pFiltro4.
    int n = 0;
    for (const TParametroFiltro& p : ParametersValues) {
        if (p.Nome.size() > PrefixoParametro.size() && rtl::SameText(p.Nome.substr(0, PrefixoParametro.size()), PrefixoParametro)) {
            double k = 0;
            if (rtl::TryStrToFloat(p.Nome.substr(PrefixoParametro.size()), k) && k > n) n = static_cast<int>(k);
        }
    }
    TParametroFiltro p;
    p.Nome = PrefixoParametro + std::to_string(n + 1);
    p.Tipo = db::ftString;
    p.Valor = rtl::Variant(valor);
    const db::TField* field = MTable ? MTable->FindField(campo) : nullptr;
    if (!comoTexto && field && !EhTexto(*field)) {
        if (EhData(*field)) {
            rtl::TDateTime d = 0;
            // Returning before push_back leaves ParametersValues unchanged, so a caller that gets
            // an empty name has nothing to undo for it.
            if (!rtl::TryStrToDate(valor, d)) {
                ui::MessageDlg("Data Inválida!\n\rEstilo válido : DD/MM/AAAA", ui::TMsgDlgType::mtError, ui::mbOK);
                return {};
            }
            p.Tipo = db::ftDateTime;
            p.Valor = rtl::Variant::FromDate(d);
        } else if (EhNumero(*field)) {
            // A number that does not parse stays a string parameter, matching the quoted text
            // FormataValor shows.
            double v = 0;
            if (rtl::TryStrToFloat(valor, v)) {
                p.Tipo = db::ftFloat;
                p.Valor = rtl::Variant(v);
            }
        }
    }
    ParametersValues.push_back(p);
    return ":" + p.Nome;
}

void TF_FiltroGlobal::Comparacao(const std::string& operador, const std::string& titulo) {
    std::string valor;
    const bool ok = ui::InputQuery(titulo, "", valor);
    const std::string campo = CampoSelecionado();
    if (campo.empty()) {
        ui::MessageDlg("Selecione um campo disponível!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    if (!ok || valor.empty()) return;
    // This comes before NovoParametro: if Acrescenta were the first to notice a hand edit, its
    // synchronisation would drop the parameter just added.
    SincronizaPecas();
    const std::string parametro = NovoParametro(campo, valor, false);
    if (parametro.empty()) return;
    const std::string antes = " " + forms::QuoteName(campo) + " " + operador + " ";
    // With 5 typed for a numeric field and the equals button, the memo text ends in = 5 and the
    // query text in = :pFiltro1.
    Acrescenta(antes + FormataValor(campo, valor), antes + parametro);
}

void TF_FiltroGlobal::Padrao(const std::string& antes, const std::string& depois, const std::string& titulo) {
    const std::string campo = CampoSelecionado();
    if (campo.empty()) throw rtl::Exception("Nenhum campo foi selecionado !");
    std::string valor;
    if (!ui::InputQuery(titulo, "", valor) || valor.empty()) return;
    SincronizaPecas();
    // The wildcards go on after trimming, so " abc " under Contendo becomes %abc%. The pattern is
    // then bound as text even for a date or number field.
    const std::string padrao = antes + rtl::Trim(valor) + depois;
    const std::string parametro = NovoParametro(campo, padrao, true);
    const std::string inicio = " " + forms::QuoteName(campo) + " like ";
    Acrescenta(inicio + db::QuoteString(padrao), inicio + parametro);
}

void TF_FiltroGlobal::Periodo() {
    const std::string campo = CampoSelecionado();
    if (campo.empty()) {
        ui::MessageDlg("Selecione um campo disponível!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    std::string inicial, final;
    SincronizaPecas();
    ui::InputQuery("Valor Inicial", "", inicial);
    const std::string p1 = NovoParametro(campo, inicial, false);
    if (p1.empty()) return;
    ui::InputQuery("Valor Final", "", final);
    const std::string p2 = NovoParametro(campo, final, false);
    if (p2.empty()) {
        // The start value is the last entry, as the failed call added none, and no piece will name
        // it, so it is taken out again.
        ParametersValues.pop_back();
        return;
    }
    const std::string inicio = " " + forms::QuoteName(campo) + " BETWEEN ";
    Acrescenta(inicio + FormataValor(campo, inicial) + " AND " + FormataValor(campo, final),
               inicio + p1 + " AND " + p2);
}
