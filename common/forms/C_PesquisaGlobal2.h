#pragma once
// The search dialog TF_PesquisaGlobal2: one global instance, created at the library's
// start-up. This build carries its frame only: opening it reports that the
// search is not available yet.
#include <string>

#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

class TF_PesquisaGlobal2 : public ui::TForm {
public:
    TF_PesquisaGlobal2();
    ~TF_PesquisaGlobal2() override;
    // Raises "TF_PesquisaGlobal2: not available yet".
    rtl::Variant Open(const std::string& SQL);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
