/*
 * Runs a modal search over a query its caller has prepared, and sorts grids by rewriting their
 * SQL. Open shows the dialog; FormShow and the search button reopen the query, with PoeParametro
 * binding the typed text when searching is on. On OK the chosen row is copied into Results before
 * the query closes, so GetResults still works afterwards. AlternaOrdemGrid uses none of the
 * dialog's state.
 */
#include "common/forms/C_PesquisaGlobal.h"

#include <memory>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal() {
    Label_Modo = &ui::CreateControl<ui::TLabel>(*this, "Label_Modo", Panel_Pesquisa);
    Label_Modo->SetCaption("Modo de Pesquisa:");
    Word_Search->SetText("%");
    RB_Conteudo = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Conteudo", Panel_Pesquisa);
    RB_Conteudo->SetCaption("Conteúdo");
    RB_Conteudo->SetHint("Considera o conteúdo do campo para executar a pesquisa");
    RB_Iniciado = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Iniciado", Panel_Pesquisa);
    RB_Iniciado->SetCaption("Iniciado por");
    RB_Iniciado->SetHint("Considera o início do campo para executar a pesquisa");
    RB_Finalizado = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Finalizado", Panel_Pesquisa);
    RB_Finalizado->SetCaption("Finalizado por");
    RB_Finalizado->SetHint("Considera o final do campo para executar a pesquisa");
    RB_Conteudo->SetChecked(true);
    B_Pesquisa = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Pesquisa", Panel_Pesquisa);
    B_Pesquisa->SetCaption("&Pesquisar");
    B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
    BotaoPesquisa = B_Pesquisa;
    Pesquisar2 = &PopupMenu2->AddItem(*this, "Pesquisar2", "&Localizar", ui::ShortCut(ui::VK_RETURN, 0));
    Pesquisar2->OnClick = [this](ui::TObject*) { PesquisaEFocaGrade(); };
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { AlternaOrdemGrid(*DBGrid1, c); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    if (F_PesquisaGlobal == this) F_PesquisaGlobal = nullptr;
}

// Typed " ana " becomes ANA, then %ANA% by default, ANA% for RB_Iniciado and %ANA for
// RB_Finalizado. An empty box gives %% or %. Since the text is upper-cased, the caller's condition
// has to compare upper-case data.
void TF_PesquisaGlobal::PoeParametro() {
    const std::string texto = rtl::UpperCase(rtl::Trim(Word_Search->Text()));
    std::string valor = "%" + texto + "%";
    if (RB_Iniciado->Checked()) valor = texto + "%";
    else if (RB_Finalizado->Checked()) valor = "%" + texto;
    db::TParam& p = Query->ParamByName("WordSearch");
    p.SetDataType(db::ftString);
    p.SetValue(rtl::Variant(valor));
}

void TF_PesquisaGlobal::FormShow(ui::TObject*) {
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->SetText("");
    Panel_Pesquisa->SetVisible(WordSearch);
    // The parameter is bound while the query is closed, and after the box was emptied, so the
    // first listing starts from the pattern for empty text.
    Query->Close();
    if (WordSearch) PoeParametro();
    Query->Open();
    if (WordSearch && Word_Search->CanFocus()) Word_Search->SetFocus();
}

void TF_PesquisaGlobal::B_PesquisaClick(ui::TObject*) {
    Query->Close();
    PoeParametro();
    Query->Open();
}

// The Fecha guard closes the query on every way out, exceptions included. ResultField counts from
// 1, so 2 reads Fields()[1]; a value out of range still fills Results but returns null.
rtl::Variant TF_PesquisaGlobal::Open() {
    Results.clear();
    rtl::Variant resultado = rtl::Variant::Null();
    struct Fecha {
        db::TQuery& q;
        ~Fecha() { q.Close(); }
    } fecha{*Query};
    SetModalResult(ui::mrNone);
    if (ShowModal() == ui::mrOk && Query->Active() && !Query->IsEmpty()) {
        for (int i = 0; i < Query->FieldCount(); ++i) Results.push_back(Query->Fields()[i].Value());
        if (ResultField >= 1 && ResultField <= Query->FieldCount()) resultado = Query->Fields()[ResultField - 1].Value();
    }
    return resultado;
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > static_cast<int>(Results.size())) return rtl::Variant::Null();
    return Results[index - 1];
}

namespace {

struct TParametroGuardado {
    std::string nome;
    db::TFieldType tipo;
    rtl::Variant valor;
};

std::vector<TParametroGuardado> GuardaParametros(db::TCustomQuery& q) {
    std::vector<TParametroGuardado> out;
    for (int i = 0; i < q.ParamCount(); ++i) out.push_back({q.Params()[i].Name(), q.Params()[i].DataType(), q.Params()[i].Value()});
    return out;
}

// Parameters are matched by name, and those the new statement lacks are skipped. The type goes in
// before the value, and ftUnknown is not imposed.
void DevolveParametros(db::TCustomQuery& q, const std::vector<TParametroGuardado>& guardados) {
    for (const TParametroGuardado& g : guardados) {
        if (db::TParam* p = q.Params().FindParam(g.nome)) {
            if (g.tipo != db::ftUnknown) p->SetDataType(g.tipo);
            p->SetValue(g.valor);
        }
    }
}

}  // namespace

void AlternaOrdemGrid(ui::TCustomDBGrid& Grid, ui::TColumn& Column) {
    auto* query = dynamic_cast<db::TCustomQuery*>(Grid.DataSet());
    if (!query) return;
    ui::TCursorScope cursor(ui::TCursor::crHourGlass);
    const std::string texto = query->SQL().Text();
    const std::vector<TParametroGuardado> parametros = GuardaParametros(*query);
    // This copy is just searched; the offsets are applied to texto, so lower-casing has to keep
    // positions unchanged.
    const std::string minusculo = rtl::LowerCase(texto);
    const size_t a = minusculo.find("where");
    const size_t b = minusculo.find("order by");
    // the text ends with its final line break, which neither part keeps
    size_t fim = texto.size();
    while (fim > 0 && (texto[fim - 1] == '\n' || texto[fim - 1] == '\r')) --fim;
    std::string condicao, ordem;
    if (a != std::string::npos) {
        // For "select * from t where x = 1 order by n", a is 16 and b is 28, so the condition is
        // the 7 characters from 21, " x = 1 ". The 5 and 8 are the lengths of the two keywords.
        const size_t inicio = std::min(a + 5, fim);
        const size_t ate = b != std::string::npos && b > a ? b : fim;
        condicao = texto.substr(inicio, ate > inicio ? ate - inicio : 0);
    }
    if (b != std::string::npos) ordem = texto.substr(std::min(b + 8, fim), fim > b + 8 ? fim - b - 8 : 0);
    // npos is the largest size_t, so min picks the keyword that comes first, or npos when neither
    // exists.
    const size_t cabeca = std::min(a, b);
    std::string novo = rtl::TrimRight(cabeca == std::string::npos ? texto : texto.substr(0, cabeca));
    if (!rtl::Trim(condicao).empty()) novo += " where " + rtl::Trim(condicao);
    const std::string campo = forms::QuoteName(Column.FieldName);
    // The match is exact, so an ordering written in another case or spacing does not count and
    // SufixoAsc is chosen.
    const std::string direcao = texto.find(" order by " + campo + forms::SufixoAsc) != std::string::npos
                                    ? forms::SufixoDesc
                                    : forms::SufixoAsc;
    if (rtl::Trim(ordem) != campo) novo += " order by " + campo + direcao;
    try {
        query->Close();
        query->SQL().SetText(novo);
        // Values go back after the text is set, since new SQL can rebuild the parameter list, and
        // before Open needs them.
        DevolveParametros(*query, parametros);
        query->Open();
    } catch (const rtl::Exception&) {
        ui::MessageDlg("Erro no filtro!", ui::TMsgDlgType::mtError, ui::mbOK);
        query->Close();
        query->SQL().SetText(texto);
        DevolveParametros(*query, parametros);
        query->Open();
        // Abort raises a silent exception, so the caller stops without a second message.
        rtl::Abort();
    }
}
