#pragma once
// The frame every return routine runs in: it empties the result table, reads
// and checks the file, keeps the rows and the end state apart until the whole
// file has been read, and only then hands them to the screen. A failure
// leaves an empty table and a disabled process button, never part of a file
// shown as the whole of it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "returnfiles/ReturnFields.h"
#include "returnfiles/ReturnRow.h"
#include "returnfiles/ReturnScreen.h"

struct ReturnFileShape {
    const char* layout;      // for messages: "CNAB 240", "PAGFOR 500", ...
    int recordLength;        // every record must be this long; 0 = no fixed length
    int maxLength;           // when there is no fixed length, the longest allowed
};

class ReturnRun {
public:
    ReturnRun(ReturnScreen& screen, ReturnFileShape shape);

    // Empties the result table, then reads the whole file named by the screen.
    // Raises rtl::Exception with a clear text for a missing, unreadable or
    // empty file or a record of the wrong length.
    void Load();
    int LineCount() const { return static_cast<int>(lines_.size()); }
    ReturnRecord Line(int index) const { return ReturnRecord(lines_[index], index + 1); }
    // Raises when the header's bank (positions 1-3) is not the layout's.
    void RequireBank(const std::string& expected) const;

    ReturnScreen& Screen() { return screen_; }
    SentItems& Items() { return screen_.Items(); }

    // Runs the body for the lines [first, last), giving conversion and
    // database failures the number of the line they happened on.
    void EachLine(int first, int last, const std::function<void(const ReturnRecord&)>& body) const;

    ReturnRow& AddRow();
    void Ignore() { ++ignored_; }
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_ ? *mode_ : screen_.Mode(); }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    void SetProcessEnabled(bool enabled) { process_ = enabled; }

    // The file is a remittance: warn, and end with an empty table.
    void RefuseRemittance();
    // Hands rows and end state to the screen.
    void Finish();
    bool Refused() const { return refused_; }

private:
    ReturnScreen& screen_;
    ReturnFileShape shape_;
    std::string content_;
    std::vector<std::string_view> lines_;
    std::vector<ReturnRow> rows_;
    int ignored_ = 0;
    std::optional<int> mode_;
    std::optional<std::string> caption_;
    bool process_ = true;
    bool refused_ = false;
};

// Runs a routine's body inside the frame: on any failure the screen keeps an
// empty table and a disabled process button, and the failure goes on to the caller.
void RunReturnRoutine(ReturnScreen& screen, ReturnFileShape shape, const std::function<void(ReturnRun&)>& body);
