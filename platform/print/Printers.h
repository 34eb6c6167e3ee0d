#pragma once
// The printers installed on this computer: the destinations of the CUPS
// server, in the server's order. Without a server the list is empty.
#include <optional>
#include <string>
#include <vector>

namespace print {

std::vector<std::string> InstalledPrinters();

// Tests set the list the program sees (nullopt asks the server again).
void SetInstalledPrintersForTesting(std::optional<std::vector<std::string>> printers);

}  // namespace print
