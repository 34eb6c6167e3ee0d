// erphost return: the host's return screen for one bank's return file. The
// screen, with the file in Edit2, goes to finplug's return routine of the
// bank; the host then prints what the screen shows.
#include <map>
#include <ostream>

#include "host/Erphost.h"
#include "host/HostedRoutine.h"
#include "host/Plugins.h"
#include "platform/host/TF_Processar_Retorno.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

const std::string kReturnPrefix = "ex_processar_retorno_";

// The banks finplug has a return routine for, for the message about an unknown one.
std::string KnownBanks(const Options& options) {
    std::string list;
    for (const auto& name : ExportedNames(PluginPath(options.PluginDir(), "finplug")))
        if (name.size() > kReturnPrefix.size() && name.compare(0, kReturnPrefix.size(), kReturnPrefix) == 0)
            list += (list.empty() ? "" : ", ") + name.substr(kReturnPrefix.size());
    return list;
}

// A bank named by its number, as its clerks know it ("341", "033"): the
// routine of that bank; Bradesco's 237 reads its CNAB 400 files.
std::string BankByNumber(const std::string& bank) {
    if (bank.empty() || bank.size() > 4 || bank.find_first_not_of("0123456789") != std::string::npos) return bank;
    static const std::map<int, std::string> banks = {{1, "brasil"},  {33, "santander"}, {237, "bradesco"},
                                                     {341, "itau"},  {356, "real"},      {399, "hsbc"},
                                                     {409, "unibanco"}, {422, "safra"}};
    const auto it = banks.find(std::stoi(bank));
    return it == banks.end() ? bank : it->second;
}

}  // namespace

int RunReturn(CommandContext& context) {
    for (const auto& a : context.args)
        if (a.rfind("--", 0) == 0) throw UsageError{"unknown option '" + a + "'"};
    if (context.args.size() != 2) throw UsageError{"BANK and FILE are needed"};
    context.args[0] = BankByNumber(context.args[0]);
    if (!IsRoutineName(kReturnPrefix + rtl::LowerCase(context.args[0]), kReturnPrefix))
        throw UsageError{"unknown bank '" + context.args[0] + "' (known: " + KnownBanks(context.options) + ")"};
    HostedPlugin plugin(context.options, "finplug");
    const int status = ReadReturn(plugin, context.args[0], context.args[1], context.out, context.err);
    if (status == 2)
        throw UsageError{"unknown bank '" + context.args[0] + "': finplug has no return routine for it (known: " +
                         KnownBanks(context.options) + ")"};
    return status;
}

int ReadReturn(HostedPlugin& plugin, const std::string& bank, const std::string& file, std::ostream& out,
               std::ostream& err) {
    const std::string routine = kReturnPrefix + rtl::LowerCase(bank);
    if (!IsRoutineName(routine, kReturnPrefix)) return 2;
    auto process = reinterpret_cast<void (*)(void*)>(plugin.Find(routine));
    if (!process) return 2;
    // The screen goes before the plug-in is let go: its rows were made by the plug-in's code.
    auto tela = ui::MakeOwned<hostscreens::TF_Processar_Retorno>("F_Processar_Retorno");
    tela->Edit2->SetText(file);
    // By reference: the address of the variable that holds the screen.
    hostscreens::TF_Processar_Retorno* variavel = tela.get();
    process(&variavel);
    hostscreens::EscreveRetorno(*tela, out);
    if (tela->LinhasNaoLidas > 0) err << "Linhas não lidas como detalhe: " << tela->LinhasNaoLidas << "\n";
    // A refused or unreadable file leaves no row and the button off; its
    // message went out through the plug-in.
    const bool empty = !tela->Q_Retorno->Active() || tela->Q_Retorno->IsEmpty();
    if (empty && !tela->b_processa->Enabled()) {
        err << "erphost return: no item read from " << file << "\n";
        return 1;
    }
    return 0;
}

}  // namespace erphost
