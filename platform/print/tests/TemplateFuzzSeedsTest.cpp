// The template fuzz entry over seed templates and damaged copies of them, in
// the ordinary test run (the libFuzzer build explores further).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/print/Docx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The length goes along with the pointer, so zero bytes inside the input reach the entry instead
// of ending it.
int Feed(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(TemplateFuzzSeeds, SeedsCutAndDamaged) {
    const std::string seeds[] = {
        "<report pipeline=\"Dados\"><detail height=\"5\"><field field=\"A\" width=\"20\" height=\"5\"/>"
        "<memo field=\"A\"/><subreport pipeline=\"Dados\"><detail><field field=\"B\"/></detail></subreport>"
        "</detail></report>",
        "<report><group field=\"A\"><header height=\"3\"/></group><summary><calc field=\"B\"/></summary></report>",
        print::MinimalDocx("<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>&lt;&lt;A</w:t></w:r><w:r><w:t>&gt;&gt;"
                           "</w:t></w:r></w:p></w:body></w:document>"),
    };
    for (const std::string& seed : seeds) {
        SCOPED_TRACE(seed.substr(0, 40));
        // Starts with the empty input and grows by 7 bytes; the whole seed is fed only when its
        // length is a multiple of 7.
        for (std::size_t cut = 0; cut <= seed.size(); cut += 7) EXPECT_EQ(Feed(seed.substr(0, cut)), 0);
        for (std::size_t i = 0; i < seed.size(); i += 3)
            for (char c : {'\0', '<', '>', '"', '\xFF'}) {
                // A fresh copy each time, so an input has one damaged byte at most. A seed of 300
                // bytes gives 100 positions with 5 characters each, 500 inputs.
                std::string damaged = seed;
                damaged[i] = c;
                EXPECT_EQ(Feed(damaged), 0);
            }
    }
}

}  // namespace
