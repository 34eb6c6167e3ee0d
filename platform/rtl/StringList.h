#pragma once
// TStringList: lines with name=value access, CommaText and Text.
#include <string>
#include <vector>

namespace rtl {

class TStringList {
public:
    TStringList() = default;
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const;  // raises on a bad index
    std::string& operator[](int index);
    int Add(const std::string& line);
    void Insert(int index, const std::string& line);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    int IndexOf(const std::string& line) const;  // case-insensitive, -1 when absent
    int IndexOfName(const std::string& name) const;
    // Lines joined by "\n" (each line ends with one); setting splits on CRLF/LF.
    std::string Text() const;
    void SetText(const std::string& text);
    // Comma list, quoting items with blanks or commas in double quotes.
    std::string CommaText() const;
    void SetCommaText(const std::string& text);
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    // Value of "name=value"; empty when absent. Names compare case-insensitively.
    std::string Values(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);  // empty value deletes
    const std::vector<std::string>& Lines() const { return lines_; }
    bool operator==(const TStringList&) const = default;

private:
    std::vector<std::string> lines_;
};

}  // namespace rtl
