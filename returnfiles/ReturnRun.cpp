#include "returnfiles/ReturnRun.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/SysUtils.h"

ReturnRun::ReturnRun(ReturnScreen& screen, ReturnFileShape shape) : screen_(screen), shape_(shape) {}

void ReturnRun::Load() {
    screen_.ClearResults();
    const std::string path = screen_.FileName();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        throw rtl::Exception("Arquivo de retorno não encontrado: " + path);
    if (!std::filesystem::is_regular_file(path, ec))
        throw rtl::Exception("O caminho do arquivo de retorno não é um arquivo: " + path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    if (!in || !(buffer << in.rdbuf()) || in.bad()) {
        if (std::filesystem::file_size(path, ec) != 0 || ec)
            throw rtl::Exception("Não foi possível ler o arquivo de retorno: " + path);
    }
    content_ = buffer.str();

    lines_.clear();
    std::string_view rest(content_);
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.push_back(line);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    // Trailing blank lines and the old end-of-file mark are not records.
    while (!lines_.empty() && (lines_.back().empty() || lines_.back() == "\x1a")) lines_.pop_back();
    if (lines_.empty()) throw rtl::Exception("Arquivo de retorno vazio: " + path);

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int len = static_cast<int>(lines_[i].size());
        const bool bad = shape_.recordLength > 0 ? len != shape_.recordLength : (len == 0 || len > shape_.maxLength);
        if (bad) {
            const int expected = shape_.recordLength > 0 ? shape_.recordLength : shape_.maxLength;
            throw rtl::Exception("Arquivo de retorno inválido para o layout " + std::string(shape_.layout) +
                                 ": a linha " + std::to_string(i + 1) + " tem " + std::to_string(len) +
                                 " posições" +
                                 (shape_.recordLength > 0 ? ", o layout pede " : ", o layout permite até ") +
                                 std::to_string(expected) + ".");
        }
    }
    rows_.reserve(lines_.size());
    screen_.Repaint();
}

void ReturnRun::RequireBank(const std::string& expected) const {
    const std::string bank(Line(0).Raw(1, 3));
    if (bank != expected)
        throw rtl::Exception("Arquivo de retorno de outro banco: o arquivo é do banco " + bank +
                             ", esta rotina lê o banco " + expected + ".");
}

void ReturnRun::EachLine(int first, int last, const std::function<void(const ReturnRecord&)>& body) const {
    for (int i = first; i < last && i < LineCount(); ++i) {
        const ReturnRecord rec = Line(i);
        const auto where = [&] { return "Linha " + std::to_string(rec.Number()) + " do arquivo de retorno: "; };
        try {
            body(rec);
        } catch (const rtl::EConvertError& e) {
            throw rtl::EConvertError(where() + e.Message());
        } catch (const rtl::EDatabaseError& e) {
            throw rtl::EDatabaseError(where() + e.Message());
        }
    }
}

ReturnRow& ReturnRun::AddRow() { return rows_.emplace_back(); }

void ReturnRun::RefuseRemittance() {
    refused_ = true;
    rows_.clear();
    screen_.SetProcessEnabled(false);
    screen_.Warning(kAvisoRemessa);
}

void ReturnRun::Finish() {
    screen_.AppendResults(std::move(rows_));
    rows_.clear();
    screen_.FirstResult();
    if (mode_) screen_.SetMode(*mode_);
    if (caption_) screen_.SetCaption(*caption_);
    screen_.SetProcessEnabled(process_);
    screen_.SetIgnoredLines(ignored_);
}

void RunReturnRoutine(ReturnScreen& screen, ReturnFileShape shape, const std::function<void(ReturnRun&)>& body) {
    ReturnRun run(screen, shape);
    try {
        run.Load();
        SentItems& items = screen.Items();
        items.BeginRun();
        try {
            body(run);
        } catch (...) {
            // Ends the reads of the run before the failure goes on.
            try {
                items.EndRun();
            } catch (const rtl::Exception&) {
            }
            throw;
        }
        items.EndRun();
        if (!run.Refused()) run.Finish();
    } catch (...) {
        // The rows read so far are not the file's result: show none of them.
        screen.ClearResults();
        screen.SetProcessEnabled(false);
        throw;
    }
}
