/*
 * Holds an ordered list of lines and offers two text forms of it, plus a view of the lines as
 * name=value pairs. Nothing is indexed: a lookup by name scans the lines and splits them at their
 * first '=', so the list order decides which of two equal names is found. SetText and SetCommaText
 * replace the whole list.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

[[noreturn]] void IndexError(int index) {
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

const std::string& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return lines_[index];
}

std::string& TStringList::operator[](int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    return lines_[index];
}

int TStringList::Add(const std::string& line) {
    lines_.push_back(line);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& line) {
    // Count() itself is allowed here, unlike in Delete: inserting there appends.
    if (index < 0 || index > Count()) IndexError(index);
    lines_.insert(lines_.begin() + index, line);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(const std::string& line) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[i], line)) return i;
    return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        size_t eq = lines_[i].find('=');
        // A line without '=' has no name and is passed over, even when its whole text equals the
        // name.
        if (eq != std::string::npos && SameText(std::string_view(lines_[i]).substr(0, eq), name)) return i;
    }
    return -1;
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    return out;
}

void TStringList::SetText(const std::string& text) {
    lines_.clear();
    size_t pos = 0;
    // A break ends a line rather than starting one, so "a\n\nb\n" gives "a", "" and "b", with no
    // empty line after the last break.
    while (pos < text.size()) {
        size_t nl = text.find_first_of("\r\n", pos);
        if (nl == std::string::npos) {
            lines_.push_back(text.substr(pos));
            break;
        }
        lines_.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
        // Takes CR LF as one break; a lone CR ends a line too.
        if (text[nl] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
}

std::string TStringList::CommaText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        if (i) out += ',';
        const std::string& l = lines_[i];
        bool quote = l.empty() && Count() > 1;
        for (char c : l)
            if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
        if (!quote) {
            out += l;
            continue;
        }
        out += '"';
        for (char c : l) {
            // A quote inside is doubled, which SetCommaText reads back as one: c"d is written as
            // "c""d".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

// Blanks separate items just as commas do unless quoted: "a b,c" gives three lines. Each pass of
// the loop takes one item and at most one comma after it, so two commas in a row give an empty
// item between them.
void TStringList::SetCommaText(const std::string& text) {
    lines_.clear();
    size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            // Without a closing quote the item runs to the end of the text, blanks and commas
            // included.
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything after the closing quote up to the delimiter belongs to the item.
            while (i < n && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ') item += text[i++];
        } else {
            while (i < n && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ') item += text[i++];
        }
        lines_.push_back(item);
        skipBlanks();
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
            // A comma at the very end still announces an item, so "a," gives "a" and an empty
            // line.
            if (i == n) lines_.emplace_back();
        }
    }
}

std::string TStringList::Names(int index) const {
    const std::string& l = (*this)[index];
    size_t eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& l = (*this)[index];
    size_t eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

std::string TStringList::Values(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i >= 0) {
        // Replaces the whole line, so the name takes the caller's spelling; only the first line
        // with that name changes.
        lines_[i] = name + "=" + value;
    } else {
        Add(name + "=" + value);
    }
}

}  // namespace rtl
