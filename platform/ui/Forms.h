#pragma once
// Forms, the application object and the screen object.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

namespace ui {

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;
// "OK", "Cancel", "Yes", ...; "None" for 0.
std::string ModalResultToText(TModalResult result);
// The inverse (case-insensitive, also the number); raises EConvertError.
TModalResult TextToModalResult(const std::string& text);

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
public:
    TCustomForm();
    ~TCustomForm() override;

    // The control with the focus; null when none.
    TWinControl* ActiveControl() const { return active_; }
    // Moves the focus: the exits of the control that had it and of its
    // containers that do not hold the new one run first (when one raises, the
    // focus stays and the error propagates), then the enters of the new
    // control's containers and of the control. An exit that asks for the
    // focus itself decides where it ends: on its own control it stays there,
    // elsewhere (or null) it goes there, and no exit runs twice. Setting null
    // only runs the exits. A form not shown yet only remembers the control
    // and runs its enter on showing.
    void SetActiveControl(TWinControl* control);
    // Focuses the first control in tab order that can take the focus.
    void SelectFirst();
    // Forgets the focus without running the exit (the focused control is
    // going away).
    void DropFocus(TWinControl* control);
    // The control (or a container of it) that has the focus is being hidden
    // or disabled: its exits run and the form is left with no active control
    // (an exit may still focus another); an error of an exit is shown and
    // the focus still leaves.
    void DefocusControl(TWinControl* control);

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) {
        modalResult_ = r;
        if (r == mrNone) modalClosed_ = false;
    }
    bool Modal() const { return modal_; }
    // Activated again when a dialog or form shown over it closes; nothing for
    // a form never activated or one whose own OnActivate is running.
    void Reactivate();

    void Show();
    // Hands the form to the interaction interface until it closes; returns
    // the modal result. The caller frees the form as usual.
    TModalResult ShowModal();
    // Modal: sets ModalResult to Cancel. Otherwise asks OnCloseQuery, runs
    // OnClose and acts on its close action.
    void Close();
    bool CloseQuery();
    // Frees the form once pending work is done (Application.ProcessMessages).
    void Release();
    bool Released() const { return released_; }
    // For a modal form whose ModalResult was set: runs the close question and
    // OnClose; clears ModalResult when the close is refused, also by an error
    // (shown, nothing for Abort). True when the form has closed.
    bool CheckModalClose();

    // Keyboard input as a user types it on this form: shortcuts of the popup
    // menus, dialog keys (Tab, default and cancel buttons), key-down with key
    // preview, then the character.
    // A zeroed key-down stops the native handling of the key, not its character.
    void PressKey(Word key, TShiftState shift = 0);
    void PressChar(char32_t ch);
    // A character typed on the keyboard: its key-down, the character, its key-up.
    void TypeChar(char32_t ch);

    // Events.
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void SetVisible(bool v) override;
    bool CanFocus() const override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void Activate();
    virtual void Deactivate();
    virtual void DoClose(TCloseAction& action);

private:
    bool IsShortCut(TWinControl* target, TShortCut shortcut);
    bool DialogKey(TWinControl* target, Word key, TShiftState shift);
    // Alt+letter: the control whose caption underlines the letter ("&Novo")
    // acts as a click on it would; a label's moves the focus to its control.
    bool Accelerator(TWinControl& parent, char letter);
    // The control that takes typed input: the focused one while it can.
    TWinControl* KeyTarget() const;
    void MoveFocus(TWinControl* target);
    TWinControl* active_ = nullptr;
    bool moving_ = false;               // exits of a focus move are running
    bool requested_ = false;            // an exit asked for the focus meanwhile
    TWinControl* request_ = nullptr;    // where it asked the focus to go
    bool activated_ = false;
    bool activating_ = false;
    bool reactivating_ = false;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool modalClosed_ = false;
    bool released_ = false;
    bool destroyFired_ = false;
    bool loaded_ = false;
    bool pendingEnter_ = false;  // active control set before the form showed
    void LoadedOnce();
    void FocusOnShow();
    TModalResult RunModalLoop();
    TModalResult modalResult_ = mrNone;
};

class TForm : public TCustomForm {
public:
};

// Something that runs on the application's clock (timers).
class TTicker {
public:
    virtual ~TTicker() = default;
    // The time it wants to run next (a large value when idle).
    virtual int64_t NextDue() const = 0;
    virtual void Tick(int64_t now) = 0;
};

// The application: owner of the library's forms and of global error handling.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // The exception handler hook: every error that reaches the application
    // goes here; without a hook the error's message is shown.
    std::function<void(TObject* Sender, const std::exception& E)> OnException;
    // EAbort is silent; other errors go to OnException or to ShowException.
    void HandleException(TObject* sender, const std::exception& e);
    // Runs fn and hands any error to HandleException, as the message loop
    // does for a user's action; a failure of the interaction itself passes.
    void Guard(TObject* sender, const std::function<void()>& fn);
    void ShowException(const std::exception& e);

    // Frees the forms released since the last call.
    void ProcessMessages();
    void QueueRelease(TCustomForm& form);

    // A form owned by the application.
    template <class T, class... Args>
    T& CreateForm(const std::string& name, Args&&... args) {
        return Create<T>(*this, name, std::forward<Args>(args)...);
    }

    std::string Title = "Korva";
    // The mouse cursor of the whole application (the screen's).
    TCursor Cursor() const;
    void SetCursor(TCursor cursor);
    std::string ExeName;  // full path of the host program

    // Application.MessageBox: flags as MB_*; returns IDOK ... IDNO.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // Audible warnings given by controls (key refused); counted for tests.
    void Beep() { ++beeps_; }
    int BeepCount() const { return beeps_; }

    // The clock that timers run on, in milliseconds; tests advance it.
    int64_t TickCount() const { return ticks_; }
    void AdvanceTime(int64_t milliseconds);
    void AddTicker(TTicker* ticker);
    void RemoveTicker(TTicker* ticker);

private:
    std::vector<TTicker*> tickers_;
    std::vector<TCustomForm*> released_;
    int beeps_ = 0;
    int64_t ticks_ = 0;
};

// The screen: forms alive, the active form and the mouse cursor.
class TScreen {
public:
    TCursor Cursor = TCursor::crDefault;
    const std::vector<TCustomForm*>& Forms() const { return forms_; }
    // The form shown last and still visible (the modal one when there is one).
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    TCustomForm* FindForm(std::string_view name) const;
    // Forms shown, in order of activation (the active one last, modal forms above).
    const std::vector<TCustomForm*>& ShownForms() const { return shown_; }
    // Whether the form still exists.
    bool IsAlive(const TCustomForm* form) const;

private:
    friend class TCustomForm;
    friend class TApplication;
    std::vector<TCustomForm*> forms_;
    std::vector<TCustomForm*> shown_;  // in order of activation
};

TApplication& Application();
TScreen& Screen();

// Sets the cursor for a scope and restores the previous one on every exit.
class TCursorScope {
public:
    explicit TCursorScope(TCursor cursor) : saved_(Screen().Cursor) { Screen().Cursor = cursor; }
    ~TCursorScope() { Screen().Cursor = saved_; }
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;

private:
    TCursor saved_;
};

}  // namespace ui
