/*
 * Turns every message, input, file and print dialog into a TDialogRequest and has the installed
 * TInteraction answer it. All requests pass through AskUser, which either holds a one-button
 * message in a static queue or shows the request through ShowNow. Message boxes reach it by way of
 * AskChecked, which rejects an answer that was not offered; the other dialogs call it directly and
 * read anything but mrOk as cancelled. TDeferredMessages switches the holding on, and the queue
 * empties in order at its Show, at the next dialog that cannot be held, or through the callback
 * given to the database layer.
 */
#include "platform/ui/Dialogs.h"

#include "platform/db/Database.h"
#include "platform/db/WritesEnded.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

std::string MsgDlgTypeToText(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtWarning: return "Warning";
        case TMsgDlgType::mtError: return "Error";
        case TMsgDlgType::mtInformation: return "Information";
        case TMsgDlgType::mtConfirmation: return "Confirmation";
        case TMsgDlgType::mtCustom: return "Message";
    }
    // Reached only by a value outside the enumeration, which then reads like mtCustom.
    return "Message";
}

std::string MsgDlgCaption(TMsgDlgType type) {
    // the captions of a Brazilian installation
    switch (type) {
        case TMsgDlgType::mtWarning: return "Aviso";
        case TMsgDlgType::mtError: return "Erro";
        case TMsgDlgType::mtInformation: return "Informação";
        case TMsgDlgType::mtConfirmation: return "Confirmação";
        case TMsgDlgType::mtCustom: break;
    }
    return Application().Title;
}

std::string DialogKindToText(TDialogKind kind) {
    switch (kind) {
        case TDialogKind::Message: return "message";
        case TDialogKind::InputQuery: return "input";
        case TDialogKind::OpenFile: return "open-file";
        case TDialogKind::SaveFile: return "save-file";
        case TDialogKind::Print: return "print";
    }
    return "message";
}

std::string MsgDlgTypeTag(TMsgDlgType type) {
    // the icon named as the installation's captions name it
    return type == TMsgDlgType::mtCustom ? "Mensagem" : MsgDlgCaption(type);
}

std::string TDialogRequest::Describe() const {
    std::string out;
    if (Kind == TDialogKind::Message) out = "[" + MsgDlgTypeTag(Icon) + "] ";
    else out = "[" + DialogKindToText(Kind) + "] ";
    if (!Caption.empty()) out += Caption + ": ";
    out += Text;
    if (!Buttons.empty()) {
        out += " (";
        for (size_t i = 0; i < Buttons.size(); ++i) {
            if (i) out += "/";
            out += ModalResultToText(Buttons[i]);
        }
        out += ")";
    }
    // A timeout of 5000 appends " closes after 5000 ms"; zero appends nothing.
    if (TimeoutMs > 0) out += " closes after " + std::to_string(TimeoutMs) + " ms";
    return out;
}

namespace {

class TNoInteraction : public TInteraction {
public:
    TDialogAnswer Ask(const TDialogRequest& request) override {
        throw EInteractionFailure("No interaction to answer " + request.Describe());
    }
    void RunModal(TCustomForm& form) override {
        throw EInteractionFailure("No interaction to run the form " + form.Name());
    }
};

TNoInteraction& NoInteraction() {
    static TNoInteraction none;
    return none;
}

// Returns the pointer by reference so that SetInteraction can assign through it. Null means none
// is installed, and the object pointed to is never deleted here.
TInteraction*& Current() {
    static TInteraction* current = nullptr;
    return current;
}

TDialogRequest MessageRequest(const std::string& text, const std::string& caption, TMsgDlgType icon,
                              std::vector<TModalResult> buttons, TModalResult defaultButton) {
    TDialogRequest r;
    r.Kind = TDialogKind::Message;
    r.Caption = caption;
    r.Text = text;
    r.Icon = icon;
    r.Buttons = std::move(buttons);
    // A zero defaultButton selects the first button, or mrOk when there are none. It reads
    // r.Buttons because the parameter has already been moved from.
    r.DefaultButton = defaultButton ? defaultButton : (r.Buttons.empty() ? mrOk : r.Buttons.front());
    return r;
}

// An input, file or print dialog: answered with OK (and a value) or Cancel.
TDialogRequest OkCancelRequest(TDialogKind kind, const std::string& caption, const std::string& text) {
    TDialogRequest r;
    r.Kind = kind;
    r.Caption = caption;
    r.Text = text;
    r.Buttons = {mrOk, mrCancel};
    r.DefaultButton = mrOk;
    return r;
}

struct DeferredQueue {
    bool active = false;
    std::vector<TDialogRequest> held;
};

DeferredQueue& Deferred() {
    static DeferredQueue queue;
    return queue;
}

// Shows a dialog; the form under it is active again once it closes.
TDialogAnswer ShowNow(const TDialogRequest& r) {
    // Taken before Ask, since the active form may differ afterwards. The form may also be
    // destroyed while the dialog is up, hence the IsAlive test before the pointer is used.
    TCustomForm* under = Screen().ActiveForm();
    TDialogAnswer a = Interaction().Ask(r);
    if (under && Screen().IsAlive(under)) under->Reactivate();
    return a;
}

void ShowHeld() {
    std::vector<TDialogRequest> held;
    // Swapping empties the shared queue first, so a message held while these are shown goes into a
    // fresh list and cannot invalidate the loop. If ShowNow throws, the remaining messages go with
    // the local list.
    held.swap(Deferred().held);
    for (const TDialogRequest& r : held) ShowNow(r);
}

// Messages a scope left held because its save ran inside a caller's
// transaction wait for that transaction's end.
bool CallersTransactionOpen() { return !Deferred().held.empty() && db::AnyConnectionWriting(); }

void ShowLeftHeld() {
    // Does nothing while a scope is active, as that scope's own Show or destructor deals with the
    // queue.
    if (!Deferred().active && !Deferred().held.empty()) ShowHeld();
}

TDialogAnswer AskUser(const TDialogRequest& r) {
    if (Deferred().active || CallersTransactionOpen()) {
        // Only a box with one possible outcome can be answered ahead of its display. A timeout
        // adds IDTIMEOUT as a second outcome, so such a box is shown at once.
        if (r.Kind == TDialogKind::Message && r.Buttons.size() == 1 && r.TimeoutMs == 0) {
            Deferred().held.push_back(r);
            return TDialogAnswer{r.Buttons.front(), {}};
        }
        // a question keeps its place after the messages before it
        ShowHeld();
    } else if (!Deferred().held.empty()) {
        // Messages left over from an ended scope come first, so dialogs appear in the order they
        // were raised.
        ShowHeld();
    }
    return ShowNow(r);
}

TModalResult AskChecked(const TDialogRequest& r) {
    TDialogAnswer a = AskUser(r);
    // IDTIMEOUT is not among the buttons, so it needs its own test, and it counts only if the
    // request had a timeout. A Yes/No box answered with mrCancel ends in the exception below.
    if (a.Result == IDTIMEOUT && r.TimeoutMs > 0) return a.Result;
    for (TModalResult b : r.Buttons)
        if (b == a.Result) return a.Result;
    throw EInteractionFailure("Answer " + ModalResultToText(a.Result) + " is not a button of " + r.Describe());
}

std::vector<TModalResult> BoxButtons(unsigned flags) {
    // The low four bits choose the button set: 0x24 gives 4, MB_YESNO. An unlisted value falls
    // back to OK alone.
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

TMsgDlgType BoxIcon(unsigned flags) {
    // The next four bits choose the icon: 0x24 gives 0x20, the question icon.
    switch (flags & 0xF0) {
        case MB_ICONERROR: return TMsgDlgType::mtError;
        case MB_ICONQUESTION: return TMsgDlgType::mtConfirmation;
        case MB_ICONWARNING: return TMsgDlgType::mtWarning;
        case MB_ICONINFORMATION: return TMsgDlgType::mtInformation;
        default: return TMsgDlgType::mtCustom;
    }
}

TDialogRequest BoxRequest(const std::string& text, const std::string& caption, unsigned flags) {
    auto buttons = BoxButtons(flags);
    // Flags 0x123 offer Yes, No, Cancel with index 1, so IDNO is the default. MB_DEFBUTTON3 wins
    // if both bits are set, and an index past the last button returns to the first.
    size_t def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    if (def >= buttons.size()) def = 0;
    // The list is copied, not moved, because buttons[def] is read in the same call and argument
    // evaluation order is unspecified.
    return MessageRequest(text, caption, BoxIcon(flags), buttons, buttons[def]);
}

}  // namespace

// outermost_ must be read before the body sets active; a nested scope finds it already true and so
// leaves the queue alone.
TDeferredMessages::TDeferredMessages() : outermost_(!Deferred().active) {
    Deferred().active = true;
    db::SetOnWritesEnded(&ShowLeftHeld);
}

TDeferredMessages::~TDeferredMessages() {
    // A destructor is noexcept by default, so an exception escaping here would terminate the
    // program.
    try {
        Show();
    } catch (...) {
        // the error already leaving is the one to report
    }
    // If a nested scope cleared this, the enclosing one would stop holding messages halfway
    // through.
    if (outermost_) Deferred().active = false;
}

void TDeferredMessages::Show() {
    // inside a caller's transaction they wait for its commit or rollback
    if (outermost_ && !db::AnyConnectionWriting()) ShowHeld();
}

TInteraction& Interaction() {
    TInteraction* c = Current();
    return c ? *c : NoInteraction();
}

TInteraction* SetInteraction(TInteraction* interaction) {
    TInteraction* previous = Current();
    Current() = interaction;
    return previous;
}

void ShowMessage(const std::string& text) {
    AskChecked(MessageRequest(text, Application().Title, TMsgDlgType::mtCustom, {mrOk}, mrOk));
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    // The row order fixes both the button order and the default, which is the first one offered:
    // mbYesNoCancel gives Yes, No, Cancel with Yes as default.
    static const std::pair<TMsgDlgBtn, TModalResult> order[] = {
        {mbYes, mrYes},     {mbNo, mrNo},         {mbOK, mrOk},           {mbCancel, mrCancel},
        {mbAbort, mrAbort}, {mbRetry, mrRetry},   {mbIgnore, mrIgnore},   {mbAll, mrAll},
        {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbClose, mrClose}};
    std::vector<TModalResult> offered;
    for (auto& [bit, result] : order)
        if (buttons & bit) offered.push_back(result);
    // Keeps front() valid when no bit matches a row.
    if (offered.empty()) offered.push_back(mrOk);
    return AskChecked(MessageRequest(text, MsgDlgCaption(type), type, offered, offered.front()));
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return AskChecked(BoxRequest(text, caption, flags));
}

int MessageBoxTimeout(const std::string& text, const std::string& caption, unsigned flags, int timeoutMs) {
    TDialogRequest r = BoxRequest(text, caption, flags);
    // A positive value also keeps the box from being deferred and lets AskChecked accept
    // IDTIMEOUT.
    r.TimeoutMs = timeoutMs;
    return AskChecked(r);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    TDialogRequest r = OkCancelRequest(TDialogKind::InputQuery, caption, prompt);
    r.Value = value;
    TDialogAnswer a = AskUser(r);
    // On cancel the caller's value stays as it was. Having two buttons, this dialog is never held,
    // even inside a TDeferredMessages scope.
    if (a.Result != mrOk) return false;
    value = a.Value;
    return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
    std::string value = defaultValue;
    // A cancel and an accepted default both return defaultValue; callers that must tell them apart
    // need InputQuery.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool TOpenDialog::Execute() {
    // Kind() is virtual, which lets TSaveDialog share this whole method.
    TDialogRequest r = OkCancelRequest(Kind(), Title, Title);
    r.Value = FileName;
    r.Filter = Filter;
    r.DefaultExt = DefaultExt;
    r.InitialDir = InitialDir;
    TDialogAnswer a = AskUser(r);
    if (a.Result != mrOk) return false;
    std::string name = a.Value;
    // The save dialog adds the default extension to a name that has none.
    if (Kind() == TDialogKind::SaveFile && !DefaultExt.empty()) {
        size_t slash = name.find_last_of("/\\");
        size_t dot = name.find_last_of('.');
        // A dot before the last separator belongs to a folder: in "a.b/nota" the dot is at 1 and
        // the slash at 3, so "pdf" makes it "a.b/nota.pdf". DefaultExt is expected without its
        // dot.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            name += "." + DefaultExt;
    }
    FileName = name;
    return true;
}

bool TPrintDialog::Execute() {
    TDialogRequest r = OkCancelRequest(TDialogKind::Print, "Imprimir", "Imprimir em");
    if (AllowPrintToFile) r.Value = FileName;
    TDialogAnswer a = AskUser(r);
    if (a.Result != mrOk) return false;
    // Set afresh on each accepted run, so an earlier print to file does not carry over. FileName
    // changes only when a file was chosen.
    PrintToFile = AllowPrintToFile && !a.Value.empty();
    if (PrintToFile) FileName = a.Value;
    return true;
}

}  // namespace ui
