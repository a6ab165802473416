// Level data and callers pass anything: an area, box, normal, probe part or
// result address outside RDRAM stops with one line naming the routine, never
// a host fault, and never a write past the grid's 21 cells; a radius or box
// size of 0, below 0 or NaN is flown by the game's float arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_motion/tests/wander_fixture.h"

namespace {

using namespace mission_motion_testing;

// The first address after 8 MB of RDRAM seen from 0x80000000. Several cases subtract a little from
// it, so that a record begins inside and runs over the end.
constexpr std::uint32_t past_rdram = 0x80800000u;

// Declared ahead because BadCase takes it by reference while the class itself has BadCase as its
// parameter type.
class AreaBadInput;

struct BadCase {
    const char* name;
    std::function<void(AreaBadInput&)> run;
    // A regular expression matched against the child's stderr, hence the escaped brackets.
    const char* message;
};
// Makes gtest print the case's name instead of dumping the struct's bytes.
void PrintTo(const BadCase& b, std::ostream* os) { *os << b.name; }

class AreaBadInput : public WanderTest, public ::testing::WithParamInterface<BadCase> {
public:
    void go(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
    }
    // The bad address goes in after enter has set the mode and before the frame that is to stop on
    // it.
    void wandering(std::uint32_t mode, std::uint32_t area_address) {
        enter(mode);
        write_u32(field(WM::wander_area), area_address);
        frame();
    }
    void estimating(GeneratedFunction* fn, std::uint32_t normal_at, std::uint32_t params_at) {
        // A valid normal is stored first at the place the constant normal_at names, so the grid
        // cases stop on their grid address alone.
        put(scratch_start + 0xC00, {0, 1, 0});
        go(fn, {0, normal_at, fbits(10.0f), params_at});
    }
    using WanderTest::block;
    using WanderTest::write_u8;
};

TEST_P(AreaBadInput, StopsWithOneLine) {
    // This style runs the test binary anew for the child instead of going on from a plain fork,
    // which matters when the process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& b = GetParam();
    // The statement runs in a child process that must end with exit code 1, so a signal from a
    // host fault fails the test. Its stdout is sent to stderr because the message is matched
    // there.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

constexpr std::uint32_t normal_at = MissionTest::scratch_start + 0xC00;
// Lies in the fixture block's own motion state, so the bad-normal case has a valid grid address
// and the chooser case can set a cell of the block it passes.
constexpr std::uint32_t params_at = AreaBadInput::block + MissionObjectBlock::motion_block + PursuitMotion::probe_parameters;

// The address in each message is where the record starts, not where it crosses the end: 0x80800000
// less 0x24 is reported as 0x807FFFDC.
INSTANTIATE_TEST_SUITE_P(
    Records, AreaBadInput,
    ::testing::Values(
        BadCase{"centre_block_past_rdram", [](AreaBadInput& t) { t.go(ovl0_func_800E69C4, {past_rdram, 0}); },
                "\\[aesk\\] ovl0_func_800E69C4: record outside RDRAM at 0x80800000"},
        BadCase{"area_past_rdram", [](AreaBadInput& t) { t.wandering(MotionMode::wander_centre, past_rdram - 0x10); },
                "\\[aesk\\] ovl0_func_800E69C4: record outside RDRAM at 0x807FFFF0"},
        BadCase{"area_at_zero", [](AreaBadInput& t) { t.wandering(MotionMode::wander_centre, 0); },
                "\\[aesk\\] ovl0_func_800E69C4: record outside RDRAM at 0x00000000"},
        BadCase{"box_past_rdram", [](AreaBadInput& t) { t.wandering(MotionMode::wander_box, past_rdram - 0x30); },
                "\\[aesk\\] ovl0_func_800E6EF4: record outside RDRAM at 0x807FFFD0"},
        BadCase{"box_at_zero", [](AreaBadInput& t) { t.wandering(MotionMode::wander_box, 0); },
                "\\[aesk\\] ovl0_func_800E6EF4: record outside RDRAM at 0x00000000"},
        BadCase{"level_normal_outside_rdram",
                [](AreaBadInput& t) { t.estimating(ovl0_func_800E78B4, MissionTest::poison_word, params_at); },
                "\\[aesk\\] ovl0_func_800E78B4: record outside RDRAM at 0x7FBADBAD"},
        BadCase{"level_grid_past_rdram",
                [](AreaBadInput& t) { t.estimating(ovl0_func_800E78B4, normal_at, past_rdram - 0x20); },
                "\\[aesk\\] ovl0_func_800E78B4: record outside RDRAM at 0x807FFFE0"},
        BadCase{"lower_grid_past_rdram",
                [](AreaBadInput& t) { t.estimating(ovl0_func_800E84D4, normal_at, past_rdram - 0x24); },
                "\\[aesk\\] ovl0_func_800E84D4: record outside RDRAM at 0x807FFFDC"},
        BadCase{"chooser_block_past_rdram",
                [](AreaBadInput& t) { t.go(ovl0_func_800E97F4, {past_rdram - 8, 0, normal_at, normal_at}); },
                "\\[aesk\\] ovl0_func_800E97F4: record outside RDRAM at 0x807FFFF8"},
        BadCase{"chooser_result_past_rdram",
                [](AreaBadInput& t) {
                    t.write_u8(params_at + ProbeParameters::grid + ProbeGrid::centre, 0xFF);
                    // The result is a four-byte word, so it does not fit two bytes before the end;
                    // the second result address is valid.
                    t.go(ovl0_func_800E97F4, {AreaBadInput::block, 0, past_rdram - 2, normal_at});
                },
                "\\[aesk\\] ovl0_func_800E97F4: record outside RDRAM at 0x807FFFFE"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the game's float arithmetic, no trap ----

struct SizeCase {
    const char* name;
    std::uint32_t mode;
    float size;  // the radius, or every side of the box
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class AreaSizes : public WanderTest, public ::testing::WithParamInterface<SizeCase> {};

// Whatever the size, the object flies on with a unit heading: an area it is
// always outside of turns it back and forth, a NaN size compares false.
TEST_P(AreaSizes, AreFlownWithoutATrap) {
    const SizeCase& c = GetParam();
    // Radius and box both get the size whatever the mode, so one test body serves the two kinds of
    // area.
    write_float(area + WanderArea::radius, c.size);
    put(box + WanderBox::extent, {c.size, c.size, c.size});
    // The heading starts at unit length, as the length check below expects from the first frame.
    set_body({1, 0, 2}, glm::normalize(glm::vec3(1, 0, 3)), {0, 1, 0});
    enter(c.mode);
    random_turns(0.2f, 0.2f, 10.0f, 20.0f, 40.0f);
    // Sixty steps of 1/30 are 2 seconds of flight, checked after each step; the streamed i tells
    // which frame failed.
    for (int i = 0; i < 60; ++i) {
        frame(1.0f / 30);
        ASSERT_TRUE(std::isfinite(position().x) && std::isfinite(position().z)) << i;
        ASSERT_NEAR(glm::length(forward()), 1.0f, 1e-3f) << i;
    }
}

// Ordering comparisons with a NaN are false whichever way round, so a test for inside and one for
// outside can both fail.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Sizes, AreaSizes,
                         ::testing::Values(SizeCase{"radius_zero", MotionMode::wander_centre, 0.0f},
                                           SizeCase{"radius_negative", MotionMode::wander_centre, -5.0f},
                                           SizeCase{"radius_nan", MotionMode::wander_centre, nan},
                                           SizeCase{"box_zero", MotionMode::wander_box, 0.0f},
                                           SizeCase{"box_negative", MotionMode::wander_box, -5.0f},
                                           SizeCase{"box_nan", MotionMode::wander_box, nan}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
