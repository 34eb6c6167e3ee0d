#pragma once
// Bar-code encodings shared by the slip engine and the report components.
#include <string>
#include <string_view>

namespace print {

// Interleaved 2 of 5 as a text of elements, "0" narrow and "1" wide, bars and
// spaces alternating from a bar: "0000" start, the digit pairs interleaved
// (first digit the bars, second the spaces), "100" stop. An odd count of
// digits gets a leading zero. The caller checks that the text is all digits.
std::string Interleaved2of5Pattern(std::string_view digits);

}  // namespace print
