// The mission's controller input on the bench: the set-up with the layout's
// button maps (and the layout a demo saves and clears), the per-frame turn
// of raw pad records into locked buttons, last frame's input, stick values
// (clamps and a dead zone that is no float, compared in double), timers and
// hold times, and pad 0 fed from a recording before any of it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/demo_recording.h"
#include "aesk_testing/translated/mission_bench.h"
#include "heap/heap.h"
#include "mission_core/mission_core.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;
using I = MissionInput;

constexpr std::uint32_t mode_flags = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t pad_layout = GameProgress::address + GameProgress::pad_layout;
constexpr std::uint32_t input_off = ProgressRecord::address + ProgressRecord::input_off;
constexpr std::uint32_t maps_at = 0x80600000u;
constexpr std::uint32_t layouts = 3;
// Each element is a whole pad record with buttons, both stick axes and the valid byte, and the
// per-frame routine changes it in place.
constexpr std::uint32_t record(std::uint32_t pad) { return CameraGlobals::player_buttons_table + PadCopy::size * pad; }
// Last frame's input has the same layout as the current record, but keeps the buttons as they were
// before the lock was applied.
constexpr std::uint32_t previous(std::uint32_t pad) { return I::pad_previous + PadCopy::size * pad; }
constexpr std::uint32_t lock(std::uint32_t pad) { return I::pad_lock_masks + 2 * pad; }
constexpr std::uint32_t timer(std::uint32_t pad, std::uint32_t t) { return I::pad_timers + I::timer_size * pad + 4 * t; }
// Axis 0 is x and axis 1 is y. These are the converted floats, not the signed bytes of the pad
// record.
constexpr std::uint32_t stick(std::uint32_t pad, std::uint32_t axis) {
    return CameraGlobals::camera_stick_values + CameraGlobals::stick_size * pad + 4 * axis;
}
constexpr std::uint32_t binding(std::uint32_t pad, std::uint32_t i) {
    return CameraGlobals::camera_button_bindings + CameraGlobals::binding_size * pad + 2 * i;
}
// Makes each entry tell its map and its index: entry 3 of map 1 is 0x2003. A copy from the wrong
// map or shifted by one is then visible.
constexpr std::uint16_t map_value(std::uint32_t map, std::uint32_t i) { return static_cast<std::uint16_t>(0x1000 * (map + 1) + i); }

// The constants of the stick conversion: the raw byte is divided by its axis's divisor, clamped
// between lower and upper, and then set to 0 if its size is below the dead zone.
struct StickData {
    float x_divisor = 10.0f, y_divisor = 20.0f, upper = 1.0f, lower = -1.0f;
    double dead_zone = 0.7;  // 0.7f lies below it: only a double compare drops 7 / 10
};

// Sets up three button maps, the conversion constants and pads that all report new input with
// nothing locked. Tests then change only what they are about.
class Input : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        plant(StickData{});
        for (std::uint32_t m = 0; m < layouts; ++m) {
            // The table holds addresses, not the maps themselves. The maps lie 0x40 bytes apart,
            // which leaves room for 32 halfwords each.
            write_u32(I::button_map_table + 4 * m, maps_at + 0x40 * m);
            for (std::uint32_t i = 0; i < I::button_map_halfwords; ++i) write_u16(maps_at + 0x40 * m + 2 * i, map_value(m, i));
        }
        write_u32(mode_flags, 0);
        write_u8(input_off, 0);
        write_u32(CameraGlobals::mission_end_code, 0);
        for (std::uint32_t pad = 0; pad < I::pad_count; ++pad) {
            write_u16(lock(pad), 0);
            write_u8(record(pad) + PadCopy::valid, 1);
        }
    }
    void plant(const StickData& s) {
        write_float(I::x_divisor, s.x_divisor);
        write_float(I::y_divisor, s.y_divisor);
        write_float(I::upper_clamp, s.upper);
        write_float(I::lower_clamp, s.lower);
        // The dead zone is stored as a double while its neighbours are floats; writing it as a
        // float would fill only half of it.
        write_double(I::dead_zone, s.dead_zone);
    }
    // The frame routine takes locked buttons out of this same record, so a test that holds a
    // button down has to write it again before each frame.
    void pad(std::uint32_t p, std::uint16_t buttons, std::int8_t x, std::int8_t y, std::uint8_t valid = 1) {
        write_u16(record(p) + PadCopy::buttons, buttons);
        write_u8(record(p) + PadCopy::stick_x, static_cast<std::uint8_t>(x));
        write_u8(record(p) + PadCopy::stick_y, static_cast<std::uint8_t>(y));
        write_u8(record(p) + PadCopy::valid, valid);
    }
    // The step goes in f12, where the calling convention puts a leading float argument. It drives
    // both the hold times and the timers.
    void frame(float dt) {
        mips::set_fpr_s(&ctx, 12, dt);
        call_game(ovl0_func_800B065C);
    }
    float hold(std::uint32_t p, std::uint32_t b) const { return read_float(ButtonHoldCounters::at(p, b)); }
    // Every derived value of pad p, poisoned first.
    void dirty(std::uint32_t p) {
        for (std::uint32_t b = 0; b < I::button_count; ++b) write_float(ButtonHoldCounters::at(p, b), 3.0f);
        write_float(timer(p, 0), 2.0f);
        // A timer below zero is no longer counted down, so only real clearing can bring this one
        // to 0.
        write_float(timer(p, 1), -1.0f);
    }
    void expect_cleared(std::uint32_t p) {
        EXPECT_EQ(read_u16(record(p) + PadCopy::buttons), 0) << p;
        EXPECT_EQ(read_u8(record(p) + PadCopy::stick_x), 0) << p;
        EXPECT_EQ(read_u8(record(p) + PadCopy::stick_y), 0) << p;
        // The one value that does not go to zero: last frame's buttons take the lock mask. The
        // check reads the mask from memory, so tests that expect the mask cleared as well have to
        // check that themselves.
        EXPECT_EQ(read_u16(previous(p) + PadCopy::buttons), read_u16(lock(p))) << p;
        EXPECT_EQ(read_u8(previous(p) + PadCopy::stick_x), 0) << p;
        EXPECT_EQ(read_u8(previous(p) + PadCopy::stick_y), 0) << p;
        for (std::uint32_t b = 0; b < I::button_count; ++b) EXPECT_EQ(hold(p, b), 0.0f) << p << " bit " << b;
        EXPECT_EQ(read_float(timer(p, 0)), 0.0f) << p;
        EXPECT_EQ(read_float(timer(p, 1)), 0.0f) << p;
    }
};

TEST_F(Input, TheSetUpGivesEveryPadTheLayoutsMapAndClearsIt) {
    // Pairs of mode flags and the map expected. With 0x20 or 0x40 set, layout 2 is saved and
    // replaced by 0; with neither, as in 0x1F, layout 2 stays in use.
    for (const auto& [mode, map] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 2}, {0x20, 0}, {0x40, 0}, {0x1F, 2}}) {
        write_u8(pad_layout, 2);
        // A marker no layout uses: finding it unchanged shows that nothing was saved outside the
        // two demo cases.
        write_u8(DemoPlayback::saved_pad_layout, 0xEE);
        write_u32(mode_flags, mode);
        for (std::uint32_t p = 0; p < I::pad_count; ++p) {
            // A set lock and full input on every pad, so that each zero found afterwards was
            // written by the set-up.
            write_u16(lock(p), 0x0F0F);
            pad(p, 0xFFFF, 9, 9, 1);
            dirty(p);
        }
        call_game(ovl0_func_800B054C);
        EXPECT_EQ(read_u8(pad_layout), map) << mode;
        EXPECT_EQ(read_u8(DemoPlayback::saved_pad_layout), map == 0 ? 2 : 0xEE) << mode;
        for (std::uint32_t p = 0; p < I::pad_count; ++p) {
            EXPECT_EQ(read_u16(lock(p)), 0);
            expect_cleared(p);
            EXPECT_EQ(read_u8(record(p) + PadCopy::valid), 1) << "the valid byte is the engine's";
            for (std::uint32_t i = 0; i < I::button_map_halfwords; ++i) EXPECT_EQ(read_u16(binding(p, i)), map_value(map, i)) << p << " " << i;
        }
        EXPECT_EQ(read_u32(ObjectStateRecord::at(0) + ObjectStateRecord::set_up_words), 0u);
        EXPECT_EQ(read_u32(ObjectStateRecord::at(0) + ObjectStateRecord::set_up_words + 4), 29u);
    }
}

TEST_F(Input, OnePadTakesAnotherMap) {
    for (std::uint32_t p = 0; p < I::pad_count; ++p) {
        write_u16(lock(p), 0x00F0);
        dirty(p);
        // Filled with a value no map contains, so an entry that was not copied, or a pad that was
        // left alone, can be recognised.
        for (std::uint32_t i = 0; i < I::button_map_halfwords; ++i) write_u16(binding(p, i), 0xBEEF);
    }
    // The pad comes first, then the map. They differ, so swapping them would change pad 1 and
    // fail.
    set_args({2, 1});
    call_game(ovl0_func_800B090C);
    EXPECT_EQ(read_u16(lock(2)), 0);
    expect_cleared(2);
    for (std::uint32_t i = 0; i < I::button_map_halfwords; ++i) EXPECT_EQ(read_u16(binding(2, i)), map_value(1, i));
    EXPECT_EQ(read_u16(binding(1, 0)), 0xBEEF) << "the other pads are left";
    EXPECT_EQ(read_u16(lock(1)), 0x00F0);
    EXPECT_EQ(hold(3, 0), 3.0f);
}

// Keeping the mask here makes a locked button count as held last frame, so if it is still down at
// the next input it reads released and is not reported as a new press.
TEST_F(Input, ClearingAPadKeepsItsLockedButtonsInLastFramesInput) {
    write_u16(lock(1), 0x0030);
    set_args({1});
    call_game(ovl0_func_800B04B8);
    EXPECT_EQ(read_u16(previous(1) + PadCopy::buttons), 0x0030);
}

TEST_F(Input, APadWithoutNewInputHasAllItsStateCleared) {
    // Only a valid byte of 1 counts as new input. The 2 catches a test for "not zero", and the
    // lock of 0x0100 must turn up in last frame's buttons.
    for (const std::uint8_t valid : {0, 2}) {
        pad(3, 0x8001, 50, 50, valid);
        dirty(3);
        write_u16(lock(3), 0x0100);
        frame(0.5f);
        expect_cleared(3);
    }
}

TEST_F(Input, ALockedButtonStillHeldReadsReleasedWhileItsHoldTimeCounts) {
    write_u16(lock(0), 0x0010);
    pad(0, 0x0011, 0, 0);
    frame(0.25f);
    EXPECT_EQ(read_u16(record(0) + PadCopy::buttons), 0x0011) << "not held last frame: reported";
    pad(0, 0x0011, 0, 0);
    // Now bit 4 is in the lock, in last frame's input and in the new input, so it is taken out:
    // 0x0011 becomes 0x0001. Its hold time still grows to 0.5, as it counts the raw buttons.
    frame(0.25f);
    EXPECT_EQ(read_u16(record(0) + PadCopy::buttons), 0x0001) << "locked and held: released";
    EXPECT_EQ(read_u16(previous(0) + PadCopy::buttons), 0x0011) << "the raw buttons";
    EXPECT_EQ(hold(0, 4), 0.5f);
    EXPECT_EQ(hold(0, 0), 0.5f);
    // Bit 4 is let go and its hold time drops to 0 at once, while bit 0 goes on to 0.75.
    pad(0, 0x0001, 0, 0);
    frame(0.25f);
    EXPECT_EQ(hold(0, 4), 0.0f) << "let go";
    EXPECT_EQ(hold(0, 0), 0.75f);
}

struct StickCase {
    const char* name;
    StickData data;
    std::int8_t x, y;
    float vx, vy;
};
// Found by GoogleTest through the argument's namespace, so a failing case is shown by name instead
// of as raw bytes.
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class Sticks : public Input, public ::testing::WithParamInterface<StickCase> {};

TEST_P(Sticks, ScaledClampedAndDeadZoned) {
    const StickCase& c = GetParam();
    plant(c.data);
    // Pad 1 is used because pad 0 can be switched off by the game's state.
    pad(1, 0, c.x, c.y);
    frame(0.1f);
    // Compared as bits, so a value dropped by the dead zone has to be +0.0; a -0.0 left from a
    // negative stick would fail.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read_float(stick(1, 0))), std::bit_cast<std::uint32_t>(c.vx)) << read_float(stick(1, 0));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read_float(stick(1, 1))), std::bit_cast<std::uint32_t>(c.vy)) << read_float(stick(1, 1));
    EXPECT_EQ(static_cast<std::int8_t>(read_u8(previous(1) + PadCopy::stick_x)), c.x);
    EXPECT_EQ(static_cast<std::int8_t>(read_u8(previous(1) + PadCopy::stick_y)), c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Sticks,
    ::testing::Values(StickCase{"exactly_at_the_clamps", {}, 10, -20, 1.0f, -1.0f},
                      StickCase{"past_the_clamps", {}, 127, -128, 1.0f, -1.0f},
                      StickCase{"just_inside_the_dead_zone_as_a_double", {}, 7, -14, 0.0f, 0.0f},
                      StickCase{"just_outside_it", {}, 8, 15, 0.8f, 0.75f},
                      StickCase{"centred", {}, 0, 0, 0.0f, 0.0f},
                      StickCase{"below_the_dead_zone_after_clamping", {10.0f, 20.0f, 0.5f, -0.5f, 0.7}, 127, -128, 0.0f, 0.0f},
                      StickCase{"a_dead_zone_of_zero_keeps_everything", {10.0f, 20.0f, 1.0f, -1.0f, 0.0}, 1, -1, 0.1f, -0.05f}),
    [](const ::testing::TestParamInfo<StickCase>& i) { return std::string(i.param.name); });

TEST_F(Input, TimersCountDownAndStopJustBelowZero) {
    write_float(timer(2, 0), 0.04f);
    write_float(timer(2, 1), 0.0f);
    pad(2, 0, 0, 0);
    frame(0.03f);
    // The expected value is the same float subtraction, not a written 0.01f, which could differ in
    // the last bit.
    EXPECT_EQ(read_float(timer(2, 0)), 0.04f - 0.03f);
    EXPECT_EQ(read_float(timer(2, 1)), 0.0f) << "a timer at 0 stays";
    frame(0.03f);
    // About -0.02: the timer is not stopped at zero but keeps the remainder of the step that took
    // it past, and then stands still.
    const float below = (0.04f - 0.03f) - 0.03f;
    EXPECT_LT(below, 0.0f);
    EXPECT_EQ(read_float(timer(2, 0)), below);
    frame(0.03f);
    EXPECT_EQ(read_float(timer(2, 0)), below) << "stopped";
}

TEST_F(Input, NoPlayerInputWhileInputIsOffOrTheMissionEndsThatWay) {
    // Each pair gives one reason alone, the input-off byte or end code 7, so either must be enough
    // to silence pad 0.
    for (const auto& [off, code] : std::vector<std::pair<std::uint8_t, std::uint32_t>>{{1, 0}, {0, 7}}) {
        write_u8(input_off, off);
        write_u32(CameraGlobals::mission_end_code, code);
        pad(0, 0x0204, 100, 100);
        pad(1, 0x0204, 100, 100);
        frame(0.5f);
        EXPECT_EQ(read_u16(record(0) + PadCopy::buttons), 0);
        EXPECT_EQ(read_float(stick(0, 0)), 0.0f);
        EXPECT_EQ(hold(0, 2), 0.0f);
        EXPECT_EQ(read_u16(record(1) + PadCopy::buttons), 0x0204) << "pad 1 is read";
    }
    write_u8(input_off, 0);
    // Code 5 also means the mission is over, yet pad 0 is read. Code 7 must be compared exactly,
    // not as "any code but 0".
    write_u32(CameraGlobals::mission_end_code, 5);
    pad(0, 0x0204, 100, 100);
    frame(0.5f);
    EXPECT_EQ(read_u16(record(0) + PadCopy::buttons), 0x0204) << "other end codes";
}

TEST_F(Input, ARecordingIsFedBeforeTheLockAndTheStickConversion) {
    std::vector<translated::testing::DemoFrameValues> frames(4, {0.03f, 0x0011, 10, -7});
    const std::vector<std::uint8_t> bytes = translated::testing::demo_recording(frames);
    // The recording is placed in a block from the game's own heap routine, called with the size in
    // the first register. The test has to hand the block back at the end.
    set_args({static_cast<std::uint32_t>(bytes.size()), 0});
    call(func_800020C0);
    const std::uint32_t block = v0();
    ASSERT_NE(block, 0u);
    write_bytes(block, bytes);
    write_u32(DemoPlayback::demo_data, block);
    write_u32(DemoPlayback::demo_frame_index, 1);
    write_u32(mode_flags, 0x30);
    // The button is planted as locked and as held last frame, so the lock already applies in the
    // one frame that is run.
    write_u16(lock(0), 0x0010);
    write_u16(previous(0) + PadCopy::buttons, 0x0010);
    pad(0, 0, 0, 0, 0);  // no new input of its own: the recording's is
    frame(0.25f);
    // One frame of the recording is used per call, so the index moves from 1 to 2.
    EXPECT_EQ(read_u32(DemoPlayback::demo_frame_index), 2u);
    EXPECT_EQ(read_u16(record(0) + PadCopy::buttons), 0x0001) << "the lock applied to the recorded buttons";
    EXPECT_EQ(read_u16(previous(0) + PadCopy::buttons), 0x0011);
    EXPECT_EQ(read_float(stick(0, 0)), 1.0f);
    EXPECT_EQ(read_float(stick(0, 1)), 0.0f) << "-7 / 20 is in the dead zone";
    // The hold time grows by the 0.25 passed to the frame, not by the 0.03 stored in the
    // recording.
    EXPECT_EQ(hold(0, 4), 0.25f);
    set_args({block});
    call(func_8000227C);
}

}  // namespace
