#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace print
