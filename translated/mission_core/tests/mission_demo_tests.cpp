// Demo playback on the bench: the entry's saved mode and picture variant,
// the demo settings installed and put back through the real audio settings
// routine and random seed, the recording fed into pad 0 frame by frame (a
// table of indexes, presses and short recordings), and a whole 900-frame
// recording from its first frame to the end request and back.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/demo_recording.h"
#include "aesk_testing/translated/mission_bench.h"
#include "heap/heap.h"
#include "mission_core/mission_core.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using translated::testing::demo_frame_values;
using translated::testing::demo_recording;
using translated::testing::MissionTest;
using D = DemoPlayback;

// Addresses the tests read and write directly, to prepare the game's state and to look at what the
// routines left in it.
constexpr std::uint32_t mode_flags = GameProgress::address + GameProgress::flags;
constexpr std::uint32_t option_flags = ProgressRecord::address + ProgressRecord::unlock_flag_word;
constexpr std::uint32_t pad_layout = GameProgress::address + GameProgress::pad_layout;
constexpr std::uint32_t levels = GameProgress::address + GameProgress::volumes;
constexpr std::uint32_t result = GamePlayState::address + GamePlayState::mission_result;
constexpr std::uint32_t requests = CameraGlobals::mission_event_flags;
constexpr std::uint32_t pad0 = CameraGlobals::player_buttons_table;
constexpr float first_time = 0.05f;

// Shared bench for the demo tests. It owns at most one recording block at a time, placed by
// place() and released in TearDown unless the test has done so itself.
class Demo : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        write_float(D::first_frame_time, first_time);
        // A bit unrelated to the demo is set beforehand, so a request that overwrote the word
        // instead of adding its bit would show: 0x101 is expected, not 1.
        write_u32(requests, 0x100);
        write_u8(result, 0);
        write_u8(expanded_memory_flag, 0);
        // Two different marks that no routine here writes, so "left alone" can be told from "set
        // to 0 or 1".
        write_u16(hires_copy_a, 0x5555);
        write_u16(hires_copy_b, 0x6666);
    }
    void TearDown() override {
        // A test that releases its block also clears recording_, which keeps the block from being
        // released twice. This comes before the base TearDown because the release still runs on
        // the bench.
        if (recording_ != 0) {
            set_args({recording_});
            call(func_8000227C);
        }
        MissionTest::TearDown();
    }
    // The recording in a heap block of its own, as the whole-file load
    // leaves it, and the demo's pointer to it.
    std::uint32_t place(const std::vector<std::uint8_t>& bytes) {
        // The block is requested at exactly the recording's length. The tests with short
        // recordings depend on that to place the end of the data.
        set_args({static_cast<std::uint32_t>(bytes.size()), 0});
        call(func_800020C0);
        recording_ = v0();
        EXPECT_NE(recording_, 0u);
        write_bytes(recording_, bytes);
        write_u32(D::demo_data, recording_);
        return recording_;
    }
    // Writes a full record for pad 0. The valid byte tells a fresh record from an old one, which
    // decides whether its buttons count as a live press.
    void pad(std::uint16_t buttons, std::uint8_t valid, std::int8_t x = 0, std::int8_t y = 0) {
        write_u16(pad0 + PadCopy::buttons, buttons);
        write_u8(pad0 + PadCopy::stick_x, static_cast<std::uint8_t>(x));
        write_u8(pad0 + PadCopy::stick_y, static_cast<std::uint8_t>(y));
        write_u8(pad0 + PadCopy::valid, valid);
    }
    void feed() {
        set_args({0, read_u32(D::demo_data)});
        call_game(ovl0_func_800B037C);
    }
    // The measured time goes in through f12 and the time to use comes back in f0: the recording's
    // own, or the measured one when the recording has none to give.
    float frame_time(float measured) {
        mips::set_fpr_s(&ctx, 12, measured);
        call_game(ovl0_func_800B0B10);
        return f0();
    }
    // True when pad 0 holds the buttons and both stick values of recorded frame i. The sticks are
    // compared as signed bytes.
    bool fed(std::uint32_t i) const {
        const auto f = demo_frame_values(i);
        return read_u16(pad0 + PadCopy::buttons) == f.buttons && static_cast<std::int8_t>(read_u8(pad0 + PadCopy::stick_x)) == f.stick_x &&
               static_cast<std::int8_t>(read_u8(pad0 + PadCopy::stick_y)) == f.stick_y;
    }
    bool zero_input() const {
        return read_u16(pad0 + PadCopy::buttons) == 0 && read_u8(pad0 + PadCopy::stick_x) == 0 && read_u8(pad0 + PadCopy::stick_y) == 0;
    }
    std::uint32_t recording_ = 0;
};

TEST_F(Demo, TheEntryWithoutADemoChangesNothing) {
    // 0xFF without 0x20 and 0x40 is 0x9F. With the other low bits set and the memory flag on, a
    // demo bit must be what the entry waits for.
    write_u32(mode_flags, 0x9F);  // every bit but 0x20 and 0x40
    write_u8(expanded_memory_flag, 1);
    write_u32(D::saved_mode_flags, 0xABCD);
    call_game_at(run_mission_entry);
    EXPECT_EQ(read_u32(mode_flags), 0x9Fu);
    EXPECT_EQ(read_u32(D::saved_mode_flags), 0xABCDu);
    EXPECT_EQ(read_u16(hires_copy_a), 0x5555);
    EXPECT_EQ(read_u16(hires_copy_b), 0x6666);
}

TEST_F(Demo, TheEntrySavesTheModeAndSetsThePictureVariant) {
    struct Case {
        std::uint32_t mode;
        std::uint8_t variant;
        std::uint32_t after;
        std::uint16_t copies;
    };
    // The third case starts with bit 0 already set and no memory flag: the bit stays and both
    // copies become 1, so the copies follow the resulting mode and not the flag. The last case
    // shows that a flag of 7 counts like 1 and adds just bit 0.
    for (const Case& c : {Case{0x20, 0, 0x20, 0}, Case{0x40, 1, 0x41, 1}, Case{0x61, 0, 0x61, 1}, Case{0x20, 7, 0x21, 1}}) {
        write_u32(mode_flags, c.mode);
        write_u8(expanded_memory_flag, c.variant);
        call_game_at(run_mission_entry);
        EXPECT_EQ(read_u32(D::saved_mode_flags), c.mode) << "saved before the variant bit";
        EXPECT_EQ(read_u32(mode_flags), c.after) << c.mode;
        EXPECT_EQ(read_u16(hires_copy_a), c.copies) << c.mode;
        EXPECT_EQ(read_u16(hires_copy_b), c.copies) << c.mode;
    }
}

TEST_F(Demo, TheDemoSettingsGoInAndComeBack) {
    // Of the player's options just bit 0x01000000 survives the demo; the rest is replaced by
    // 0x11B. The three values have that bit clear, alone, and among all others.
    for (const std::uint32_t options : {0x00000001u, 0x01000000u, 0xFFFFFFFFu}) {
        place(demo_recording(4));
        write_u32(mode_flags, 0x20);
        write_u8(expanded_memory_flag, options == 0x01000000u ? 1 : 0);
        call_game_at(run_mission_entry);
        write_u32(option_flags, options);
        write_u8(pad_layout, 2);
        write_u8(D::saved_pad_layout, 2);  // the input set-up's part
        // Two levels are silent and one is not, so putting them back must also bring back the
        // muted bits, while 127 during the demo must not set them.
        write_u8(levels, 0);
        write_u8(levels + 1, 90);
        write_u8(levels + 2, 0);
        write_u32(D::demo_frame_index, 77);
        write_u32(random_seed, 0x12345678u);
        pad(0x1234, 1, 5, -5);
        call_game(ovl0_func_800B02A0);
        EXPECT_EQ(read_u32(option_flags), (options & 0x01000000u) ? 0x0100011Bu : 0x11Bu) << options;
        EXPECT_EQ(read_u32(D::saved_option_flags), options);
        // The demo bit 0x20 gives way to 0x10. In the second round the entry has added bit 0 as
        // well, which stays: 0x21 becomes 0x11.
        EXPECT_EQ(read_u32(mode_flags), options == 0x01000000u ? 0x11u : 0x10u) << "the audio routine sets no bit at 127";
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read_u8(levels + k), 127) << k;
        EXPECT_EQ(read_u32(random_seed), 1u) << "the seed reached the random routine";
        EXPECT_EQ(read_u32(D::demo_frame_index), 0u);
        EXPECT_TRUE(zero_input());
        EXPECT_EQ(read_u8(pad0 + PadCopy::valid), 1) << "left alone";
        EXPECT_EQ(read_u16(recording_ + DemoFrame::buttons), 0);
        EXPECT_EQ(read_u8(recording_ + DemoFrame::stick_x), 0);
        EXPECT_EQ(read_u8(recording_ + DemoFrame::stick_y), 0);
        EXPECT_EQ(read_float(recording_ + DemoFrame::frame_time), first_time);
        EXPECT_EQ(read_u16(recording_ + DemoFrame::size + DemoFrame::buttons), demo_frame_values(1).buttons) << "only the first frame";

        // Changed on purpose, so that the 2 expected after the restore can come just from the
        // saved copy.
        write_u8(pad_layout, 0);
        call_game_at(mission_restore_entry);
        EXPECT_EQ(read_u32(option_flags), options);
        EXPECT_EQ(read_u8(pad_layout), 2);
        EXPECT_EQ(read_u8(levels), 0);
        EXPECT_EQ(read_u8(levels + 1), 90);
        EXPECT_EQ(read_u8(levels + 2), 0);
        // The saved mode, with the audio routine's muted-level bits for levels 1 and 3.
        EXPECT_EQ(read_u32(mode_flags), (0x20u & ~progress_volume_off) | 0x2u | 0x8u);
        // Released inside the loop because the next round's place() would overwrite the address.
        // Clearing it tells TearDown there is nothing left.
        set_args({recording_});
        call(func_8000227C);
        recording_ = 0;
    }
}

// The defaults describe an ordinary frame of a full recording: fed, no end request, index moved on
// by one. A row spells out just what differs. next is computed from the row's own index, so
// 0xFFFFFFFF gives 0.
struct FeedCase {
    const char* name;
    std::uint32_t index;
    std::uint16_t live;
    std::uint8_t valid;
    std::uint32_t frames = D::frame_count;  // in the recording
    bool ends = false;
    std::uint8_t ended_with = 0;
    bool fed = true;  // else zero input
    std::uint32_t next = index + 1;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class Feed : public Demo, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(Feed, OneFrame) {
    const FeedCase& c = GetParam();
    place(demo_recording(c.frames));
    write_u32(D::demo_frame_index, c.index);
    // The live sticks are 9, so both outcomes need a write: the recorded values when a frame is
    // fed, zeros when not.
    pad(c.live, c.valid, 9, 9);
    feed();
    EXPECT_EQ(read_u32(requests), c.ends ? 0x101u : 0x100u);
    EXPECT_EQ(read_u8(result), c.ended_with);
    if (c.fed) {
        EXPECT_TRUE(fed(c.index)) << "frame " << c.index << " fed";
    } else {
        EXPECT_TRUE(zero_input());
    }
    // Set even in the rows that start with an old record, so the fed input counts as fresh.
    EXPECT_EQ(read_u8(pad0 + PadCopy::valid), 1);
    EXPECT_EQ(read_u32(D::demo_frame_index), c.next);
}

// Below frame 840 a button ends the demo just when the pad record is fresh; at 840 the end comes
// anyway, and a held button turns the result from 4 to 5 even with an old record. The end request
// doesn't stop that frame from being fed. From 900 on the index stays put, whereas a short
// recording gives zero input past its end and still advances, 10 to 11. Index 0xFFFFFFFF acts as
// -1: nothing is fed and it advances to 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, Feed,
    ::testing::Values(FeedCase{"frame_839_raises_nothing", 839, 0, 1}, FeedCase{"frame_840_ends_with_4", 840, 0, 1, D::frame_count, true, 4},
                      FeedCase{"frame_840_held_ends_with_5", 840, 0x20, 0, D::frame_count, true, 5},
                      FeedCase{"a_live_press_ends_with_5_and_is_fed_over", 100, 0x8000, 1, D::frame_count, true, 5},
                      FeedCase{"buttons_of_an_old_record_are_no_press", 100, 0x8000, 0},
                      FeedCase{"a_fresh_record_without_buttons_is_no_press", 101, 0, 1},
                      FeedCase{"frame_899_is_the_last_fed", 899, 0, 1},
                      FeedCase{"frame_900_feeds_nothing", 900, 0, 1, D::frame_count, false, 0, false, 900},
                      FeedCase{"frames_past_900_stay", 0x7FFFFFFF, 0, 1, D::frame_count, false, 0, false, 0x7FFFFFFF},
                      FeedCase{"a_short_recording_feeds_nothing_past_its_end", 10, 0, 1, 10, false, 0, false, 11},
                      FeedCase{"its_last_frame_is_fed", 9, 0, 1, 10},
                      FeedCase{"a_short_recording_still_ends_at_840", 840, 0, 1, 10, true, 4, false, 841},
                      FeedCase{"an_index_before_the_recording_feeds_nothing", 0xFFFFFFFFu, 0, 1, D::frame_count, false, 0, false, 0}),
    [](const ::testing::TestParamInfo<FeedCase>& i) { return std::string(i.param.name); });

TEST_F(Demo, TheFrameTimeIsTheRecordingsUntilItEnds) {
    place(demo_recording(D::frame_count));
    for (std::uint32_t i : {0u, 1u, 450u, 899u}) {
        write_u32(D::demo_frame_index, i);
        EXPECT_EQ(frame_time(0.5f), demo_frame_values(i).frame_time) << i;
        EXPECT_EQ(read_u32(D::demo_frame_index), i) << "not advanced";
    }
    // 900 is the first index past a full recording. 0x80000000 is negative when read as signed and
    // must be refused too.
    for (std::uint32_t i : {900u, 901u, 0x80000000u}) {
        write_u32(D::demo_frame_index, i);
        EXPECT_EQ(frame_time(0.5f), 0.5f) << i;
    }
    set_args({recording_});
    call(func_8000227C);
    recording_ = 0;
    place(demo_recording(4));  // the heap block is exactly as long
    // Four frames are numbered 0 to 3, so 4 is the first one past the end. It is far below 900, so
    // the length of the heap block has to stop the read.
    write_u32(D::demo_frame_index, 4);
    EXPECT_EQ(frame_time(0.25f), 0.25f) << "past a short recording's end";
    // Index 0 would be valid, which leaves the zero pointer as the reason for the measured time.
    write_u32(D::demo_data, 0);
    write_u32(D::demo_frame_index, 0);
    EXPECT_EQ(frame_time(0.125f), 0.125f) << "no recording loaded";
}

TEST_F(Demo, AWholeRecordingPlaysToTheEndRequestAndEverySettingComesBack) {
    // Plays the demo twice, once to its own end and once cut short by a button at frame 500.
    for (const bool pressed : {false, true}) {
        place(demo_recording());
        write_u32(mode_flags, 0x20);
        write_u32(option_flags, 0x01000004u);
        // Levels 10, 11 and 12 are all audible, so the restore adds no muted bits and the mode
        // must return to exactly 0x20.
        for (int k = 0; k < 3; ++k) write_u8(levels + k, static_cast<std::uint8_t>(10 + k));
        write_u8(pad_layout, 1);
        write_u8(D::saved_pad_layout, 1);
        write_u32(requests, 0);
        write_u8(result, 0);
        call_game_at(run_mission_entry);
        call_game(ovl0_func_800B02A0);
        // Installing the settings took 0x20 out and left 0x10. The test puts the bit back itself,
        // giving the 0x30 checked next.
        write_u32(mode_flags, read_u32(mode_flags) | progress_menu_mission);
        EXPECT_EQ(read_u32(mode_flags), 0x30u);
        std::uint32_t ended_at = 0;
        // The limit lies a few frames past 840, so a demo that didn't end would fail the check on
        // ended_at and not loop on. Zero stands for "not ended yet".
        for (std::uint32_t i = 0; i < 845 && ended_at == 0; ++i) {
            // The time is asked for before feed(), which moves the index on; the other way round
            // it would belong to the next frame. Frame 0 has the reset time because installing the
            // settings cleared it.
            EXPECT_EQ(frame_time(1.0f), i == 0 ? first_time : demo_frame_values(i).frame_time) << i;
            pad(pressed && i == 500 ? 0x0040 : 0, 1);
            feed();
            if (i == 0) {
                EXPECT_TRUE(zero_input()) << "the first frame is cleared";
            } else {
                EXPECT_TRUE(fed(i)) << i;
            }
            // The request word was cleared before the demo began, so a nonzero value here means
            // that this frame raised the end.
            if (read_u32(requests) != 0) ended_at = i;
        }
        EXPECT_EQ(ended_at, pressed ? 500u : 840u);
        EXPECT_EQ(read_u8(result), pressed ? 5 : 4);
        // The restore has to undo the settings after either ending, so the checks that follow are
        // the same for both rounds.
        call_game_at(mission_restore_entry);
        EXPECT_EQ(read_u32(option_flags), 0x01000004u);
        EXPECT_EQ(read_u32(mode_flags), 0x20u);
        EXPECT_EQ(read_u8(pad_layout), 1);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read_u8(levels + k), 10 + k);
        set_args({recording_});
        call(func_8000227C);
        recording_ = 0;
    }
}

}  // namespace
