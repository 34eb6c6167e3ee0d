#pragma once
// The search dialog TF_PesquisaGlobal5: one global instance, created at the library's
// start-up. This build carries its frame only: opening it reports that the
// search is not available yet.
#include <string>

#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

class TF_PesquisaGlobal5 : public ui::TForm {
public:
    TF_PesquisaGlobal5();
    ~TF_PesquisaGlobal5() override;
    // Raises "TF_PesquisaGlobal5: not available yet".
    rtl::Variant Open(const std::string& SQL);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
