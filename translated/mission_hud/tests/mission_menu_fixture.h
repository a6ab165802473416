/*
 * Runs the menu's logic routine, one frame at a time, over emulated memory that the helpers fill
 * beforehand. SetUp clears the block and gives each input a known value; a test then writes a
 * page, opens the menu and sends buttons through tap, or sets buttons and stick and calls frame.
 * Results are read back from the same memory through the small accessors. A page has to be written
 * before open_menu, since the opening already reads it. The two planting functions stand outside
 * the class so that benches with another base can use them too.
 */
#pragma once
// The mission menu's bench: a HUD block planted as the controller would
// hold it (pad 0, the menu closed), the overlay's constants each one a test
// can tell from the others, menu pages written by the tests, the pause's
// words, the pads, and the speech queue idle.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_hud/mission_hud.h"
#include "common/routine_support.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/save_data.h"
#include "records/speech.h"
#include "records/speech_queue.h"
#include "records/terrain.h"

namespace mission_menu_test {

using namespace translated::records;
using B = HudBlock;
using E = HudMenuEntry;
using K = HudMenuConstants;

// The overlay's constants of the menu's logic: powers of two where sums
// are compared exactly.
struct Values {
    // Up and down need twice the push of left and right, so a test that mixes up the axes does not
    // get the same answer.
    static constexpr float stick_up = 0.5f, stick_down = -0.5f, stick_left = -0.25f, stick_right = 0.25f;
    static constexpr float first_reminder = 2.0f, phase_a = 1.5f, phase_b = 2.0f;
    // The two fades differ, so a test can tell which one ran. open_menu passes the first as a
    // single frame step to finish the opening.
    static constexpr float fade_length = 0.5f, player_lost_fade = 0.25f;
    static constexpr float spoken_next = 4.0f, spoken_cycle = 8.0f, skipped_next = 0.5f, skipped_cycle = 1.0f;
    static constexpr float model_rate = 3.0f, back_reminder = 5.0f, sub_page_reminder = 6.0f;
    // Falling and rising have different speeds, so swapping them shows; 127 is the top at which a
    // level stops.
    static constexpr float slider_down = 40.0f, slider_up = 64.0f, slider_most = 127.0f;
    static constexpr float repeat_up = 0.25f, pulse_up = 0.125f, repeat_down = 0.375f, pulse_down = 0.0625f;
};

// One page entry as the tests write it: three halfwords, stored in memory in this order by
// write_page.
struct Entry {
    std::uint16_t flags;
    // What these mean depends on the flags: the label is a string number, a goal number or a
    // spacer's half rows, and the parameter is a toggle's bit number or the part of a bar.
    std::int16_t label, parameter;
};

// The logic's constants planted, as the overlay's data would hold them.
inline void plant_menu_values(std::uint8_t* rdram, float fade_length = Values::fade_length) {
    using V = Values;
    // The fade's length alone comes from the caller. The frame tests pass 0.03 so that the fade
    // lasts a couple of their short steps.
    const std::pair<std::uint32_t, float> values[] = {
        {K::stick_up, V::stick_up}, {K::stick_down, V::stick_down}, {K::stick_left, V::stick_left},
        {K::stick_right, V::stick_right}, {K::first_reminder, V::first_reminder}, {K::phase_rate_a, V::phase_a},
        {K::phase_rate_b, V::phase_b}, {K::fade_length, fade_length}, {K::player_lost_fade, V::player_lost_fade},
        {K::spoken_next, V::spoken_next}, {K::spoken_cycle, V::spoken_cycle}, {K::skipped_next, V::skipped_next},
        {K::skipped_cycle, V::skipped_cycle}, {K::model_rate, V::model_rate}, {K::back_reminder, V::back_reminder},
        {K::sub_page_reminder, V::sub_page_reminder}, {K::slider_down, V::slider_down}, {K::slider_up, V::slider_up},
        {K::slider_most, V::slider_most}, {K::repeat_up, V::repeat_up}, {K::pulse_up, V::pulse_up},
        {K::repeat_down, V::repeat_down}, {K::pulse_down, V::pulse_down},
    };
    // The values go in as single floats, the form in which the game's routines load them.
    for (const auto& [at, v] : values) translated::support::store_float(rdram, mips::addr(at), v);
}

// The speech queue idle and empty: no voice, every slot free.
inline void plant_idle_speech(std::uint8_t* rdram) {
    // Cleared first, because the slot numbers and the free count written next must not be wiped
    // again.
    for (std::uint32_t a = SpeechState::address; a < SpeechState::address + SpeechState::size; a += 4) mips::sw(rdram, mips::addr(a), 0);
    // Slots are counted from 1, so the loop includes slot_count. A free slot holds -1, not 0, so
    // the clearing alone would not free it.
    for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) mips::sw(rdram, mips::addr(SpeechState::slot_id(s)), mips::sx32(0xFFFFFFFFu));
    mips::sb(rdram, mips::addr(SpeechState::field(SpeechState::free_entries)), 16);
}

// Pad buttons of the menu actions.
inline constexpr std::uint16_t button_up = 0x0800, button_down = 0x0400, button_left = 0x0200, button_right = 0x0100;
// One bit for each button, so several can be joined with | and pressed in the same frame.
inline constexpr std::uint16_t button_back = 0x4000, button_start = 0x1000, button_accept = 0x8000;

// A bench for single menu frames: the tests own the clock and the pad, and nothing moves between
// calls to frame.
class MenuTest : public translated::testing::MissionTest {
public:
    // The block takes B::size bytes from here, so other scratch records of a test must lie outside
    // that range.
    static constexpr std::uint32_t block = scratch_start + 0x1000;
    static constexpr std::uint32_t mission = 2;
    static constexpr std::uint32_t mode = GameProgress::address + GameProgress::flags;
    static constexpr std::uint32_t option_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
    // Three level bytes in a row, one for each slider; the third also decides whether its own mode
    // option can be used.
    static constexpr std::uint32_t levels = GameProgress::address + GameProgress::volumes;

protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base's SetUp returns from that method alone, so without this test
        // the writes below would run on a bench that is not ready.
        if (HasFatalFailure()) return;
        // Also wipes the state, page, cursor and the latched input, so each test starts with the
        // menu closed on page 0.
        for (std::uint32_t a = block; a < block + B::size; a += 4) write_u32(a, 0);
        write_u32(block + B::player_index, 0);
        plant_constants();
        translated::testing::plant(rdram, translated::testing::engine_constant_values());
        // Saves written at once, no writer job.
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        write_u32(CameraGlobals::mission_end_code, 0);
        write_u32(CameraGlobals::mission_event_flags, 0);
        write_u32(mission_flags, 0);
        write_u32(mode, 0);
        write_u32(option_word, 0);
        write_u8(CameraGlobals::free_camera_flag, 0);
        write_u8(CameraGlobals::free_camera_bytes + 1, 0);
        write_u8(MissionFrame::pause_bit8_was_clear, 0);
        write_u32(video_option_flags_a, 0);
        write_u32(video_option_flags_b, 0);
        // A different mask for each pad, 0x1111 to 0x4444, shows whether the menu saves and gives
        // back each pad's own value.
        for (std::uint32_t p = 0; p < 4; ++p) write_u16(MissionInput::pad_lock_masks + 2 * p, 0x1111 * (p + 1));
        for (std::uint32_t i = 0; i < 3; ++i) write_u8(levels + i, 100);
        press(0);
        stick(0.0f, 0.0f);
        write_u32(mission_number, mission);
        for (std::uint32_t g = 0; g < 4; ++g) {
            // Speech numbers 10 to 13 tell the four goals apart when a test looks at what was
            // queued.
            write_u8(MissionGoals::speech_of(mission, g), 10 + g);
            // Goals start without a text and count as absent until a test gives them one.
            write_u8(MissionGoals::text(mission, g), 0);
        }
        write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a, 0);
        write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0);
        plant_idle_speech(rdram);
    }

    void plant_constants() { plant_menu_values(rdram); }

    // Writes the entries one after another from the start of the page, without checking that they
    // fit the room before the next page.
    void write_page(std::uint32_t page, std::initializer_list<Entry> entries) {
        std::uint32_t at = HudMenuPages::at(page);
        for (const Entry& e : entries) {
            write_u16(at + E::flags, e.flags);
            write_u16(at + E::label, static_cast<std::uint16_t>(e.label));
            write_u16(at + E::parameter, static_cast<std::uint16_t>(e.parameter));
            at += E::size;
        }
        // The end mark is needed after the last entry: readers go by it and not by a count.
        write_u16(at + E::flags, E::end_flags);
    }

    // The buttons stay held over the following frames until the next call, and they go to the
    // first pad, the one the block's player 0 uses.
    void press(std::uint16_t buttons) { write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, buttons); }
    void stick(float x, float y) {
        write_float(CameraGlobals::camera_stick_values, x);
        write_float(CameraGlobals::camera_stick_values + 4, y);
    }

    // Runs the logic once. The block is the first argument and the time step the second, so a step
    // of 0 handles input without letting time pass.
    void frame(float dt) {
        set_args({block});
        set_float_arg(1, dt);
        call_game(ovl0_func_800B35C8);
    }
    // From closed to fully open, the pause asking for the menu.
    void open_menu() {
        // The menu does not open by a button: it answers the mission's paused phase, which has to
        // be set before the first frame.
        write_u32(CameraGlobals::mission_end_code, MissionFrame::phase_paused);
        frame(0.0f);
        // One step as long as the whole fade takes the menu from opening to open.
        frame(Values::fade_length);
        // A failure here leaves this helper only; the calling test goes on.
        ASSERT_EQ(state(), B::menu_open);
        press(0);
        frame(0.0f);  // the latch of the opening is let go
    }
    // One press of the buttons, acted on, then let go.
    void tap(std::uint16_t buttons, float dt = 0.0f) {
        // The step dt passes in the pressed frame alone, and the frame after the release takes no
        // time. The release lets a second tap of the same button count as a new press.
        press(buttons);
        frame(dt);
        press(0);
        frame(0.0f);
    }

    std::uint32_t state() const { return read_u8(block + B::menu_state); }
    std::uint32_t page() const { return read_u8(block + B::menu_page); }
    // Read as a signed halfword, so a cursor below 0 comes back as negative and not as a number
    // near 65535.
    std::int32_t cursor() const { return static_cast<std::int16_t>(read_u16(block + B::menu_cursor)); }
    void set_cursor(std::int32_t c) { write_u16(block + B::menu_cursor, static_cast<std::uint16_t>(c)); }
};

}  // namespace mission_menu_test
