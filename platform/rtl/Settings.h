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

// A secret's file (the file a NAME_FILE setting names) must be readable by its
// owner alone: one that the group or others may read raises Exception naming
// the setting and the file. A file that cannot be looked at passes, for the
// read to report.
void CheckPrivateFile(const std::string& variable, const std::string& path);

}  // namespace rtl
