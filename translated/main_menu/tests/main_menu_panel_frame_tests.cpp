// The panel's frame over planted fonts: the highlight at fade 0, the
// slide-in from alternating sides, the shadows' freeze, and a title change
// asked for while one runs.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/mips/panel_reference_cases.h"
#include "math/math.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/collision.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "text/text.h"

namespace {

using namespace translated::records;
using P = MenuPanel;
using K = MenuPanelFrameData;
using T = MenuTitleChangeData;
using E = MenuTextElement;

// Runs the panel's per-frame routine and its title-change routine on planted constants, then reads
// colours, alphas and positions back from the text elements and timers from the panel. PanelFrame
// sets up a three-item page with the cursor on item 1, and each test changes only the panel fields
// it needs before calling frame. The phase, shadow offset and title timer live in the panel and
// carry over from one call to the next, so the order of calls within a test matters.
// PanelReference repeats the colour and alpha checks bit for bit against values computed under
// qemu.
constexpr std::uint32_t panel = P::address;
// Planted as shadow_cap and used again in the expected positions, so the two cannot drift apart.
constexpr float cap = 4.0f;

class PanelFrame : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        main_menu_test::plant_string_table(rdram, 10, {{1, "AB"}, {2, "BA"}});
        translated::testing::plant_trig_game_data(rdram);
        using translated::testing::float_datum;
        // The expected numbers in the tests are worked out from these values, so changing one
        // means recalculating the tests that use it. Those also used by the reference program must
        // match its build, which PanelReference checks first.
        std::vector<translated::testing::GameDatum> d = {
            float_datum(K::pulse, 1.0f, "distinct"), float_datum(K::red_swing, 20.0f, "distinct"),
            float_datum(K::green_swing, 30.0f, "distinct"), float_datum(K::blue_swing, 40.0f, "distinct"),
            float_datum(K::alpha, 255.0f, "opaque at 1"), float_datum(K::slide, 10.0f, "distinct"),
            float_datum(K::title_ease, 1.0f, "eased from 1 - f"), float_datum(K::title_slide_step, 5.0f, "distinct"),
            float_datum(K::item_ease, 1.0f, "eased from 1 - f"), float_datum(K::item_slide_step, 7.0f, "distinct"),
            float_datum(K::shadow_cap, cap, "distinct"), float_datum(K::shadow_still, 0.9f, "distinct"),
            float_datum(K::shadow_rate, 2.0f, "distinct"), float_datum(K::cursor_shadow_alpha, 0.5f, "distinct"),
            float_datum(K::cursor_shadow_divisor, 1.0f, "plain"), float_datum(K::title_shadow_alpha, 100.0f, "distinct"),
            float_datum(T::length, 1.0f, "one unit of steps"), float_datum(T::old_alpha, 254.0f, "distinct"),
            float_datum(T::new_length, 1.0f, "one unit"), float_datum(T::new_alpha, 254.0f, "distinct"),
            float_datum(T::new_shadow_length, 1.0f, "one unit"), float_datum(T::new_shadow_alpha, 85.0f, "distinct"),
            float_datum(PathData::ease_clamp, 1.0f, "the ease runs over 0..1"),
            float_datum(PathData::ease_knee, 0.5f, "the ease turns at its middle"),
            float_datum(PathData::ease_end, 1.0f, "the ease ends at 1")};
        // Colours and alphas here end at 255 at most, so each conversion to unsigned stays far
        // below this limit.
        for (std::uint32_t t : {K::alpha_threshold, K::cursor_shadow_threshold, K::title_shadow_threshold, T::old_threshold,
                                T::old_shadow_threshold, T::new_threshold, T::new_shadow_threshold})
            d.push_back(float_datum(t, 2147483648.0f, "2^31 of the unsigned conversion"));
        translated::testing::plant(rdram, d);
        // Red 10 is smaller than its swing of 20, and blue 250 is within its swing of 40 from 255,
        // so the pulse can push one below 0 and the other past 255. Green moves only between 140
        // and 200 and shows the unclamped result.
        write_bytes(menu_title_rgb, std::vector<std::uint8_t>{10, 200, 250});
        write_bytes(K::normal_rgb, std::vector<std::uint8_t>{1, 2, 3});
        write_bytes(K::shadow_rgba, std::vector<std::uint8_t>{7, 8, 9, 10});
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(panel + b, 0);
        // The frame writes into laid-out elements, so they must exist first. The tests read items
        // at 0 to 2, the cursor item's shadow at 8, the title at 9 and the title's shadow at 10;
        // 11 takes part in a title change.
        for (std::uint32_t i = 0; i <= 12; ++i) lay_out(P::group, i, {0, 1}, false);
        write_u8(panel + P::page, 3);
        write_u8(panel + P::count, 3);
        write_u16(panel + P::mask, 0x7);
        write_u8(panel + P::cursor, 1);
        for (std::uint32_t i = 0; i < 3; ++i) {
            write_u8(panel + P::kind(i), 1);
            // The items rest at 100, 110 and 120, so each slide-in result can be traced to its own
            // item.
            write_float(panel + P::resting_x(i), 100.0f + 10.0f * static_cast<float>(i));
        }
        write_float(panel + P::title_rest_x, -50.0f);
    }
    void frame(float step, float f, std::uint32_t alphas, std::uint32_t slide) {
        // The first four arguments go in registers and the fifth on the stack, so slide has to be
        // placed before the call. The two floats follow an integer argument and therefore travel
        // as bit patterns in integer registers.
        set_stack_arg(0, slide);
        run(ovl1_func_800B2078, {panel, std::bit_cast<std::uint32_t>(step), std::bit_cast<std::uint32_t>(f), alphas});
    }
    std::vector<std::uint32_t> rgb(std::uint32_t i) const {
        const std::uint32_t e = element_at(P::group, i);
        return {read_u8(e + E::red), read_u8(e + E::green), read_u8(e + E::blue)};
    }
    float x_of(std::uint32_t i) const { return read_float(element_at(P::group, i) + E::x); }
};

TEST_F(PanelFrame, AtFadeZeroTheItemsAreClearAndTheHighlightIsTheFixedColourWhateverThePhase) {
    for (float phase : {0.0f, 0.7f, 2.3f, 5.1f}) {
        SCOPED_TRACE(phase);
        write_float(panel + P::phase, phase);
        frame(0.25f, 0.0f, 1, 0);
        // The pulse is scaled by the fade and vanishes at 0. What remains is 10 - 20 for red, 200
        // - 30 = 170 for green and 250 for blue, which has no fixed part taken off.
        EXPECT_EQ(rgb(1), (std::vector<std::uint32_t>{0, 170, 250})) << "10 - 20 clamps to 0";
        EXPECT_EQ(rgb(0), (std::vector<std::uint32_t>{1, 2, 3}));
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u8(element_at(P::group, i) + E::alpha), 0u);
        // The phase moves on even when nothing is visible, by twice the step: 0.25 adds 0.5.
        EXPECT_EQ(read_float(panel + P::phase), phase + 0.5f);
    }
}

TEST_F(PanelFrame, TheHighlightClampsBelowZeroAndAboveTwoHundredAndFiftyFive) {
    // The pulse's sine near 1 and near -1: blue 250 + 40 s passes 255, red
    // 10 + 20 s - 20 passes below 0.
    write_float(panel + P::phase, static_cast<float>(M_PI / 2) - 1.0f);
    frame(0.0f, 1.0f, 1, 0);
    EXPECT_EQ(rgb(1)[2], 255u);
    // Green is 200 + 30 s - 30: about 200 with the sine at 1, and about 140 with it at -1 below.
    // The tolerance of 1 allows for a sine just short of its peak and for truncation.
    EXPECT_NEAR(static_cast<int>(rgb(1)[1]), 200, 1);
    write_float(panel + P::phase, static_cast<float>(-M_PI / 2) - 1.0f);
    frame(0.0f, 1.0f, 1, 0);
    EXPECT_EQ(rgb(1)[0], 0u);
    EXPECT_NEAR(static_cast<int>(rgb(1)[1]), 140, 1);
    EXPECT_NEAR(static_cast<int>(rgb(1)[2]), 210, 1);
    EXPECT_EQ(read_u8(element_at(P::group, 1) + E::alpha), 255u) << "the eased alpha at f = 1";
}

TEST_F(PanelFrame, OnTheProfilePageTheNameAndItsTitleLightUpTogether) {
    write_u8(panel + P::page, 1);
    // Kind 0 makes item 1 a heading: it shares the highlight while the cursor is on item 0 and
    // takes the plain title colour otherwise.
    write_u8(panel + P::kind(1), 0);
    write_u8(panel + P::cursor, 0);
    frame(0.0f, 0.0f, 1, 0);
    EXPECT_EQ(rgb(0), (std::vector<std::uint32_t>{0, 170, 250}));
    EXPECT_EQ(rgb(1), rgb(0));
    write_u8(panel + P::cursor, 2);
    frame(0.0f, 0.0f, 1, 0);
    EXPECT_EQ(rgb(1), (std::vector<std::uint32_t>{10, 200, 250})) << "its kind 0 takes the title's colour";
    EXPECT_EQ(rgb(0), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(PanelFrame, TextsSlideInFromAlternatingSidesEachFurtherOut) {
    frame(0.0f, 0.25f, 1, 1);
    // The ease runs on 1 - f, here 0.75. Past the knee at 0.5 it is 1 - 2 x 0.25 x 0.25 = 0.875.
    const float e = 0.875f;  // the ease of 0.75
    EXPECT_EQ(x_of(9), -50.0f + e * 10.0f) << "the title first, from the right";
    // The distance starts at 10 for the title, grows by the title step of 5 to 15, then by the
    // item step of 7 to 22 and 29, and the side flips each time. Item 0 therefore stands at 100 -
    // 13.125 = 86.875.
    EXPECT_EQ(x_of(0), 100.0f - e * 15.0f);
    EXPECT_EQ(x_of(1), 110.0f + e * 22.0f);
    EXPECT_EQ(x_of(2), 120.0f - e * 29.0f);
}

TEST_F(PanelFrame, TheShadowsStopAtTheirCapAndThenKeepTheirPlaceWhileTheirAlphasFollowTheFade) {
    write_float(panel + P::shadow_offset, 3.5f);
    // A step of 1 at the shadow rate of 2 would take the offset to 5.5, so it stops at 4. The
    // frame that reaches the cap still places the shadow.
    frame(1.0f, 1.0f, 1, 0);
    EXPECT_EQ(read_float(panel + P::shadow_offset), cap) << "3.5 + 2 capped";
    const float placed = read_float(element_at(P::group, 8) + E::x);
    EXPECT_EQ(placed, x_of(1) + cap);
    EXPECT_EQ(read_u8(element_at(P::group, 8) + E::red), 7u);
    // At the cap with f at or above the still point: not copied again.
    write_float(element_at(P::group, 1) + E::x, 300.0f);
    frame(1.0f, 0.95f, 1, 0);
    EXPECT_EQ(read_float(element_at(P::group, 8) + E::x), placed);
    // The title shadow's alpha follows the fade directly. Eased, 0.95 would become 0.995 and give
    // 99.
    EXPECT_EQ(read_u8(element_at(P::group, 10) + E::alpha), 95u) << "0.95 x 100";
    // Below the still point it follows again.
    frame(1.0f, 0.5f, 1, 0);
    EXPECT_EQ(read_float(element_at(P::group, 8) + E::x), 300.0f + cap);
    EXPECT_EQ(read_u8(element_at(P::group, 10) + E::alpha), 50u);
}

TEST_F(PanelFrame, ATitleAskedForDuringAChangeStartsOnlyAfterIt) {
    const std::uint32_t first = run(func_8004D09C, {1}), second = run(func_8004D09C, {2});
    write_u32(panel + P::pending_title, first);
    run(ovl1_func_800B2740, {panel, std::bit_cast<std::uint32_t>(0.5f)});
    // The timer counts down from the length of 1. 0.5 alone would fit counting up as well; the
    // last check, where a step of 0.25 leaves 0.75, settles the direction.
    EXPECT_EQ(read_float(panel + P::title_timer), 0.5f);
    // The screen's request while it runs is not taken (the pending-title routine).
    run(ovl1_func_800BC428, {panel, second});
    EXPECT_EQ(read_u32(panel + P::pending_title), first);
    // Only 0.5 is left, so this step overshoots by 0.25. The timer must end at exactly 0, and the
    // pending title is cleared in the same call, which lets the next request in.
    run(ovl1_func_800B2740, {panel, std::bit_cast<std::uint32_t>(0.75f)});
    EXPECT_EQ(read_float(panel + P::title_timer), 0.0f);
    EXPECT_EQ(read_u32(panel + P::pending_title), 0u) << "the change ended";
    // Element 9 ends at the full new alpha of 254 and element 11 is fully faded out.
    EXPECT_EQ(read_u8(element_at(P::group, 9) + E::alpha), 254u);
    EXPECT_EQ(read_u8(element_at(P::group, 11) + E::alpha), 0u);
    run(ovl1_func_800BC428, {panel, second});
    EXPECT_EQ(read_u32(panel + P::pending_title), second);
    run(ovl1_func_800B2740, {panel, std::bit_cast<std::uint32_t>(0.25f)});
    EXPECT_EQ(read_float(panel + P::title_timer), 0.75f) << "the next change starts";
}

// The highlight, the items' alpha and the shadows' alphas against their C
// transcription built for the console's processor and run under qemu, over
// the fades and sine inputs across one period.
class PanelReference : public aesk_testing::MipsReferenceTest<PanelFrame> {
protected:
    PanelReference() : MipsReferenceTest(QEMU_MIPS, PANEL_REFERENCE_ELF, "the menu panel's frame") {}
};

TEST_F(PanelReference, TheFramesBytesAreTheCompilersBits) {
    // The planted constants must have the same bits as those built into the reference. If SetUp
    // and the reference disagree, these checks point to the cause before the colour comparisons
    // fail.
    EXPECT_EQ(read_u32(K::red_swing), static_cast<std::uint32_t>(RED_SWING));
    EXPECT_EQ(read_u32(K::green_swing), static_cast<std::uint32_t>(GREEN_SWING));
    EXPECT_EQ(read_u32(K::blue_swing), static_cast<std::uint32_t>(BLUE_SWING));
    EXPECT_EQ(read_u32(K::cursor_shadow_alpha), static_cast<std::uint32_t>(CURSOR_SHADOW));
    EXPECT_EQ(read_u32(K::title_shadow_alpha), static_cast<std::uint32_t>(TITLE_SHADOW));
    for (int i = 0; i < SINE_CASE_COUNT; ++i) {
        const float x = std::bit_cast<float>(sine_cases[i][0]);
        mips::set_fpr_s(&ctx, 12, x);
        call_game(func_8002B2E0);
        // Stops at the first wrong sine, since the colours below are built on it and would fail
        // for that reason alone. The argument goes in float register 12 and the result comes back
        // in 0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(mips::fpr_s(&ctx, 0)), sine_cases[i][1]) << "the game's sine of case " << i;
        for (int j = 0; j < FADE_COUNT; ++j) {
            SCOPED_TRACE(std::to_string(i) + "_" + std::to_string(j));
            // Reference values are named by case pair: sine case 0 with fade 2 gives "red0_2",
            // "alpha0_2" and so on.
            const std::string c = std::to_string(i) + "_" + std::to_string(j);
            // Taking 1 off and adding it back must return exactly x in float arithmetic, or the
            // frame would use a sine other than the one just checked. Keep this in mind when
            // adding sine cases.
            write_float(panel + P::phase, x - 1.0f);  // the pulse's scale and shift are 1
            // With a step of 0 the offset stays at 0, below the cap, so no case runs into the
            // shadow freeze.
            write_float(panel + P::shadow_offset, 0.0f);
            frame(0.0f, std::bit_cast<float>(fades[j]), 1, 0);
            EXPECT_EQ(rgb(1), (std::vector<std::uint32_t>{ref("red" + c), ref("green" + c), ref("blue" + c)}));
            EXPECT_EQ(read_u8(element_at(P::group, 0) + E::alpha), ref("alpha" + c));
            EXPECT_EQ(read_u8(element_at(P::group, 8) + E::alpha), ref("cursor" + c));
            EXPECT_EQ(read_u8(element_at(P::group, 10) + E::alpha), ref("title" + c));
        }
    }
}


TEST_F(PanelReference, ThePageEightPicturesTintIsTheCompilersBits) {
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> d = {
        float_datum(K::tint_scale, std::bit_cast<float>(static_cast<std::uint32_t>(TINT_SCALE)), "the reference's"),
        float_datum(K::tint_one, std::bit_cast<float>(static_cast<std::uint32_t>(TINT_ONE)), "the reference's"),
        float_datum(K::tint_divisor, std::bit_cast<float>(static_cast<std::uint32_t>(TINT_DIVISOR)), "the reference's"),
        float_datum(K::tint_still, 0.5f, "distinct")};
    // One threshold for each colour channel, 4 bytes apart.
    for (std::uint32_t c = 0; c < 3; ++c) d.push_back(float_datum(K::tint_thresholds + 4 * c, 2147483648.0f, "2^31"));
    translated::testing::plant(rdram, d);
    // The page's picture: a descriptor whose sprite the tint colours.
    constexpr std::uint32_t descriptor = 0x806F0000u, sprite = 0x806F0100u;
    for (std::uint32_t b = 0; b < PictureDescriptor::size; ++b) write_u8(descriptor + b, 0);
    for (std::uint32_t b = 0; b < PictureSprite::size; ++b) write_u8(sprite + b, 0);
    write_u32(descriptor + PictureDescriptor::sprite, sprite);
    // The frame reaches the sprite through two pointers, from this word to the descriptor and from
    // there to the sprite. The links are written after both records are cleared, or the clearing
    // would wipe them.
    write_u32(K::tinted_picture, descriptor);
    // A flag set beforehand shows that the frame adds 0x2 and keeps the rest: 0x10 becomes 0x12
    // and stays so in later rounds.
    write_u32(sprite + PictureSprite::draw_flags, 0x10);
    write_u8(panel + P::page, 8);
    write_u8(K::picture_still, 0);
    for (int j = 0; j < FADE_COUNT; ++j) {
        SCOPED_TRACE(j);
        frame(0.0f, std::bit_cast<float>(fades[j]), 1, 1);
        const std::uint32_t tint = ref("tint0_" + std::to_string(j));
        // Red, green and blue take the same tint, so one reference value serves all three, while
        // the alpha stays at 255.
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_u8(sprite + PictureSprite::red + c), tint) << "channel " << c;
        EXPECT_EQ(read_u8(sprite + PictureSprite::alpha), 255u);
        EXPECT_EQ(read_u32(sprite + PictureSprite::draw_flags), 0x12u);
    }
    // A still picture takes its tint from the constant, not the fade (0.5
    // is the fade of case 2).
    write_u8(K::picture_still, 1);
    // The fade passed is 1, so matching the value for 0.5 shows that the still constant was used
    // instead.
    frame(0.0f, 1.0f, 1, 1);
    EXPECT_EQ(read_u8(sprite + PictureSprite::red), ref("tint0_2"));
}

}  // namespace
