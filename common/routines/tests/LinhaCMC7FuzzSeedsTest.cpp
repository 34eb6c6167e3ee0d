// The CMC-7 fuzz entry over seed lines and damaged copies of them, in the
// ordinary test run (the libFuzzer build explores further).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int Feed(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(LinhaCMC7FuzzSeeds, SeedsCutAndDamaged) {
    const std::string seeds[] = {"<23731842<0010034895>777504362409>", "237318420010034895777504362409",
                                 "\x02<<23731842<0010034895>777504362409>:\x03", "<23731842<0010034895>7775043624Ç"};
    for (const std::string& seed : seeds) {
        SCOPED_TRACE(seed);
        for (std::size_t cut = 0; cut <= seed.size(); ++cut) EXPECT_EQ(Feed(seed.substr(0, cut)), 0);
        for (std::size_t i = 0; i < seed.size(); ++i)
            for (char c : {'\0', '0', '9', '<', '>', ':', '?', '\xC3', '\xFF'}) {
                std::string damaged = seed;
                damaged[i] = c;
                EXPECT_EQ(Feed(damaged), 0);
            }
    }
}

}  // namespace
