#pragma once
// Small helpers the parts of the modality editor share.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"

namespace modalidade {

inline std::string Texto(const db::TDataSet& d, const char* c) {
    const db::TField& f = d.FieldByName(c);
    return f.IsNull() ? std::string() : f.AsString();
}

inline bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

inline std::string ComoTexto(const rtl::Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }

// The paying bank of the row (0 when none).
inline int Banco(const db::TDataSet& d) {
    const db::TField& f = d.FieldByName("CODIGO_BANCO_MODALIDADE");
    return f.IsNull() ? 0 : f.AsInteger();
}

// Whether a form of launch is one of the codes listed.
inline bool Em(const std::string& codigo, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (codigo == c) return true;
    return false;
}

// Focus to a control when its form is showing and the control can take it.
inline void Foca(ui::TWinControl& c) {
    ui::TCustomForm* f = c.ParentForm();
    if (f && f->Visible() && c.CanFocus()) c.SetFocus();
}

// The options of a group: stored value and caption, in the order on screen.
using Codigos = std::vector<std::pair<std::string, std::string>>;

// The Pix key types of the Itaú, Bradesco CNAB 240 and Sofisa pages.
inline const Codigos TiposChavePix = {{"01", "Telefone"}, {"02", "E-mail"}, {"03", "CPF/CNPJ"}, {"04", "Chave Aleatória"}};

// A data-aware group of the editor on the column, its options given.
inline ui::TDBRadioGroup& Grupo(ui::TComponent& dono, const std::string& nome, const char* campo, const Codigos& itens,
                                ui::TWinControl* pai) {
    auto& g = ui::CreateControl<ui::TDBRadioGroup>(dono, nome, pai);
    for (const auto& [valor, texto] : itens) {
        g.Items().Add(texto);
        g.Values.Add(valor);
    }
    g.SetDataField(campo);
    return g;
}

}  // namespace modalidade
