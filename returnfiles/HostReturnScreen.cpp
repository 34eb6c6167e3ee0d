/*
 * Connects the return routines to the host's form, and runs them without a user from the command
 * line. HostReturnScreen turns each screen operation into a change on the form's controls and its
 * result data set. ProcessaArquivoRetorno builds the same form, routes its dialogs to the error
 * stream, runs the bank's routine and writes the resulting rows out, so both uses share one path.
 */
#include "returnfiles/HostReturnScreen.h"

#include <ostream>

#include "platform/db/Database.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

db::Connection& DataBase() {
    db::TDatabase* database = db::TDatabase::Find("Data_Base");
    if (!database) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado");
    return database->Engine();
}

// The command line shows the screen's messages on the error stream and
// answers them with their first button, as a user reading them would.
class PrintedMessages : public ui::TInteraction {
public:
    explicit PrintedMessages(std::ostream& err) : err_(err) {}
    ui::TDialogAnswer Ask(const ui::TDialogRequest& request) override {
        err_ << request.Text << '\n';
        // Kept as well as printed, because the exit status later depends on whether a message was
        // shown.
        asked_.push_back(request.Text);
        ui::TDialogAnswer answer;
        answer.Result = request.Buttons.empty() ? ui::mrOk : request.Buttons.front();
        return answer;
    }
    void RunModal(ui::TCustomForm&) override { throw ui::EInteractionFailure("no modal forms on the command line"); }

    const std::vector<std::string>& Asked() const { return asked_; }

private:
    std::ostream& err_;
    std::vector<std::string> asked_;
};

}  // namespace

// The items on the host's connection; the item of a modality through the
// screen's own Q_LocalizaPagamento.
class HostReturnScreen::Items_ : public EngineSentItems {
public:
    explicit Items_(hostscreens::TF_Processar_Retorno& tela) : EngineSentItems(DataBase()), tela_(tela) {}
    std::optional<int64_t> ItemOfModality(int64_t id) override {
        db::TQuery& q = *tela_.Q_LocalizaPagamento;
        // Closed before the parameter changes, so that Open runs the query for the new id; the
        // value is copied out before the second Close.
        q.Close();
        q.ParamByName("id_titulo_pagar_modalidade").SetValue(rtl::Variant(id));
        q.Open();
        std::optional<int64_t> item;
        if (!q.IsEmpty()) item = q.FieldByName("sequencial_item_pagamento").AsLargeInt();
        q.Close();
        return item;
    }

private:
    hostscreens::TF_Processar_Retorno& tela_;
};

HostReturnScreen::HostReturnScreen(hostscreens::TF_Processar_Retorno& tela) : tela_(tela) {}

std::string HostReturnScreen::FileName() const { return tela_.Edit2->Text(); }
void HostReturnScreen::ClearResults() { tela_.LimpaRetorno(); }

void HostReturnScreen::AppendResult(ReturnRow row) {
    db::TClientDataSet& q = *tela_.Q_Retorno;
    q.Append();
    for (std::size_t c = 0; c < kRetColumnCount; ++c) {
        const RetCol col = static_cast<RetCol>(c);
        // Empty cells are skipped, so the new record's field is left as Append made it. The enum
        // value serves as index into kRetColumns, so the two must keep the same order.
        if (!row.IsEmpty(col)) q.FieldByName(kRetColumns[c].name).SetValue(row.Get(col));
    }
    q.Post();
}

void HostReturnScreen::FirstResult() { tela_.Q_Retorno->First(); }
std::string HostReturnScreen::Caption() const { return tela_.Label8->Caption(); }
void HostReturnScreen::SetCaption(const std::string& caption) { tela_.Label8->SetCaption(caption); }
int HostReturnScreen::Mode() const { return tela_.ModoRetorno; }
void HostReturnScreen::SetMode(int mode) { tela_.ModoRetorno = mode; }
bool HostReturnScreen::ProcessEnabled() const { return tela_.b_processa->Enabled(); }
void HostReturnScreen::SetProcessEnabled(bool enabled) { tela_.b_processa->SetEnabled(enabled); }
void HostReturnScreen::Warning(const std::string& text) {
    // Going through MessageDlg lets the command line catch the warning with its own interaction.
    ui::MessageDlg(text, ui::TMsgDlgType::mtWarning, ui::mbOK);
}

SentItems& HostReturnScreen::Items() {
    // Created on first use, so the database is looked up only when a routine asks for items. The
    // object then lives as long as the screen, keeping its prepared statements between look-ups.
    if (!items_) items_ = std::make_unique<Items_>(tela_);
    return *items_;
}

void ProcessarRetornoNaTela(hostscreens::TF_Processar_Retorno& tela, ReturnRoutine routine) {
    HostReturnScreen screen(tela);
    routine(screen);
}

// Returns 0 when the file was read, 1 when it failed or was refused, and 2 when no routine exists
// for the bank. A file without rows counts as refused only if the button is off and a message was
// shown.
int ProcessaArquivoRetorno(std::string_view bank, const std::string& path, std::ostream& out, std::ostream& err) {
    const ReturnRoutine routine = FindReturnRoutine(bank, err);
    if (!routine) return 2;
    PrintedMessages messages(err);
    // Must be in place before the form is made and the routine runs, so that their dialogs reach
    // messages.
    ui::TInteractionScope scope(messages);
    auto tela = ui::MakeOwned<hostscreens::TF_Processar_Retorno>("F_Processar_Retorno");
    tela->Edit2->SetText(path);
    int status = 0;
    // Declared outside the try block because its ignored lines are reported after a failure too.
    HostReturnScreen screen(*tela);
    try {
        routine(screen);
    } catch (const rtl::Exception& e) {
        err << e.Message() << '\n';
        status = 1;
    }
    // A refused file leaves the screen without rows and the button off.
    if (status == 0 && tela->Q_Retorno->IsEmpty() && !tela->b_processa->Enabled() &&
        !messages.Asked().empty())
        status = 1;
    hostscreens::EscreveRetorno(*tela, out);
    ReportIgnoredLines(screen.IgnoredLines(), err);
    return status;
}
