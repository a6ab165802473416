// The HUD controller made by its real creation over the radar's bench: the
// set-up's sprites placed from the screen and the layout floats, the quads
// bound only when all seven parts are there, the label table, the pop-up's
// curve and its restart, the counter's digits, the gauge's hit flash, the
// wipe, and the draw's table of what is linked and what the quads show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mission_hud/tests/hud_fixture.h"
#include "records/mission_player_weapons.h"

namespace {

using namespace hud_test;

// The value expected in the layout float at an address: 1 plus its index, so layout_first gives 1
// and layout_first + 8 gives 3. As no two floats are equal, a sprite placed from the wrong one
// fails its check.
float lay(std::uint32_t a) { return 1.0f + float((a - HC::layout_first) / 4); }

class Hud : public HudTest {};

TEST_F(Hud, TheSetUpPlacesEverySpriteInThePlainLayoutWithoutTheVariants) {
    // The parts must exist before the creation, because that is when the quads are bound; the
    // quads_bound check near the end depends on it.
    add_quad_parts();
    ASSERT_NE(create_hud(), 0u);
    const float w = float(width), h = float(height);
    // The wipe.
    EXPECT_EQ(read_u32(sprite(0) + P::cells), block_at + H::wipe_picture);
    EXPECT_EQ(read_float(sprite(0) + P::scale_x), w / lay(0x800974B8));
    // The brackets are deliberate. The comparison is exact, and lay * (h / lay) can round
    // differently from (lay * h) / lay.
    EXPECT_EQ(read_float(sprite(0) + P::scale_y), lay(0x800974BC) * (h / lay(0x800974C0)));
    EXPECT_EQ(read_u32(sprite(0) + P::flags), H::sprite_flags);
    // The sprites of one rule: x, y, scales from W, H and five floats.
    struct Rule {
        // Here i is the sprite, k the address of the first of its five floats and cells its
        // picture's offset in the block. From k on, the floats are the width divisor, x, y, the
        // height factor and the height divisor, so for 0x80097540 the last one is at 0x80097550.
        std::uint32_t i, k, cells;
    };
    for (const Rule& r : {Rule{1, 0x80097540, H::digits}, Rule{2, 0x80097510, H::gauge_picture},
                          Rule{5, 0x8009756C, H::label_picture}, Rule{6, 0x80097584, H::number_picture}}) {
        SCOPED_TRACE("sprite " + std::to_string(r.i));
        const float sx = w / lay(r.k), sy = h / lay(r.k + 16);
        EXPECT_EQ(read_float(sprite(r.i) + P::x), lay(r.k + 4) * sx);
        EXPECT_EQ(read_float(sprite(r.i) + P::y), lay(r.k + 8) * sy);
        EXPECT_EQ(read_float(sprite(r.i) + P::scale_x), sx);
        EXPECT_EQ(read_float(sprite(r.i) + P::scale_y), lay(r.k + 12) * sy);
        EXPECT_EQ(read_u32(sprite(r.i) + P::cells), block_at + r.cells);
        // Only the common bits are compared, so further flags on these sprites do not fail the
        // test; the wipe's word above must match in full.
        EXPECT_EQ(read_u32(sprite(r.i) + P::flags) & H::sprite_flags, H::sprite_flags);
    }
    // The counter one row lower without the variant digits; the set keeps
    // one row of pictures.
    EXPECT_EQ(read_float(sprite(4) + P::y), 81.0f * (h / lay(0x80097564)));
    EXPECT_EQ(read_float(sprite(4) + P::x), lay(0x8009755C) * (w / lay(0x80097558)));
    EXPECT_EQ(read_float(sprite(4) + P::scale_x), w / lay(0x80097558));
    EXPECT_EQ(read_float(sprite(4) + P::scale_y), lay(0x80097560) * (h / lay(0x80097564)));
    // The gauge's second sprite scales both ways by one float; the fixed
    // picture's floats lie in their own order.
    EXPECT_EQ(read_float(sprite(3) + P::scale_x), lay(0x80097534) * (w / lay(0x80097528)));
    EXPECT_EQ(read_float(sprite(3) + P::scale_y), lay(0x80097534) * (h / lay(0x80097538)));
    EXPECT_EQ(read_float(sprite(8) + P::x), lay(0x800974F4) * (w / lay(0x800974F0)));
    EXPECT_EQ(read_float(sprite(8) + P::y), lay(0x80097500) * (h / lay(0x800974FC)));
    EXPECT_EQ(read_float(sprite(8) + P::scale_y), lay(0x800974F8) * (h / lay(0x800974FC)));
    EXPECT_EQ(read_float(sprite(7) + P::x), lay(0x800974E4) * (w / lay(0x800974DC)));
    EXPECT_EQ(read_float(sprite(7) + P::scale_y), lay(0x800974E0) * (h / lay(0x800974E8)));
    EXPECT_EQ(read_u32(sprite(4) + P::offsets), block_at + H::counter_offsets);
    EXPECT_EQ(read_u16(sprite(7) + P::rows), 1u);
    EXPECT_EQ(read_u32(sprite(7) + P::offsets), 0u);
    // Offsets come in pairs of halfwords, so 4 * 3 + 2 is the second number of entry 3.
    EXPECT_EQ(read_u16(block_at + H::set_offsets + 4 * 3 + 2), 96u);
    EXPECT_EQ(read_u32(block_at + H::base_colour(7)), 0xBE0500FFu);
    EXPECT_EQ(read_u32(block_at + H::base_colour(8)), 0x1FA50CFFu);
    // The last byte of a colour word is its alpha, the byte the pop-up's curve writes in the tests
    // below.
    EXPECT_EQ(read_u8(block_at + H::base_colour(1) + 3), 100u);
    // Weapon mode 2 with option bit 10 clear: label 0, colour 0.
    EXPECT_EQ(read_u32(block_at + H::base_colour(5)), 0x50607080u);
    EXPECT_EQ(read_u32(block_at + H::base_colour(6)), 0x10203040u);
    EXPECT_EQ(read_float(MissionFrame::hud_opacity), HudValues::opacity_start);
    EXPECT_EQ(read_float(block_at + H::word_244), 7.5f);
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0u);
    EXPECT_NE(read_u32(block_at + H::radar), 0u);
    // The radar's creation stores its record in a global word, and the HUD block keeps the same
    // address; the two must agree.
    EXPECT_EQ(read_u32(block_at + H::radar), read_u32(RadarRecord::pointer));
    EXPECT_EQ(read_u8(block_at + H::quads_bound), 1u);
    EXPECT_EQ(read_u32(block_at + H::player_index), 0u);
    EXPECT_EQ(read_u8(block_at + H::menu_state), 0u);
}

// The parameter is handed to add_quad_parts() and names the part to leave out.
class MissingPart : public HudTest, public ::testing::WithParamInterface<int> {};

// A later part missing is taken as a missing first one: no quad is bound
// to a part that is not there, and none is shown.
TEST_P(MissingPart, NoQuadIsBoundAndNoneShown) {
    add_quad_parts(GetParam());
    ASSERT_NE(create_hud(), 0u);
    EXPECT_EQ(read_u8(block_at + H::quads_bound), 0u);
    // Every word of every quad is saved before the draw, so a single changed word shows up
    // afterwards.
    std::vector<std::uint32_t> before;
    for (std::uint32_t q = 0; q < H::quad_count; ++q) {
        EXPECT_NE(read_u32(block_at + H::quad(q) + HudQuad::layout), HudQuad::layout_word) << "quad " << q << " bound";
        for (std::uint32_t b = 0; b < HudQuad::size; b += 4) before.push_back(read_u32(block_at + H::quad(q) + b));
    }
    // The cockpit view is the one in which bound quads are shown. In another view they would stay
    // hidden anyway and the comparison would prove nothing.
    write_u16(viewer + CameraRecord::mode, CameraRecord::mode_cockpit);
    draw();
    std::vector<std::uint32_t> after;
    for (std::uint32_t q = 0; q < H::quad_count; ++q)
        for (std::uint32_t b = 0; b < HudQuad::size; b += 4) after.push_back(read_u32(block_at + H::quad(q) + b));
    EXPECT_EQ(after, before) << "no quad is fed";
}
// The first part, two from the middle and the last of the seven.
INSTANTIATE_TEST_SUITE_P(Parts, MissingPart, ::testing::Values(0, 1, 2, 6));

struct LabelCase {
    std::uint32_t mode, options, label, colour;
};
class Labels : public HudTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, TheWeaponModeChoosesTheLabelAndTheColour) {
    const LabelCase& c = GetParam();
    // The routine needs only a block address, so a piece of scratch memory serves and no HUD is
    // created.
    const std::uint32_t b = scratch_start + 0xC000;
    write_u8(GamePlayState::address + GamePlayState::weapon_mode, std::uint8_t(c.mode));
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, c.options);
    // No case expects 0xEE, so a routine that leaves either byte unwritten fails.
    write_u8(b + H::label_index, 0xEE);
    write_u8(b + H::colour_index, 0xEE);
    set_args({b});
    call_game(ovl0_func_800B1464);
    EXPECT_EQ(read_u8(b + H::label_index), c.label);
    EXPECT_EQ(read_u8(b + H::colour_index), c.colour);
}
constexpr std::uint32_t all = 0xFFFFFFFFu;
// Modes that depend on an option bit appear with the bit clear and with it set. Modes 3 and 8
// appear with no options and with all of them, to show that they ignore them. Mode 5 looks at two
// bits, and with both set bit 12 wins and gives colour 1. Modes 0, 1, 10 and 255 fall back to
// label 0 and colour 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, Labels,
    ::testing::Values(LabelCase{2, 0, 0, 0}, LabelCase{2, 1u << 10, 0, 1}, LabelCase{3, 0, 0, 2}, LabelCase{3, all, 0, 2},
                      LabelCase{4, 0, 3, 0}, LabelCase{4, 1u << 15, 3, 1}, LabelCase{5, 0, 2, 0},
                      LabelCase{5, 1u << 12, 2, 1}, LabelCase{5, 1u << 13, 2, 2}, LabelCase{5, (1u << 12) | (1u << 13), 2, 1},
                      LabelCase{6, all, 0, 0}, LabelCase{7, 0, 1, 0}, LabelCase{7, 1u << 14, 1, 1}, LabelCase{8, 0, 2, 2},
                      LabelCase{8, all, 2, 2}, LabelCase{9, all, 1, 2}, LabelCase{0, all, 0, 0}, LabelCase{1, all, 0, 0},
                      LabelCase{10, all, 0, 0}, LabelCase{255, all, 0, 0}));

class Frames : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so without this test the
        // set-up would carry on with a broken bench.
        if (HasFatalFailure()) return;
        add_quad_parts();
        ASSERT_NE(create_hud(), 0u);
        // As the mission's start-up does: the restart right after.
        write_u16(HG::task_handle, hud);
        // The call carries no argument that names the HUD, so the task handle has to be written
        // first.
        call_v0(ovl0_func_800B5878, {});
        // Every picture a handle of its own.
        for (std::uint32_t a = 0; a < H::sprites; a += 2) write_u16(block_at + a, 0x200 + a);
        // A full gauge: no pulse, no flash.
        write_float(S::at(0) + S::energy, 10.0f);
        write_float(S::at(0) + S::energy_maximum, 10.0f);
        write_float(S::at(0) + S::protection_timer, 0.0f);
    }
    std::uint32_t popup_alpha() const { return read_u8(block_at + H::base_colour(1) + 3); }
};

// The counter from 0 at one tick a step: the curve's every stage.
TEST_F(Frames, ThePopUpFadesInHoldsFadesOutAndStops) {
    // The rising half of the curve: 0x140 gives (64 * 255) >> 7 = 127 and 0x17F gives (127 * 255)
    // >> 7 = 253. The later stages are checked with their own numbers below.
    auto want = [](std::uint32_t c) -> std::uint32_t {
        if (c < 0x100) return 0;
        if (c < 0x180) return ((c - 0x100) * 255) >> 7;
        return 0;
    };
    // 0x100 ticks in one step: still invisible at 0x100 - 1, 0 at exactly 0x100.
    update(float(0xFF));
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0xFFu);
    EXPECT_EQ(popup_alpha(), 0u);
    update(1.0f);
    EXPECT_EQ(popup_alpha(), want(0x100));
    update(float(0x40));
    EXPECT_EQ(popup_alpha(), want(0x140));
    update(float(0x3F));
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0x17Fu);
    EXPECT_EQ(popup_alpha(), want(0x17F));
    // From 0x180 at twice the rate.
    update(1.0f);
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0x181u) << "0x17F + 1, then + 1 again";
    EXPECT_EQ(popup_alpha(), 255u);
    update(float(0x27E));  // 0x181 + 2 x 0x27E = 0x67D
    EXPECT_EQ(popup_alpha(), 255u);
    update(2.0f);  // 0x681
    // The fall starts at full strength: 0x680 would give (256 * 255) >> 8 = 255, and 0x681 gives
    // (255 * 255) >> 8 = 254, so there is no jump after the hold.
    EXPECT_EQ(popup_alpha(), ((0x780u - 0x681u) * 255u) >> 8);
    // At the double rate this adds 0xFE. At 0x77F the alpha is (1 * 255) >> 8 = 0, so the pop-up
    // is already invisible one step before it stops.
    update(float(0x7F));  // 0x77F
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0x77Fu);
    EXPECT_EQ(popup_alpha(), 0u);
    // The next step reaches 0x781, past the curve's end at 0x780, and the counter takes its
    // stopped value instead.
    update(1.0f);
    EXPECT_EQ(read_u16(block_at + H::popup_counter), H::popup_stopped);
    // A large step shows that the stopped value is not counted on from, which would start the
    // curve again or wrap the halfword.
    update(100.0f);
    EXPECT_EQ(read_u16(block_at + H::popup_counter), H::popup_stopped) << "stopped stays stopped";
    // The restart.
    send(HG::message_restart, 0);
    EXPECT_EQ(read_u16(block_at + H::popup_counter), 0u);
    EXPECT_EQ(read_u32(sprite(1) + P::cells), block_at + H::digit(3)) << "the tries left";
}

// The tries left go below 0 after a failed mission with none: the pop-up
// keeps to its ten digits.
TEST_F(Frames, TheRestartKeepsThePopUpInsideItsDigits) {
    // Pairs of tries left and the digit expected. The byte is signed: -1 is stored as 0xFF and
    // must give 0, not 9, while 12 and 127 are held at 9.
    for (const auto& [tries, digit] : std::vector<std::pair<std::int32_t, std::uint32_t>>{{0, 0}, {9, 9}, {-1, 0}, {12, 9}, {127, 9}}) {
        write_u8(GamePlayState::address + GamePlayState::tries_left, std::uint8_t(tries));
        // The three values are made non-zero first, so the zeros found afterwards can only come
        // from the restart.
        write_float(block_at + H::pulse_phase, 1.0f);
        write_float(block_at + H::flash_timer, 1.0f);
        write_float(block_at + H::last_ratio, 1.0f);
        send(HG::message_restart, 0);
        EXPECT_EQ(read_u32(sprite(1) + P::cells), block_at + H::digit(digit)) << tries;
        EXPECT_EQ(read_float(block_at + H::pulse_phase), 0.0f);
        EXPECT_EQ(read_float(block_at + H::flash_timer), 0.0f);
        EXPECT_EQ(read_float(block_at + H::last_ratio), 0.0f);
    }
}

// The ratio is the energy over its maximum. The restart in the set-up leaves the last ratio at 0,
// so the first update sees a rise from 0 to 1, which must not flash.
TEST_F(Frames, TheHitFlashStartsOnlyWhenTheRatioFalls) {
    update(0.0f);
    EXPECT_EQ(read_float(block_at + H::flash_timer), 0.0f) << "0 to 1 rises";
    update(0.0f);
    EXPECT_EQ(read_float(block_at + H::flash_timer), 0.0f) << "unchanged";
    // 8 of 10 gives 0.8, below the stored 1, and this fall sets the timer to its full time. The
    // update runs with a step of 0, so nothing is taken off it yet.
    write_float(S::at(0) + S::energy, 8.0f);
    update(0.0f);
    EXPECT_EQ(read_float(block_at + H::flash_timer), HudValues::flash_time);
    EXPECT_EQ(read_float(block_at + H::last_ratio), 0.8f);
    // The energy is unchanged, so the timer is not set again and only loses the step of 0.125.
    update(0.125f);
    EXPECT_EQ(read_float(block_at + H::flash_timer), HudValues::flash_time - 0.125f);
    write_float(S::at(0) + S::energy, 0.0f);
    update(1.0f);
    EXPECT_EQ(read_float(block_at + H::last_ratio), 0.0f) << "no value left: ratio 0";
}

TEST_F(Frames, TheWipeRunsDownAndRepeatsWhileItsByteIsSet) {
    // The address is odd, so the colour cannot be loaded as one aligned word; its four bytes have
    // to be put together one by one.
    const std::uint32_t rate = scratch_start + 0xC101;  // any alignment of the colour
    write_u8(rate, 9);
    write_u8(rate + 1, 8);
    write_u8(rate + 2, 7);
    write_u8(rate + 3, 0);
    write_u16(HG::task_handle, hud);
    set_args({rate});
    // Float argument 1 is the rate, the amount the level loses for each unit of the update's step.
    set_float_arg(1, 0.5f);
    call_game(ovl0_func_800B58A8);
    EXPECT_EQ(read_u32(HG::flash_colour), 0x09080700u);
    EXPECT_EQ(read_float(block_at + H::wipe_level), HudValues::wipe_start);
    EXPECT_EQ(read_float(block_at + H::wipe_rate), 0.5f);
    update(1.0f);
    EXPECT_EQ(read_float(block_at + H::wipe_level), 0.5f);
    draw();
    const std::vector<std::uint32_t> l = linked();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front(), sprite(0)) << "the wipe last, at the head";
    // The colour was given with 0 as its last byte, but the sprite is drawn with 0xFF there: the
    // wipe is opaque whatever alpha the caller passed.
    EXPECT_EQ(read_u32(sprite(0) + P::colour), 0x090807FFu);
    // The position follows the level: 160 - 0.5 * 320 = 0 at half way, and 160 - 320 = -160 at
    // level 1, as checked further down.
    EXPECT_EQ(read_float(sprite(0) + P::x), 160.0f - 0.5f * 320.0f);
    EXPECT_EQ(read_u32(sprite(0) + P::cells), block_at + H::wipe_picture) << "0 is past 1 - 160";
    write_float(block_at + H::wipe_level, 1.0f);
    // The list's head is cleared so that the second draw does not link the sprites behind those of
    // the first.
    write_u32(layer_at + HudSpriteLayer::head, 0);
    draw();
    EXPECT_EQ(read_float(sprite(0) + P::x), -160.0f);
    EXPECT_EQ(read_u32(sprite(0) + P::cells), block_at + H::bar_picture) << "at the left edge";
    EXPECT_EQ(read_float(sprite(0) + P::y), -120.0f);
    EXPECT_EQ(read_float(sprite(0) + P::scale_x), 320.0f / HudValues::wipe_x_divisor);
    write_float(block_at + H::wipe_level, 0.5f);
    // The rate is still 0.5, so a step of 1 takes the level from 0.5 to exactly 0, and with the
    // repeat byte clear it stays there.
    update(1.0f);
    EXPECT_EQ(read_float(block_at + H::wipe_level), 0.0f);
    write_u8(HG::repeat, 1);
    write_float(block_at + H::wipe_level, 0.25f);
    // From 0.25 the same step would pass below 0. With the repeat byte set the level goes back to
    // its repeat value instead.
    update(1.0f);
    EXPECT_EQ(read_float(block_at + H::wipe_level), HudValues::wipe_repeat);
}

struct CounterCase {
    // The value in the byte, the two digits expected, the number of digits shown, and below them
    // the factor for the x position.
    std::uint32_t value, tens, ones, pictures;
    float k;
};
class Counter : public Frames, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(Counter, TheByteShowsOneOrTwoDigitsAndMovesTheCounter) {
    const CounterCase& c = GetParam();
    // Digit d gets the handle 0x100 + d in place of the one from the set-up, so a handle read back
    // names its digit directly.
    for (std::uint32_t d = 0; d < 10; ++d) write_u16(block_at + H::digit(d), 0x100 + d);
    write_u8(WeaponAimRecord::at(0) + WeaponAimRecord::uses, std::uint8_t(c.value));
    update(0.0f);
    EXPECT_EQ(read_u16(sprite(4) + P::columns), c.pictures);
    EXPECT_EQ(read_u16(block_at + H::counter_digits), 0x100 + c.tens);
    EXPECT_EQ(read_u16(block_at + H::counter_digits + 2), 0x100 + c.ones);
    // Both digits are written in every case. For a single digit the sprite starts at the second
    // halfword, which skips the leading 0: value 9 fills in 0 and 9 but shows only the 9.
    EXPECT_EQ(read_u32(sprite(4) + P::cells), block_at + H::counter_digits + (c.pictures == 1 ? 2 : 0));
    EXPECT_EQ(read_float(sprite(4) + P::x), float(width) * c.k / HudValues::counter_divisor);
}
// 9 and 10 are the two sides of the change from one digit to two. Values above 99 are held at 99,
// so 100 does not show as 00.
INSTANTIATE_TEST_SUITE_P(Values, Counter,
                         ::testing::Values(CounterCase{0, 0, 0, 1, HudValues::counter_one}, CounterCase{9, 0, 9, 1, HudValues::counter_one},
                                           CounterCase{10, 1, 0, 2, HudValues::counter_two},
                                           CounterCase{99, 9, 9, 2, HudValues::counter_two},
                                           CounterCase{100, 9, 9, 2, HudValues::counter_two},
                                           CounterCase{255, 9, 9, 2, HudValues::counter_two}));

struct DrawCase {
    const char* name;
    std::uint32_t mission, mode, options, flags, craft, hud_mode;
    float opacity;
    bool radar_front_fan;
    std::vector<std::uint32_t> sprites;  // linked, head first
    bool quads;
};
// GoogleTest uses this to print a case by its name in failure messages instead of dumping its
// bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }
class Draw : public Frames, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(Draw, LinksTheVisibleSpritesAndFeedsTheQuads) {
    const DrawCase& c = GetParam();
    write_u32(mission_number, c.mission);
    write_u16(viewer + CameraRecord::mode, std::uint16_t(c.mode));
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, c.options);
    write_u32(mission_flags, c.flags);
    write_u32(S::at(0) + S::lookup_value, c.craft);
    write_u8(GamePlayState::address + GamePlayState::weapon_mode, std::uint8_t(c.hud_mode));
    write_float(MissionFrame::hud_opacity, c.opacity);
    // The flag is written straight into the radar's record, so each case decides whether there is
    // a view model fan, whatever the creation found.
    write_u8(read_u32(block_at + H::radar) + RadarRecord::has_view_model_fan, c.radar_front_fan ? 1 : 0);
    // The pop-up is given a running count, so sprite 1 is not left out for having stopped; whether
    // it is linked then depends on the case alone.
    write_u16(block_at + H::popup_counter, 5);
    // Each base alpha is 0x64 = 100, so the alpha expected in a drawn sprite is the opacity times
    // 100: 50 at 0.5 and 0 at 0.
    for (std::uint32_t i = 0; i < H::sprite_count; ++i) write_u32(block_at + H::base_colour(i), 0x10203000u + 0x64);
    draw();
    std::vector<std::uint32_t> want;
    for (std::uint32_t i : c.sprites) want.push_back(sprite(i));
    EXPECT_EQ(linked(), want);
    for (std::uint32_t i : c.sprites)
        EXPECT_EQ(read_u8(sprite(i) + P::colour + 3), std::uint32_t(c.opacity * 100.0f)) << "alpha of sprite " << i;
    // In the cockpit, craft 4 and weapon mode 0xFF take away the same things: sprites 4, 5 and 6
    // from the list, and quads 0, 3 and 6 by their hidden flag.
    const bool hidden_labels = c.craft == 4 || c.hud_mode == 0xFF;
    for (std::uint32_t q = 0; q < H::quad_count; ++q) {
        const std::uint32_t flags = read_u32(block_at + H::quad(q) + HudQuad::flags);
        const bool shown = (flags & MeshPrimitive::hidden) == 0;
        bool want_shown = c.quads && q != 1 && q != 2;  // one digit: quad 3 shows it
        if (hidden_labels && (q == 0 || q == 3 || q == 6)) want_shown = false;
        EXPECT_EQ(shown, want_shown) << "quad " << q;
    }
    const std::uint32_t node = read_u32(block_at + H::radar_node);
    // The radar's node goes into the front list only when four things hold together: a mission
    // other than 20, a view model fan, camera mode 3 and option bit 0x10. The cockpit case has all
    // but the option, so its list stays empty.
    EXPECT_EQ(read_u32(front_list), c.mission != 20 && c.radar_front_fan && c.mode == 3 && (c.options & 0x10) ? node : 0u);
}
// Mission 20 links nothing although its view and options equal those of the radar_in_front row. In
// that row no sprite is linked but the quads are shown. An opacity of 0 does not drop the sprites
// by itself: they go only in the row with flag 0x100 outside the cockpit, while the row with flag
// 0x80 in camera mode 3 keeps them.
INSTANTIATE_TEST_SUITE_P(
    Table, Draw,
    ::testing::Values(DrawCase{"ordinary", 1, 0, 0, 0, 0, 2, 1.0f, false, {1, 2, 3, 4, 5, 6, 7, 8}, false},
                      DrawCase{"scene_mission", 20, 3, 0x10, 0, 0, 2, 1.0f, true, {}, false},
                      DrawCase{"radar_in_front", 1, 3, 0x10, 0, 0, 2, 1.0f, true, {}, true},
                      DrawCase{"cockpit", 1, 3, 0, 0, 0, 2, 0.5f, true, {1, 2, 3, 4, 5, 6, 7, 8}, true},
                      DrawCase{"opacity_zero_still_links", 1, 0, 0, 0, 0, 2, 0.0f, false, {1, 2, 3, 4, 5, 6, 7, 8}, false},
                      DrawCase{"fading_out_outside_the_cockpit", 1, 0, 0, 0x100, 0, 2, 0.0f, false, {}, false},
                      DrawCase{"fading_out_in_the_cockpit", 1, 3, 0, 0x80, 0, 2, 0.0f, false, {1, 2, 3, 4, 5, 6, 7, 8}, true},
                      DrawCase{"craft_4", 1, 3, 0, 0, 4, 2, 1.0f, false, {1, 2, 3, 7, 8}, true},
                      DrawCase{"mode_ff", 1, 3, 0, 0, 0, 0xFF, 1.0f, false, {1, 2, 3, 7, 8}, true},
                      DrawCase{"craft_0_mode_1", 1, 0, 0, 0, 0, 1, 1.0f, false, {1, 2, 3, 7, 8}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
