// The per-frame terrain pass and the view distance: the eye and the far
// corners against GLM's transform in double, the range hook's place and
// what it may change, the terrain origin, the chain handed back, and the
// view distance by the camera's height and the mission.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "records/game_progress.h"
#include "records/hook_frames.h"
#include "terrain/tests/terrain_pass_fixture.h"

namespace terrain_visibility_test {
namespace {

using PassTest = PassFixture<vantor::testing::RdramTest>;

// The tolerance is 1e-4 plus 1e-4 of the wanted size: a component wanted at 0 may miss by 0.0001,
// one wanted at 100 by 0.0101. A purely relative bound would demand an exact match at zero.
void expect_near(glm::dvec3 got, glm::dvec3 want, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4 * (1.0 + std::fabs(want[i]))) << what << " component " << i;
    }
}

// What the range hook saw, and what it is to do.
struct HookSeen {
    int calls = 0;
    float x = 0, y = 0;
    std::uint32_t z_word = 0;
    float factor = 1.0f;
};
// The hook is handed only rdram and the registers, so test and hook meet in this global: the
// factor goes in, the readings come out.
HookSeen seen;

// Reads the corner's three words off the game's stack, then writes back x alone, times the factor.
// A factor of 1 leaves the pass unchanged; y and z are only looked at.
void recording_hook(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr at = ctx->r[mips::sp] + translated::records::TerrainRangeFrame::far_corner_x;
    ++seen.calls;
    seen.x = translated::support::load_float(rdram, at);
    seen.y = translated::support::load_float(rdram, at + 4);
    seen.z_word = mips::load_u32(rdram, at + 8);
    translated::support::store_float(rdram, at, seen.x * seen.factor);
}

// game_hooks() hands out a reference to a shared table, so a hook left in it would still be set
// for later tests. The table is copied before each test and put back after it.
class RangeHook : public PassTest {
protected:
    void SetUp() override {
        PassTest::SetUp();
        saved_ = translated::support::game_hooks();
        // The global outlives a test, so the call count and factor of an earlier one are cleared
        // here.
        seen = HookSeen{};
    }
    void TearDown() override {
        translated::support::game_hooks() = saved_;
        PassTest::TearDown();
    }
    translated::support::GameHooks saved_;
};

// Point 0 is the eye; points 1 to 4 go round the far rectangle as (x, y), (-x, y), (-x, -y) and
// (x, -y), all at the same z.
TEST_F(PassTest, TheEyeAndTheFarCornersAreTheCamerasFrameApplied) {
    struct View {
        double heading, pitch;
        float angle;
    };
    const View views[] = {{37.0, -35.0, 30.0f}, {200.0, -10.0, 22.5f}, {300.0, -60.0, 40.0f}, {90.0, 5.0, 30.0f}};
    for (const View& v : views) {
        place_camera(glm::dvec3(48.3 - 96.0, 10.0 - 4.0, 47.6 - 64.0), v.heading, v.pitch);
        pass(v.angle);
        const std::string name = "heading " + std::to_string(v.heading) + " pitch " + std::to_string(v.pitch);
        expect_near(point(0), eye, name + " eye");
        const glm::dvec3 c = far_corner(v.angle);
        expect_near(point(1), world({c.x, c.y, c.z}), name + " p1");
        expect_near(point(2), world({-c.x, c.y, c.z}), name + " p2");
        expect_near(point(3), world({-c.x, -c.y, c.z}), name + " p3");
        expect_near(point(4), world({c.x, -c.y, c.z}), name + " p4");
        // The extent is the straight distance from the eye to a corner, not the depth along z, and
        // the tolerance is purely relative to it.
        EXPECT_NEAR(read_float(TerrainDistances::far_extent), glm::length(c), 1e-4 * glm::length(c)) << name;
    }
}

TEST_F(PassTest, TheOriginIsTheEyesEvenGridLineAtTheBaseHeight) {
    struct Case {
        double x, z;  // the eye in grid units
    };
    // J x origin + eye: 0.5 x -96 + x and 0.5 x -64 + z, rounded toward zero.
    const Case cases[] = {{48.3, 47.6}, {47.9, 31.5}, {60.2, 20.0}, {40.0, 40.0}};
    for (const Case& c : cases) {
        place_camera(glm::dvec3(c.x - 96.0, 6.0, c.z - 64.0), 10.0, -30.0);
        pass();
        // The eye is read back from the footprint the pass has just written, so the origin is
        // checked against the value the pass itself used.
        const double ex = read_float(TerrainFootprint::view_points), ez = read_float(TerrainFootprint::view_points + 8);
        // trunc goes toward zero, and doubling makes the line even: a sum of -23.7 gives -23 and
        // an origin of -46, where rounding down would give -48.
        EXPECT_EQ(read_float(PassPlan::origin), 2.0f * static_cast<float>(std::trunc(0.5 * -96.0 + ex))) << c.x;
        EXPECT_EQ(read_u32(PassPlan::origin + 4), std::bit_cast<std::uint32_t>(-4.0f)) << "the base height's word";
        EXPECT_EQ(read_float(PassPlan::origin + 8), 2.0f * static_cast<float>(std::trunc(0.5 * -64.0 + ez))) << c.z;
    }
}

TEST_F(PassTest, TheChainComesBackWithItsNearPartAndTheLitBuffer) {
    // An even and an odd frame: the counter's parity picks the lit buffer, the first for 6 and the
    // one 0x40 further on for 7.
    for (std::uint32_t frame : {6u, 7u}) {
        write_u32(translated::records::game_frame_counter, frame);
        write_u32(TerrainTilePool::lit_capacity, 9);
        // Cleared before each pass, so a non-zero word afterwards was written by this pass and not
        // by the one before.
        write_u32(PassPlan::near_word, 0);
        const std::uint32_t first = pass();
        ASSERT_NE(first, 0u);
        EXPECT_EQ(read_u32(first + TerrainDrawEntry::previous), 0u);
        // The far chain then the near one hold the distance list, far to near.
        std::uint32_t count = 0;
        std::uint32_t E = first;
        // The bound of 4000 ends the walk if the links ever form a ring; such a chain then fails
        // the count below instead of hanging the test.
        for (; E != 0 && count < 4000; E = read_u32(E + TerrainDrawEntry::next)) ++count;
        const std::uint32_t near = read_u32(PassPlan::near_word);
        ASSERT_NE(near, 0u) << "a split at 30 of a view 24 far cuts the chain";
        // The count carries on from the far part, because the two chains together must hold as
        // many entries as the cell table lists.
        for (E = near; E != 0 && count < 4000; E = read_u32(E + TerrainDrawEntry::next)) ++count;
        std::uint32_t listed = 0;
        for (std::uint32_t r = 0; r < TerrainFootprint::cell_count; ++r) {
            if (read_u32(TerrainFootprint::cell_table + 4 * r) != 0) ++listed;
        }
        EXPECT_EQ(count, listed);
        EXPECT_EQ(read_u32(TerrainLighting::current), frame == 6 ? PassPlan::lit : PassPlan::lit + 0x40);
        EXPECT_EQ(read_u32(TerrainLighting::entries_left), 9u);
        for (int k = 0; k < 3; ++k) age();
    }
}

TEST_F(PassTest, AViewOfNothingGivesNoChain) {
    // Looking up from far above the map's highest height: no cell's range
    // meets the view.
    place_camera(glm::dvec3(48.0 - 96.0, 400.0, 48.0 - 64.0), 0.0, 80.0);
    // A marker: a pass that finds nothing leaves this word alone, so after a zero return it says
    // nothing about that pass.
    write_u32(PassPlan::near_word, 0x55);
    EXPECT_EQ(pass(), 0u);
    EXPECT_EQ(read_u32(PassPlan::near_word), 0x55u);
}

TEST_F(RangeHook, TheHookSeesXAndYStoredAndZNotYet) {
    translated::support::game_hooks().terrain_range = recording_hook;
    pass(30.0f);
    // The readings mean something only if the hook ran, and a second call would have overwritten
    // the first one's.
    ASSERT_EQ(seen.calls, 1);
    const glm::dvec3 c = far_corner(30.0);
    EXPECT_NEAR(seen.x, c.x, 1e-4 * std::fabs(c.x));
    EXPECT_NEAR(seen.y, c.y, 1e-4 * std::fabs(c.y));
    // The word at sp + 0x48 still holds z as normalised, before its
    // scaling to the far extent.
    const double unit_z = c.z / glm::length(c);
    EXPECT_NEAR(std::bit_cast<float>(seen.z_word), unit_z, 1e-5);
}

TEST_F(RangeHook, WhatTheHookWritesToXMovesTheCornersAcross) {
    struct Case {
        float factor;
        double across;
    };
    const Case cases[] = {{2.0f, 2.0}, {1.0f, 1.0}, {2.4f, 2.4}};
    for (const Case& k : cases) {
        seen = HookSeen{};
        // Set after the reset, which would otherwise put the factor back to 1.
        seen.factor = k.factor;
        translated::support::game_hooks().terrain_range = recording_hook;
        pass(30.0f);
        const glm::dvec3 c = far_corner(30.0);
        // Multiplied in float first, as the hook does it, and widened afterwards, so both sides
        // share the rounding of a factor such as 2.4f.
        const double x = static_cast<double>(static_cast<float>(c.x) * k.factor);
        const std::string name = "factor " + std::to_string(k.factor);
        expect_near(point(1), world({x, c.y, c.z}), name + " p1");
        expect_near(point(2), world({-x, c.y, c.z}), name + " p2");
        expect_near(point(3), world({-x, -c.y, c.z}), name + " p3");
        expect_near(point(4), world({x, -c.y, c.z}), name + " p4");
    }
    // Without a port the table's entry leaves the corners as they are.
    translated::support::game_hooks().terrain_range = translated::support::GameHooks{}.terrain_range;
    pass(30.0f);
    const glm::dvec3 c = far_corner(30.0);
    // Opposite corners are enough here, since between them they show both signs of x and of y.
    expect_near(point(1), world({c.x, c.y, c.z}), "no hook p1");
    expect_near(point(3), world({-c.x, -c.y, c.z}), "no hook p3");
}

TEST_F(PassTest, ACameraOutsideRdramStopsNamingThePass) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address is 0x807FFFE0, 32 bytes below the end of RDRAM at 0x80800000. The record starts
    // inside memory but does not fit, so checking its first byte alone would not catch it.
    write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x80800000u - 0x20);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            pass();
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003AB80: record outside RDRAM at 0x807FFFE0");
}

TEST_F(PassTest, NanAndRandomCamerasRunThroughTheFootprintsClamps) {
    // The fixed seed gives the same cameras on each run, so a failing round can be repeated.
    std::mt19937 rng(108);
    for (int round = 0; round < 60; ++round) {
        for (std::uint32_t k = 0; k < 12; ++k) {
            std::uint32_t w = rng();
            // Rounds 0, 2 and 3 keep this NaN in all twelve words; round 1 is overwritten by the
            // next line.
            if (round < 4) w = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
            // Rounds 1, 4, 7 and so on get finite values. The remaining rounds keep raw random
            // bits, which can also spell infinities, NaNs and denormals.
            if (round % 3 == 1) w = std::bit_cast<std::uint32_t>(std::uniform_real_distribution<float>(-1e4f, 1e4f)(rng));
            write_u32(PassPlan::camera + CameraRecord::matrix + 4 * k, w);
        }
        const std::uint32_t first = pass(std::uniform_real_distribution<float>(1.0f, 80.0f)(rng));
        // Either result is accepted. The test asks that the pass returns, and that a chain, if
        // there is one, starts at an entry with nothing before it.
        if (first != 0) { EXPECT_EQ(read_u32(first + TerrainDrawEntry::previous), 0u); }
        for (int k = 0; k < 3; ++k) age();
    }
}

// ---- the view distance -------------------------------------------------------------------

class ViewDistance : public PassTest {
protected:
    void set_altitudes(float upper_height, float lower_height, float upper_distance, float lower_distance) {
        write_float(TerrainView::altitude_upper, upper_height);
        write_float(TerrainView::altitude_lower, lower_height);
        write_float(TerrainView::distance_upper, upper_distance);
        write_float(TerrainView::distance_lower, lower_distance);
    }
    void at_height(float y) { write_float(PassPlan::camera + CameraRecord::translation + 4, y); }
    // Calls the distance routine by itself, without the rest of the pass, so the altitudes, the
    // height and the mission number must be in memory beforehand.
    float run() {
        set_args({PassPlan::view});
        call(func_8003C958);
        return read_float(TerrainView::distance);
    }
};

TEST_F(ViewDistance, TheDistanceFollowsTheHeightBetweenTheBounds) {
    struct Case {
        float A, B, y, expected;
    };
    // Upper distance 40 at and above A, lower 16 at and below B.
    const Case cases[] = {
        {100.0f, 20.0f, 150.0f, 40.0f}, {100.0f, 20.0f, 100.0f, 40.0f}, {100.0f, 20.0f, 60.0f, 28.0f},
        {100.0f, 20.0f, 20.0f, 16.0f},  {100.0f, 20.0f, 19.0f, 16.0f},  {100.0f, 20.0f, -5.0f, 16.0f},
        // Lower bound at or above the upper one: always the upper distance.
        {20.0f, 20.0f, 10.0f, 40.0f},   {20.0f, 100.0f, 60.0f, 40.0f},  {20.0f, 100.0f, -50.0f, 40.0f},
    };
    write_u32(translated::records::mission_number, 5);
    for (const Case& c : cases) {
        set_altitudes(c.A, c.B, 40.0f, 16.0f);
        at_height(c.y);
        const float R = run();
        const std::string name = "A " + std::to_string(c.A) + " B " + std::to_string(c.B) + " y " + std::to_string(c.y);
        EXPECT_FLOAT_EQ(R, c.expected) << name;
        // The far limit: twice (C + (R - K R)); the near split: (f q)^2 R^2.
        EXPECT_FLOAT_EQ(read_float(PassPlan::view + view_record::far_limit), 2.0f * (2.0f + (R - 0.25f * R))) << name;
        // With R 40 the far limit is 2 x (2 + (40 - 10)) = 64 and the split 0.0625 x 1600 = 100;
        // with R 16 they are 28 and 16.
        const float q = 0.5f * 0.5f;
        EXPECT_FLOAT_EQ(read_float(TerrainDistances::near_split), ((q * q) * R) * R) << name;
    }
}

TEST_F(ViewDistance, MissionsChooseTheBareDistanceAndTheFarOnlyMeshes) {
    set_altitudes(100.0f, 20.0f, 40.0f, 16.0f);
    // Above the upper bound of 100, so the height alone would give 40 and a different result comes
    // from the mission.
    at_height(200.0f);
    struct Case {
        std::uint32_t mission;
        float distance;
        bool split;
    };
    // Mission 10 replaces the distance, while 2 and 19 keep it and set the split to zero. Mission
    // 18 stands right beside 19 and is treated as an ordinary one.
    const Case cases[] = {{10, 7.0f, true}, {2, 40.0f, false}, {19, 40.0f, false}, {0, 40.0f, true}, {18, 40.0f, true}};
    for (const Case& c : cases) {
        write_u32(translated::records::mission_number, c.mission);
        // A non-zero marker, so the zero expected for missions 2 and 19 has to be written by the
        // routine.
        write_float(TerrainDistances::near_split, 123.0f);
        EXPECT_FLOAT_EQ(run(), c.distance) << c.mission;
        if (c.split) {
            EXPECT_GT(read_float(TerrainDistances::near_split), 0.0f) << c.mission;
        } else {
            EXPECT_EQ(read_u32(TerrainDistances::near_split), 0u) << c.mission;
        }
    }
}

}  // namespace
}  // namespace terrain_visibility_test
