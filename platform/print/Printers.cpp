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

void SetInstalledPrintersForTesting(std::optional<std::vector<std::string>> printers) {
    std::lock_guard lock(Guard());
    TestPrinters() = std::move(printers);
}

}  // namespace print
