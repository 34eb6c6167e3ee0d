#pragma once
// The PDF library behind MergePdf, in a unit of its own: its headers do not
// build as C++20 under every compiler the project supports (clang 14 with
// libstdc++ 12), so this unit may be built as C++17.
#include <string>
#include <vector>

namespace print {

// Writes the pages of inputs, in order, into the file out; raises
// std::exception with the library's text on failure.
void WriteMergedPdf(const std::vector<std::string>& inputs, const std::string& out);

// What "qpdf --check" reports against a PDF file: its warnings and errors as
// the library words them, empty when the file is clean.
std::string CheckPdf(const std::string& path);

}  // namespace print
