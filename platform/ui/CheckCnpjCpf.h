#pragma once
// The CNPJ and CPF check-digit components of the payable screens and the
// host's payment sending: set the text, read the valid flag. A text holding
// no digit at all is valid (a caller that needs a document says so itself);
// otherwise only digits, blanks, "-" and "." (and "/" for a CNPJ) may appear,
// with exactly 14 (CNPJ) or 11 (CPF) digits whose last two are their
// modulo-11 check digits.
#include <string>

#include "platform/ui/Forms.h"

namespace ui {

class TCheckCGC : public TComponent {
public:
    std::string Text;
    bool Valid() const;
};

class TCheckCPF : public TComponent {
public:
    std::string Text;
    bool Valid() const;
};

}  // namespace ui
