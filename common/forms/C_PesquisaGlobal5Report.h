#pragma once
// The search dialog TF_PesquisaGlobal5Report: one global instance, created at the library's
// start-up. This build carries its frame only: opening it reports that the
// search is not available yet.
#include <string>

#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

class TF_PesquisaGlobal5Report : public ui::TForm {
public:
    TF_PesquisaGlobal5Report();
    ~TF_PesquisaGlobal5Report() override;
    // Raises "TF_PesquisaGlobal5Report: not available yet".
    rtl::Variant Open(const std::string& SQL);
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
