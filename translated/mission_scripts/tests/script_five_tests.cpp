// Script 5's pacing called on its own: the counter word 31 must equal a
// step's value exactly and the step's readiness must hold; byte 12 stops
// every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using S = MissionScriptFive;

// Runs a table of counter, readiness and byte 12 combinations through one frame each, and compares
// the timed entries left in the event table and the script's four step words. Steps 1 and 2 clear
// their ready word when they run, while steps 3 and 4 set a done word instead.
class ScriptFive : public ScriptBench {
protected:
    void frame() { per_frame(ovl0_func_800F52E0); }
};

TEST_F(ScriptFive, APacingStepNeedsItsExactCountAndItsReadiness) {
    struct Case {
        std::int32_t counter;
        std::uint32_t one_ready, two_ready, byte_12;
        std::vector<TimedRegistration> timed;
        // Ready words are expected to survive when their step does not run: with counter 3 and
        // both ready, step 3 registers its routine and both words stay 1.
        std::uint32_t one_after, two_after, three_done, four_done;
    };
    const Case cases[] = {
        {1, 1, 0, 0, {{0x800F57F0, 5.0f}}, 0, 0, 0, 0},
        {1, 0, 0, 0, {}, 0, 0, 0, 0},
        {2, 1, 0, 0, {}, 1, 0, 0, 0},  // step 1 ready, the counter past it: nothing
        {2, 0, 1, 0, {{0x800F5810, 2.0f}}, 0, 0, 0, 0},
        {3, 1, 1, 0, {{0x800F5834, 2.0f}}, 1, 1, 1, 0},
        {4, 1, 1, 0, {}, 1, 1, 0, 0},
        {5, 0, 0, 0, {{0x800F5858, 2.0f}}, 0, 0, 0, 1},
        {6, 1, 1, 0, {}, 1, 1, 0, 0},
        {1, 1, 0, 1, {}, 1, 0, 0, 0},
        {3, 0, 0, 1, {}, 0, 0, 0, 0},
        {5, 0, 0, 1, {}, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // Needed for each row because timed_registered reads the whole table: the second row
        // expects no entries right after the first row registered one.
        fresh_mission();
        for (std::uint32_t w = 0; w < S::word_count; ++w) write_u32(S::first_word + 4 * w, 0);
        write_u32(MissionVariables::word_at(31), static_cast<std::uint32_t>(k.counter));
        write_u32(S::step_one_ready, k.one_ready);
        write_u32(S::step_two_ready, k.two_ready);
        write_u8(MissionVariables::byte_at(12), static_cast<std::uint8_t>(k.byte_12));
        frame();
        const std::string what = "counter " + std::to_string(k.counter) + " byte 12 " + std::to_string(k.byte_12);
        EXPECT_EQ(timed_registered(rdram), k.timed) << what;
        EXPECT_EQ(read_u32(S::step_one_ready), k.one_after) << what;
        EXPECT_EQ(read_u32(S::step_two_ready), k.two_after) << what;
        EXPECT_EQ(read_u32(S::step_three_done), k.three_done) << what;
        EXPECT_EQ(read_u32(S::step_four_done), k.four_done) << what;
        // A done step does not run twice.
        if (k.three_done + k.four_done != 0) {
            // Reached only by the rows where step 3 or 4 ran. The counter and the event table are
            // left as they are, so the list must still hold that single entry.
            frame();
            EXPECT_EQ(timed_registered(rdram), k.timed) << what;
        }
    }
}

}  // namespace
