#include "platform/ui/Clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace ui {
namespace {

bool OnPath(const char* tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    std::error_code ec;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / tool, ec)) return true;
    return false;
}

// The copy command of the desktop session, or null when there is none.
const char* CopyCommand() {
    if (std::getenv("WAYLAND_DISPLAY") && OnPath("wl-copy")) return "wl-copy";
    if (std::getenv("DISPLAY")) {
        if (OnPath("xclip")) return "xclip -selection clipboard";
        if (OnPath("xsel")) return "xsel --clipboard --input";
    }
    return nullptr;
}

}  // namespace

void TClipboard::SetAsText(const std::string& text) {
    text_ = text;
    has_ = true;
    systemCopied_ = false;
    if (!useSystem_) return;
    const char* command = CopyCommand();
    if (!command) return;
    // The command is fixed; the text travels only through the pipe.
    if (FILE* pipe = popen(command, "w")) {
        bool written = std::fwrite(text.data(), 1, text.size(), pipe) == text.size();
        systemCopied_ = (pclose(pipe) == 0) && written;
    }
}

void TClipboard::Clear() {
    text_.clear();
    has_ = false;
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace ui
