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
#include "records/level_objects.h"

namespace {

using namespace mission_motion_testing;
using X = PathExit;
using E = PathEvent;
using D = PathEventData;

constexpr float bank_step = 0.75f;

class PathEvents : public MotionTest {
protected:
    static constexpr std::uint32_t names = 0x100;  // the node's name list, from its beginning
    static constexpr std::uint32_t event = scratch_start + 0x2000;

    void SetUp() override {
        MotionTest::SetUp();
        if (HasFatalFailure()) return;
        LevelPlan plan;
        PlannedRecord plain = named_object("plain");
        PlannedRecord banked = named_object("banked");
        banked.words[PathRecord::node_variant] = D::banked_variant;
        plain.words[PathRecord::node_variant] = 2;
        plan.entries = {plain, banked};
        file_ = call_v0(func_800020C0, {mission_level_size(plan), 1});
        ASSERT_NE(file_, 0u);
        level_ = write_mission_level(rdram, file_, plan);
        keep_heap_use();
        for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
            write_u8(MissionVariables::byte_at(n), 0);
            write_u32(MissionVariables::word_at(n), 0);
        }
        write_float(D::exit_bank_step, bank_step);
        make_node({0, 0, 0}, {0, 0, 30}, 30.0f);
        write_u32(field(PM::path), node);
        write_u32(field(PM::next_path), poison_word);
        write_u32(field(PM::lap_count), 0);
        write_float(field(PM::bank), 1.0f);
        set_names("plain|banked");
        for (std::uint32_t i = 0; i < PathRecord::exit_count; ++i) set_exit(i, X::repeat);
        reports.clear();
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == task_msg_motion_report) reports.push_back(bytes(argument, MotionReport::size));
            return 1u;
        };
    }
    void TearDown() override {
        on_message = nullptr;
        if (rdram != nullptr && file_ != 0) call_v0(func_8000227C, {file_});
        MotionTest::TearDown();
    }
    void set_names(const std::string& text, std::uint8_t count = 2) {
        write_u8(node + names, count);
        for (std::uint32_t i = 0; i <= text.size(); ++i)
            write_u8(node + names + 1 + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
    void set_exit(std::uint32_t i, std::uint32_t kind, float first = 0, float second = 0) {
        const std::uint32_t e = node + PathRecord::exit(i);
        write_u32(e + X::kind, kind);
        write_float(e + X::first, first);
        write_float(e + X::second, second);
        write_u32(e + X::names, names);
    }
    std::uint32_t choose() {
        set_args({block, field(0)});
        call_game(ovl0_func_800E4D80);
        return v0();
    }
    std::uint32_t named(const char* name) const { return level_.named.at(name); }

    std::vector<std::vector<std::uint8_t>> reports;
    std::uint32_t file_ = 0;
    PlantedLevel level_;
};

TEST_F(PathEvents, AFirstExitOfKindZeroRepeatsForEverCountingLaps) {
    for (std::uint32_t lap = 1; lap <= 5; ++lap) {
        write_u32(field(PM::lap_count), lap);
        EXPECT_EQ(choose(), 1u);
        EXPECT_EQ(read_u32(field(PM::next_path)), node);
        EXPECT_EQ(read_u32(field(PM::lap_count)), lap) << "the frame step counts the laps";
    }
}

TEST_F(PathEvents, KindOneWithTwoFliesTheNodeThreeTimes) {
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
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitTests : public PathEvents, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTests, TakeTheFirstNameOrTryTheNextEntry) {
    const ExitCase& c = GetParam();
    write_u8(MissionVariables::byte_at(3), static_cast<std::uint8_t>(c.byte3));
    write_u32(MissionVariables::word_at(4), c.word4);
    set_exit(0, c.kind, c.first, c.second);
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), c.taken ? named("plain") : node);
}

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
    set_names("banked|plain");
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), named("banked"));
    EXPECT_EQ(motion_float(PM::hold_time), 2.5f);
    EXPECT_EQ(motion_float(PM::bank), 1.0f + bank_step);
    set_names("plain|banked");
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), named("plain"));
    EXPECT_EQ(motion_float(PM::bank), 1.0f + bank_step) << "variant 2 does not bank";
}

TEST_F(PathEvents, KindFourTakesANameOfTheList) {
    set_exit(0, X::random_name);
    EXPECT_EQ(choose(), 1u);
    const std::uint32_t next = read_u32(field(PM::next_path));
    EXPECT_TRUE(next == named("plain") || next == named("banked")) << std::hex << next;
}

TEST_F(PathEvents, KindSixEndsThePathAndMayScore) {
    write_u8(block + B::score_on_remove, 0);
    set_exit(0, X::path_end, 0.0f);
    EXPECT_EQ(choose(), 0u);
    EXPECT_EQ(read_u8(block + B::score_on_remove), 0u);
    set_exit(0, X::path_end, 1.0f);
    EXPECT_EQ(choose(), 0u);
    EXPECT_EQ(read_u8(block + B::score_on_remove), 1u);
}

TEST_F(PathEvents, EightEntriesWithoutADecisionKeepTheNode) {
    write_u32(field(PM::lap_count), 10);
    for (std::uint32_t i = 0; i < PathRecord::exit_count; ++i) set_exit(i, X::repeat_laps, 1.0f);
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(read_u32(field(PM::next_path)), node);
    EXPECT_EQ(read_u32(field(PM::lap_count)), 10u);
}

TEST_F(PathEvents, ANameTheLevelDoesNotHoldEndsThePath) {
    for (auto [kind, text, count] : {std::tuple{X::first_name, "nowhere", 1}, std::tuple{X::random_name, "", 0},
                                     std::tuple{X::wait_then_name, "nowhere", 1}}) {
        set_exit(0, kind, 3.0f);
        set_names(text, static_cast<std::uint8_t>(count));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(choose(), 0u);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("[aesk] ovl0_func_800E4D80: an exit of node 0x80600800 names no path record"),
                  std::string::npos)
            << out;
        EXPECT_EQ(read_u32(field(PM::next_path)), 0u);
        EXPECT_EQ(motion_float(PM::bank), 1.0f) << "nothing read at 0";
    }
}

}  // namespace
