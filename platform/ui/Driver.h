#pragma once
// Drives a form as a user does: focus, typing, keys, clicks, choices. Every
// action runs as the message loop runs a user's input: an error of the
// system's family goes to the application's handler (its message is shown)
// and the form stays as the error left it.
#include <string>

#include "platform/ui/Forms.h"

namespace ui {

class TFormDriver {
public:
    explicit TFormDriver(TCustomForm& form) : form_(form) {}

    TCustomForm& Form() const { return form_; }
    // A component of the form by name (its own or one of its frames');
    // raises naming the form when there is none.
    TComponent& Component(const std::string& name) const;
    TControl& Control(const std::string& name) const;

    // A click into the control (its exit and enter events run).
    void Focus(const std::string& name);
    // Characters typed into the focused control, one key at a time.
    void Type(const std::string& text);
    // Focus, select all and type: what a user does to replace a value.
    void SetText(const std::string& name, const std::string& text);
    // A key with modifiers, or a key given as text ("Enter", "Ctrl+S", "F3").
    void Key(Word key, TShiftState shift = 0);
    void Key(const std::string& keyText);
    // A mouse click: a windowed control takes the focus first, a tool or
    // speed button does not.
    void Click(const std::string& name);
    void DblClick(const std::string& name);
    // Ticks or unticks a check box with a click when it differs.
    void Check(const std::string& name, bool checked);
    // Picks an item of a combo box, list box, radio group or page control by its text.
    void Select(const std::string& name, const std::string& item);
    // Chooses a row (1 = first) of a grid, list view or list box.
    void ChooseRow(const std::string& name, int row);
    // Chooses the first row the grid shows whose column (field name or
    // caption) holds the text, as a user who looks for it and clicks it;
    // raises when no row does.
    void FindRow(const std::string& name, const std::string& column, const std::string& text);
    // A click on a grid's column title, by field name or caption.
    void ClickTitle(const std::string& name, const std::string& column);
    // Types a value into a cell of the grid's current row (column by field
    // name or caption), as the column's editor takes it.
    void TypeInCell(const std::string& name, const std::string& column, const std::string& text);
    // Clicks a cell of the current row (the grid's cell-click handler).
    void ClickCell(const std::string& name, const std::string& column);
    // Clicks the button of a button-edit cell of the current row.
    void ClickCellButton(const std::string& name, const std::string& column);
    // Clicks the grid's new-item row.
    void ClickNewItemRow(const std::string& name);
    // Chooses a row of a master view of the grid suite and expands or
    // collapses its details (the plus and minus of the row).
    void ExpandRow(const std::string& name, int row, bool expand = true);
    // Ctrl+click on a row of a multi-select grid: adds or removes it.
    void MarkRow(const std::string& name, int row);
    // Clicks a menu item by name.
    void Menu(const std::string& name);
    // Closes the form: a modal one with the result, another one with Close.
    void Close(TModalResult result = mrCancel);

    // What a user sees: the form and its visible controls, one per line.
    std::string State() const;

private:
    void Run(const std::function<void()>& action);
    TCustomForm& form_;
};

// The form's visible state as text (used by TFormDriver::State and scripts).
std::string DescribeForm(const TCustomForm& form);
// Every component of a tree with its properties, for renderers and debugging.
std::string DumpComponentTree(const TComponent& root);

}  // namespace ui
