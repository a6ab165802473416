// The main menu's panel, one frame at a time over planted fonts: the fade
// before input counts, the cursor and the items it passes over, the option
// switch, B, the items' actions by kind and the page transition with its
// sub-states.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/code_digest.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_screen.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/addresses.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/code_check.h"
#include "records/controller.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "system/system_jobs.h"

namespace {

using namespace translated::records;
using translated::main_menu::MenuScreen;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using P = MenuPanel;
using M = MainMenuScreen;
using O = MenuOption;
using F = FrontendSlot;
using W = MainMenuScreenRecord;

constexpr std::uint32_t panel = P::address;
// Item i's text sits at 16 * i, so a text has room for 15 characters and its terminator. The
// ranking names start 0x800 further on, where item 128 would be, and the gallery tests put their
// words at 0x200, item 32's place; a longer page would write over them.
constexpr std::uint32_t texts_at = 0x80680000u;   // the items' texts, 16 apart
constexpr std::uint32_t name_at = 0x80690000u;    // the picture name buffer
constexpr std::uint32_t reply_at = 0x80690040u;   // the picture reply byte
constexpr std::uint32_t wheel_at = 0x806A0000u;   // a character wheel's fields
// This is controller 0's word. Controller n's lies 4 * n bytes further: the test with controller 2
// reads option_word + 8, and controller 24 has the last word inside the record.
constexpr std::uint32_t option_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
// Options whose in_results byte is set keep their bit in this word. It also carries the extras,
// audio mode and menu mission flags, so a test that compares the whole word also shows that no
// neighbouring bit changed.
constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t code_word = GameProgress::address + GameProgress::second_flags;

// Each value differs from the others in these two lines and is exact in binary. Reading the wrong
// datum therefore changes a result, and EXPECT_EQ can compare sums such as 0.375 + 1.0 without a
// tolerance.
constexpr float moved_phase = 0.375f, switched_shadow = 3.5f, back_wheel_time = 0.75f, wheel_back_time = 0.625f;
constexpr float leave_time = 0.875f, idle_again = 9.5f, idle_after_wipe = 7.25f;

// A page of items: kind, action, and whether it has a text.
struct Item {
    // With text false an item gets an empty string and its bit in the panel's mask stays clear, so
    // {1, 4, false} is an item that is there but cannot hold the cursor.
    std::uint32_t kind, action;
    bool text = true;
};

// The state under test is in two places: the panel, options and pad words in the emulated memory,
// and the screen's own fields in s. A test sets both and calls one routine of the menu directly,
// so no earlier frame has prepared anything that SetUp or the test did not.
class PanelTest : public menu_text_test::MenuTextTest {
protected:
    // The derived fixtures call this first and then plant over it, so whatever is written here is
    // a default. Out of SetUp come page 3 with its cursor on item 0, the panel fully in, slot 1
    // current and empty, and the background kept.
    void SetUp() override {
        MenuTextTest::SetUp();
        // No strings are given, and the tests then read entry n as "#n", for example "#201" and
        // "#191". The 300 entries cover the option texts, which run from 200 to 205 for the three
        // options planted below.
        main_menu_test::plant_string_table(rdram, 300, {});
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(M::one, 1.0f, "one"), float_datum(M::moved_phase, moved_phase, "distinct"),
                    float_datum(M::switched_shadow, switched_shadow, "distinct"),
                    float_datum(M::back_wheel_time, back_wheel_time, "distinct"),
                    float_datum(M::wheel_back_time, wheel_back_time, "distinct"),
                    float_datum(M::leave_time, leave_time, "distinct"), float_datum(M::idle_again, idle_again, "distinct"),
                    float_datum(M::idle_after_wipe, idle_after_wipe, "distinct"),
                    float_datum(MainMenuImageData::wheel_angle, 0.5f, "distinct"),
                    float_datum(MenuPageData::item_scale, 1.0f, "plain")});
        translated::testing::plant_name(rdram, M::background_format, "bg%d");
        translated::testing::plant_name(rdram, M::title_background, "title");
        translated::testing::plant_name(rdram, M::leaving_background, "leave");
        translated::testing::plant_name(rdram, MenuPageData::blank, "");
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        sdk_test::plant_format_image(rdram);
        // Each table entry points to its own copy of the name. "RNK" with its terminator takes 4
        // of the 8 bytes between copies, and the pointers to them are 4 bytes apart.
        for (std::uint32_t i = 0; i < RankingEntry::count; ++i) {
            write_cstring(texts_at + 0x800 + 8 * i, "RNK");
            write_u32(default_ranking_names + 4 * i, texts_at + 0x800 + 8 * i);
        }
        // Controller 0's pad, held buttons read from it, the stick at rest.
        translated::testing::plant(rdram, {float_datum(PadStickData::left, -60.0f, "well left"),
                                           float_datum(PadStickData::right, 60.0f, "well right"),
                                           float_datum(PadStickData::down, -60.0f, "well down"),
                                           float_datum(PadStickData::up, 60.0f, "well up"),
                                           translated::testing::double_datum(PadStickData::scale_x, 1.0, "as it is"),
                                           translated::testing::double_datum(PadStickData::scale_y, 1.0, "as it is")});
        write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
        hold(0);
        // The zeroed panel is the baseline for fields that page() does not write, such as the
        // shadow offset, the phase and the title timer. It has to come before base_y and page()
        // below, which would otherwise be wiped.
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(panel + b, 0);
        write_u16(panel + P::base_y, 40);
        // With this byte set a transition queues no picture and keeps the current number, so
        // background 0 is named "bg1" and no reply is needed. Tests of a new picture clear the
        // byte first.
        write_u8(M::keep_background, 1);
        write_u8(sound_off_option_byte, 0);
        write_u32(option_word, 0);
        write_u32(result_word, 0);
        write_u32(code_word, 0);
        write_u32(M::wheel, wheel_at);
        // The profile tests work on slot 1 for this reason. The loop below leaves each slot's
        // profile word 0, which the menu takes as an empty slot; a test that needs an occupied one
        // writes F::at(1) + F::profile.
        write_u8(ProfileCarousel::current_slot, 1);
        for (std::uint32_t i = 0; i < F::count; ++i) write_u32(F::at(i) + F::profile, 0);
        // Options 0..2: a flag-word bit, a result-word bit, and the sound-off bit.
        plant_option(0, 0, 3);
        plant_option(1, 1, 6);
        plant_option(2, 1, sound_off_option_bit);
        // Three plain items that lead to pages 2, 6 and 9. Choosing with the cursor at rest goes
        // to page 2, which is also the back target, so tests that press B together with choose
        // tell the two apart by the sound.
        page(3, 2, {{1, 2}, {1, 6}, {1, 9}});
        s.panel = mips::addr(panel);
        s.one = 1.0f;
        // The visibility moves by this much a frame: 0.25 becomes 0.75 on the way in, and 0.75
        // becomes 0.25 and then 0 on the way out. Several expected numbers below are multiples of
        // it, so changing it means working them out again.
        s.step = 0.5f;
        s.visibility = 1.0f;  // fully in: this frame's input counts
        s.picture_name = mips::addr(name_at);
        s.reply = mips::addr(reply_at);
    }

    // Takes every block the game heap can give, largest first, and keeps
    // the heap's use as it is then, so that a later request gets none.
    void exhaust_heap() {
        // The break leaves only the inner loop: once a size is refused, the next smaller one fills
        // what is left in the gaps, down to 16 bytes. The blocks are not given back here. A zero
        // in v0 is the heap's refusal, and 4096 tries bound each size.
        for (std::uint32_t size : {0x100000u, 0x10000u, 0x1000u, 0x100u, 0x10u}) {
            for (int n = 0; n < 4096; ++n) {
                set_args({size, 0});
                call_game(func_800020C0);
                if (v0() == 0) break;
            }
        }
        keep_heap_use();
    }

    // Option k takes the texts 200 + 2k when its bit is clear and 201 + 2k when it is set, so
    // switching option 0 on shows "#201". in_results picks the word that holds the bit: 0 for the
    // controller's option word, 1 for the result word.
    void plant_option(std::uint32_t k, std::uint32_t in_results, std::uint32_t bit) {
        const std::uint32_t e = O::at(k);
        write_u16(e + O::clear_text, static_cast<std::uint16_t>(200 + 2 * k));
        write_u16(e + O::set_text, static_cast<std::uint16_t>(201 + 2 * k));
        write_u8(e + O::in_results, static_cast<std::uint8_t>(in_results));
        write_u16(e + O::bit, static_cast<std::uint16_t>(bit));
        write_u16(e + O::group, 0);
        write_u8(e + O::variant, 0);
    }

    // Builds the panel's page by hand from the list. Items past the new count keep what an earlier
    // call wrote; count and mask are what shut them out. The number, back target and cursor are
    // cut to a byte, and the mask has a bit for each item with a text.
    void page(std::uint32_t number, std::uint32_t back, const std::vector<Item>& items, std::uint32_t cursor = 0) {
        write_u8(panel + P::page, static_cast<std::uint8_t>(number));
        write_u8(panel + P::back_target, static_cast<std::uint8_t>(back));
        write_u8(panel + P::count, static_cast<std::uint8_t>(items.size()));
        write_u8(panel + P::cursor, static_cast<std::uint8_t>(cursor));
        std::uint16_t mask = 0;
        for (std::uint32_t i = 0; i < items.size(); ++i) {
            write_cstring(texts_at + 16 * i, items[i].text ? "AB" : "");
            write_u32(panel + P::text(i), texts_at + 16 * i);
            write_u8(panel + P::kind(i), static_cast<std::uint8_t>(items[i].kind));
            write_u32(panel + P::action(i), items[i].action);
            write_float(panel + P::scale(i), 1.0f);
            if (items[i].text) mask = static_cast<std::uint16_t>(mask | (1u << i));
        }
        write_u16(panel + P::mask, mask);
    }

    // One frame of the navigation with this frame's pressed and held words.
    void frame(std::uint32_t pressed, std::uint32_t held = 0) {
        // Only controller 0's words are written, so a test with another controller writes its own
        // pressed word beforehand. The words stay in memory after the call, and a test can read
        // back which buttons the navigation took away.
        write_u32(PadButtonWords::pressed, pressed);
        write_u32(PadButtonWords::held, held);
        translated::main_menu::navigate(rdram, &ctx, s);
    }
    // The same, recording the sounds and the named routines it calls.
    std::vector<RecordedCall> recorded(std::uint32_t pressed, std::initializer_list<std::string_view> names) {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        frame(pressed);
        rec.trace(false);
        return rec.named(names);
    }
    // Keeps the calls that start a sound and reduces each to its first two arguments, the sound
    // and its volume, in call order. A test can then compare the whole sequence at once, and an
    // extra or repeated sound fails it.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> sounds(const std::vector<RecordedCall>& calls) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const RecordedCall& c : calls)
            if (c.name == "func_8008DB88") out.emplace_back(c.a[0], c.a[1]);
        return out;
    }
    std::uint32_t cursor() const { return read_u8(panel + P::cursor); }
    // Writes the controller's state block, which is separate from the pressed and held words that
    // frame() writes. The idle timer reads its buttons from here, so a test can hold a button that
    // navigation does not see as pressed.
    void hold(std::uint16_t buttons) {
        write_u16(controller_state_block + PadCopy::buttons, buttons);
        write_u8(controller_state_block + PadCopy::stick_x, 0);
        write_u8(controller_state_block + PadCopy::stick_y, 0);
        write_u8(controller_state_block + PadCopy::valid, 1);
    }

    MenuScreen s;
};

using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The pressed word holds choose and down, and both are dropped because the fade has only gone from
// 0.25 to 0.75. The old visibility is kept in last_visibility, and the difference between the two
// is what the panel's update is told about.
TEST_F(PanelTest, NoInputCountsUntilThePanelIsFullyIn) {
    s.visibility = 0.25f;
    const auto calls = recorded(M::choose | 0x100400, {"func_8008DB88", "ovl1_func_800B2078", "func_8006EAA0"});
    EXPECT_EQ(s.visibility, 0.75f);
    EXPECT_EQ(s.last_visibility, 0.25f);
    EXPECT_EQ(s.sub_state, 0u);
    EXPECT_EQ(cursor(), 0u);
    ASSERT_EQ(calls.size(), 1u);  // the panel's update alone, told the fade moved
    EXPECT_EQ(calls[0].name, "ovl1_func_800B2078");
    // The recorder holds arguments as 32-bit words, so a float is compared by its bits. Under the
    // MIPS o32 convention the first four arguments go in a0 to a3 and the fifth on the stack,
    // which is why the last one is read from stack[0].
    EXPECT_EQ(calls[0].a[2], std::bit_cast<std::uint32_t>(0.75f));
    EXPECT_EQ(calls[0].a[3], 1u);
    EXPECT_EQ(calls[0].stack[0], 1u);
}

TEST_F(PanelTest, AFadeReachingExactlyOneStillWaitsAFrame) {
    // The test for input looks at the visibility the frame began with. 0.5 + 0.5 reaches 1.0
    // during the first frame, too late for its press; the second frame begins at 1.0, takes the
    // same press, and holds the value at 1.0 instead of letting it grow to 1.5.
    s.visibility = 0.5f;
    frame(M::choose);
    EXPECT_EQ(s.visibility, 1.0f);
    EXPECT_EQ(s.sub_state, 0u);
    frame(M::choose);
    EXPECT_EQ(s.visibility, 1.0f);  // held at one once input counts
    EXPECT_EQ(s.sub_state, 1u);     // item 0 leads to page 2
}

TEST_F(PanelTest, DownMovesWithTheSoundAndTheShadowAndPhaseReset) {
    write_float(panel + P::shadow_offset, 2.0f);
    const auto calls = recorded(0x000400, {"func_8008DB88", "ovl1_func_800B2078"});
    EXPECT_EQ(cursor(), 1u);
    EXPECT_EQ(sounds(calls), (Sounds{{M::move_sound, M::move_volume}}));
    EXPECT_EQ(read_float(panel + P::shadow_offset), 0.0f);
    // The move sets the phase to 0.375, and the panel's update in the same frame then adds 2 *
    // 0.5, which gives 1.375. Were the update to run before the move, the phase would read 0.375
    // here.
    EXPECT_EQ(read_float(panel + P::phase), moved_phase + 2.0f * s.step);  // the update's step after it
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "ovl1_func_800B2078");
    EXPECT_EQ(calls.back().a[3], 0u);  // the fade stayed at one
}

TEST_F(PanelTest, DownAndUpTogetherEndWhereTheyBeganWithoutTheSound) {
    // Each word joins a forward and a backward press: right and down with left and up, by button
    // or stick, and last down with the stick's left. The moves cancel, so the cursor ends on 0,
    // and the shadow offset keeps its 2.0 since nothing moved in the end.
    for (std::uint32_t both : {0x100400u | 0x200800u, 0x400100u | 0x800200u, 0x000400u | 0x800000u}) {
        SCOPED_TRACE(both);
        write_float(panel + P::shadow_offset, 2.0f);
        const auto calls = recorded(both, {"func_8008DB88"});
        EXPECT_EQ(cursor(), 0u);
        EXPECT_TRUE(sounds(calls).empty());
        EXPECT_EQ(read_float(panel + P::shadow_offset), 2.0f);
    }
}

TEST_F(PanelTest, UpFromTheFirstItemWrapsToTheLast) {
    // With three items, up from 0 goes to 2, and a step forward from 2 goes back to 0. The stick's
    // bits lie in the upper half of the word and the buttons' in the lower, and both move the
    // cursor alike.
    frame(0x000800);
    EXPECT_EQ(cursor(), 2u);
    frame(0x100000);  // the stick down
    EXPECT_EQ(cursor(), 0u);
}

// Items 1..4 cannot hold the cursor: kind 0, kind 13, no text, and the
// sound-off option while its byte is set.
TEST_F(PanelTest, TheCursorPassesOverItemsThatCannotHoldIt) {
    // Only items 0 and 5 can hold the cursor at first. Down goes from 0 straight to 5, down again
    // wraps to 0, and up goes back to 5, so the four items between are passed over in both
    // directions and across the wrap.
    page(3, 2, {{1, 2}, {0, 0}, {13, 0}, {1, 4, false}, {5, 2}, {1, 6}});
    write_u8(sound_off_option_byte, 1);
    frame(0x000400);
    EXPECT_EQ(cursor(), 5u);
    frame(0x000400);
    EXPECT_EQ(cursor(), 0u);
    frame(0x000800);
    EXPECT_EQ(cursor(), 5u);
    // With the byte clear the option item holds it.
    write_u8(sound_off_option_byte, 0);
    frame(0x000800);
    EXPECT_EQ(cursor(), 4u);
}

// Only the sound-off bit of the result word is passed over.
TEST_F(PanelTest, OtherOptionItemsHoldTheCursorWhileTheSoundOffByteIsSet) {
    // Options 0 and 1 keep the cursor although the byte is set: one has its bit in the
    // controller's word, the other has bit 6 of the result word. Option 2 alone has the sound-off
    // bit, so the cursor goes 0, 1, 2 and then wraps past item 3.
    page(3, 2, {{1, 2}, {5, 0}, {5, 1}, {5, 2}});
    write_u8(sound_off_option_byte, 1);
    frame(0x000400);
    EXPECT_EQ(cursor(), 1u);
    frame(0x000400);
    EXPECT_EQ(cursor(), 2u);
    frame(0x000400);
    EXPECT_EQ(cursor(), 0u);
}

// A page whose items all fail the tests (reachable: the third sound level
// at 0 and a page of sound-off option items) once held the game thread.
TEST_F(PanelTest, APageWithNoItemToHoldTheCursorLeavesItWhereItWas) {
    // The cursor starts on item 1, which fails the test itself, so a search that ended only at an
    // item able to hold the cursor, or at such a starting item, would go round for ever. The
    // search has to be bounded, and on failure the cursor, the sound and the position stay as they
    // were.
    page(6, 2, {{5, 2}, {5, 2}, {0, 0}}, 1);
    write_u8(sound_off_option_byte, 1);
    const auto calls = recorded(0x000400, {"func_8008DB88"});
    EXPECT_EQ(cursor(), 1u);
    EXPECT_TRUE(sounds(calls).empty());
    frame(0x000800);
    EXPECT_EQ(cursor(), 1u);
}

TEST_F(PanelTest, SidewaysOnAnOptionItemSwitchesItsBitAndTheCursorStays) {
    page(3, 2, {{5, 0}, {5, 1}, {1, 2}});
    // The order of the calls is part of the check: the sound, then the routine that is given the
    // panel, then func_80062EF4. The bit has gone from 0 to 1 << 3, which is 8, and the sideways
    // press is used up by the switch instead of moving the cursor.
    const auto calls = recorded(0x400100, {"func_8008DB88", "ovl1_func_800B2FAC", "func_80062EF4"});
    EXPECT_EQ(read_u32(option_word), 1u << 3);
    EXPECT_EQ(cursor(), 0u);
    EXPECT_EQ(read_float(panel + P::shadow_offset), switched_shadow);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(sounds(calls), (Sounds{{M::switch_sound, M::plain_volume}}));
    EXPECT_EQ(calls[1].name, "ovl1_func_800B2FAC");
    EXPECT_EQ(calls[1].a[0], panel);
    EXPECT_EQ(calls[2].name, "func_80062EF4");
    // The option's text follows the bit.
    EXPECT_EQ(read_cstring(read_u32(panel + P::text(0))), "#201");
    frame(0x800000);  // left, by the stick: back again
    EXPECT_EQ(read_u32(option_word), 0u);
    // The result word's option.
    write_u8(panel + P::cursor, 1);
    // Left sets the bit the first time and clears it the second, so sideways is a toggle and has
    // no on or off direction. The option word is read as well, to show that a result-word option
    // leaves it alone.
    frame(0x000200);
    EXPECT_NE(read_u32(result_word) & (1u << 6), 0u);
    EXPECT_EQ(read_u32(option_word), 0u);
    frame(0x000200);
    EXPECT_EQ(read_u32(result_word) & (1u << 6), 0u);
}

TEST_F(PanelTest, TheOptionWordFollowsTheController) {
    page(3, 2, {{5, 0}});
    s.controller = 2;
    // frame(0) writes only controller 0's words, so this press for controller 2 survives it. The
    // bit then lands two words on, at option_word + 8, and controller 0's word stays 0.
    write_u32(PadButtonWords::pressed + 2 * PadButtonWords::size, 0x000100);
    frame(0);
    EXPECT_EQ(read_u32(option_word + 8), 1u << 3);
    EXPECT_EQ(read_u32(option_word), 0u);
}

TEST_F(PanelTest, BOnAPageThatIsItsOwnBackTargetDoesNothing) {
    // For pages 0 and 11 the back target equals the page number, and that equality is what makes B
    // do nothing: there is no sound, no settings save and no change of sub-state.
    for (std::uint32_t p : {0u, 11u}) {
        SCOPED_TRACE(p);
        page(p, p, {{1, 2}, {1, 3}});
        const auto calls = recorded(M::b_button, {"func_8008DB88", "func_80062C48"});
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(s.sub_state, 0u);
    }
}

TEST_F(PanelTest, WithModeEightBIsTakenFromThePressedWord) {
    s.mode = M::open_on_text_sets;
    page(9, 11, {{1, 2}});
    // B and another button are pressed together. B's bit is cleared in the word in memory and 0x20
    // is left, so code that reads the word later in the frame does not see B, although the page's
    // back target, 11, differs from its number.
    const auto calls = recorded(M::b_button | 0x20, {"func_8008DB88"});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(s.sub_state, 0u);
    EXPECT_EQ(read_u32(PadButtonWords::pressed), 0x20u);
}

TEST_F(PanelTest, BElsewhereSavesTheSettingsAndGoesBack) {
    // B and choose arrive in the same frame and both would lead to page 2. Only the back sound is
    // heard, so B is handled first and ends the frame's input; the settings are saved after the
    // sound.
    const auto calls = recorded(M::b_button | M::choose, {"func_8008DB88", "func_80062C48", "ovl1_func_800A5078"});
    EXPECT_EQ(sounds(calls), (Sounds{{M::back_sound, M::plain_volume}}));
    ASSERT_EQ(calls.size(), 2u);  // no picture queued: the background is kept
    EXPECT_EQ(calls[1].name, "func_80062C48");
    EXPECT_EQ(s.sub_state, 1u);
    EXPECT_EQ(s.target, 2u);
    EXPECT_EQ(read_cstring(name_at), "bg1");  // background 0 kept
}

TEST_F(PanelTest, BOnTheWheelPageFadesTheWheelOut) {
    page(M::wheel_page, 0, {{1, 2}});
    // On this page B does not start the transition at once. Sub-state 14 fades the wheel first,
    // with its timer set from the planted 0.75, and the back target is already stored in target
    // for the transition that follows.
    frame(M::b_button);
    EXPECT_EQ(s.sub_state, 14u);
    EXPECT_EQ(s.wheel_timer, back_wheel_time);
    EXPECT_EQ(s.target, 0u);
}

TEST_F(PanelTest, TheFirstBackgroundIsTheFixedPictureInModeZeroAndANumberedOneOtherwise) {
    for (std::uint32_t seed : {1u, 0x1234u, 0x7FFF0001u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        // The random routine is called once to learn the number it will give, and the seed is put
        // back so that choose_first_background draws the same one. Numbers are kept from 0 and
        // named from 1: a remainder of 4 is background 4 and picture "bg5".
        write_u32(random_seed, seed);
        set_args({});
        call_game(func_80003B60);
        const auto r = static_cast<std::int16_t>(v0());
        write_u32(random_seed, seed);
        translated::main_menu::choose_first_background(rdram, &ctx, s);
        EXPECT_EQ(s.background, static_cast<std::uint32_t>(r % 7));
        for (std::uint32_t mode : {0u, 1u, 4u, 11u}) {
            s.mode = mode;
            translated::main_menu::name_first_background(rdram, &ctx, s);
            EXPECT_EQ(read_cstring(name_at), mode == 0 ? std::string("title") : "bg" + std::to_string(r % 7 + 1)) << mode;
        }
    }
}

TEST_F(PanelTest, ModeFourOpensOnTheRankingTableWhoseBackIsTheProfilePage) {
    s.mode = M::open_on_ranking;
    // The view's visibility and speed start at values other than those expected, so the checks for
    // 0 and 1 pass only if opening the page sets them. The panel is updated once, with a step and
    // a visibility of 0 and the flag that says the fade moved.
    write_float(M::ranking_visibility, 0.5f);
    write_float(M::ranking_speed, 0.0f);
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    translated::main_menu::open_by_mode(rdram, &ctx, s);
    rec.trace(false);
    EXPECT_EQ(s.sub_state, 15u);
    EXPECT_EQ(s.ranking, mips::addr(RankingView::address));
    EXPECT_EQ(read_float(M::ranking_speed), 1.0f);
    EXPECT_EQ(read_float(M::ranking_visibility), 0.0f);
    EXPECT_EQ(read_u8(panel + P::page), M::ranking_page);
    EXPECT_EQ(read_u8(panel + P::back_target), 1u);
    const auto update = rec.named({"ovl1_func_800B2078"});
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ((std::vector<std::uint32_t>{update[0].a[1], update[0].a[2], update[0].a[3], update[0].stack[0]}),
              (std::vector<std::uint32_t>{0, 0, 1, 1}));
}

TEST_F(PanelTest, ModeEightOpensOnPageNineInSubStateZero) {
    // The mode is tested by bits: 11 is 8 + 2 + 1 and still opens on the text sets, and with both
    // opening bits set the text sets win over the ranking. Mode 0 has neither bit and leaves the
    // page as it was.
    for (std::uint32_t mode : {M::open_on_text_sets, 11u, M::open_on_ranking | M::open_on_text_sets}) {
        SCOPED_TRACE(mode);
        s.mode = mode;
        s.sub_state = 0;
        translated::main_menu::open_by_mode(rdram, &ctx, s);
        EXPECT_EQ(s.sub_state, 0u);
        EXPECT_EQ(read_u8(panel + P::page), M::text_set_page);
    }
    s.mode = 0;
    write_u8(panel + P::page, 3);
    translated::main_menu::open_by_mode(rdram, &ctx, s);
    EXPECT_EQ(read_u8(panel + P::page), 3u);
}

// ---- the actions by kind ------------------------------------------------------------------

struct ActionCase {
    // One row is one press of A on item 0. sub_state 0 means the item left the menu where it was,
    // and an empty sound list means silence is expected, not that sounds go unchecked.
    const char* name;
    std::uint32_t kind, action;
    std::uint32_t sub_state;
    Sounds sounds;
    int target = -1;  // -1: not set
};

std::ostream& operator<<(std::ostream& o, const ActionCase& c) { return o << c.name; }

class Actions : public PanelTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(Actions, SetTheSubStateTargetAndSounds) {
    const ActionCase& c = GetParam();
    page(3, 2, {{c.kind, c.action}, {1, 5}});
    // Slot 1 gets a profile here because an erase item is refused on an empty slot; without it the
    // row "erase" would hear the refusal sound and stay in sub-state 0.
    write_u32(F::at(1) + F::profile, SaveSlotRecord::at(1));
    // 77 stands for "not written". A row whose target is -1 expects to find it again, so an item
    // that sets the target without need fails.
    s.target = 77;
    const auto calls = recorded(0x8000, {"func_8008DB88"});
    EXPECT_EQ(s.sub_state, c.sub_state);
    EXPECT_EQ(sounds(calls), c.sounds);
    EXPECT_EQ(s.target, c.target < 0 ? 77u : static_cast<std::uint32_t>(c.target));
    EXPECT_EQ(cursor(), 0u);
}

// Only the low byte of an action names a page: 0x106 leads to page 6. The rows without sound and
// with sub-state 0 are kinds that do nothing here, among them 200, which is far past the others.
// The back item takes its target from the page's back target, 2. gtest wants each name to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Actions,
    ::testing::Values(ActionCase{"kind0", 0, 5, 0, {}}, ActionCase{"kind4", 4, 5, 0, {}}, ActionCase{"kind10", 10, 5, 0, {}},
                      ActionCase{"kind13", 13, 5, 0, {}}, ActionCase{"kind20", 20, 5, 0, {}}, ActionCase{"kind28", 28, 5, 0, {}},
                      ActionCase{"kind200", 200, 5, 0, {}},
                      ActionCase{"page", 1, 0x106, 1, {{23, 110}}, 6},
                      ActionCase{"gallery6", 6, 0, 0, {}}, ActionCase{"erase", 9, 0, 11, {{105, 100}}},
                      ActionCase{"name", 11, 0, 10, {{23, 95}}}, ActionCase{"reset", 12, 0, 9, {{24, 100}}},
                      ActionCase{"question14", 14, 0, 16, {{23, 110}}}, ActionCase{"question15", 15, 0, 16, {{23, 110}}},
                      ActionCase{"no", 17, 0, 0, {{24, 100}}}, ActionCase{"wheelBack", 19, 0, 14, {{108, 100}}},
                      ActionCase{"level21", 21, 0, 17, {{105, 100}}}, ActionCase{"level23", 23, 0, 17, {{105, 100}}},
                      ActionCase{"backItem", 25, 0, 1, {{108, 100}}, 2}, ActionCase{"extras", 26, 0, 1, {{23, 95}}},
                      ActionCase{"defaults27", 27, 0, 1, {{23, 95}}, 2}),
    [](const ::testing::TestParamInfo<ActionCase>& i) { return std::string(i.param.name); });

// The real check over the planted codes: the code flag a code sets
// decides whether the menu is left, and how.
struct CodeEntryCase {
    // A code can be taken without the menu being left, as in the row AnotherCode. leaves covers
    // the leaving bit, the transition and the second sound together; extras covers the extras flag
    // in the result word.
    const char* name;
    int code;  // -1: a text with no digest
    bool leaves, extras;
};

std::ostream& operator<<(std::ostream& o, const CodeEntryCase& c) { return o << c.name; }

class CodeEntry : public PanelTest, public ::testing::WithParamInterface<CodeEntryCase> {};

TEST_P(CodeEntry, TheEnteredCodeIsCheckedClearedAndActedOn) {
    namespace digest = translated::testing::code_digest;
    const CodeEntryCase& c = GetParam();
    digest::plant_codes(rdram);
    // The list starts with its end mark, so the check finds no code entered before.
    write_bytes(kept_code_list, {CodeCheck::list_end});
    translated::testing::plant_name(rdram, MenuPageData::code_template, "________");
    page(M::wheel_page, 0, {{18, 0}, {19, 0}});
    // The text takes exactly eight bytes, the length of the template of underscores, and the next
    // line writes the terminator behind it. It is put in item 0's text, where the code entry keeps
    // the letters.
    const digest::Bytes text =
        c.code < 0 ? digest::Bytes{'N', 'O', 'S', 'U', 'C', 'H', 'C', 'D'} : digest::code_text(static_cast<std::uint32_t>(c.code));
    write_bytes(texts_at, text);
    write_u8(texts_at + 8, 0);
    // A count other than zero, so the check for 0 below shows that the entry is cleared along with
    // its text, for a refused code as well as for a taken one.
    s.code_letters = 3;
    const auto calls = recorded(0x8000, {"func_8008DB88", "func_80076E00", "ovl1_func_800BBA10"});
    EXPECT_EQ(read_cstring(texts_at), "________");
    EXPECT_EQ(s.code_letters, 0u);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "func_80076E00");
    // The check itself plays the first sound, taken or refused. The menu adds its choose sound
    // only when the code leads out of the menu, so a code that is taken but leaves nothing to do
    // gives one sound and sub-state 0.
    const Sounds check_sound = {c.code < 0 ? std::pair{FrontendSound::code_refused, FrontendSound::code_refused_volume}
                                           : std::pair{FrontendSound::code_taken, FrontendSound::code_taken_volume}};
    Sounds expected = check_sound;
    if (c.leaves) expected.emplace_back(M::choose_sound, M::done_volume);
    EXPECT_EQ(sounds(calls), expected);
    EXPECT_EQ((s.mode & M::leaving) != 0, c.leaves);
    EXPECT_EQ(s.sub_state, c.leaves ? 1u : 0u);
    EXPECT_EQ(read_u32(result_word) & progress_extras, c.extras ? progress_extras : 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeEntry,
                         ::testing::Values(CodeEntryCase{"NoCode", -1, false, false}, CodeEntryCase{"AnotherCode", 3, false, false},
                                           CodeEntryCase{"TheExtrasCode", 5, true, true},
                                           CodeEntryCase{"TheEndingTextCode", 21, true, false},
                                           CodeEntryCase{"TheSpecialMissionCode", 25, true, false}),
                         [](const ::testing::TestParamInfo<CodeEntryCase>& i) { return std::string(i.param.name); });

TEST_F(PanelTest, AnItemToTheGalleryClearsItsCursorAndEntry) {
    // Start chooses an item as A does. Both gallery bytes begin at other values: the cursor byte
    // goes to 0xFF and the shown entry to 0, so a new visit starts from the first entry and not
    // from where the last one ended.
    page(3, 2, {{1, M::gallery_page}});
    write_u8(MenuPageData::gallery_cursor, 3);
    write_u8(M::gallery_shown, 4);
    frame(0x1000);  // Start
    EXPECT_EQ(s.target, M::gallery_page);
    EXPECT_EQ(read_u8(MenuPageData::gallery_cursor), 0xFFu);
    EXPECT_EQ(read_u8(M::gallery_shown), 0u);
}

TEST_F(PanelTest, AnEmptySlotStartsTheNameEntry) {
    // Slot 1 has no profile, so the same item kind that would choose a profile opens the name
    // entry. The wheel is placed and its fade put to 0 in this frame, and the new title is only
    // pending, to be shown later.
    page(1, 1, {{3, 0}});
    write_float(panel + P::title_timer, 0.0f);
    const auto calls = recorded(0x8000, {"func_8008DB88", "ovl1_func_800BBBD4"});
    EXPECT_EQ(s.sub_state, 7u);
    EXPECT_EQ(sounds(calls), (Sounds{{M::wheel_sound, M::wheel_volume}}));
    EXPECT_EQ(read_float(W::address + W::profile_timer), 1.0f);
    EXPECT_EQ(read_float(wheel_at + CharacterWheel::height), 0.65f);
    EXPECT_EQ(read_float(wheel_at + CharacterWheel::tilt), -14.0f);
    EXPECT_EQ(read_cstring(read_u32(panel + P::pending_title)), "#191");
    EXPECT_EQ(read_float(M::wheel_fade), 0.0f);
}

TEST_F(PanelTest, AnEmptySlotCannotBeErased) {
    page(1, 1, {{9, 0}});
    // The erase question's routine is among the recorded names, so a list of one call, the refusal
    // sound, shows that the question was not opened for an empty slot.
    const auto calls = recorded(0x8000, {"func_8008DB88", "ovl1_func_800B50E0"});
    EXPECT_EQ(sounds(calls), (Sounds{{M::refuse_sound, M::plain_volume}}));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(s.sub_state, 0u);
}

TEST_F(PanelTest, TheResetGivesTheSlotThePlaceholderName) {
    // The name and the items_back byte start at other values, so the checks show that the reset
    // writes both. Step 1 and timer 0 are where the reset's own frames in sub-state 9 pick up.
    translated::testing::plant_name(rdram, ProfileCarousel::placeholder_name, "---");
    write_cstring(F::at(1) + F::name, "ABC");
    write_u8(W::address + W::items_back, 1);
    page(1, 1, {{12, 0}});
    frame(0x8000);
    EXPECT_EQ(read_cstring(F::at(1) + F::name), "---");
    EXPECT_EQ(read_u8(W::address + W::items_back), 0u);
    EXPECT_EQ(s.reset_step, 1u);
    EXPECT_EQ(s.reset_timer, 0.0f);
}

TEST_F(PanelTest, AQuestionKeepsTheCursorItemAndItsColour) {
    page(3, 2, {{1, 2}, {15, 0}}, 1);
    const std::uint32_t e = element_at(P::group, 1);
    // The four colour bytes of the item's text element get the values 10 to 13. The question
    // changes this element's colour while it runs, so it needs its own copy, and the different
    // values show that the order is kept.
    for (std::uint32_t b = 0; b < 4; ++b) write_u8(e + MenuTextElement::red + b, static_cast<std::uint8_t>(10 + b));
    s.question_fade = 0.5f;
    frame(0x8000);
    EXPECT_EQ(s.sub_state, 16u);
    EXPECT_EQ(s.question_kind, 1u);
    EXPECT_EQ(s.question_item, 1u);
    EXPECT_EQ(s.question_step, 0u);
    EXPECT_EQ(s.question_fade, 0.0f);
    EXPECT_EQ(s.question_colour, (std::array<std::uint8_t, 4>{10, 11, 12, 13}));
}

TEST_F(PanelTest, YesToTheOptionsResetKeepsTheAudioModeBit) {
    page(3, 2, {{16, 0}});
    s.question_kind = 0;
    // The audio mode bit lies in the same word as the options that are reset. The reset routine is
    // followed by the save and by func_80062EF4, and the bit has to be set at the end although the
    // word was reset in between.
    write_u32(result_word, progress_audio_mode | 0x4);
    const auto calls = recorded(0x8000, {"func_8008DB88", "func_800637A0", "func_8006381C", "func_80062C48", "func_80062EF4"});
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"func_800637A0", "func_80062C48", "func_80062EF4", "func_8008DB88"}));
    EXPECT_NE(read_u32(result_word) & progress_audio_mode, 0u);
    EXPECT_EQ(s.question_step, 3u);
    // The same item kind, 16, answers both questions; question_kind decides which reset is called,
    // func_800637A0 for 0 and func_8006381C for 1. The step is put back to 0 because the first
    // answer moved it to 3.
    s.question_kind = 1;
    s.question_step = 0;
    const auto levels = recorded(0x8000, {"func_800637A0", "func_8006381C", "func_80062C48", "func_80062EF4"});
    names.clear();
    for (const auto& c : levels) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"func_8006381C", "func_80062C48", "func_80062EF4"}));
    EXPECT_EQ(s.question_step, 3u);
}

TEST_F(PanelTest, TheExtrasItemLeavesWithTheirBit) {
    page(3, 2, {{26, 0}});
    // Leaving wins over the target page when the picture is named, so the name is "leave" and no
    // number. The result word was 0 before, so the comparison shows that the extras bit is the
    // only one set.
    frame(0x8000);
    EXPECT_EQ(read_u32(result_word), progress_extras);
    EXPECT_NE(s.mode & M::leaving, 0u);
    EXPECT_EQ(read_cstring(name_at), "leave");
}

TEST_F(PanelTest, AnItemToAPageBeyondTheTableStops) {
    page(3, 2, {{1, 14}});
    // EXPECT_DEATH runs the statement in a child process and matches the pattern against what it
    // wrote to stderr. The message goes to stdout, so it is redirected first; without that the
    // pattern would find nothing. What the child changes does not reach this test's memory.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            frame(0x8000);
        },
        "ovl1_func_800AB350.*no menu page");
}

TEST_F(PanelTest, AnOptionItemNamingNoOptionStops) {
    // O::count is one past the last option number, the smallest one that has to be stopped before
    // its record is read.
    page(3, 2, {{5, O::count}});
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            frame(0x100);
        },
        "ovl1_func_800AB350.*names no option");
}

// ---- the transition ----------------------------------------------------------------------

TEST_F(PanelTest, ATransitionToTheTitlePageNamesItsPicture) {
    // The title page has a picture of its own and does not use up a number: background stays 5,
    // and page 3 then gets "bg6". The third run has target 0 as well, but with the leaving bit set
    // the name is "leave", so that bit is tested before the target.
    s.background = 5;
    s.target = 0;
    translated::main_menu::start_transition(rdram, &ctx, s);
    EXPECT_EQ(read_cstring(name_at), "title");
    EXPECT_EQ(s.background, 5u);
    EXPECT_EQ(s.sub_state, 1u);
    s.target = 3;
    translated::main_menu::start_transition(rdram, &ctx, s);
    EXPECT_EQ(read_cstring(name_at), "bg6");
    s.mode = M::leaving;
    s.target = 0;
    translated::main_menu::start_transition(rdram, &ctx, s);
    EXPECT_EQ(read_cstring(name_at), "leave");
}

TEST_F(PanelTest, TheLeaveFadesThePanelThenTheScene) {
    s.sub_state = 3;
    // 0.75 falls to 0.25, and the next frame's -0.25 is held at 0. In that frame the scene's
    // routine runs before the panel's update, which is still told that the fade moved. The screen
    // does not end yet.
    s.visibility = 0.75f;
    translated::main_menu::run_leave(rdram, &ctx, s);
    EXPECT_EQ(s.visibility, 0.25f);
    EXPECT_FALSE(s.exit);
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    translated::main_menu::run_leave(rdram, &ctx, s);
    rec.trace(false);
    EXPECT_EQ(s.visibility, 0.0f);
    const auto calls = rec.named({"ovl1_func_800A52BC", "ovl1_func_800B2078"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "ovl1_func_800A52BC");
    EXPECT_EQ(calls[1].a[3], 1u);
    EXPECT_EQ(calls[1].stack[0], 1u);
}

TEST_F(PanelTest, TheMenuSubStateRunsTheIdleTimerOnThePageZeroOnly) {
    page(0, 0, {{1, 2}});
    // The timer goes from 1.0 to 0.5 in an idle frame and back to the planted 9.5 while a button
    // is held. From 0.25 it falls below zero, and the menu then leaves by itself with the mission
    // flag set in the result word.
    s.idle_timer = 1.0f;
    write_u32(PadButtonWords::held, 0);
    write_u32(PadButtonWords::pressed, 0);
    translated::main_menu::run_menu(rdram, &ctx, s);
    EXPECT_EQ(s.idle_timer, 0.5f);
    // Held, not pressed, buttons reset it.
    hold(0x20);
    translated::main_menu::run_menu(rdram, &ctx, s);
    EXPECT_EQ(s.idle_timer, idle_again);
    hold(0);
    s.idle_timer = 0.25f;
    translated::main_menu::run_menu(rdram, &ctx, s);
    EXPECT_NE(s.mode & M::leaving, 0u);
    EXPECT_EQ(read_u32(result_word), progress_menu_mission);
    EXPECT_EQ(s.sub_state, 1u);
    EXPECT_EQ(read_cstring(name_at), "leave");
    // Elsewhere the timer is left alone.
    page(3, 2, {{1, 2}});
    s.idle_timer = 0.25f;
    s.sub_state = 0;
    translated::main_menu::run_menu(rdram, &ctx, s);
    EXPECT_EQ(s.idle_timer, 0.25f);
}

TEST_F(PanelTest, TheTimedStayRunsOutToTheFirstTextSetAndBack) {
    s.mode = 11;
    page(9, 11, {{1, 2}});
    write_u8(text_language, 3);
    // The stay falls from 0.75 to 0.25 in the first frame and to -0.25 in the second, where it
    // runs out. The language byte starts at 3, so reading 0 shows that the first text set was
    // picked, and the transition goes to the back target, 11.
    s.stay_timer = 0.75f;
    write_u32(PadButtonWords::pressed, M::b_button);
    translated::main_menu::run_menu(rdram, &ctx, s);
    EXPECT_EQ(s.sub_state, 0u);  // B never leaves this page
    EXPECT_EQ(read_u8(text_language), 3u);
    translated::main_menu::run_menu(rdram, &ctx, s);
    EXPECT_EQ(read_u8(text_language), 0u);
    EXPECT_EQ(s.sub_state, 1u);
    EXPECT_EQ(s.target, 11u);
    EXPECT_EQ(read_cstring(name_at), "leave");
}

// With the heap refusing the request, the queueing routine posts nothing
// and says so once: what the transition hands it is seen all the same.
TEST_F(PanelTest, ANewBackgroundIsNumberedOnFromTheRandomNumberAndQueued) {
    exhaust_heap();
    write_u8(M::keep_background, 0);
    write_u32(M::incoming, 0x806C0000u);
    for (std::uint32_t seed : {3u, 0x5555u, 0x89ABCDEFu}) {
        SCOPED_TRACE(seed);
        write_u32(random_seed, seed);
        set_args({});
        call_game(func_80003B60);
        // The new number is the old one plus 1 to 4, taken modulo 7, so the same background cannot
        // come twice in a row. From 5, a draw of 0 gives 6 and "bg7", and a draw of 3 gives 9 % 7
        // = 2 and "bg3".
        const std::uint32_t r = v0() & 3;
        write_u32(random_seed, seed);
        s.background = 5;
        s.target = 2;
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::start_transition(rdram, &ctx, s);
        rec.trace(false);
        EXPECT_EQ(s.background, (5 + r + 1) % 7);
        EXPECT_EQ(read_cstring(name_at), "bg" + std::to_string((5 + r + 1) % 7 + 1));
        const auto queued = rec.named({"ovl1_func_800A5078"});
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].a[0], 0x806C0000u);
        EXPECT_EQ(queued[0].a[1], name_at);
    }
}

// ---- the transition's sub-states over a real wipe --------------------------------------------

constexpr std::uint32_t shown_at = 0x806B0000u, incoming_at = 0x806C0000u;
// Each picture's sprite record and its two sets of texels lie at these offsets from its
// descriptor. A picture has 4 x 2 texels of 16 bits, 16 bytes a set, so the sets are far from
// overlapping.
constexpr std::uint32_t image_record = 0x100, image_texels = 0x1000, second_texels = 0x2000;
constexpr std::uint32_t picture_width = 4, picture_height = 2;

// The wipe is made by the game's own routine, not planted, so its edge mesh and columns are the
// ones the transition works on. The fixture starts in sub-state 1 with the panel at 0.75, two
// frames before the wipe can begin.
class TransitionTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        using translated::testing::float_datum;
        using E = WipeEdgeMesh;
        // At a speed of 2 and a step of 0.5 the wipe covers one column a frame, so a picture 4
        // wide needs about four frames.
        translated::testing::plant(rdram, {float_datum(PictureWipe::speed, 2.0f, "two columns a unit of step"),
                                           float_datum(E::right_scale, 0.5f, "distinct"), float_datum(E::right_offset, 0.25f, "distinct"),
                                           float_datum(E::left_scale, 0.375f, "distinct"), float_datum(E::row_height, 1.0f, "a row"),
                                           float_datum(E::coordinate_scale, 4096.0f, "a cell"),
                                           float_datum(E::threshold, 2147483648.0f, "2^31"),
                                           float_datum(E::alpha_scale, 255.0f, "full")});
        picture(shown_at);
        picture(incoming_at);
        write_u32(M::background, shown_at);
        write_u32(M::incoming, incoming_at);
        set_args({});
        call_game(ovl1_func_800BBB3C);
        // The address is kept sign-extended, as a 32-bit value sits in a 64-bit MIPS register;
        // tests cast it back to 32 bits before they compare it with an argument. The wipe stays
        // allocated, so the heap's use is taken as the new normal right after.
        s.wipe = mips::sx32(v0());
        ASSERT_NE(v0(), 0u);
        keep_heap_use();
        s.visibility = 0.75f;
        s.sub_state = 1;
    }
    void picture(std::uint32_t at) {
        using D = PictureDescriptor;
        using W = PictureWipe;
        write_u32(at + D::sprite, at + image_record);
        write_u32(at + D::texture_ids, at + second_texels);
        write_u16(at + image_record + W::image_width, picture_width);
        write_u16(at + image_record + W::image_height, picture_height);
        write_u32(at + image_record + W::image_texels, at + image_texels);
        for (std::uint32_t i = 0; i < picture_width * picture_height; ++i) {
            // The texels start from the upper half of the picture's address, 0x806B for the shown
            // one and 0x806C for the incoming one. The two pictures therefore differ by one at the
            // same place, while the second set is the same in both.
            write_u16(at + image_texels + 2 * i, static_cast<std::uint16_t>(at >> 16) + i);
            write_u16(at + second_texels + 2 * i, static_cast<std::uint16_t>(0x100 + i));
        }
    }
    // Frames of the transition's sub-states until the sub-state leaves 1 and
    // 2 or the screen is to end: the sub-states seen, one a frame.
    std::vector<std::uint32_t> run_transition(std::uint32_t most = 20) {
        std::vector<std::uint32_t> seen;
        for (std::uint32_t f = 0; f < most && (s.sub_state == 1 || s.sub_state == 2) && !s.exit; ++f) {
            seen.push_back(s.sub_state);
            if (s.sub_state == 1) {
                translated::main_menu::run_transition_out(rdram, &ctx, s);
            } else {
                translated::main_menu::run_wipe(rdram, &ctx, s);
            }
        }
        return seen;
    }
};

TEST_F(TransitionTest, ThePanelFadesOutTheWipeRunsAndTheTargetPageIsBuilt) {
    s.target = 2;
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    const auto seen = run_transition();
    rec.trace(false);
    // 0.75 -> 0.25 -> 0 (the wipe starts), then the page at once: with
    // the background kept the wipe is not waited for.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 1, 2}));
    EXPECT_EQ(s.sub_state, 0u);
    EXPECT_EQ(s.visibility, 0.0f);
    EXPECT_FALSE(s.exit);
    EXPECT_EQ(read_u8(panel + P::page), 2u);
    // The byte holds for one transition only. Clearing it as the page is built means that the next
    // transition takes a new picture unless something sets it again.
    EXPECT_EQ(read_u8(M::keep_background), 0u);  // cleared after the wipe
    const auto wipes = rec.named({"ovl1_func_800BBB74"});
    ASSERT_EQ(wipes.size(), 1u);
    EXPECT_EQ(wipes[0].a[0], static_cast<std::uint32_t>(s.wipe));
    EXPECT_EQ(wipes[0].a[2], shown_at);
    EXPECT_EQ(wipes[0].a[3], incoming_at);
    const auto built = rec.named({"ovl1_func_800BBA04", "ovl1_func_800B0D04"});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].name, "ovl1_func_800BBA04");
    EXPECT_EQ(built[1].a[0], 2u);
    EXPECT_TRUE(rec.named({"ovl1_func_800A512C", "func_8007DF44"}).empty());  // no picture awaited, the music left alone
}

TEST_F(TransitionTest, TheWipesEdgeIsPlacedAnewAndPutAtTheHeadOfTheViewsChain) {
    const std::uint32_t edge = read_u32(static_cast<std::uint32_t>(s.wipe) + PictureWipe::edge_mesh);
    const std::uint32_t node = edge + WipeEdgeMesh::node, matrix = node + ModelNode::matrix;
    // Each cell of the matrix gets the same wrong value, so a cell that the routine does not write
    // shows up as 3.0, whether it belongs to the diagonal, the rest of the rotation or the
    // translation.
    for (int i = 0; i < mtx43::size; i += 4) write_float(matrix + i, 3.0f);  // last frame's, not kept
    constexpr std::uint32_t old_head = 0x806F0000u;
    // The chain has one node before the call. Afterwards the root points to the edge, the edge's
    // next to the old head and the old head's previous back to the edge. All three links and the
    // edge's own empty previous are checked, since the chain is walked by them.
    write_u32(FrontendScene::view + view_record::root, old_head);
    write_u32(old_head + ModelNode::previous, 0);
    translated::main_menu::push_wipe_edge(rdram, &ctx, s);
    EXPECT_EQ(read_u32(FrontendScene::view + view_record::root), node);
    EXPECT_EQ(read_u32(node + ModelNode::next), old_head);
    EXPECT_EQ(read_u32(node + ModelNode::previous), 0u);
    EXPECT_EQ(read_u32(old_head + ModelNode::previous), node);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(read_float(matrix + mtx43::rotation(i, j)), i == j ? M::edge_scale[i] : 0.0f) << i << ", " << j;
        EXPECT_EQ(read_float(matrix + mtx43::translation(i)), M::edge_place[i]) << i;
    }
}

struct PageCase {
    std::uint32_t page, sub_state;
};

class TransitionPages : public TransitionTest, public ::testing::WithParamInterface<PageCase> {};

// Runs a whole transition to each page. Pages 4, 7 and 8 continue in sub-states of their own, 15,
// 13 and 5; the other pages in the list return to the menu's sub-state 0.
TEST_P(TransitionPages, EachTargetPageHasItsSubState) {
    s.target = GetParam().page;
    write_u32(M::ranking_speed, 0);
    write_float(M::ranking_visibility, 0.5f);
    s.marker_position = s.marker_speed = s.marker_visibility = 0.5f;
    // The gallery, wheel and ranking state starts away from the values checked below, so those
    // checks pass only if building the page resets it. Left as it was, it would carry over from
    // the last visit to the page.
    s.gallery_step = 4;
    s.gallery_back = true;
    s.wheel_timer = 2.0f;
    s.code_letters = 2;
    run_transition();
    EXPECT_EQ(s.sub_state, GetParam().sub_state);
    EXPECT_EQ(read_u8(panel + P::page), GetParam().page);
    switch (GetParam().page) {
    case 0: EXPECT_EQ(s.idle_timer, idle_after_wipe); break;
    case 4:
        EXPECT_EQ(s.ranking, mips::addr(RankingView::address));
        EXPECT_EQ(read_float(M::ranking_speed), 1.0f);
        EXPECT_EQ(read_float(M::ranking_visibility), 0.0f);
        break;
    case 5: EXPECT_EQ(s.marker_position + s.marker_speed + s.marker_visibility, 0.0f); break;
    case 7:
        EXPECT_EQ(read_float(wheel_at + CharacterWheel::height), 0.14f);
        EXPECT_EQ(read_float(wheel_at + CharacterWheel::tilt), -2.7f);
        EXPECT_EQ(s.wheel_timer, 0.0f);
        EXPECT_EQ(s.code_letters, 0u);
        break;
    case 8:
        EXPECT_FALSE(s.gallery_back);
        EXPECT_EQ(s.gallery_step, 0u);
        break;
    default: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, TransitionPages,
                         ::testing::Values(PageCase{0, 0}, PageCase{2, 0}, PageCase{3, 0}, PageCase{4, 15}, PageCase{6, 0},
                                           PageCase{7, 13}, PageCase{8, 5}, PageCase{9, 0}, PageCase{10, 0}));

TEST_F(TransitionTest, WithANewPictureThePageWaitsForTheWipesEnd) {
    write_u8(M::keep_background, 0);
    s.target = 3;
    s.visibility = 0.0f;
    // The wipe is started by hand and sub-state 2 entered directly, so neither the panel's fade
    // nor a queued picture plays a part. With the keep byte clear, sub-state 2 must stay until the
    // wipe is over before it builds the page.
    set_args({static_cast<std::uint32_t>(s.wipe), 0, shown_at, incoming_at});
    call_game(ovl1_func_800BBB74);
    s.sub_state = 2;
    const auto seen = run_transition();
    // One column a frame over four columns.
    EXPECT_GE(seen.size(), 4u);
    EXPECT_EQ(seen, std::vector<std::uint32_t>(seen.size(), 2u));
    EXPECT_EQ(s.sub_state, 0u);
    EXPECT_EQ(read_u8(panel + P::page), 3u);
}

// A picture that could not be queued gets no reply: the transition goes on
// with the incoming picture as it is instead of waiting for ever.
TEST_F(TransitionTest, APictureTheHeapCouldNotQueueIsNotWaitedFor) {
    write_u8(M::keep_background, 0);
    // The requester's own queue, where a reply would come: never started, it only holds messages.
    set_args({8, 0x800, 10, 0x80000400u});
    call_game(func_80007358);
    write_u32(main_job_id, v0());
    // The queue above takes its memory before the heap is used up; the other way round there would
    // be no queue to wait on. The transition's request is then the one that fails, and more than
    // the usual number of frames is allowed, so a slow end is told from a wait without end.
    exhaust_heap();
    s.target = 3;
    translated::main_menu::start_transition(rdram, &ctx, s);
    ASSERT_EQ(s.sub_state, 1u);
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    const auto seen = run_transition(40);
    rec.trace(false);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(s.sub_state, 0u) << "still in sub-state " << s.sub_state << " after " << seen.size() << " frames";
    EXPECT_EQ(read_u8(panel + P::page), 3u);
    EXPECT_TRUE(rec.named({"ovl1_func_800A512C"}).empty()) << "no reply polled for";
    EXPECT_EQ(rec.named({"ovl1_func_800BBB74"}).size(), 1u) << "the wipe runs as with a picture";
}

TEST_F(TransitionTest, WhileLeavingTheWipeEndsTheScreenWithTheMusicFaded) {
    s.mode = M::leaving;
    s.target = 3;
    write_u32(M::music, 0);
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    // While leaving, the wipe's start fades the music and sets exit, and run_transition stops on
    // that. No page is built, so func_800B0D04 is not called, and the keep byte, which is cleared
    // when a page is built, is still 1.
    run_transition();
    rec.trace(false);
    EXPECT_TRUE(s.exit);
    EXPECT_EQ(read_u8(panel + P::page), 3u);  // no page built
    EXPECT_EQ(read_u8(M::keep_background), 1u);
    const auto music = rec.named({"func_8007DF44"});
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].a[0], 0u);
    EXPECT_EQ(music[0].a[1], M::wipe_fade);
    EXPECT_EQ(music[0].a[3], 1u);
    EXPECT_TRUE(rec.named({"ovl1_func_800B0D04"}).empty());
}

// ---- the title page's pictures and the marker map's fade ------------------------------------

constexpr std::uint32_t title_at = 0x806D0000u, insignia_at = 0x806D0100u;

// Adds the pictures and numbers for the routines that draw one part of the screen. Both sprites
// lie 0x40 after their descriptor, which is where the tests look for colour, alpha and draw flags.
class ScreenPieces : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(M::title_alpha, 200.0f, "distinct"),
                                           float_datum(M::title_shadow_alpha, 100.0f, "distinct"),
                                           float_datum(M::insignia_alpha, 60.0f, "distinct"),
                                           float_datum(M::marker_half, 0.5f, "half"),
                                           float_datum(M::marker_shown_above, 0.3f, "distinct"),
                                           float_datum(ModelPieceData::first_visible, 10.0f, "the pieces never placed"),
                                           float_datum(MarkerMap::shown_from, 10.0f, "the markers never placed")});
        for (std::uint32_t at : {title_at, insignia_at}) write_u32(at + PictureDescriptor::sprite, at + 0x40);
        write_u32(HeaderPictures::title, title_at);
        write_u32(HeaderPictures::insignia, insignia_at);
        write_u32(FrontendScene::list, list_at);
        s.marker_map = mips::addr(0x806E0000u);
    }
    // Takes one of the menu's routines by pointer and runs it for one frame under the recorder.
    // The routines that draw or step the screen share this signature, so the derived fixtures use
    // it for their own step functions.
    std::vector<RecordedCall> pieces(void (*piece)(std::uint8_t*, RegisterContext*, MenuScreen&),
                                     std::initializer_list<std::string_view> names) {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        piece(rdram, &ctx, s);
        rec.trace(false);
        return rec.named(names);
    }
};

TEST_F(ScreenPieces, TheTitlePicturesFollowThePanelAndShowOnPageZeroOnly) {
    for (std::uint32_t p : {0u, 3u}) {
        SCOPED_TRACE(p);
        page(p, 0, {{1, 2}});
        s.visibility = 0.5f;
        const auto calls = pieces(translated::main_menu::show_title_page, {"func_800590CC", "ovl1_func_800AECC8"});
        // Each alpha is its own planted number times the visibility of 0.5: 200, 100 and 60 give
        // 100, 50 and 30. They are written on page 3 as well, where the pictures are hidden, so
        // only the last argument of the show call depends on the page.
        EXPECT_EQ(read_u8(title_at + 0x40 + PictureSprite::alpha), 100u);
        EXPECT_EQ(read_u8(HeaderPictures::title_shadow + PictureSprite::alpha), 50u);
        EXPECT_EQ(read_u8(insignia_at + 0x40 + PictureSprite::alpha), 30u);
        ASSERT_EQ(calls.size(), 4u);
        const std::uint32_t shown[] = {title_at + 0x40, HeaderPictures::title_shadow, insignia_at + 0x40};
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(calls[i].a[0], list_at);
            EXPECT_EQ(calls[i].a[1], shown[i]);
            EXPECT_EQ(calls[i].a[2], p == 0 ? 1u : 0u);
        }
        EXPECT_EQ(calls[3].name, "ovl1_func_800AECC8");
        EXPECT_EQ(calls[3].a[1], std::bit_cast<std::uint32_t>(0.5f));
    }
}

TEST_F(ScreenPieces, WhileLeavingTheTitlePicturesStopUnlessTheIdleTimeRanOut) {
    page(0, 0, {{1, 2}});
    s.mode = M::leaving;
    // The sign of the idle timer tells the two ways of leaving apart. Only a value below zero
    // means that the time ran out, and the pictures then go on; exactly 0 counts as leaving by
    // choice and draws nothing.
    s.idle_timer = 0.0f;
    EXPECT_TRUE(pieces(translated::main_menu::show_title_page, {"func_800590CC", "ovl1_func_800AECC8"}).empty());
    s.idle_timer = -0.25f;
    EXPECT_EQ(pieces(translated::main_menu::show_title_page, {"func_800590CC", "ovl1_func_800AECC8"}).size(), 4u);
}

TEST_F(ScreenPieces, TheMarkerMapFadesInOnItsPageAndOutAfterIt) {
    s.sub_state = 4;
    s.marker_position = 0.75f;  // past the half: 1 - 0.75
    auto calls = pieces(translated::main_menu::fade_marker_map, {"ovl1_func_800B05A8", "ovl1_func_800B42F4", "func_800779E4"});
    EXPECT_EQ(s.marker_visibility, 0.5f);
    ASSERT_EQ(calls.size(), 3u);  // the label's opacity comes from the marker routine
    EXPECT_EQ(calls[0].name, "ovl1_func_800B05A8");
    EXPECT_EQ(calls[0].a[1], std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(calls[0].a[3], std::bit_cast<std::uint32_t>(0.75f));
    EXPECT_EQ(calls[1].name, "ovl1_func_800B42F4");
    // The position 0.75 counts as 0.25 once mirrored about the half. The label's opacity is 1 - 2
    // * 0.25 = 0.5, times the visibility of 0.5, so 0.25 is passed on; at the half itself it would
    // be 0.
    EXPECT_EQ(calls[1].a[2], std::bit_cast<std::uint32_t>((1.0f - 2.0f * 0.25f) * 0.5f));
    pieces(translated::main_menu::fade_marker_map, {});
    pieces(translated::main_menu::fade_marker_map, {});
    EXPECT_EQ(s.marker_visibility, 1.0f);
    // The page left: it falls by the step and is not drawn at or below the threshold.
    s.sub_state = 0;
    s.step = 0.35f;
    calls = pieces(translated::main_menu::fade_marker_map, {"ovl1_func_800B05A8", "ovl1_func_800B42F4", "func_800779E4"});
    EXPECT_EQ(s.marker_visibility, 0.65f);
    EXPECT_EQ(calls.front().name, "ovl1_func_800B05A8");
    s.step = 0.35f;
    calls = pieces(translated::main_menu::fade_marker_map, {"ovl1_func_800B05A8", "ovl1_func_800B42F4", "func_800779E4"});
    // 0.65 - 0.35 is 0.3 only up to rounding, so the comparison allows a few units in the last
    // place. The value is no longer above the threshold of 0.3: the map is not drawn and the
    // label's opacity is set to 0 instead. The next frame would go below zero and is held at 0.
    EXPECT_FLOAT_EQ(s.marker_visibility, 0.3f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "func_800779E4");
    EXPECT_EQ(calls[0].a[0], MarkerMap::label_group);
    EXPECT_EQ(calls[0].a[1], 0u);
    EXPECT_EQ(calls[0].a[2], 0u);
    pieces(translated::main_menu::fade_marker_map, {});
    EXPECT_EQ(s.marker_visibility, 0.0f);
}

TEST_F(ScreenPieces, TheBackgroundColourFadesInUntilFullThenIsLeftAlone) {
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(M::fade_rate, 0.5f, "two frames of 0.5"), float_datum(M::red, 200.0f, "distinct"),
                                       float_datum(M::green, 100.0f, "distinct"), float_datum(M::blue, 50.0f, "distinct")});
    const std::uint32_t sprite = title_at + 0x40;
    write_u32(M::background, title_at);
    write_u32(sprite + PictureSprite::draw_flags, 0x100);
    s.step = 0.5f;
    translated::main_menu::fade_background_in(rdram, &ctx, s);
    // A step of 0.5 at a rate of 0.5 adds 0.25. The colours are a quarter of 200, 100 and 50, and
    // the 12.5 is cut to 12. The flag 0x2 is added to the 0x100 already there, and the alpha is
    // full from the first frame, so only the colour fades.
    EXPECT_EQ(s.background_fade, 0.25f);
    EXPECT_EQ(read_u32(sprite + PictureSprite::draw_flags), 0x102u);
    EXPECT_EQ(read_u8(sprite + PictureSprite::red), 50u);
    EXPECT_EQ(read_u8(sprite + PictureSprite::green), 25u);
    EXPECT_EQ(read_u8(sprite + PictureSprite::blue), 12u);
    EXPECT_EQ(read_u8(sprite + PictureSprite::alpha), 255u);
    s.step = 4.0f;  // past one: held at one
    translated::main_menu::fade_background_in(rdram, &ctx, s);
    EXPECT_EQ(s.background_fade, 1.0f);
    EXPECT_EQ(read_u8(sprite + PictureSprite::red), 200u);
    EXPECT_EQ(read_u8(sprite + PictureSprite::green), 100u);
    EXPECT_EQ(read_u8(sprite + PictureSprite::blue), 50u);
    // Once full, the picture's colour is the page's to change.
    write_u8(sprite + PictureSprite::red, 7);
    translated::main_menu::fade_background_in(rdram, &ctx, s);
    EXPECT_EQ(read_u8(sprite + PictureSprite::red), 7u);
}

TEST_F(ScreenPieces, TheSlotTextsFollowTheShownSlotPictureAndClearOnceAfter) {
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(M::slot_alpha_divisor, 255.0f, "an alpha byte to 0..1"),
                                       float_datum(MainMenuImageData::slot_text_alpha, 200.0f, "distinct"),
                                       float_datum(MainMenuImageData::slot_text_threshold, 2147483648.0f, "2^31")});
    const std::uint32_t sprite = title_at + 0x40;
    write_u32(F::at(1) + F::widget, title_at);
    write_u8(sprite + PictureSprite::alpha, 102);
    write_float(ProfileCarousel::eased, 0.5f);
    set_args({list_at, sprite, 20});
    // The sprite has to be in the list before it can be shown; the second call shows it. The texts
    // follow this shown state, not the slot's number or the page.
    call_game(func_80058CC0);
    set_args({list_at, sprite, 1});
    call_game(func_800590CC);
    // Each call of this runs the routine for one frame and returns the alphas it set, so the
    // number of calls below matters. After the picture is hidden the first frame sets the three
    // texts to 0, and the second sets nothing because slot_info_shown is already false.
    const auto alphas = [&] {
        const auto calls = pieces(translated::main_menu::show_slot_texts, {"func_800779E4"});
        std::vector<std::uint32_t> out;
        for (const auto& c : calls) {
            EXPECT_EQ(c.a[0], 8u);
            out.push_back(c.a[2]);
        }
        return out;
    };
    // 102 / 255 is 0.4, times 0.5 is 0.2, times 200 is about 40. The menu's own conversion is used
    // for the expected byte, since a result just under 40 would be cut to 39.
    const std::uint32_t a = translated::main_menu::colour_byte(200.0f * (0.5f * (102.0f / 255.0f)));
    EXPECT_EQ(alphas(), (std::vector<std::uint32_t>{a, a, a}));
    EXPECT_TRUE(s.slot_info_shown);
    set_args({list_at, sprite, 0});
    call_game(func_800590CC);
    EXPECT_EQ(alphas(), (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_FALSE(s.slot_info_shown);
    EXPECT_TRUE(alphas().empty());
}

TEST_F(ScreenPieces, TheLeaveItemFadesTheSceneAndTheMusicThenEndsTheScreen) {
    // The leave item works only while no fade is running, so the word is cleared first. The
    // scene's fade is started before the music's, both in the frame of the press, and sub-state 3
    // then carries the leave on.
    write_u32(FadeOverlay::active, 0);
    write_u32(FadeOverlay::descriptor, title_at);
    write_u32(FrontendScene::second_list, list_at);
    write_u32(M::music, 0);
    page(0, 0, {{2, 0}});
    const auto calls = recorded(0x8000, {"ovl1_func_800A519C", "func_8007DF44"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "ovl1_func_800A519C");
    EXPECT_EQ(calls[0].a[0], list_at);
    EXPECT_EQ(calls[0].a[1], FrontendScene::view);
    EXPECT_EQ(calls[0].a[2], std::bit_cast<std::uint32_t>(16.0f));
    EXPECT_EQ(calls[1].a[0], 0u);
    EXPECT_EQ(calls[1].a[1], M::leave_fade);
    EXPECT_EQ(calls[1].a[3], 1u);
    EXPECT_EQ(s.sub_state, 3u);
    std::uint32_t frames = 0;
    while (!s.exit && frames < 40) {
        translated::main_menu::run_leave(rdram, &ctx, s);
        ++frames;
    }
    EXPECT_TRUE(s.exit);
    EXPECT_GT(frames, 2u);  // the panel first, then the scene's fade held opaque
    EXPECT_EQ(s.visibility, 0.0f);
}

TEST_F(ScreenPieces, TheLeaveItemWaitsWhileAFadeRuns) {
    write_u32(FadeOverlay::active, title_at);
    // The press is dropped and not remembered: with a fade running there is no call and no change
    // of sub-state, and the item has to be chosen again once the fade is over.
    page(0, 0, {{2, 0}});
    EXPECT_TRUE(recorded(0x8000, {"ovl1_func_800A519C", "func_8007DF44"}).empty());
    EXPECT_EQ(s.sub_state, 0u);
}

TEST_F(PanelTest, ASlotWithAProfileIsChosen) {
    page(1, 1, {{3, 0}});
    // The profile word makes the difference between choosing the slot and entering a name, as the
    // item kind is 3 in both. The slot number, 1, goes to func_800625AC after the sound, and
    // sub-state 10 then runs on a timer of 0.875.
    write_u32(F::at(1) + F::profile, SaveSlotRecord::at(1));
    const auto calls = recorded(0x8000, {"func_8008DB88", "func_800625AC"});
    EXPECT_EQ(sounds(calls), (Sounds{{M::choose_sound, M::done_volume}}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, "func_800625AC");
    EXPECT_EQ(calls[1].a[0], 1u);
    EXPECT_EQ(s.sub_state, 10u);
    EXPECT_TRUE(s.profile_chosen);
    EXPECT_EQ(s.slot_fade, 1u);
    EXPECT_EQ(s.leave_timer, leave_time);
}

TEST_F(PanelTest, ALevelItemNamesItsLevel) {
    for (std::uint32_t kind : {21u, 22u, 23u}) {
        // Kinds 21 to 23 stand for levels 0 to 2. The sub-state is put back to 0 in each round
        // because the last press moved it to 17, and the step starts at 5 so that its reset shows.
        page(3, 2, {{kind, 0}});
        s.sub_state = 0;
        s.level_step = 5;
        frame(0x8000);
        EXPECT_EQ(s.sub_state, 17u);
        EXPECT_EQ(s.level_index, kind - 21);
        EXPECT_EQ(s.level_step, 0u);
    }
}

// ---- the marker map page -------------------------------------------------------------------

class MarkerPageTest : public ScreenPieces {
protected:
    static constexpr std::uint32_t layout = GameProgress::address + GameProgress::pad_layout;
    void SetUp() override {
        ScreenPieces::SetUp();
        using translated::testing::float_datum;
        // The label's turn point out of reach: these runs never lay the label out.
        translated::testing::plant(rdram, {float_datum(M::label_turn, 2.0f, "never passed"),
                                           float_datum(M::left_start, 0.875f, "distinct"),
                                           float_datum(M::left_speed, -0.25f, "backwards"),
                                           float_datum(M::right_speed, 0.25f, "forwards")});
        page(M::marker_page, 0, {{1, 2}});
        s.sub_state = 4;
        write_u8(layout, 0);
    }
    Sounds step(std::uint32_t pressed) {
        write_u32(PadButtonWords::pressed, pressed);
        return sounds(pieces(translated::main_menu::run_marker_page, {"func_8008DB88"}));
    }
};

TEST_F(MarkerPageTest, RightCyclesTheLayoutsAndPressesDuringATurnAreIgnored) {
    const Sounds turn = {{M::turn_sound, M::turn_volume}};
    for (std::uint32_t expected : {1u, 2u, 3u, 0u}) {
        // The mask keeps the button's bit and drops the stick's, so the press comes from one
        // source. Each press moves the layout on by one and wraps from 3 to 0, and the layout
        // changes at the start of the turn, not at its end.
        EXPECT_EQ(step(M::right & 0xFFFF), turn);
        EXPECT_EQ(read_u8(layout), expected);
        EXPECT_EQ(s.marker_speed, 0.25f);
        // At 0.5 a frame the turn takes eight frames; presses meanwhile do nothing.
        for (int f = 1; f < 8; ++f) {
            EXPECT_TRUE(step(f % 2 == 0 ? M::right & 0xFFFF : 0x800000).empty()) << f;
            // A speed of 0.25 times the step of 0.5 is 0.125 a frame. The press itself does not
            // move the map, so frame f finds it at 0.125 * f; after 0.875 the eighth frame reaches
            // the end, and position and speed go back to 0, which allows the next press.
            EXPECT_EQ(s.marker_position, 0.125f * static_cast<float>(f));
        }
        EXPECT_EQ(read_u8(layout), expected);
        EXPECT_TRUE(step(0).empty());
        EXPECT_EQ(s.marker_speed, 0.0f);
        EXPECT_EQ(s.marker_position, 0.0f);
    }
}

TEST_F(MarkerPageTest, LeftFromTheFirstLayoutGoesToTheLastAndTurnsBackwards) {
    using translated::testing::float_datum;
    // A turn backwards runs from 0.875 down, so the turn point has to lie below the whole run to
    // stay out of reach; the 2.0 from SetUp would lie above it.
    translated::testing::plant(rdram, {float_datum(M::label_turn, -1.0f, "never passed backwards")});
    s.label_shown = true;
    EXPECT_EQ(step(0x800000), (Sounds{{M::turn_sound, M::turn_volume}})) << "the stick's left";
    EXPECT_EQ(read_u8(layout), 3u);
    EXPECT_FALSE(s.label_shown);
    EXPECT_EQ(s.marker_position, 0.875f);
    EXPECT_EQ(s.marker_speed, -0.25f);
    // -0.25 times 0.5 takes 0.125 off, so 0.875 becomes 0.75. The layout has already gone from 0
    // to 3 in the frame of the press, without passing through a negative number.
    step(0);
    EXPECT_EQ(s.marker_position, 0.75f);
}

// ---- the picture gallery ------------------------------------------------------------------

class GalleryTest : public ScreenPieces {
protected:
    void SetUp() override {
        ScreenPieces::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(M::gallery_in_alpha, 240.0f, "distinct"),
                                           float_datum(M::gallery_out_alpha, 200.0f, "distinct")});
        // The words' box in group 8, with a text to reveal.
        set_stack_arg(0, 0);
        set_stack_arg(1, 0x90);
        set_stack_arg(2, std::bit_cast<std::uint32_t>(1.0f));
        // The words' box comes from the game heap and has to exist before its text is set. The
        // heap's use is taken after both calls, as the box outlives the test body.
        box = call_v0(func_800789EC, {8, 1, 0, 0});
        ASSERT_NE(box, 0u);
        write_u32(FrontendScene::text_field, box);
        write_cstring(texts_at + 0x200, "WORDS");
        call_v0(func_80078C4C, {box, texts_at + 0x200, 8});
        keep_heap_use();
        write_u32(M::gallery_widget, title_at);
        for (std::uint32_t b = 0; b < DropShadowRecord::size; ++b) write_u8(title_at + PictureDescriptor::shadow + b, 0);
        write_u32(FrontendScene::cleared_word, 0);
        page(M::gallery_page, 2, {{7, 0}, {6, 0}, {8, 0}}, 1);
        write_u8(GalleryEntry::shown, 2);
        write_u8(M::keep_background, 0);
        // Sub-state 5 at step 3 is where the gallery waits for a button. The shown entry is 2 and
        // the cursor is on the item of kind 6, the back item, so A and B can be compared.
        s.sub_state = 5;
        s.gallery_step = 3;
    }
    Sounds step(std::uint32_t pressed) {
        write_u32(PadButtonWords::pressed, pressed);
        return sounds(pieces(translated::main_menu::run_gallery, {"func_8008DB88"}));
    }
    std::uint32_t box = 0;
};

TEST_F(GalleryTest, BActsAsTheBackItem) {
    write_u8(M::keep_background, 1);  // no picture job here: the transition keeps the background
    // The press only marks the way back and starts the fade at step 4. The transition to the
    // page's back target follows some frames later, so the loop runs until the sub-state changes,
    // with a limit in case it does not.
    EXPECT_EQ(step(M::b_button), (Sounds{{M::back_sound, M::plain_volume}}));
    EXPECT_TRUE(s.gallery_back);
    EXPECT_EQ(s.gallery_step, 4u);
    EXPECT_EQ(read_u32(title_at + 0x40 + PictureSprite::draw_flags) & 0x3, 0x3u);
    int frames = 0;
    while (s.sub_state == 5 && frames < 60) {
        step(0);
        ++frames;
    }
    EXPECT_EQ(s.sub_state, 1u);
    EXPECT_EQ(s.target, 2u) << "the page's back target";
    EXPECT_EQ(read_u8(GalleryEntry::shown), 2u);
}

TEST_F(GalleryTest, TheNextPictureTurnsTheEntryAndKeepsTheBackground) {
    // The key remembered from an earlier frame is acted on here without a button, and is cleared
    // so that it works once. The entry goes from 2 to 3, and the keep bytes make the page that
    // follows leave the background alone.
    s.gallery_key = M::next_key;
    EXPECT_EQ(step(0), (Sounds{{M::choose_sound, M::page_volume}}));
    EXPECT_EQ(read_u8(GalleryEntry::shown), 3u);
    EXPECT_EQ(read_u8(M::keep_background), 1u);
    EXPECT_EQ(read_u8(M::keep_second), 1u);
    EXPECT_EQ(read_u8(MenuPageData::gallery_cursor), 2u);
    EXPECT_EQ(s.gallery_step, 4u);
    EXPECT_EQ(s.gallery_key, 0u);
    step(0);
    // The picture fades by the step of 0.5, so half of the planted 200 is left after one frame.
    EXPECT_EQ(read_u8(title_at + 0x40 + PictureSprite::alpha), 100u) << "half faded out";
}

TEST_F(GalleryTest, ThePageStaysWhileTheWordsHaveNotEnded) {
    write_u8(M::keep_background, 1);
    s.gallery_step = 4;
    // The fade is done after one frame, 0.75 + 0.5 held at 1, but the page also waits for the
    // words. Only after func_80079CF0 has ended them does the transition start, and its target is
    // the gallery page itself, which then shows the turned entry.
    s.gallery_fade = 0.75f;
    ASSERT_EQ(call_v0(func_80079D10, {box}), 0u) << "the words still reveal";
    for (int f = 0; f < 3; ++f) step(0);
    EXPECT_EQ(s.gallery_fade, 1.0f);
    EXPECT_EQ(s.sub_state, 5u);
    call_v0(func_80079CF0, {box});
    int frames = 0;
    while (s.sub_state == 5 && frames < 60) {
        step(0);
        ++frames;
    }
    EXPECT_EQ(s.sub_state, 1u);
    EXPECT_EQ(s.target, M::gallery_page);
}

TEST_F(GalleryTest, WithoutAKeyBIsTheOnlyButtonTakenAway) {
    write_u32(MenuPanelFrameData::tinted_picture, title_at);
    write_u32(PadButtonWords::pressed, 0x8000);
    const auto calls = pieces(translated::main_menu::run_gallery, {"func_8006EB28", "func_8008DB88"});
    ASSERT_FALSE(calls.empty());
    // The pad word is filtered for B alone, so A still reaches the panel and chooses the back
    // item. That sets the key but leaves step 3 as it is; the gallery acts on the key in a later
    // frame.
    EXPECT_EQ(calls[0].a[1], M::b_button);
    EXPECT_EQ(s.gallery_key, M::back_key) << "A on the back item";
    EXPECT_EQ(s.gallery_step, 3u);
}

// As with the transition's picture: one the heap could not queue is not
// waited for, and the entry's words and fade go on.
TEST_F(GalleryTest, APictureTheHeapCouldNotQueueIsNotWaitedFor) {
    set_args({8, 0x800, 10, 0x80000400u});
    call_game(func_80007358);
    write_u32(main_job_id, v0());
    // The incoming picture, of no tiles: there is nothing to copy from it.
    constexpr std::uint32_t incoming = 0x806E8000u;
    for (std::uint32_t b = 0; b < PictureDescriptor::size; b += 4) write_u32(incoming + b, 0);
    write_u32(M::incoming, incoming);
    exhaust_heap();
    s.gallery_step = 0;
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    // The loop ends at step 2 or after ten frames. The words are set once on the way although the
    // picture was not queued, so a refused request costs the picture but not the rest of the
    // entry.
    for (int f = 0; f < 10 && s.gallery_step < 2; ++f) translated::main_menu::run_gallery(rdram, &ctx, s);
    rec.trace(false);
    EXPECT_EQ(s.gallery_step, 2u) << "the entry's fade begins";
    EXPECT_TRUE(rec.named({"ovl1_func_800A512C"}).empty()) << "no reply polled for";
    EXPECT_EQ(rec.named({"func_80078C4C"}).size(), 1u) << "the entry's words are set";
}

TEST_F(GalleryTest, AnEntryOutsideTheTableStops) {
    s.gallery_step = 0;
    // count is 6, the first number past the table, and it appears in the message. The entry has to
    // be tested before the table is read with it.
    write_u8(GalleryEntry::shown, GalleryEntry::count);
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            translated::main_menu::run_gallery(rdram, &ctx, s);
        },
        "ovl1_func_800AB350: a gallery entry outside the table, entry 0x00000006");
}

// ---- the profile page's erase, reset and leaving; the wheel's fade out ---------------------

class ProfilePageTest : public ScreenPieces {
protected:
    static constexpr std::uint32_t slot_widget = 0x806C0000u;
    void SetUp() override {
        ScreenPieces::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(M::profile_leave_rate, 0.5f, "distinct"), float_datum(M::renew_alpha, 200.0f, "distinct"),
                    float_datum(M::reset_half, 0.5f, "half"), float_datum(M::reset_item_alpha, 120.0f, "distinct"),
                    float_datum(M::reset_cursor_scale, 100.0f, "distinct"),
                    float_datum(M::reset_cursor_divisor, 255.0f, "an alpha byte to 0..1"),
                    float_datum(M::items_back_below, 0.6f, "distinct")});
        translated::testing::plant_name(rdram, ProfileSlotData::empty_name, "empty");
        for (std::uint32_t i = 0; i < F::count; ++i) {
            // The widgets lie 0x100 apart with their sprite 0x40 further on, so the current slot,
            // 1, has its sprite at slot_widget + 0x140.
            write_u32(F::at(i) + F::widget, slot_widget + 0x100 * i);
            write_u32(slot_widget + 0x100 * i + PictureDescriptor::sprite, slot_widget + 0x100 * i + 0x40);
        }
        // Clears the step, timers and flags that the profile page's routines share through this
        // record. A test then sets only those it starts from.
        for (std::uint32_t b = 0; b < 0xC; ++b) write_u8(W::address + b, 0);
        page(1, 0, {{3, 0}, {9, 0}, {12, 0}});
    }
    std::vector<RecordedCall> step(void (*piece)(std::uint8_t*, RegisterContext*, MenuScreen&),
                                   std::initializer_list<std::string_view> names, std::uint32_t pressed = 0) {
        write_u32(PadButtonWords::pressed, pressed);
        return pieces(piece, names);
    }
    std::uint32_t slot(std::uint32_t field) const { return F::at(1) + field; }
};

TEST_F(ProfilePageTest, LeavingWithAProfileChosenTakesTheLeaveAction) {
    write_u32(FadeOverlay::active, 0);
    write_u32(FadeOverlay::descriptor, title_at);
    write_u32(FrontendScene::second_list, list_at);
    s.sub_state = 10;
    s.profile_chosen = true;
    s.slot_fade = 1;
    s.leave_timer = 0.875f;
    const auto first = step(translated::main_menu::run_profile_leave, {"ovl1_func_800BB7C8", "ovl1_func_800A519C"});
    // The rate of 0.5 times the step of 0.5 takes 0.25 off each frame: 0.875, 0.625, 0.375, 0.125,
    // and then -0.125 held at 0. The fourth frame is the one that starts the scene's and the
    // music's fade.
    EXPECT_EQ(s.leave_timer, 0.625f);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].a[1], 1u);
    EXPECT_EQ(first[0].a[3], 1u);
    EXPECT_EQ(first[0].stack[0], 0u) << "the other slots fade with the panel";
    for (int f = 0; f < 2; ++f) step(translated::main_menu::run_profile_leave, {});
    EXPECT_EQ(s.sub_state, 10u);
    const auto last = step(translated::main_menu::run_profile_leave, {"ovl1_func_800A519C", "func_8007DF44"});
    EXPECT_EQ(s.leave_timer, 0.0f);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1].a[1], M::leave_fade);
    EXPECT_EQ(s.sub_state, 3u);
}

TEST_F(ProfilePageTest, LeavingWithoutAProfileGoesBackToTheTitlePage) {
    s.sub_state = 10;
    s.profile_chosen = false;
    s.slot_fade = 0;
    // One frame empties the timer, so the first call already goes on. Without a chosen profile the
    // page's back target is changed from 1 to 0, and the transition takes its target from it, so
    // the title page's picture is named.
    s.leave_timer = 0.25f;
    page(1, 1, {{3, 0}});
    const auto calls = step(translated::main_menu::run_profile_leave, {"ovl1_func_800BB7C8"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].stack[0], 1u) << "the other slots stay";
    EXPECT_EQ(read_u8(panel + P::back_target), 0u);
    EXPECT_EQ(s.target, 0u);
    EXPECT_EQ(s.sub_state, 1u);
    EXPECT_EQ(read_cstring(name_at), "title");
}

TEST_F(ProfilePageTest, TheEraseQuestionRunsTheNavigationWhileItIsAsked) {
    s.sub_state = 11;
    // A fresh question: its first frames fade the panel out and ask.
    call_v0(ovl1_func_800B50E0, {1, 0, std::bit_cast<std::uint32_t>(0.5f), panel});
    keep_heap_use();
    const auto calls = step(translated::main_menu::run_erase_question, {"ovl1_func_800B50E0", "ovl1_func_800B2078"});
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].a[0], 0u);
    EXPECT_EQ(calls[0].a[1], 11u);
    EXPECT_EQ(calls[0].a[3], panel);
    EXPECT_EQ(calls[0].stack[0], std::bit_cast<std::uint32_t>(1.0f));
    EXPECT_EQ(s.sub_state, 11u);
    EXPECT_EQ(calls.back().name, "ovl1_func_800B2078") << "the navigation ran";
}

// The erase question's answers: while it fades it goes on without the
// panel's navigation; the first yes asks again; the second erases; anything
// else refuses; either way sub-state 9 follows.
struct EraseCase {
    const char* name;
    // phase 1 is the question fading in and phase 2 waiting for an answer; question is 0 for the
    // first time of asking and 1 for the second. Cursor 3 is the yes, and the rows with 2 and 4
    // are refusals.
    std::uint32_t phase, question, cursor, pressed;
    std::uint32_t sub_state;
    std::vector<std::uint32_t> sounds;
    bool erased;
};
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.name; }

class EraseAnswers : public ProfilePageTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseAnswers, TheAnswerBecomesTheSubState) {
    const EraseCase& c = GetParam();
    using Q = ProfileErase;
    write_u8(Q::phase, static_cast<std::uint8_t>(c.phase));
    write_u8(Q::question, static_cast<std::uint8_t>(c.question));
    write_float(Q::timer, 0.25f);
    write_u8(panel + P::cursor, static_cast<std::uint8_t>(c.cursor));
    // Whether the slot still has a profile is read from this word alone: the erase sets it to 0,
    // and the check at the end compares it with 0, so the address itself does not matter.
    write_u32(slot(F::profile), 0x80123000u);
    write_u32(save_writer_handle, 0xFFFFFFFFu);
    s.sub_state = 11;
    const auto calls = step(translated::main_menu::run_erase_question, {"func_8008DB88", "ovl1_func_800B2078"}, c.pressed);
    EXPECT_EQ(s.sub_state, c.sub_state);
    std::vector<std::uint32_t> heard;
    for (const RecordedCall& r : calls)
        if (r.name == "func_8008DB88") heard.push_back(r.a[0]);
    EXPECT_EQ(heard, c.sounds);
    for (const RecordedCall& r : calls) EXPECT_NE(r.name, "ovl1_func_800B2078") << "no navigation once answered or fading";
    EXPECT_EQ(read_u32(slot(F::profile)) == 0, c.erased);
}

// A yes during the fade has no effect, and the first yes stays in sub-state 11 and asks again.
// Only the row that starts at the second question ends with the profile gone. The refusals also
// end in sub-state 9, so the sound and the profile word tell them from the erase.
INSTANTIATE_TEST_SUITE_P(
    ProfilePageTest, EraseAnswers,
    ::testing::Values(EraseCase{"fading_in", 1, 0, 3, 0x8000, 11, {}, false},
                      EraseCase{"first_yes", 2, 0, 3, 0x8000, 11, {ProfileErase::again_sound}, false},
                      EraseCase{"second_yes", 2, 1, 3, 0x1000, 9, {ProfileErase::erase_sound}, true},
                      EraseCase{"no", 2, 0, 2, 0x8000, 9, {ProfileErase::refuse_sound}, false},
                      EraseCase{"second_no", 2, 1, 4, 0x8000, 9, {ProfileErase::refuse_sound}, false}),
    [](const ::testing::TestParamInfo<EraseCase>& i) { return std::string(i.param.name); });

TEST_F(ProfilePageTest, AnErasedSlotFadesOutThenTakesTheEmptyPicture) {
    s.sub_state = 12;
    s.step = 0.25f;
    const auto first = step(translated::main_menu::run_slot_renewal, {"ovl1_func_800BC448"});
    // The timer rises by twice the step, 0.5 a frame here, and the alpha is 200 * (1 - 0.5) = 100.
    // The empty picture is asked for only in the second frame, when the old one has reached 0, so
    // the change is not seen.
    EXPECT_EQ(read_float(W::address + W::renew_timer), 0.5f);
    EXPECT_EQ(read_u8(slot_widget + 0x100 + 0x40 + PictureSprite::alpha), 100u);
    EXPECT_NE(read_u32(slot_widget + 0x100 + 0x40 + PictureSprite::draw_flags) & 0x1, 0u);
    EXPECT_TRUE(first.empty());
    const auto second = step(translated::main_menu::run_slot_renewal, {"ovl1_func_800BC448"});
    EXPECT_EQ(read_u8(slot_widget + 0x100 + 0x40 + PictureSprite::alpha), 0u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].a[0], 1u) << "the current slot";
    EXPECT_EQ(second[0].text_a1, "empty");
    EXPECT_EQ(read_u8(W::address + W::renew_step), 1u);
    // It waits for the picture to load and fade in fully.
    write_u8(slot(F::ready), 1);
    // The picture has to be both loaded and fully faded in. The next three frames give it first a
    // time of 0.5, then a full time without the ready byte, and only with both does sub-state 6
    // follow.
    write_float(slot(F::time), 0.5f);
    step(translated::main_menu::run_slot_renewal, {});
    EXPECT_EQ(s.sub_state, 12u);
    write_float(slot(F::time), 1.0f);
    write_u8(slot(F::ready), 0);
    step(translated::main_menu::run_slot_renewal, {});
    EXPECT_EQ(s.sub_state, 12u);
    write_u8(slot(F::ready), 1);
    step(translated::main_menu::run_slot_renewal, {});
    EXPECT_EQ(s.sub_state, 6u);
}

TEST_F(ProfilePageTest, AfterAResetTheLinesFadeOutAndBackWithTheUsualItemsAtTheTurn) {
    s.sub_state = 9;
    s.reset_step = 1;
    s.reset_timer = 0.0f;
    write_float(W::address + W::profile_timer, 1.0f);
    write_u8(W::address + W::from_item_two, 1);
    const auto alphas = [](const std::vector<RecordedCall>& calls) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const RecordedCall& c : calls)
            if (c.name == "func_800779E4" && c.a[0] == P::group) out.emplace_back(c.a[1], c.a[2] & 0xFF);
        return out;
    };
    s.step = 0.25f;
    // Two timers run at once: reset_timer rises by twice the step, 0 to 0.5, and the profile timer
    // falls by the step, 1 to 0.75. The first ends the fade of the picture, the second drives the
    // lines out and back.
    auto calls = step(translated::main_menu::run_slot_reset,
                      {"func_800779E4", "ovl1_func_800BC448", "ovl1_func_800B2E30", "ovl1_func_800BB7C8"});
    EXPECT_EQ(s.reset_timer, 0.5f);
    EXPECT_EQ(read_float(W::address + W::profile_timer), 0.75f);
    // Above the half: 1 - 0.75 = 0.25, lines 2..4 at 120 x (1 - 0.5).
    auto a = alphas(calls);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], (std::pair<std::uint32_t, std::uint32_t>{2, 60}));
    EXPECT_EQ(a[2], (std::pair<std::uint32_t, std::uint32_t>{4, 60}));
    EXPECT_EQ(a[3].first, M::cursor_line_element);
    EXPECT_EQ(read_u8(W::address + W::items_back), 0u);
    // reset_timer reaches 1 here, so the empty picture is requested and the step becomes 2. The
    // profile timer is at 0.5, below the planted 0.6, so the usual items are put back while the
    // lines are faint; items_back keeps that from happening again.
    calls = step(translated::main_menu::run_slot_reset, {"ovl1_func_800BC448", "ovl1_func_800B2E30"});
    EXPECT_EQ(s.reset_step, 2u);
    ASSERT_EQ(calls.size(), 2u) << "the empty picture, then the usual items below 0.6";
    EXPECT_EQ(calls[0].name, "ovl1_func_800BC448");
    EXPECT_EQ(calls[1].name, "ovl1_func_800B2E30");
    EXPECT_EQ(read_u8(W::address + W::items_back), 1u);
    EXPECT_TRUE(step(translated::main_menu::run_slot_reset, {"ovl1_func_800B2E30"}).empty()) << "once";
    // With the picture ready the reset can end, but only when the profile timer is out as well: it
    // went 0.5, 0.25 and now 0. The lines are then at their full 120.
    write_u8(slot(F::ready), 1);
    write_float(slot(F::time), 1.0f);
    calls = step(translated::main_menu::run_slot_reset, {"func_800779E4"});
    EXPECT_EQ(s.reset_step, 0u);
    EXPECT_EQ(read_float(W::address + W::profile_timer), 0.0f);
    a = alphas(calls);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].second, 120u) << "back in fully";
    EXPECT_EQ(s.sub_state, 6u);
    EXPECT_EQ(read_u8(W::address + W::from_item_two), 0u);
}

TEST_F(ProfilePageTest, AnEraseGoesOnToTheNewPictureAndFadesEveryLine) {
    s.sub_state = 9;
    s.reset_step = 0;
    // 0.25 is used up within this frame, so the lines' fade ends at once. The renew byte then
    // sends the page to sub-state 12 for the new picture and is cleared; after a plain reset the
    // page goes to sub-state 6 instead. from_item_two is 0 here, so the lines start at 0 and not
    // at 2.
    write_float(W::address + W::profile_timer, 0.25f);
    write_u8(W::address + W::renew, 1);
    const auto calls = step(translated::main_menu::run_slot_reset, {"func_800779E4"});
    std::vector<std::uint32_t> lines;
    for (const RecordedCall& c : calls)
        if (c.a[0] == P::group) lines.push_back(c.a[1]);
    // Every line, then the cursor's; the usual items' own follow (below the turn).
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 6), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, M::cursor_line_element}));
    EXPECT_EQ(s.sub_state, 12u);
    EXPECT_EQ(read_u8(W::address + W::renew), 0u);
}

// ---- the yes/no question ------------------------------------------------------------------

class QuestionTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The asking item is number 3, past the places the question's own items take, so it can
        // stay on the panel while the others are replaced. Its colour and the highlight are
        // planted as four bytes each.
        page(3, 2, {{1, 2}, {1, 6}, {1, 9}, {15, 0}}, 3);
        // The question item's own colour, and the highlight it blends towards.
        const std::uint8_t lit[4] = {200, 100, 50, 250};
        for (std::uint32_t b = 0; b < 4; ++b) write_u8(menu_title_rgb + b, lit[b]);
        s.blended = mips::addr(name_at + 0x80);
        s.sub_state = 16;
        s.question_kind = 1;
        s.question_item = 3;
        s.question_colour = {10, 20, 30, 40};
    }
    void step(std::uint32_t pressed = 0) {
        write_u32(PadButtonWords::pressed, pressed);
        translated::main_menu::run_question(rdram, &ctx, s);
    }
    // What the question replaces: the title, page, texts and kinds, the cursor, count and mask (the
    // panel's update moves the lines' places each frame).
    std::vector<std::uint8_t> items(std::uint32_t at) const {
        std::vector<std::uint8_t> out = read_bytes(at, P::offsets);
        for (std::uint32_t b = P::cursor; b < P::mask + 2; ++b) out.push_back(read_u8(at + b));
        return out;
    }
};

TEST_F(QuestionTest, TheItemBlendsToTheHighlightThenTheQuestionCoversThePanel) {
    const auto alphas = [&](std::uint32_t pressed = 0) {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        step(pressed);
        rec.trace(false);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const RecordedCall& c : rec.named({"func_800779E4"}))
            if (c.a[0] == P::group) out.emplace_back(c.a[1], c.a[2] & 0xFF);
        return out;
    };
    // The pair type of the sounds serves here for text elements and their alphas. The list is in
    // call order, so the question's two lines come first and the asking item's after them.
    const Sounds dim_lines = {{M::question_dim_element, M::question_dim_alpha},
                              {M::question_bright_element, M::question_bright_alpha}};
    Sounds first = alphas();
    EXPECT_EQ(s.question_fade, 0.5f);
    EXPECT_EQ(s.question_step, 0u);
    // Halfway: each byte the mean of the two, cut as the unsigned conversion does.
    EXPECT_EQ(read_bytes(s.blended, 4), (std::vector<std::uint8_t>{105, 60, 40, 145}));
    const std::uint32_t e = element_at(P::group, 3);
    EXPECT_EQ(read_u8(e + MenuTextElement::red), 105u);
    EXPECT_EQ(read_u8(e + MenuTextElement::blue), 40u);
    Sounds expected = dim_lines;
    expected.emplace_back(3, 145);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(std::vector(first.end() - 3, first.end()), expected);
    const std::vector<std::uint8_t> before = items(panel);
    alphas();
    EXPECT_EQ(read_bytes(s.blended, 4), (std::vector<std::uint8_t>{200, 100, 50, 250}));
    EXPECT_EQ(s.question_step, 1u);
    // The panel is copied to its saved place before the question's items are written over it. The
    // copy is compared with what the panel held before the frame, since the panel itself has
    // changed by now.
    EXPECT_EQ(s.saved_panel, mips::addr(P::saved));
    EXPECT_EQ(items(P::saved), before);
    EXPECT_EQ(read_u8(panel + P::kind(1)), 16u) << "the question's own items";
    EXPECT_EQ(read_u8(panel + P::kind(3)), 0u) << "the asking item stays shown, inert";
    EXPECT_NE(read_u16(panel + P::mask) & (1u << 3), 0u);
    // From now on the asking item is shown bright while the panel fades.
    Sounds later = alphas();
    ASSERT_GE(later.size(), 3u);
    expected = dim_lines;
    expected.emplace_back(3, M::question_bright_alpha);
    EXPECT_EQ(std::vector(later.end() - 3, later.end()), expected);
    alphas();
    EXPECT_EQ(s.question_step, 2u);
    EXPECT_EQ(s.question_fade, 0.0f);
}

TEST_F(QuestionTest, NoRefusesAndRestoresThePanelUnchanged) {
    const std::vector<std::uint8_t> before = items(panel);
    // At a step of 0.5 two frames blend the item and two more fade the panel, which brings the
    // question to step 2, where it takes an answer.
    for (int i = 0; i < 4; ++i) step();
    ASSERT_EQ(s.question_step, 2u);
    // The question's cursor rests on its "no" item; A answers it.
    const std::uint32_t no = read_u8(panel + P::cursor);
    ASSERT_EQ(read_u8(panel + P::kind(no)), 17u);
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    step(0x8000);
    rec.trace(false);
    EXPECT_EQ(sounds(rec.named({"func_8008DB88"})), (Sounds{{M::refuse_sound, M::plain_volume}}));
    EXPECT_TRUE(rec.named({"func_8006381C", "func_800637A0", "func_80062C48"}).empty());
    EXPECT_EQ(s.question_step, 3u);
    // The answer moves to step 3, which fades the question out in two frames and puts the saved
    // items back. Step 4 then needs two frames more for the item's colour, and only its end
    // returns to sub-state 0.
    step();
    step();
    EXPECT_EQ(s.question_step, 4u);
    EXPECT_EQ(s.question_fade, 0.0f);
    EXPECT_EQ(items(panel), before);
    // A phase other than zero, written late so that the earlier frames cannot change it back; the
    // 0 at the end shows that leaving the question resets it.
    write_float(panel + P::phase, 0.25f);
    step();
    EXPECT_EQ(s.sub_state, 16u);
    step();
    EXPECT_EQ(s.sub_state, 0u);
    EXPECT_EQ(read_float(panel + P::phase), 0.0f);
}

TEST_F(QuestionTest, YesToTheLevelsResetSetsThemToTheirDefaultsAndSaves) {
    write_u8(GameProgress::address + GameProgress::volumes, 3);
    for (int i = 0; i < 4; ++i) step();
    ASSERT_EQ(s.question_step, 2u);
    // The cursor rests on "no", so one step back is needed to reach the "yes" item, kind 16. The
    // next line checks the kind, so a change in the order of the items fails here and not in the
    // calls below.
    translated::main_menu::move_cursor(rdram, s, -1);
    ASSERT_EQ(read_u8(panel + P::kind(read_u8(panel + P::cursor))), 16u);
    CallRecorder rec(rdram, ctx);
    rec.trace(true);
    step(0x8000);
    rec.trace(false);
    std::vector<std::string> names;
    for (const auto& c : rec.named({"func_8006381C", "func_800637A0", "func_80062C48"})) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"func_8006381C", "func_80062C48"}));
    EXPECT_EQ(s.question_step, 3u);
}

// ---- the sound levels ---------------------------------------------------------------------

class LevelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(M::level_lift, 2.5f, "distinct"), float_datum(M::level_open_rate, 1.0f, "plain"),
                    float_datum(M::level_close_rate, 1.0f, "plain"), float_datum(M::level_open_dim, 0.5f, "distinct"),
                    float_datum(M::level_close_dim, 0.25f, "distinct"), float_datum(M::level_open_cursor, 200.0f, "distinct"),
                    float_datum(M::level_close_cursor, 180.0f, "distinct"), float_datum(M::level_open_left, 100.0f, "distinct"),
                    float_datum(M::level_open_right, 90.0f, "distinct"), float_datum(M::level_close_left, 80.0f, "distinct"),
                    float_datum(M::level_close_right, 70.0f, "distinct")});
        // This list comes from the game heap with room for 16 entries, as the bar's sprites are
        // entered in it by the game's own routine. The capacity is given when it is made, so it
        // has to exist before the two calls that add to it.
        const std::uint32_t list = call_v0(func_80058FEC, {16});
        ASSERT_NE(list, 0u);
        write_u32(FrontendScene::list, list);
        // A bar record of two sprites in the list, its shadow making no strips.
        constexpr std::uint32_t bar = 0x806B0000u;
        for (std::uint32_t b = 0; b < LevelBar::size; ++b) write_u8(bar + b, 0);
        write_u32(LevelBar::global, bar);
        call_v0(func_80058CC0, {list, bar + LevelBar::level, 30});
        call_v0(func_80058CC0, {list, bar + LevelBar::backing, 30});
        translated::testing::plant(rdram, {float_datum(MainMenuImageData::bar_levels, 128.0f, "the top level")});
        keep_heap_use();
        for (std::uint32_t i = 0; i < 4; ++i) write_u16(M::preview_choices + 2 * i, static_cast<std::uint16_t>(40 + i));
        write_u16(M::preview_clip + 2, 0xFFFF);
        write_u32(FrontendScene::cleared_word, 0);
        page(3, 2, {{21, 0}, {22, 0}, {23, 0}}, 2);
        // The levels are 0, 10 and 20, so the value passed to the bar shows which of the three was
        // read. The fixture opens level 2; a test for another one changes level_index before
        // open().
        for (std::uint32_t i = 0; i < 3; ++i) write_u8(level(i), static_cast<std::uint8_t>(10 * i));
        s.sub_state = 17;
        s.level_index = 2;
        s.level_step = 0;
    }
    static std::uint32_t level(std::uint32_t i) { return GameProgress::address + GameProgress::volumes + i; }
    // The held buttons go to the word and to the controller's state block alike, so both ways of
    // reading them agree. The recorder is made anew in each call, and the returned list covers one
    // frame.
    std::vector<RecordedCall> step(std::uint32_t pressed, std::uint32_t held, std::initializer_list<std::string_view> names) {
        write_u32(PadButtonWords::pressed, pressed);
        write_u32(PadButtonWords::held, held);
        hold(static_cast<std::uint16_t>(held));
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        translated::main_menu::run_level(rdram, &ctx, s);
        rec.trace(false);
        return rec.named(names);
    }
    // Opened: the labels laid out and the bar faded in.
    void open() {
        step(0, 0, {});
        while (s.level_step == 1) step(0, 0, {});
        ASSERT_EQ(s.level_step, 2u);
    }
};

TEST_F(LevelTest, TheLabelsGoUnderTheCursorLineAndTheBarFadesIn) {
    const auto laid = step(0, 0, {"func_80079A70", "func_80077CA4"});
    // y = base 40 + 36 x cursor 2 - 18 x 3 items + 7 = 65; the labels 2.5 below, cut.
    ASSERT_EQ(laid.size(), 4u);
    EXPECT_EQ(laid[0].a[0], M::level_group);
    EXPECT_EQ(laid[0].a[2], M::level_left_element);
    EXPECT_EQ(laid[0].a[3], static_cast<std::uint32_t>(M::level_left_x));
    // The line's place is 40 + 72 - 54 + 7 = 65, and the labels' 67.5 is cut to 67. The bar below
    // gets the uncut 65.0, so the lift belongs to the labels alone.
    EXPECT_EQ(laid[0].stack[0], 67u);
    EXPECT_EQ(laid[2].a[2], M::level_right_element);
    EXPECT_EQ(laid[2].a[3], static_cast<std::uint32_t>(M::level_right_x));
    EXPECT_EQ(laid[2].stack[0], 67u);
    EXPECT_EQ(laid[1].a[2], std::bit_cast<std::uint32_t>(1.0f));
    EXPECT_EQ(s.level_step, 1u);
    const auto first = step(0, 0, {"ovl1_func_800BBE9C"});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].a[1], std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(first[0].a[2], std::bit_cast<std::uint32_t>(65.0f));
    EXPECT_EQ(first[0].a[3], 20u);
    EXPECT_EQ(s.level_step, 1u);
    step(0, 0, {});
    EXPECT_EQ(s.level_step, 2u);
}

TEST_F(LevelTest, RightHeldRaisesTheLevelByOnePerFrameToTheTopAndPreviewsOnlyAfterRelease) {
    write_u8(level(2), 0);
    open();
    EXPECT_EQ(s.remembered_levels[1], 0u);
    for (int f = 1; f <= 130; ++f) {
        const auto calls = step(0, M::right & 0xFFFF, {"ovl1_func_800AAED0", "func_80062EF4"});
        // The level rises by one a frame and stops at 128, so frames 129 and 130 change nothing.
        // func_80062EF4 is called in those frames too, whereas the preview waits for the button to
        // be let go.
        EXPECT_EQ(read_u8(level(2)), static_cast<std::uint32_t>(std::min(f, 128))) << f;
        ASSERT_EQ(calls.size(), 1u) << "no preview while held, frame " << f;
        EXPECT_EQ(calls[0].name, "func_80062EF4");
    }
    EXPECT_EQ(read_u8(sound_off_option_byte), 0u);
    write_u32(random_seed, 1);
    const auto released = step(0, 0, {"ovl1_func_800AAED0"});
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].a[0], M::preview_clip);
    EXPECT_EQ(released[0].a[1], std::bit_cast<std::uint32_t>(0.7f));
    EXPECT_EQ(released[0].a[2], M::preview_volume);
    // The random number picks one of the four planted choices, 40 to 43, and the test accepts them
    // all. remembered_levels[1] belongs to level 2 and takes the new value with the preview, so
    // the following frame finds no change and stays silent.
    const std::uint32_t clip = read_u16(M::preview_clip);
    EXPECT_TRUE(clip >= 40 && clip <= 43) << clip;
    EXPECT_NE(read_u32(FrontendScene::cleared_word), 0u);
    EXPECT_EQ(s.remembered_levels[1], 128u);
    EXPECT_TRUE(step(0, 0, {"ovl1_func_800AAED0"}).empty()) << "one preview";
    keep_heap_use();  // the preview's sequence, which the screen frees once it has played
}

TEST_F(LevelTest, LeftStopsAtZeroAndAtZeroTheSoundOffItemsAreSkipped) {
    write_u8(level(2), 2);
    open();
    // From 2 the level reaches 0 in two frames and stays there for two more; as it is a byte, one
    // more subtraction would wrap it to 255. Reaching 0 sets the sound-off byte, which the
    // cursor's search reads.
    for (int f = 0; f < 4; ++f) step(0, M::left & 0xFFFF, {});
    EXPECT_EQ(read_u8(level(2)), 0u);
    EXPECT_EQ(read_u8(sound_off_option_byte), 1u);
    // The option item of the sound-off bit no longer holds the cursor.
    page(3, 2, {{1, 2}, {O::kind, 2}, {1, 9}});
    translated::main_menu::move_cursor(rdram, s, 1);
    EXPECT_EQ(cursor(), 2u);
}

TEST_F(LevelTest, LevelOneSoundsOnceReleasedAndChooseClosesTheBar) {
    s.level_index = 1;
    open();
    const auto held = step(0, M::right & 0xFFFF, {"func_8008DB88"});
    EXPECT_TRUE(sounds(held).empty());
    // Level 1 starts at 10 and one held frame makes it 11. Its sound comes after the release, as
    // the preview of level 2 does, and is one of two picked at random, so the test accepts either.
    EXPECT_EQ(read_u8(level(1)), 11u);
    const auto released = step(0, 0, {"func_8008DB88"});
    ASSERT_EQ(sounds(released).size(), 1u);
    const auto [id, volume] = sounds(released)[0];
    EXPECT_TRUE(id == M::level_sounds[0] || id == M::level_sounds[1]) << id;
    EXPECT_EQ(volume, M::level_volume);
    EXPECT_TRUE(sounds(step(0, 0, {"func_8008DB88"})).empty());
    // B closes the bar as choose does and plays the same sound. The closing starts its fade from 0
    // and takes two frames, and the menu's sub-state 0 comes back only with the second.
    EXPECT_EQ(sounds(step(M::b_button, 0, {"func_8008DB88"})), (Sounds{{M::choose_sound, M::page_volume}}));
    EXPECT_EQ(s.level_step, 3u);
    EXPECT_EQ(s.level_fade, 0.0f);
    const auto closing = step(0, 0, {"ovl1_func_800BBE9C"});
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].a[1], std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(s.sub_state, 17u);
    step(0, 0, {});
    EXPECT_EQ(s.sub_state, 0u);
}

TEST_F(LevelTest, TheBarTakesNoButtonOfTheMenu) {
    open();
    const std::uint32_t before = cursor();
    // Forward and choose would move the cursor or open an item in the menu. In sub-state 17 the
    // panel's update still runs last in the frame, but it is not given the input, so choose closes
    // the bar and forward is lost.
    const auto calls = step(M::forward | M::choose, 0, {"func_8008DB88", "ovl1_func_800B2078"});
    EXPECT_EQ(cursor(), before);
    EXPECT_EQ(s.sub_state, 17u);
    EXPECT_EQ(sounds(calls), (Sounds{{M::choose_sound, M::page_volume}})) << "A closes the bar, nothing more";
    EXPECT_EQ(calls.back().name, "ovl1_func_800B2078") << "the panel still fades and draws";
}

// ---- bad input ------------------------------------------------------------------------------

TEST_F(PanelTest, AControllerWhoseFlagWordLiesPastTheProgressRecordStops) {
    // The flag words are 4 bytes apart and controller 24 has the last one in the record, so 25, or
    // 0x19, is the first to be refused. The whole screen is entered here, and it has to stop
    // before it reads or writes that word.
    set_args({25, 0});
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            call_game(ovl1_func_800AB350);
        },
        "ovl1_func_800AB350: a controller whose flag word lies past the progress record, controller 0x00000019");
    // Only the low byte counts: 0x118 is controller 24, the record's last word.
    EXPECT_EQ(translated::main_menu::option_flag_word(0x118 & 0xFF), mips::addr(option_word + 4 * 24));
}

}  // namespace
