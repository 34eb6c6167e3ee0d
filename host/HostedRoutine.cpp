/*
 * Sets up a plug-in to work on the host's own connection and takes it down again. The connection
 * and the database object on it exist before the library is loaded, and they outlast it on the way
 * out.
 */
#include "host/HostedRoutine.h"

#include "host/HostDatabase.h"

namespace erphost {

HostedPlugin::HostedPlugin(const Options& options, const std::string& plugin) {
    connection_ = OpenDatabase(options.db, options.busyTimeoutMs, options.user);
    session_ = ResolveSession(*connection_, options);
    dataBase_ = std::make_unique<db::TDatabase>();
    dataBase_->SetDatabaseName("Data_Base");
    dataBase_->AdoptHandle(connection_->Handle());
    library_ = std::make_unique<PluginLibrary>(PluginPath(options.PluginDir(), plugin));
    libExit_ = library_->Entry<void (*)()>("LibExit");
    HandOver(*connection_, *library_, session_);
    // No parameter outlives the hand-over, whatever the plug-in read.
    if (CountSessionRows(*connection_) > 0) DeleteSessionRows(*connection_);
}

HostedPlugin::~HostedPlugin() {
    if (libExit_) libExit_();
    // Unloading follows LibExit, whose code lives in the library; connection_ goes last, with the
    // members.
    library_.reset();
    dataBase_.reset();
}

bool IsRoutineName(const std::string& name, const std::string& prefix) {
    // The prefix alone is not a name: at least one character must follow it.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace erphost
