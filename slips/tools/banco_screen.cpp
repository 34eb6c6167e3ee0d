// korva_banco_screen: opens the bank register on a database and drives it
// with a script of user actions, printing what the user would see. The
// register is otherwise reached from the payable-modality editor's
// "Cadastrar Bancos"; this runs it on its own (demo, support).
//
//   korva_banco_screen --db erp.db --script FILE   ("-" reads standard input)
#include <cstring>
#include <iostream>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/Database.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/ui/Script.h"
#include "slips/U_Banco.h"

int main(int argc, char** argv) {
    std::string dbPath, script;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--db") == 0) dbPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--script") == 0) script = argv[i + 1];
    }
    if (dbPath.empty() || script.empty()) {
        std::cerr << "usage: korva_banco_screen --db FILE --script FILE\n";
        return 2;
    }
    try {
        database::RegisterRoutines();
        auto connection = db::Connection::Open(dbPath, db::OpenOptions{});
        db::TDatabase base;
        base.SetDatabaseName("Data_Base");
        base.AdoptHandle(connection->Handle());
        bool ok = false;
        {
            F_Erro = &ui::Application().CreateForm<TF_Erro>("F_Erro");
            ui::Application().OnException = [](ui::TObject* s, const std::exception& e) { F_Erro->Translate(s, e); };
            F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
            F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
            ok = ui::RunScreenScript(script, [] {
                auto lista = ui::MakeOwned<TF_Banco>("F_Banco");
                lista->ShowModal();
            }, std::cout);
            ui::Application().OnException = nullptr;
            ui::Application().FreeComponent(*F_PesquisaGlobal5);
            ui::Application().FreeComponent(*F_PesquisaGlobal);
            ui::Application().FreeComponent(*F_Erro);
            F_PesquisaGlobal5 = nullptr;
            F_PesquisaGlobal = nullptr;
            F_Erro = nullptr;
        }
        base.DropHandle();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "korva_banco_screen: " << e.what() << "\n";
        return 1;
    }
}
