#pragma once
// What a screen test needs of the library's start-up: the error form as the
// application's exception handler and the global search dialogs; released in
// reverse order when the test ends.
#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "platform/ui/Forms.h"

namespace testes {

class DialogosGlobais {
public:
    DialogosGlobais() {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        F_PesquisaGlobal2 = &ui::Application().CreateForm<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
    }
    ~DialogosGlobais() {
        ui::Application().FreeComponent(*F_PesquisaGlobal2);
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    DialogosGlobais(const DialogosGlobais&) = delete;
    DialogosGlobais& operator=(const DialogosGlobais&) = delete;

private:
    TF_Erro* erro_ = nullptr;
};

}  // namespace testes
