#pragma once
// The interaction of tests: a list of expected messages, dialogs and modal
// forms, answered in order. A message that was not expected, or one that
// comes out of order, fails at once naming it; Verify fails for every
// expected one that never came.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Driver.h"

namespace ui {

class TScriptedInteraction : public TInteraction {
public:
    TScriptedInteraction() = default;
    ~TScriptedInteraction() override;

    // A message whose text contains textPart, answered with answer.
    TScriptedInteraction& Message(const std::string& textPart, TModalResult answer = mrOk);
    // A self-closing message box left to close itself.
    TScriptedInteraction& TimedOut(const std::string& textPart);
    // An input query whose prompt contains promptPart: OK with value, or Cancel.
    TScriptedInteraction& Input(const std::string& promptPart, const std::string& value);
    TScriptedInteraction& InputCancel(const std::string& promptPart);
    // An open or save dialog: the file chosen, or Cancel with an empty name.
    TScriptedInteraction& OpenFile(const std::string& fileName);
    TScriptedInteraction& SaveFile(const std::string& fileName);
    // The print dialog: OK (to the file named, when one is) or Cancel.
    TScriptedInteraction& Print(bool ok = true, const std::string& fileName = "");
    // A modal form of this name, driven by drive; drive must close it.
    TScriptedInteraction& Modal(const std::string& formName, std::function<void(TFormDriver&)> drive);

    TDialogAnswer Ask(const TDialogRequest& request) override;
    void RunModal(TCustomForm& form) override;

    // Raises EInteractionFailure listing what failed or never came.
    void Verify() const;
    // Empty when everything was met; otherwise one line per problem.
    std::string Problems() const;
    // Every message and dialog shown, as described, in order.
    const std::vector<std::string>& Shown() const { return shown_; }
    int Remaining() const;

private:
    struct Step {
        enum class Kind { Message, Timeout, Input, OpenFile, SaveFile, Print, Modal } kind;
        std::string text;
        TModalResult answer = mrOk;
        std::string value;
        std::function<void(TFormDriver&)> drive;
        std::string Describe() const;
    };
    TScriptedInteraction& Add(Step step);
    [[noreturn]] void Fail(const std::string& problem);

    // a deque: a modal form's script may add steps while its own step runs
    std::deque<Step> steps_;
    size_t next_ = 0;
    std::vector<std::string> shown_;
    std::vector<std::string> failures_;
};

}  // namespace ui
