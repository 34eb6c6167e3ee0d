#pragma once
// Messages and common dialogs. Every one of them goes through the one
// interaction interface: a test script, the host's command line or its
// standard input answers them, as a user would.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Forms.h"

namespace ui {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
std::string MsgDlgTypeToText(TMsgDlgType type);  // "Warning", "Error", ...: the icon's key
std::string MsgDlgTypeTag(TMsgDlgType type);     // "Aviso", "Erro", ...: the icon as transcripts name it
// The message box's caption as the installation shows it ("Aviso", "Erro",
// "Informação", "Confirmação"; the application's title for a custom one).
std::string MsgDlgCaption(TMsgDlgType type);

enum TMsgDlgBtn : uint16_t {
    mbYes = 1 << 0, mbNo = 1 << 1, mbOK = 1 << 2, mbCancel = 1 << 3, mbAbort = 1 << 4,
    mbRetry = 1 << 5, mbIgnore = 1 << 6, mbAll = 1 << 7, mbNoToAll = 1 << 8, mbYesToAll = 1 << 9,
    mbHelp = 1 << 10, mbClose = 1 << 11
};
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Application.MessageBox flags and results.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
                   MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40,
                   MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
// Result of a self-closing message box that nobody answered in time.
constexpr int IDTIMEOUT = 32000;

enum class TDialogKind { Message, InputQuery, OpenFile, SaveFile, Print };
std::string DialogKindToText(TDialogKind kind);

// One message or dialog shown to the user.
struct TDialogRequest {
    TDialogKind Kind = TDialogKind::Message;
    std::string Caption;
    std::string Text;  // the message, or the prompt of an input or file dialog
    TMsgDlgType Icon = TMsgDlgType::mtCustom;
    std::vector<TModalResult> Buttons;  // the answers offered, in order
    TModalResult DefaultButton = mrNone;
    int TimeoutMs = 0;   // a message box that closes itself after this time
    std::string Value;   // default text or file name
    std::string Filter;  // file dialogs
    std::string DefaultExt;
    std::string InitialDir;
    // One line for logs and scripts: [Aviso] Caption: text (Yes/No)
    std::string Describe() const;
};

struct TDialogAnswer {
    TModalResult Result = mrNone;  // IDTIMEOUT when a self-closing box timed out
    std::string Value;             // the text typed or the file chosen
};

// Raised when the interaction cannot go on as the script or test expected;
// it is not one of the system's errors, so no screen handler swallows it.
class EInteractionFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TInteraction {
public:
    virtual ~TInteraction() = default;
    // Answers a message or dialog.
    virtual TDialogAnswer Ask(const TDialogRequest& request) = 0;
    // Drives a modal form until it closes (its ModalResult set and accepted).
    virtual void RunModal(TCustomForm& form) = 0;
};

// The interaction in use; the default one raises EInteractionFailure for
// anything, so a forgotten answer is never mistaken for a user's choice.
TInteraction& Interaction();
// Installs one (null restores the default); returns the previous one.
TInteraction* SetInteraction(TInteraction* interaction);

// Installs an interaction for a scope.
class TInteractionScope {
public:
    explicit TInteractionScope(TInteraction& i) : previous_(SetInteraction(&i)) {}
    ~TInteractionScope() { SetInteraction(previous_); }
    TInteractionScope(const TInteractionScope&) = delete;
    TInteractionScope& operator=(const TInteractionScope&) = delete;

private:
    TInteraction* previous_;
};

// A message that offers only OK, shown while a scope of these lives (a
// save's write transaction), is answered OK at once and shown when Show is
// called (once the transaction ended): its answer is known, and another
// workstation's save would otherwise wait on the lock while the user reads.
// Questions with a choice are asked as they come. Nested scopes leave the
// messages to the outermost.
class TDeferredMessages {
public:
    TDeferredMessages();
    // Shows what is still held (an interaction failure then is dropped: the
    // scope may end while another error leaves).
    ~TDeferredMessages();
    TDeferredMessages(const TDeferredMessages&) = delete;
    TDeferredMessages& operator=(const TDeferredMessages&) = delete;
    // Shows the messages held, in order, and forgets them.
    void Show();

private:
    bool outermost_;
};

void ShowMessage(const std::string& text);
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
// Application.MessageBox with its MB_* flags (also Application().MessageBox).
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
// A message box that closes itself after timeoutMs; IDTIMEOUT when it did.
int MessageBoxTimeout(const std::string& text, const std::string& caption, unsigned flags, int timeoutMs);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);

class TOpenDialog : public TComponent {
public:
    std::string FileName;
    std::string Filter;
    std::string DefaultExt;
    std::string InitialDir;
    std::string Title;
    // True when the user chose a file (FileName then holds it).
    virtual bool Execute();

protected:
    virtual TDialogKind Kind() const { return TDialogKind::OpenFile; }
};

class TSaveDialog : public TOpenDialog {
public:

protected:
    TDialogKind Kind() const override { return TDialogKind::SaveFile; }
};

class TPrintDialog : public TComponent {
public:
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    // With AllowPrintToFile the dialog offers FileName; a file name in the
    // answer sets PrintToFile and FileName, none prints on the printer.
    bool AllowPrintToFile = false;
    bool PrintToFile = false;
    std::string FileName;
    bool Execute();
};

}  // namespace ui
