#include "platform/ui/Forms.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

namespace {
constexpr const char* kResultNames[] = {"None", "OK", "Cancel", "Abort", "Retry", "Ignore",
                                        "Yes",  "No", "All",    "NoToAll", "YesToAll", "Close"};
}

std::string ModalResultToText(TModalResult result) {
    if (result >= 0 && result <= mrClose) return kResultNames[result];
    if (result == IDTIMEOUT) return "Timeout";
    return std::to_string(result);
}

TModalResult TextToModalResult(const std::string& text) {
    for (int i = 0; i <= mrClose; ++i)
        if (rtl::SameText(text, kResultNames[i])) return i;
    if (rtl::SameText(text, "Ok")) return mrOk;
    if (rtl::SameText(text, "Timeout")) return IDTIMEOUT;
    int64_t n = 0;
    if (!text.empty() && text.size() <= 5 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        for (char c : text) n = n * 10 + (c - '0');
        if (n <= mrClose || n == IDTIMEOUT) return static_cast<TModalResult>(n);
    }
    throw rtl::EConvertError("'" + text + "' is not a modal result");
}

// ---- TCustomForm ----

TCustomForm::TCustomForm() {
    SetVisible(false);
    Screen().forms_.push_back(this);
}

TCustomForm::~TCustomForm() {
    DestroyComponents();
    auto& forms = Screen().forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    auto& shown = Screen().shown_;
    shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
}

namespace {

// Runs a form's own event as the message loop does: an error is shown
// (nothing for Abort) and the form goes on.
void RunFormEvent(TCustomForm* form, const TNotifyEvent& event) {
    if (event) Application().Guard(form, [&] { event(form); });
}

}  // namespace

void TCustomForm::AfterConstruction() { RunFormEvent(this, OnCreate); }

void TCustomForm::BeforeDestruction() {
    if (destroyFired_) return;
    destroyFired_ = true;
    // A form is freed from its owner's destructor: nothing may leave here. An
    // error of OnDestroy (or of an event it sets off) goes to the
    // application's handler and the freeing goes on; when the handler cannot
    // show it either (the screens are going), the message goes to standard
    // error. A script failure was recorded by the scripted interaction, whose
    // Verify reports it.
    if (!OnDestroy) return;
    try {
        OnDestroy(this);
    } catch (const EInteractionFailure&) {
    } catch (const std::exception& e) {
        try {
            Application().HandleException(this, e);
        } catch (...) {
            std::fprintf(stderr, "%s: %s\n", Name().c_str(), e.what());
            std::fflush(stderr);
        }
    }
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == active_) active_ = nullptr;
    if (component == request_) request_ = nullptr;
}

void TCustomForm::DropFocus(TWinControl* control) {
    if (control && (control == active_ || control->ContainsControl(active_))) {
        active_ = nullptr;
        pendingEnter_ = false;
    }
}

void TCustomForm::DefocusControl(TWinControl* control) {
    if (!control || !active_ || !control->ContainsControl(active_)) return;
    if (!Visible()) {
        DropFocus(control);
        return;
    }
    // A move under way settles where the focus ends once its exits are done.
    if (moving_) return;
    TWinControl* old = active_;
    try {
        SetActiveControl(nullptr);
    } catch (const EInteractionFailure&) {
        throw;
    } catch (const std::exception& e) {
        if (active_ == old) DropFocus(old);
        Application().HandleException(this, e);
    }
}

bool TCustomForm::CanFocus() const { return Visible() && Enabled(); }

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control && (control == this || !ContainsControl(control) || !control->CanFocus()))
        throw rtl::Exception("Cannot focus a disabled or invisible window");
    if (!Visible()) {
        // A form not yet shown only remembers its active control; the enter
        // runs when the form shows.
        active_ = control;
        pendingEnter_ = control != nullptr;
        return;
    }
    if (moving_) {
        // Asked from inside an exit: the move under way goes there instead.
        requested_ = true;
        request_ = control;
        return;
    }
    if (control == active_) return;
    pendingEnter_ = false;
    MoveFocus(control);
}

void TCustomForm::MoveFocus(TWinControl* target) {
    TWinControl* const old = active_;
    // The old control's chain as it was, compared by address only later: a
    // handler may free any of them.
    std::vector<TWinControl*> oldChain;
    for (TWinControl* c = old; c && c != this; c = c->Parent()) oldChain.push_back(c);
    std::vector<TWinControl*> exited;
    bool keep = false;
    moving_ = true;
    requested_ = false;
    request_ = nullptr;
    try {
        for (;;) {
            if (old && active_ != old) break;  // freed by an exit
            TWinControl* next = nullptr;
            for (TWinControl* c = old; c && c != this; c = c->Parent()) {
                if (target && c->ContainsControl(target)) break;
                if (std::find(exited.begin(), exited.end(), c) == exited.end()) {
                    next = c;
                    break;
                }
            }
            if (!next) break;
            exited.push_back(next);
            next->DoExit();
            if (requested_) {
                requested_ = false;
                if (request_ == old) {
                    keep = true;
                    break;
                }
                target = request_;
            }
        }
    } catch (...) {
        moving_ = false;
        request_ = nullptr;
        throw;  // the exit refused: the focus stays
    }
    moving_ = false;
    request_ = nullptr;
    if (keep && active_ == old && old->CanFocus()) return;
    if (target && (!ContainsControl(target) || !target->CanFocus())) target = nullptr;
    if (!target && keep) target = active_ == old ? FindNextControl(old, true, true) : nullptr;
    const bool oldAlive = old && active_ == old;
    active_ = target;
    if (oldAlive && old != target) Application().Guard(old, [old] { old->WndKillFocus(); });
    if (!target || active_ != target) return;
    std::vector<TWinControl*> enters;
    for (TWinControl* c = target; c && c != this; c = c->Parent()) {
        if (std::find(oldChain.begin(), oldChain.end(), c) != oldChain.end() &&
            std::find(exited.begin(), exited.end(), c) == exited.end())
            break;  // still entered: the focus never left it
        enters.push_back(c);
    }
    for (auto it = enters.rbegin(); it != enters.rend(); ++it) {
        (*it)->DoEnter();
        if (active_ != target) return;  // an enter moved the focus on
    }
}

void TCustomForm::FocusOnShow() {
    if (active_ && pendingEnter_) {
        pendingEnter_ = false;
        if (active_->CanFocus()) {
            active_->DoEnter();
            return;
        }
        active_ = nullptr;
    }
    if (!active_) SelectFirst();
}

void TCustomForm::SelectFirst() {
    if (TWinControl* first = FindNextControl(nullptr, true, true)) first->SetFocus();
}

void TCustomForm::SetVisible(bool v) {
    if (v == Visible()) return;
    TWinControl::SetVisible(v);
    auto& shown = Screen().shown_;
    shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
    if (v) shown.push_back(this);
}

void TCustomForm::DoShow() { RunFormEvent(this, OnShow); }

void TCustomForm::Activate() {
    activated_ = true;
    activating_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{activating_};
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Reactivate() {
    // The message of an error in OnActivate closing must not activate again.
    if (!activated_ || activating_ || reactivating_ || !Visible()) return;
    reactivating_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reactivating_};
    Application().Guard(this, [this] { Activate(); });
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::LoadedOnce() {
    if (loaded_) return;
    loaded_ = true;
    std::function<void(TComponent&)> walk = [&](TComponent& c) {
        for (TComponent* child : c.ComponentList()) {
            child->Loaded();
            walk(*child);
        }
    };
    walk(*this);
}

void TCustomForm::Show() {
    LoadedOnce();
    if (Visible()) {
        Activate();
        return;
    }
    SetVisible(true);
    DoShow();
    Activate();
    FocusOnShow();
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || modal_) throw rtl::Exception("Cannot make a visible window modal");
    TCustomForm* previous = Screen().ActiveForm();
    TModalResult result = RunModalLoop();
    // The form underneath is active again, as when any window over it closes.
    if (previous && previous != this && Screen().IsAlive(previous)) previous->Reactivate();
    return result;
}

TModalResult TCustomForm::RunModalLoop() {
    LoadedOnce();
    modal_ = true;
    modalClosed_ = false;
    modalResult_ = mrNone;
    struct Done {
        TCustomForm& f;
        ~Done() {
            f.modal_ = false;
            if (f.Visible()) {
                f.SetVisible(false);
                if (f.OnHide) f.OnHide(&f);
            }
        }
    } done{*this};
    SetVisible(true);
    DoShow();
    Activate();
    FocusOnShow();
    // A show handler may already have decided the result.
    if (modalResult_ == mrNone || !CheckModalClose()) {
        Interaction().RunModal(*this);
        if (modalResult_ == mrNone)
            throw EInteractionFailure("The form " + Name() + " was left open by the interaction");
    }
    Deactivate();
    return modalResult_;
}

bool TCustomForm::CheckModalClose() {
    if (modalResult_ == mrNone) return false;
    if (modalClosed_) return true;  // already closed; the close events ran once
    TCloseAction action = TCloseAction::caHide;
    try {
        if (!CloseQuery()) action = TCloseAction::caNone;
        else DoClose(action);
    } catch (const EInteractionFailure&) {
        modalResult_ = mrNone;
        throw;
    } catch (const std::exception& e) {
        // A close that failed keeps the form open: nothing may look confirmed.
        modalResult_ = mrNone;
        Application().HandleException(this, e);
        return false;
    }
    if (action == TCloseAction::caNone) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == TCloseAction::caFree) Release();
    modalClosed_ = true;
    return true;
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    switch (action) {
        case TCloseAction::caNone: return;
        case TCloseAction::caHide:
        case TCloseAction::caMinimize:
            if (Visible()) {
                SetVisible(false);
                if (OnHide) OnHide(this);
            }
            return;
        case TCloseAction::caFree:
            if (Visible()) SetVisible(false);
            Release();
            return;
    }
}

void TCustomForm::Release() {
    if (released_) return;
    released_ = true;
    Application().QueueRelease(*this);
}

bool TCustomForm::IsShortCut(TWinControl* target, TShortCut shortcut) {
    for (TControl* c = target; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(shortcut)) return true;
    return false;
}

namespace {

// The letter a caption underlines ("&Novo": 'N'), upper case; 0 for none.
char AcceleratorOf(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(caption[i + 1]);
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : 0;
    }
    return 0;
}

// Whether the control and every container up to its form take the mouse.
bool TakesInput(const TControl& c) {
    for (const TControl* p = &c; p; p = p->Parent())
        if (!p->Enabled()) return false;
    return c.Showing();
}

}  // namespace

bool TCustomForm::Accelerator(TWinControl& parent, char letter) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (auto* sheet = dynamic_cast<TTabSheet*>(c)) {
            TPageControl* pages = sheet->PageControl();
            if (pages && sheet->TabVisible() && sheet->Enabled() && TakesInput(*pages) &&
                AcceleratorOf(sheet->Caption()) == letter) {
                pages->UserSelectPage(sheet);
                return true;
            }
        }
        if (!c->Showing()) continue;
        if (AcceleratorOf(c->Caption()) == letter && TakesInput(*c)) {
            if (auto* label = dynamic_cast<TLabel*>(c)) {
                if (TWinControl* to = label->FocusControl(); to && to->CanFocus()) {
                    to->SetFocus();
                    return true;
                }
            } else if (auto* box = dynamic_cast<TCustomCheckBox*>(c)) {
                if (box->CanFocus()) box->SetFocus();
                if (ActiveControl() == box) box->Toggle();
                return true;
            } else if (auto* button = dynamic_cast<TButtonControl*>(c)) {
                // the exit of the control left may keep the focus, and then nothing is pressed
                if (button->CanFocus()) button->SetFocus();
                if (ActiveControl() == button) button->Click();
                return true;
            } else if (dynamic_cast<TSpeedButton*>(c) || dynamic_cast<TToolButton*>(c)) {
                c->Click();
                return true;
            }
        }
        if (auto* w = dynamic_cast<TWinControl*>(c); w && Accelerator(*w, letter)) return true;
    }
    return false;
}

bool TCustomForm::DialogKey(TWinControl* target, Word key, TShiftState shift) {
    if ((shift & ssAlt) && !(shift & ssCtrl) && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) &&
        Accelerator(*this, static_cast<char>(key)))
        return true;
    if (target && target != this && target->WantsKey(key, shift)) return false;
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
        SelectNext(target == this ? nullptr : target, !(shift & ssShift), true);
        return true;
    }
    // On a control that does not use them (a button, a check box) the arrows
    // move the focus to the previous or next control of the same parent, in
    // tab order and whatever its TabStop, wrapping at the ends.
    if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && !(shift & ssAlt) && target &&
        target != this && !target->WantsArrows()) {
        if (TWinControl* parent = target->Parent())
            if (TWinControl* next = parent->FindNextControl(target, key == VK_RIGHT || key == VK_DOWN, false, true))
                next->SetFocus();
        return true;
    }
    if ((key == VK_RETURN || key == VK_ESCAPE) && shift == 0) {
        // A focused button takes Enter itself; otherwise the default
        // button takes Enter and the cancel button Esc.
        if (key == VK_RETURN) {
            if (auto* b = dynamic_cast<TButton*>(target)) {
                b->Click();
                return true;
            }
        }
        std::vector<TWinControl*> list;
        GetTabOrderList(list);
        for (TWinControl* c : list) {
            auto* b = dynamic_cast<TButton*>(c);
            if (!b || !b->Showing() || !b->Enabled()) continue;
            if ((key == VK_RETURN && b->Default()) || (key == VK_ESCAPE && b->Cancel())) {
                b->Click();
                return true;
            }
        }
    }
    return false;
}

TWinControl* TCustomForm::KeyTarget() const {
    return active_ && active_->CanFocus() ? active_ : const_cast<TCustomForm*>(this);
}

void TCustomForm::PressKey(Word key, TShiftState shift) {
    TWinControl* target = KeyTarget();
    if (IsShortCut(target, ShortCut(key, shift))) return;
    if (DialogKey(target, key, shift)) return;
    Word k = key;
    if (keyPreview_ && target != this) KeyDown(k, shift);
    if (k != 0) target->KeyDown(k, shift);
    // The character is already on its way: a zeroed key only stops the
    // control's own handling of the key.
    if (k != 0) target->WndKeyDown(k, shift);
    char32_t ch = 0;
    if (key == VK_RETURN) ch = U'\r';
    else if (key == VK_ESCAPE) ch = 27;
    else if (key == VK_BACK) ch = 8;
    else if (key == VK_SPACE) ch = U' ';
    if (ch && !(shift & (ssCtrl | ssAlt))) PressChar(ch);
}

void TCustomForm::PressChar(char32_t ch) {
    // The character goes to the control that has the focus when it arrives.
    TWinControl* target = KeyTarget();
    char32_t k = ch;
    if (keyPreview_ && target != this) {
        KeyPress(k);
        if (k == 0) return;
        target = KeyTarget();  // the preview may have moved the focus
    }
    target->KeyPress(k);
    if (k == 0) return;
    target->WndChar(k);
}

void TCustomForm::TypeChar(char32_t ch) {
    Word key = CharToVirtualKey(ch);
    TShiftState shift = (ch >= U'A' && ch <= U'Z') ? ssShift : 0;
    if (key != 0) {
        TWinControl* target = KeyTarget();
        Word k = key;
        if (keyPreview_ && target != this) KeyDown(k, shift);
        if (k != 0) target->KeyDown(k, shift);
    }
    PressChar(ch);
    if (key != 0) {
        TWinControl* target = KeyTarget();
        Word k = key;
        if (keyPreview_ && target != this) KeyUp(k, shift);
        if (k != 0) target->KeyUp(k, shift);
    }
}

void TCustomForm::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"KeyPreview", BoolText(keyPreview_)});
    list.push_back({"ActiveControl", active_ ? active_->Name() : std::string()});
    list.push_back({"ModalResult", ModalResultToText(modalResult_)});
}

bool TCustomForm::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "KeyPreview")) keyPreview_ = TextBool(value);
    else if (rtl::SameText(name, "ModalResult")) modalResult_ = TextToModalResult(value);
    else return TWinControl::SetProperty(name, value);
    return true;
}

// ---- TApplication ----

TApplication::TApplication() {
    SetName("Application");
    Screen();  // built first so that it outlives the forms freed here
}

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::HandleException(TObject* sender, const std::exception& e) {
    if (dynamic_cast<const rtl::EAbort*>(&e)) return;
    if (OnException) {
        OnException(sender, e);
        return;
    }
    ShowException(e);
}

void TApplication::Guard(TObject* sender, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EInteractionFailure&) {
        throw;  // the test or script went wrong, not the screen
    } catch (const std::exception& e) {
        HandleException(sender, e);
    }
}

void TApplication::ShowException(const std::exception& e) {
    std::string text = e.what();
    MessageBox(text, Title, MB_OK | MB_ICONERROR);
}

TCursor TApplication::Cursor() const { return Screen().Cursor; }

void TApplication::SetCursor(TCursor cursor) { Screen().Cursor = cursor; }

void TApplication::QueueRelease(TCustomForm& form) {
    if (std::find(released_.begin(), released_.end(), &form) == released_.end()) released_.push_back(&form);
}

void TApplication::ProcessMessages() {
    auto pending = std::move(released_);
    released_.clear();
    for (TCustomForm* form : pending) {
        // Only a form that has an owner can be freed here; one held by its
        // caller is freed when the caller lets it go.
        if (!Screen().IsAlive(form)) continue;
        // A modal form is freed once its ShowModal has returned.
        if (form->Modal()) {
            released_.push_back(form);
            continue;
        }
        if (TComponent* owner = form->Owner()) owner->FreeComponent(*form);
    }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ui::MessageBox(text, caption, flags);
}

void TApplication::AddTicker(TTicker* ticker) { tickers_.push_back(ticker); }

void TApplication::RemoveTicker(TTicker* ticker) {
    tickers_.erase(std::remove(tickers_.begin(), tickers_.end(), ticker), tickers_.end());
}

void TApplication::AdvanceTime(int64_t milliseconds) {
    const int64_t end = ticks_ + std::max<int64_t>(milliseconds, 0);
    // Jump from one due time to the next so that every timer fires as often
    // as its interval allows within the span.
    for (;;) {
        int64_t due = end + 1;
        for (TTicker* t : tickers_) due = std::min(due, t->NextDue());
        if (due > end) break;
        ticks_ = std::max(ticks_, due);
        auto tickers = tickers_;
        for (TTicker* t : tickers)
            if (std::find(tickers_.begin(), tickers_.end(), t) != tickers_.end() && t->NextDue() <= ticks_)
                t->Tick(ticks_);
        ProcessMessages();
    }
    ticks_ = end;
}

TApplication& Application() {
    static TApplication app;
    return app;
}

// ---- TScreen ----

TCustomForm* TScreen::ActiveForm() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if ((*it)->Modal()) return *it;
    return shown_.empty() ? nullptr : shown_.back();
}

TWinControl* TScreen::ActiveControl() const {
    TCustomForm* f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

bool TScreen::IsAlive(const TCustomForm* form) const {
    return std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

TCustomForm* TScreen::FindForm(std::string_view name) const {
    for (TCustomForm* f : forms_)
        if (rtl::SameText(f->Name(), name)) return f;
    return nullptr;
}

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace ui
