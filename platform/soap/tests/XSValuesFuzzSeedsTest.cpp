// The fuzz entry over seed texts and damaged copies of them, in the ordinary
// test run (the libFuzzer build explores further).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int Feed(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(XSValuesFuzzSeeds, SeedsCutAndDamaged) {
    for (const std::string seed : {"2024-02-29T13:45:30.123456-03:00", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59+14:00",
                                   "-0012.3400", "123456789012345678901234567890.1"}) {
        SCOPED_TRACE(seed);
        for (std::size_t cut = 0; cut <= seed.size(); ++cut) EXPECT_EQ(Feed(seed.substr(0, cut)), 0);
        for (std::size_t i = 0; i < seed.size(); ++i)
            for (char c : {'\0', '9', '-', ':', '.', 'Z', '\xC3'}) {
                std::string damaged = seed;
                damaged[i] = c;
                EXPECT_EQ(Feed(damaged), 0);
            }
    }
}

}  // namespace
