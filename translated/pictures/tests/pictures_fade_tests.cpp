// The full-screen fade: the sprite scaled and placed over the cover record,
// the steps to full opacity and the hold count, the draw list entry and the
// video option requests, and the single-framebuffer configuration.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/write_set.h"
#include "menu_support/menu_support.h"
#include "pictures/tests/pictures_fixture.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/menu_support.h"

namespace {

using namespace translated::records;
using S = PictureSprite;

// The scales turn a cover size into tile multiples: 320 / 64 = 5 and -240 / 16 = -15. The values
// are exact in binary, so the results can be compared with EXPECT_EQ and not within a tolerance.
constexpr float k60 = 1.0f / 64, k64 = 1.0f / 16, k68 = 2.5f, k6C = 0.125f, k70 = 3.0f, k74 = 255.0f;
constexpr std::uint32_t cover = 0x80560000;
// A pattern written to both option words beforehand, so that a word left alone can be told from
// one that was written.
constexpr std::uint32_t untouched = 0xA5A5A5A5;

// Puts one solid picture, one draw list and one cover record in place for each test. The base
// set-up has to run first, because the solid constructor needs the heap, the slot table and the
// planted template.
class Fade : public pictures_test::PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(PictureImageData::fade_x_scale, k60, "a 64-pixel tile over the width"),
                                           float_datum(PictureImageData::fade_y_scale, k64, "a 16-pixel tile over the height"),
                                           float_datum(PictureImageData::fade_rate, k68, "opacity per unit of speed"),
                                           float_datum(PictureImageData::fade_offset, k6C, "a margin beyond the view"),
                                           float_datum(PictureImageData::fade_depth, k70, "a draw parameter no other field holds"),
                                           float_datum(PictureImageData::fade_full, k74, "full opacity")});
        // 64 x 16 is exactly one solid tile, so scaling that single tile stretches the picture
        // over the whole cover.
        picture = call_v0(ovl1_func_800A4424, {64, 16});
        write_u32(FadeOverlay::descriptor, picture);
        list = call_v0(func_80058FEC, {8});
        write_u32(cover + FadeOverlay::cover_width, 320);
        // A negative height shows that the size is converted as a signed number. Read as unsigned
        // it would give a huge scale and not -15.
        write_u32(cover + FadeOverlay::cover_height, 0xFFFFFF10);  // -240: s32 as it comes
        write_u32(vi_option_set, untouched);
        write_u32(vi_option_clear, untouched);
    }

    std::uint32_t sprite() const { return sprite_of(picture); }
    // The float travels as its raw bits in the third argument word, because the call helper passes
    // plain 32-bit words.
    void begin(float speed) { call_v0(ovl1_func_800A519C, {list, cover, std::bit_cast<std::uint32_t>(speed)}); }
    std::uint32_t advance(float elapsed) { return call_v0(ovl1_func_800A52BC, {0, 0, std::bit_cast<std::uint32_t>(elapsed)}); }
    std::uint32_t entries() const { return read_u16(list + SortedElementList::count); }

    std::uint32_t picture = 0, list = 0;
};

TEST_F(Fade, BeginningCoversTheRecordsSizeAndSwitchesTheOptionOff) {
    // The flag and the alpha are set before the start to show how each is treated: the fade's
    // flags are or-ed into 0x10, and the alpha of 77 is kept.
    write_u32(sprite() + S::draw_flags, 0x10);
    write_u8(sprite() + S::alpha, 77);
    begin(24.0f);
    const float w = 320.0f, h = -240.0f;
    EXPECT_EQ(read_float(sprite() + S::x_scale), k60 * w);
    EXPECT_EQ(read_float(sprite() + S::y_scale), k64 * h);
    // The position is the negated margin: 0.125 x 320 puts x at -40, and 0.125 x -240 puts y at
    // +30.
    EXPECT_EQ(read_float(sprite() + S::x), -(k6C * w));
    EXPECT_EQ(read_float(sprite() + S::y), -(k6C * h));
    EXPECT_EQ(read_float(sprite() + S::parameter), k70);
    EXPECT_EQ(read_u32(sprite() + S::draw_flags), 0x10u | FadeOverlay::sprite_flags);
    // The stored rate is the planted factor times the speed, here 2.5 x 24 = 60 levels for each
    // unit of elapsed time.
    EXPECT_EQ(read_float(FadeOverlay::rate), k68 * 24.0f);
    EXPECT_EQ(read_u8(FadeOverlay::hold_count), 0u);
    EXPECT_EQ(read_u32(FadeOverlay::active), picture);
    EXPECT_EQ(read_u8(sprite() + S::alpha), 77u) << "the alpha goes on from the last fade";
    EXPECT_EQ(call_v0(func_8005907C, {list, sprite()}), 1u) << "entered and shown";
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(read_u32(vi_option_clear), FadeOverlay::video_option);
    EXPECT_EQ(read_u32(vi_option_set), untouched);
    EXPECT_EQ(call_v0(ovl1_func_800A53B8, {}), 1u);
}

TEST_F(Fade, BeginningWhileRunningOnlyAsksForTheOptionAgain) {
    begin(24.0f);
    write_u32(vi_option_clear, untouched);
    write_u32(cover + FadeOverlay::cover_width, 64);
    // The snapshot follows the test's own writes, so what differs later comes from the second
    // call. The new width and speed would change the scale and the rate if that call started the
    // fade over.
    const translated::testing::RdramSnapshot before(rdram);
    begin(16.0f);
    // The 0x100 bytes under the stack top are left out because a call may use them as its frame.
    // Apart from them only the option word may change.
    EXPECT_EQ(before.changed_outside(rdram, {{default_stack_top - 0x100, 0x100}, {vi_option_clear, 4}}),
              std::vector<std::uint32_t>{});
    EXPECT_EQ(read_u32(vi_option_clear), FadeOverlay::video_option);
}

TEST_F(Fade, TheAdvanceStepsToFullOpacityAndCountsTheHeldSteps) {
    EXPECT_EQ(advance(1.0f), 0u) << "no fade runs";
    EXPECT_EQ(read_u8(sprite() + S::alpha), 0u);
    begin(16.0f);
    const float rate = k68 * 16.0f;
    // Fractions of a level are dropped at each step.
    std::uint32_t alpha = 0;
    // The rate is 2.5 x 16 = 40, so a step of 0.33 adds 13.2. The alpha is stored as a whole byte
    // each time: 13, then 26.2 becomes 26, then 39.2 becomes 39.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(advance(0.33f), 0u);
        alpha = static_cast<std::uint32_t>(rate * 0.33f + static_cast<float>(alpha));
        EXPECT_EQ(read_u8(sprite() + S::alpha), alpha);
    }
    EXPECT_EQ(alpha, 39u) << "13.2 three times, truncated each time";
    // At 60 a step the alpha goes 39, 99, 159, 219. The next sum, 279, passes 255, so the loop
    // ends before the step that would reach full opacity.
    while (static_cast<float>(alpha) + rate * 1.5f < k74) {
        EXPECT_EQ(advance(1.5f), 0u);
        alpha = static_cast<std::uint32_t>(rate * 1.5f + static_cast<float>(alpha));
        EXPECT_EQ(read_u8(sprite() + S::alpha), alpha);
        EXPECT_EQ(read_u8(FadeOverlay::hold_count), 0u);
    }
    // The step that first reaches 255 already counts as held, and the sum of 279 is limited to 255
    // and does not wrap. Six steps return 0 while the count goes from 1 to 6.
    for (std::uint32_t step = 1; step < FadeOverlay::held_steps; ++step) {
        EXPECT_EQ(advance(1.5f), 0u) << step;
        EXPECT_EQ(read_u8(FadeOverlay::hold_count), step);
        EXPECT_EQ(read_u8(sprite() + S::alpha), 255u);
    }
    EXPECT_EQ(advance(1.5f), 1u) << "the seventh full step";
    EXPECT_EQ(advance(0.0f), 1u) << "255 + 0 is still full";
    EXPECT_EQ(read_u8(FadeOverlay::hold_count), 8u);
    // The count is a byte: from 255 it wraps to 0, below the seven again.
    write_u8(FadeOverlay::hold_count, 254);
    EXPECT_EQ(advance(1.0f), 1u);
    EXPECT_EQ(read_u8(FadeOverlay::hold_count), 255u);
    EXPECT_EQ(advance(1.0f), 0u);
    EXPECT_EQ(read_u8(FadeOverlay::hold_count), 0u);
}

TEST_F(Fade, EndingTakesThePictureOutGivesItsLetterBackAndSwitchesTheOptionOn) {
    begin(24.0f);
    // The letter is given back by lowering the shared counter, so a planted 6 has to become 5.
    write_u8(PictureGlobals::letter_counter, 6);
    call_v0(ovl1_func_800A53C8, {list});
    EXPECT_EQ(entries(), 0u);
    EXPECT_EQ(read_u32(FadeOverlay::active), 0u);
    EXPECT_EQ(call_v0(ovl1_func_800A53B8, {}), 0u);
    EXPECT_EQ(letter_counter(), 5u);
    EXPECT_EQ(read_u32(vi_option_set), FadeOverlay::video_option);

    // The option word is reset first, so a second request from the idle call would show up as a
    // change.
    write_u32(vi_option_set, untouched);
    const translated::testing::RdramSnapshot before(rdram);
    call_v0(ovl1_func_800A53C8, {list});
    EXPECT_EQ(before.changed_outside(rdram, {{default_stack_top - 0x100, 0x100}}), std::vector<std::uint32_t>{})
        << "ending when idle touches nothing";
}

TEST_F(Fade, ASingleFramebufferLeavesTheVideoOptionAlone) {
    write_u32(BootConfig::address + BootConfig::flags, BootConfig::flag_single_framebuffer | 0x1);
    begin(24.0f);
    EXPECT_EQ(read_u32(FadeOverlay::active), picture);
    // The second begin takes the path for a fade already running, which otherwise requests the
    // option again. With this flag the start, the repeat and the end each have to leave both
    // option words alone.
    begin(24.0f);
    call_v0(ovl1_func_800A53C8, {list});
    EXPECT_EQ(read_u32(FadeOverlay::active), 0u);
    EXPECT_EQ(read_u32(vi_option_clear), untouched);
    EXPECT_EQ(read_u32(vi_option_set), untouched);
}

}  // namespace
