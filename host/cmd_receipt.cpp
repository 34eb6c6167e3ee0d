// erphost receipt: the receipt screen of receivable titles (TF_Recebimento_Titulo,
// "Liquidação de Títulos": bank credit, cheques, conversion into new titles,
// direct receipts and the settled receipts). No plug-in export shows it: the
// host's own code opens it, as the host's goods-return form opens the
// goods-return wizard, so this program carries the screen and the library
// frame it runs on. The frame gets the session through the same hand-over a
// plug-in gets (role, NLS settings, company, session rows, DBSync); the screen
// is then driven as erphost screen drives an export.
#include "finplug/frame/LibraryFrame.h"
#include "host/HostScreen.h"
#include "receivables/U_Recebimento_Titulo.h"

namespace erphost {

namespace {

void ReceiptDBSync(void*, sqlite3* handle, void*) {
    frame::RunEntry("DBSync", [handle] { frame::DBSync(handle); });
}

class ReceiptScreen : public ScreenReceiver {
public:
    void HandOver(db::Connection& connection, const HostSession& session) override {
        erphost::HandOver(connection, ReceiptDBSync, session);
    }
    void Open(bool modal) override {
        frame::RunScreenExport("receipt", modal, []() -> ui::TCustomForm& {
            F_Recebimento_Titulo = &ui::Application().CreateForm<TF_Recebimento_Titulo>("F_Recebimento_Titulo");
            return *F_Recebimento_Titulo;
        });
    }
    void Exit() override {
        frame::RunExport("LibExit", [] { frame::LibExit(); });
    }
};

}  // namespace

int RunReceipt(CommandContext& context) {
    ReceiptScreen screen;
    return RunHostScreen(context, screen);
}

}  // namespace erphost
