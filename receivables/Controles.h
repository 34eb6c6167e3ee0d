#pragma once
// A data edit of a receivable form: named, on the form, bound to a field and in the tab order.
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"

namespace receivables {

inline ui::TDBEdit* EditDados(ui::TForm& f, const char* nome, const char* campo) {
    ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(f, nome, &f);
    e.SetTabStop(true);
    e.SetDataField(campo);
    return &e;
}

}  // namespace receivables
