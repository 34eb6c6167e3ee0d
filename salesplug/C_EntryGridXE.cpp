/*
 * Builds the frame of a list form: the datasets, the toolbar, the popup menu and the rule that
 * enables their commands. The constructor makes the queries and hooks the button refresh to
 * MainTable's events, and AfterConstruction then creates the buttons and menu entries which that
 * refresh uses. MainTable must therefore stay closed until AfterConstruction has run. From then on
 * an open, post or delete on MainTable leads to Ativa_Desativa_Botoes, which sets the buttons and
 * copies their state to the menu.
 */
#include "salesplug/C_EntryGridXE.h"

#include "platform/ui/Keys.h"
#include "salesplug/U_Global_Library.h"

TCF_EntryGridXE::TCF_EntryGridXE() {
    MainTable = std::make_unique<db::TFDQuery>("MainTable");
    dsMainTable = std::make_unique<db::TDataSource>(MainTable.get());
    qryEmpresa = std::make_unique<db::TFDQuery>("qryEmpresa");
    // Only companies for which permissao_empresa returns 1 are listed. The '09' mask pads the code
    // to two digits and keeps a blank for the sign, so code 5 reads "( 05) " before the name;
    // desc_empresa_faturamento carries the name without the code.
    qryEmpresa->SQL().SetText(
        "select codigo_empresa,\nuf,\n'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social,\n"
        "razao_social desc_empresa_faturamento,\nnome_fantasia\nfrom korva_fis.empresa\n"
        "where korva.permissao_empresa(codigo_empresa) = 1\norder by razao_social");
    dsEmpresa = std::make_unique<db::TDataSource>(qryEmpresa.get());
    // The screens' datasets are bound to the second connection when it exists.
    if (Global_Library) {
        MainTable->SetConnection(Global_Library->DBXConnection.get());
        qryEmpresa->SetConnection(Global_Library->DBXConnection.get());
    }
    auto refresca = [this](db::TDataSet&) { Ativa_Desativa_Botoes(); };
    MainTable->AfterOpen = refresca;
    MainTable->AfterPost = refresca;
    MainTable->AfterDelete = refresca;
}

// BotaoToolBar and DivisorToolBar use ToolBar1, so the toolbar must exist before the base's
// AfterConstruction is called on the last line. The order of the calls is the order in which the
// buttons are added.
void TCF_EntryGridXE::AfterConstruction() {
    btnNovo = &BotaoToolBar("btnNovo", "&Novo", "Cria um novo registro");
    btnAltera = &BotaoToolBar("btnAltera", "&Altera", "Altera o registro corrente");
    btnExclui = &BotaoToolBar("btnExclui", "&Exclui", "Exclui o registro corrente");
    DivisorToolBar("Template_Separator2");
    btnLocaliza = &BotaoToolBar("btnLocaliza", "&Localiza", "Localiza um registro");
    btnPesquisa = &BotaoToolBar("btnPesquisa", "&Pesquisa", "Localiza um registro");
    btnPesquisa->SetVisible(false);
    btnFiltro = &BotaoToolBar("btnFiltro", "&Filtro", "Filtra os dados");
    btnImprime = &BotaoToolBar("btnImprime", "&Imprime", "Imprime relatório de conferência");
    DivisorToolBar("Template_Separator3");
    btnSair = &BotaoToolBar("btnSair", "&Sair", "Fechar a janela");
    Main_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Main_PopupMenu");
    Novo1 = &Main_PopupMenu->AddItem(*this, "Novo1", "&Novo", ui::TextToShortCut("Ins"));
    Altera1 = &Main_PopupMenu->AddItem(*this, "Altera1", "&Altera", ui::TextToShortCut("Alt+Enter"));
    Exclui1 = &Main_PopupMenu->AddItem(*this, "Exclui1", "&Exclui", ui::TextToShortCut("Ctrl+Del"));
    Localizar = &Main_PopupMenu->AddItem(*this, "Localizar", "Localizar", ui::TextToShortCut("F9"));
    LimparFiltro = &Main_PopupMenu->AddItem(*this, "LimparFiltro", "Limpar Filtro", ui::TextToShortCut("F10"));
    Imprime1 = &Main_PopupMenu->AddItem(*this, "Imprime1", "&Imprime", ui::TextToShortCut("Ctrl+P"));
    Sair1 = &Main_PopupMenu->AddItem(*this, "Sair1", "&Sair", ui::TextToShortCut("Ctrl+F4"));
    SetPopupMenu(Main_PopupMenu);
    btnSair->OnClick = [this](ui::TObject* s) { btnSairClick(s); };
    // Must follow the creation of the menu, because it dereferences Localizar and LimparFiltro.
    FormCreate(this);
    TCF_Global_FormXE::AfterConstruction();
}

// The result is ignored: LocalizaFiltro hides both entries and returns false.
void TCF_EntryGridXE::FormCreate(ui::TObject*) { LocalizaFiltro(*this, *Localizar, *LimparFiltro); }

void TCF_EntryGridXE::btnSairClick(ui::TObject*) { Close(); }

void TCF_EntryGridXE::Ativa_Desativa_Botoes() {
    btnNovo->SetEnabled(!notInsert);
    const bool temRegistro = MainTable->Active() && !MainTable->IsEmpty();
    // A hidden button is skipped and keeps its last enabled state, which its menu entry still
    // copies below.
    if (btnAltera->Visible()) btnAltera->SetEnabled(temRegistro);
    if (btnExclui->Visible()) btnExclui->SetEnabled(temRegistro && !notDelete);
    if (btnImprime->Visible()) btnImprime->SetEnabled(temRegistro);
    // The entries mirror the buttons, so this must come after the buttons are set. With an empty
    // list and all flags false, Novo1 is enabled, while the other three follow their disabled
    // buttons.
    Novo1->SetEnabled(btnNovo->Enabled());
    Altera1->SetEnabled(btnAltera->Enabled());
    Exclui1->SetEnabled(btnExclui->Enabled());
    Imprime1->SetEnabled(btnImprime->Enabled());
}
