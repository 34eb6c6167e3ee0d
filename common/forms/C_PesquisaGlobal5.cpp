#include "common/forms/C_PesquisaGlobal5.h"

#include "platform/rtl/SysUtils.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5() { SetCaption("Pesquisa"); }

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    if (F_PesquisaGlobal5 == this) F_PesquisaGlobal5 = nullptr;
}

rtl::Variant TF_PesquisaGlobal5::Open(const std::string&) { throw rtl::Exception("TF_PesquisaGlobal5: not available yet"); }
