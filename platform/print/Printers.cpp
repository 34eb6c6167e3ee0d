#include "platform/print/Printers.h"

#include <cups/cups.h>

#include <mutex>

namespace print {

namespace {

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

std::optional<std::vector<std::string>>& TestPrinters() {
    static std::optional<std::vector<std::string>> printers;
    return printers;
}

std::optional<std::string>& TestDefault() {
    static std::optional<std::string> printer;
    return printer;
}

}  // namespace

std::vector<std::string> InstalledPrinters() {
    {
        std::lock_guard lock(Guard());
        if (TestPrinters()) return *TestPrinters();
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // an instance ("printer/draft") is a set of options, not a printer
        if (dests[i].instance == nullptr && dests[i].name != nullptr) names.emplace_back(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return names;
}

std::string DefaultPrinter() {
    {
        std::lock_guard lock(Guard());
        if (TestDefault()) return *TestDefault();
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::string name;
    for (int i = 0; i < count; ++i)
        if (dests[i].is_default && dests[i].name != nullptr) {
            name = dests[i].name;
            break;
        }
    cupsFreeDests(count, dests);
    return name;
}

void SetDefaultPrinterForTesting(std::optional<std::string> printer) {
    std::lock_guard lock(Guard());
    TestDefault() = std::move(printer);
}

void SetInstalledPrintersForTesting(std::optional<std::vector<std::string>> printers) {
    std::lock_guard lock(Guard());
    TestPrinters() = std::move(printers);
}

}  // namespace print
