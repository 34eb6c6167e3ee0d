#pragma once
// Tool bar, page control, list view, status bar and progress bar.
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

class TMenuItem;

class TToolBar : public TWinControl {
public:
    TToolBar();
    int ButtonWidth = 23;
    int ButtonHeight = 22;
    bool ShowCaptions = false;
    bool Flat = true;
    void GetProperties(TPropertyList& list) const override;
};

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// A tool bar button: it has no window, so clicking it leaves the focus alone.
class TToolButton : public TGraphicControl {
public:
    TToolButtonStyle Style = TToolButtonStyle::tbsButton;
    bool Grouped = false;
    TMenuItem* MenuItem = nullptr;
    bool Down() const { return down_; }
    void SetDown(bool v) { down_ = v; }
    // A check button toggles; a button bound to a menu item clicks it.
    void Click() override;
    void GetProperties(TPropertyList& list) const override;

private:
    bool down_ = false;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
    ~TTabSheet() override;
    TPageControl* PageControl() const;
    // Places the sheet on a page control (as its last page).
    void SetPageControl(TPageControl* pageControl);
    bool TabVisible() const { return tabVisible_; }
    // Hiding the active page's tab shows another page, without the page
    // control's change events.
    void SetTabVisible(bool v);
    int PageIndex() const;
    int ImageIndex = -1;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    bool tabVisible_ = true;
};

// A new last page of pages, named, captioned and owned by owner.
TTabSheet& CreateTabSheet(TComponent& owner, const std::string& name, TPageControl& pages,
                          const std::string& caption);


class TPageControl : public TWinControl {
public:
    TPageControl();
    int PageCount() const;
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return active_; }
    // Programmatic: shows the page, runs no change event. When the focus is
    // on the old page it moves to the new one first (the old control's exit
    // runs); an exit that keeps it keeps the old page too.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // A user's click on a tab: OnChanging may refuse, then OnChange.
    void UserSelectPage(TTabSheet* page);
    // Next or previous page whose tab is visible (Ctrl+Tab).
    void SelectNextPage(bool goForward);
    std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;

private:
    friend class TTabSheet;
    // True when the page is the active one afterwards.
    bool ChangeActivePage(TTabSheet* page);
    TTabSheet* NextVisiblePage(TTabSheet* from) const;
    void SheetAdded(TTabSheet* sheet);
    void SheetRemoved(TTabSheet* sheet);
    TTabSheet* active_ = nullptr;
};

struct TListColumn {
    std::string Caption;
    int Width = 50;
};

struct TListItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    bool Checked = false;
    bool Selected = false;
    intptr_t Data = 0;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListView : public TWinControl, public TRowChooser {
public:
    TListView();
    std::vector<TListColumn> Columns;
    std::vector<TListItem> Items;
    TViewStyle ViewStyle = TViewStyle::vsReport;
    bool Checkboxes = false;
    bool MultiSelect = false;
    bool RowSelect = true;
    TListItem& AddItem(const std::string& caption, std::vector<std::string> subItems = {});
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    TListItem* Selected();
    int SelCount() const;
    std::function<void(TObject* Sender, TListItem* Item, bool Selected)> OnSelectItem;
    int ChooserRowCount() const override { return static_cast<int>(Items.size()); }
    void ChooseRow(int row) override;
    void WndKeyDown(Word key, TShiftState shift) override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;

private:
    int itemIndex_ = -1;
};

struct TStatusPanel {
    std::string Text;
    int Width = 50;
};

class TStatusBar : public TWinControl {
public:
    std::vector<TStatusPanel> Panels;
    bool SimplePanel = false;
    std::string SimpleText;
    void GetProperties(TPropertyList& list) const override;
};

class TProgressBar : public TWinControl {
public:
    int Min = 0;
    int Max = 100;
    int Step = 10;
    int Position() const { return position_; }
    void SetPosition(int v);
    void StepIt() { SetPosition(position_ + Step); }
    void StepBy(int delta) { SetPosition(position_ + delta); }
    void GetProperties(TPropertyList& list) const override;

private:
    int position_ = 0;
};

// A memo of formatted lines: each line appended keeps the colour and
// boldness of SelAttributes at the time it was added.
class TRichEdit : public TCustomMemo {
public:
    struct TTextAttributes {
        TColor Color = clBlack;
        bool Bold = false;
    } SelAttributes;
    struct TFormattedLine {
        std::string Text;
        TColor Color = clBlack;
        bool Bold = false;
    };
    void AppendLine(const std::string& text) {
        AddLine(text);
        formatted_.push_back({text, SelAttributes.Color, SelAttributes.Bold});
    }
    const std::vector<TFormattedLine>& FormattedLines() const { return formatted_; }

private:
    std::vector<TFormattedLine> formatted_;
};

}  // namespace ui
