// The sales and report libraries load, take the host's connection through
// the shared frame's DBSync and unload, as the host drives them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

std::string PastaPlugins() {
    // An empty KORVA_PLUGIN_DIR counts as unset; the null test comes first because the second one
    // reads through the pointer.
    const char* pasta = std::getenv("KORVA_PLUGIN_DIR");
    return pasta && *pasta ? pasta : std::string(KORVA_BINARY_DIR) + "/bin";
}

TEST(PluginVendas, LoadsTakesTheSessionAndUnloads) {
    for (const char* nome : {"salesplug", "reportplug"}) {
        BancoVendas banco;
        banco.Host().Execute(
            "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', :1, 1)",
            {rtl::Variant(banco.Path())});
        banco.Host().Execute(
            "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*DEFAULT COMPANY', '2', 2)");
        const std::string caminho = PastaPlugins() + "/lib" + nome + ".so";
        // RTLD_NOW makes a library with unresolved symbols fail here, where dlerror can explain
        // it, and RTLD_LOCAL keeps its symbols from resolving references of libraries loaded
        // later.
        void* biblioteca = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(biblioteca, nullptr) << dlerror();
        using DBSyncFn = void (*)(void*, sqlite3*, void*);
        using LibExitFn = void (*)();
        auto dbsync = reinterpret_cast<DBSyncFn>(dlsym(biblioteca, "DBSync"));
        auto libexit = reinterpret_cast<LibExitFn>(dlsym(biblioteca, "LibExit"));
        ASSERT_NE(dbsync, nullptr) << nome;
        ASSERT_NE(libexit, nullptr) << nome;
        dbsync(nullptr, banco.Host().Handle(), nullptr);
        // Zero rows means DBSync removed both parameters inserted above from the host's session
        // table and did not merely read them.
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInteger(), 0)
            << nome << " did not take the session rows";
        // LibExit has to run before dlclose, since the pointer leads into code that the unload may
        // unmap.
        libexit();
        EXPECT_EQ(dlclose(biblioteca), 0) << nome;
    }
}

}  // namespace
