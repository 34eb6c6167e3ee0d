/*
 * Lists the printers and the default printer by asking the CUPS server, unless a test has set an
 * answer, and keeps the paper forms added to each printer in memory. The forms and both test
 * answers are function-local statics, and one mutex protects them. AddPaperForm also selects the
 * form it adds, so SelectedPaperForm gives the latest one.
 */
#include "platform/print/Printers.h"

#include <cups/cups.h>

#include <map>
#include <mutex>

#include "platform/print/Page.h"

namespace print {

namespace {

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

// A set but empty list still counts as an answer: the program then sees no printers and the server
// is not asked.
std::optional<std::vector<std::string>>& TestPrinters() {
    static std::optional<std::vector<std::string>> printers;
    return printers;
}

std::optional<std::string>& TestDefault() {
    static std::optional<std::string> printer;
    return printer;
}

struct FormulariosImpressora {
    std::vector<TPaperForm> formularios;
    std::optional<TPaperForm> selecionado;
};

// The forms of each printer, for the life of the process.
std::map<std::string, FormulariosImpressora>& Formularios() {
    static std::map<std::string, FormulariosImpressora> f;
    return f;
}

}  // namespace

int AddPaperForm(const std::string& printer, const TPaperForm& form) {
    // The negated comparisons also refuse NaN, which a plain "<= 0" would let through.
    if (form.Name.empty() || !(form.Width > 0) || !(form.Height > 0))
        throw EPrintError("Formulário de papel inválido: " + form.Name);
    std::lock_guard lock(Guard());
    FormulariosImpressora& f = Formularios()[printer];
    // Adding A again to [A, B] first leaves [B], so the number returned is 2 and the list becomes
    // [B, A].
    std::erase_if(f.formularios, [&](const TPaperForm& x) { return x.Name == form.Name; });
    const int numero = static_cast<int>(f.formularios.size()) + 1;
    f.formularios.push_back(form);
    f.selecionado = form;
    return numero;
}

std::optional<TPaperForm> SelectedPaperForm(const std::string& printer) {
    std::lock_guard lock(Guard());
    // Looked up with find, because operator[] would create an entry for a printer that was only
    // asked about.
    auto it = Formularios().find(printer);
    return it == Formularios().end() ? std::nullopt : it->second.selecionado;
}

std::vector<TPaperForm> PaperForms(const std::string& printer) {
    std::lock_guard lock(Guard());
    auto it = Formularios().find(printer);
    return it == Formularios().end() ? std::vector<TPaperForm>{} : it->second.formularios;
}

std::vector<std::string> InstalledPrinters() {
    {
        // The lock ends with this block, so a slow server does not hold up the calls about forms.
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
            // Copied into a string because cupsFreeDests releases the text it points to.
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
