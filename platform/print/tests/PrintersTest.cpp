#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/print/Page.h"
#include "platform/print/Printers.h"

namespace print {
namespace {

TEST(Printers, TestListAndNoServer) {
    SetInstalledPrintersForTesting(std::vector<std::string>{"HP LaserJet", "Cups-PDF"});
    EXPECT_EQ(InstalledPrinters(), (std::vector<std::string>{"HP LaserJet", "Cups-PDF"}));
    SetInstalledPrintersForTesting(std::nullopt);
    // a server that is not there: no printers, no error
    setenv("CUPS_SERVER", "/nonexistent/korva-cups.sock", 1);
    EXPECT_TRUE(InstalledPrinters().empty());
    unsetenv("CUPS_SERVER");
}

TEST(Printers, DefaultPrinterTestValueAndNoServer) {
    SetDefaultPrinterForTesting(std::string("Bematech_Caixa"));
    EXPECT_EQ(DefaultPrinter(), "Bematech_Caixa");
    SetDefaultPrinterForTesting(std::nullopt);
    setenv("CUPS_SERVER", "/nonexistent/korva-cups.sock", 1);
    EXPECT_EQ(DefaultPrinter(), "");
    unsetenv("CUPS_SERVER");
}

// A printer's paper forms: a form of a name already there takes its place;
// the selection is the last form added; the paper-size number counts the
// forms before it.
TEST(Printers, PaperFormsReplaceTheirNameAndSelectTheLastAdded) {
    struct Caso {
        const char* impressora;
        TPaperForm formulario;
        int numero;
        std::vector<TPaperForm> depois;
    } casos[] = {
        {"Epson FX", {"Custom", 180, 180}, 1, {{"Custom", 180, 180}}},
        {"Epson FX", {"Cheque", 175, 80}, 2, {{"Custom", 180, 180}, {"Cheque", 175, 80}}},
        {"Epson FX", {"Custom", 210, 99}, 2, {{"Cheque", 175, 80}, {"Custom", 210, 99}}},
        {"HP LaserJet", {"Cheque", 175, 80}, 1, {{"Cheque", 175, 80}}},
    };
    EXPECT_EQ(SelectedPaperForm("Epson FX"), std::nullopt);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.impressora) + " " + c.formulario.Name);
        EXPECT_EQ(AddPaperForm(c.impressora, c.formulario), c.numero);
        EXPECT_EQ(PaperForms(c.impressora), c.depois);
        EXPECT_EQ(SelectedPaperForm(c.impressora), c.formulario);
    }
    EXPECT_THROW(AddPaperForm("Epson FX", {"Vazio", 0, 80}), EPrintError);
    EXPECT_EQ(SelectedPaperForm("Epson FX"), (TPaperForm{"Custom", 210, 99}));
}

}  // namespace
}  // namespace print
