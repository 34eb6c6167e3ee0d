#include "common/forms/C_PesquisaGlobal2.h"

#include "platform/rtl/SysUtils.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2() { SetCaption("Pesquisa"); }

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    if (F_PesquisaGlobal2 == this) F_PesquisaGlobal2 = nullptr;
}

rtl::Variant TF_PesquisaGlobal2::Open(const std::string&) { throw rtl::Exception("TF_PesquisaGlobal2: not available yet"); }
