/*
 * Checks how four VI modes are built from a table of source records, how one of the four is
 * chosen, and how option requests and blanking change the mode being shown. The build tests plant
 * a table whose values tell which record they came from, run build_vi_modes and compare its output
 * word by word with that table. The option tests fill the four slots directly, make a mode outside
 * them current, and then read the pending VI state after each step. Margins that make the divisor
 * zero and a framebuffer outside RDRAM must end the process, so those run as exit tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "video/video.h"
#include "vantor/os_routines.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/vi.h"

using namespace translated::records;

namespace {

using namespace translated::video;

constexpr std::uint32_t out = 0x80400000u;
constexpr std::uint32_t tv_code = tv_index;
constexpr std::uint32_t table = vi_mode_table;
// Ten records for each of the codes 0 to 2. Code 3 would pick records 30 to 39, which are not
// planted, so a case with that code needs a larger table.
constexpr std::uint32_t record_count = 30;

// The mode a test sets points into its own RDRAM, which the next test no
// longer has: the VI is put back as before any game when a test ends.
class ViStateTest : public vantor::testing::RdramTest {
protected:
    void TearDown() override {
        // Comes before the base TearDown, so that the VI state lets go of its mode pointer before
        // the RDRAM fixture is taken down.
        veskor::reset_vi_state();
        RdramTest::TearDown();
    }
};

// A game image's mode table of our own: record k has k in every word that
// the start-up keeps, so each record shows where it came from.
class ViModeTest : public ViStateTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        for (std::uint32_t k = 0; k < record_count; ++k) {
            const std::uint32_t r = table + ViMode::size * k;
            // Record 7 has 0xC0DE071C at offset 0x1C: the record number is in bits 8 and up, the
            // offset in the low byte. The writes below replace the words that the build changes.
            for (std::uint32_t offset = 0; offset < ViMode::size; offset += 4) write_u32(r + offset, 0xC0DE0000u | k << 8 | offset);
            write_u32(r + ViMode::control, 0x3300u | k);  // control, bit 0x100 set
            // The high half differs by record and the low half does not, so a test can tell
            // whether the high half was kept, cleared or taken from another record.
            write_u32(r + ViMode::y_scale, (0x0100u + k) << 16 | 0x0400);
            write_u32(r + ViMode::y_scale2, (0x0200u + k) << 16 | 0x0400);
            // First line in the high half, end line in the low half. The second field starts and
            // ends 2 lower, so exchanged fields would show.
            write_u32(r + ViMode::v_start, (0x0025u + k) << 16 | 0x01FF);
            write_u32(r + ViMode::v_start2, (0x0023u + k) << 16 | 0x01FD);
        }
        // Row i picks record 10 x code + i.
        for (std::uint32_t row = 0; row < 10; ++row) {
            for (std::uint32_t code = 0; code < 4; ++code) write_u8(mode_rows + mode_row_size * row + code, static_cast<std::uint8_t>(10 * code + row));
        }
        // Three different multipliers make the result tell which was used: a quotient of 1077
        // gives 807 with 0.75 but 969 with 0.9.
        translated::testing::plant(
            rdram, {translated::testing::float_datum(pal_y_scale_multiplier, 0.75f, "ours: shows which multiplier scaled"),
                    translated::testing::float_datum(pal_line_multiplier, 1.5f, "ours: shows which multiplier scaled"),
                    translated::testing::float_datum(other_multiplier, 0.9f, "ours: shows which multiplier scaled")});
    }

    // Reads the planted table after the build has run, so the comparisons also rely on the build
    // leaving its source records alone.
    std::uint32_t source(std::uint32_t k, std::uint32_t offset) const { return read_u32(table + ViMode::size * k + offset); }
};

// One call of build_vi_modes and what it must produce. The expected numbers are written out rather
// than computed, so that the test does not repeat the formula it checks.
struct ModeCase {
    const char* name;
    std::uint8_t code;
    std::int16_t width, height;
    std::uint16_t top, bottom;
    bool wide, interlaced, single;
    // Expected:
    std::uint32_t records[4];  // source record of R0..R3
    // In the cases an origin is one line of pixels, 320 x 2 = 640 bytes or 320 x 4 = 1280 for wide
    // pixels, and 0 for progressive modes without margins. Interlaced modes start the second field
    // a line later, at 1280 after 640. x_scale is width x 1024 / 640, so 320 gives 512.
    std::uint32_t origin, origin2, width_word, x_scale, y;
    // Signed changes to the first and end line. A top border of 8 under NTSC gives a = 7 and moves
    // the first line by 14 in a progressive mode, but by 7 in an interlaced one.
    std::int32_t first_move, end_move;  // of both fields' vertical starts
    bool wide_bit_cleared;              // in R0 and R2
};

// gtest finds this by argument lookup and prints the case name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// y is F x (dividend / divisor) truncated; F = G = 0.9 except PAL (0.75, 1.5).
const ModeCase mode_cases[] = {
    {"ntsc_320x240_no_margins", 0, 320, 240, 0, 0, false, false, false,
     {0, 1, 0, 1}, 0, 0, 320, 512, 921, 0, 0, false},
    // a = trunc(0.9 x 8) = 7; divisor 232, 245760 / 232 = 1059.
    {"ntsc_top_border_8", 0, 320, 240, 8, 0, false, false, false,
     {0, 1, 0, 1}, 640, 640, 320, 512, 953, 14, 0, false},
    {"ntsc_640_wide", 0, 640, 480, 0, 0, false, false, false,
     {0, 1, 0, 1}, 0, 0, 640, 1024, 1843, 0, 0, true},
    // a = 3, b = 5; divisor 230, q = 1068.
    {"ntsc_32bit_margins", 0, 320, 240, 4, 6, true, false, false,
     {2, 3, 2, 3}, 1280, 1280, 320, 512, 961, 6, -10, false},
    {"ntsc_32bit_640", 0, 640, 240, 0, 0, true, false, false,
     {2, 3, 2, 3}, 0, 0, 640, 1024, 921, 0, 0, true},
    // Interlaced: divisor 240 - 16 / 2 = 232, q = 491520 / 232 = 2118.
    {"ntsc_interlaced", 0, 320, 480, 8, 8, false, true, false,
     {6, 7, 4, 5}, 640, 1280, 320, 512, 1906, 7, -7, false},
    {"ntsc_interlaced_single_framebuffer", 0, 320, 480, 8, 8, false, true, true,
     {6, 7, 4, 5}, 640, 1280, 640, 512, 953, 7, -7, false},
    // No wide-bit clearing in the interlaced cases, even at 640.
    {"ntsc_interlaced_32bit_640", 0, 640, 480, 0, 0, true, true, false,
     {9, 9, 8, 8}, 2560, 5120, 640, 1024, 1843, 0, 0, false},
    // PAL: s = 23, B' = B + 2 = 6; a = 12, b = 9; divisor 240 - 12 = 228 with
    // B as passed; q = 1077; y = trunc(0.75 x 1077).
    {"pal_margins", 1, 320, 240, 8, 4, false, false, false,
     {10, 11, 10, 11}, 640, 640, 320, 512, 807, 24 - 46, 46 - 18, false},
    // B = 0 stays 0 under PAL; the first line wraps below 0.
    {"pal_no_margins", 1, 320, 240, 0, 0, false, false, false,
     {10, 11, 10, 11}, 0, 0, 320, 512, 768, -46, 46, false},
    {"pal_interlaced", 1, 320, 480, 8, 4, false, true, false,
     {16, 17, 14, 15}, 640, 1280, 320, 512, 1575, 12 - 46, 46 - 9, false},
    {"mpal_uses_the_common_multiplier", 2, 320, 240, 8, 0, false, false, false,
     {20, 21, 20, 21}, 640, 640, 320, 512, 953, 14, 0, false},
};

class ModeBuild : public ViModeTest, public ::testing::WithParamInterface<ModeCase> {};

// Runs one case and checks all four output records, each against the source record that the case
// names for it.
TEST_P(ModeBuild, RecordsFitThePictureAndKeepTheRest) {
    const ModeCase& c = GetParam();
    write_u8(tv_code, c.code);
    StartArguments args{};
    args.width = c.width;
    args.height = c.height;
    args.top = c.top;
    args.bottom = c.bottom;
    args.bits_per_pixel = c.wide ? 32 : 16;
    args.wide_pixels = c.wide;
    args.interlaced = c.interlaced;
    args.single_framebuffer = c.single;
    build_vi_modes(rdram, &ctx, args, static_cast<std::int32_t>(out));

    for (std::uint32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE("R" + std::to_string(r));
        const std::uint32_t k = c.records[r];
        const std::uint32_t mode = out + ViMode::size * r;
        // The planted control words all have bit 0x100 set, so clearing it shows. R1 and R3 must
        // keep it even when R0 and R2 lose it.
        const bool cleared = c.wide_bit_cleared && (r == 0 || r == 2);
        EXPECT_EQ(read_u32(mode + ViMode::control), source(k, ViMode::control) & (cleared ? ~0x100u : ~0u));
        EXPECT_EQ(read_u32(mode + ViMode::width), c.width_word);
        EXPECT_EQ(read_u32(mode + ViMode::x_scale), c.x_scale);
        EXPECT_EQ(read_u32(mode + ViMode::origin), c.origin);
        EXPECT_EQ(read_u32(mode + ViMode::origin2), c.origin2);
        // Interlaced modes keep the high half of the source's scale word, while progressive ones
        // clear it. With y = 1906 and source record 6 the first field's word is 0x01060772.
        const std::uint32_t keep = c.interlaced ? 0xFFFF0000u : 0;
        EXPECT_EQ(read_u32(mode + ViMode::y_scale), (source(k, ViMode::y_scale) & keep) | c.y);
        EXPECT_EQ(read_u32(mode + ViMode::y_scale2), (source(k, ViMode::y_scale2) & keep) | c.y);
        for (std::uint32_t field : {ViMode::v_start, ViMode::v_start2}) {
            const std::uint32_t src = source(k, field);
            // Unsigned arithmetic with a 16-bit mask lets a line number wrap without touching the
            // other half. In pal_no_margins the second field of record 10 starts at 45, and 45 -
            // 46 becomes 0xFFFF.
            const std::uint32_t first = ((src >> 16) + static_cast<std::uint32_t>(c.first_move)) & 0xFFFF;
            const std::uint32_t end = ((src & 0xFFFF) + static_cast<std::uint32_t>(c.end_move)) & 0xFFFF;
            EXPECT_EQ(read_u32(mode + field), first << 16 | end) << std::hex << "field at 0x" << field;
        }
        // Words that must arrive unchanged. On a mismatch, bits 8 and up of the value read name
        // the record that was copied instead.
        for (std::uint32_t offset : {0x00u, 0x0Cu, 0x10u, 0x14u, 0x18u, 0x1Cu, 0x24u, 0x34u, 0x38u, 0x48u, 0x4Cu}) {
            EXPECT_EQ(read_u32(mode + offset), source(k, offset)) << std::hex << "word at 0x" << offset;
        }
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ModeBuild, ::testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Margins that bring the divisor to exactly 0, with the break address expected for that mode.
// Progressive modes subtract the full sum, 240 - (120 + 120); interlaced ones subtract half of it,
// 240 - (240 + 240) / 2.
struct DivisorCase {
    const char* name;
    std::uint16_t top, bottom;
    bool wide, interlaced;
    std::uint32_t break_vram;
};

void PrintTo(const DivisorCase& c, std::ostream* os) { *os << c.name; }

class ZeroDivisor : public ViModeTest, public ::testing::WithParamInterface<DivisorCase> {};

TEST_P(ZeroDivisor, EndsAtTheDivisionBreak) {
    const DivisorCase& c = GetParam();
    StartArguments args{};
    args.width = 320;
    args.height = 240;
    args.top = c.top;
    args.bottom = c.bottom;
    args.wide_pixels = c.wide;
    args.interlaced = c.interlaced;
    char message[64];
    std::snprintf(message, sizeof message, "Encountered break at original vram 0x%08X", c.break_vram);
    // The statement runs in a child process, and gtest matches the pattern against that child's
    // stderr, so stdout has to be redirected inside the block.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            build_vi_modes(rdram, &ctx, args, static_cast<std::int32_t>(out));
        },
        ::testing::ExitedWithCode(1), message);
}

// The last case has an odd sum: 241 + 240 = 481, whose half truncates to 240, so the divisor is
// still 0.
INSTANTIATE_TEST_SUITE_P(Margins, ZeroDivisor,
                         ::testing::Values(DivisorCase{"progressive_240", 120, 120, false, false, progressive_divide_break},
                                           DivisorCase{"progressive_32bit_240", 200, 40, true, false, progressive_divide_break},
                                           DivisorCase{"interlaced_480", 240, 240, false, true, interlaced_divide_break},
                                           DivisorCase{"interlaced_32bit_481", 241, 240, true, true, interlaced_divide_break}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViModeTest, AFramebufferOutsideRdramStopsBeforeTheClear) {
    // With the threads said to be running nothing waits: slot 0 is free.
    write_words(0x80410000u, {0x9FFF0000u, 0x80600000u, 0});
    set_args({320, 240, 0, 0});
    // The first four arguments go through set_args and these twelve through the stack. Entry 9 is
    // the address of the list written above, whose first word, 0x9FFF0000, is the address that the
    // message must name.
    const std::uint32_t stack[] = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0x80410000u, 1, 1};
    for (std::size_t i = 0; i < std::size(stack); ++i) set_stack_arg(i, stack[i]);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call(func_800148FC);
        },
        ::testing::ExitedWithCode(1), "func_800148FC: record outside RDRAM at 0x9FFF0000");
}

// The neighbour of the zero cases: 120 + 119 leaves a divisor of 1, the smallest that divides, and
// with it the largest quotient.
TEST_F(ViModeTest, MarginsJustBelowTheLimitStillBuild) {
    StartArguments args{};
    args.width = 320;
    args.height = 240;
    args.top = 120;
    args.bottom = 119;
    // The scale outgrows 16 bits here, and the check on the full word also shows that the excess
    // does not spill into the high half.
    build_vi_modes(rdram, &ctx, args, static_cast<std::int32_t>(out));
    // divisor 1: q = 245760, y = trunc(0.9 x 245760) = 221184 = 0x36000, low half kept.
    EXPECT_EQ(read_u32(out + ViMode::y_scale), 0x6000u);
}

// ---- slot choice, option step and blanking -------------------------------------

constexpr std::uint32_t slots = vi_mode_slots;
constexpr std::uint32_t option_set = vi_option_set;
constexpr std::uint32_t option_clear = vi_option_clear;

// All eight combinations are listed. The variant picks the even slot of a pair, and the second
// group adds 2 only when single is false: variant off with the second group on gives 1 + 2 = 3.
struct SelectCase {
    bool variant, single, second;
    std::uint32_t slot;
};

TEST(ViModeSelect, SecondGroupNeedsTwoFramebuffers) {
    const SelectCase cases[] = {
        {true, false, false, 0}, {false, false, false, 1}, {true, true, false, 0}, {false, true, false, 1},
        {true, true, true, 0},   {false, true, true, 1},   {true, false, true, 2}, {false, false, true, 3},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.variant << c.single << c.second);
        EXPECT_EQ(vi_mode_select(c.variant, c.single, c.second), slots + ViMode::size * c.slot);
    }
}

// Starts each test with a current mode that is none of the four slots, so a change of mode shows
// in the address as well as in the control word.
class OptionStepTest : public ViStateTest {
protected:
    static constexpr std::uint32_t other_mode = 0x80410000u;

    void SetUp() override {
        RdramTest::SetUp();
        // Slot r has control word 0x3200 | r: dither-filter bits 0x300 and no
        // gamma, divot or filter bits of its own.
        for (std::uint32_t r = 0; r < 4; ++r) {
            // The low bits carry the slot number, so the control word alone tells which slot was
            // chosen.
            write_u32(slots + ViMode::size * r + ViMode::control, 0x3200u | r);
            write_u32(slots + ViMode::size * r + ViMode::v_start, 0x002501FFu);
            write_u32(slots + ViMode::size * r + ViMode::v_start2, 0x002301FDu);
        }
        // This word has none of the bits 0x08, 0x10 and 0x10000 that the features set, so finding
        // one later means the step put it there.
        write_u32(other_mode + ViMode::control, 0xABC0u);
        set_args({other_mode});
        call(osViSetMode_vantor);
    }

    // Writes the stored feature bytes without calling any game routine, so the current mode stays
    // as it was. The single framebuffer byte is always 0 here, which lets the second group take
    // effect.
    void options(std::uint8_t variant, std::uint8_t second, std::uint8_t gamma, std::uint8_t dither, std::uint8_t divot) {
        write_u8(RenderState::at(RenderState::mode_variant_on), variant);
        write_u8(RenderState::at(RenderState::single_framebuffer_on), 0);
        write_u8(RenderState::at(RenderState::second_group_on), second);
        write_u8(RenderState::at(RenderState::gamma_on), gamma);
        write_u8(RenderState::at(RenderState::dither_filter_on), dither);
        write_u8(RenderState::at(RenderState::divot_on), divot);
    }

    // Both request words are written each time, so nothing is left over from an earlier step.
    void step(std::uint32_t set, std::uint32_t clear) {
        write_u32(option_set, set);
        write_u32(option_clear, clear);
        call(func_800160C0);
    }

    // The pending state holds a host pointer into rdram; its distance from the start plus
    // 0x80000000 gives the game address. A mode must have been set first, as SetUp does.
    std::uint32_t mode_address() const {
        return static_cast<std::uint32_t>(veskor::pending_vi_state().mode - rdram) + 0x80000000u;
    }
    std::uint32_t control() const { return veskor::pending_vi_state().control; }
    // In the same order as the arguments of options, so the two can be compared directly.
    std::vector<std::uint8_t> bytes() const {
        return {read_u8(RenderState::at(RenderState::mode_variant_on)), read_u8(RenderState::at(RenderState::second_group_on)), read_u8(RenderState::at(RenderState::gamma_on)), read_u8(RenderState::at(RenderState::dither_filter_on)),
                read_u8(RenderState::at(RenderState::divot_on))};
    }
};

// All stored features are on, yet the control word stays 0xABC0: the stored bytes alone must not
// reach the VI without a request.
TEST_F(OptionStepTest, NoRequestMakesNoCall) {
    options(1, 1, 1, 1, 1);
    step(0, 0);
    EXPECT_EQ(mode_address(), other_mode);
    EXPECT_EQ(control(), 0xABC0u);
    EXPECT_EQ(bytes(), (std::vector<std::uint8_t>{1, 1, 1, 1, 1}));
}

struct BothCase {
    const char* name;
    std::uint32_t bit;
    std::uint32_t control_bits;  // what the feature's on state leaves set
    std::uint32_t byte_offset;
};

TEST_F(OptionStepTest, ABitInBothWordsEndsOn) {
    const BothCase cases[] = {
        {"gamma", 0x02, 0x08, RenderState::gamma_on},
        {"dither filter", 0x04, 0x10000, RenderState::dither_filter_on},
        {"divot", 0x10, 0x10, RenderState::divot_on},
    };
    for (const BothCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored bytes and mode are put back in each round, so the bits of one feature cannot make
        // the next one pass.
        options(0, 0, 0, 0, 0);
        set_args({other_mode});
        call(osViSetMode_vantor);
        step(c.bit, c.bit);
        EXPECT_EQ(control() & c.control_bits, c.control_bits) << "the on call came last";
        EXPECT_EQ(read_u8(RenderState::at(c.byte_offset)), 1u);
        EXPECT_EQ(mode_address(), other_mode) << "no mode change without a mode bit";
        EXPECT_EQ(read_u32(option_set), 0u);
        EXPECT_EQ(read_u32(option_clear), 0u);
    }
    // Dither filter on clears the mode's bits 0x300; had the off call come
    // last, they would be back.
    options(0, 0, 0, 0, 0);
    set_args({slots});
    call(osViSetMode_vantor);
    step(0x04, 0x04);
    EXPECT_EQ(control() & 0x10300u, 0x10000u);
}

TEST_F(OptionStepTest, ModeChangeReappliesTheUntouchedFeatures) {
    // Stored: gamma on, dither filter off, divot on. The step switches the
    // second group and the variant on and asks for divot off.
    options(0, 0, 1, 0, 1);
    // The new mode brings its own control word, 0x3202, so gamma has to be applied again: 0x3202 |
    // 0x08 = 0x320A. Bit 0x10 stays out because the clear request beats the stored divot byte.
    step(0x01 | 0x08, 0x10);
    EXPECT_EQ(mode_address(), slots + ViMode::size * 2) << "variant and second group choose R2";
    // Gamma and the filter come back from the stored bytes; divot follows the request.
    EXPECT_EQ(control(), (0x3200u | 2) | 0x08);
    EXPECT_EQ(bytes(), (std::vector<std::uint8_t>{1, 1, 1, 0, 0}));

    // Clearing the variant and the group goes back to R1 with the stored
    // features; the filter on leaves none of the bits 0x300.
    options(1, 1, 0, 1, 1);
    step(0, 0x01 | 0x08);
    EXPECT_EQ(mode_address(), slots + ViMode::size * 1);
    // Slot 1 has 0x3201; dropping 0x300 leaves 0x3001, and the filter and divot bits make it
    // 0x13011.
    EXPECT_EQ(control(), ((0x3200u | 1) & ~0x10300u) | 0x10000u | 0x10);
    EXPECT_EQ(bytes(), (std::vector<std::uint8_t>{0, 0, 0, 1, 1}));
}

// The second call to func_800166C8 must leave 0x10, where merging would give 0x11. The clear word
// is written separately by func_800166D8, and func_800169D8 then zeroes both.
TEST_F(OptionStepTest, RequestWordsAreReplacedNotMerged) {
    set_args({0x01});
    call(func_800166C8);
    EXPECT_EQ(v0(), 1u);
    set_args({0x10});
    call(func_800166C8);
    set_args({0x04});
    call(func_800166D8);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(option_set), 0x10u);
    EXPECT_EQ(read_u32(option_clear), 0x04u);
    call(func_800169D8);
    EXPECT_EQ(read_u32(option_set), 0u);
    EXPECT_EQ(read_u32(option_clear), 0u);
}

TEST_F(OptionStepTest, BlankingShowsACopyWithNoLinesAndLeavesTheSlots) {
    // Variant off with the second group on selects slot 3, which is why the blank copy's control
    // word is 0x3203.
    options(0, 1, 0, 0, 0);  // R3
    const std::vector<std::uint8_t> before = read_bytes(slots, slot_count * ViMode::size);
    call(func_80016918);
    EXPECT_EQ(mode_address(), blank_mode);
    EXPECT_EQ(read_u32(blank_mode + ViMode::control), 0x3203u);
    // The end line is set equal to the first line, 0x01FF becoming 0x0025, so the field has no
    // lines. The start is kept in each field.
    EXPECT_EQ(read_u32(blank_mode + ViMode::v_start), 0x00250025u);
    EXPECT_EQ(read_u32(blank_mode + ViMode::v_start2), 0x00230023u);
    // Blanking must work on the copy: had it written to the slot, a later return to that mode
    // would show no lines either.
    EXPECT_EQ(read_bytes(slots, slot_count * ViMode::size), before);
}

}  // namespace
