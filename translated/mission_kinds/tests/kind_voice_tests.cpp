// The kinds' small common routines: the bit number of a button mask, the
// once-a-mission voice lines and the repeat guard, the vibration by level
// over the real service, the channel query, the push store and the play
// area's low bound.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <string>

#include "mission_kinds/mission_kinds.h"
#include "mission_player/mission_player.h"
#include "records/mission_level.h"

namespace {

using namespace kinds_testing;
using K = KindCommonConstants;

class KindVoice : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        call_game(ovl0_func_8009FB10);  // the mission's voice lines, of the first set
    }
    std::uint32_t once(std::uint32_t clip, std::uint32_t flags = 1) {
        set_args({clip, flags});
        call_game(ovl0_func_800A5640);
        return v0();
    }
    void guarded(std::uint32_t clip, std::uint32_t flags = 1) {
        set_args({clip, flags});
        call_game(ovl0_func_800A55DC);
    }
    void replay(std::uint32_t clip) {
        set_args({clip});
        call_game(ovl0_func_800A572C);
    }
};

TEST_F(KindVoice, TheBitNumberOfAMask) {
    struct Case {
        std::uint32_t mask, bit;
    };
    // The low byte's lowest bit first, else the highest bit; a mask without
    // a bit, the upper half ignored, gives 0.
    const Case cases[] = {{0x0001, 0}, {0x0006, 1}, {0x0080, 7},  {0x0300, 9},     {0x8100, 15},     {0x0101, 0},
                          {0x4000, 14}, {0x0100, 8}, {0xFF00, 15}, {0x00F0, 4},     {0x0000, 0},      {0x10000, 0},
                          {0xFFFF0000, 0}, {0x12340800, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask);
        ctx.r[mips::v0] = ctx.r[mips::v1] = 0x55;
        set_args({c.mask});
        call_game(ovl0_func_800B099C);
        EXPECT_EQ(v0(), c.bit);
        EXPECT_EQ(v1(), c.bit);
    }
}

TEST_F(KindVoice, ALineOfTheTableIsSpokenOnceUntilItIsFreed) {
    const std::uint32_t line = read_u32(VoiceLineTable::at(3));
    EXPECT_EQ(once(line, 0x41), 1u);
    EXPECT_EQ(spoken(), (std::vector<Spoken>{{line, kind_voice_level, 0x41}}));
    EXPECT_EQ(last_clip(), line);
    EXPECT_EQ(voice_timer(), once_pause);
    EXPECT_EQ(read_u8(VoiceLineTable::played + 3), 1u);
    write_float(FlightGlobals::voice_pause_timer, 0.0f);
    EXPECT_EQ(once(line), 0u);
    EXPECT_EQ(spoken().size(), 1u);
    EXPECT_EQ(voice_timer(), 0.0f) << "nothing started";
    replay(line);
    EXPECT_EQ(read_u8(VoiceLineTable::played + 3), 0u);
    EXPECT_EQ(once(line), 1u);
    EXPECT_EQ(spoken().size(), 2u);
    // A clip outside the table is spoken every time.
    EXPECT_EQ(once(333), 1u);
    EXPECT_EQ(once(333), 1u);
    EXPECT_EQ(spoken().size(), 4u);
}

TEST_F(KindVoice, TheSilentClipIsNeverSpokenNorKept) {
    write_u32(VoiceLineTable::at(5), kind_silent_clip);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(once(kind_silent_clip), 0u);
        guarded(kind_silent_clip);
    }
    replay(kind_silent_clip);
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(last_clip(), 0xFFFFFFFFu);
    EXPECT_EQ(voice_timer(), 0.0f);
    EXPECT_EQ(read_u8(VoiceLineTable::played + 5), 0u);
}

// Clip 0x104 (the first set's first line) is spoken louder, except in the
// mission of the other voice set; only a1's low half is passed on.
TEST_F(KindVoice, TheLoudClipOutsideTheOtherVoiceSet) {
    for (std::uint8_t mission : {std::uint8_t{0}, std::uint8_t{15}}) {
        SCOPED_TRACE(int(mission));
        write_u8(game_mission_index, mission);
        call_game(ovl0_func_8009FB10);
        for (std::uint32_t f : {SpeechState::read_index, SpeechState::write_index}) write_u8(SpeechState::field(f), 0);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
        EXPECT_EQ(once(kind_loud_clip, 0x10001), 1u);
        ASSERT_EQ(spoken().size(), 1u);
        EXPECT_EQ(spoken()[0], (Spoken{kind_loud_clip, mission == 15 ? kind_voice_level : kind_loud_voice_level, 1}));
        EXPECT_EQ(read_u8(VoiceLineTable::played), mission == 15 ? 0u : 1u);
    }
}

TEST_F(KindVoice, TheGuardSpeaksAClipOnlyWhenItWasNotTheLast) {
    guarded(300, 0x40);
    guarded(300);
    EXPECT_EQ(spoken(), (std::vector<Spoken>{{300, kind_voice_level, 0x40}}));
    EXPECT_EQ(last_clip(), 300u);
    EXPECT_EQ(voice_timer(), guarded_pause);
    guarded(301);
    guarded(300);
    EXPECT_EQ(spoken().size(), 3u);
}

// ---- vibration by level ----

class KindVibration : public KindTest {
protected:
    void level(std::uint32_t n) {
        set_args({S, n});
        call_game(ovl0_func_800A54D8);
    }
    std::uint32_t port_pattern() const { return read_u32(PortRecord::table + PortRecord::pattern); }
    bool playing() const { return read_u8(PortRecord::table + PortRecord::pattern_active) != 0; }
};

TEST_F(KindVibration, AHigherLevelPlaysOutALowerOneIsReplaced) {
    level(3);
    EXPECT_EQ(port_pattern(), VibrationPatternTable::at(3));
    EXPECT_EQ(read_u32(record + R::vibration_level), 3u);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 40u);
    level(1);  // level 3 still plays
    EXPECT_EQ(port_pattern(), VibrationPatternTable::at(3));
    EXPECT_EQ(read_u32(record + R::vibration_level), 3u);
    EXPECT_EQ(read_u32(next_pattern_id), 41u);
    // The level-3 pattern over: level 1 starts.
    write_u8(PortRecord::table + PortRecord::pattern_active, 0);
    level(1);
    EXPECT_EQ(port_pattern(), VibrationPatternTable::at(1));
    EXPECT_EQ(read_u32(record + R::vibration_level), 1u);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 41u);
    // Level 3 over a playing level 1: 1 stopped, 3 started.
    ASSERT_TRUE(playing());
    level(3);
    EXPECT_EQ(port_pattern(), VibrationPatternTable::at(3));
    EXPECT_EQ(read_u32(record + R::vibration_level), 3u);
    EXPECT_EQ(read_u32(record + R::vibration_handle), 42u);
}

// A level without a pattern would hand the service what follows the
// table: nothing starts and one line says why.
TEST_F(KindVibration, ALevelPastTheTableStartsNothing) {
    testing::internal::CaptureStdout();
    level(VibrationPatternTable::count);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[aesk] ovl0_func_800A54D8: vibration level 13 has no pattern (13 patterns); nothing is started\n");
    EXPECT_FALSE(playing());
    EXPECT_EQ(read_u32(record + R::vibration_handle), 0xFFFFFFFFu);
    EXPECT_EQ(read_u32(next_pattern_id), 40u);
}

// ---- the readers and the push ----

TEST_F(KindVoice, AChannelOfModeOneAboveTheThresholdIsBusy) {
    struct Case {
        std::uint32_t mode;
        float value;
        std::uint32_t ready;
    };
    const Case cases[] = {{1, 0.75f, 0}, {1, channel_threshold, 1}, {1, 0.25f, 1}, {0, 0.75f, 1}, {2, 0.75f, 1}};
    for (std::uint32_t n = 0; n < KindChannels::count; ++n) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "channel " << n << " mode " << c.mode << " value " << c.value);
            for (std::uint32_t k = 0; k < KindChannels::count; ++k) {
                write_u32(KindChannels::modes + 4 * k, k == n ? c.mode : 1);
                write_float(KindChannels::values + 4 * k, k == n ? c.value : 1.0f);
            }
            set_args({0x300 | n});  // only the low byte
            call_game(ovl0_func_800A6EEC);
            EXPECT_EQ(v0(), c.ready);
        }
    }
}

TEST_F(KindVoice, ThePushOfAnObjectAndTheLowBound) {
    const std::uint32_t v = scratch_start;
    write_words(v, {0x3F800000, 0xFFC00001, 0x80000000});  // 1.0, a NaN, -0.0: copied as words
    set_args({1, v});
    call_game(ovl0_func_800A577C);
    EXPECT_EQ(read_bytes(R::at(1) + R::push, 12), read_bytes(v, 12));
    write_float(MissionAreaBounds::at(MissionAreaBounds::low), -123.5f);
    call_game(ovl0_func_800A5878);
    EXPECT_EQ(f0(), -123.5f);
}

}  // namespace
