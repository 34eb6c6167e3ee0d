#include "common/forms/C_PesquisaGlobal5Report.h"

#include "platform/rtl/SysUtils.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report() { SetCaption("Pesquisa"); }

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    if (F_PesquisaGlobal5Report == this) F_PesquisaGlobal5Report = nullptr;
}

rtl::Variant TF_PesquisaGlobal5Report::Open(const std::string&) { throw rtl::Exception("TF_PesquisaGlobal5Report: not available yet"); }
