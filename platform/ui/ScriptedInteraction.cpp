/*
 * Answers a screen's dialogs and modal forms from a queue of expected steps, so that a test runs
 * with nobody at the keyboard. The builder calls append steps; Ask and RunModal compare what the
 * screen shows with the step at next_ and move on only when it fits. A mismatch is both kept in
 * failures_ and thrown, so Problems still reports it when code in between catches the exception.
 * Steps left in the queue count as problems too, so Verify belongs after the screen has finished.
 */
#include "platform/ui/ScriptedInteraction.h"

#include "platform/rtl/Strings.h"

namespace ui {

TScriptedInteraction::~TScriptedInteraction() = default;

std::string TScriptedInteraction::Step::Describe() const {
    switch (kind) {
        case Kind::Message: return "message \"" + text + "\" answered " + ModalResultToText(answer);
        case Kind::Timeout: return "self-closing message \"" + text + "\"";
        case Kind::Input: return "input \"" + text + "\"";
        case Kind::OpenFile: return "open-file dialog";
        case Kind::SaveFile: return "save-file dialog";
        case Kind::Print: return "print dialog";
        case Kind::Modal: return "modal form " + text;
    }
    return text;
}

TScriptedInteraction& TScriptedInteraction::Add(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

TScriptedInteraction& TScriptedInteraction::Message(const std::string& textPart, TModalResult answer) {
    return Add({Step::Kind::Message, textPart, answer, {}, {}});
}

TScriptedInteraction& TScriptedInteraction::TimedOut(const std::string& textPart) {
    // Stored with IDTIMEOUT, the result Ask hands back as if the box had closed itself.
    return Add({Step::Kind::Timeout, textPart, IDTIMEOUT, {}, {}});
}

TScriptedInteraction& TScriptedInteraction::Input(const std::string& promptPart, const std::string& value) {
    return Add({Step::Kind::Input, promptPart, mrOk, value, {}});
}

TScriptedInteraction& TScriptedInteraction::InputCancel(const std::string& promptPart) {
    return Add({Step::Kind::Input, promptPart, mrCancel, {}, {}});
}

TScriptedInteraction& TScriptedInteraction::OpenFile(const std::string& fileName) {
    return Add({Step::Kind::OpenFile, {}, fileName.empty() ? mrCancel : mrOk, fileName, {}});
}

TScriptedInteraction& TScriptedInteraction::SaveFile(const std::string& fileName) {
    return Add({Step::Kind::SaveFile, {}, fileName.empty() ? mrCancel : mrOk, fileName, {}});
}

TScriptedInteraction& TScriptedInteraction::Print(bool ok, const std::string& fileName) {
    return Add({Step::Kind::Print, {}, ok ? mrOk : mrCancel, fileName, {}});
}

TScriptedInteraction& TScriptedInteraction::Modal(const std::string& formName,
                                                  std::function<void(TFormDriver&)> drive) {
    return Add({Step::Kind::Modal, formName, mrNone, {}, std::move(drive)});
}

void TScriptedInteraction::Fail(const std::string& problem) {
    failures_.push_back(problem);
    throw EInteractionFailure(problem);
}

TDialogAnswer TScriptedInteraction::Ask(const TDialogRequest& request) {
    const std::string shown = request.Describe();
    shown_.push_back(shown);
    // Fail throws, so the index below is always within the queue.
    if (next_ >= steps_.size()) Fail("Unexpected " + shown);
    const Step& step = steps_[next_];
    bool matches = false;
    switch (step.kind) {
        case Step::Kind::Message:
        case Step::Kind::Timeout:
            // The text is a substring match, so an empty text part fits any message. A Message
            // step also accepts a self-closing box, while a Timeout step needs one whose TimeoutMs
            // is above zero.
            matches = request.Kind == TDialogKind::Message && request.Text.find(step.text) != std::string::npos &&
                      (step.kind == Step::Kind::Message || request.TimeoutMs > 0);
            break;
        case Step::Kind::Input:
            matches = request.Kind == TDialogKind::InputQuery && request.Text.find(step.text) != std::string::npos;
            break;
        case Step::Kind::OpenFile: matches = request.Kind == TDialogKind::OpenFile; break;
        case Step::Kind::SaveFile: matches = request.Kind == TDialogKind::SaveFile; break;
        case Step::Kind::Print: matches = request.Kind == TDialogKind::Print; break;
        // Only RunModal can meet this step, so a dialog that comes before the expected form fails
        // here.
        case Step::Kind::Modal: matches = false; break;
    }
    if (!matches) Fail("Unexpected " + shown + " while expecting " + step.Describe());
    ++next_;
    return TDialogAnswer{step.answer, step.value};
}

void TScriptedInteraction::RunModal(TCustomForm& form) {
    shown_.push_back("[modal] " + form.Name());
    if (next_ >= steps_.size()) Fail("Unexpected modal form " + form.Name());
    const Step& step = steps_[next_];
    if (step.kind != Step::Kind::Modal || !rtl::SameText(step.text, form.Name()))
        Fail("Unexpected modal form " + form.Name() + " while expecting " + step.Describe());
    // Moved on before drive runs, because drive may raise dialogs that come back through Ask:
    // while step 2 is being driven, they are matched from step 3.
    ++next_;
    TFormDriver driver(form);
    if (step.drive) step.drive(driver);
    if (form.ModalResult() == mrNone) Fail("The script left the modal form " + form.Name() + " open");
}

int TScriptedInteraction::Remaining() const { return static_cast<int>(steps_.size() - next_); }

std::string TScriptedInteraction::Problems() const {
    std::string out;
    for (const auto& f : failures_) out += f + "\n";
    // A mismatch leaves next_ on the step that was expected. With five steps and a failure at
    // index 2, the report has the failure itself and then steps 2, 3 and 4 as never shown.
    for (size_t i = next_; i < steps_.size(); ++i) out += "Never shown: " + steps_[i].Describe() + "\n";
    return out;
}

void TScriptedInteraction::Verify() const {
    std::string problems = Problems();
    if (!problems.empty()) throw EInteractionFailure(problems);
}

}  // namespace ui
