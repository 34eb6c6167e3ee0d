#pragma once
// The files erphost serve offers: those of a session's folders and of the
// configured output folders, named by paths that stay inside them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace erphost {

// Whether a name a user typed for a file names something inside its folder:
// relative, no "..", not empty.
bool IsPlainRelativePath(const std::string& name);

// The path of rel inside folder, or "" when it leads out of it (also
// through a link) or names no regular file.
std::string FileInside(const std::string& folder, const std::string& rel);

// The regular files below folder (not its uploads), newest first: every
// file changed today, then older ones while the list has fewer than
// kListedFiles; each {"path", "size", "time" (dd/mm/yyyy hh:mm)}.
constexpr size_t kListedFiles = 500;
nlohmann::json ListFiles(const std::string& folder);

// Removes what a tab's folder holds for its worker alone (its uploads) and
// its worker's log; the folder itself goes when nothing is left to download.
void RemoveTabLeftovers(const std::string& folder);

}  // namespace erphost

namespace erphost {
// The files of the configured output folders (remittance files, exports):
// [{"index", "folder", "files"}], each folder by its own name only.
nlohmann::json OutputsJson(const std::vector<std::string>& outputs);
}  // namespace erphost
