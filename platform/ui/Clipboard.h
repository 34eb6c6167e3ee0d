#pragma once
// The clipboard: kept in the process, and handed to the desktop's clipboard
// through a copy tool (xclip, xsel or wl-copy) when a desktop session has one.
#include <string>

namespace ui {

class TClipboard {
public:
    std::string AsText() const { return text_; }
    void SetAsText(const std::string& text);
    bool HasText() const { return has_; }
    void Clear();
    // Whether the last copy also reached the desktop's clipboard.
    bool SystemCopied() const { return systemCopied_; }
    // Tests turn the desktop copy off.
    void SetUseSystem(bool v) { useSystem_ = v; }

private:
    std::string text_;
    bool has_ = false;
    bool systemCopied_ = false;
    bool useSystem_ = true;
};

TClipboard& Clipboard();

}  // namespace ui
