// Screen languages and the grid suite's localiser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/Language.h"
#include "platform/ui/tests/TestForms.h"

using namespace ui;
using uitest::TF_TresCampos;

namespace {

// Checks two separate translators: a dispatcher that switches form texts and messages between
// languages 1 to 3, and a localizer that reads the grid suite's texts from a file. TsiLang holds
// one form's translations, and the dispatcher decides which of them shows. TearDown destroys what
// Application owns, so a language chosen in one test does not carry over.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { Application().DestroyComponents(); }
};

TEST_F(LanguageTest, SwitchToEnglishAndBackToPortuguese) {
    auto& dispatcher = Create<TsiLangDispatcher>(Application(), "siLangDispatcher_Main");
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    auto& lang = Create<TsiLang>(f, "siLang_F_TresCampos");
    // The two texts are languages 2 and 3; language 1 is whatever the form itself already holds.
    lang.AddTranslation("B_OK", "Caption", "&Aceptar", "&OK");
    lang.AddTranslation("B_Cancela", "Caption", "&Cancelar", "&Cancel");
    lang.AddTranslation("B_Cancela", "Hint", "Cierra", "Closes");
    lang.AddTranslation("Sair1", "Caption", "&Salir", "&Exit");
    lang.AddTranslation("F_TresCampos", "Caption", "Tres campos", "");
    lang.AddString("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?");
    // Set after its translation was registered, yet language 1 must still bring this hint back.
    f.B_Cancela->SetHint("Fecha");

    struct Row {
        int language;
        const char* cancel;
        const char* hint;
        const char* exit;
        const char* caption;
        const char* ids0;
    };
    // Going 3, 2, 1 passes straight from one translation to another, so the Portuguese texts have
    // to survive both switches.
    const Row rows[] = {
        {3, "&Cancel", "Closes", "&Exit", "Três campos", "Do you delete record?"},
        {2, "&Cancelar", "Cierra", "&Salir", "Tres campos", "Desea borrar el registro?"},
        {1, "&Cancela", "Fecha", "&Sair", "Três campos", "Deseja excluir registro?"},
    };
    for (const Row& r : rows) {
        dispatcher.SetActiveLanguage(r.language);
        EXPECT_EQ(f.B_Cancela->Caption(), r.cancel) << r.language;
        EXPECT_EQ(f.B_Cancela->Hint(), r.hint) << r.language;
        EXPECT_EQ(f.Sair1->Caption(), r.exit) << r.language;
        EXPECT_EQ(f.Caption(), r.caption) << r.language;  // empty English keeps Portuguese
        EXPECT_EQ(lang.GetText("IDS_0"), r.ids0) << r.language;
    }
    EXPECT_THROW(dispatcher.SetActiveLanguage(4), rtl::Exception);
    // The refused number 4 leaves the language as it was.
    EXPECT_EQ(dispatcher.ActiveLanguage(), 1);
    EXPECT_THROW(lang.GetText("IDS_9"), rtl::Exception);
}

TEST_F(LanguageTest, FormMadeAfterTheSwitchShowsTheActiveLanguage) {
    auto& dispatcher = Create<TsiLangDispatcher>(Application(), "siLangDispatcher_Main");
    dispatcher.SetActiveLanguage(3);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    auto& lang = Create<TsiLang>(f, "siLang_F_TresCampos");
    // Added while language 3 is active, the translation shows at once without another switch, and
    // the Portuguese caption is still kept for the way back.
    lang.AddTranslation("B_Cancela", "Caption", "&Cancelar", "&Cancel");
    EXPECT_EQ(f.B_Cancela->Caption(), "&Cancel");
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(f.B_Cancela->Caption(), "&Cancela");
}

TEST_F(LanguageTest, LocalizerReadsTheSecondLanguageOfTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / "korva_ui_localizer";
    // A file left by an interrupted run would make the "no file" check below fail.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto& loc = Create<TcxLocalizer>(Application(), "cxLocalizer");
    EXPECT_FALSE(loc.LoadFromFolder(dir.string()));  // no file: inactive, no error
    EXPECT_FALSE(loc.Active());
    EXPECT_EQ(loc.Translate("cxSGridCount", "Count"), "Count");
    {
        // The enclosing block closes the stream, so the text is on disk before it is loaded.
        // Binary mode writes the bytes unchanged.
        std::ofstream out(dir / "traducaodevexpress.ini", std::ios::binary);
        // Written on a workstation: Windows code page, so "ú" is one byte.
        out << "[1033]\r\ncxSGridCount=Count\r\n[1046]\r\ncxSGridCount=\"N\xFAmero\"\r\n; comment\r\n";
    }
    EXPECT_TRUE(loc.LoadFromFolder(dir.string()));
    EXPECT_TRUE(loc.Active());
    EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"1033", "1046"}));
    // Languages are the file's sections in order, counted from 0, so 1 is 1046.
    EXPECT_EQ(loc.LanguageIndex(), 1);
    // The surrounding quotes are dropped and the single byte FA arrives as "ú".
    EXPECT_EQ(loc.Translate("cxSGridCount", "Count"), "Número");
    EXPECT_EQ(loc.Translate("cxSGridNone", "none"), "none");
    loc.SetLanguageIndex(7);  // clamped
    EXPECT_EQ(loc.LanguageIndex(), 1);
    // A missing file named outright is an error, whereas a folder without one only returns false.
    EXPECT_THROW(loc.LoadFromFile((dir / "nao_existe.ini").string()), rtl::Exception);
    std::filesystem::remove_all(dir);
}

}  // namespace
