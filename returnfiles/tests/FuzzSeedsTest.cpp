// The fuzz entry over the demo files and cut or damaged copies of them, in
// the ordinary test run (the libFuzzer build explores further).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

// Declared here by hand with C linkage, which must match the definition of the fuzz entry for the
// test to link.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Pointer and length are passed together, so zero bytes inside the input do not end it early.
int Feed(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(ReturnFilesFuzzSeeds, DemoFilesCutAndDamaged) {
    const std::filesystem::path demo = std::filesystem::path(KORVA_SOURCE_DIR) / "returnfiles/demo";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo)) {
        if (entry.path().extension() != ".ret") continue;
        ++seeds;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string file = s.str();
        EXPECT_EQ(Feed(file), 0) << entry.path();
        // 239 stops one short of a 240-position record and 242 just after such a record with its
        // CR LF; 0 and 1 leave no whole record.
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{239}, std::size_t{242}, file.size() / 2})
            EXPECT_EQ(Feed(file.substr(0, std::min(cut, file.size()))), 0) << entry.path() << " cut at " << cut;
        std::string damaged = file;
        // The XOR sets the top bit of an ASCII byte, so '0' (0x30) becomes 0xF3. A step of 97
        // moves the damage to other columns from record to record.
        for (std::size_t i = 7; i < damaged.size(); i += 97) damaged[i] = static_cast<char>(0xC3 ^ damaged[i]);
        EXPECT_EQ(Feed(damaged), 0) << entry.path() << " damaged";
        std::string lf = file;
        std::erase(lf, '\r');
        EXPECT_EQ(Feed(lf), 0) << entry.path() << " without CR";
    }
    // Without this check an empty folder would pass with nothing fed.
    EXPECT_GT(seeds, 0) << "no demo return files in " << demo;
}

}  // namespace
