// Fuzz entry: every return routine over one input, with every key found so
// that the row-filling paths run too. Failures the routines report
// (rtl::Exception) are expected; a crash, hang or stray exception is a bug.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/ReturnRoutines.h"

namespace {

class EverythingSent : public MemorySentItems {
public:
    std::optional<SentItem> PaymentItem(int64_t key, const std::string&) override { return SentItem{key, key % 7}; }
    bool TransferItem(int64_t key, const std::string&) override { return key % 2 == 0; }
    std::optional<int64_t> ModalityByTrackingCode(const std::string& code, const std::string&) override {
        return static_cast<int64_t>(code.size());
    }
    std::optional<int64_t> ItemOfModality(int64_t id) override {
        if (id % 3 == 0) return std::nullopt;
        return id;
    }
};

const std::string& InputPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("korva-return-fuzz-" + std::to_string(::getpid()) + ".ret")).string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    EverythingSent items;
    for (const auto& routine : ReturnRoutines()) {
        MemoryReturnScreen screen(items, InputPath());
        try {
            routine.routine(screen);
        } catch (const rtl::Exception&) {
            // A refused or failed file: the routine must leave no rows behind.
            if (!screen.Rows().empty()) __builtin_trap();
        }
    }
    return 0;
}
