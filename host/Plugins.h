#pragma once
// Loading the plug-ins the way the host ERP does: dlopen a library, find its
// entry points by name, unload it.
#include <string>
#include <vector>

namespace erphost {

// The plug-ins the host knows, in load order.
const std::vector<std::string>& PluginNames();
// "<dir>/lib<name>.so".
std::string PluginPath(const std::string& dir, const std::string& name);
// The folder of the running executable (where the build puts the plug-ins).
std::string ExecutableDir();

// Functions a shared object defines in its dynamic symbol table, sorted:
// the names it exports, not those it imports. Raises rtl::Exception when the
// file cannot be read or is not a 64-bit ELF shared object.
std::vector<std::string> ExportedNames(const std::string& path);

// One loaded plug-in; unloaded when destroyed.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);  // raises rtl::Exception with dlerror's text
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& Path() const { return path_; }
    // The entry point, or nullptr when the library does not export it.
    void* Find(const std::string& name) const;
    // The entry point as a function pointer; raises when it is missing.
    template <typename Fn>
    Fn Entry(const std::string& name) const {
        return reinterpret_cast<Fn>(Require(name));
    }

private:
    void* Require(const std::string& name) const;
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace erphost
