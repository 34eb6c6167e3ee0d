#pragma once
// Popup menus and their items, with the keyboard shortcuts the screens use.
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Keys.h"

namespace ui {

class TMenuItem : public TComponent {
public:
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c) { caption_ = c; }
    TShortCut ShortCut() const { return shortcut_; }
    void SetShortCut(TShortCut s) { shortcut_ = s; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }

    // Sub-items (the items belong to their owner, not to this item).
    void Add(TMenuItem& item);
    void Remove(TMenuItem& item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* ParentItem() const { return parent_; }

    // Runs OnClick when the item is enabled.
    virtual void Click();
    TNotifyEvent OnClick;

    // The enabled, visible item (this or below) with the shortcut; null when none.
    TMenuItem* FindShortCut(TShortCut shortcut);

    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    std::string caption_;
    std::string hint_;
    TShortCut shortcut_ = scNone;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
};

class TPopupMenu : public TComponent {
public:
    TPopupMenu();

    // The root item holding the menu's entries.
    TMenuItem& Items() { return *root_; }
    const TMenuItem& Items() const { return *root_; }
    // Adds an entry owned by owner (usually the form).
    TMenuItem& AddItem(TComponent& owner, const std::string& name, const std::string& caption,
                       TShortCut shortcut = scNone);
    // Clicks the item with the shortcut; false when there is none.
    bool IsShortCut(TShortCut shortcut);

    TNotifyEvent OnPopup;
    void Popup();

private:
    TOwned<TMenuItem> root_;
};

}  // namespace ui
