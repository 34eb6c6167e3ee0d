#pragma once
// The host's return screen as the routines see it.
#include <iosfwd>
#include <string_view>

#include "platform/host/TF_Processar_Retorno.h"
#include "returnfiles/EngineSentItems.h"
#include "returnfiles/ReturnRoutines.h"
#include "returnfiles/ReturnScreen.h"

class HostReturnScreen : public ReturnScreen {
public:
    // Look-ups run on the connection of the database "Data_Base".
    explicit HostReturnScreen(hostscreens::TF_Processar_Retorno& tela);

    std::string FileName() const override;
    void ClearResults() override;
    void AppendResult(ReturnRow row) override;
    void FirstResult() override;
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    int Mode() const override;
    void SetMode(int mode) override;
    bool ProcessEnabled() const override;
    void SetProcessEnabled(bool enabled) override;
    void Warning(const std::string& text) override;
    SentItems& Items() override;
    void SetIgnoredLines(int count) override {
        ignored_ = count;
        tela_.LinhasNaoLidas = count;
    }
    int IgnoredLines() const { return ignored_; }

private:
    class Items_;
    hostscreens::TF_Processar_Retorno& tela_;
    std::unique_ptr<SentItems> items_;
    int ignored_ = 0;
};

// Runs a return routine on the host's screen.
void ProcessarRetornoNaTela(hostscreens::TF_Processar_Retorno& tela, ReturnRoutine routine);

// What "erphost return BANK FILE" does: a new return screen, the file in
// Edit2, the bank's routine, then the result as tab-separated text, Label8,
// ModoRetorno and b_processa. A refusal or failure goes to `err` too.
// Returns 0 on success, 1 when the file was refused or the run failed, 2 for
// an unknown bank. The database "Data_Base" must be connected.
int ProcessaArquivoRetorno(std::string_view bank, const std::string& path, std::ostream& out, std::ostream& err);
