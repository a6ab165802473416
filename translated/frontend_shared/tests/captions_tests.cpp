// The caption of a marked-up text: from its second character to the first
// '*', '#' or its end, at most 31 characters, the caption ring after the
// buffer never written.
#include <gtest/gtest.h>

#include <string>

#include "frontend_shared/tests/frontend_shared_fixture.h"

namespace {

using namespace frontend_shared_test;

// Runs the caption routine once per table row and checks the returned address, the caption, the
// bytes of the ring and the source text. Each row pairs a text with the caption expected from it,
// and the fixture refills the buffer and the ring before every row, so that leftovers and stray
// writes show.
constexpr std::uint32_t at_caption = 0x8009F838u, text_at = 0x80310000u;

struct CaptionCase {
    const char* name;
    std::string text, caption;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class Captions : public SharedRoutinesTest, public ::testing::WithParamInterface<CaptionCase> {
protected:
    void SetUp() override {
        SharedRoutinesTest::SetUp();
        // What the buffer and the ring held before: a caption left behind.
        for (std::uint32_t i = 0; i < caption_buffer_size; ++i) write_u8(caption_buffer + i, 'q');
        // The ring's filler differs from the buffer's 'q', and the test compares all 64 bytes with
        // it.
        for (std::uint32_t i = 0; i < 64; ++i) write_u8(caption_ring + i, 0x5A);
    }
};

TEST_P(Captions, HoldTheVisiblePart) {
    const CaptionCase& c = GetParam();
    write_cstring(text_at, c.text);
    EXPECT_EQ(call_at(at_caption, {text_at}), caption_buffer);
    // The read stops at the first zero byte. For "x*AB" the routine must therefore write a
    // terminator at the buffer's start, or the old 'q's would be read.
    EXPECT_EQ(read_cstring(caption_buffer), c.caption);
    EXPECT_EQ(read_bytes(caption_ring, 64), Bytes(64, 0x5A)) << "the caption ring is never written";
    EXPECT_EQ(read_cstring(text_at), c.text) << "the text is left as it was";
}

// The long rows sit around the limit: 31 characters after the first come back whole, 32 lose one
// and 39 lose eight.
INSTANTIATE_TEST_SUITE_P(
    Frontend, Captions,
    ::testing::Values(CaptionCase{"two_characters", "xAB", "AB"}, CaptionCase{"star_second", "x*AB", ""},
                      CaptionCase{"hash_second", "x#AB", ""}, CaptionCase{"one_character", "x", ""},
                      CaptionCase{"ends_at_a_star", "x12*34", "12"}, CaptionCase{"ends_at_a_hash", "x12#34*", "12"},
                      CaptionCase{"first_character_never_copied", "#AB*", "AB"},
                      CaptionCase{"thirty_one_fit", "x" + std::string(31, 'c'), std::string(31, 'c')},
                      CaptionCase{"thirty_two_are_cut", "x" + std::string(32, 'c'), std::string(31, 'c')},
                      CaptionCase{"forty_are_cut", "x" + std::string(39, 'd'), std::string(31, 'd')}),
    [](const ::testing::TestParamInfo<CaptionCase>& i) { return std::string(i.param.name); });

}  // namespace
