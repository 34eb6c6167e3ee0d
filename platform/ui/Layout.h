#pragma once
// The lines of a container as its form lays them out: each line holds
// labelled fields (a label tied to its control, then what stands with the
// control: a look-up's "..." button, the name text it finds) and plain
// controls, in order. The screen state carries each control's line and
// order, so a page draws label and field together at any width.
#include <initializer_list>
#include <string>

#include "platform/ui/StdCtrls.h"

namespace ui {

class TFormLines {
public:
    // Lines of parent, after those laid on it already; labels made here
    // belong to owner. A control laid on them moves onto parent when it
    // stood elsewhere.
    TFormLines(TComponent& owner, TWinControl& parent);

    // Starts the next line (the first call starts line 1).
    TFormLines& Line();
    // A new label ("lbl" + the control's name) with caption, tied to control
    // and put before it on the current line, with the controls beside it.
    TFormLines& Field(const std::string& caption, TWinControl& control, std::initializer_list<TControl*> beside = {});
    // An existing label tied to control, as above; its caption stays.
    TFormLines& Field(TLabel& label, TWinControl& control, std::initializer_list<TControl*> beside = {});
    // A caption ("lbl" + the control's name) before a control that shows a
    // value and takes no input (a name text, a plain label), with the
    // controls beside it.
    TFormLines& Caption(const std::string& caption, TControl& shown, std::initializer_list<TControl*> beside = {});
    // A control that needs no label of its own (a group box, a grid, a
    // check box, a button), with the controls beside it.
    TFormLines& Put(TControl& control, std::initializer_list<TControl*> beside = {});

    // A control beside the last field or control laid (a look-up's button
    // or name text made after its edit).
    TFormLines& Beside(TControl& control);

private:
    void Place(TControl& control, const std::string& beside);

    TComponent& owner_;
    TWinControl& parent_;
    int line_ = 0;
    int order_ = 0;
    int started_ = 0;  // the last line laid on the parent before these
    std::string last_;  // the piece the last field or control started
};

}  // namespace ui
