#pragma once
// What the start-up created and in which order LibExit frees it, read from
// the application object, for the tests of each library's object set.
#include <string>
#include <vector>

#include "platform/ui/Forms.h"

namespace frame_teste {

// The names of the application's components that the start-ups of the
// libraries create, in the order of creation.
inline std::vector<std::string> ObjetosDaAplicacao() {
    static const char* const conhecidos[] = {"F_PesquisaGlobal",        "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                             "F_PesquisaGlobal5Report", "F_PesquisaGlobalXE", "F_Erro",
                                             "DataModule_Library"};
    std::vector<std::string> nomes;
    for (ui::TComponent* c : ui::Application().ComponentList())
        for (const char* nome : conhecidos)
            if (c->Name() == nome) nomes.push_back(nome);
    return nomes;
}

// Told of every application component freed while it watches, in order.
class VigiaLiberacao : public ui::TComponent {
public:
    VigiaLiberacao() {
        for (ui::TComponent* c : ui::Application().ComponentList()) c->FreeNotification(this);
    }
    ~VigiaLiberacao() override {
        for (ui::TComponent* c : ui::Application().ComponentList()) c->RemoveFreeNotification(this);
    }
    std::vector<std::string> Liberados;

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override {
        if (operation == ui::TOperation::opRemove) Liberados.push_back(component->Name());
        ui::TComponent::Notification(component, operation);
    }
};

}  // namespace frame_teste
