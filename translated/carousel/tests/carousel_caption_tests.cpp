// An entry's caption text on the real option codes and string table: the
// marked text only for the statuses whose upgrade bit is set, the unknown
// status's two texts, the ring of four buffers used in turn, and a caption
// too long for its buffer left empty instead of running into the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carousel/tests/carousel_fixture.h"
#include "records/game_progress.h"

namespace {

using namespace carousel_test;
namespace R = carousel_rule;

constexpr std::uint32_t unlock_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
constexpr std::uint32_t upgrade_byte = ProgressRecord::address + ProgressRecord::upgrade_byte;

class Caption : public CarouselTest {
protected:
    std::uint32_t caption(std::uint32_t variant, std::uint32_t id) { return call_at(0x8009F5B8, {0xA00u | variant, 0xB00u | id}); }
};

TEST_F(Caption, TheMarkFollowsTheUpgradeBitOfTheEntrysOwnStatus) {
    struct Case {
        const char* what;
        std::uint32_t variant, id, word;
        std::uint32_t status;
        bool mark;
    };
    // Controller 0: the option codes and the marks read the same flags.
    const std::vector<Case> cases = {
        {"entry 2, no flags", 0, 2, 0, 2, false},
        {"entry 2, the word's bit", 0, 2, R::marked_word_bit, 2, true},
        {"entry 2 upgraded to status 3, the word's bit", 0, 2, R::marked_word_bit | upgrade_code_3 << 8, 3, true},
        {"entry 2 upgraded to status 3, no word bit", 0, 2, upgrade_code_3 << 8, 3, false},
        {"entry 1 (status 4), its byte bit", 0, 1, R::marked_byte_bit_4 << 8, 4, true},
        {"entry 1 (status 4), status 5's byte bit", 0, 1, R::marked_byte_bit_5 << 8, 4, false},
        {"entry 0 (status 5), its byte bit", 0, 0, R::marked_byte_bit_5 << 8, 5, true},
        {"entry 0 upgraded to status 8, status 5's bit", 0, 0, (R::marked_byte_bit_5 | upgrade_code_8) << 8, 8, false},
        {"variant 8's entry 0 (status 1), every bit", 8, 0, 0xFFFFFFFFu & ~(upgrade_code_8 << 8), 1, false},
        {"entry 4 (status 6), every bit", 0, 4, 0xFFFFFFFFu, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_u32(unlock_word, c.word);
        write_u8(S::caption_next, 2);
        EXPECT_EQ(caption(c.variant, c.id), CaptionRing::at(2));
        EXPECT_EQ(read_cstring(CaptionRing::at(2)), status_caption(c.status, c.mark));
        EXPECT_EQ(read_u8(S::caption_next), 3u);
    }
}

TEST_F(Caption, AnEntryWithoutAnOptionCodeShowsTheUnknownStatus) {
    write_u32(unlock_word, 0xFFFFFFFFu);
    for (std::uint32_t id : {6u, 7u, 9u, 200u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(read_cstring(caption(0, id)), caption_string(R::status_title_text) + caption_string(R::unknown_status_text));
    }
}

TEST_F(Caption, FourBuffersAreUsedInTurnSoTheFifthCaptionReusesTheFirst) {
    const std::uint32_t ids[] = {2, 1, 0, 4, 6};
    const std::string expected[] = {status_caption(2, false), status_caption(4, false), status_caption(5, false),
                                    status_caption(6, false),
                                    caption_string(R::status_title_text) + caption_string(R::unknown_status_text)};
    for (std::uint32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(caption(0, ids[n]), CaptionRing::at(n % 4)) << n;
        EXPECT_EQ(read_u8(S::caption_next), (n + 1) % 4) << n;
    }
    EXPECT_EQ(read_cstring(CaptionRing::at(0)), expected[4]) << "the fifth in buffer 0";
    for (std::uint32_t b = 1; b < 4; ++b) EXPECT_EQ(read_cstring(CaptionRing::at(b)), expected[b]) << "buffer " << b;
}

// The game prints the texts unbounded: a long status text from a mod ran
// into the next buffer of the ring and past the ring's end.
TEST_F(Caption, ACaptionLongerThanItsBufferIsLeftEmptyAndTheNextBufferKept) {
    const std::uint32_t status_text = caption_text_at(caption_status_text + 2);
    const std::uint32_t others = 3 + 0;  // the title's letters, no mark
    for (std::uint32_t b = 0; b < 4; ++b) write_cstring(CaptionRing::at(b), "KEPT");
    // One character of room short: 47 characters fit with the terminator.
    write_cstring(status_text, std::string(CaptionRing::buffer_size - others, 'Q'));
    write_u8(S::caption_next, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(caption(0, 2), CaptionRing::at(3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] ovl1_func_8009F5B8: the caption of entry 2"), std::string::npos) << out;
    EXPECT_EQ(read_cstring(CaptionRing::at(3)), "");
    EXPECT_EQ(read_u8(S::caption_next), 0u);
    for (std::uint32_t b = 0; b < 3; ++b) EXPECT_EQ(read_cstring(CaptionRing::at(b)), "KEPT") << b;
    EXPECT_EQ(read_u8(CaptionRing::at(3) + CaptionRing::buffer_size), 0u) << "nothing past the ring";

    write_cstring(status_text, std::string(CaptionRing::buffer_size - others - 1, 'Q'));
    EXPECT_EQ(read_cstring(caption(0, 2)), caption_string(R::status_title_text) + std::string(44, 'Q'));
    EXPECT_EQ(read_cstring(CaptionRing::at(1)), "KEPT");
}

}  // namespace
