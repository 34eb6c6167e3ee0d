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

// Tests set the list the program sees (nullopt asks the server again).
void SetInstalledPrintersForTesting(std::optional<std::vector<std::string>> printers);
void SetDefaultPrinterForTesting(std::optional<std::string> printer);

}  // namespace print
