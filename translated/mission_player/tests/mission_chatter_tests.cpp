// The chatter over the seeded random number, its draws known from the
// host form of the generator: the pause and the chance, the default clip
// unlike the last, the extended choice of three classes (the energy line,
// the pairs, the single line), the pause a line sets, and the tables and
// divisors that never give a usable clip.
#include "mission_player/tests/mission_flight_fixture.h"

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/speech_queue.h"

namespace {

using namespace mission_flight_test;
using namespace translated::records;
using C = ChatterConstants;
using R = translated::records::ObjectStateRecord;

struct Line {
    std::uint32_t clip, flags;
    bool operator==(const Line&) const = default;
};

using translated::testing::RandomDraws;

// The draws func_80003B60 makes from a seed, as the chatter uses them (0..63).
std::vector<std::uint32_t> draws(std::uint32_t seed, std::uint32_t n) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t k = 1; k <= n; ++k) out.push_back(RandomDraws::draw(seed, k) & 0x3F);
    return out;
}

class Chatter : public FlightTest {
protected:
    static constexpr std::uint32_t table[6] = {401, 402, 403, 404, 405, 406};
    static constexpr std::uint32_t second_table[6] = {501, 502, 503, 504, 505, 506};
    static constexpr float pause = 7.5f;

    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t k = 0; k < 6; ++k) {
            write_u32(C::clips + 4 * k, table[k]);
            write_u32(C::second_clips + 4 * k, second_table[k]);
        }
        // Always speak, the index over all six words, no extended line
        // unless a test asks.
        write_float(C::speak_scale, 0.0f);
        write_float(C::speak_limit, 1.0f);
        write_float(C::index_divisor, 11.0f);
        write_float(C::energy_scale, 0.0f);
        write_float(C::energy_limit, 0.0f);
        write_float(C::energy_fraction, 0.5f);
        write_float(C::pair_scale, 0.0f);
        write_float(C::pair_limit, 0.0f);
        write_float(C::first_multiplier, 0.0f);
        write_float(C::first_offset, 610.0f);
        write_float(C::second_voices_first_offset, 620.0f);
        write_float(C::second_multiplier, 0.0f);
        write_float(C::second_voices_second_offset, 630.0f);
        write_float(C::second_offset, 640.0f);
        write_float(C::pause, pause);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        write_u32(random_seed, 1);
    }
    void chatter() {
        set_args({S});
        call_game(ovl0_func_8009FC40);
    }
    void extended(std::uint16_t class_code = 0) {
        write_u16(record + R::camera_set, class_code);
        write_u8(FlightGlobals::chatter_mode, 1);
    }
    std::vector<Line> lines() const {
        std::vector<Line> out;
        const std::uint32_t used = SpeechRequest::count - read_u8(SpeechState::field(SpeechState::free_entries));
        const std::uint32_t first = read_u8(SpeechState::field(SpeechState::read_index));
        for (std::uint32_t k = 0; k < used; ++k) {
            const std::uint32_t e = SpeechRequest::at((first + k) % SpeechRequest::count);
            out.push_back({read_u16(e + SpeechRequest::clip), read_u16(e + SpeechRequest::flags)});
        }
        return out;
    }
    void empty_queue() {
        write_u8(SpeechState::field(SpeechState::read_index), 0);
        write_u8(SpeechState::field(SpeechState::write_index), 0);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
    }
    std::uint32_t last() const { return read_u32(FlightGlobals::last_voice_clip); }
    float timer() const { return read_float(FlightGlobals::voice_pause_timer); }
};

TEST_F(Chatter, NothingWhileThePauseRunsOrWhenTheChanceSaysNo) {
    write_float(FlightGlobals::voice_pause_timer, 0.25f);
    chatter();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(read_u32(random_seed), 1u) << "no draw at all";
    write_float(FlightGlobals::voice_pause_timer, 0.0f);
    write_float(C::speak_limit, 0.0f);  // 0 x draw >= 0: silent
    chatter();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(1, 1)) << "the chance's one draw";
}

// Over many seeds the default clip is the table's word at draw / 11 and
// never the last one spoken; the line is captioned and sets the pause.
TEST_F(Chatter, TheDefaultClipNeverRepeatsTheLast) {
    for (std::uint32_t mission : {0u, 15u}) {
        write_u8(game_mission_index, static_cast<std::uint8_t>(mission));
        const std::uint32_t* words = mission == 15 ? second_table : table;
        for (std::uint32_t seed = 1; seed < 200; seed += 3) {
            SCOPED_TRACE(testing::Message() << "mission " << mission << " seed " << seed);
            empty_queue();
            write_float(FlightGlobals::voice_pause_timer, 0.0f);
            const std::uint32_t before = words[seed % 6];
            write_u32(FlightGlobals::last_voice_clip, before);
            write_u32(random_seed, seed);
            chatter();
            const std::vector<std::uint32_t> d = draws(seed, 64);
            std::size_t k = 1;
            while (words[d[k] / 11] == before) ++k;
            ASSERT_EQ(lines(), (std::vector<Line>{{words[d[k] / 11], speech_caption}}));
            EXPECT_EQ(last(), words[d[k] / 11]);
            EXPECT_EQ(timer(), pause);
        }
    }
}

// Only classes 0, 1 and 8 with the mode byte at 1 take the extended choice.
TEST_F(Chatter, OnlyThreeClassesWithTheModeByteTakeTheExtendedChoice) {
    write_float(C::energy_limit, 1.0f);  // the energy line whenever it may play
    write_float(record + R::energy, 60.0f);
    write_float(record + R::energy_maximum, 100.0f);
    struct Case {
        std::uint16_t class_code;
        std::uint8_t mode;
        bool energy_line;
    };
    const Case cases[] = {{0, 1, true}, {1, 1, true}, {8, 1, true}, {2, 1, false}, {3, 1, false},
                          {7, 1, false}, {0, 0, false}, {1, 2, false}, {8, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.class_code << " mode " << int(c.mode));
        empty_queue();
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        write_u16(record + R::camera_set, c.class_code);
        write_u8(FlightGlobals::chatter_mode, c.mode);
        write_u32(random_seed, 5);
        chatter();
        const std::uint32_t clip0 = table[draws(5, 2)[1] / 11];
        EXPECT_EQ(lines(), (std::vector<Line>{{c.energy_line ? C::energy_clip : clip0, speech_caption}}));
        EXPECT_EQ(timer(), pause);
    }
}

// The energy line needs the energy above the fraction and is never said
// twice in a row: the next tries fall through to the default clip, which
// as the fallback leaves the last clip at the energy line.
TEST_F(Chatter, TheEnergyLineNeedsEnergyAndNeverFollowsItself) {
    extended(8);
    write_float(C::energy_limit, 1.0f);
    write_float(record + R::energy_maximum, 100.0f);
    write_float(record + R::energy, 50.0f);  // exactly the fraction: not above
    chatter();
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].clip, C::energy_clip);
    EXPECT_EQ(last(), 0xFFFFFFFFu) << "the default clip said as the fallback keeps the last";
    write_float(record + R::energy, 50.5f);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        empty_queue();
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        chatter();
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_EQ(lines()[0].clip == C::energy_clip, round == 0);
        EXPECT_EQ(last(), C::energy_clip);
        EXPECT_EQ(timer(), pause);
    }
}

// A pair: its first line uncaptioned and never clip 652, the second
// captioned; the last clip is the first of the pair.
TEST_F(Chatter, APairSaysBothLinesAndAFirstOfSilenceOnlyTheSecond) {
    extended(1);
    write_float(C::pair_limit, 1.0f);
    struct Case {
        std::uint8_t mission;
        float first_offset;
        std::vector<Line> said;
    };
    const Case cases[] = {{0, 610.0f, {{610, 0}, {640, speech_caption}}},
                          {15, 620.0f, {{620, 0}, {630, speech_caption}}},
                          {0, 652.0f, {{640, speech_caption}}},
                          {15, 652.9f, {{630, speech_caption}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_offset);
        empty_queue();
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        write_u8(game_mission_index, c.mission);
        write_float(c.mission == 15 ? C::second_voices_first_offset : C::first_offset, c.first_offset);
        chatter();
        EXPECT_EQ(lines(), c.said);
        EXPECT_EQ(last(), static_cast<std::uint32_t>(c.first_offset));
        EXPECT_EQ(timer(), pause);
    }
}

// Neither the energy line nor a pair: a second chance draw gives the
// single line (258, or the silent 652 of the other voice set, which the
// queue drops), else the default clip without changing the last.
TEST_F(Chatter, TheSingleLineOrTheDefaultClipAfterNoPair) {
    extended(0);
    write_float(C::pair_scale, 1.0f);
    write_float(C::pair_limit, 32.0f);
    // Draws: chance, index, energy, pair, single.
    std::uint32_t single_seed = 0, default_seed = 0;
    for (std::uint32_t seed = 1; single_seed == 0 || default_seed == 0; ++seed) {
        const std::vector<std::uint32_t> d = draws(seed, 5);
        if (d[3] >= 32 && d[4] < 32 && single_seed == 0) single_seed = seed;
        if (d[3] >= 32 && d[4] >= 32 && default_seed == 0) default_seed = seed;
    }
    for (std::uint8_t mission : {std::uint8_t{0}, std::uint8_t{15}}) {
        SCOPED_TRACE(int(mission));
        write_u8(game_mission_index, mission);
        empty_queue();
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        write_u32(random_seed, single_seed);
        chatter();
        const std::vector<Line> single = {{C::single_clip, speech_caption}};
        EXPECT_EQ(lines(), mission == 15 ? std::vector<Line>() : single);
        EXPECT_EQ(last(), mission == 15 ? VoiceLineTable::silent_clip : C::single_clip);
        EXPECT_EQ(timer(), pause);

        empty_queue();
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        write_u32(random_seed, default_seed);
        chatter();
        const std::uint32_t* words = mission == 15 ? second_table : table;
        EXPECT_EQ(lines(), (std::vector<Line>{{words[draws(default_seed, 2)[1] / 11], speech_caption}}));
        EXPECT_EQ(last(), 0xFFFFFFFFu);
    }
}

// A draw past the sixth word is drawn again: with the divisor 10, draws of
// 60 to 63 name a seventh word, which is the other table's first.
TEST_F(Chatter, AnIndexPastTheTableIsDrawnAgain) {
    write_float(C::index_divisor, 10.0f);
    std::uint32_t seed = 1;
    while (draws(seed, 2)[1] < 60) ++seed;
    write_u32(random_seed, seed);
    chatter();
    const std::vector<std::uint32_t> d = draws(seed, 8);
    std::size_t k = 2;
    while (d[k] >= 60) ++k;
    EXPECT_EQ(lines(), (std::vector<Line>{{table[d[k] / 10], speech_caption}}));
}

// A table whose reachable words are all the last clip, a divisor that
// always picks the last clip, or a pair that can only repeat it: after 64
// draws the chatter says nothing this time, and the game goes on.
TEST_F(Chatter, NoUsableClipEndsTheTryAfterItsDraws) {
    struct Case {
        const char* name;
        float divisor;
        bool all_last;
        bool pair;
        std::uint32_t draws;
    };
    const Case cases[] = {{"a table of the last clip", 11.0f, true, false, 65},
                          {"a divisor that picks one word", 1000.0f, false, false, 65},
                          {"a divisor of 0", 0.0f, false, false, 65},
                          {"a pair that repeats the last", 11.0f, false, true, 2 + 2 + 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty_queue();
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_float(C::index_divisor, c.divisor);
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(C::clips + 4 * k, c.all_last ? table[0] : table[k]);
        write_u32(FlightGlobals::last_voice_clip, c.pair ? 610 : table[0]);
        if (c.pair) {
            extended(0);
            write_float(C::pair_limit, 1.0f);
        } else {
            write_u8(FlightGlobals::chatter_mode, 0);
        }
        std::uint32_t seed = 1;
        while (c.pair && draws(seed, 2)[1] / 11 == 0) ++seed;  // a default clip other than the last
        write_u32(random_seed, seed);
        chatter();
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(timer(), 0.0f);
        EXPECT_EQ(RandomDraws::draws_between(seed, read_u32(random_seed)), static_cast<int>(c.draws)) << "the draws made";
    }
}

}  // namespace
