/*
 * Builds and runs a list window: toolbar, popup menu, main query, filter, printing and sorting by
 * column title. Showing the window reads the user's rights and then opens MainTable; from there
 * its open, post and delete events call Ativa_Desativa_Botoes, which fits the buttons and menu
 * items to the rows and rights. The filter works on a copy of the criteria rows and keeps it only
 * when confirmed. Sorting rewrites the tail of the query's SQL, found through marker lines, and
 * opens the query again.
 */
#include "salesplug/C_EntryGrid5.h"

#include "common/forms/FormHelpers.h"
#include "common/forms/U_Listagem5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Keys.h"
#include "salesplug/C_FiltroGlobal2.h"

namespace {

// The list bases' sort: cut at the ORDER BY marker, make sure a WHERE
// marker exists, then the marker and one ORDER BY line.
void OrdenaLista(db::TCustomQuery& query, const std::string& linhaOrdem) {
    ui::TCursorScope ampulheta(ui::TCursor::crHourGlass);
    db::TSQLStrings& sql = query.SQL();
    sql.BeginUpdate();
    const int k = forms::LastLineWith(sql, forms::MarcadorOrderBy);
    if (k > 0)
        while (sql.Count() > k) sql.Delete(k);
    // Checked after the cut, which would also remove a WHERE marker standing below the ORDER BY
    // one.
    if (forms::LastLineWith(sql, forms::MarcadorWhere) < 0) sql.Add(forms::MarcadorWhere);
    sql.Add(forms::MarcadorOrderBy);
    sql.Add(linhaOrdem);
    sql.EndUpdate();
    query.Open();
}

}  // namespace

TF_EntryGrid5::TF_EntryGrid5() {
    SetCaption("EntryGrid5");
    siLang_F_EntryGrid5 = &ui::Create<ui::TsiLang>(*this, "siLang_F_EntryGrid5");
    siLang_F_EntryGrid5->AddString("IDS_0", "Listagem ", "Listado", "Report");
    SetKeyPreview(true);
    MainTable = std::make_unique<db::TQuery>("MainTable");
    MainTable->SetDatabaseName("Data_Base");
    MainTable->SetCachedUpdates(true);
    UPD_MainTable = std::make_unique<db::TUpdateSQL>("UPD_MainTable");
    MainTable->SetUpdateObject(UPD_MainTable.get());
    DS_MainTable = std::make_unique<db::TDataSource>(MainTable.get());
    // One handler serves all three events. It uses the buttons and menu items created further
    // down, so MainTable must not be opened before the constructor has made them.
    auto refresca = [this](db::TDataSet&) { Ativa_Desativa_Botoes(); };
    MainTable->AfterOpen = refresca;
    MainTable->AfterPost = refresca;
    MainTable->AfterDelete = refresca;
    Q_Criterio_Filtro2 = std::make_unique<db::TQuery>("Q_Criterio_Filtro2");
    Upd_Criterio = std::make_unique<db::TUpdateSQL>("Upd_Criterio");
    PreparaCriterios(*Q_Criterio_Filtro2, *Upd_Criterio);

    Template_Panel1 = &ui::CreateControl<ui::TPanel>(*this, "Template_Panel1", this);
    ToolBar1 = &ui::CreateControl<ui::TToolBar>(*this, "ToolBar1", Template_Panel1);
    ToolBar1->ShowCaptions = true;
    forms::AddDivider(*this, *ToolBar1, "Template_Separator1").Style = ui::TToolButtonStyle::tbsSeparator;
    B_Novo = &forms::AddToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = &forms::AddToolButton(*this, *ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = &forms::AddToolButton(*this, *ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
    forms::AddDivider(*this, *ToolBar1, "Template_Separator2");
    B_Localiza = &forms::AddToolButton(*this, *ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal =
        &forms::AddToolButton(*this, *ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro");
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro = &forms::AddToolButton(*this, *ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = &forms::AddToolButton(*this, *ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    forms::AddDivider(*this, *ToolBar1, "Template_Separator3");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    // The menu items are tied to their toolbar buttons, so the buttons have to exist first.
    Novo1 = &forms::AddClickItem(*this, *PopupMenu1, "Novo1", "&Novo", ui::ShortCut(ui::VK_INSERT, 0), B_Novo);
    Altera1 = &forms::AddClickItem(*this, *PopupMenu1, "Altera1", "&Altera", ui::ShortCut(ui::VK_RETURN, ui::ssAlt),
                                   B_Altera);
    Exclui1 = &forms::AddClickItem(*this, *PopupMenu1, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl),
                                   B_Exclui);
    Filtro1 = &forms::AddClickItem(*this, *PopupMenu1, "Filtro1", "&Filtro", ui::ShortCut('F', ui::ssCtrl), B_Filtro);
    Imprime1 = &forms::AddClickItem(*this, *PopupMenu1, "Imprime1", "&Imprime", ui::ShortCut('P', ui::ssCtrl), B_Print);
    Sair1 = &forms::AddClickItem(*this, *PopupMenu1, "Sair1", "&Sair", ui::ShortCut(ui::VK_F4, ui::ssAlt), B_Sair);
    SetPopupMenu(PopupMenu1);

    // B_Novo, B_Altera and B_Exclui get no click handler here; what they do is for the heir to
    // set.
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    B_Filtro->OnClick = [this](ui::TObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](ui::TObject* s) { B_PrintClick(s); };
    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

void TF_EntryGrid5::FormCreate(ui::TObject*) { LogAuditoriaAtivo = true; }

void TF_EntryGrid5::FormShow(ui::TObject*) {
    FormAtual = Name();
    Q_Criterio_Filtro2->Open();
    ui::Application().ProcessMessages();
    // The rights are read before MainTable opens because AfterOpen already sets the buttons from
    // them. With the order reversed, that first refresh would work with flags not yet read.
    const forms::TRights direitos = forms::ReadRights();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
    MainTable->Open();
    // MainTable stays open when the window closes, so on a later show Open need not fire
    // AfterOpen; the buttons are therefore set here too.
    Ativa_Desativa_Botoes();
}

// The criteria rows live only in the cache, so closing this query forgets the last filter.
// MainTable is closed later, in FormDestroy.
void TF_EntryGrid5::FormClose(ui::TObject*, ui::TCloseAction&) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(ui::TObject*) { MainTable->Close(); }

void TF_EntryGrid5::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, false); }

void TF_EntryGrid5::B_LocalizaClick(ui::TObject*) { SetActiveControl(nullptr); }

void TF_EntryGrid5::B_SairClick(ui::TObject*) { Close(); }

// An empty or closed table leaves only B_Novo available, and that only without NO_Insert. B_Altera
// follows the rows alone, whatever NO_Update says. A hidden button keeps the Enabled state it had.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->SetEnabled(!NO_Insert);
    const bool temRegistro = MainTable->Active() && !MainTable->IsEmpty();
    if (B_Altera->Visible()) B_Altera->SetEnabled(temRegistro);
    if (B_Exclui->Visible()) B_Exclui->SetEnabled(temRegistro && !NO_Delete);
    if (B_Print->Visible()) B_Print->SetEnabled(temRegistro);
    // The menu items copy the buttons, so this block must come after the buttons are set.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

// The origin must already be open, and its cursor is left at the end. Closing and reopening the
// destination is what empties it, as its rows are held only in the cache.
void TF_EntryGrid5::CopiaCriterios(db::TDataSet& Destino, db::TDataSet& Origem) {
    Destino.Close();
    Destino.Open();
    for (Origem.First(); !Origem.Eof(); Origem.Next()) {
        Destino.Append();
        // The shorter field list sets the limit: with 5 fields in the origin and 4 in the
        // destination, fields 0 to 3 are copied.
        for (int i = 0; i < Origem.FieldCount() && i < Destino.FieldCount(); ++i)
            Destino.Fields()[i].SetValue(Origem.Fields()[i].Value());
        Destino.Post();
    }
}

void TF_EntryGrid5::B_FiltroClick(ui::TObject*) {
    TF_FiltroGlobal2& dialogo = ui::Create<TF_FiltroGlobal2>(*this, "F_FiltroGlobal2");
    F_FiltroGlobal2 = &dialogo;
    // Frees the dialog on every way out, exceptions included. The member pointer is cleared first,
    // so it does not point to a freed dialog.
    struct Libera {
        TF_EntryGrid5& lista;
        ~Libera() {
            TF_FiltroGlobal2* d = lista.F_FiltroGlobal2;
            lista.F_FiltroGlobal2 = nullptr;
            lista.FreeComponent(*d);
        }
    } libera{*this};
    // CopiaCriterios does not open its origin, so a closed query is opened here.
    if (!Q_Criterio_Filtro2->Active()) Q_Criterio_Filtro2->Open();
    CopiaCriterios(*dialogo.Q_Criterio, *Q_Criterio_Filtro2);
    dialogo.Filtro(*MainTable);
    // The dialog edits its own copy, so leaving it without OK keeps the criteria of the last
    // confirmed filter.
    if (dialogo.OK) CopiaCriterios(*Q_Criterio_Filtro2, *dialogo.Q_Criterio);
}

void TF_EntryGrid5::B_PrintClick(ui::TObject*) {
    // An heir that sets no grid gets no listing. If several are set, Grid wins over cxGridTV, and
    // cxGridTV over cxGridBandTV.
    if (!Grid && !cxGridTV && !cxGridBandTV) return;
    TF_Listagem5 listagem;
    if (Grid) listagem.CriaRelatorio(*Grid);
    else if (cxGridTV) listagem.CriaRelatorio(*cxGridTV);
    else listagem.CriaRelatorio(*cxGridBandTV);
    // The Spanish and English texts carry no blank of their own.
    listagem.QRLabel1->Caption = rtl::Trim(siLang_F_EntryGrid5->GetText("IDS_0")) + " " + Caption();
    listagem.Preview();
}

// A column without a grid, or a grid whose data set is not a query, is ignored. No direction is
// written, so SQL's default, ascending, applies and a second click gives the same order.
void TF_EntryGrid5::CliqueTitulo(ui::TColumn& Column) {
    auto* query = dynamic_cast<db::TCustomQuery*>(Column.Grid() ? Column.Grid()->DataSet() : nullptr);
    if (!query) return;
    OrdenaLista(*query, "ORDER BY " + forms::QuoteName(Column.FieldName));
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::TcxGridDBTableView& pGrid, ui::TColumn& Column) {
    auto* query = dynamic_cast<db::TCustomQuery*>(pGrid.DataSet());
    if (!query) return;
    // The view's own sort is not kept apart: the direction alternates with the text.
    const std::string campo = forms::QuoteName(Column.FieldName);
    // The current direction is read from the SQL itself. The first click on a column writes ASC,
    // the second finds it and writes DESC, and the third finds no ASC and writes ASC again.
    // Another column's order does not match, so a newly clicked column starts ascending.
    const bool ascendente = query->SQL().Text().find("ORDER BY " + campo + " ASC") != std::string::npos;
    OrdenaLista(*query, "ORDER BY " + campo + (ascendente ? " DESC" : " ASC"));
}
