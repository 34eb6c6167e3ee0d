/*
 * Runs a modal search over a wrapped SELECT, keeping ROWID out of the grid and, when searching,
 * out of the field list. Open prepares the text and the controls, then stays in ShowModal while
 * the handlers work on the same query. Tag carries the search mode from Open to FormShow, and
 * parametros_ carries the caller's values to the BeforeOpen hook.
 */
#include "common/forms/C_PesquisaGlobal5.h"

#include "platform/rtl/Strings.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5()
    : forms::TSearchDialogFields({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}, "Localizar") {
    CriaLocalizar();
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { DBGrid1TitleClick(c); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    // Binding in the event covers each opening of Query, whichever method causes it. Names the
    // statement does not have are skipped.
    Query->BeforeOpen = [this](db::TDataSet&) {
        for (const auto& [nome, valor] : parametros_)
            if (db::TParam* p = Query->Params().FindParam(nome)) p->SetValue(valor);
    };
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    if (F_PesquisaGlobal5 == this) F_PesquisaGlobal5 = nullptr;
}

void TF_PesquisaGlobal5::EscondeRowid() { forms::MostraSemRowid(*DBGrid1, *Query); }

rtl::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const std::string& OrderField) {
    struct Fecha {
        db::TQuery& q;
        ~Fecha() { q.Close(); }
    } fecha{*Query};
    std::string texto = "SELECT * FROM (\n" + SQL + "\n)\n" + forms::MarcadorWhere + "\n" + forms::MarcadorOrderBy;
    if (!rtl::Trim(OrderField).empty()) texto += "\nORDER BY " + forms::QuoteName(rtl::Trim(OrderField));
    const bool busca = Style == pgWordSearch;
    Prepara(texto, ResultField_, DefaultField, DefaultOperator, busca);
    EscondeRowid();
    B_Localiza->SetVisible(busca);
    SetTag(busca ? 1 : 0);
    if (busca) {
        const int rowid = ComboBox1->Items().IndexOf("ROWID");
        if (rowid >= 0) {
            // Deleting ROWID shifts the positions after it, so the choice is restored by its text.
            const std::string escolhido = ComboBox1->Text();
            ComboBox1->Items().Delete(rowid);
            ComboBox1->SetItemIndex(ComboBox1->Items().IndexOf(escolhido));
        }
    }
    Word_SearchChange(Word_Search);
    SetModalResult(ui::mrNone);
    return Resultado(ShowModal());
}

rtl::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, const TParametros& Parametros, int ResultField_,
                                      int DefaultField, int DefaultOperator, pgStyle Style,
                                      const std::string& OrderField) {
    // The guard empties parametros_ even after an exception, so a later Open without parameters
    // binds no old values. It runs after ShowModal has returned, so searches inside the dialog
    // still see them.
    struct Limpa {
        TParametros& p;
        ~Limpa() { p.clear(); }
    } limpa{parametros_};
    parametros_ = Parametros;
    return Open(SQL, ResultField_, DefaultField, DefaultOperator, Style, OrderField);
}

void TF_PesquisaGlobal5::FormShow(ui::TObject*) {
    if (Tag() == 1) {
        if (Word_Search->CanFocus()) {
            Word_Search->SetFocus();
            Word_Search->SelectAll();
        }
    } else if (DBGrid1->CanFocus()) {
        DBGrid1->SetFocus();
    }
}

void TF_PesquisaGlobal5::B_PesquisaClick(ui::TObject*) {
    {
        ui::TCursorScope cursor(ui::TCursor::crHourGlass);
        PoeCondicao();
        Query->Open();
        EscondeRowid();
    }
    // A lone row is accepted as if the user had pressed OK; several rows leave the dialog open on
    // the first, and none leaves it open for another try. The inner block has already restored the
    // cursor by then.
    if (Query->RecordCount() == 1) B_OK->Click();
    else if (Query->RecordCount() > 1) Query->First();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::TColumn& Column) {
    forms::SortAscendingAtMarker(*Query, Column.FieldName);
    EscondeRowid();
}
