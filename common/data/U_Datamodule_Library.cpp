/*
 * Owns the application's database connection and prepares the session whenever it opens. The
 * constructor configures the TDatabase and hooks AfterConnect; the handler then sets the role, the
 * NLS parameters and the company, in that order, through a query tied to the connection by the
 * name "Data_Base". AfterConstruction is a second stage that creates the child components and
 * loads the localization from the executable's folder.
 */
#include "common/data/U_Datamodule_Library.h"

#include <unistd.h>

#include <filesystem>

#include "platform/db/Query.h"
#include "platform/db/engine/Routines.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

TDataModule_Library* DataModule_Library = nullptr;

std::string SenhaPapel() { return db::RolePasswordForStatement(); }

namespace {

std::string SemSegredo(std::string texto, const std::string& segredo) {
    // An empty secret ends the loop at once, since find would match it in every round.
    for (size_t at; !segredo.empty() && (at = texto.find(segredo)) != std::string::npos;)
        texto.replace(at, segredo.size(), "***");
    return texto;
}

}  // namespace

TDataModule_Library::TDataModule_Library() {
    Database1 = std::make_unique<db::TDatabase>();
    Database1->SetDatabaseName("Data_Base");
    Database1->SetDriverName("ORACLE");
    Database1->Params().Add("DEFAULT COMPANY=1");
    Database1->AfterConnect = [this](db::TCustomConnection& sender) { Database1AfterConnect(sender); };
}

TDataModule_Library::~TDataModule_Library() {
    // The global may point to another instance, so it is cleared only when it points to this one.
    if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::AfterConstruction() {
    siLangDispatcher_Main = &ui::Create<ui::TsiLangDispatcher>(*this, "siLangDispatcher_Main");
    cxLocalizer = &ui::Create<ui::TcxLocalizer>(*this, "cxLocalizer");
    // Uses cxLocalizer, so it has to run after that component is created.
    DataModuleCreate();
}

std::string TDataModule_Library::PastaExecutavel() {
    std::string exe = ui::Application().ExeName;
    if (exe.empty()) {
        // With an error_code the call does not throw: an unreadable link gives an empty path, and
        // so an empty folder.
        std::error_code ec;
        exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    }
    return std::filesystem::path(exe).parent_path().string();
}

void TDataModule_Library::DataModuleCreate() { cxLocalizer->LoadFromFolder(PastaExecutavel()); }

void TDataModule_Library::Database1AfterConnect(db::TCustomConnection&) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    const std::string senha = SenhaPapel();
    q.SQL().SetText("SET ROLE KORVA_USER IDENTIFIED BY " + senha);
    try {
        q.ExecSQL();
    } catch (const rtl::EDatabaseError& e) {
        // The statement contains the password and the error text may quote it, so the error is
        // thrown again with it masked.
        throw rtl::EDatabaseError(SemSegredo(e.what(), senha));
    }
    q.SQL().SetText("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    q.ExecSQL();
    // Missing or not a number: the first company.
    double empresa = 1;
    // Setting 1 again avoids relying on what a failed conversion leaves in empresa.
    if (!rtl::TryStrToFloat(Database1->Params().Values("DEFAULT COMPANY"), empresa)) empresa = 1;
    q.SQL().SetText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(empresa);
    q.ExecSQL();
}

// The value is not written to Params, so a reconnect goes back to DEFAULT COMPANY.
void TDataModule_Library::SetEmpresa(double Empresa) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q->ParamByName("empresa").SetAsFloat(Empresa);
    q->ExecSQL();
}
