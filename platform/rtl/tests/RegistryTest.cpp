// The per-user registry kept in files: keys created or not, values read
// back, odd texts kept whole, and a folder that cannot be written.
#include "platform/rtl/Registry.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("korva_registro_" + std::to_string(::getpid()));
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        antigo_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("XDG_CONFIG_HOME", pasta_.c_str(), 1);
    }
    void TearDown() override {
        fs::remove_all(pasta_);
        if (antigo_.empty()) ::unsetenv("XDG_CONFIG_HOME");
        else ::setenv("XDG_CONFIG_HOME", antigo_.c_str(), 1);
    }
    fs::path pasta_;
    std::string antigo_;
};

constexpr const char* kChave = "\\Software\\Quiltora\\Preferencias\\OrdemVendaExportacao";

TEST_F(RegistryTest, ChaveCriadaGravadaELidaDeNovo) {
    rtl::TRegistry r;
    EXPECT_FALSE(r.OpenKey(kChave, false));
    ASSERT_TRUE(r.OpenKey(kChave, true));
    EXPECT_FALSE(r.ValueExists("localizadorPrincipal"));
    EXPECT_EQ(r.ReadString("localizadorPrincipal"), "");
    r.WriteString("localizadorPrincipal", "\"CONTAINER\"");
    r.CloseKey();
    EXPECT_EQ(rtl::TRegistry::KeyFile(kChave),
              (pasta_ / "korva" / "Software.Quiltora.Preferencias.OrdemVendaExportacao.reg").string());
    rtl::TRegistry outro;
    ASSERT_TRUE(outro.OpenKey("Software\\Quiltora\\Preferencias\\OrdemVendaExportacao", false));
    EXPECT_EQ(outro.ReadString("localizadorPrincipal"), "\"CONTAINER\"");
    // nothing but the key's file is left in the folder
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta_ / "korva")) ++arquivos;
    EXPECT_EQ(arquivos, 1);
}

TEST_F(RegistryTest, TextosComQuebrasIgualEBarraVoltamInteiros) {
    struct Caso {
        const char *nome, *valor;
    } casos[] = {
        {"a", ""}, {"b=c", "x=y"}, {"linhas", "um\ndois\r\n"}, {"barra", "C:\\korva\\n"}, {"acento", "Ação"},
    };
    rtl::TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Teste", true));
    for (const Caso& c : casos) r.WriteString(c.nome, c.valor);
    rtl::TRegistry l;
    ASSERT_TRUE(l.OpenKey("Software\\Teste", false));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_TRUE(l.ValueExists(c.nome));
        EXPECT_EQ(l.ReadString(c.nome), c.valor);
    }
}

TEST_F(RegistryTest, PastaImpossivelRecusaEChaveNaoSaiDaPasta) {
    // a file where the folder should be: nothing can be created or written there, whoever runs
    std::ofstream(pasta_ / "korva") << "x";
    rtl::TRegistry r;
    EXPECT_FALSE(r.OpenKey(kChave, true));
    EXPECT_THROW(r.WriteString("localizadorPrincipal", "\"INVOICE\""), rtl::ERegistryException);
    EXPECT_FALSE(r.OpenKey(kChave, false));
    // a key's path stays a name inside the folder
    EXPECT_EQ(fs::path(rtl::TRegistry::KeyFile("..\\..\\etc/passwd")).parent_path(), pasta_ / "korva");
    EXPECT_THROW(rtl::TRegistry::KeyFile("\\\\"), rtl::ERegistryException);
}

}  // namespace
