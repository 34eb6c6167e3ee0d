/*
 * Gives each control laid on a parent a line number and a rising order number, stored through
 * SetLayoutPlace with the name of the piece it belongs to. The constructor picks up the highest
 * numbers already on the parent, and Field, Caption, Put and Beside all hand out new ones through
 * Place. The calls chain, and their sequence is the order of the controls.
 */
#include "platform/ui/Layout.h"

namespace ui {

TFormLines::TFormLines(TComponent& owner, TWinControl& parent) : owner_(owner), parent_(parent) {
    // Lines laid on the parent before stay; these come after them.
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        if (c->LayoutLine() > line_) line_ = c->LayoutLine();
        if (c->LayoutOrder() > order_) order_ = c->LayoutOrder();
    }
    started_ = line_;
}

TFormLines& TFormLines::Line() {
    ++line_;
    return *this;
}

void TFormLines::Place(TControl& control, const std::string& beside) {
    // A control laid on these lines stands on their parent.
    if (control.Parent() != &parent_) control.SetParent(&parent_);
    if (line_ == started_) ++line_;
    control.SetLayoutPlace(line_, ++order_, beside);
}

TFormLines& TFormLines::Field(const std::string& caption, TWinControl& control, std::initializer_list<TControl*> beside) {
    TLabel& label = CreateControl<TLabel>(owner_, "lbl" + control.Name(), &parent_);
    label.SetCaption(caption);
    return Field(label, control, beside);
}

TFormLines& TFormLines::Field(TLabel& label, TWinControl& control, std::initializer_list<TControl*> beside) {
    label.SetFocusControl(&control);
    last_ = control.Name();
    Place(label, control.Name());
    Place(control, control.Name());
    for (TControl* c : beside)
        if (c) Place(*c, control.Name());
    return *this;
}

TFormLines& TFormLines::Caption(const std::string& caption, TControl& shown, std::initializer_list<TControl*> beside) {
    TLabel& label = CreateControl<TLabel>(owner_, "lbl" + shown.Name(), &parent_);
    label.SetCaption(caption);
    Place(label, shown.Name());
    return Put(shown, beside);
}

TFormLines& TFormLines::Beside(TControl& control) {
    // last_ stays as it is, so several calls in a row join the same piece.
    Place(control, last_.empty() ? control.Name() : last_);
    return *this;
}

TFormLines& TFormLines::Put(TControl& control, std::initializer_list<TControl*> beside) {
    last_ = control.Name();
    Place(control, control.Name());
    for (TControl* c : beside)
        if (c) Place(*c, control.Name());
    return *this;
}

}  // namespace ui
