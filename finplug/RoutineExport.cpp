#include "finplug/RoutineExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "finplug/frame/LibraryFrame.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Driver.h"

namespace finplug {

namespace {

// The answer that changes nothing, among those offered.
ui::TModalResult PassiveAnswer(const std::vector<ui::TModalResult>& buttons) {
    if (buttons.empty()) return ui::mrOk;
    if (buttons.size() == 1) return buttons.front();
    for (ui::TModalResult passive : {ui::mrCancel, ui::mrNo, ui::mrAbort, ui::mrIgnore})
        if (std::find(buttons.begin(), buttons.end(), passive) != buttons.end()) return passive;
    return buttons.front();
}

class StandardErrorMessages : public ui::TInteraction {
public:
    ui::TDialogAnswer Ask(const ui::TDialogRequest& request) override {
        ui::TDialogAnswer answer;
        // A file dialog of the library's own has nobody to choose a file.
        answer.Result = request.Kind == ui::TDialogKind::Message ? PassiveAnswer(request.Buttons) : ui::mrCancel;
        // An input box is answered with the text the host was given for it, if any.
        const char* resposta = std::getenv("KORVA_ROUTINE_INPUT");
        if (request.Kind == ui::TDialogKind::InputQuery && resposta) {
            answer.Result = ui::mrOk;
            answer.Value = resposta;
        }
        std::string line = request.Describe();
        if (request.Buttons.size() > 1 || request.Kind != ui::TDialogKind::Message)
            line += " -> " + ui::ModalResultToText(answer.Result);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        return answer;
    }
    // A form shown modally (the error form) is written out and closed as Esc would.
    void RunModal(ui::TCustomForm& form) override {
        std::fprintf(stderr, "%s", ui::DescribeForm(form).c_str());
        std::fflush(stderr);
        form.SetModalResult(ui::mrCancel);
    }
};

}  // namespace

void ThrowMissingHostObject(const char* what) {
    throw rtl::Exception(std::string("The host passed no ") + what + ".");
}

void RunRoutineExport(const char* exportName, const std::function<void()>& body) noexcept {
    frame::RunEntry(exportName, [&] {
        StandardErrorMessages messages;
        // A script or test that already answers this library's messages keeps doing so.
        ui::TInteraction* previous = ui::SetInteraction(&messages);
        if (previous) ui::SetInteraction(previous);
        struct Restore {
            ui::TInteraction* previous;
            bool installed;
            ~Restore() {
                if (installed) ui::SetInteraction(previous);
            }
        } restore{previous, previous == nullptr};
        // Reported inside, so that the error form's message is answered too.
        frame::RunExport(exportName, body);
    });
}

}  // namespace finplug
