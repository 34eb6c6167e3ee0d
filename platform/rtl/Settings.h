#pragma once
// Settings kept outside the code: the environment variable NAME, else the
// content of the file named by NAME_FILE (for secrets kept in a file only
// its owner reads).
#include <optional>
#include <string>

namespace rtl {

// The value, without a trailing line break; nullopt when neither is set. A
// NAME_FILE that cannot be read raises Exception naming NAME_FILE (never the
// value).
std::optional<std::string> Setting(const std::string& name);

// The content of a secret's file (the file a NAME_FILE setting names), read
// from the descriptor its checks were made on: a regular file of this user
// (or of root) that neither the group nor others may read or write; any other
// raises Exception naming the setting and the file (never the content).
// nullopt when the file cannot be opened or read.
std::optional<std::string> ReadPrivateFile(const std::string& variable, const std::string& path);

}  // namespace rtl
