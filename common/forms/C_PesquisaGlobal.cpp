#include "common/forms/C_PesquisaGlobal.h"

#include "platform/rtl/SysUtils.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal() { SetCaption("Pesquisa"); }

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    if (F_PesquisaGlobal == this) F_PesquisaGlobal = nullptr;
}

rtl::Variant TF_PesquisaGlobal::Open(const std::string&) { throw rtl::Exception("TF_PesquisaGlobal: not available yet"); }
