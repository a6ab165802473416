// The exit table of a node over its eight kinds, with the next nodes named
// in a planted level, and the path events' conditions, effects and reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "mission_motion/tests/motion_fixture.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "records/level_objects.h"

namespace {

using namespace mission_motion_testing;
using X = PathExit;
using E = PathEvent;
using D = PathEventData;

// Two of the game's routines are run over memory laid out by hand: one picks the next node from a
// node's exit table, the other applies a single path event to an object. The first fixture plants
// a level, a node and cleared mission variables, and the second adds the event's constants and a
// blank event on top. A test writes an entry or event, calls the routine through choose() or
// run(), then reads back the motion fields, the variables and the reports caught by the message
// hook. State carries over between calls within a test, so the order of its steps matters.
constexpr float bank_step = 0.75f;

class PathEvents : public MotionTest {
protected:
    // The exit entries share this one list: set_exit() stores the bare offset in the entry, while
    // set_names() writes the bytes at the node plus the offset. One call of set_names() thus
    // changes what the entries name.
    static constexpr std::uint32_t names = 0x100;  // the node's name list, from its beginning
    static constexpr std::uint32_t event = scratch_start + 0x2000;

    void SetUp() override {
        MotionTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so the base set-up can fail and
        // still return here; this check stops the rest from running on a half-made bench.
        if (HasFatalFailure()) return;
        LevelPlan plan;
        PlannedRecord plain = named_object("plain");
        PlannedRecord banked = named_object("banked");
        // The two records differ in variant so that the banking of kind seven can be seen to
        // happen for one and not for the other.
        banked.words[PathRecord::node_variant] = D::banked_variant;
        plain.words[PathRecord::node_variant] = 2;
        plan.entries = {plain, banked};
        // The level is written into the block this call returns. The address is kept in file_
        // because TearDown() has to hand it back.
        file_ = call_v0(func_800020C0, {mission_level_size(plan), 1});
        ASSERT_NE(file_, 0u);
        level_ = write_mission_level(rdram, file_, plan);
        keep_heap_use();
        // Variables are numbered from 1, with 0 standing for none, hence the loop's inclusive end.
        for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
            write_u8(MissionVariables::byte_at(n), 0);
            write_u32(MissionVariables::word_at(n), 0);
        }
        write_float(D::exit_bank_step, bank_step);
        make_node({0, 0, 0}, {0, 0, 30}, 30.0f);
        write_u32(field(PM::path), node);
        // Poisoned so that a test finding the node, a named record or 0 here knows that the
        // routine wrote it.
        write_u32(field(PM::next_path), poison_word);
        write_u32(field(PM::lap_count), 0);
        write_float(field(PM::bank), 1.0f);
        set_names("plain|banked");
        // With the whole table set to repeat, an entry that declines falls through to one that
        // keeps the node. Tests of a single entry rely on this.
        for (std::uint32_t i = 0; i < PathRecord::exit_count; ++i) set_exit(i, X::repeat);
        reports.clear();
        // The report's bytes are copied while the message is being sent, so later writes to the
        // same memory cannot alter a kept report. Other messages are answered with 1 and dropped.
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == task_msg_motion_report) reports.push_back(bytes(argument, MotionReport::size));
            return 1u;
        };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it is taken away before the steps below and
        // before the object goes.
        on_message = nullptr;
        // After a set-up that stopped early there may be no memory or no level block, and then
        // there is nothing to give back.
        if (rdram != nullptr && file_ != 0) call_v0(func_8000227C, {file_});
        MotionTest::TearDown();
    }
    // Layout: a count byte, the text, a closing zero. "plain|banked" puts 2 at the list's start,
    // twelve characters after it and the zero at offset 13. The count is not worked out from the
    // text, so a caller with other than two names must pass it.
    void set_names(const std::string& text, std::uint8_t count = 2) {
        write_u8(node + names, count);
        for (std::uint32_t i = 0; i <= text.size(); ++i)
            write_u8(node + names + 1 + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
    // Both operands are floats even where they number a variable or count laps, as the table
    // stores them; the routine truncates them, so 3.7 means variable 3.
    void set_exit(std::uint32_t i, std::uint32_t kind, float first = 0, float second = 0) {
        const std::uint32_t e = node + PathRecord::exit(i);
        write_u32(e + X::kind, kind);
        write_float(e + X::first, first);
        write_float(e + X::second, second);
        write_u32(e + X::names, names);
    }
    // Gives 1 when the path goes on, with the next node in next_path, and 0 when it ends.
    std::uint32_t choose() {
        set_args({block, field(0)});
        call_game(ovl0_func_800E4D80);
        return v0();
    }
    std::uint32_t named(const char* name) const { return level_.named.at(name); }

    std::vector<std::vector<std::uint8_t>> reports;
    // 0 means no level block was obtained, which TearDown() tests before freeing.
    std::uint32_t file_ = 0;
    PlantedLevel level_;
};

TEST_F(PathEvents, AFirstExitOfKindZeroRepeatsForEverCountingLaps) {
    // The lap count is written by hand because the frame step does not run here; kind zero decides
    // the same way whatever it holds.
    for (std::uint32_t lap = 1; lap <= 5; ++lap) {
        write_u32(field(PM::lap_count), lap);
        EXPECT_EQ(choose(), 1u);
        EXPECT_EQ(read_u32(field(PM::next_path)), node);
        EXPECT_EQ(read_u32(field(PM::lap_count)), lap) << "the frame step counts the laps";
    }
}

TEST_F(PathEvents, KindOneWithTwoFliesTheNodeThreeTimes) {
    // With a limit of 2, laps 1 and 2 keep the node and lap 3 falls to the next entry. Rounding
    // 2.9 to 3 would keep the node once more and fail the test.
    set_exit(0, X::repeat_laps, 2.9f);  // truncated to 2
    set_exit(1, X::first_name);
    std::vector<std::uint32_t> next;
    for (std::uint32_t lap = 1; lap <= 3; ++lap) {
        write_u32(field(PM::lap_count), lap);
        EXPECT_EQ(choose(), 1u);
        next.push_back(read_u32(field(PM::next_path)));
    }
    EXPECT_EQ(next, (std::vector<std::uint32_t>{node, node, named("plain")}));
    EXPECT_EQ(read_u32(field(PM::lap_count)), 0u) << "a name taken begins the laps again";
}

struct ExitCase {
    const char* name;
    std::uint32_t kind;
    float first, second;
    std::uint32_t byte3, word4;  // byte variable 3, word variable 4
    bool taken;                  // the first name, else the second entry (kind 0) keeps the node
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitTests : public PathEvents, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTests, TakeTheFirstNameOrTryTheNextEntry) {
    const ExitCase& c = GetParam();
    write_u8(MissionVariables::byte_at(3), static_cast<std::uint8_t>(c.byte3));
    write_u32(MissionVariables::word_at(4), c.word4);
    // Entry 1 is still the repeat from the set-up, so a declined entry leads back to the node.
    // Both outcomes return 1, and next_path is what tells them apart.
    set_exit(0, c.kind, c.first, c.second);
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), c.taken ? named("plain") : node);
}

// Byte variable 0 counts as 1 and a number past 128 as 0. A held 9 meets a wanted 1, so the byte
// test asks for set or clear, not for equality. The word test passes from the wanted value
// upwards: 10 reaches 10, 9 does not, and 0xFFFFFFFE is -2, short of -1. Word variable 0 is
// declined even against -5, which a value of 0 would have reached.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExitTests,
    ::testing::Values(ExitCase{"byte_none_is_one", X::byte_test, 0, 1, 0, 0, true},
                      ExitCase{"byte_past_128_is_zero", X::byte_test, 200, 0, 0, 0, true},
                      ExitCase{"byte_past_128_is_not_one", X::byte_test, 200, 1, 0, 0, false},
                      ExitCase{"byte_set_wanted_set", X::byte_test, 3, 1, 9, 0, true},
                      ExitCase{"byte_clear_wanted_set", X::byte_test, 3, 1, 0, 0, false},
                      ExitCase{"byte_clear_wanted_clear", X::byte_test, 3.7f, 0, 0, 0, true},
                      ExitCase{"word_reached", X::word_test, 4, 10, 0, 10, true},
                      ExitCase{"word_short", X::word_test, 4, 10, 0, 9, false},
                      ExitCase{"word_negative_short", X::word_test, 4, -1, 0, 0xFFFFFFFEu, false},
                      ExitCase{"word_of_none", X::word_test, 0, -5, 0, 0, false},
                      ExitCase{"first_name", X::first_name, 0, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathEvents, KindSevenWaitsAndBanksIntoAVariantOneNode) {
    set_exit(0, X::wait_then_name, 2.5f);
    // The order is swapped because this kind takes the first name. The bank is added to, not
    // replaced: 1.0 + 0.75 = 1.75.
    set_names("banked|plain");
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), named("banked"));
    EXPECT_EQ(motion_float(PM::hold_time), 2.5f);
    EXPECT_EQ(motion_float(PM::bank), 1.0f + bank_step);
    // The bank is not reset between the two choices, so 1.75 must still stand after the second.
    set_names("plain|banked");
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), named("plain"));
    EXPECT_EQ(motion_float(PM::bank), 1.0f + bank_step) << "variant 2 does not bank";
}

// The name is the draw of the game's generator modulo the count, by the
// Python model's draws.
TEST_F(PathEvents, KindFourTakesTheNameOfTheDraw) {
    set_exit(0, X::random_name);
    for (std::uint32_t seed : {1u, 2u, 3u, 0xBEEFu}) {
        // Written anew each round, so that the choice is compared with the model's first draw from
        // that seed. The parity test below holds because the list has two names.
        write_u32(random_seed, seed);
        const std::uint32_t draw = mission_objects_testing::model_draws(seed, 1)[0];
        EXPECT_EQ(choose(), 1u);
        EXPECT_EQ(read_u32(field(PM::next_path)), named(draw % 2 == 0 ? "plain" : "banked")) << "seed " << seed;
    }
}

TEST_F(PathEvents, KindSixEndsThePathAndMayScore) {
    // Cleared first, and the operand 0 is tried before 1, since nothing here clears the flag again
    // once it is set.
    write_u8(block + B::score_on_remove, 0);
    set_exit(0, X::path_end, 0.0f);
    EXPECT_EQ(choose(), 0u);
    EXPECT_EQ(read_u8(block + B::score_on_remove), 0u);
    set_exit(0, X::path_end, 1.0f);
    EXPECT_EQ(choose(), 0u);
    EXPECT_EQ(read_u8(block + B::score_on_remove), 1u);
}

TEST_F(PathEvents, EightEntriesWithoutADecisionKeepTheNode) {
    // Ten laps are past the limit of 1 in each entry, so the whole table declines. Unlike a name
    // being taken, this leaves the lap count alone.
    write_u32(field(PM::lap_count), 10);
    for (std::uint32_t i = 0; i < PathRecord::exit_count; ++i) set_exit(i, X::repeat_laps, 1.0f);
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), node);
    EXPECT_EQ(read_u32(field(PM::lap_count)), 10u);
}

TEST_F(PathEvents, ANameTheLevelDoesNotHoldEndsThePath) {
    // A random choice from an empty list has no count to divide the draw by; it ends the path just
    // as an unknown name does.
    for (auto [kind, text, count] : {std::tuple{X::first_name, "nowhere", 1}, std::tuple{X::random_name, "", 0},
                                     std::tuple{X::wait_then_name, "nowhere", 1}}) {
        set_exit(0, kind, 3.0f);
        set_names(text, static_cast<std::uint8_t>(count));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(choose(), 0u);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The node's address is spelled out in the expected text, so moving the fixture's node
        // means changing it here as well.
        EXPECT_NE(out.find("[aesk] ovl0_func_800E4D80: an exit of node 0x80600800 names no path record"),
                  std::string::npos)
            << out;
        EXPECT_EQ(read_u32(field(PM::next_path)), 0u);
        EXPECT_EQ(motion_float(PM::bank), 1.0f) << "nothing read at 0";
    }
}

}  // namespace

namespace {

// The event constants as planted.
constexpr float least_speed = 3.0f, ramp_phase = 90.0f, sway_scale = 2.0f, sway_relative_scale = 0.5f;
constexpr float loop_from_zero = 180.0f, loop_back = -90.0f, loop_back_angle = 360.0f;

class Events : public PathEvents {
protected:
    void SetUp() override {
        PathEvents::SetUp();
        if (HasFatalFailure()) return;
        for (auto [at, v] : {std::pair{D::ramp_least_speed, least_speed}, {D::ramp_phase, ramp_phase},
                             {D::sway_scale, sway_scale}, {D::sway_relative_scale, sway_relative_scale},
                             {D::loop_from_zero_rate, loop_from_zero}, {D::loop_back_rate, loop_back},
                             {D::loop_back_angle, loop_back_angle}})
            write_float(at, v);
        // Runs up to where an argument after the last would begin. Zeroed variable numbers mean no
        // condition and no change, so a test sets just the parts it is about.
        for (std::uint32_t at = 0; at < E::argument(E::argument_count); at += 4) write_u32(event + at, 0);
        write_u16(block + B::object_flags, 0);
        write_float(field(PM::speed), 10.0f);
        write_float(field(PM::sway_amplitude_base), 4.0f);
    }
    // Arguments not passed keep what an earlier call in the same test wrote, and the condition
    // fields are not touched.
    void event_of(std::uint32_t type, std::initializer_list<std::uint32_t> args) {
        write_u16(event + E::type, static_cast<std::uint16_t>(type));
        std::uint32_t i = 0;
        for (std::uint32_t a : args) write_u32(event + E::argument(i++), a);
    }
    // Gives 1 for a text report, which is left for the caller to send, and 0 in the other runs
    // whose result is checked.
    std::uint32_t run() {
        set_args({block, event});
        call_game(ovl0_func_800E57C8);
        return v0();
    }
    // Puts a big-endian word together from the copied bytes. A report number that was not received
    // throws from at() instead of reading past the list.
    std::uint32_t report_word(std::size_t n, std::uint32_t at) const {
        const auto& r = reports.at(n);
        return static_cast<std::uint32_t>(r[at]) << 24 | static_cast<std::uint32_t>(r[at + 1]) << 16 |
               static_cast<std::uint32_t>(r[at + 2]) << 8 | r[at + 3];
    }
};

TEST_F(Events, ConditionsNotMetDoNothing) {
    event_of(E::report_words, {1, 2, 3, 4, 5, 6});
    write_u32(event + E::set_byte_var, 5);
    write_u32(event + E::set_byte_value, 0x1FF);
    // Three ways to fail: byte variable 3 holds 0, variable 200 is past the last and counts as 0,
    // and word variable 4 holds 0, below the threshold of 1. A 0 in a row switches that condition
    // off.
    for (auto [byte_var, word_var, threshold] : {std::tuple{3u, 0u, 0u}, std::tuple{200u, 0u, 0u},
                                                 std::tuple{0u, 4u, 1u}}) {
        write_u32(event + E::byte_condition, byte_var);
        write_u32(event + E::word_condition, word_var);
        write_u32(event + E::word_threshold, threshold);
        EXPECT_EQ(run(), 0u);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(read_u8(MissionVariables::byte_at(5)), 0u);
    }
    // Met, the variables change before the type's effect.
    write_u8(MissionVariables::byte_at(3), 1);
    // The last row's word condition is still in the event, so variable 4 has to hold 1, which just
    // meets the threshold.
    write_u32(MissionVariables::word_at(4), 1);
    write_u32(event + E::byte_condition, 3);
    write_u32(event + E::add_word_var, 4);
    // This is -3 in two's complement: 1 - 3 = -2, read back as 0xFFFFFFFE. The sum falls below the
    // threshold, yet the event still fires, as the conditions were tested before.
    write_u32(event + E::add_word_amount, 0xFFFFFFFDu);
    EXPECT_EQ(run(), 0u);
    // Only the low byte of 0x1FF is stored.
    EXPECT_EQ(read_u8(MissionVariables::byte_at(5)), 0xFFu);
    EXPECT_EQ(read_u32(MissionVariables::word_at(4)), 0xFFFFFFFEu);
    ASSERT_EQ(reports.size(), 1u);
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(report_word(0, 4 * i), i + 1);
    EXPECT_EQ(reports[0][MotionReport::kind], MotionReport::event_words);
}

TEST_F(Events, ASpeedRampBeginsOrSetsTheSpeed) {
    // The middle argument makes the first a factor: 10 x 2 = 20, a rise of 10, with a blend rate
    // of 90 / 4 = 22.5. The speed itself stays at 10, as the ramp has merely begun.
    event_of(E::speed_ramp, {fbits(2.0f), 1, fbits(4.0f)});  // twice the speed over 4
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(motion_float(PM::speed_to), 20.0f);
    EXPECT_EQ(motion_float(PM::speed_from), 10.0f);
    EXPECT_EQ(motion_float(PM::speed_delta), 10.0f);
    EXPECT_EQ(motion_float(PM::speed_blend), 0.0f);
    EXPECT_EQ(motion_float(PM::speed_blend_rate), ramp_phase / 4.0f);
    EXPECT_EQ(motion_float(PM::speed), 10.0f);
    event_of(E::speed_ramp, {fbits(-1.0f), 0, fbits(0.0f)});  // at once, raised to the least speed
    run();
    EXPECT_EQ(motion_float(PM::speed), least_speed);
    // The set-up's node is 30 long, so a speed of 3 gives a rate of 0.1.
    EXPECT_EQ(motion_float(PM::param_rate), least_speed / 30.0f);
    EXPECT_TRUE(reports.empty());
    write_u16(block + B::object_flags, ObjectFlags::ignore_speed_events);
    event_of(E::speed_ramp, {fbits(50.0f), 0, fbits(0.0f)});
    run();
    EXPECT_EQ(motion_float(PM::speed), least_speed) << "speed events ignored";
}

TEST_F(Events, SwayScoringAndPitchManoeuvres) {
    event_of(E::sway_amplitude, {fbits(3.0f), 0, fbits(1.5f)});
    run();
    EXPECT_EQ(motion_float(PM::sway_amplitude_base), 3.0f * sway_scale);
    EXPECT_EQ(motion_float(PM::sway_amplitude_time), 1.5f);
    // Relative to the base left by the run above: 6 x 3 x 0.5 = 9. The two runs cannot be swapped.
    event_of(E::sway_amplitude, {fbits(3.0f), 1, fbits(2.0f)});
    run();
    EXPECT_EQ(motion_float(PM::sway_amplitude_base), 3.0f * sway_scale * 3.0f * sway_relative_scale);

    write_u8(block + B::score_on_remove, 0);
    write_u8(block + B::counted_destroyed, 0);
    // Argument 0 still marks the object as counted; it decides just the score flag, where 7 is
    // stored as 1.
    event_of(E::scoring, {0});
    run();
    EXPECT_EQ(read_u8(block + B::score_on_remove), 0u);
    EXPECT_EQ(read_u8(block + B::counted_destroyed), 1u);
    event_of(E::scoring, {7});
    run();
    EXPECT_EQ(read_u8(block + B::score_on_remove), 1u);

    // A first argument of 1 starts at angle 0 with a rate of 180 / 2 = 90; 0 starts at 360 and
    // turns back at -90 / 4 = -22.5.
    event_of(E::pitch_manoeuvre, {1, fbits(2.0f)});
    run();
    EXPECT_EQ(motion_float(PM::loop_angle), 0.0f);
    EXPECT_EQ(motion_float(PM::loop_rate), loop_from_zero / 2.0f);
    event_of(E::pitch_manoeuvre, {0, fbits(4.0f)});
    run();
    EXPECT_EQ(motion_float(PM::loop_angle), loop_back_angle);
    EXPECT_EQ(motion_float(PM::loop_rate), loop_back / 4.0f);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Events, ANewTargetIsSetAndReported) {
    constexpr std::uint32_t text = 0x60;
    // A leading minus sign and an empty name both leave the target's name at 0, though the report
    // is sent all the same.
    for (auto [name, linked] : {std::pair{"tower", true}, std::pair{"-tower", false}, std::pair{"", false}}) {
        reports.clear();
        for (std::uint32_t i = 0; i <= std::strlen(name); ++i) write_u8(event + text + i, static_cast<std::uint8_t>(name[i]));
        // The modes are cut to their low bytes, 0x0102 to 0x02 and 0x0304 to 0x04. The name is
        // passed as an offset from the event and stored as an address.
        event_of(E::new_target, {0x0102, 0x0304, text, 0xABCD, fbits(6.5f)});
        // Not zero beforehand, so that the reset by the event can be seen.
        write_float(block + B::target_link + TargetLink::retarget_timer, 9.0f);
        EXPECT_EQ(run(), 0u);
        const std::uint32_t link = block + B::target_link;
        EXPECT_EQ(read_u8(link + TargetLink::target_mode), 0x02u);
        EXPECT_EQ(read_u8(link + TargetLink::fallback_mode), 0x04u);
        EXPECT_EQ(read_u32(link + TargetLink::target_name), linked ? event + text : 0u) << name;
        EXPECT_EQ(read_float(link + TargetLink::retarget_timer), 0.0f);
        EXPECT_EQ(read_float(block + B::weapon(0) + WeaponRecord::launch_value), 6.5f);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(report_word(0, TargetEventReport::word), 0xABCDu);
        EXPECT_EQ(report_word(0, TargetEventReport::launch_value), fbits(6.5f));
        EXPECT_EQ(reports[0][MotionReport::kind], MotionReport::new_target);
    }
}

// The event's arguments come first, then whether a report is expected, then the variable fields it
// should carry.
struct SpeedReportCase {
    const char* name;
    float speed;
    std::uint32_t byte_var, byte_value, word_var, word_value;
    bool sent;
    std::uint32_t report_byte_var, report_byte_value, report_word_var, report_word_value;
};
void PrintTo(const SpeedReportCase& c, std::ostream* os) { *os << c.name; }

class SpeedReports : public Events, public ::testing::WithParamInterface<SpeedReportCase> {};

// Byte variable 3 holds 7, word variable 4 holds 100.
TEST_P(SpeedReports, CarryWhatIsStillAwaited) {
    const SpeedReportCase& c = GetParam();
    write_u8(MissionVariables::byte_at(3), 7);
    write_u32(MissionVariables::word_at(4), 100);
    event_of(E::speed_report, {fbits(c.speed), c.byte_var, c.byte_value, c.word_var, c.word_value});
    EXPECT_EQ(run(), 0u);
    ASSERT_EQ(reports.size(), c.sent ? 1u : 0u);
    // With no report sent there is no reports[0] to look at.
    if (!c.sent) return;
    EXPECT_EQ(report_word(0, MotionReport::speed), fbits(c.speed));
    EXPECT_EQ(reports[0][SpeedEventReport::byte_var], c.report_byte_var);
    EXPECT_EQ(reports[0][SpeedEventReport::byte_value], c.report_byte_value);
    EXPECT_EQ(reports[0][SpeedEventReport::word_var], c.report_word_var);
    EXPECT_EQ(report_word(0, SpeedEventReport::word_value), c.report_word_value);
    EXPECT_EQ(reports[0][MotionReport::kind], MotionReport::event_speed);
}

// A condition already met is left out of the report: variable 3 holds 7 and variable 4 has reached
// 100, so with speed 0 nothing is sent. Waiting for 8 or for 101 is enough to send one. Negative
// zero compares equal to 0 and so counts as no speed. The byte value is cut to its low byte, 0x108
// to 8, while the word value 0x200 is carried whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedReports,
    ::testing::Values(SpeedReportCase{"speed_only", 5.0f, 0, 0, 0, 0, true, 0, 0, 0, 0},
                      SpeedReportCase{"nothing_to_say", 0.0f, 3, 7, 4, 100, false, 0, 0, 0, 0},
                      SpeedReportCase{"negative_zero_says_nothing", -0.0f, 0, 0, 0, 0, false, 0, 0, 0, 0},
                      SpeedReportCase{"byte_awaited", 0.0f, 3, 8, 0, 0, true, 3, 8, 0, 0},
                      SpeedReportCase{"word_awaited", 0.0f, 0, 0, 4, 101, true, 0, 0, 4, 101},
                      SpeedReportCase{"both_awaited", 2.0f, 3, 0x108, 4, 0x200, true, 3, 8, 4, 0x200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Events, ATextReportIsMadeReadyInItsBlock) {
    event_of(E::text_report, {0x50});
    EXPECT_EQ(run(), 1u);
    // The event holds an offset to its text; the block receives the full address.
    EXPECT_EQ(read_u32(MotionReport::text_block + MotionReport::words), event + 0x50);
    EXPECT_EQ(read_u8(MotionReport::text_block + MotionReport::kind), MotionReport::text);
    EXPECT_TRUE(reports.empty()) << "the frame step sends it";
}

TEST_F(Events, OtherTypesDoNothing) {
    // The arguments are not zero, so an effect wrongly run for one of these types would have
    // something to write. The block is copied afresh before each run and compared whole.
    for (std::uint32_t type : {0u, 25u, 30u, 31u, 33u, 36u, 77u, 79u, 0xFFFFu}) {
        event_of(type, {1, 2, 3, 4, 5, 6});
        const auto before = bytes(block, B::size);
        EXPECT_EQ(run(), 0u);
        EXPECT_EQ(bytes(block, B::size), before) << "type " << type;
        EXPECT_TRUE(reports.empty());
    }
}

}  // namespace
