#pragma once
// The shared test database (the host's connection and "Data_Base" adopting
// it) with the session parameters the sales library reads to open its
// second connection, and the screen that owns that connection.
#include <string>

#include "database/testing/BancoTeste.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"
#include "salesplug/U_Global_Library.h"

namespace vendas_teste {

class BancoVendas : public testes::BancoTeste {
public:
    explicit BancoVendas(const std::string& usuario = "JOAO") : testes::BancoTeste(usuario) {
        Sessao.SetValue("SERVER NAME", Path());
        Sessao.SetValue("USER NAME", usuario);
        Sessao.SetValue("PASSWORD", "segredo");
        Sessao.SetValue("DEFAULT COMPANY", "3");
        Dono = ui::MakeOwned<ui::TForm>("F_OrdemCompraDireta");
    }

    TGlobal_Library& Abre() { return AbreGlobalLibrary(*Dono, Sessao); }

    rtl::TStringList Sessao;
    // Frees Global_Library, and with it the second connection, before the file goes.
    ui::TOwned<ui::TForm> Dono;
};

}  // namespace vendas_teste
