#pragma once
// Small helpers the units of the payable-title editor share.
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace detalhe_pagar {

// Focus when the control can take it (the editor shown).
inline void Foca(ui::TWinControl* c) {
    ui::TCustomForm* f = c ? c->ParentForm() : nullptr;
    if (f && f->Visible() && c->CanFocus()) c->SetFocus();
}

inline bool Editando(const db::TDataSet* d) {
    return d && (d->State() == db::dsEdit || d->State() == db::dsInsert);
}

inline std::unique_ptr<db::TQuery> NovaQuery(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// A parameter bound to a value, or to null when the value is null or empty.
inline void Poe(db::TQuery& q, const std::string& nome, const rtl::Variant& v, db::TFieldType tipo = db::ftFloat) {
    db::TParam& p = q.ParamByName(nome);
    p.SetDataType(tipo);
    if (v.IsNullOrEmpty()) p.Clear();
    else p.SetValue(v);
}

// The controls the editor and its cost-row editor place: a label, a data edit
// taking the tab, a search button "...".
inline ui::TLabel* Rotulo(ui::TCustomForm& f, ui::TWinControl* pai, const std::string& nome,
                          const std::string& caption) {
    ui::TLabel& l = ui::CreateControl<ui::TLabel>(f, nome, pai);
    l.SetCaption(caption);
    return &l;
}
inline ui::TDBEdit* EditDB(ui::TCustomForm& f, ui::TWinControl* pai, const std::string& nome,
                           const std::string& campo) {
    ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(f, nome, pai);
    e.SetDataField(campo);
    e.SetTabStop(true);
    return &e;
}
inline ui::TButton* BotaoPesquisa(ui::TCustomForm& f, ui::TWinControl* pai, const std::string& nome) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(f, nome, pai);
    b.SetCaption("...");
    return &b;
}

}  // namespace detalhe_pagar
