#pragma once
// The printers installed on this computer: the destinations of the CUPS
// server, in the server's order. Without a server the list is empty.
#include <optional>
#include <string>
#include <vector>

namespace print {

std::vector<std::string> InstalledPrinters();

// The default destination of the CUPS server (the current printer); empty
// when the server names none or there is no server.
std::string DefaultPrinter();

// A paper form of a printer (the user forms a printer keeps), in
// millimetres; its whole size is printable.
struct TPaperForm {
    std::string Name;
    double Width = 0, Height = 0;
    bool operator==(const TPaperForm&) const = default;
};

// Adds the form to the printer, in place of one of the same name, and
// selects it: the printer's next jobs take its size. Returns the paper-size
// number the printer's settings give the selection: the printer's forms
// counted before the form was added, plus 1. Width and height must be above 0.
int AddPaperForm(const std::string& printer, const TPaperForm& form);
// The form selected on the printer; nothing before one was added.
std::optional<TPaperForm> SelectedPaperForm(const std::string& printer);
// Every form added to the printer, in the order they were added.
std::vector<TPaperForm> PaperForms(const std::string& printer);

// Tests set the list the program sees (nullopt asks the server again).
void SetInstalledPrintersForTesting(std::optional<std::vector<std::string>> printers);
void SetDefaultPrinterForTesting(std::optional<std::string> printer);

}  // namespace print
