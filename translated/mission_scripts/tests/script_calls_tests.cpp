// The scripts' routines called one at a time as the lookup finds them: each
// set-up leaves its registrations in the event table, each event routine
// its lines in the speech queue, the result routines their clamped value,
// and no routine reads what its caller left in a0..a3.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "halden/console_rdram.h"
#include "mission_core/mission_core.h"
#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"
#include "records/game_progress.h"
#include "records/mission_player_weapons.h"
#include "records/shots.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;

class ScriptCalls : public ScriptBench {};

struct Named {
    const char* name;
    const ScriptTables* tables;
};
// A script added to this table is covered by both the set-up test and the event-line test below;
// the name serves only to label a failure.
const Named scripts[] = {{"one", &script_1}, {"two", &script_2}, {"three", &script_3}, {"four", &script_4}, {"five", &script_5}, {"six", &script_6}, {"seven", &script_7}, {"eight", &script_8},
                       {"nine", &script_9}, {"ten", &script_10}, {"twelve", &script_12}, {"thirteen", &script_13}, {"seventeen", &script_17}};

// Each element is keyed by the routine that does the registering, which may be a set-up or a later
// step of a chain. The set-up test looks routines up here, and the chain test runs every element.
const std::vector<EventTimed>* const all_timed[] = {&script_3_timed, &script_4_timed, &script_5_timed, &script_6_timed, &script_9_timed,
                                                    &script_12_timed};

// The timed entries a routine registers, none when no table names it.
std::vector<TimedRegistration> timed_of(std::uint32_t routine) {
    // The first match wins, so a routine should stand in these tables once, with all its timed
    // entries together.
    for (const std::vector<EventTimed>* chains : all_timed)
        for (const EventTimed& e : *chains)
            if (e.routine == routine) return e.timed;
    // An empty answer is still a demand: the set-up test then requires that the routine registered
    // no timed entry at all.
    return {};
}

// Conditions, timed entries and lines are compared as whole lists, so an extra, absent or
// reordered item fails as surely as a wrong one.
TEST_F(ScriptCalls, EachSetUpLeavesItsRegistrationsInTheTableAndQueuesItsLines) {
    for (const Named& s : scripts) {
        // Without a fresh event table and speech queue, the previous script's registrations and
        // lines would be counted with this one's.
        fresh_mission();
        call_at(s.tables->set_up);
        EXPECT_EQ(registered(rdram), s.tables->registrations) << s.name;
        EXPECT_EQ(timed_registered(rdram), timed_of(s.tables->set_up)) << s.name;
        EXPECT_EQ(queued(rdram), expected_lines(rdram, s.tables->set_up_lines)) << s.name;
        EXPECT_EQ(v0(), 0u) << s.name;
    }
}

// Only the queued lines are compared here. The value an event routine leaves in v0 is not checked,
// unlike that of the set-ups.
TEST_F(ScriptCalls, EachEventRoutineQueuesItsLines) {
    for (const Named& s : scripts) {
        for (const EventLines& e : s.tables->events) {
            fresh_mission();  // each routine on a fresh mission: no other's variables
            open_speech(rdram);
            call_at(e.routine);
            EXPECT_EQ(queued(rdram), expected_lines(rdram, e.lines)) << s.name << " 0x" << std::hex << e.routine;
        }
    }
}

// Each step is called directly, not reached through the clock, and starts from a fresh mission.
// The table therefore holds just what that step registered, with nothing left from the step before
// it.
TEST_F(ScriptCalls, EachChainStepLeavesItsTimedEntriesInTheTable) {
    for (const std::vector<EventTimed>* chains : all_timed) {
        for (const EventTimed& e : *chains) {
            fresh_mission();
            call_at(e.routine);
            EXPECT_EQ(timed_registered(rdram), e.timed) << std::hex << e.routine;
        }
    }
}

TEST_F(ScriptCalls, ScriptThreesSetUpClearsItsAnnouncementsAndArmsItsFlag) {
    // The words are set to 1 first so that a zero afterwards proves the set-up cleared them. The
    // index starts at 1, as it does for the mission variables.
    for (std::uint32_t i = 1; i <= MissionScriptThree::branches; ++i) write_u32(MissionScriptThree::announced_at(i), 1);
    // Flag f is bit f - 1, so flag 3 is 0x04 and 0xF0 becomes 0xF4. Starting with the high bits
    // set shows that the set-up ors its flag in and does not overwrite the byte.
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0xF0);
    call_at(script_3.set_up);
    for (std::uint32_t i = 1; i <= MissionScriptThree::branches; ++i) EXPECT_EQ(read_u32(MissionScriptThree::announced_at(i)), 0u) << i;
    EXPECT_EQ(read_u8(MissionVariables::byte_at(32)), 1u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b), 0xF4u) << "flag 3 set beside the others";
    EXPECT_EQ(read_float(ShotGlobals::spare_float), ScriptData::script_three_float);
    // The set-up clears the announcement words but must leave this list alone, so its first byte
    // still has the value planted from the overlay's data.
    EXPECT_EQ(read_u8(MissionScriptThree::cleared_list), ScriptData::cleared[0]) << "the list is the overlay's, not the script's";
}

TEST_F(ScriptCalls, TheSetUpOfScriptOneLeavesItsStateAsItsMissionBegins) {
    // A nonzero filler in every word makes any word the set-up skips show up by its index.
    for (std::uint32_t k = 0; k < MissionScriptOne::word_count; ++k) write_u32(MissionScriptOne::first_word + 4 * k, 0xAAAAAAAAu);
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0xF0);
    write_float(MissionScript::float_slots + 4 * 2, 9.0f);
    call_at(script_1.set_up);
    for (std::uint32_t k = 0; k < MissionScriptOne::word_count; ++k) EXPECT_EQ(read_u32(MissionScriptOne::first_word + 4 * k), 0u) << k;
    for (std::uint32_t n : {97u, 98u, 5u, 60u}) EXPECT_EQ(read_u8(MissionVariables::byte_at(n)), 1u) << n;
    // 0xF0 with flags 1 to 4, which are 0x0F, gives 0xFF.
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b), 0xFFu) << "flags 1..4 set beside the others";
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 2), 0.0f);
}

TEST_F(ScriptCalls, ScriptTwosSetUpClearsItsDecisionAndArmsItsWord) {
    // Both words start dirty, so the zeros below come from the set-up and not from the fresh
    // mission. The armed word is the one it must raise.
    write_u32(MissionScriptTwo::decided, 1);
    write_u32(MissionScriptTwo::second_word, 5);
    call_at(script_2.set_up);
    EXPECT_EQ(read_u32(MissionScriptTwo::decided), 0u);
    EXPECT_EQ(read_u32(MissionScriptTwo::second_word), 0u);
    EXPECT_EQ(read_u32(MissionScriptTwo::armed), 1u);
}

// Each result routine subtracts its word variables from a constant of its own and stores the
// difference held to 0..255. The cases cover no deduction, a plain difference, exactly 0, below 0
// and, for some routines, above 255.
TEST_F(ScriptCalls, TheResultRoutinesHoldWhatIsLeftToAByte) {
    struct Case {
        std::uint32_t routine;
        std::int32_t w[3];  // words 2, 3 for script 1; 40, 13, 41 for script 2; 40 for script 3
        std::uint32_t result;
    };
    // The all-zero row gives each routine's constant. For 0x800F351C that is 51: 51 - 3 - 9 = 39,
    // 51 - 60 = -9 is held to 0, and 51 + 300 = 351 is held to 255. For 0x800F37AC it is 19, so 19
    // - 1 - 2 - 3 = 13.
    const Case cases[] = {{0x800F351C, {0, 0, 0}, 51},   {0x800F351C, {3, 9, 0}, 39},    {0x800F351C, {40, 11, 0}, 0},
                          {0x800F351C, {60, 0, 0}, 0},   {0x800F351C, {-300, 0, 0}, 255}, {0x800F37AC, {0, 0, 0}, 19},
                          {0x800F37AC, {1, 2, 3}, 13},   {0x800F37AC, {10, 9, 0}, 0},     {0x800F37AC, {10, 9, 1}, 0},
                          {0x800F37AC, {-100, -100, -100}, 255}, {0x800F462C, {0, 0, 0}, 1},     {0x800F462C, {1, 0, 0}, 0},
                          {0x800F462C, {7, 0, 0}, 0},      {0x800F462C, {-3, 0, 0}, 4},      {0x800F50F0, {0, 0, 0}, 100},
                          {0x800F50F0, {30, 45, 0}, 25},   {0x800F50F0, {60, 40, 0}, 0},     {0x800F50F0, {99, 2, 0}, 0},
                          {0x800F5884, {0, 0, 0}, 6},      {0x800F5884, {1, 2, 0}, 3},       {0x800F5884, {4, 3, 0}, 0},
                          {0x800F5CD8, {0, 0, 0}, 7},      {0x800F5CD8, {2, 4, 0}, 1},       {0x800F5CD8, {3, 5, 0}, 0},
                          {0x800F6A8C, {0, 0, 0}, 6},      {0x800F6A8C, {4, 0, 0}, 2},       {0x800F6A8C, {7, 0, 0}, 0}};
    for (const Case& k : cases) {
        // 0x800F37AC has no name here: it is what remains when every one of these is false, and it
        // takes the final alternatives below, words 40, 13 and 41. A routine added to the cases
        // needs its own flag, or it would be given those words.
        const bool one = k.routine == 0x800F351C, three = k.routine == 0x800F462C, four = k.routine == 0x800F50F0,
                   five = k.routine == 0x800F5884, six = k.routine == 0x800F5CD8, eight = k.routine == 0x800F6A8C;
        // Maps the three values of a case to variable numbers, with 0 for a value the routine does
        // not use. Beyond the scripts named in the struct, 0x800F50F0 takes words 27 and 28,
        // 0x800F5884 takes 40 and 15, 0x800F5CD8 takes 40 and 2, and 0x800F6A8C takes word 6
        // alone.
        const std::uint32_t words[3] = {one ? 2u : four ? 27u : eight ? 6u : 40u,
                                        one ? 3u : three || eight ? 0u : four ? 28u : five ? 15u : six ? 2u : 13u,
                                        one || three || four || five || six || eight ? 0u : 41u};
        for (int i = 0; i < 3; ++i) {
            // Variables are numbered from 1, so 0 can mark an unused value. Nothing is reset
            // between cases; each one rewrites all the words listed for its routine.
            if (words[i] != 0) write_u32(MissionVariables::word_at(words[i]), static_cast<std::uint32_t>(k.w[i]));
        }
        // A marker no case expects as its result, so a routine that stored its value in this byte
        // would be noticed.
        write_u8(GamePlayState::address + GamePlayState::mission_result, 0x5A);
        call_at(k.routine);
        EXPECT_EQ(read_u8(mission_statistics_record + MissionStatistics::script_value), k.result) << std::hex << k.routine << std::dec << " "
                                                                                                  << k.w[0] << " " << k.w[1] << " " << k.w[2];
        EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_result), 0x5Au) << "the mission's result is another byte";
        EXPECT_EQ(v0(), 0u);
        // The kept sum is not clamped: with 99 and 2 it is 101, while the result is held to 0.
        if (four) EXPECT_EQ(read_u32(MissionScriptFour::result_sum), static_cast<std::uint32_t>(k.w[0] + k.w[1])) << "the sum kept";
    }
}

// Scripts 9, 10 and 12: a sum that takes the result below 0 gives 0, no
// sum the constant, and a negative sum more, up to 255.
TEST_F(ScriptCalls, TheLaterResultRoutinesHoldWhatIsLeftToAByte) {
    struct Case {
        std::uint32_t routine;
        // Pairs of variable number and value, so a case names its own words and needs no mapping
        // by routine.
        std::vector<std::pair<std::uint32_t, std::int32_t>> words;
        std::uint32_t result;
    };
    // The constants are 38, 1 and 4. For 0x800F76F8, 38 - 30 - 5 = 3 and 38 - 40 = -2 is held to
    // 0; for 0x800F7CF8, 1 + 2 = 3; for 0x800F8DE0, 4 + 1000 is held to 255.
    const Case cases[] = {{0x800F76F8, {{37, 0}, {38, 0}}, 38},   {0x800F76F8, {{37, 30}, {38, 5}}, 3},  {0x800F76F8, {{37, 20}, {38, 18}}, 0},
                          {0x800F76F8, {{37, 25}, {38, 15}}, 0},  {0x800F76F8, {{37, -300}, {38, 0}}, 255},
                          {0x800F7CF8, {{115, 0}}, 1},            {0x800F7CF8, {{115, 1}}, 0},           {0x800F7CF8, {{115, 4}}, 0},
                          {0x800F7CF8, {{115, -2}}, 3},           {0x800F8DE0, {{10, 0}}, 4},            {0x800F8DE0, {{10, 3}}, 1},
                          {0x800F8DE0, {{10, 4}}, 0},             {0x800F8DE0, {{10, 5}}, 0},            {0x800F8DE0, {{10, -1000}}, 255}};
    for (const Case& k : cases) {
        for (const auto& [n, v] : k.words) write_u32(MissionVariables::word_at(n), static_cast<std::uint32_t>(v));
        write_u8(GamePlayState::address + GamePlayState::mission_result, 0x5A);
        call_at(k.routine);
        EXPECT_EQ(read_u8(mission_statistics_record + MissionStatistics::script_value), k.result)
            << std::hex << k.routine << std::dec << " " << k.words[0].second;
        EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_result), 0x5Au) << "the mission's result is another byte";
        EXPECT_EQ(v0(), 0u);
        // This routine's cases alone carry two words, so the second may be indexed only inside
        // this test. The sum is kept as it is, 40 for 25 and 15, though the result is 0.
        if (k.routine == 0x800F76F8) {
            EXPECT_EQ(read_u32(MissionScriptNine::result_sum), static_cast<std::uint32_t>(k.words[0].second + k.words[1].second)) << "the sum kept";
        }
    }
}

TEST_F(ScriptCalls, ScriptFoursSetUpClearsItsWordsAndArmsItsFlags) {
    write_u32(MissionScriptFour::loss_guard, 1);
    write_u32(MissionScriptFour::result_sum, 7);
    // Two high bits are set beforehand: 0x30 with flags 1 to 4 gives 0x3F, so bits already there
    // survive and the top two stay clear.
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0x30);
    call_at(script_4.set_up);
    EXPECT_EQ(read_u32(MissionScriptFour::loss_guard), 0u);
    EXPECT_EQ(read_u32(MissionScriptFour::result_sum), 0u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b), 0x3Fu) << "flags 1..4 set beside the others";
    EXPECT_EQ(read_float(ShotGlobals::spare_float), ScriptData::script_four_float);
}

TEST_F(ScriptCalls, ScriptFivesSetUpClearsItsWordsAndItsReadyStepsMarkThemselves) {
    for (std::uint32_t k = 0; k < MissionScriptFive::word_count; ++k) write_u32(MissionScriptFive::first_word + 4 * k, 0x55555555u);
    call_at(script_5.set_up);
    for (std::uint32_t k = 0; k < MissionScriptFive::word_count; ++k) EXPECT_EQ(read_u32(MissionScriptFive::first_word + 4 * k), 0u) << k;
    // The set-up has just cleared both ready words, so each 1 below comes from the routine called.
    // These routines also answer 1 in v0 where the set-ups answer 0.
    call_at(0x800F5800);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(MissionScriptFive::step_one_ready), 1u);
    call_at(0x800F57F0);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(MissionScriptFive::step_two_ready), 1u);
}

TEST_F(ScriptCalls, ScriptSixsSequenceHoldsTheFirstClassOfObjectsUntilItsTimedStep) {
    write_u32(MissionScriptSix::loss_given, 1);
    write_u32(MissionScriptSix::goal_given, 1);
    call_at(script_6.set_up);
    EXPECT_EQ(read_u32(MissionScriptSix::loss_given), 0u);
    EXPECT_EQ(read_u32(MissionScriptSix::goal_given), 0u);
    // All six bytes are raised after the set-up, so the single 0 that follows is the work of the
    // sequence routine, and the 1 at the end is the work of its timed step.
    for (std::uint32_t k = 0; k < 6; ++k) write_u8(MissionScript::enabling_bytes + k, 1);
    call_at(0x800F5A1C);
    EXPECT_EQ(read_u8(MissionScript::enabling_bytes), 0u);
    for (std::uint32_t k = 1; k < 6; ++k) EXPECT_EQ(read_u8(MissionScript::enabling_bytes + k), 1u) << "only the first class";
    for (std::uint32_t n : {50u, 110u}) EXPECT_EQ(read_u8(MissionVariables::byte_at(n)), 1u) << n;
    // The mask looks at one bit only; the other flags of this byte are left unchecked.
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a) & 2u, 2u);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), MissionScriptSix::sequence_camera);
    // The timed step is called by hand, so the test shows what it restores and not when it fires.
    call_at(0x800F5CB0);
    EXPECT_EQ(read_u8(MissionScript::enabling_bytes), 1u);
}

TEST_F(ScriptCalls, ScriptSixsRowSixSpeaksOnlyBeforeTheSequence) {
    struct Case {
        std::uint32_t byte_40, byte_35;
        std::size_t lines;
    };
    // Row six needs byte 40 at exactly 1 and byte 35 at 0; the case with 2 shows that a merely
    // nonzero byte 40 is not enough.
    for (const Case& k : {Case{1, 0, 3}, Case{1, 1, 0}, Case{0, 0, 0}, Case{2, 0, 0}}) {
        open_speech(rdram);
        write_u8(MissionVariables::byte_at(40), static_cast<std::uint8_t>(k.byte_40));
        write_u8(MissionVariables::byte_at(35), static_cast<std::uint8_t>(k.byte_35));
        call_at(0x800F5B88);
        EXPECT_EQ(queued(rdram).size(), k.lines) << k.byte_40 << "/" << k.byte_35;
        if (k.lines == 3) EXPECT_EQ(queued(rdram), (std::vector<Queued>{{219, 0}, {571, 0}, {326, 0}}));
        // The queue is emptied again so that the count below belongs to row eight alone. That row
        // depends on byte 35 and ignores byte 40: it speaks one line in every case but the second.
        open_speech(rdram);
        call_at(0x800F5C40);
        EXPECT_EQ(queued(rdram).size(), k.byte_35 == 0 ? 1u : 0u) << "row 8, byte 35 " << k.byte_35;
    }
}

TEST_F(ScriptCalls, ScriptEightsSetUpClearsItsWordsAndItsEndLeavesTheZone) {
    // 0x3F800000 is 1.0 as a float and nonzero as an integer, so a word left uncleared shows
    // whichever way the script uses it.
    for (std::uint32_t k = 0; k < MissionScriptEight::word_count; ++k) write_u32(MissionScriptEight::first_word + 4 * k, 0x3F800000u);
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0x80);
    call_at(script_8.set_up);
    for (std::uint32_t k = 0; k < MissionScriptEight::word_count; ++k) EXPECT_EQ(read_u32(MissionScriptEight::first_word + 4 * k), 0u) << k;
    // 0x80 with flag 1 gives 0x81.
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b), 0x81u);
    write_u32(MissionScriptEight::zone_active, 1);
    write_float(MissionScriptEight::zone_hold_off, 0.75f);
    write_u32(MissionScriptEight::zone_watched, 1);
    write_u32(CameraGlobals::mission_end_code, 2);  // any phase
    // Leaving the zone clears its active word and its hold-off but keeps the watch; the separate
    // routine at 0x800F6B5C is what ends the watch.
    call_at(0x800F6A54);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(read_u32(MissionScriptEight::zone_active), 0u);
    EXPECT_EQ(read_float(MissionScriptEight::zone_hold_off), 0.0f);
    EXPECT_EQ(read_u32(MissionScriptEight::zone_watched), 1u) << "the watch itself stays";
    call_at(0x800F6B5C);
    EXPECT_EQ(read_u32(MissionScriptEight::zone_watched), 0u);
}

TEST_F(ScriptCalls, ScriptSeventeensSetUpClearsMissionSixteensDecision) {
    // The set-up must clear the word whatever it held: set, already clear, or with every bit on.
    for (std::uint32_t decided : {1u, 0u, 0xFFFFFFFFu}) {
        fresh_mission();
        write_u32(mission16_decided, decided);
        // A neighbour with a known pattern catches a clear that runs past one word.
        write_u32(mission16_decided + 4, 0x77777777u);
        call_at(script_17.set_up);
        EXPECT_EQ(read_u32(mission16_decided), 0u) << decided;
        EXPECT_EQ(read_u32(mission16_decided + 4), 0x77777777u) << "the next word is another's";
        EXPECT_EQ(v0(), 0u);
    }
    // The callback opens bytes 10 to 24 whatever byte 1 holds.
    write_u8(MissionVariables::byte_at(25), 0);
    call_at(0x800FB1CC);
    // The loop reaches two bytes beyond each end, so 8, 9, 25 and 26 must still be 0 and a range
    // that is off by one fails.
    for (std::uint32_t n = 8; n <= 26; ++n) EXPECT_EQ(read_u8(MissionVariables::byte_at(n)), n >= 10 && n <= 24 ? 1u : 0u) << n;
}

TEST_F(ScriptCalls, ScriptThirteensSetUpClearsItsReactionAndItsFloat) {
    write_u32(MissionScriptThirteen::reacted, 1);
    call_at(script_13.set_up);
    EXPECT_EQ(read_u32(MissionScriptThirteen::reacted), 0u);
    EXPECT_EQ(read_float(ShotGlobals::spare_float), ScriptData::script_thirteen_float);
    // The reaction needs word 50 at 12 exactly, once.
    for (std::int32_t w : {11, 13, 120, -12}) {
        // Values one below and one above, a larger one and the negated one all leave the reaction
        // unset, so the test in the routine is equality and not a threshold.
        write_u32(MissionVariables::word_at(50), static_cast<std::uint32_t>(w));
        per_frame(ovl0_func_800F8E90);
        EXPECT_EQ(read_u32(MissionScriptThirteen::reacted), 0u) << w;
    }
    write_u32(MissionVariables::word_at(50), 12);
    per_frame(ovl0_func_800F8E90);
    EXPECT_EQ(read_u32(MissionScriptThirteen::reacted), 1u);
    // Waits are queued as float bits, hence the bit_cast for 0.5; the first line has no wait.
    EXPECT_EQ(queued(rdram), (std::vector<Queued>{{245, 0}, {370, std::bit_cast<std::uint32_t>(0.5f)}}));
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), MissionScriptThirteen::camera);
    open_speech(rdram);
    // Word 50 is still 12 here, so it is the reacted word that keeps the lines from being queued a
    // second time.
    per_frame(ovl0_func_800F8E90);
    EXPECT_TRUE(queued(rdram).empty()) << "once";
}

// Word 99 at 5 asks nothing, at 6 or more the goal on every call; word 51
// likewise at 10.
TEST_F(ScriptCalls, ScriptTensRequestsAtSixGoalsAndTenLosses) {
    call_at(script_10.set_up);
    EXPECT_EQ(read_float(ShotGlobals::spare_float), ScriptData::script_ten_float);
    struct Case {
        std::int32_t goals, losses;
        std::uint32_t requests;
    };
    const std::uint32_t loss = CameraGlobals::event_end_first, goal = CameraGlobals::event_end_second;
    // The pair 5 and 9 sits one below both thresholds, and 6 with 10 raises both bits in one call.
    // The negative pair shows that the comparison is signed: taken as unsigned, -6 would be far
    // above 6.
    for (const Case& k : {Case{5, 9, 0}, Case{6, 0, goal}, Case{7, 0, goal}, Case{0, 10, loss}, Case{0, 11, loss}, Case{6, 10, loss | goal},
                          Case{-6, -10, 0}}) {
        write_u32(MissionVariables::word_at(99), static_cast<std::uint32_t>(k.goals));
        write_u32(MissionVariables::word_at(51), static_cast<std::uint32_t>(k.losses));
        // Request bits stay raised until something clears them, so without this a case would
        // inherit the bits of the one before.
        write_u32(CameraGlobals::mission_event_flags, 0);
        per_frame(ovl0_func_800F7D24);
        EXPECT_EQ(requests() & (loss | goal), k.requests) << k.goals << ", " << k.losses;
    }
}

TEST_F(ScriptCalls, TheEmptyRoutinesChangeNothing) {
    for (std::uint32_t routine : {0x800F3514u, 0x800F37A4u, 0x800F4624u, 0x800F50E8u, 0x800F602Cu, 0x800F6034u, 0x800F76F0u, 0x800F7CF0u,
                                  0x800F8DD8u, 0x800F8E80u, 0x800F8E88u, 0x800FB1BCu, 0x800FB1C4u}) {
        // The snapshot covers 8 MB of emulated memory and is taken again for each routine, so a
        // single changed byte anywhere is pinned to the routine that wrote it.
        const std::vector<std::uint8_t> before = read_bytes(0x80000000u, 0x800000);
        // With a nonzero value left in v0, the 0 expected below has to be written by the routine
        // itself.
        ctx.r[mips::v0] = 0x1234;
        call_at(routine);
        EXPECT_EQ(v0(), 0u);
        EXPECT_TRUE(read_bytes(0x80000000u, 0x800000) == before) << std::hex << routine;
    }
}

// Installs script 2's routines in a mission's row of the routine table and calls the four hooks,
// following one mission from set-up through resume and a frame to its result. The slots hold, in
// order, the set-up, resume, result and per-frame routines.
TEST_F(ScriptCalls, TheMissionHooksReachEachOfAScriptsFourRoutines) {
    constexpr std::uint32_t mission = 2;
    const std::uint32_t routines[] = {0x800F3560, 0x800F37A4, 0x800F37AC, 0x800F3808};
    for (std::uint32_t slot = 0; slot < MissionRoutineTable::slots; ++slot) write_u32(MissionRoutineTable::at(mission, slot), routines[slot]);
    write_u32(mission_number, mission);
    // Garbage in all four argument registers shows that the hook and the set-up it reaches do not
    // depend on them.
    set_args({0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu});
    call_game(ovl0_func_800B8B80);
    EXPECT_EQ(registered(rdram), script_2.registrations);
    const std::vector<std::uint8_t> before = read_bytes(0x80000000u, 0x800000);
    call_game(ovl0_func_800B8BB8);
    EXPECT_TRUE(read_bytes(0x80000000u, 0x800000) == before) << "the resume routine does nothing";
    // Word 13 at 5 does two jobs: it makes the per-frame routine decide the loss, and it is the
    // deduction the result routine takes from 19, words 40 and 41 being 0.
    write_u32(MissionVariables::word_at(13), 5);
    mips::set_fpr_s(&ctx, 12, 1.0f / 60);
    call_game(ovl0_func_800B8C28);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags) & CameraGlobals::event_end_first, CameraGlobals::event_end_first);
    EXPECT_EQ(read_u32(MissionScriptTwo::decided), 1u);
    call_game(ovl0_func_800B8BF0);
    EXPECT_EQ(read_u8(mission_statistics_record + MissionStatistics::script_value), 14u) << "19 - 5";
}

// Missions 13 and 17 have no result: their end leaves the script value as
// it was.
TEST_F(ScriptCalls, MissionsWithoutAResultLeaveTheScriptValue) {
    constexpr std::uint32_t mission = 2;
    // Each row is in slot order. In the second, one empty routine fills both the result and the
    // per-frame slot.
    const std::uint32_t rows[2][4] = {{0x800F8E10, 0x800F8E80, 0x800F8E88, 0x800F8E90}, {0x800FB180, 0x800FB1BC, 0x800FB1C4, 0x800FB1C4}};
    for (const auto& routines : rows) {
        fresh_mission();
        for (std::uint32_t slot = 0; slot < MissionRoutineTable::slots; ++slot) write_u32(MissionRoutineTable::at(mission, slot), routines[slot]);
        write_u32(mission_number, mission);
        // The marker has to outlive both hooks; a result routine that stored anything but this
        // value would replace it.
        write_u8(mission_statistics_record + MissionStatistics::script_value, 0x5A);
        set_args({});
        call_game(ovl0_func_800B8B80);
        call_game(ovl0_func_800B8BF0);
        EXPECT_EQ(read_u8(mission_statistics_record + MissionStatistics::script_value), 0x5Au) << std::hex << routines[0];
    }
}

// Every routine of the group, from the same RDRAM, once with a0..a3 zero
// and once with them all 0xDEADBEEF.
TEST_F(ScriptCalls, NoRoutineReadsWhatItsCallerLeftInTheArgumentRegisters) {
    // A mission well under way: every variable and timer set, so that the
    // routines' tests go both ways.
    for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
        // Words run through 0 to 6 and bytes alternate between 0 and 1.
        write_u32(MissionVariables::word_at(n), n % 7);
        write_u8(MissionVariables::byte_at(n), n % 2);
    }
    for (std::uint32_t k = 0; k < MissionScript::flag_count; ++k) write_float(MissionScript::float_slots + 4 * k, 5.0f);
    write_u8(WeaponAimRecord::at(0) + WeaponAimRecord::mode, WeaponAimRecord::mode_impact);
    write_u8(WeaponAimRecord::at(0) + WeaponAimRecord::state, 2);
    // The whole RDRAM as the host holds it, copied whole: the same bytes
    // as read one emulated address at a time, at a fraction of the time.
    const auto snapshot = [this] { return std::vector<std::uint8_t>(rdram, rdram + vantor::console_rdram_size); };
    const std::vector<std::uint8_t> start = snapshot();
    // Memory and registers are both put back before each pass, so the argument registers are the
    // only difference between the two runs.
    const RegisterContext saved = ctx;
    // Going through the registry means a newly registered routine is checked without being named
    // here.
    for (const translated::FunctionEntry& f : translated::mission_scripts_functions()) {
        std::vector<std::uint8_t> after[2];
        std::uint32_t results[2];
        for (int pass = 0; pass < 2; ++pass) {
            std::memcpy(rdram, start.data(), start.size());
            ctx = saved;
            const std::uint32_t garbage = pass == 0 ? 0 : 0xDEADBEEFu;
            set_args({garbage, garbage, garbage, garbage});
            mips::set_fpr_s(&ctx, 12, 1.0f / 60);
            call_game_at(f.vram);
            results[pass] = v0();
            after[pass] = snapshot();
        }
        EXPECT_TRUE(after[0] == after[1]) << std::hex << f.vram;
        // These two exist to give an answer, so their v0 is compared as well; for the others the
        // effect on memory is what counts.
        if (f.vram == 0x800F0A98 || f.vram == 0x800F0AC0) {
            EXPECT_EQ(results[0], results[1]) << std::hex << f.vram;
        }
    }
}

TEST_F(ScriptCalls, TheViewStateReadersAnswerFromTheFirstAimRecord) {
    struct Case {
        std::uint32_t mode, state, uses, impact, left;
    };
    // The first reader answers 1 when the mode is 4 and the state is nonzero, as 4/1 and 4/255
    // show against 4/0 and 3/1. The second returns the uses byte whatever the mode, and unsigned:
    // 128 and 255 come back as they are, not as negative numbers.
    const Case cases[] = {{4, 0, 0, 0, 0}, {4, 1, 7, 1, 7}, {3, 1, 1, 0, 1}, {4, 255, 255, 1, 255}, {5, 0, 128, 0, 128}, {0, 4, 0, 0, 0}};
    const std::uint32_t record = WeaponAimRecord::at(0);
    for (const Case& k : cases) {
        write_u8(record + WeaponAimRecord::mode, k.mode);
        write_u8(record + WeaponAimRecord::state, k.state);
        write_u8(record + WeaponAimRecord::uses, k.uses);
        write_u8(WeaponAimRecord::at(1) + WeaponAimRecord::mode, WeaponAimRecord::mode_impact);  // the second record is not asked
        write_u8(WeaponAimRecord::at(1) + WeaponAimRecord::state, 1);
        call_at(0x800F0A98);
        EXPECT_EQ(v0(), k.impact) << k.mode << "/" << k.state;
        call_at(0x800F0AC0);
        EXPECT_EQ(v0(), k.left) << k.uses;
    }
}

}  // namespace
