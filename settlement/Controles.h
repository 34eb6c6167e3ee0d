#pragma once
// The settlement forms' controls and queries: named, on their parent, with
// an optional caption; queries on "Data_Base", bound and opened or run.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/forms/C_PesquisaGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"

namespace settlement {

template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

// A data control of a record dialog, on the form, bound to a column when one is named.
template <class T>
T& Campo(ui::TForm& f, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>)
        if (campo) c.SetDataField(campo);
    return c;
}

inline std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// A statement or block with its values bound.
inline void Executa(const std::string& sql, const std::vector<std::pair<const char*, rtl::Variant>>& binds = {}) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(sql);
    for (const auto& [n, v] : binds) q.ParamByName(n).SetValue(v);
    q.ExecSQL();
}

// A query with its values bound, opened.
inline std::unique_ptr<db::TQuery> Consulta(const std::string& sql,
                                            const std::vector<std::pair<const char*, rtl::Variant>>& binds = {}) {
    auto q = Query("Consulta", sql);
    for (const auto& [n, v] : binds) q->ParamByName(n).SetValue(v);
    q->Open();
    return q;
}

// The global search over the SQL (":wordsearch" takes the typed words), its
// parameters bound; column ResultField of the chosen row, Null when cancelled.
inline rtl::Variant Pesquisa(const std::string& sql, int ResultField, bool WordSearch,
                             const std::vector<std::pair<const char*, rtl::Variant>>& binds = {}) {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(sql);
    for (const auto& [n, v] : binds)
        if (db::TParam* x = p.Query->Params().FindParam(n)) x->SetValue(v);
    p.ResultField = ResultField;
    p.WordSearch = WordSearch;
    return p.Open();
}

// Opened with the controls held, so the texts show the formats set after the open.
inline void AbreFormatado(db::TDataSet& q) {
    q.DisableControls();
    q.Open();
    q.EnableControls();
}

inline int Inteiro(const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsFloat()); }

}  // namespace settlement
