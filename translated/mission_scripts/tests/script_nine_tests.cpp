// Script 9: its set-up's words and flag, the two delayed steps of words 3
// and 4 both ways, the value comments one at a time and all three in one
// call, the loss once and the goal on every call; then on the frame loop
// its four chains, each word and byte at its delay after the chain's event
// at either frame time, a stopped clock holding a chain's seconds, and word
// 7 reaching 3 after the loss.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"
#include "mission_scripts/tests/script_run.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/shots.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using S = MissionScriptNine;

constexpr std::uint32_t flag_byte_a = GamePlayState::address + GamePlayState::mission_flag_byte_a;
constexpr std::uint32_t flag_byte_b = GamePlayState::address + GamePlayState::mission_flag_byte_b;
constexpr std::uint32_t loss_bit = CameraGlobals::event_end_first, goal_bit = CameraGlobals::event_end_second;
Queued q(std::uint32_t clip, float wait) { return {clip, std::bit_cast<std::uint32_t>(wait)}; }

class ScriptNine : public ScriptBench {
protected:
    void byte(std::uint32_t n, std::uint32_t v) { write_u8(MissionVariables::byte_at(n), static_cast<std::uint8_t>(v)); }
    std::uint32_t byte(std::uint32_t n) const { return read_u8(MissionVariables::byte_at(n)); }
    std::int32_t word(std::uint32_t n) const { return static_cast<std::int32_t>(read_u32(MissionVariables::word_at(n))); }
};

TEST_F(ScriptNine, TheSetUpClearsItsWordsAndSetsTheSecondFlag) {
    for (std::uint32_t k = 0; k < S::word_count; ++k) write_u32(S::first_word + 4 * k, 0xAAAAAAAAu);
    write_u8(flag_byte_b, 0xF0);
    call_at(0x800F6B70);
    for (std::uint32_t k = 0; k < S::word_count; ++k) EXPECT_EQ(read_u32(S::first_word + 4 * k), 0u) << k;
    EXPECT_EQ(read_u8(flag_byte_b), 0xF2u) << "flag 2 set beside the others";
    EXPECT_EQ(read_float(ShotGlobals::spare_float), ScriptData::script_nine_float);
    EXPECT_EQ(v0(), 0u);
}

// Word 3's step a second later speaks and goes on only with byte 2 at 0
// and byte 6 at 1.
TEST_F(ScriptNine, WordThreesStepActsOnlyWithByteTwoClearAndByteSixSet) {
    struct Case {
        std::uint32_t b2, b6;
        bool acts;
    };
    for (const Case& k : {Case{0, 1, true}, Case{1, 1, false}, Case{0, 0, false}, Case{0, 2, false}, Case{1, 0, false}}) {
        fresh_mission();
        byte(2, k.b2);
        byte(6, k.b6);
        byte(33, 1);
        write_u8(flag_byte_b, 0xFF);
        call_at(0x800F6FDC);
        const auto tag = ::testing::Message() << "bytes 2, 6 = " << k.b2 << ", " << k.b6;
        if (k.acts) {
            EXPECT_EQ(queued(rdram), (std::vector<Queued>{q(19, 0.5f), q(594, 0.0f)})) << tag;
            EXPECT_EQ(timed_registered(rdram), (std::vector<TimedRegistration>{{0x800F7054, 5.0f}})) << tag;
            EXPECT_EQ(byte(33), 0u) << tag;
            EXPECT_EQ(read_u8(flag_byte_b), 0xFDu) << tag << ": flag 2 cleared alone";
        } else {
            EXPECT_TRUE(queued(rdram).empty()) << tag;
            EXPECT_TRUE(timed_registered(rdram).empty()) << tag << ": no later step";
            EXPECT_EQ(byte(33), 1u) << tag;
            EXPECT_EQ(read_u8(flag_byte_b), 0xFFu) << tag;
        }
    }
    fresh_mission();
    call_at(0x800F7054);
    EXPECT_EQ(byte(32), 1u);
    EXPECT_EQ(byte(14), 1u);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), S::camera);
}

// Word 4's step four seconds later needs byte 2 at 1 and byte 6 equal to it.
TEST_F(ScriptNine, WordFoursStepActsOnlyWithBytesTwoAndSixAtOne) {
    struct Case {
        std::uint32_t b2, b6;
        bool acts;
    };
    for (const Case& k : {Case{1, 1, true}, Case{1, 0, false}, Case{0, 0, false}, Case{2, 2, false}, Case{0, 1, false}}) {
        fresh_mission();
        byte(2, k.b2);
        byte(6, k.b6);
        byte(33, 1);
        write_u32(MissionVariables::word_at(6), 4);
        write_u8(flag_byte_a, 0);
        call_at(0x800F70B0);
        const auto tag = ::testing::Message() << "bytes 2, 6 = " << k.b2 << ", " << k.b6;
        EXPECT_EQ(queued(rdram), k.acts ? std::vector<Queued>{q(20, 0.0f)} : std::vector<Queued>{}) << tag;
        EXPECT_EQ(word(6), k.acts ? 5 : 4) << tag;
        EXPECT_EQ(read_u8(flag_byte_a), k.acts ? 2u : 0u) << tag;
        EXPECT_EQ(byte(33), k.acts ? 0u : 1u) << tag;
    }
}

TEST_F(ScriptNine, TheByteReportsOpenTheirOwnBytes) {
    const std::pair<std::uint32_t, std::uint32_t> reports[] = {{0x800F711C, 121}, {0x800F715C, 122}, {0x800F719C, 123}, {0x800F71F0, 124}};
    for (const auto& [routine, opened] : reports) {
        fresh_mission();
        call_at(routine);
        for (std::uint32_t n = 121; n <= 124; ++n) EXPECT_EQ(byte(n), n == opened ? 1u : 0u) << std::hex << routine << std::dec << " byte " << n;
    }
    fresh_mission();
    call_at(0x800F6EF4);
    for (std::uint32_t n = 1; n <= 40; ++n) {
        const bool opened = n == 15 || (n >= 24 && n <= 31) || n == 33;
        EXPECT_EQ(byte(n), opened ? 1u : 0u) << "byte " << n;
    }
    fresh_mission();
    call_at(0x800F76D0);
    EXPECT_EQ(byte(120), 1u);
}

// The watched object's fraction stepping down: each comment once, below
// its threshold strictly, all three in order when one step passes them.
TEST_F(ScriptNine, TheValueCommentsComeOnceEachBelowTheirThresholds) {
    struct Case {
        std::vector<float> fractions;
        std::vector<std::vector<Queued>> lines;  // after each
    };
    const Case cases[] = {
        {{1.0f, 0.75f, 0.7f, 0.7f, 0.5f, 0.3f, 0.25f, 0.2f, 0.9f, 0.0f},
         {{}, {}, {q(11, 0.0f)}, {}, {}, {q(26, 0.0f)}, {}, {q(28, 0.0f)}, {}, {}}},
        {{0.1f, 0.1f}, {{q(11, 0.0f), q(26, 0.0f), q(28, 0.0f)}, {}}},
        {{0.4f, 0.0f}, {{q(11, 0.0f), q(26, 0.0f)}, {q(28, 0.0f)}}},
    };
    for (const Case& k : cases) {
        fresh_mission();
        call_at(0x800F6B70);
        for (std::size_t i = 0; i < k.fractions.size(); ++i) {
            open_speech(rdram);
            write_float(NamedObjectData::intact_fraction, k.fractions[i]);
            per_frame(ovl0_func_800F6DBC);
            EXPECT_EQ(queued(rdram), k.lines[i]) << "fraction " << k.fractions[i] << " step " << i;
        }
        EXPECT_EQ(read_u32(S::third_comment), 1u);
    }
}

TEST_F(ScriptNine, TheLossComesOnceAndTheGoalIsAskedOnEveryCall) {
    call_at(0x800F6B70);
    write_u32(MissionVariables::word_at(5), 1);
    per_frame(ovl0_func_800F6DBC);
    EXPECT_EQ(queued(rdram), (std::vector<Queued>{q(356, 0.0f)}));
    EXPECT_EQ(requests() & loss_bit, loss_bit);
    EXPECT_EQ(read_u32(S::loss_noted), 1u);
    open_speech(rdram);
    write_u32(CameraGlobals::mission_event_flags, 0);
    per_frame(ovl0_func_800F6DBC);
    EXPECT_TRUE(queued(rdram).empty());
    EXPECT_EQ(requests() & loss_bit, 0u) << "asked once";
    call_at(0x800F7224);
    EXPECT_TRUE(queued(rdram).empty()) << "word 7's line stays silent after the loss";
    write_u8(MissionVariables::byte_at(13), 1);
    for (int i = 0; i < 2; ++i) {
        write_u32(CameraGlobals::mission_event_flags, 0);
        write_u8(flag_byte_a, 0);
        per_frame(ovl0_func_800F6DBC);
        EXPECT_EQ(requests() & goal_bit, goal_bit) << "call " << i;
        EXPECT_EQ(read_u8(flag_byte_a), 1u) << "call " << i;
    }
}

// Word 7 at 3 after the loss: the dispatch that fires both its entries
// keeps the first silent and still registers chain A from the second.
TEST_F(ScriptNine, WordSevenAfterTheLossStartsChainASilently) {
    call_at(0x800F6B70);
    write_u32(MissionVariables::word_at(5), 1);
    per_frame(ovl0_func_800F6DBC);
    open_speech(rdram);
    write_u32(MissionVariables::word_at(7), 3);
    set_args({});
    mips::set_fpr_s(&ctx, 12, 1.0f / 60);
    call_game(ovl0_func_800EBB90);
    EXPECT_TRUE(queued(rdram).empty());
    EXPECT_EQ(timed_registered(rdram), (std::vector<TimedRegistration>{{0x800F72A0, 1.0f}}));
    std::vector<Registration> left = script_9.registrations;
    std::erase_if(left, [](const Registration& r) { return r.c == 7; });
    EXPECT_EQ(registered(rdram), left) << "both of word 7's entries fired";
}

class ScriptNineRun : public ScriptRun {};

struct Chain {
    const char* name;
    std::uint32_t word, value;    // the event that begins it
    std::uint32_t words[4];       // in the order raised
    float word_after[4];          // seconds after the event
    std::uint32_t byte;
    float byte_after;
};
const Chain chains[] = {{"A", 7, 3, {16, 19, 17, 18}, {1.0f, 2.0f, 15.0f, 16.0f}, 20, 31.0f},
                        {"B", 32, 1, {20, 23, 21, 22}, {1.0f, 2.0f, 17.0f, 18.0f}, 21, 40.0f},
                        {"C", 11, 3, {24, 27, 25, 26}, {1.0f, 2.0f, 17.0f, 18.0f}, 22, 37.0f},
                        {"D", 14, 3, {28, 31, 29, 30}, {1.0f, 2.0f, 32.0f, 33.0f}, 23, 71.0f}};

// Each chain from its event's line: its four words, each raised once, then
// its byte, each at its delay (the frame start that sees a variable follows
// the frame that set it; a link begins counting in the frame after the
// one before fired, so the lag grows by up to a frame a link).
TEST_F(ScriptNineRun, EachChainRaisesItsWordsAndOpensItsByteAtTheirDelays) {
    for (const Chain& c : chains) {
        for (float dt : {1.0f / 60, 1.0f / 30}) {
            effects.clear();
            plants = {word_at(0.5f, c.word, static_cast<std::int32_t>(c.value))};
            float seen[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
            each_frame = [&](float now) {
                for (int k = 0; k < 4; ++k)
                    if (seen[k] < 0 && read_u32(MissionVariables::word_at(c.words[k])) != 0) seen[k] = now;
                if (seen[4] < 0 && read_u8(MissionVariables::byte_at(c.byte)) == 1) seen[4] = now;
            };
            start(mission_nine);
            const std::vector<Effect> all = drive(dt, c.byte_after + 2.0f);
            const std::vector<Effect> lines = only(all, "line");
            ASSERT_FALSE(lines.empty()) << c.name;
            const float fired = lines.front().at;
            EXPECT_GE(fired, 0.5f) << c.name;
            EXPECT_LE(fired, 0.5f + 2 * dt) << c.name;
            for (int k = 0; k < 5; ++k) {
                const float after = k < 4 ? c.word_after[k] : c.byte_after;
                const auto tag = ::testing::Message() << "chain " << c.name << " step " << k << " dt " << dt;
                ASSERT_GE(seen[k], 0.0f) << tag;
                EXPECT_GE(seen[k] - fired, after - dt) << tag;
                EXPECT_LE(seen[k] - fired, after + (k + 2) * dt + 1e-3f) << tag;
                if (k > 0) EXPECT_GT(seen[k], seen[k - 1]) << tag << ": in order";
            }
            for (std::uint32_t w : c.words) EXPECT_EQ(read_u32(MissionVariables::word_at(w)), 1u) << c.name << " word " << w;
            EXPECT_TRUE(timed_registered(rdram).empty()) << c.name << ": the last link registers nothing";
            TearDown();
            SetUp();
            if (HasFatalFailure()) return;
        }
    }
}

// Thirty frames of a stopped clock in chain A's 13 s link: the entry keeps
// its seconds through them, and word 17 rises at the same mission clock.
TEST_F(ScriptNineRun, AStoppedClockFreezesAChainsRemainingSeconds) {
    constexpr std::uint32_t held_frames = 30;
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        effects.clear();
        plants = {word_at(0.5f, 7, 3)};
        float word_17_at = -1.0f;
        ClockStop stop{5.0f, held_frames};
        each_frame = [&](float now) {
            if (word_17_at < 0 && read_u32(MissionVariables::word_at(17)) == 1) word_17_at = now;
            hold_clock(stop, now);
        };
        start(mission_nine);
        drive(dt, 17.5f + held_frames * dt);
        ASSERT_EQ(stop.at_stop.size(), 1u) << "dt " << dt;
        EXPECT_EQ(stop.at_stop[0].routine, 0x800F7300u);
        EXPECT_EQ(stop.at_stop, stop.at_restart) << "dt " << dt;
        EXPECT_GE(word_17_at, 0.5f + 15.0f - dt) << "dt " << dt;
        EXPECT_LE(word_17_at, 0.5f + 15.0f + 5 * dt) << "dt " << dt;
        TearDown();
        SetUp();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
