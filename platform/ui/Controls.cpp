/*
 * Keeps the tree of visual controls and moves the keyboard focus over it. A parent link is held on
 * both sides, in the child's parent_ and in the parent's controls_ and, for windowed children,
 * tabList_, so SetParent changes it only through RemoveControl and InsertControl. Ownership is a
 * separate relation, and a child may be owned elsewhere. The active control is asked of the form:
 * the code here decides whether a control may take the focus and tells the form when one is
 * hidden, disabled or taken away.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace ui {

// ---- TControl ----

TControl::~TControl() {
    // Withdraws the request made in SetPopupMenu, so that the menu does not later notify a control
    // that is gone.
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    // The derived parts are already destroyed here, so IsWindowed() answers false inside
    // RemoveControl. That is why the tab list entry is searched by pointer there and not only for
    // windowed controls.
    if (parent_) parent_->RemoveControl(this);
}

// The old parent lets go first, which also drops the focus, and then the new one appends the
// control last in its lists. Passing the current parent returns early, so the tab position is
// kept.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw rtl::Exception("A control cannot be its own parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::SetLayoutPlace(int line, int order, const std::string& beside) {
    layoutLine_ = line;
    layoutOrder_ = order;
    layoutBeside_ = beside;
}

namespace {

// A focused control (or its container) hidden or disabled lets the focus go
// with its exits.
void LoseFocus(TControl& control) {
    // A control without a window neither holds the focus nor contains the one that does. The check
    // also makes the cast below valid.
    if (!control.IsWindowed()) return;
    TCustomForm* form = control.ParentForm();
    if (form && form != &control) form->DefocusControl(static_cast<TWinControl*>(&control));
}

}  // namespace

void TControl::SetVisible(bool v) {
    if (visible_ == v) return;
    // The flag changes before the focus leaves, so exit handlers and CanFocus already see the
    // control as hidden.
    visible_ = v;
    if (!v) LoseFocus(*this);
}

void TControl::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    if (!v) LoseFocus(*this);
}

// The climb ends at the first form, whose own flag still counts. A control that stands on no form
// counts as showing when its whole chain is visible.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        if (dynamic_cast<const TCustomForm*>(c)) break;
    }
    return true;
}

void TControl::SetText(const std::string& text) {
    std::string t = NormalizeText(text);
    // The comparison uses the normalized text, so a new spelling of what is already kept does not
    // raise TextChanged.
    if (t == text_) return;
    text_ = std::move(t);
    TextChanged();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = menu;
    if (menu) FreeNotification(menu);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Without this the pointer would outlive the menu, and GetProperties would read the name of a
    // freed object.
    if (operation == TOperation::opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

TCustomForm* TControl::ParentForm() const { return GetParentForm(this); }

TCustomForm* GetParentForm(const TControl* control) {
    // Climbs to the topmost control, so a form placed on another form yields the outer one, unlike
    // Showing and CanFocus, which stop at the first form they meet.
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

bool TControl::CanFocus() const {
    if (!IsWindowed()) return false;
    for (const TControl* c = this; c; c = c->parent_) {
        // The form's visibility is left to SetFocus. Its enabled flag counts for the controls on
        // it but not when the form asks about itself.
        if (dynamic_cast<const TCustomForm*>(c)) return c == this ? true : c->enabled_;
        if (!c->visible_ || !c->enabled_) return false;
    }
    return false;  // not on a form
}

void TControl::SetFocus() {
    TCustomForm* form = ParentForm();
    if (!form || form == this || !form->Visible() || !CanFocus())
        throw rtl::Exception("Cannot focus a disabled or invisible window");
    form->SetActiveControl(static_cast<TWinControl*>(this));
}

bool TControl::Focused() const {
    TCustomForm* form = ParentForm();
    return form && form->ActiveControl() == this;
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TControl::KeyDown(Word& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TControl::KeyUp(Word& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// The key goes by reference, so a handler or an override can replace it, or swallow it by setting
// it to 0 as TDBEdit does.
void TControl::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

bool TControl::WantsKey(Word, TShiftState) const { return false; }

void TControl::WndKeyDown(Word, TShiftState) {}

void TControl::WndChar(char32_t) {}

void TControl::Change() {
    if (OnChange) OnChange(this);
}

void TControl::GetProperties(TPropertyList& list) const {
    TComponent::GetProperties(list);
    list.push_back({"Parent", parent_ ? parent_->Name() : std::string()});
    list.push_back({"Left", std::to_string(left_)});
    list.push_back({"Top", std::to_string(top_)});
    list.push_back({"Width", std::to_string(width_)});
    list.push_back({"Height", std::to_string(height_)});
    list.push_back({"Visible", BoolText(visible_)});
    list.push_back({"Enabled", BoolText(enabled_)});
    list.push_back({"Caption", text_});
    list.push_back({"Hint", hint_});
    list.push_back({"Color", ColorToString(color_)});
    list.push_back({"Font.Style", FontStylesToString(font_.Style)});
    list.push_back({"Font.Color", ColorToString(font_.Color)});
    list.push_back({"PopupMenu", popupMenu_ ? popupMenu_->Name() : std::string()});
}

// Visible, Enabled and the text go through their setters, so the focus and TextChanged follow as
// they do from code. Names not handled here, such as Parent, get the base's answer although
// GetProperties lists them.
bool TControl::SetProperty(std::string_view name, const std::string& value) {
    auto is = [&](const char* n) { return rtl::SameText(name, n); };
    if (is("Left")) left_ = TextInt(value);
    else if (is("Top")) top_ = TextInt(value);
    else if (is("Width")) width_ = TextInt(value);
    else if (is("Height")) height_ = TextInt(value);
    else if (is("Visible")) SetVisible(TextBool(value));
    else if (is("Enabled")) SetEnabled(TextBool(value));
    else if (is("Caption") || is("Text")) SetText(value);
    else if (is("Hint")) hint_ = value;
    else if (is("Color")) color_ = StringToColor(value);
    else return TComponent::SetProperty(name, value);
    return true;
}

// ---- TWinControl ----

TWinControl::TWinControl() = default;

TWinControl::~TWinControl() {
    // Owned components go while this control is still whole, and children
    // owned elsewhere forget their parent.
    DestroyComponents();
    // The links are cleared directly because RemoveControl would erase from controls_ while this
    // loop walks it.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return controls_[index];
}

// Expects a control already detached from its former parent, as SetParent ensures.
void TWinControl::InsertControl(TControl* control) {
    control->parent_ = this;
    controls_.push_back(control);
    if (control->IsWindowed()) tabList_.push_back(static_cast<TWinControl*>(control));
}

void TWinControl::RemoveControl(TControl* control) {
    // The focus goes before the links are cut: ContainsControl climbs from the active control
    // through its parents, and the form is reached through this one.
    if (TCustomForm* form = GetParentForm(this)) {
        TWinControl* active = form->ActiveControl();
        if (active && (active == control ||
                       (control->IsWindowed() && static_cast<TWinControl*>(control)->ContainsControl(active))))
            form->DropFocus(active);
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    control->parent_ = nullptr;
}

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The limit is taken after the control has left the list. With A, B, C, moving A to 5 leaves
    // B, C, clamps 5 to 2 and gives B, C, A; a negative order puts it first.
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// A control counts as containing itself; null is contained in nothing.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int n = static_cast<int>(list.size());
    int start = -1;
    if (current) {
        auto it = std::find(list.begin(), list.end(), current);
        if (it != list.end()) start = static_cast<int>(it - list.begin());
    }
    // With no usable current the search starts one place before the wanted end. For n = 4, going
    // forward starts at 3 and tries (3 + 1) % 4 = 0 first; going back starts at 0 and tries (0 - 1
    // + 4) % 4 = 3.
    if (start < 0) start = goForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        int i = goForward ? (start + step) % n : (start - step + n) % n;
        TWinControl* c = list[i];
        // The current control is not its own successor, so a lone candidate yields null and
        // SelectNext leaves the focus where it is.
        if (c == current) continue;
        if (!c->CanFocus()) continue;
        if (checkTabStop && !c->TabStop()) continue;
        if (checkParent && c->Parent() != this) continue;
        return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    TWinControl* next = FindNextControl(current, goForward, checkTabStop);
    // CanFocus does not look at the form's visibility, so on a hidden form a control can be found
    // and SetFocus still raises.
    if (next) next->SetFocus();
}

void TWinControl::GetProperties(TPropertyList& list) const {
    TControl::GetProperties(list);
    list.push_back({"TabOrder", std::to_string(TabOrder())});
    list.push_back({"TabStop", BoolText(tabStop_)});
}

bool TWinControl::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "TabOrder")) SetTabOrder(TextInt(value));
    else if (rtl::SameText(name, "TabStop")) tabStop_ = TextBool(value);
    else return TControl::SetProperty(name, value);
    return true;
}

}  // namespace ui
