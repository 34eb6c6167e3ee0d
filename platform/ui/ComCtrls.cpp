/*
 * Implements tool buttons, tabbed pages, a list view, a status bar and a progress bar. A page
 * control keeps no list of sheets: its pages are the tab sheets among its child controls, and
 * active_ is its only state here. Switching pages, by program or by user, goes through
 * ChangeActivePage, which settles the focus before touching the pages; UserSelectPage adds the
 * change events around it. Navigation keys end in the same methods as a user's choice.
 */
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace ui {

TToolBar::TToolBar() { SetColor(clBtnFace); }

void TToolBar::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"ButtonWidth", std::to_string(ButtonWidth)});
    list.push_back({"ButtonHeight", std::to_string(ButtonHeight)});
}

// A check button toggles before its click runs, so the handler reads the new state. The menu item
// is clicked only when the button has no OnClick of its own.
void TToolButton::Click() {
    if (Style == TToolButtonStyle::tbsSeparator || Style == TToolButtonStyle::tbsDivider) return;
    if (Style == TToolButtonStyle::tbsCheck) down_ = !down_;
    if (MenuItem && !OnClick) {
        MenuItem->Click();
        return;
    }
    TGraphicControl::Click();
}

void TToolButton::GetProperties(TPropertyList& list) const {
    TGraphicControl::GetProperties(list);
    if (Style == TToolButtonStyle::tbsCheck) list.push_back({"Down", BoolText(down_)});
}

// ---- tab sheets ----

TTabSheet::~TTabSheet() {
    // Clears the page control's pointer to this sheet, which would otherwise dangle. No other page
    // is activated in its place.
    if (TPageControl* pc = PageControl()) pc->SheetRemoved(this);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

TTabSheet& CreateTabSheet(TComponent& owner, const std::string& name, TPageControl& pages,
                          const std::string& caption) {
    TTabSheet& sheet = CreateControl<TTabSheet>(owner, name, &pages);
    sheet.SetPageControl(&pages);
    sheet.SetCaption(caption);
    return sheet;
}

// The old page control is told while it is still the parent, since PageControl() reads the parent.
// SheetAdded follows SetParent because ChangeActivePage throws for a page of another parent.
void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (TPageControl* old = PageControl()) old->SheetRemoved(this);
    SetParent(pageControl);
    if (pageControl) pageControl->SheetAdded(this);
}

void TTabSheet::SetTabVisible(bool v) {
    tabVisible_ = v;
    TPageControl* pc = PageControl();
    // The search skips this sheet; when no other tab is visible it gives null, which asks for no
    // active page.
    if (!v && pc && pc->ActivePage() == this) pc->ChangeActivePage(pc->NextVisiblePage(this));
}

int TTabSheet::PageIndex() const {
    TPageControl* pc = PageControl();
    if (!pc) return -1;
    for (int i = 0; i < pc->PageCount(); ++i)
        if (pc->Pages(i) == this) return i;
    return -1;
}

void TTabSheet::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"TabVisible", BoolText(tabVisible_)});
    list.push_back({"PageIndex", std::to_string(PageIndex())});
}

bool TTabSheet::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "TabVisible")) SetTabVisible(TextBool(value));
    else return TWinControl::SetProperty(name, value);
    return true;
}

TPageControl::TPageControl() { SetTabStop(true); }

int TPageControl::PageCount() const {
    int n = 0;
    for (TControl* c : ControlList())
        if (dynamic_cast<TTabSheet*>(c)) ++n;
    return n;
}

// The index counts tab sheets only, hidden tabs included; a negative one never matches and throws
// too.
TTabSheet* TPageControl::Pages(int index) const {
    int n = 0;
    for (TControl* c : ControlList())
        if (auto* s = dynamic_cast<TTabSheet*>(c)) {
            if (n == index) return s;
            ++n;
        }
    throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TPageControl::SheetAdded(TTabSheet* sheet) {
    if (!active_) {
        SetActivePage(sheet);
    } else {
        sheet->TControl::SetVisible(false);
    }
}

void TPageControl::SheetRemoved(TTabSheet* sheet) {
    if (active_ == sheet) active_ = nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) { ChangeActivePage(page); }

bool TPageControl::ChangeActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this) throw rtl::Exception("The page does not belong to " + Name());
    if (page == active_) return true;
    TTabSheet* old = active_;
    TCustomForm* form = ParentForm();
    const bool focusOnOld = form && form->Visible() && old && form->ActiveControl() &&
                            old->ContainsControl(form->ActiveControl());
    if (focusOnOld) {
        // The focused control leaves first; its exit may keep it, and the page.
        form->SetActiveControl(old);
        if (form->ActiveControl() != old) return false;
    }
    active_ = page;
    // The new page is shown before CanFocus is asked, and the old one is hidden only after the
    // focus has left it. Failing a focusable page, the page control takes the focus.
    if (page) page->SetVisible(true);
    if (focusOnOld) form->SetActiveControl(page && page->CanFocus() ? static_cast<TWinControl*>(page) : this);
    if (old) {
        old->SetVisible(false);
        if (old->OnHide) old->OnHide(old);
    }
    if (page && page->OnShow) page->OnShow(page);
    // Checked after OnShow, so a handler that moved the focus elsewhere keeps its choice.
    if (focusOnOld && page && form->ActiveControl() == page)
        if (TWinControl* first = page->FindNextControl(nullptr, true, true)) first->SetFocus();
    return true;
}

TTabSheet* TPageControl::NextVisiblePage(TTabSheet* from) const {
    const int n = PageCount();
    const int start = from ? from->PageIndex() : -1;
    // Walks forward with wrap-around. With 3 pages and from at index 2, the steps give (2+1+3)%3 =
    // 0, then 1, then 2, which is from itself and is skipped. A null from starts at -1, so page 0
    // comes first.
    for (int step = 1; step < n + 1; ++step) {
        TTabSheet* p = Pages((start + step + n) % n);
        if (p != from && p->TabVisible()) return p;
    }
    return nullptr;
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) { SetActivePage(index < 0 ? nullptr : Pages(index)); }

// Both OnChanging and a focused control whose exit keeps the focus can stop the switch; Change()
// runs only after it succeeded.
void TPageControl::UserSelectPage(TTabSheet* page) {
    if (!page || page == active_) return;
    if (!page->TabVisible()) throw rtl::Exception("The tab " + page->Name() + " is hidden");
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    if (!ChangeActivePage(page)) return;
    Change();
}

void TPageControl::SelectNextPage(bool goForward) {
    const int n = PageCount();
    if (n == 0) return;
    int start = ActivePageIndex();
    for (int step = 1; step <= n; ++step) {
        // Without an active page, forward starts at -1 and backward at 0, so page 0 or the last
        // page is tried first. Adding n * 2 keeps the sum from going negative: from page 0 of 3,
        // backward gives (0-1+6)%3 = 2.
        int i = ((start < 0 ? (goForward ? -1 : 0) : start) + (goForward ? step : -step) + n * 2) % n;
        TTabSheet* p = Pages(i);
        if (p->TabVisible() && p != active_) {
            UserSelectPage(p);
            return;
        }
    }
}

void TPageControl::WndKeyDown(Word key, TShiftState shift) {
    if (key == VK_TAB && (shift & ssCtrl)) SelectNextPage(!(shift & ssShift));
    else if (key == VK_RIGHT && shift == 0) SelectNextPage(true);
    else if (key == VK_LEFT && shift == 0) SelectNextPage(false);
}

void TPageControl::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"ActivePage", active_ ? active_->Name() : std::string()});
}

// ---- list view ----

TListView::TListView() {
    SetTabStop(true);
    SetColor(clWindow);
}

// The reference points into Items, so a later AddItem may invalidate it.
TListItem& TListView::AddItem(const std::string& caption, std::vector<std::string> subItems) {
    Items.push_back(TListItem{caption, std::move(subItems)});
    return Items.back();
}

// An index out of range means no current row. With MultiSelect, rows already selected stay
// selected, even for -1.
void TListView::SetItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(Items.size())) index = -1;
    if (!MultiSelect)
        for (auto& it : Items) it.Selected = false;
    itemIndex_ = index;
    if (index >= 0) Items[static_cast<size_t>(index)].Selected = true;
}

TListItem* TListView::Selected() {
    if (itemIndex_ >= 0 && Items[static_cast<size_t>(itemIndex_)].Selected) return &Items[static_cast<size_t>(itemIndex_)];
    for (auto& it : Items)
        if (it.Selected) return &it;
    return nullptr;
}

int TListView::SelCount() const {
    return static_cast<int>(std::count_if(Items.begin(), Items.end(), [](const TListItem& i) { return i.Selected; }));
}

// Rows count from 1, item indexes from 0. Unlike SetItemIndex, a bad row throws.
void TListView::ChooseRow(int row) {
    if (row < 1 || row > static_cast<int>(Items.size()))
        throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + Name());
    SetItemIndex(row - 1);
    if (OnSelectItem) OnSelectItem(this, &Items[static_cast<size_t>(row - 1)], true);
    Click();
}

void TListView::WndKeyDown(Word key, TShiftState) {
    if (Items.empty()) return;
    // The last + 1 turns an index into a row: with 5 items and index 1, Down gives min(2, 4) + 1 =
    // 3. Without a current row both keys choose row 1; at either end the same row is chosen again,
    // events included.
    if (key == VK_DOWN) ChooseRow(std::min(itemIndex_ + 1, static_cast<int>(Items.size()) - 1) + 1);
    else if (key == VK_UP) ChooseRow(std::max(itemIndex_ - 1, 0) + 1);
}

void TListView::WndChar(char32_t ch) {
    if (ch == U' ' && Checkboxes && itemIndex_ >= 0) {
        Items[static_cast<size_t>(itemIndex_)].Checked = !Items[static_cast<size_t>(itemIndex_)].Checked;
        Change();
    }
}

void TListView::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"Items", std::to_string(Items.size())});
    list.push_back({"ItemIndex", std::to_string(itemIndex_)});
}

void TStatusBar::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    if (SimplePanel) {
        list.push_back({"SimpleText", SimpleText});
        return;
    }
    for (size_t i = 0; i < Panels.size(); ++i)
        list.push_back({"Panels[" + std::to_string(i) + "]", Panels[i].Text});
}

// StepIt and StepBy pass through here too: 95 plus a step of 10 stops at a Max of 100. std::clamp
// requires Min not to exceed Max.
void TProgressBar::SetPosition(int v) { position_ = std::clamp(v, Min, Max); }

void TProgressBar::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"Position", std::to_string(position_)});
    list.push_back({"Max", std::to_string(Max)});
}

}  // namespace ui
