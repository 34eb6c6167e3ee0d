/*
 * Finds, lists and clears files below the folders of sessions and outputs. IsPlainRelativePath
 * judges a name by its text alone, and FileInside builds on it by resolving links on the disk.
 * ListFiles describes what one folder holds, and OutputsJson repeats that for each output folder.
 * File system errors are taken as codes, so a missing folder gives an empty result.
 */
#include "host/serve/Files.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

namespace erphost {

namespace fs = std::filesystem;

bool IsPlainRelativePath(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.find('\0') != std::string::npos) return false;
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name()) return false;
    // Whole parts are compared: "a/../b" is refused, while "a..b.txt" passes.
    for (const auto& part : path)
        if (part == ".." || part == ".") return false;
    return name.find('\n') == std::string::npos && name.find('\r') == std::string::npos;
}

std::string FileInside(const std::string& folder, const std::string& rel) {
    if (!IsPlainRelativePath(rel)) return {};
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return {};
    // Resolves every link and fails for a missing file, so the comparison below sees where the
    // file really is.
    const fs::path file = fs::canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(file, ec)) return {};
    // The closing slash keeps a neighbour out: "/srv/out2/x" begins with "/srv/out" but not with
    // "/srv/out/".
    const std::string r = root.string() + "/";
    return file.string().rfind(r, 0) == 0 ? file.string() : std::string();
}

namespace {

struct Listed {
    std::string path;
    int64_t size = 0;
    std::time_t time = 0;
};

std::tm Local(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

// The files' times are the file system's: today is the machine's day, not a clock pinned for a walk.
bool SameDay(std::time_t a, std::time_t b) {
    const std::tm x = Local(a), y = Local(b);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

}  // namespace

nlohmann::json ListFiles(const std::string& folder) {
    nlohmann::json files = nlohmann::json::array();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    std::vector<Listed> found;
    // A bound on the walk: a folder of a hundred thousand files is not listed whole.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         it != end && found.size() < 50000; it.increment(ec)) {
        if (ec) break;
        // is_regular_file follows links, so a link to a file has to be left out separately.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string rel = fs::relative(it->path(), folder, ec).string();
        if (ec || rel.rfind("uploads/", 0) == 0) continue;
        const auto written = it->last_write_time(ec);
        if (ec) continue;
        const auto system = std::chrono::file_clock::to_sys(written);
        found.push_back({rel, static_cast<int64_t>(it->file_size(ec)), std::chrono::system_clock::to_time_t(system)});
    }
    // The path decides between equal times, which keeps the order the same from one call to the
    // next.
    std::sort(found.begin(), found.end(),
              [](const Listed& a, const Listed& b) { return a.time != b.time ? a.time > b.time : a.path < b.path; });
    const std::time_t now = std::time(nullptr);
    for (const Listed& f : found) {
        // Can stop at the first older file only because the list is sorted newest first. With 700
        // files of today all 700 are listed; with 30 of today and 900 older ones, 500 are.
        if (files.size() >= kListedFiles && !SameDay(f.time, now)) break;
        const std::tm tm = Local(f.time);
        char when[32];
        std::strftime(when, sizeof when, "%d/%m/%Y %H:%M", &tm);
        files.push_back({{"path", f.path}, {"size", f.size}, {"time", when}});
    }
    return files;
}

void RemoveTabLeftovers(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(fs::path(folder) / "uploads", ec);
    // The log lies beside the folder, under its name plus ".log", not inside it.
    fs::remove(folder + ".log", ec);
    if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
}

}  // namespace erphost

namespace erphost {
// The index is the folder's position in outputs, which tells apart two folders with the same last
// name.
nlohmann::json OutputsJson(const std::vector<std::string>& outputs) {
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < outputs.size(); ++i) {
        // the folder by its own name: the page shows no folder of the server
        fs::path folder = fs::path(outputs[i]).lexically_normal();
        if (folder.filename().empty()) folder = folder.parent_path();  // "/srv/remessas/"
        out.push_back({{"index", i}, {"folder", folder.filename().string()}, {"files", ListFiles(outputs[i])}});
    }
    return out;
}
}  // namespace erphost
