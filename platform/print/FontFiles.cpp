/*
 * Rebuilds a TrueType font in memory without its hinting. WithoutHinting copies the tables into a
 * map by tag, passes each glyph through GlyphWithoutInstructions while writing a new glyf and a
 * matching loca, then lays out a fresh directory and the checksums. Numbers are read and written
 * big-endian, as the format stores them. Input that does not parse ends in an empty string, so a
 * caller gets a whole font or nothing.
 */
#include "platform/print/FontFiles.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace print {

namespace {

// The readers and the Put functions do not check bounds; callers compare the sizes first.
uint32_t U32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}
uint16_t U16(std::string_view b, size_t at) { return static_cast<uint16_t>(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
}
void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void Append16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v >> 8));
    b.push_back(static_cast<char>(v));
}
void Append32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (24 - 8 * i)));
}
void Pad4(std::string& b) {
    while (b.size() % 4) b.push_back('\0');
}

// Sums big-endian 32-bit words modulo 2^32. A short last word counts as if padded with zeros:
// bytes 00 01 02 add 0x00010200. The sum of a table is thus the same before and after Pad4.
uint32_t Checksum(std::string_view b) {
    uint32_t sum = 0;
    for (size_t at = 0; at < b.size(); at += 4) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4; ++i) word = word << 8 | (at + i < b.size() ? uint8_t(b[at + i]) : 0);
        sum += word;
    }
    return sum;
}

// One glyph without its instructions; nullopt when it does not parse.
std::optional<std::string> GlyphWithoutInstructions(std::string_view g) {
    // An empty glyph is legal, as for a space, and stays empty.
    if (g.empty()) return std::string();
    if (g.size() < 10) return std::nullopt;
    const int16_t contours = static_cast<int16_t>(U16(g, 0));
    if (contours >= 0) {
        // A simple glyph has a 10-byte header, then two bytes for each contour's end point, then
        // the instruction length: with 2 contours that length is at 14.
        const size_t lengthAt = 10 + 2 * static_cast<size_t>(contours);
        if (lengthAt + 2 > g.size()) return std::nullopt;
        const size_t length = U16(g, lengthAt);
        if (lengthAt + 2 + length > g.size()) return std::nullopt;
        std::string out(g.substr(0, lengthAt));
        // The length field stays, set to zero, because a reader expects it before the point flags.
        Append16(out, 0);
        out.append(g.substr(lengthAt + 2 + length));
        return out;
    }
    // a composite: its components, the instructions flag cleared, and no
    // instructions after the last one
    std::string out(g.substr(0, 10));
    size_t at = 10;
    for (;;) {
        if (at + 4 > g.size()) return std::nullopt;
        const uint16_t flags = U16(g, at);
        // A component is flags and glyph index (4 bytes), two arguments as words or bytes, then a
        // scale of one, two or four 16-bit values. Word arguments with a single scale take 4 + 4 +
        // 2 = 10 bytes.
        size_t end = at + 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008) end += 2;
        else if (flags & 0x0040) end += 4;
        else if (flags & 0x0080) end += 8;
        if (end > g.size()) return std::nullopt;
        std::string component(g.substr(at, end - at));
        Put16(component, 0, static_cast<uint16_t>(flags & ~0x0100));
        out += component;
        at = end;
        // Without the flag for more components this was the last; the bytes after it are not
        // copied.
        if (!(flags & 0x0020)) break;
    }
    return out;
}

}  // namespace

std::string WithoutHinting(const std::string& sfnt) {
    const std::string_view b(sfnt);
    if (b.size() < 12 || U32(b, 0) != 0x00010000u) return {};
    const size_t count = U16(b, 4);
    if (12 + 16 * count > b.size()) return {};
    std::map<std::string, std::string> tables;  // by tag, in the order a directory wants
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * i;
        const uint32_t offset = U32(b, entry + 8), length = U32(b, entry + 12);
        // Comparing with the space left, not with offset + length, avoids a 32-bit overflow.
        if (offset > b.size() || length > b.size() - offset) return {};
        tables.emplace(std::string(b.substr(entry, 4)), std::string(b.substr(offset, length)));
    }
    for (const char* needed : {"head", "maxp", "loca", "glyf"})
        if (!tables.count(needed)) return {};
    // References into the map outlive changes to other entries, so head and maxp can still be
    // patched after the erasures below.
    std::string& head = tables["head"];
    std::string& maxp = tables["maxp"];
    if (head.size() < 54 || maxp.size() < 6) return {};
    const bool longOffsets = U16(head, 50) == 1;
    const size_t glyphs = U16(maxp, 4);
    const std::string& loca = tables["loca"];
    const std::string& glyf = tables["glyf"];
    // loca holds one offset more than there are glyphs: a glyph's end is the next one's start.
    if (loca.size() < (glyphs + 1) * (longOffsets ? 4 : 2)) return {};
    // Short offsets are stored halved, so an entry of 50 means byte 100.
    auto offset = [&](size_t i) -> size_t { return longOffsets ? U32(loca, 4 * i) : size_t(U16(loca, 2 * i)) * 2; };

    std::string newGlyf, newLoca;
    for (size_t i = 0; i < glyphs; ++i) {
        const size_t from = offset(i), to = offset(i + 1);
        if (from > to || to > glyf.size()) return {};
        std::optional<std::string> glyph = GlyphWithoutInstructions(std::string_view(glyf).substr(from, to - from));
        if (!glyph) return {};
        // Each glyph keeps its index, empty ones included; character maps, metrics and composites
        // refer to it.
        Append32(newLoca, static_cast<uint32_t>(newGlyf.size()));
        newGlyf += *glyph;
        Pad4(newGlyf);
    }
    Append32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    tables["glyf"] = std::move(newGlyf);
    tables["loca"] = std::move(newLoca);
    Put16(head, 50, 1);  // long offsets
    // The field must be zero while head and the whole file are summed.
    Put32(head, 8, 0);   // the whole file's checksum, set below
    if (maxp.size() >= 28) Put16(maxp, 26, 0);  // maxSizeOfInstructions
    for (const char* hinting : {"fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX"}) tables.erase(hinting);

    const uint16_t n = static_cast<uint16_t>(tables.size());
    // The directory's search fields come from the largest power of two not above n: for 10 tables
    // power is 8 and log 3, giving 128, 3 and 160 - 128 = 32.
    uint16_t power = 1, log = 0;
    while (power * 2 <= n) power *= 2, ++log;
    std::string out;
    Append32(out, 0x00010000u);
    Append16(out, n);
    Append16(out, static_cast<uint16_t>(power * 16));
    Append16(out, log);
    Append16(out, static_cast<uint16_t>(n * 16 - power * 16));
    size_t at = 12 + 16 * static_cast<size_t>(n), headAt = 0;
    for (const auto& [tag, data] : tables) {
        out += tag;
        Append32(out, Checksum(data));
        Append32(out, static_cast<uint32_t>(at));
        Append32(out, static_cast<uint32_t>(data.size()));
        if (tag == "head") headAt = at;
        // Must advance as Pad4 does below, or the directory's offsets go wrong: 5 bytes occupy 8.
        at += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : tables) {
        out += data;
        Pad4(out);
    }
    // The format wants the complete file to sum to this constant, so this step comes last, after
    // every other byte is in place.
    Put32(out, headAt + 8, 0xB1B0AFBAu - Checksum(out));
    return out;
}

}  // namespace print
