/*
 * Gives list windows their toolbar, rights, filter, title-click sort, single-row refresh and
 * printing. FormShow saves the filter query's text before the list opens, and both Filtra and
 * AtualizaValueFields build on that saved text. A title click instead rewrites the query's current
 * text from the ORDER BY marker on, and remembers the field for the next filter dialog. The
 * handlers for new, change and delete are empty here.
 */
#include "common/forms/C_EntryGrid2.h"

#include <memory>

#include "common/forms/C_FiltroGlobal.h"
#include "common/forms/U_Listagem.h"
#include "common/forms/U_Listagem5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The title-click rewrite of the list bases: cut at the ORDER BY marker (or
// wrap a text that has none), then the marker and one ORDER BY line.
void OrdenaLista(db::TCustomQuery& query, const std::string& fieldName, bool alterna) {
    ui::TCursorScope cursor(ui::TCursor::crHourGlass);
    const std::string campo = forms::QuoteName(fieldName);
    const std::string texto = query.SQL().Text();
    std::string direcao;
    // The text itself tells the last direction, so no state is kept. The first click finds no
    // ascending line for the field and sorts ascending, the second finds it and turns to
    // descending, the third sorts ascending again. Without alterna no suffix is added, which SQL
    // takes as ascending.
    if (alterna)
        direcao = texto.find("ORDER BY " + campo + forms::SufixoAsc) != std::string::npos ? forms::SufixoDesc
                                                                                        : forms::SufixoAsc;
    const size_t marca = texto.find(forms::MarcadorOrderBy);
    // A text without the marker, such as SELECT * FROM T, becomes SELECT * FROM (SELECT * FROM T)
    // X. The marker added below makes the next click cut there, so the wrapping happens once and
    // the old order is dropped.
    std::string novo = marca != std::string::npos ? texto.substr(0, marca) : "SELECT * FROM (" + texto + ") X";
    if (!novo.empty() && novo.back() != '\n') novo += "\n";
    novo += forms::MarcadorOrderBy + "\nORDER BY " + campo + direcao;
    query.SQL().SetText(novo);
    query.Open();
}

void LembraOrdem(db::TDataSet* dataSet, ui::TCustomForm* form, const std::string& fieldName) {
    // Remembers the field, without its direction, only when the sorted query is the list's filter
    // query. Sorting another grid of the same form leaves the filter's order alone.
    auto* lista = dynamic_cast<TF_EntryGrid2*>(form);
    if (lista && lista->MainTableFiltro && dataSet == lista->MainTableFiltro)
        lista->ULTIMO_ORDER_BY_Filtro = forms::QuoteName(fieldName);
}

}  // namespace

TF_EntryGrid2::TF_EntryGrid2() {
    SetCaption("F_EntryGrid2");
    SetKeyPreview(true);
    // Calls the base's assignment by name to fill only the toolbar part of this object. It must
    // come before the buttons, which are added to ToolBar1.
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this, 67, 26));
    B_Novo = &forms::AddToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = &forms::AddToolButton(*this, *ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = &forms::AddToolButton(*this, *ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
    ToolButton5 = &forms::AddDivider(*this, *ToolBar1, "ToolButton5");
    B_Filtro = &forms::AddToolButton(*this, *ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = &forms::AddToolButton(*this, *ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    // Nothing in this class enables it, so a list that prints has to do so.
    B_Print->SetEnabled(false);
    ToolButton6 = &forms::AddDivider(*this, *ToolBar1, "ToolButton6");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::TObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::TObject* s) { B_ExcluiClick(s); };
    B_Filtro->OnClick = [this](ui::TObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](ui::TObject* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };

    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Novo1 = &forms::AddClickItem(*this, *PopupMenu1, "Novo1", "&Novo", ui::ShortCut(ui::VK_INSERT, 0), B_Novo);
    Altera1 = &forms::AddClickItem(*this, *PopupMenu1, "Altera1", "&Altera", ui::ShortCut(ui::VK_RETURN, ui::ssAlt),
                                   B_Altera);
    Exclui1 = &forms::AddClickItem(*this, *PopupMenu1, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl),
                                   B_Exclui);
    Filtro1 = &forms::AddClickItem(*this, *PopupMenu1, "Filtro1", "&Filtro", ui::ShortCut('F', ui::ssCtrl), B_Filtro);
    Imprime1 = &forms::AddClickItem(*this, *PopupMenu1, "Imprime1", "&Imprime", ui::ShortCut('P', ui::ssCtrl), B_Print);
    Sair1 = &forms::AddClickItem(*this, *PopupMenu1, "Sair1", "&Sair", ui::ShortCut(ui::VK_F4, ui::ssAlt), B_Sair);
    Permisses1 = &PopupMenu1->AddItem(*this, "Permisses1", "Permissões");
    SetPopupMenu(PopupMenu1);

    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_EntryGrid2::FormCreate(ui::TObject*) { LogAuditoriaAtivo = true; }

void TF_EntryGrid2::FormShow(ui::TObject*) {
    // A list that names no filter query of its own filters its main query.
    if (!MainTableFiltro && MainTable) SetMaintableFiltro(*MainTable);
    // Must be read before any filter or title click changes the text, as it is the starting point
    // for later filters.
    if (MainTableFiltro) SQL_INICIAL_Filtro = MainTableFiltro->SQL().Text();
    // Holds this form's name while it is in use; FormDestroy empties it.
    FormAtual = Name();
    ui::Application().ProcessMessages();
    const forms::TRights r = forms::ReadRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
    B_Novo->SetEnabled(!NO_Insert);
    // Without the update right the button stays usable and only its caption changes, so the row
    // can still be opened for viewing. The handler behind it has to respect NO_Update.
    B_Altera->SetCaption(NO_Update ? "&Visualiza" : "&Altera");
    B_Exclui->SetEnabled(!NO_Delete);
    // The menu entries follow their buttons, otherwise a shortcut such as Insert would remain
    // available without the right.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    if (MainTable) MainTable->Open();
}

void TF_EntryGrid2::FormDestroy(ui::TObject*) {
    if (MainTable) MainTable->Close();
    FormAtual.clear();
}

// Makes Enter move to the next control as Tab does. KeyPreview brings the key here first, and
// setting it to zero keeps it from the focused control.
void TF_EntryGrid2::FormKeyPress(ui::TObject*, char32_t& Key) {
    if (Key != U'\r') return;
    Key = 0;
    if (ActiveControl()) SelectNext(ActiveControl(), true, true);
}

void TF_EntryGrid2::B_NovoClick(ui::TObject*) {}

void TF_EntryGrid2::B_AlteraClick(ui::TObject*) {}

void TF_EntryGrid2::B_ExcluiClick(ui::TObject*) {}

void TF_EntryGrid2::B_SairClick(ui::TObject*) { Close(); }

// Passes on the condition last set by AplicaFiltro, so a filter chosen by the user does not drop
// it.
void TF_EntryGrid2::B_FiltroClick(ui::TObject*) { Filtra(false, ULTIMA_CONDICAO_EXTRA); }

void TF_EntryGrid2::AplicaFiltro(const std::string& Condicao) { Filtra(true, Condicao); }

// Common path of the filter button and AplicaFiltro, which differ in Oculto and in the condition.
// It gives the dialog the saved text, criterion and order, takes the results out, and then reopens
// the query with the new SQL and parameters.
void TF_EntryGrid2::Filtra(bool Oculto, const std::string& Condicao) {
    if (!MainTableFiltro) return;
    const std::string antigo = MainTableFiltro->SQL().Text();
    std::string novo, criterio, ordem;
    std::vector<TParametroFiltro> parametros;
    {
        // Lives only in this block: what is needed later is copied out, and the dialog is gone
        // before the query is touched.
        auto dialogo = ui::MakeOwned<TF_FiltroGlobal>("F_FiltroGlobal");
        dialogo->SQL_MAINTABLE = SQL_INICIAL_Filtro;
        dialogo->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
        dialogo->CONDICAO_EXTRA = Condicao;
        dialogo->ListFieldOrderSelect->Items().SetCommaText(ULTIMO_ORDER_BY_Filtro);
        novo = dialogo->Filtro(*MainTableFiltro, Oculto);
        parametros = dialogo->ParametersValues;
        criterio = dialogo->MemoWhere->Text();
        ordem = dialogo->OrdemComoLista();
    }
    if (rtl::SameText(novo, antigo)) return;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    // Only AplicaFiltro brings a new condition; the button merely hands back the stored one.
    if (Oculto) ULTIMA_CONDICAO_EXTRA = Condicao;
    ui::TCursorScope cursor(ui::TCursor::crHourGlass);
    MainTableFiltro->Close();
    MainTableFiltro->SQL().SetText(novo);
    // Values go in after the new text, which defines the parameters, and before Open. A name
    // absent from the text is skipped, and a known type is set ahead of its value.
    for (const TParametroFiltro& p : parametros) {
        if (db::TParam* param = MainTableFiltro->Params().FindParam(p.Nome)) {
            if (p.Tipo != db::ftUnknown) param->SetDataType(p.Tipo);
            param->SetValue(p.Valor);
        }
    }
    MainTableFiltro->Open();
}

void TF_EntryGrid2::OnCliqueTitulo(ui::TColumn& Column) {
    db::TField* field = Column.Field();
    if (!field) return;
    auto* query = dynamic_cast<db::TCustomQuery*>(field->DataSet());
    if (!query) return;
    OrdenaLista(*query, field->FieldName(), true);
    LembraOrdem(query, this, field->FieldName());
}

// Lets forms that are not entry lists use the same sort, always ascending. An entry list is found
// through the grid's parent form, so that its remembered order is updated as well.
void OrdenaPorColuna(ui::TCustomDBGrid& Grid, ui::TColumn& Column) {
    db::TField* field = Column.Field();
    if (!field) return;
    auto* query = dynamic_cast<db::TCustomQuery*>(field->DataSet());
    if (!query) return;
    OrdenaLista(*query, field->FieldName(), false);
    LembraOrdem(query, Grid.ParentForm(), field->FieldName());
}

// Brings the current row up to date without reopening the list: it selects that row again by its
// key, copies the values into MainTable by position, and posts them with a harmless update
// statement. pChaveUnica is a column name and goes into the SQL text as it stands, so it must come
// from code and name a column of the initial select.
void TF_EntryGrid2::AtualizaValueFields(const std::string& pChaveUnica) {
    if (!MainTable) return;
    auto q = std::make_unique<db::TQuery>("Q_AtualizaValueFields");
    q->SetDatabaseName("Data_Base");
    // Groups both lines into one change, so that the text is handled complete rather than half
    // built.
    q->SQL().BeginUpdate();
    q->SQL().Add("SELECT * FROM ( " + SQL_INICIAL_Filtro + " )");
    q->SQL().Add(" WHERE " + pChaveUnica + " = :pChaveUnica");
    q->SQL().EndUpdate();
    // The parameters of the inner select come first and the key last. With :A and :B inside,
    // positions 0 and 1 take their values from MainTable and position 2 takes the key of the
    // current row.
    for (int i = 0; i < q->ParamCount(); ++i) {
        db::TParam& p = q->Params()[i];
        if (rtl::SameText(p.Name(), "pChaveUnica")) {
            p.AssignField(MainTable->FieldByName(pChaveUnica));
            continue;
        }
        const db::TParam* origem = MainTable->Params().FindParam(p.Name());
        // Falls back on the same position when MainTable has no parameter of that name.
        if (!origem && i < MainTable->ParamCount()) origem = &MainTable->Params()[i];
        if (origem) {
            if (origem->DataType() != db::ftUnknown) p.SetDataType(origem->DataType());
            p.SetValue(origem->Value());
        }
    }
    q->Open();
    // No row came back for this key, so the grid's row stays as it was.
    if (q->IsEmpty()) return;

    // For one apply the row's modify statement changes no business data, so
    // the grid shows the database's values and nothing is written back.
    db::TUpdateSQL proprio;
    // Null means that MainTable had no update object and borrows proprio. As proprio dies with
    // this method, it has to be detached on both ways out.
    db::TUpdateSQL* objeto = MainTable->UpdateObject();
    if (!objeto) MainTable->SetUpdateObject(&proprio);
    db::TUpdateSQL& atual = *MainTable->UpdateObject();
    // A copy, not a reference, because the next line overwrites the original.
    const rtl::TStringList salvo = atual.ModifySQL();
    atual.ModifySQL().SetText("UPDATE DUAL SET DUMMY = DUMMY");
    try {
        MainTable->Edit();
        // Both queries come from the same select, so equal positions mean equal columns; the
        // smaller count guards against extra fields on either side. Calculated fields are skipped
        // because their values are not stored.
        const int n = std::min(MainTable->FieldCount(), q->FieldCount());
        for (int i = 0; i < n; ++i) {
            db::TField& destino = MainTable->Fields()[i];
            if (destino.Calculated()) continue;
            destino.SetValue(q->Fields()[i].Value());
        }
        MainTable->Post();
        // With cached updates Post only queues the change. Applying runs the harmless statement,
        // and CommitUpdates clears the queue so that a later save does not send this row.
        if (MainTable->CachedUpdates()) {
            MainTable->ApplyUpdates();
            MainTable->CommitUpdates();
        }
    } catch (...) {
        // A failure before Post completes leaves the row in edit state; cancelling gives it its
        // old values back. The statement and the update object are restored before the exception
        // goes on.
        if (MainTable->State() == db::dsEdit) MainTable->Cancel();
        atual.ModifySQL() = salvo;
        if (!objeto) MainTable->SetUpdateObject(nullptr);
        throw;
    }
    atual.ModifySQL() = salvo;
    if (!objeto) MainTable->SetUpdateObject(nullptr);
}

// Prints the first grid that is set, in the order Grid, cxGridTV, cxGridBandTV, and does nothing
// when none is. The title joins a fixed word and the window's caption, so "Clientes" gives
// "Listagem Clientes".
void TF_EntryGrid2::B_PrintClick(ui::TObject*) {
    auto titulo = "Listagem " + Caption();
    if (Grid) {
        TF_Listagem listagem;
        listagem.CriaRelatorio(*Grid);
        listagem.QRLabel1->Caption = titulo;
        listagem.Preview();
    } else if (cxGridTV || cxGridBandTV) {
        TF_Listagem5 listagem;
        if (cxGridTV) listagem.CriaRelatorio(*cxGridTV);
        else listagem.CriaRelatorio(*cxGridBandTV);
        listagem.QRLabel1->Caption = titulo;
        listagem.Preview();
    }
}
