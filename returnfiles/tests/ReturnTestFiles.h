#pragma once
// Building fixed-width return records and files for the tests.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/ReturnRoutines.h"

// A record of `width` blanks with fields put at 1-based positions.
class Rec {
public:
    explicit Rec(int width) : text_(static_cast<std::size_t>(width), ' ') {}
    explicit Rec(std::string record) : text_(std::move(record)) {}
    Rec& Put(int pos, const std::string& value) {
        text_.replace(static_cast<std::size_t>(pos - 1), value.size(), value);
        return *this;
    }
    const std::string& str() const { return text_; }
    operator std::string() const { return text_; }

private:
    std::string text_;
};

// A file in a folder of its own, removed with the object.
class TempReturnFile {
public:
    TempReturnFile(const std::vector<std::string>& lines, const std::string& name = "retorno.txt") {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("korva-returnfiles-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / name).string();
        std::ofstream out(path_, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    ~TempReturnFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

// One run of a bank's routine over a file, with items held in memory.
struct ReturnCase {
    MemorySentItems items;
    MemoryReturnScreen screen{items};
    void Go(const std::string& bank, const std::vector<std::string>& lines) {
        TempReturnFile file(lines);
        screen.SetFileName(file.Path());
        FindReturnRoutine(bank)(screen);
    }
    std::string Col(std::size_t row, RetCol col) const { return screen.Rows().at(row).AsText(col); }
};
