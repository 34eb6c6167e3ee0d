#pragma once
// What the product reports' tests read of a laid-out document: its texts in
// order, joined by "|", and how often a piece of text occurs.
#include <string>

#include "platform/print/Page.h"

namespace testes_relatorio {

inline std::string Textos(const print::TDocument& doc) {
    std::string todos;
    for (const auto& p : doc.Pages)
        for (const auto& op : p.Ops)
            if (const auto* t = std::get_if<print::TTextOp>(&op)) todos += t->Text + "|";
    return todos;
}

inline int Conta(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (size_t at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1)) ++n;
    return n;
}

}  // namespace testes_relatorio
