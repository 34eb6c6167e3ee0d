// erphost exports: loads each plug-in as the host does and lists the entry
// points its dynamic symbol table offers.
#include <ostream>

#include "host/Erphost.h"
#include "host/Plugins.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

int RunExports(CommandContext& context) {
    Arguments args(context.args);
    std::vector<std::string> plugins = SelectedPlugins(args);
    args.ExpectNoMore();
    for (const auto& name : plugins) {
        std::string path = PluginPath(context.options.PluginDir(), name);
        PluginLibrary library(path);
        std::vector<std::string> names = ExportedNames(path);
        context.out << name << " (" << path << "): " << names.size() << " exports\n";
        for (const auto& entry : names) {
            // Listed from the file, confirmed through the loader.
            if (!library.Find(entry)) throw rtl::Exception(path + ": " + entry + " is listed but cannot be found");
            context.out << "  " << entry << "\n";
        }
    }
    return 0;
}

}  // namespace erphost
