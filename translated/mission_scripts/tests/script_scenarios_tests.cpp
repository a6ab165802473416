// Scripts 1 to 13 and 17 run by the frame loop, each scenario twice, at 1/60 s
// and 1/30 s frames: the variables planted as the mission clock passes
// their times give the same lines, requests, sequences and flags in the
// same order, each within a frame of the coarser step of its cause, and
// the same variables and script words at the end.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mission_scripts/tests/script_run.h"
#include "records/game_progress.h"
#include "records/mission_scripts.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;

// An effect expected no earlier than `after` (the time of its cause) and
// at most four frames later (the frame that sees the cause, and timers
// that reach a threshold a frame late by their rounding).
struct Expected {
    // The strings and numbers of the effect are compared with ==, while its own time is left unset
    // here and is judged through the field below. An expected list can therefore be compared whole
    // before a single time is looked at.
    Effect effect;
    // Seconds on the mission clock. With 0.5 here the effect may come from 0.5 to about 0.567 at
    // 1/60 s frames and to about 0.633 at 1/30 s. The lower end has no tolerance, so a timed step
    // that may land a hair early is written a hundredth below its nominal time, as 3.99 for 4.
    float after;
};
// The time comes first in the call and last in the struct, so that a scenario's list reads down in
// time order. The effect is taken by value and moved, since it carries a string.
Expected at(float after, Effect e) { return {std::move(e), after}; }
// The third field is fixed at 0: this flag is recorded without an on or off value, unlike the one
// below.
Effect first_flag(std::uint32_t f) { return {"flag a", f, 0}; }
// The value is part of the comparison, so raising flag 3 and dropping it are two different
// effects: scripts 1 and 4 raise flags 1 to 4 in their first frame and drop them one stage at a
// time.
Effect second_flag(std::uint32_t f, std::uint32_t on) { return {"flag b", f, on}; }
// The name is joined into the text and both numbers stay 0. This keeps a named sequence apart from
// a numbered one, whose text is the bare word "sequence".
Effect sequence_of(const std::string& name) { return {"sequence of " + name, 0, 0}; }

// Rows of the table fill this aggregate by position, so a new field has to go at the end or every
// row must change. An empty pair of braces in a row holds the place of a field with nothing to
// check.
struct Scenario {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as the test library demands.
    const char* name;
    Routines routines;
    std::vector<Plant> plants;
    // Must leave room for the last expected effect at the coarse step, which may come 4/30 s,
    // about 0.134 s, after its time. A run that expects few effects or none is made long on
    // purpose: FiveCounterAtFour runs 10 s to show that no step follows.
    float seconds;
    // The full list in the order of occurrence. An effect that is missing, extra or out of place
    // fails the row, and so does a repeated one: TwelveTwoLossesInOneFrame has to name the loss
    // and its two lines twice.
    std::vector<Expected> expected;  // lines, requests, sequences, the camera and flags
    // Pairs of place and value. In the first two lists the place is the variable's number, in the
    // third it is the address of a script's own word. All three have the same type, so the
    // compiler won't notice a pair put in the wrong list. Places that are not listed go unchecked.
    std::vector<std::pair<std::uint32_t, std::int32_t>> words, bytes, script_words;  // at the end
    // Checked in every row, so a 0 here is a claim of its own: neither a loss nor a goal stands
    // requested when the run ends.
    std::uint32_t requests;  // the loss and goal bits at the end
};
// The test library finds this overload through the namespace of Scenario and prints the name in
// its messages. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The two bits are masked out of the request word together at the end of a run. They complement
// the loss and goal effects in the list: the effect shows when the request was made, the bit that
// it still stands.
constexpr std::uint32_t loss_bit = CameraGlobals::event_end_first, goal_bit = CameraGlobals::event_end_second;

// The amount is compared exactly. An expected list can't hold this effect for "tower", because
// run_at drops those entries before it compares.
Effect wear(const std::string& name, std::uint32_t amount) { return {"wear " + name, amount, 0}; }
Effect camera(const std::string& name) { return {"camera " + name, 0, 0}; }
Effect sequence(std::uint32_t n) { return {"sequence", n, 0}; }
// Script 3's arrival for a stage's camera.
std::vector<Expected> arrival(float after, const std::string& name) {
    // One cause yields all four in one frame, hence the shared time. With word 11 planted as 4 at
    // 0.5 s and a delay of 1.5 s, the call is arrival(2.0f, "arrive-n"). Two stages caused in the
    // same frame give two whole groups, one after the other, not interleaved.
    return {at(after, line(285, 0.0f)), at(after, line(483, 0.5f)), at(after, camera(name)), at(after, sequence(3))};
}
// Joins the parts of an expected list, the opening first and then what the plants cause. The left
// side is taken by value, so the shared openings stay unchanged when rows add to them. The right
// side can't be a bare braced list, since an operator takes no such operand; rows therefore name
// the vector type or its short alias.
std::vector<Expected> operator+(std::vector<Expected> a, const std::vector<Expected>& b) {
    // The range handed to insert must not lie in the vector that grows. It can't here, even for a
    // list added to itself, because the left side is a copy.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// This list and the other openings hold strings and are built when the program starts, in the
// order they stand in the file. The table of scenarios copies them while it is being built, so
// each has to stay above it.
const std::vector<Expected> three_opening{at(0.0f, second_flag(3, 1))};
const std::vector<Expected> three_branch_lines(float after) {
    return {at(after, line(312, 0.0f)), at(after, line(495, 0.0f)), at(after, line(269, 1.0f))};
}

// Each of the four flags is dropped by a different part of the script: flag 1 at the end of the
// chain of rows 1 and 7, flag 2 in row 6's chain, flag 3 in row 12's, and flag 4 when word 21
// reaches 2. A scenario of one chain thus expects one drop and, by leaving out the others, that
// they stay up.
const std::vector<Expected> four_opening{at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(2, 1)), at(0.0f, second_flag(3, 1)),
                                         at(0.0f, second_flag(4, 1))};
using X = std::vector<Expected>;

// Every run of script 5 starts with this line, whatever is planted. The pacing test at the end of
// the file writes it out again because it uses its own type of step.
const std::vector<Expected> five_opening{at(0.0f, line(674, 2.0f))};
// The first number is the script's own target constant, so a move of the right object to another
// target fails the comparison.
Effect move(const std::string& name) { return {"move " + name, MissionScriptFive::move_target, 0}; }

// A switch off and the matching switch on are separate effects. Script 6 expects value 0 at 0.5 s
// and value 1 at 10.5 s, which is how the ten seconds of holding are measured.
Effect enable(std::uint32_t which, std::uint32_t value) { return {"enable", which, value}; }
// The loss and its three lines come in the same frame. Word 2 jumping to 4 also fires the entries
// for its lower values, and rows add those lines after this group, because the per-frame routine
// speaks first.
std::vector<Expected> six_loss(float after) {
    return {at(after, loss()), at(after, line(17, ScriptData::loss_wait)), at(after, line(221, ScriptData::loss_wait)),
            at(after, line(331, 0.5f))};
}
// The lines for word 2 at 1, 2 and 3. SixEvents steps through the values and gets one line each at
// 2.5, 3.0 and 3.5 s; a jump from 0 to 4 passes all three thresholds and gives them together in
// this order.
std::vector<Expected> six_word_two_lines(float after) {
    return {at(after, line(11, 0.0f)), at(after, line(11, 1.0f)), at(after, line(349, 1.0f))};
}

// An effect holds whole numbers, so both floats are stored as their bit patterns: 5.0f becomes
// 0x40A00000. The comparison is then exact, with no tolerance, and a scenario has to write the
// very float that the script passes. The second number is the same in every use here; script 12's
// ferry has other numbers and is written out in its rows.
Effect steer(float x) { return {"steer beacon", std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(5.0f)}; }
// The driver's world has no named objects: each is at the far answer, the
// first proximity exactly, so it is reached in the first frame.
const std::vector<Expected> eight_opening{at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(1, 0)), at(0.0f, line(346, 0.0f)),
                                          at(0.0f, line(614, 2.0f))};

// The flag raised here is dropped again by word 3's step when byte 6 is set and byte 2 is not.
// With byte 2 set as well the step stays silent, and that row expects this opening and nothing
// more.
const std::vector<Expected> nine_opening{at(0.0f, second_flag(2, 1))};

const Scenario scenarios[] = {
    // ---- script 17 ----
    {"SeventeenByteOneAtTwo", mission_seventeen, {byte_at(0.5f, 1, 2)}, 1.0f, {}, {}, {{10, 0}, {17, 0}, {24, 0}}, {}, 0},
    {"SeventeenByteOneAtOne", mission_seventeen, {byte_at(0.5f, 1, 1)}, 1.0f, {}, {},
     {{9, 0}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1},
      {24, 1}, {25, 0}},
     {{mission16_decided, 0}}, 0},
    // ---- script 13 ----
    {"ThirteenGoalWhileWordSixty", mission_thirteen, {word_at(0.5f, 60, 1)}, 1.0f, X{at(0.5f, goal())}, {}, {}, {}, goal_bit},
    // The per-frame routine before the dispatcher: the reaction, then the
    // line of word 50's entry.
    {"ThirteenReactionAtTwelve", mission_thirteen, {word_at(0.5f, 50, 12)}, 1.5f,
     X{at(0.5f, camera("spire")), at(0.5f, first_flag(1)), at(0.5f, line(245, 0.0f)), at(0.5f, line(370, 0.5f)), at(0.5f, sequence_of("chime")),
       at(0.5f, sequence(3)), at(0.5f, line(369, 0.0f))},
     {}, {}, {{MissionScriptThirteen::reacted, 1}}, 0},
    {"ThirteenWordFiftyElevenToThirteen", mission_thirteen, {word_at(0.5f, 50, 11), word_at(1.0f, 50, 13)}, 1.5f, X{at(0.5f, line(369, 0.0f))},
     {}, {}, {{MissionScriptThirteen::reacted, 0}}, 0},
    {"ThirteenWordHundred", mission_thirteen, {word_at(0.5f, 100, 1)}, 1.0f, X{at(0.5f, line(754, 0.0f))}, {}, {}, {}, 0},
    // ---- script 12 ----
    {"TwelveTwoLossesInOneFrame", mission_twelve, {byte_at(0.5f, 81, 1), word_at(0.5f, 20, 7)}, 1.0f,
     X{at(0.5f, loss()), at(0.5f, line(93, 0.0f)), at(0.5f, line(331, 0.0f)), at(0.5f, loss()), at(0.5f, line(93, 0.0f)),
       at(0.5f, line(331, 0.0f))},
     {}, {}, {}, loss_bit},
    {"TwelveLossOnWordThirtyOne", mission_twelve, {word_at(0.5f, 31, 3)}, 1.0f,
     X{at(0.5f, loss()), at(0.5f, line(93, 0.0f)), at(0.5f, line(331, 0.0f))}, {}, {}, {}, loss_bit},
    {"TwelveLossOnWordTenBeforeItsEntry", mission_twelve, {word_at(0.5f, 10, 4)}, 1.0f,
     X{at(0.5f, loss()), at(0.5f, line(464, 0.0f)), at(0.5f, line(56, 0.0f)), at(0.5f, line(282, 0.2f))}, {}, {}, {}, loss_bit},
    {"TwelveGoalOfThreeConditions", mission_twelve, {word_at(0.5f, 32, 1), word_at(0.5f, 30, 3), byte_at(0.5f, 97, 1)}, 1.0f,
     X{at(0.5f, goal()), at(0.5f, {"steer ferry", 0, std::bit_cast<std::uint32_t>(2.0f)}), at(0.5f, first_flag(1)), at(0.69f, camera("mill")),
       at(0.69f, line(677, 0.0f)), at(0.69f, sequence(4))},
     {}, {}, {}, goal_bit},
    {"TwelveNoGoalWithoutWordThirtyTwo", mission_twelve, {word_at(0.5f, 30, 3), byte_at(0.5f, 97, 1)}, 1.0f,
     X{at(0.5f, {"steer ferry", 0, std::bit_cast<std::uint32_t>(2.0f)}), at(0.5f, first_flag(1))}, {}, {}, {}, 0},
    {"TwelveByteSixtyOneEndsTheWatch", mission_twelve, {byte_at(0.5f, 61, 1)}, 2.5f,
     X{at(1.99f, camera("ford")), at(1.99f, line(465, 0.0f)), at(1.99f, sequence(4)), at(1.99f, sequence_of("siren"))}, {}, {{120, 1}},
     {{MissionScriptTwelve::watch_active, 0}, {MissionScriptTwelve::mode_one, 0}}, 0},
    {"TwelveEvents", mission_twelve,
     {word_at(0.25f, 10, 2), byte_at(0.5f, 11, 1), byte_at(1.0f, 12, 1), byte_at(1.5f, 77, 1), byte_at(2.0f, 92, 1), word_at(2.5f, 40, 3)},
     4.5f,
     X{at(0.25f, line(56, 0.0f)), at(0.25f, line(282, 0.2f)), at(0.5f, line(55, 0.0f)), at(0.5f, line(282, 0.0f)), at(0.5f, line(191, 1.5f)),
       at(1.0f, line(486, 0.0f)), at(1.0f, line(598, 0.0f)), at(1.5f, line(171, 0.0f)), at(1.5f, line(283, 0.0f)), at(2.0f, line(662, 0.0f)),
       at(3.99f, camera("quay")), at(3.99f, line(714, 5.0f)), at(3.99f, sequence(3))},
     {}, {}, {{MissionScriptTwelve::watch_active, 1}}, 0},
    // ---- script 10 ----
    {"TenWordFiftyOneFromZeroToEight", mission_ten, {word_at(0.5f, 51, 8)}, 1.0f,
     X{at(0.5f, line(236, 0.0f)), at(0.5f, line(196, 0.0f)), at(0.5f, line(359, 0.0f))}, {}, {}, {}, 0},
    {"TenGoalAndLossInOneFrame", mission_ten, {word_at(0.5f, 99, 6), word_at(0.5f, 51, 10)}, 1.0f,
     X{at(0.5f, goal()), at(0.5f, line(541, 0.0f)), at(0.5f, loss()), at(0.5f, line(85, 0.0f)), at(0.5f, line(236, 0.0f)),
       at(0.5f, line(196, 0.0f)), at(0.5f, line(359, 0.0f))},
     {}, {}, {}, loss_bit | goal_bit},
    {"TenSixGoalsCounted", mission_ten,
     {word_at(0.5f, 50, 9), word_at(1.0f, 49, 7), word_at(1.5f, 53, 10), word_at(2.0f, 54, 12), word_at(2.5f, 55, 9), word_at(3.0f, 56, 6)}, 3.5f,
     X{at(0.5f, line(542, 0.0f)), at(0.5f, line(540, 0.0f)), at(1.0f, line(541, 0.0f)), at(1.5f, line(229, 0.0f)), at(2.0f, line(542, 0.0f)),
       at(2.0f, line(238, 1.5f)), at(2.5f, line(177, 0.0f)), at(3.0f, line(541, 0.0f)), at(3.0f, goal()), at(3.0f, line(541, 0.0f))},
     {{99, 6}}, {}, {}, goal_bit},
    {"TenFiveGoalsRaiseNothing", mission_ten,
     {word_at(0.5f, 50, 9), word_at(0.5f, 49, 7), word_at(0.5f, 53, 10), word_at(0.5f, 54, 12), word_at(0.5f, 55, 9)}, 1.0f,
     X{at(0.5f, line(542, 0.0f)), at(0.5f, line(541, 0.0f)), at(0.5f, line(229, 0.0f)), at(0.5f, line(542, 0.0f)), at(0.5f, line(177, 0.0f)),
       at(0.5f, line(540, 0.0f)), at(0.5f, line(238, 1.5f))},
     {{99, 5}}, {}, {}, 0},
    {"TenWordFiftyOneAtNineThenTen", mission_ten, {word_at(0.5f, 51, 9), word_at(1.0f, 51, 10)}, 1.5f,
     X{at(0.5f, line(236, 0.0f)), at(0.5f, line(196, 0.0f)), at(0.5f, line(359, 0.0f)), at(1.0f, loss()), at(1.0f, line(85, 0.0f))}, {}, {}, {},
     loss_bit},
    {"TenOtherLines", mission_ten,
     {word_at(0.25f, 40, 1), word_at(0.5f, 41, 1), word_at(0.75f, 45, 1), word_at(1.0f, 100, 1), word_at(1.0f, 101, 1), word_at(1.0f, 102, 1),
      word_at(1.25f, 103, 1), word_at(1.25f, 104, 1), word_at(1.25f, 105, 1), word_at(1.5f, 116, 1), word_at(1.75f, 55, 24)},
     2.0f,
     X{at(0.25f, line(580, 0.0f)), at(0.25f, line(235, 0.5f)), at(0.5f, line(234, 0.0f)), at(0.75f, line(582, 0.0f)), at(0.75f, line(237, 0.5f)),
       at(1.0f, line(287, 0.0f)), at(1.0f, line(535, 0.0f)), at(1.0f, line(170, 0.0f)), at(1.25f, line(182, 0.0f)), at(1.25f, line(196, 0.0f)),
       at(1.25f, line(170, 0.0f)), at(1.5f, line(345, 0.0f)), at(1.75f, line(177, 0.0f)), at(1.75f, line(601, 0.0f))},
     {{99, 1}}, {}, {}, 0},
    // ---- script 9 ----
    {"NineLossOnce", mission_nine, {word_at(0.5f, 5, 1), word_at(1.0f, 5, 2)}, 1.5f, nine_opening + X{at(0.5f, loss()), at(0.5f, line(356, 0.0f))},
     {}, {}, {{MissionScriptNine::loss_noted, 1}}, loss_bit},
    {"NineGoal", mission_nine, {byte_at(0.5f, 13, 1)}, 1.0f, nine_opening + X{at(0.5f, goal()), at(0.5f, first_flag(1))}, {}, {}, {}, goal_bit},
    {"NineWordThreesStepWithByteSix", mission_nine, {byte_at(0.25f, 6, 1), word_at(0.5f, 3, 1)}, 7.0f,
     nine_opening + X{at(1.49f, line(19, 0.5f)), at(1.49f, line(594, 0.0f)), at(1.49f, second_flag(2, 0)), at(6.48f, camera("ridge"))}, {},
     {{32, 1}, {14, 1}, {33, 0}}, {}, 0},
    {"NineWordThreesStepWithByteTwo", mission_nine, {byte_at(0.25f, 2, 1), byte_at(0.25f, 6, 1), word_at(0.5f, 3, 1)}, 7.0f, nine_opening, {},
     {{32, 0}, {14, 0}, {120, 1}}, {}, 0},
    {"NineWordFoursStep", mission_nine, {byte_at(0.25f, 2, 1), byte_at(0.25f, 6, 1), word_at(0.5f, 4, 1)}, 5.0f,
     nine_opening + X{at(4.49f, line(20, 0.0f)), at(4.49f, first_flag(2))}, {{6, 1}}, {{120, 1}}, {}, 0},
    {"NineEvents", mission_nine,
     {word_at(0.5f, 1, 1), word_at(1.0f, 2, 1), byte_at(1.5f, 7, 1), byte_at(1.5f, 8, 1), byte_at(1.5f, 9, 1), byte_at(2.0f, 10, 1),
      byte_at(2.5f, 11, 1), word_at(3.0f, 8, 1), byte_at(3.5f, 35, 1)},
     4.0f,
     nine_opening + X{at(0.5f, line(270, 0.0f)), at(1.0f, line(621, 1.5f)), at(1.0f, line(18, 0.0f)), at(1.5f, line(22, 0.0f)),
                      at(1.5f, line(747, 2.0f)), at(1.5f, sequence(5)), at(1.5f, line(22, 0.0f)), at(1.5f, line(747, 2.0f)), at(1.5f, sequence(5)),
                      at(1.5f, line(22, 0.0f)), at(1.5f, sequence(5)), at(2.0f, line(23, 0.0f)), at(2.5f, line(24, 0.0f)), at(2.5f, sequence(7)),
                      at(3.0f, line(11, 0.0f)), at(3.0f, line(27, 1.0f)), at(3.5f, line(665, 0.0f))},
     {}, {{15, 1}, {24, 1}, {31, 1}, {33, 1}, {32, 0}, {121, 1}, {122, 1}, {123, 1}, {124, 1}}, {}, 0},
    {"NineChainsBegunWithTheirLines", mission_nine, {word_at(0.5f, 7, 3), word_at(1.0f, 32, 1), word_at(1.5f, 11, 3), word_at(2.0f, 14, 3)}, 4.0f,
     nine_opening + X{at(0.5f, line(7, 0.0f)), at(1.0f, line(628, 0.0f)), at(1.5f, line(7, 0.0f)), at(2.0f, line(7, 0.0f))},
     {{16, 1}, {19, 1}, {20, 1}, {23, 1}, {24, 1}, {27, 1}, {28, 1}}, {}, {}, 0},
    // ---- script 8 ----
    {"EightFirstProximityAtTheFarAnswer", mission_eight, {}, 1.0f, eight_opening, {}, {{8, 1}, {6, 0}},
     {{MissionScriptEight::first_reached, 1}, {MissionScriptEight::zone_watched, 1}, {MissionScriptEight::second_reached, 0},
      {MissionScriptEight::zone_active, 0}},
     0},
    {"EightByteFiveAndWordThreeInOneFrame", mission_eight, {byte_at(0.5f, 5, 1), word_at(0.5f, 3, 1)}, 1.0f,
     eight_opening + X{at(0.5f, loss()), at(0.5f, camera("wreck")), at(0.5f, line(615, 0.0f)), at(0.5f, steer(0.05f)), at(0.5f, sequence(6))},
     {}, {}, {{MissionScriptEight::loss_given, 1}}, loss_bit},
    {"EightLossOnWordThree", mission_eight, {word_at(0.5f, 3, 1)}, 1.0f,
     eight_opening + X{at(0.5f, loss()), at(0.5f, line(351, 0.0f)), at(0.5f, line(253, 2.0f))}, {}, {}, {{MissionScriptEight::loss_given, 1}},
     loss_bit},
    {"EightGoalAtSeven", mission_eight, {word_at(0.5f, 5, 7)}, 1.0f,
     eight_opening + X{at(0.5f, goal()), at(0.5f, first_flag(1)), at(0.5f, first_flag(2)), at(0.5f, steer(0.025f)), at(0.5f, line(286, 1.0f)),
                       at(0.5f, line(631, 0.0f)), at(0.5f, line(620, 0.0f)), at(0.5f, line(348, 0.0f)), at(0.5f, steer(0.5f))},
     {}, {}, {{MissionScriptEight::goal_given, 1}}, goal_bit},
    {"EightWordFiveSteppingSixToEight", mission_eight, {word_at(0.5f, 5, 6), word_at(1.0f, 5, 8)}, 1.5f,
     eight_opening + X{at(0.5f, line(620, 0.0f)), at(0.5f, line(348, 0.0f)), at(0.5f, steer(0.5f))}, {}, {},
     {{MissionScriptEight::goal_given, 0}}, 0},
    {"EightEvents", mission_eight, {byte_at(0.5f, 10, 1), byte_at(1.0f, 12, 1), byte_at(1.5f, 14, 1)}, 2.0f,
     eight_opening + X{at(0.5f, line(263, 0.0f)), at(1.0f, line(204, 0.0f)), at(1.5f, line(228, 0.0f))}, {}, {}, {}, 0},
    // ---- script 6 ----
    // The per-frame routine runs before the dispatcher in a frame: the
    // loss's lines come before the lines of rows 2 to 4.
    {"SixWordTwoJumpingToFour", mission_six, {word_at(0.5f, 2, 4)}, 1.0f, six_loss(0.5f) + six_word_two_lines(0.5f), {}, {},
     {{MissionScriptSix::loss_given, 1}}, loss_bit},
    {"SixLossAndGoalInOneFrame", mission_six, {word_at(0.5f, 2, 4), word_at(0.5f, 4, 9)}, 1.0f,
     six_loss(0.5f) + X{at(0.5f, goal()), at(0.5f, first_flag(1)), at(0.5f, first_flag(3))} + six_word_two_lines(0.5f), {}, {},
     {{MissionScriptSix::loss_given, 1}, {MissionScriptSix::goal_given, 1}}, loss_bit | goal_bit},
    {"SixGoalOnce", mission_six, {word_at(0.5f, 4, 9), word_at(1.0f, 4, 10)}, 1.5f, X{at(0.5f, goal()), at(0.5f, first_flag(1)), at(0.5f, first_flag(3))},
     {}, {}, {{MissionScriptSix::goal_given, 1}}, goal_bit},
    // Byte 40 before the sequence speaks; byte 4 after it fires silently.
    {"SixSpokenSequenceAndTheClassHeldForTenSeconds", mission_six, {byte_at(0.25f, 40, 1), byte_at(0.5f, 35, 1), byte_at(1.0f, 4, 1)}, 11.0f,
     X{at(0.25f, line(13, 1.0f)), at(0.5f, first_flag(2)), at(0.5f, camera("cove")), at(0.5f, line(14, 1.5f)),
       at(0.5f, line(15, ScriptData::sequence_wait)), at(0.5f, line(327, 0.0f)), at(0.5f, line(574, 0.0f)), at(0.5f, line(328, 0.0f)),
       at(0.5f, line(220, 0.0f)), at(0.5f, line(329, ScriptData::sequence_wait)), at(0.5f, line(675, 8.0f)), at(0.5f, sequence(0)),
       at(0.5f, sequence_of("lagoon")), at(0.5f, enable(0, 0)), at(10.5f, enable(0, 1))},
     {}, {{50, 1}, {110, 1}}, {}, 0},
    {"SixRowSixBeforeTheSequence", mission_six, {byte_at(0.25f, 40, 1), byte_at(0.5f, 4, 1)}, 1.0f,
     X{at(0.25f, line(13, 1.0f)), at(0.5f, line(219, 0.0f)), at(0.5f, line(571, 0.0f)), at(0.5f, line(326, 0.0f))}, {}, {}, {}, 0},
    {"SixEvents", mission_six,
     {byte_at(0.5f, 32, 1), byte_at(1.0f, 2, 1), byte_at(1.5f, 31, 1), byte_at(2.0f, 51, 1), word_at(2.5f, 2, 1), word_at(3.0f, 2, 2),
      word_at(3.5f, 2, 3)},
     4.0f,
     X{at(0.5f, line(175, 1.0f)), at(1.0f, line(569, 0.0f)), at(1.0f, line(324, 1.0f)), at(1.0f, line(570, 0.0f)), at(1.0f, line(325, 0.0f)),
       at(1.5f, line(355, 1.0f)), at(2.0f, line(676, 1.0f)), at(2.5f, line(11, 0.0f)), at(3.0f, line(11, 1.0f)), at(3.5f, line(349, 1.0f))},
     {}, {}, {}, 0},
    // ---- script 5 ----
    {"FiveCounterJumpingFromOneToThree", mission_five, {word_at(0.5f, 31, 1), word_at(2.0f, 31, 3)}, 9.0f,
     five_opening + X{at(4.0f, wear("crane", 211))}, {}, {},
     {{MissionScriptFive::step_one_ready, 1}, {MissionScriptFive::step_two_ready, 0}, {MissionScriptFive::step_three_done, 1}}, 0},
    {"FiveCounterAtFour", mission_five, {word_at(0.5f, 31, 4)}, 10.0f, five_opening, {}, {},
     {{MissionScriptFive::step_one_ready, 1}, {MissionScriptFive::step_three_done, 0}, {MissionScriptFive::step_four_done, 0}}, 0},
    {"FiveSecondBranchStopsThePacing", mission_five, {byte_at(0.25f, 32, 1), word_at(0.5f, 31, 1), byte_at(1.0f, 12, 1)}, 9.0f,
     five_opening + X{at(1.0f, line(49, 2.0f)), at(1.0f, line(323, 0.5f)), at(1.0f, camera("docks")), at(1.0f, line(568, 0.0f)),
                      at(1.0f, line(48, 0.0f)), at(1.0f, line(322, 0.0f)), at(1.0f, sequence(3)), at(3.0f, move("pier")),
                      at(3.0f, move("crane")), at(3.0f, move("silo")), at(8.0f, wear("tug", 2)), at(8.0f, wear("barge", 2))},
     {}, {{111, 1}}, {{MissionScriptFive::step_one_ready, 1}, {MissionScriptFive::pair_given, 1}}, 0},
    {"FiveLossOnWordsFifteenAndSixteen", mission_five, {word_at(1.0f, 15, 3), word_at(1.0f, 16, 3)}, 1.5f,
     five_opening + X{at(1.0f, loss()), at(1.0f, loss()), at(1.0f, line(11, 1.0f)), at(1.0f, line(673, 0.0f)), at(1.0f, line(51, 0.5f)),
                      at(1.0f, line(673, 0.0f)), at(1.0f, line(52, 1.0f))},
     {}, {}, {}, loss_bit},
    {"FiveLossOnByteTwentySixOnce", mission_five, {byte_at(0.5f, 26, 1)}, 1.0f, five_opening + X{at(0.5f, loss()), at(0.5f, line(12, 0.0f))},
     {}, {}, {{MissionScriptFive::byte_26_given, 1}}, loss_bit},
    {"FiveGoalWaitsForByteThreesEvent", mission_five, {word_at(0.5f, 28, 1), byte_at(1.0f, 3, 1)}, 1.5f,
     five_opening + X{at(1.0f, line(39, 2.0f)), at(1.0f, first_flag(3)), at(1.0f, goal()), at(1.0f, first_flag(1)), at(1.0f, first_flag(2))}, {},
     {}, {{MissionScriptFive::goal_armed, 1}}, goal_bit},
    {"FiveEvents", mission_five,
     {byte_at(0.5f, 10, 1), byte_at(0.5f, 30, 1), byte_at(1.0f, 2, 1), word_at(1.5f, 29, 2), byte_at(2.0f, 4, 1), word_at(2.5f, 29, 3),
      word_at(2.5f, 30, 3), word_at(3.0f, 15, 1)},
     3.5f,
     five_opening + X{at(0.5f, line(10, 0.0f)), at(0.5f, line(39, 1.0f)), at(1.0f, line(254, 1.0f)), at(1.5f, line(40, 0.75f)),
                      at(2.0f, line(50, 2.0f)), at(2.5f, line(7, 0.0f)), at(3.0f, line(11, 1.0f))},
     {}, {}, {{MissionScriptFive::seven_given, 1}}, 0},
    // ---- script 4 ----
    // The clock's sum runs a hair behind a timed entry's countdown: the
    // steps are asked for from a little before their nominal times. The
    // chain's later steps are timed in RowTenChain below.
    {"FourRowTenChain", mission_four, {word_at(0.5f, 14, 4)}, 12.0f,
     four_opening + X{at(0.5f, line(92, 0.0f)), at(5.5f, camera("chain-c")), at(5.5f, line(488, 0.0f)), at(5.5f, line(486, 0.0f)),
                      at(5.5f, line(342, 0.0f)), at(5.5f, line(141, 1.0f)), at(5.5f, line(1, 0.0f)), at(5.5f, line(317, 0.0f)),
                      at(5.5f, line(142, 0.0f)), at(11.49f, sequence(5))},
     {{17, 1}}, {{11, 1}, {12, 1}, {16, 0}, {31, 0}, {111, 0}}, {}, 0},
    {"FourRowTwelveChain", mission_four, {word_at(0.5f, 19, 8)}, 17.0f,
     four_opening + X{at(3.5f, line(4, ScriptData::chain_line_wait)), at(3.5f, line(566, ScriptData::chain_line_wait)),
                      at(3.5f, second_flag(3, 0)), at(8.5f, camera("chain-b")), at(8.5f, sequence(3))},
     {{15, 1}}, {{40, 1}, {9, 1}, {8, 0}, {110, 0}, {111, 1}}, {}, 0},
    {"FourRowSixChain", mission_four, {word_at(0.5f, 29, 6)}, 6.0f,
     four_opening + X{at(3.5f, camera("chain-a")), at(3.5f, line(90, 0.5f)), at(3.5f, line(565, 0.0f)), at(3.5f, first_flag(1)),
                      at(3.5f, second_flag(2, 0))},
     {{1, 6}, {13, 1}}, {{6, 0}, {39, 1}, {110, 1}}, {}, 0},
    {"FourRowsOneAndSeven", mission_four, {word_at(0.5f, 25, 2), word_at(1.0f, 3, 1)}, 7.5f,
     four_opening + X{at(1.0f, line(257, 0.0f)), at(3.5f, camera("chain-d")), at(3.5f, line(5, 0.0f)), at(7.0f, second_flag(1, 0)),
                      at(7.0f, line(653, 0.0f)), at(7.0f, line(282, 0.2f)), at(7.0f, line(259, 0.0f)), at(7.0f, line(495, 0.0f))},
     {{23, 1}, {6, 1}, {12, 1}}, {{19, 1}, {20, 1}, {33, 1}, {111, 1}}, {}, 0},
    // Bytes 4 and 18 at once: only the first loss acts; the goal's test
    // keeps no guard.
    {"FourFirstLossOnlyBesideTheGoal", mission_four, {byte_at(0.5f, 4, 1), byte_at(0.5f, 18, 1), word_at(0.5f, 22, 1)}, 1.0f,
     four_opening + X{at(0.5f, loss()), at(0.5f, wear("dam", 99999)), at(0.5f, wear("depot", 99999)), at(0.5f, line(320, 0.0f)),
                      at(0.5f, line(331, 0.5f)), at(0.5f, first_flag(2)), at(0.5f, first_flag(3)), at(0.5f, first_flag(4)), at(0.5f, goal()),
                      at(0.5f, line(7, 0.0f))},
     {}, {}, {{MissionScriptFour::loss_guard, 1}}, loss_bit | goal_bit},
    {"FourLossOnByteTwentyOne", mission_four, {byte_at(0.5f, 21, 1)}, 1.0f,
     four_opening + X{at(0.5f, loss()), at(0.5f, line(86, 0.0f)), at(0.5f, line(93, 0.5f))}, {}, {}, {{MissionScriptFour::loss_guard, 1}},
     loss_bit},
    {"FourEvents", mission_four,
     {byte_at(0.25f, 111, 1), byte_at(0.5f, 26, 1), byte_at(0.5f, 28, 1), word_at(1.0f, 18, 2), word_at(1.5f, 5, 1), word_at(2.0f, 4, 1),
      word_at(2.0f, 10, 1), word_at(2.5f, 21, 2), byte_at(3.0f, 36, 1), byte_at(3.0f, 37, 1), byte_at(3.0f, 38, 1), word_at(3.5f, 111, 3)},
     4.0f,
     four_opening + X{at(0.5f, line(755, 2.0f)), at(0.5f, line(294, 0.0f)), at(0.5f, line(295, 0.0f)), at(1.0f, line(3, 0.0f)),
                      at(1.0f, line(2, 0.0f)), at(1.0f, line(143, 0.0f)), at(1.5f, line(316, 0.0f)), at(1.5f, line(91, 2.5f)),
                      at(2.0f, line(629, 0.0f)), at(2.0f, line(564, 0.0f)), at(2.0f, line(563, 0.0f)), at(2.5f, line(670, 0.0f)),
                      at(2.5f, second_flag(4, 0)), at(3.0f, wear("hangar", 15000)), at(3.0f, wear("radar", 13000)),
                      at(3.0f, wear("hangar", 15000))},
     {{20, 1}, {24, 1}}, {{17, 1}, {111, 0}}, {}, 0},

    // ---- script 3 ----
    {"ThreeStageOfWordElevenAfterItsDelay", mission_three, {word_at(0.5f, 11, 4)}, 2.5f, three_opening + arrival(2.0f, "arrive-n"), {}, {}, {},
     0},
    {"ThreeStagesOfWordsTwelveAndThirteenInOneFrame", mission_three, {word_at(1.0f, 12, 4), word_at(1.0f, 13, 5)}, 3.0f,
     three_opening + arrival(2.5f, "arrive-s") + arrival(2.5f, "arrive-e"), {}, {}, {}, 0},
    {"ThreeBranchAnnouncedCompletedAndTheGoal", mission_three, {byte_at(0.5f, 1, 1), byte_at(1.0f, 99, 1), byte_at(1.5f, 4, 1), byte_at(2.0f, 33, 1)},
     2.5f,
     three_opening + three_branch_lines(0.5f) +
         std::vector<Expected>{at(1.0f, camera("north")), at(1.0f, first_flag(2)), at(1.0f, sequence_of("bridge")), at(1.5f, first_flag(1)),
                               at(1.5f, line(313, 0.0f)), at(2.0f, goal())},
     {}, {{31, 1}, {102, 1}, {70, 0}}, {{MissionScriptThree::announced_at(1), 1}}, goal_bit},
    {"ThreeWarningAThenTheLossAfterThePause", mission_three, {byte_at(0.5f, 2, 1), byte_at(0.5f, 8, 1)}, 3.0f,
     three_opening + std::vector<Expected>{at(0.5f, line(85, 0.0f))} + three_branch_lines(0.5f) + std::vector<Expected>{at(2.5f, loss())}, {},
     {{100, 1}, {101, 0}}, {}, loss_bit},
    {"ThreeWarningBThenTheLossAfterThePause", mission_three, {word_at(1.0f, 40, 1)}, 3.5f,
     three_opening + std::vector<Expected>{at(1.0f, line(86, 0.0f)), at(3.0f, loss())}, {}, {{109, 1}, {101, 0}}, {}, loss_bit},
    // Byte 5 is branch 2's end: it marks the branch complete beside its line.
    {"ThreeEventLines", mission_three,
     {word_at(0.5f, 61, 1), byte_at(1.0f, 5, 1), byte_at(1.0f, 65, 1), byte_at(1.5f, 61, 1), byte_at(2.0f, 62, 1), byte_at(2.0f, 63, 1)}, 2.5f,
     three_opening + std::vector<Expected>{at(0.5f, line(164, 0.0f)), at(1.0f, first_flag(1)), at(1.0f, line(313, 0.0f)), at(1.0f, line(501, 0.0f)),
                                          at(1.5f, line(83, 3.0f)), at(1.5f, line(37, 0.5f)), at(2.0f, line(83, 0.0f)), at(2.0f, line(37, 0.0f)),
                                          at(2.0f, line(83, 0.0f)), at(2.0f, line(37, 0.0f))},
     {}, {{110, 1}, {111, 1}, {112, 1}, {102, 1}}, {}, 0},

    // ---- script 7 ----
    {"SevenLossAtTheFirstWordOfOne", mission_seven, {word_at(0.5f, 34, 2), word_at(0.5f, 35, 1), word_at(0.5f, 98, 6)}, 1.5f,
     {at(0.5f, loss()), at(0.5f, line(101, 0.0f))}, {{99, 0}}, {{98, 0}}, {}, loss_bit},
    {"SevenAllSixAtTwoRaiseNothing", mission_seven,
     {word_at(0.5f, 34, 2), word_at(0.5f, 35, 2), word_at(0.5f, 36, 2), word_at(0.5f, 37, 2), word_at(0.5f, 38, 2), word_at(0.5f, 39, 2)},
     1.5f, {}, {}, {}, {}, 0},
    {"SevenLaterWordOfOne", mission_seven, {word_at(0.25f, 39, 1)}, 1.0f, {at(0.25f, loss()), at(0.25f, line(101, 0.0f))}, {}, {}, {},
     loss_bit},
    {"SevenBothObjectivesInOneFrame", mission_seven, {word_at(1.0f, 98, 6), word_at(1.0f, 50, 4)}, 2.0f,
     {at(1.0f, line(100, 0.0f)), at(1.0f, first_flag(1)), at(1.0f, goal())}, {{99, 2}}, {{98, 1}, {99, 1}, {11, 1}}, {}, goal_bit},
    {"SevenObjectivesApart", mission_seven, {word_at(0.5f, 50, 4), word_at(1.5f, 98, 6)}, 2.5f,
     {at(1.5f, line(100, 0.0f)), at(1.5f, first_flag(1)), at(1.5f, goal())}, {{99, 2}}, {{98, 1}, {99, 1}, {11, 1}}, {}, goal_bit},
    {"SevenWordNinetyNineSkippingTwo", mission_seven, {word_at(0.5f, 99, 1), word_at(1.0f, 99, 3)}, 2.0f, {}, {{99, 3}}, {{11, 0}}, {}, 0},
    {"SevenAWordSteppingPastItsValue", mission_seven, {word_at(0.5f, 98, 5), word_at(1.0f, 98, 7)}, 1.5f, {}, {{99, 0}}, {{98, 0}}, {}, 0},
    {"SevenEvents", mission_seven, {word_at(0.5f, 20, 1), word_at(1.0f, 21, 3), word_at(1.5f, 13, 1), byte_at(2.0f, 127, 1)}, 2.5f,
     {at(0.5f, line(99, 1.0f)), at(0.5f, line(257, 1.6f)), at(1.0f, line(336, 0.0f)), at(1.5f, line(662, 0.0f)),
      at(2.0f, sequence_of("convoy"))},
     {}, {}, {}, 0},
    // ---- script 2 ----
    {"TwoOpeningLines", mission_two, {}, 0.5f, {at(0.0f, line(47, 2.0f)), at(0.0f, line(256, 0.0f))}, {}, {}, {{MissionScriptTwo::decided, 0}}, 0},
    {"TwoWordThirteenPassingTwoAndThree", mission_two, {word_at(0.5f, 13, 1), word_at(1.0f, 13, 3)}, 1.5f,
     {at(0.0f, line(47, 2.0f)), at(0.0f, line(256, 0.0f)), at(1.0f, line(11, 0.0f)), at(1.0f, line(556, 0.5f))}, {}, {}, {}, 0},
    {"TwoEventsOfBytesAndWords", mission_two,
     {byte_at(0.5f, 7, 1), word_at(1.0f, 10, 1), word_at(1.5f, 50, 2), byte_at(2.0f, 5, 1), byte_at(2.5f, 14, 1)}, 3.0f,
     {at(0.0f, line(47, 2.0f)), at(0.0f, line(256, 0.0f)), at(0.5f, line(76, 0.0f)), at(0.5f, line(668, 3.0f)), at(0.5f, sequence_of("gate")),
      at(1.0f, line(540, 1.0f)), at(1.5f, line(77, 0.5f)), at(2.0f, line(504, 0.3f)), at(2.5f, line(540, 0.0f)), at(2.5f, line(77, 2.0f))},
     {}, {}, {}, 0},
    {"TwoLossAndGoalInOneFrame", mission_two, {word_at(1.0f, 13, 5), byte_at(1.0f, 6, 1)}, 2.0f,
     {at(0.0f, line(47, 2.0f)), at(0.0f, line(256, 0.0f)), at(1.0f, loss()), at(1.0f, line(80, 1.0f)), at(1.0f, goal()),
      at(1.0f, first_flag(1)), at(1.0f, line(11, 0.0f)), at(1.0f, line(556, 0.5f))},
     {}, {}, {{MissionScriptTwo::decided, 1}}, loss_bit | goal_bit},
    {"TwoGoalDecidesOnce", mission_two, {byte_at(0.5f, 6, 1), word_at(1.0f, 13, 5)}, 1.5f,
     {at(0.0f, line(47, 2.0f)), at(0.0f, line(256, 0.0f)), at(0.5f, goal()), at(0.5f, first_flag(1)), at(1.0f, line(11, 0.0f)),
      at(1.0f, line(556, 0.5f))},
     {}, {}, {{MissionScriptTwo::decided, 1}}, goal_bit},
    // ---- script 1 ----
    {"OneLossOnWordTwoBeforeTheGoal", mission_one, {word_at(0.5f, 2, 3), word_at(0.5f, 10, 6)}, 1.0f,
     {at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(2, 1)), at(0.0f, second_flag(3, 1)), at(0.0f, second_flag(4, 1)), at(0.0f, line(548, 0.3f)),
      at(0.5f, loss()), at(0.5f, line(553, 0.3f))},
     {}, {}, {}, loss_bit},
    {"OneLossOnWordThree", mission_one, {word_at(0.5f, 3, 9)}, 1.0f,
     {at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(2, 1)), at(0.0f, second_flag(3, 1)), at(0.0f, second_flag(4, 1)), at(0.0f, line(548, 0.3f)),
      at(0.5f, loss()), at(0.5f, line(554, 0.3f))},
     {}, {}, {}, loss_bit},
    {"OneGoal", mission_one, {word_at(0.5f, 10, 6)}, 1.0f,
     {at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(2, 1)), at(0.0f, second_flag(3, 1)), at(0.0f, second_flag(4, 1)), at(0.0f, line(548, 0.3f)),
      at(0.5f, first_flag(3)), at(0.5f, first_flag(4)), at(0.5f, goal())},
     {}, {}, {}, goal_bit},
    {"OneLinesOfWordTwenty", mission_one, {word_at(0.5f, 20, 1)}, 1.0f,
     {at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(2, 1)), at(0.0f, second_flag(3, 1)), at(0.0f, second_flag(4, 1)),
      at(0.0f, line(548, 0.3f)), at(0.5f, line(622, ScriptData::line_wait)), at(0.5f, line(328, ScriptData::line_wait)),
      at(0.5f, line(624, ScriptData::line_wait))},
     {}, {}, {}, 0},
    // The five prompts and the final stage, each after the pause of the
    // one before (K4 = 4 s on timer 7, from 5, 0, 5, 1 and 0).
    {"OnePromptsInOrderThenTheFinalStage", mission_one, {byte_at(6.0f, 5, 0), byte_at(7.0f, 22, 1), word_at(10.0f, 1, 21)}, 17.0f,
     {at(0.0f, second_flag(1, 1)), at(0.0f, second_flag(2, 1)), at(0.0f, second_flag(3, 1)), at(0.0f, second_flag(4, 1)),
      at(0.0f, line(548, 0.3f)), at(4.0f, second_flag(1, 0)), at(4.0f, second_flag(2, 0)), at(6.0f, line(549, 0.3f)),
      at(9.0f, line(496, 0.3f)), at(13.0f, first_flag(1)), at(13.0f, first_flag(2)), at(13.0f, {"camera finale", 0, 0}),
      at(13.0f, line(552, 2.0f)), at(13.0f, second_flag(3, 0)), at(13.0f, second_flag(4, 0)), at(13.0f, {"sequence", 4, 0})},
     {{115, 6}}, {{60, 0}, {61, 1}},
     {{MissionScriptOne::prompt_a_given, 1}, {MissionScriptOne::prompt_b_given, 1}, {MissionScriptOne::prompt_c_given, 1},
      {MissionScriptOne::prompt_d_given, 1}, {MissionScriptOne::prompt_e_given, 1}, {MissionScriptOne::final_stage_begun, 1}},
     0},
};

// ScriptRun already brings the test library's base class, so the parameter comes from the bare
// interface. Taking it from TestWithParam would bring that base in a second time and make its
// members ambiguous.
class Scenarios : public ScriptRun, public ::testing::WithParamInterface<Scenario> {
protected:
    // The effects a scenario names, each checked against the time of its cause.
    std::vector<Effect> run_at(float dt) {
        // Both runs of a test read the same row, so the only thing that differs between them is
        // the frame time.
        const Scenario& s = GetParam();
        // The recorder belongs to the fixture object, which lives through both runs; without this
        // the second list would begin with the effects of the first.
        effects.clear();
        // Taken anew from the row for each run, and put in place before the script starts, as in
        // every test of this file.
        plants = s.plants;
        start(s.routines);
        std::vector<Effect> all = drive(dt, s.seconds);
        std::vector<Effect> out;
        for (const Effect& e : all) {
            // One such entry per frame would make the list depend on the frame rate: a second has
            // 60 of them at 1/60 s and 30 at 1/30 s. The expected list and the comparison of the
            // two runs both need them gone.
            if (e.what != "wear tower") out.push_back(e);  // script 1 wears its object every frame
        }
        std::vector<Effect> wanted;
        // Strips the times, so that the check below is about what happened and in which order, and
        // the times are judged one by one afterwards.
        for (const Expected& x : s.expected) wanted.push_back(x.effect);
        // This check does not end the run on a mismatch, so the variables and requests below are
        // still reported for the same failure.
        EXPECT_EQ(out, wanted) << "at dt " << dt;
        // With lists of different length the index could run past the end of the expected one, and
        // the times would be held against the wrong causes. The mismatch itself has already been
        // reported above.
        if (out.size() == s.expected.size()) {
            for (std::size_t i = 0; i < out.size(); ++i) {
                EXPECT_GE(out[i].at, s.expected[i].after) << out[i] << " at dt " << dt;
                // The four frames scale with the step, about 0.067 s at 1/60 and 0.133 s at 1/30.
                // The small constant covers the rounding of the summed clock.
                EXPECT_LE(out[i].at, s.expected[i].after + 4 * dt + 1e-4f) << out[i] << " at dt " << dt;
            }
        }
        // The variable is read as an unsigned word and turned to signed, so a row may write a
        // negative value as it is.
        for (const auto& [n, v] : s.words) EXPECT_EQ(static_cast<std::int32_t>(read_u32(MissionVariables::word_at(n))), v) << "word " << n;
        for (const auto& [n, v] : s.bytes) EXPECT_EQ(read_u8(MissionVariables::byte_at(n)), static_cast<std::uint32_t>(v)) << "byte " << n;
        // The place is a full address here, not a number to be translated, and is printed in
        // hexadecimal if the value differs.
        for (const auto& [a, v] : s.script_words) EXPECT_EQ(read_u32(a), static_cast<std::uint32_t>(v)) << std::hex << a;
        // Other bits of the request word are masked away and may hold anything. Both bits are
        // compared at once, so a goal that came along with an expected loss fails the row.
        EXPECT_EQ(requested() & (loss_bit | goal_bit), s.requests);
        return out;
    }
};

// Each run is first held to the row's own list and bounds. The two courses are then held against
// each other, since the bounds alone are wide: an effect due at 4 s could come at 4.00 in one run
// and 4.13 in the other and pass both.
TEST_P(Scenarios, RunTheSameCourseAtEitherFrameTime) {
    const std::vector<Effect> fine = run_at(1.0f / 60);
    // The test library sets the fixture up once for the whole test body. The second run needs
    // fresh variables, timers and script words, so the pair is called by hand; the library's own
    // teardown then closes the second run.
    TearDown();
    SetUp();
    // A fatal failure inside SetUp leaves only that function, not this one. Going on would drive a
    // script in a world that was not set up.
    if (HasFatalFailure()) return;
    const std::vector<Effect> coarse = run_at(1.0f / 30);
    // Both lists come filtered from run_at. The coarser of the two steps is passed, since neither
    // run can place an effect more finely than its own frames.
    expect_same_course(fine, coarse, 1.0f / 30);
}

// The function gives each test its row's name in place of an index, so a single scenario can be
// picked by name and keeps that name when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Scripts, Scenarios, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using namespace translated::records;
using namespace mission_scripts_test;

// Adds nothing to ScriptRun; it gives the test below a suite name of its own.
class HeldClock : public ScriptRun {};

// Thirty frames of a stopped clock in the middle of script 3's 1.5 s
// chain: the entry keeps its remaining seconds through them, and the stage
// arrives at the same mission clock as without the stop.
TEST_F(HeldClock, AStoppedClockFreezesAChainsRemainingSeconds) {
    // The stop is counted in frames, so its length in real time differs: 0.5 s at 1/60 s frames
    // and 1.0 s at 1/30 s. The mission time expected below is the same for both.
    constexpr std::uint32_t held_frames = 30;
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        effects.clear();
        plants = {word_at(0.5f, 11, 4)};
        // The stop comes at 1.0 s, between the plant at 0.5 s and the arrival at 2.0 s, so that it
        // falls while the chain is waiting.
        ClockStop stop{1.0f, held_frames};
        // The lambda refers to the stop of this pass of the loop, which is gone when the pass
        // ends. It therefore has to be set anew in each pass, before the script is driven.
        each_frame = [&](float now) { hold_clock(stop, now); };
        start(mission_three);
        // The held frames use up run time without moving the mission clock, so their length is
        // added: 3.0 s at the fine step and 3.5 s at the coarse one. Without it the coarse run
        // would end at mission time 1.5, before the arrival.
        const std::vector<Effect> all = drive(dt, 2.5f + held_frames * dt);
        // One entry is waiting when the clock stops. The check has to be fatal because that entry
        // is read by index below.
        ASSERT_EQ(stop.at_stop.size(), 1u) << "dt " << dt;
        // Compared for equality, with no allowance: not even one frame may be taken from the entry
        // during the stop.
        EXPECT_EQ(stop.at_stop, stop.at_restart) << "dt " << dt;
        // The chain has 1.5 s to run from 0.5 s and the clock stops at 1.0 s, so time must be
        // left. This shows that the equality above is about an entry still counting and not about
        // two spent ones.
        EXPECT_GT(stop.at_stop[0].seconds, 0.5f - dt);
        const std::vector<Effect> lines = only(all, "line");
        // The arrival speaks two lines, 285 and 483; its camera and sequence and the opening flag
        // are left out by the filter. A third line would mean that the stage had arrived twice.
        ASSERT_EQ(lines.size(), 2u) << "dt " << dt;
        EXPECT_EQ(lines[0], line(285, 0.0f));
        // The effect's time is mission time, so 2.0 s is right although the held frames have put
        // it 0.5 s or 1.0 s later in real time.
        EXPECT_GE(lines[0].at, 2.0f - 1e-4f) << "dt " << dt;
        EXPECT_LE(lines[0].at, 2.0f + 4 * dt) << "dt " << dt;
        // Clears the world for the other frame time. It also runs after the last pass, which
        // leaves a set-up fixture for the library's own teardown.
        TearDown();
        SetUp();
        if (HasFatalFailure()) return;
    }
}

}  // namespace

namespace {

// The scenario FourRowTenChain covers the first 12 s of this chain and expects bytes 16 and 31
// still at 0 there. The test below follows the chain to its end.
class RowTenChain : public ScriptRun {};

// Script 4's row 10 (word 14 reaching 4): 5 s later bytes 11 and 12, then
// from that step byte 16 at +15 s, byte 31 at +16 s and line 671 at +20 s,
// each at its time after the row fired within a frame or two of the step.
TEST_F(RowTenChain, EachStepAtItsTimeAfterTheRowFired) {
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        effects.clear();
        plants = {word_at(0.5f, 14, 4)};
        // A negative time means the byte has not been seen at 1. If it stays so to the end, the
        // difference from the firing time is negative and fails the lower bound below, so no
        // separate check is needed.
        float seen[3] = {-1.0f, -1.0f, -1.0f};
        const std::uint32_t watched[3] = {11, 16, 31};
        // Bytes leave no entry in the list of effects, so they are polled as the frames pass. Only
        // the first sight of each is kept; later frames find the time already set and don't
        // overwrite it.
        each_frame = [&](float now) {
            for (int k = 0; k < 3; ++k)
                if (seen[k] < 0 && read_u8(MissionVariables::byte_at(watched[k])) == 1) seen[k] = now;
        };
        start(mission_four);
        // The row fires at about 0.5 s and its last line follows 25 s later, so 26 s leaves about
        // half a second for the lag of the frames.
        const std::vector<Effect> all = drive(dt, 26.0f);
        const std::vector<Effect> lines = only(all, "line");
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.front(), line(92, 0.0f));
        ASSERT_EQ(lines.back(), line(671, 0.0f));
        // Taken from the run and not from the planted 0.5 s, so that the frame or so between the
        // plant and the firing of the row does not count against the steps.
        const float fired = lines.front().at;
        // The frame start that first sees a byte follows the frame that set it.
        const float offsets[3] = {5.0f, 20.0f, 21.0f};
        // The offsets add up along the chain: byte 11 at 5 s, then byte 16 at 5 + 15 = 20 s and
        // byte 31 at 5 + 16 = 21 s. Three frames are allowed because the sighting itself comes a
        // frame late; at 1/60 s byte 16 may be seen from 19.999 to 20.05 s after the firing.
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(seen[k] - fired, offsets[k] - 1e-3f) << "byte " << watched[k] << " dt " << dt;
            EXPECT_LE(seen[k] - fired, offsets[k] + 3 * dt) << "byte " << watched[k] << " dt " << dt;
        }
        // 5 s to the first step and 20 s more give 25. The line carries the time of its own frame,
        // with no late sighting, so the upper allowance is a frame smaller than for the bytes. A
        // frame early is accepted because the clock and the countdown round differently.
        EXPECT_GE(lines.back().at - fired, 25.0f - dt - 1e-3f) << "dt " << dt;
        EXPECT_LE(lines.back().at - fired, 25.0f + 2 * dt) << "dt " << dt;
        TearDown();
        SetUp();
        if (HasFatalFailure()) return;
    }
}

}  // namespace

namespace {

class PacingChain : public ScriptRun {};

// Script 5's counter at exactly 1, 2, 3 and 5, each step after the
// readiness it needs (7 s from the set-up, then 5 s from step 1): each
// effect at its time from its own cause, at either frame time. (The steps
// hang on two causes, a chain and a planted counter, so the gaps between
// them are not one chain's lag.)
TEST_F(PacingChain, TheStepsRunAtTheCounterValuesInOrder) {
    // Like Expected, but judged below with a frame's allowance on the early side too, which the
    // scenarios do not give.
    struct Step {
        Effect effect;
        float after;
    };
    // Counter value 1 is there at 1 s but waits for readiness at 7 s. Value 2, there at 8 s, waits
    // for 7 + 5 = 12 s and wears the pier 2 s later, at 14. Values 3 and 5 come when their step
    // can already run, so those effects follow the plants by 2 s: 14.5 gives 16.5 and 17.5 gives
    // 19.5.
    const std::vector<Step> expected = {{line(674, 2.0f), 0.0f},
                                        {line(11, 1.0f), 7.0f},
                                        {{"wear pier", 211, 0}, 14.0f},
                                        {{"wear crane", 211, 0}, 16.5f},
                                        {{"wear silo", 211, 0}, 19.5f}};
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        effects.clear();
        // Each value is planted after the step before it has run, because a step wants the counter
        // at exactly its own number. Jumping ahead loses a step, as in the scenario where 3
        // follows 1 at 2 s and the pier is not worn.
        plants = {word_at(1.0f, 31, 1), word_at(8.0f, 31, 2), word_at(14.5f, 31, 3), word_at(17.0f, 31, 4), word_at(17.5f, 31, 5)};
        start(mission_five);
        const std::vector<Effect> all = drive(dt, 20.0f);
        // Fatal, since the loop indexes both lists. The exact count also shows that the counter at
        // 4 gives no effect of its own.
        ASSERT_EQ(all.size(), expected.size()) << "dt " << dt;
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i], expected[i].effect) << "dt " << dt;
            // The expected times are sums of several waits, whose rounding can bring an effect a
            // frame early; hence the step is taken off the lower bound as well.
            EXPECT_GE(all[i].at, expected[i].after - dt - 1e-3f) << all[i] << " dt " << dt;
            EXPECT_LE(all[i].at, expected[i].after + 4 * dt) << all[i] << " dt " << dt;
        }
        // Both readiness words are back at 0 once their steps have run. In the scenario where the
        // counter leaves 1 before 7 s, the first readiness comes with no step to take it and is
        // still 1 at the end.
        EXPECT_EQ(read_u32(MissionScriptFive::step_one_ready), 0u);
        EXPECT_EQ(read_u32(MissionScriptFive::step_two_ready), 0u);
        EXPECT_EQ(read_u32(MissionScriptFive::step_three_done), 1u);
        EXPECT_EQ(read_u32(MissionScriptFive::step_four_done), 1u);
        TearDown();
        SetUp();
        // Stops before the other frame time if the new set-up failed, so that its failure is not
        // buried under those of a run without a world.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
