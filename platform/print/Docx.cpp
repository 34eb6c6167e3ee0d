/*
 * Fills the <<NAME>> marks of a DOCX template held in memory and can also extract a document's
 * text or build a bare package. A merge opens the template read-only, parses its body, groups the
 * text runs by paragraph, replaces the marks and writes a new package with the other entries
 * carried over. Libzip reads the added sources only when the new package is closed, so the input
 * archive and every buffer must live until NewPackage::Bytes() returns. Failures raise
 * EPrintError.
 */
#include "platform/print/Docx.h"

#include <zip.h>

#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "platform/print/Page.h"
#include "platform/print/Render.h"

namespace print {

namespace {

// The only part whose marks are filled. Headers and footers are separate parts of a DOCX, so marks
// there are copied as they stand.
constexpr const char* kBody = "word/document.xml";
// A mark's name longer than this is no column name: the search moves on.
constexpr size_t kMaxMarkName = 128;

// Discards instead of closing, since an input package is only read and has no changes to write.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Changes ASCII letters only. The bytes of accented UTF-8 letters stay as they are, so "ç" and "Ç"
// in a mark's name do not match each other.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

[[noreturn]] void NotDocx(const std::string& why) { throw EPrintError("O modelo não é um documento DOCX legível: " + why); }

ZipPtr OpenPackage(const std::string& docx) {
    // Tested before the ZIP library sees the bytes, so that an old Word file gets a message of its
    // own instead of a general ZIP error.
    if (IsBinaryWordDocument(docx))
        throw EPrintError("O modelo é um documento do Word 97-2003 (.doc); só modelos DOCX podem ser preenchidos");
    zip_error_t error;
    zip_error_init(&error);
    // The source points into docx without copying it (the 0 means it does not free it either), so
    // the caller's string must outlive the returned package.
    zip_source_t* src = zip_source_buffer_create(docx.data(), docx.size(), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        NotDocx("memória insuficiente");
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        // The archive takes over the source only when the open succeeds; here it is still ours to
        // free. The message is copied before zip_error_fini releases it.
        zip_source_free(src);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        NotDocx(why);
    }
    zip_error_fini(&error);
    return ZipPtr(z);
}

std::string ReadEntry(zip_t* z, zip_int64_t index) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0) NotDocx(zip_strerror(z));
    // Refuses by the declared size before anything is decompressed. That size may be absent, so
    // the loop below also counts the bytes it really gets.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxDocxBody) NotDocx("o corpo do documento é grande demais");
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f) NotDocx(zip_strerror(z));
    std::string out;
    char buf[65536];
    for (;;) {
        zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            zip_fclose(f);
            NotDocx("o corpo do documento está danificado");
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > kMaxDocxBody) {
            zip_fclose(f);
            NotDocx("o corpo do documento é grande demais");
        }
    }
    zip_fclose(f);
    return out;
}

// The text runs of one paragraph, in reading order.
using Paragraph = std::vector<pugi::xml_node>;

// Walks the tree in document order and gathers the w:t nodes under their nearest w:p. Tabs and
// line breaks are other elements, so they add nothing to the text. Outside any paragraph current
// is null and text is ignored.
void CollectParagraphs(pugi::xml_node node, Paragraph* current, std::vector<Paragraph>& all) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* name = child.name();
        if (std::strcmp(name, "w:p") == 0) {
            all.emplace_back();
            size_t mine = all.size() - 1;
            // a nested paragraph (text box) is a paragraph of its own
            Paragraph collected;
            // Nested paragraphs gather in a separate list and follow the outer one, so a mark can
            // never join text of a box with the text around it.
            std::vector<Paragraph> inner;
            CollectParagraphs(child, &collected, inner);
            all[mine] = std::move(collected);
            for (auto& p : inner) all.push_back(std::move(p));
        } else if (std::strcmp(name, "w:t") == 0) {
            if (current) current->push_back(child);
        } else {
            CollectParagraphs(child, current, all);
        }
    }
}

// Word may split one mark over several runs, so the search works on the joined text while owner
// remembers the run each byte came from. With NOME = Ana, the runs "Sr. <<NO" and "ME>>, ok"
// become "Sr. Ana" and ", ok": the value takes the format of the run where the mark starts.
void FillParagraph(const Paragraph& runs, const std::map<std::string, const std::string*>& byName) {
    std::string text;
    std::vector<size_t> owner;
    for (size_t k = 0; k < runs.size(); ++k) {
        std::string t = runs[k].text().get();
        text += t;
        owner.insert(owner.end(), t.size(), k);
    }
    if (text.find("<<") == std::string::npos) return;
    std::vector<std::string> out(runs.size());
    bool changed = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "<<") == 0) {
            size_t end = text.find(">>", i + 2);
            if (end != std::string::npos && end - i - 2 <= kMaxMarkName) {
                auto it = byName.find(Upper(text.substr(i + 2, end - i - 2)));
                if (it != byName.end()) {
                    // the value takes the place of the mark's first character
                    out[owner[i]] += *it->second;
                    // Jumps past the mark in the source text. The value went to out, so marks
                    // inside a value are not expanded.
                    i = end + 2;
                    changed = true;
                    continue;
                }
            }
        }
        // Without a known mark here, one byte is copied and the search resumes at the next. Thus
        // "<<<NOME>>" fails at the first "<", matches at the second and gives "<Ana"; unknown
        // marks stay visible.
        out[owner[i]] += text[i];
        ++i;
    }
    if (!changed) return;
    for (size_t k = 0; k < runs.size(); ++k) {
        pugi::xml_node t = runs[k];
        if (out[k] == t.text().get()) continue;
        t.text().set(out[k].c_str());
        // Without this attribute Word drops spaces at the ends of a run, and a replacement may
        // leave some there.
        if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
    }
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string FillBody(const std::string& xml, const TDocxValues& values) {
    pugi::xml_document doc;
    pugi::xml_parse_result ok =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration,
                        pugi::encoding_utf8);
    if (!ok) NotDocx(std::string("o corpo do documento não é XML válido (") + ok.description() + ")");
    std::map<std::string, const std::string*> byName;
    // The map points at the caller's values, which must outlive it. When two names differ only in
    // ASCII case, the first one met wins.
    for (const auto& [name, value] : values) byName.emplace(Upper(name), &value);
    std::vector<Paragraph> paragraphs;
    CollectParagraphs(doc, nullptr, paragraphs);
    for (const Paragraph& p : paragraphs) FillParagraph(p, byName);
    StringWriter w;
    // Raw format adds no indentation. The declaration read from the template is written as a node;
    // the flag only stops pugixml from adding one where there was none.
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(w.out);
}

std::string PackageBytes(zip_source_t* src) {
    if (zip_source_open(src) != 0) throw EPrintError("Não foi possível montar o documento DOCX");
    std::string out;
    char buf[65536];
    for (;;) {
        zip_int64_t n = zip_source_read(src, buf, sizeof buf);
        if (n < 0) {
            zip_source_close(src);
            throw EPrintError("Não foi possível montar o documento DOCX");
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    zip_source_close(src);
    return out;
}

// A new package written in memory; Bytes() closes it and gives its bytes.
class NewPackage {
public:
    NewPackage() {
        zip_error_t error;
        zip_error_init(&error);
        dest_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_error_fini(&error);
        if (!dest_) Fail();
        // The archive consumes one reference when it closes; this second one keeps the buffer
        // alive for Bytes() to read and is released by the destructor.
        zip_source_keep(dest_);
        zip_ = zip_open_from_source(dest_, ZIP_TRUNCATE, nullptr);
        if (!zip_) {
            zip_source_free(dest_);
            Fail();
        }
    }
    ~NewPackage() {
        if (zip_) zip_discard(zip_);
        zip_source_free(dest_);
    }
    NewPackage(const NewPackage&) = delete;
    NewPackage& operator=(const NewPackage&) = delete;
    zip_t* Zip() const { return zip_; }
    // Adds an entry from a source the package now owns (freed here on failure).
    zip_int64_t Add(const char* name, zip_source_t* part) {
        if (!part) NotDocx(zip_strerror(zip_));
        // No overwrite flag is given, so a name already in the package is an error.
        zip_int64_t added = zip_file_add(zip_, name, part, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(part);
            NotDocx(zip_strerror(zip_));
        }
        return added;
    }
    // Call it once, after the last Add: the sources are read here. Clearing zip_ after a
    // successful close keeps the destructor from discarding an archive that is gone; after a
    // failed close the destructor still discards it.
    std::string Bytes() {
        if (zip_close(zip_) != 0) NotDocx(zip_strerror(zip_));
        zip_ = nullptr;
        return PackageBytes(dest_);
    }

private:
    [[noreturn]] static void Fail() { throw EPrintError("Não foi possível montar o documento DOCX"); }
    zip_source_t* dest_ = nullptr;
    zip_t* zip_ = nullptr;
};

}  // namespace

bool IsBinaryWordDocument(const std::string& bytes) {
    static const char kOle[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return bytes.size() >= 8 && bytes.compare(0, 8, kOle, 8) == 0;
}

std::string MergeDocx(const std::string& docx, const TDocxValues& values) {
    ZipPtr in = OpenPackage(docx);
    zip_int64_t body = zip_name_locate(in.get(), kBody, 0);
    if (body < 0) NotDocx("falta o corpo do documento (word/document.xml)");
    const std::string filled = FillBody(ReadEntry(in.get(), body), values);

    // Declared after in and filled, which its sources read from, so it is also destroyed before
    // them.
    NewPackage out;
    const zip_int64_t count = zip_get_num_entries(in.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(in.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name) NotDocx(zip_strerror(in.get()));
        // The filled body takes the old one's place, so the order of entries stays that of the
        // template.
        if (i == body) {
            zip_int64_t added = out.Add(name, zip_source_buffer(out.Zip(), filled.data(), filled.size(), 0));
            zip_set_file_compression(out.Zip(), static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 0);
        } else {
            out.Add(name, zip_source_zip(out.Zip(), in.get(), static_cast<zip_uint64_t>(i), 0, 0, -1));
        }
    }
    return out.Bytes();
}

std::string DocxText(const std::string& docx) {
    ZipPtr in = OpenPackage(docx);
    zip_int64_t body = zip_name_locate(in.get(), kBody, 0);
    if (body < 0) NotDocx("falta o corpo do documento (word/document.xml)");
    std::string xml = ReadEntry(in.get(), body);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8))
        NotDocx("o corpo do documento não é XML válido");
    std::vector<Paragraph> paragraphs;
    CollectParagraphs(doc, nullptr, paragraphs);
    std::string text;
    for (const Paragraph& p : paragraphs) {
        // Empty paragraphs at the start leave no line, later ones do: "", "A", "", "B" gives "A",
        // an empty line and "B".
        if (!text.empty()) text += '\n';
        for (pugi::xml_node t : p) text += t.text().get();
    }
    return text;
}

// Packs the body with the two parts that declare its content type and point to it as the main
// document. The XML is not parsed here.
std::string MinimalDocx(const std::string& documentXml) {
    static const char kTypes[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    static const char kRels[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    NewPackage out;
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml", kTypes}, {"_rels/.rels", kRels}, {kBody, documentXml}};
    // Bound by reference on purpose: a copy would die at the end of each turn, while its source is
    // read only in Bytes().
    for (const auto& [name, content] : parts) out.Add(name, zip_source_buffer(out.Zip(), content.data(), content.size(), 0));
    return out.Bytes();
}

void MergeDocxToFile(const std::string& docx, const TDocxValues& values, const std::string& path) {
    // The merge finishes before the write starts, so a template that fails leaves an existing file
    // at path untouched.
    WriteFileAtomic(path, MergeDocx(docx, values));
}

}  // namespace print
