#include "host/HostedRoutine.h"

#include "host/HostDatabase.h"

struct sqlite3;

namespace erphost {

HostedPlugin::HostedPlugin(const Options& options, const std::string& plugin) {
    connection_ = OpenDatabase(options.db, options.busyTimeoutMs);
    dataBase_ = std::make_unique<db::TDatabase>();
    dataBase_->SetDatabaseName("Data_Base");
    dataBase_->AdoptHandle(connection_->Handle());
    library_ = std::make_unique<PluginLibrary>(PluginPath(options.PluginDir(), plugin));
    auto dbSync = library_->Entry<void (*)(void*, sqlite3*, void*)>("DBSync");
    libExit_ = library_->Entry<void (*)()>("LibExit");
    WriteSessionRows(*connection_, BuildSessionParameters(options.db, connection_->User(), {}));
    dbSync(nullptr, connection_->Handle(), nullptr);
    // No parameter outlives the hand-over, whatever the plug-in read.
    if (CountSessionRows(*connection_) > 0) DeleteSessionRows(*connection_);
}

HostedPlugin::~HostedPlugin() {
    if (libExit_) libExit_();
    library_.reset();
    dataBase_.reset();
}

bool IsRoutineName(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace erphost
