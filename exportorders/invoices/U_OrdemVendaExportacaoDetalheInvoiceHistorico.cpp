/*
 * Builds the form that edits one entry of an invoice's status history and guards what may be
 * posted. The controls write into the page's Q_OrdemVendaHistorico through its data source.
 * FormCreate hooks two points of the save: BeforePost refuses an entry whose status is missing or
 * not registered, and OnCommit has the page bring the invoice's own status up to date. The
 * destructor takes the BeforePost hook off again, because the dataset belongs to the page and not
 * to the form.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceHistorico.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_OrdemVendaExportacaoDetalheInvoiceHistorico::TF_OrdemVendaExportacaoDetalheInvoiceHistorico(TPaginaHistoricoInvoice& pagina)
    : Pagina(pagina) {
    SetCaption("Histórico");
    db::TDataSource* ds = Pagina.DS_OrdemVendaHistorico.get();
    auto rotulo = [&](const char* nome, const char* texto) {
        ui::CreateControl<ui::TLabel>(*this, nome, this).SetCaption(texto);
    };
    rotulo("lblData", "Data");
    edtData = &ui::CreateControl<ui::TDBDateEdit>(*this, "edtData", this);
    edtData->SetDataSource(ds);
    edtData->SetDataField("DATA");
    edtData->SetTabStop(true);
    rotulo("lblSituacao", "Situação");
    dbSituacao = &ui::CreateControl<ui::TDBEdit>(*this, "dbSituacao", this);
    dbSituacao->SetDataSource(ds);
    dbSituacao->SetDataField("ID_SITUACAO_INVOICE");
    dbSituacao->SetTabStop(true);
    dbSituacao->OnExit = [this](ui::TObject* s) { dbSituacaoExit(s); };
    btnSituacao = &ui::CreateSpeedButton(*this, "btnSituacao", this, "Pesquisar",
                                         [this](ui::TObject* s) { btnSituacaoClick(s); });
    // F3 acts as the search button and only while that button is visible and enabled, so disabling
    // it in SomenteLeitura also blocks the key.
    dbSituacao->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && btnSituacao->Visible() && btnSituacao->Enabled()) btnSituacao->Click();
    };
    txtDescricaoSituacao = &ui::CreateControl<ui::TDBText>(*this, "txtDescricaoSituacao", this);
    txtDescricaoSituacao->SetDataSource(ds);
    txtDescricaoSituacao->SetDataField("DESCRICAO_SITUACAO");
    txtDescricaoSituacao->Font().Color = ui::clNavy;
    txtDescricaoSituacao->Font().Style = ui::fsBold;
    rotulo("lblDescricao", "Descrição");
    mmDescricao = &ui::CreateControl<ui::TDBMemo>(*this, "mmDescricao", this);
    mmDescricao->SetDataSource(ds);
    mmDescricao->SetDataField("DESCRICAO");
    mmDescricao->SetMaxLength(256);
    FirstTabField = edtData;
}

// The handler set in FormCreate captures this form. Left in place, the next post on the page's
// dataset would call into a destroyed object.
TF_OrdemVendaExportacaoDetalheInvoiceHistorico::~TF_OrdemVendaExportacaoDetalheInvoiceHistorico() {
    Pagina.Q_OrdemVendaHistorico->BeforePost = nullptr;
}

void TF_OrdemVendaExportacaoDetalheInvoiceHistorico::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // the invoice's status follows its history in the same transaction as the entry
    OnCommit = [this](int) { Pagina.GravaSituacaoInvoice(); };
    Pagina.Q_OrdemVendaHistorico->BeforePost = [this](db::TDataSet& d) {
        // A status counts as existing when looking up its key returns that same key. A null or
        // empty field skips the lookup, and the message below then asks for a status instead of
        // naming an unknown one.
        const rtl::Variant situacao = d.FieldByName("ID_SITUACAO_INVOICE").AsVariant();
        // a typed key that names no status would leave the invoice without one
        const bool existe = !situacao.IsNullOrEmpty() &&
                            !BuscaValorCampo("KORVA_VEN.SITUACAO_INVOICE", "ID_SITUACAO_INVOICE", "ID_SITUACAO_INVOICE", "",
                                             situacao)
                                 .IsNullOrEmpty();
        if (existe) return;
        ui::MessageBox(situacao.IsNullOrEmpty() ? "É obrigatório informar a situação da Invoice!"
                                                : "Situação da Invoice " + situacao.AsString() + " não cadastrada!",
                       "", ui::MB_OK | ui::MB_ICONWARNING);
        // Focus moves only on a visible form, as a post can also be started while the form is not
        // shown.
        if (Visible()) {
            try {
                if (dbSituacao->CanFocus()) dbSituacao->SetFocus();
            } catch (const std::exception&) {
                // the focus is a courtesy: the refusal stands without it
            }
        }
        // Raises after the message, so the post is cancelled and the row stays open with what the
        // user entered.
        rtl::Abort();
    };
}

void TF_OrdemVendaExportacaoDetalheInvoiceHistorico::FormShow(ui::TObject* Sender) { TF_DetailGrid5::FormShow(Sender); }

// Besides the controls, this disables each entry of both popup menus, whatever they hold at the
// time of the call; entries added afterwards would stay enabled.
void TF_OrdemVendaExportacaoDetalheInvoiceHistorico::SomenteLeitura() {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{edtData, dbSituacao, btnSituacao, mmDescricao, B_Novo, B_Grava})
        c->SetEnabled(false);
    for (ui::TPopupMenu* m : {PopupMenu1, PopupMenu2})
        for (int i = 0; i < m->Items().Count(); ++i) m->Items().Items(i)->SetEnabled(false);
}

// Refreshes the description shown beside the typed key. It does not refuse an unknown key: the
// description just goes blank, and the refusal waits for BeforePost. Without the state test,
// leaving the field while browsing would try to write to a row that is not being edited.
void TF_OrdemVendaExportacaoDetalheInvoiceHistorico::dbSituacaoExit(ui::TObject*) {
    db::TDataSet& d = *Pagina.Q_OrdemVendaHistorico;
    if (d.State() != db::dsEdit && d.State() != db::dsInsert) return;
    d.FieldByName("DESCRICAO_SITUACAO")
        .SetValue(BuscaValorCampo("KORVA_VEN.SITUACAO_INVOICE", "DESCRICAO", "ID_SITUACAO_INVOICE", "",
                                  d.FieldByName("ID_SITUACAO_INVOICE").AsVariant()));
}

void TF_OrdemVendaExportacaoDetalheInvoiceHistorico::btnSituacaoClick(ui::TObject*) {
    const rtl::Variant v = F_PesquisaGlobal5->Open(
        "SELECT /*PRG #8120*/ ID_SITUACAO_INVOICE \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.SITUACAO_INVOICE", 1, 2,
        3, pgStyle::pgWordSearch, "");
    // Closing the search without a choice leaves the row untouched and does not put it in edit
    // state.
    if (v.IsNullOrEmpty()) return;
    forms::PoeEmEdicao(*Pagina.Q_OrdemVendaHistorico);
    Pagina.Q_OrdemVendaHistorico->FieldByName("ID_SITUACAO_INVOICE").SetValue(v);
    // Setting the field from code does not fire OnExit, so the description is fetched by calling
    // the handler directly, after the row has been put in edit state.
    dbSituacaoExit(dbSituacao);
}
