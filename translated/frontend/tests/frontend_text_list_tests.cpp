// The text list screen as a whole routine on a game thread over the real
// frame cycle, with controller 0's pad scripted poll by poll: the
// cursor wraps both ways and stays when up and down come together, B and
// Start end the screen and A does not, and the entries of kinds 4 and 5
// are the strings the image's word tables name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/text.h"

namespace {

using namespace frontend_test;
using namespace translated::records;

constexpr std::uint32_t up = 0x0800, down = 0x0400, stick_up = 0x200000, stick_down = 0x100000;
constexpr std::uint32_t button_b = 0x4000, button_start = 0x1000, button_a = 0x8000;

class TextList : public FrontendFrameTest {
protected:
    // The entry the screen of `kind` answers under the scripted pads.
    std::uint32_t answer(std::uint32_t kind, std::vector<std::uint32_t> words) {
        script_pads(std::move(words));
        std::uint32_t result = 0;
        run([&] {
            entries_at = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x80 + 0x18;
            set_args({kind, 0});
            call(ovl1_func_800BCC7C);
            result = v0();
        });
        return result;
    }
    std::uint32_t entries_at = 0;
};

struct CursorCase {
    const char* name;
    std::uint32_t kind;  // 4: four entries, 5: three
    std::vector<std::uint32_t> pads;  // controller 0 at each poll
    std::uint32_t answer;
    std::uint32_t frames;  // frames shown before the answer
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class TextListCursor : public TextList, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(TextListCursor, AnswersTheEntryUnderTheCursor) {
    const CursorCase& c = GetParam();
    EXPECT_EQ(answer(c.kind, c.pads), c.answer);
    EXPECT_EQ(frames(), c.frames);
}

// A button counts at the poll that finds it newly down: held on, it moves
// the cursor no further.
INSTANTIATE_TEST_SUITE_P(
    Frontend, TextListCursor,
    ::testing::Values(CursorCase{"b_at_once", 4, {button_b}, 0, 0},
                      CursorCase{"start_at_once", 5, {button_start}, 0, 0},
                      CursorCase{"a_does_not_end", 4, {button_a, 0, button_a, down | button_b}, 1, 3},
                      CursorCase{"up_on_the_first_goes_to_the_last", 4, {up | button_b}, 3, 0},
                      CursorCase{"stick_up_likewise", 5, {stick_up | button_b}, 2, 0},
                      CursorCase{"down_on_the_last_goes_to_the_first", 5, {down, stick_down, down | button_b}, 0, 2},
                      CursorCase{"up_and_down_stay_on_the_first", 4, {up | down | button_b}, 0, 0},
                      CursorCase{"up_and_down_stay_on_the_last", 4, {up, 0, up | down, button_b}, 3, 3},
                      CursorCase{"down_twice", 4, {down, 0, down, button_start}, 2, 3},
                      CursorCase{"down_held_moves_once", 4, {down, down, down, down | button_start}, 1, 3}),
    [](const ::testing::TestParamInfo<CursorCase>& i) { return std::string(i.param.name); });

TEST_F(TextList, KindThreeEndedAtOnceAnswersZero) {
    write_u16(string_count, 0);
    EXPECT_EQ(answer(3, {button_b}), 0u);
}

TEST_F(TextList, KindsFourAndFiveShowTheStringsTheWordTablesName) {
    for (std::uint32_t i = 0; i < FrontendTextList::kind4_table_words; ++i) {
        write_u32(FrontendTextList::kind4_strings + 4 * i, 0x80300000u + 0x10 * i);
    }
    for (std::uint32_t i = 0; i < 3; ++i) write_u32(FrontendTextList::kind5_strings + 4 * i, 0x80310000u + 0x10 * i);
    for (int k = 0; k < mtx43::size / 4; ++k) write_float(FrontendTextList::matrix + mtx43::element(k), 9.0f);
    write_float(identity43_one, 1.0f);
    EXPECT_EQ(answer(4, {button_b}), 0u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read_u32(entries_at + 4 * i), 0x80300000u + 0x10 * i) << "entry " << i;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(read_float(FrontendTextList::matrix + mtx43::rotation(i, j)), i == j ? 1.0f : 0.0f) << i << "," << j;
        }
        EXPECT_EQ(read_float(FrontendTextList::matrix + mtx43::translation(i)), 0.0f);
    }
}

TEST_F(TextList, KindFiveShowsItsThreeStrings) {
    for (std::uint32_t i = 0; i < 3; ++i) write_u32(FrontendTextList::kind5_strings + 4 * i, 0x80310000u + 0x10 * i);
    EXPECT_EQ(answer(5, {button_start}), 0u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u32(entries_at + 4 * i), 0x80310000u + 0x10 * i) << "entry " << i;
}

}  // namespace
