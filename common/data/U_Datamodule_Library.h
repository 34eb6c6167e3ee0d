#pragma once
// The library's data module: Database1 on the database name "Data_Base"
// (normally the host's connection, adopted by DBSync), the screens'
// language dispatcher and the grid suite's localiser.
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/ui/Component.h"
#include "platform/ui/Language.h"

class TDataModule_Library : public ui::TComponent {
public:
    TDataModule_Library();
    ~TDataModule_Library() override;

    std::unique_ptr<db::TDatabase> Database1;
    ui::TsiLangDispatcher* siLangDispatcher_Main = nullptr;
    ui::TcxLocalizer* cxLocalizer = nullptr;

    // Loads "traducaodevexpress.ini" beside the host's executable, when present.
    void DataModuleCreate();
    // Runs whenever Database1 opens a connection of its own: role, NLS
    // settings and the session's company. Adopting a handle never runs it.
    void Database1AfterConnect(db::TCustomConnection& Sender);
    // Makes the company the session's current one.
    void SetEmpresa(double Empresa);

    void AfterConstruction() override;

    // Folder of the host's executable (the application's ExeName, else this process's program).
    static std::string PastaExecutavel();
};

// The configured role password for "SET ROLE ... IDENTIFIED BY": letters
// and digits only (it goes into the statement's text), else an error that
// never shows it.
std::string SenhaPapel();

// The global instance; null before the library's start-up and after LibExit.
extern TDataModule_Library* DataModule_Library;
