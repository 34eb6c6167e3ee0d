#pragma once
// The settlement forms' controls and queries: named, on their parent, with
// an optional caption; queries on "Data_Base".
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Forms.h"

namespace settlement {

template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

inline std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

}  // namespace settlement
