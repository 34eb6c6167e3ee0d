#pragma once
// Word documents (DOCX) filled from a row of values: every mark "<<NAME>>" in
// the body (word/document.xml) whose NAME is one of the values is replaced by
// that value, also when the editor split the mark across several runs of a
// paragraph. Marks without a value stay as they are. The result is a new
// DOCX; nothing else of the package changes.
#include <map>
#include <string>

namespace print {

// Values by mark name; names are matched without regard to case, as the word
// processor's find and replace does by default.
using TDocxValues = std::map<std::string, std::string>;

// True for the old binary Word format (an OLE compound file, ".doc").
bool IsBinaryWordDocument(const std::string& bytes);

// The filled document's bytes. Raises EPrintError when the bytes are not a
// DOCX package (a ".doc" included), the body is not readable XML or the body
// is larger than the limit below.
std::string MergeDocx(const std::string& docx, const TDocxValues& values);

// MergeDocx written to path through a temporary file and a rename: a failure
// leaves no file, or the previous one, under the final name.
void MergeDocxToFile(const std::string& docx, const TDocxValues& values, const std::string& path);

// The text of the body's paragraphs, one line each (what a reader sees).
std::string DocxText(const std::string& docx);

// A smallest valid DOCX package around a body (word/document.xml), for demo
// templates and tests.
std::string MinimalDocx(const std::string& documentXml);

// The body a template may have once inflated (a compressed bomb is refused).
inline constexpr size_t kMaxDocxBody = 64u * 1024 * 1024;

}  // namespace print
