/*
 * Keeps a tree of menu items and turns keyboard shortcuts into clicks. Items point to their
 * sub-items and to their parent, and Add, Remove and the destructor keep both directions in step
 * without deleting sub-items. TPopupMenu holds a root item: AddItem hangs the entries under it,
 * and IsShortCut searches from it and clicks what it finds.
 */
#include "platform/ui/Menus.h"

#include <algorithm>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

TMenuItem::~TMenuItem() {
    // Both directions are unlinked, so items may be destroyed in any order without leaving a
    // pointer to a dead one.
    if (parent_) parent_->Remove(*this);
    for (TMenuItem* item : items_) item->parent_ = nullptr;
}

void TMenuItem::Add(TMenuItem& item) {
    // An item stands under one parent at a time. Adding it again to the same parent moves it to
    // the end.
    if (item.parent_) item.parent_->Remove(item);
    item.parent_ = this;
    items_.push_back(&item);
}

void TMenuItem::Remove(TMenuItem& item) {
    items_.erase(std::remove(items_.begin(), items_.end(), &item), items_.end());
    item.parent_ = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

void TMenuItem::Click() {
    if (enabled_ && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortcut) {
    // Items without a shortcut hold scNone, so a search for it would match the first of them.
    if (shortcut == scNone) return nullptr;
    // The search goes depth first and the first match wins; the item it starts from is not
    // compared itself.
    for (TMenuItem* item : items_) {
        if (item->shortcut_ == shortcut) return item;
        if (TMenuItem* sub = item->FindShortCut(shortcut)) return sub;
    }
    return nullptr;
}

void TMenuItem::GetProperties(TPropertyList& list) const {
    TComponent::GetProperties(list);
    list.push_back({"Caption", caption_});
    list.push_back({"ShortCut", ShortCutToText(shortcut_)});
    list.push_back({"Enabled", BoolText(enabled_)});
    list.push_back({"Visible", BoolText(visible_)});
    list.push_back({"Checked", BoolText(checked_)});
    list.push_back({"Hint", hint_});
}

bool TMenuItem::SetProperty(std::string_view name, const std::string& value) {
    auto is = [&](const char* n) { return rtl::SameText(name, n); };
    if (is("Caption")) caption_ = value;
    else if (is("ShortCut")) shortcut_ = TextToShortCut(value);
    else if (is("Enabled")) enabled_ = TextBool(value);
    else if (is("Visible")) visible_ = TextBool(value);
    else if (is("Checked")) checked_ = TextBool(value);
    else if (is("Hint")) hint_ = value;
    else return TComponent::SetProperty(name, value);
    return true;
}

TPopupMenu::TPopupMenu() : root_(new TMenuItem) {}

TMenuItem& TPopupMenu::AddItem(TComponent& owner, const std::string& name, const std::string& caption,
                               TShortCut shortcut) {
    TMenuItem& item = Create<TMenuItem>(owner, name);
    item.SetCaption(caption);
    item.SetShortCut(shortcut);
    root_->Add(item);
    return item;
}

bool TPopupMenu::IsShortCut(TShortCut shortcut) {
    TMenuItem* item = root_->FindShortCut(shortcut);
    // A disabled item lets the key go on to the control.
    if (!item || !item->Enabled()) return false;
    item->Click();
    return true;
}

void TPopupMenu::Popup() {
    if (OnPopup) OnPopup(this);
}

}  // namespace ui
