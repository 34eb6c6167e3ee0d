#pragma once
// Controls: visual components placed on a parent, with the focus, keyboard
// and mouse events that the screens bind by name.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"

namespace ui {

class TWinControl;
class TCustomForm;
class TPopupMenu;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

class TControl : public TComponent {
public:
    TControl() = default;
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Moves the control under another parent (null takes it off any parent).
    void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { left_ = v; }
    void SetTop(int v) { top_ = v; }
    void SetWidth(int v) { width_ = v; }
    void SetHeight(int v) { height_ = v; }
    void SetBounds(int left, int top, int width, int height);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign a) { align_ = a; }

    // Its place on the lines of its parent, for a page that lays lines out
    // rather than pixels (Layout.h): line 0 is none; order on the line; the
    // name of the control it stands with (a look-up's button, a name text).
    int LayoutLine() const { return layoutLine_; }
    int LayoutOrder() const { return layoutOrder_; }
    const std::string& LayoutBeside() const { return layoutBeside_; }
    void SetLayoutPlace(int line, int order, const std::string& beside = {});

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    // Visible itself and through every parent up to its form.
    bool Showing() const;

    // Caption and Text are one text, as in the original platform.
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& text) { SetText(text); }

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }

    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    // The form the control stands on (itself for a form); null when none.
    TCustomForm* ParentForm() const;

    // Focus: only windowed controls take it.
    virtual bool IsWindowed() const { return false; }
    virtual bool CanFocus() const;
    // Raises "Cannot focus a disabled or invisible window" when it cannot,
    // also while its form is not shown.
    void SetFocus();
    bool Focused() const;

    // Programmatic click, as the original's Click method (runs OnClick).
    virtual void Click();
    void DblClick();

    // Events, bound by the form that owns the control.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // Entry points used by the form when the focus and keys move. A control
    // overrides them to add its own behaviour around the events.
    virtual void DoEnter();
    virtual void DoExit();
    // The focus has gone elsewhere, once every exit of its move has run (a
    // data-aware edit shows its field's display text again).
    virtual void WndKillFocus() {}
    virtual void KeyDown(Word& key, TShiftState shift);
    virtual void KeyUp(Word& key, TShiftState shift);
    virtual void KeyPress(char32_t& key);
    // A mouse button pressed and released over the control.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Whether the control keeps a key that the form would otherwise use for
    // dialog navigation (Enter, Tab, Esc, arrows).
    virtual bool WantsKey(Word key, TShiftState shift) const;
    // Whether the arrow keys are the control's own (edits, lists, grids);
    // on one that does not use them they move the focus among its siblings.
    virtual bool WantsArrows() const { return true; }
    // Runs OnChange.
    virtual void Change();
    // What the native control does with a key or character that nobody
    // swallowed (an edit inserts the character, a grid moves its row).
    virtual void WndKeyDown(Word key, TShiftState shift);
    virtual void WndChar(char32_t ch);

    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Called after the text changed; edits raise OnChange from here.
    virtual void TextChanged() {}
    // The text as the control keeps it (a masked edit lays it into its mask).
    virtual std::string NormalizeText(const std::string& text) const { return text; }

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = TAlign::alNone;
    int layoutLine_ = 0, layoutOrder_ = 0;
    std::string layoutBeside_;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    std::string text_;
    std::string hint_;
    TColor color_ = clBtnFace;
    TFont font_;
    TCursor cursor_ = TCursor::crDefault;
    TPopupMenu* popupMenu_ = nullptr;
};

// A control without a window of its own (labels, speed buttons, images).
class TGraphicControl : public TControl {
public:
};

// A control with a window: it can hold children and take the focus.
class TWinControl : public TControl {
public:
    TWinControl();
    ~TWinControl() override;

    bool IsWindowed() const override { return true; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    const std::vector<TControl*>& ControlList() const { return controls_; }

    // Position among the windowed siblings; Enter and Tab follow it.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    // Whether a mouse click gives it the focus (edits and buttons take it
    // whatever their TabStop; containers do not).
    virtual bool FocusOnClick() const { return tabStop_; }

    // Windowed descendants in tab order: each container before its children.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next control (after current, wrapping) that can take the focus and,
    // with checkTabStop, has TabStop and, with checkParent, is a child of
    // this one itself; null when none.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent = false) const;
    // Focuses the control found by FindNextControl.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    bool ContainsControl(const TControl* control) const;

    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

private:
    friend class TControl;
    std::vector<TControl*> controls_;   // children in insertion order
    std::vector<TWinControl*> tabList_; // windowed children in tab order
    bool tabStop_ = false;
};

// A windowed control that draws itself (grids, lookup combos).
class TCustomControl : public TWinControl {
public:
};

// A control whose rows a user can choose (list box, list view, grids).
class TRowChooser {
public:
    virtual ~TRowChooser() = default;
    virtual int ChooserRowCount() const = 0;
    // Makes row (1 = first) the current one, as a user's click on it does.
    virtual void ChooseRow(int row) = 0;
};

// The control's form, or null.
TCustomForm* GetParentForm(const TControl* control);

// Creates a control owned by owner and placed on parent.
template <class T, class... Args>
T& CreateControl(TComponent& owner, const std::string& name, TWinControl* parent, Args&&... args) {
    T& c = Create<T>(owner, name, std::forward<Args>(args)...);
    if (parent) c.SetParent(parent);
    return c;
}

}  // namespace ui
