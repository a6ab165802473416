// The impact-point mode: a falling shot's path walked in segments from the
// muzzle against a planted flat ground, the point found against the same
// walk done in doubles, and the mode's arming, use and recovery, which need
// the craft's lift above 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/ground_grid.h"
#include "mission_player_weapons/tests/modes_fixture.h"
#include "records/assets.h"
#include "records/model_mesh.h"

namespace {

using namespace weapons_testing;
using V = ModeValues;

// The ground's y grows downwards: the muzzle is 10 above the ground at 0,
// and the shot falls by a growing y.
constexpr float muzzle_height = -10.0f;
constexpr float lift = -2.0f, fall = 1.0f;
constexpr float flight_time = 4.0f;

class Impact : public ModeTest {
protected:
    static constexpr std::uint32_t model_record = scratch_start + 0x1300, points = scratch_start + 0x1400;
    static constexpr std::uint32_t found = scratch_start + 0x1500;

    void SetUp() override {
        ModeTest::SetUp();
        if (HasFatalFailure()) return;
        write_float(WeaponModeData::flight_time, flight_time);
        write_float(WeaponModeData::aim_lift, lift);
        write_float(WeaponModeData::fall_step, fall);
        // A one-part model at the muzzle's height whose named point "gun" is at its origin.
        plant_model(instance, model_record, points, muzzle_height, {"gun"});
        write_cstring(WeaponModeData::muzzle_name, "gun");
        // Flat ground at height 0 around the craft.
        GroundGrid grid = GroundGrid::distinct(32, 32);
        grid.origin_x = -32.0f;
        grid.origin_z = -32.0f;
        for (GroundTile& t : grid.tiles) t.floor = 0;  // the lowest height of each, as the loader keeps it
        plant_ground_grid(rdram, grid);
        plant_ground_game_data(rdram);
    }
    std::uint32_t predict() {
        set_args({found, motion, instance});
        call_game(ovl0_func_800EE124);
        return v0();
    }
};

// The walk in doubles: the segment whose end is below the ground (y at or
// past 0), cut where it meets height 0.
std::vector<double> expected_hit(double vy0, double vz, double y0) {
    double y = y0, z = 0, vy = vy0;
    for (double t = 0; t < flight_time; t += V::step_time) {
        const double ny = y + V::step_time * vy, nz = z + V::step_time * vz;
        vy += fall;
        if (ny >= 0) {
            const double f = y / (y - ny);
            return {0.0, 0.0, z + f * (nz - z)};
        }
        y = ny;
        z = nz;
    }
    return {};
}

TEST_F(Impact, TheFallingShotMeetsTheGroundWhereTheWalkInDoublesDoes) {
    ASSERT_EQ(predict(), 1u);
    // Velocity (0, 0, 2) plus 10 x forward (0, 0, 1), -2 added to its y.
    const std::vector<double> e = expected_hit(lift, 2.0 + V::aim_forward, muzzle_height);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR(read_float(found + 0), 0.0, 1e-4);
    EXPECT_NEAR(read_float(found + 4), 0.0, 1e-3);
    EXPECT_NEAR(read_float(found + 8), e[2], 1e-3);
}

TEST_F(Impact, NoGroundWithinTheFlightTimeIsNoPoint) {
    write_float(WeaponModeData::flight_time, 1.0f);
    write_float(found + 8, 77.0f);
    EXPECT_EQ(predict(), 0u);
    EXPECT_EQ(read_float(found + 8), 77.0f);
}

TEST_F(Impact, WithoutLiftTheModeCannotArm) {
    arm(0, R::mode_impact, 255);
    set_vector(motion + CraftMotion::up, {0, 0, 0});
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(calls("func_8008DB88").size(), 1u) << "the refusal";
    EXPECT_EQ(run("."), "-");
    EXPECT_EQ(state(), 0u);
}

TEST_F(Impact, AnArmedWeaponLosingItsLiftRecovers) {
    arm(0, R::mode_impact, 255);
    EXPECT_EQ(run("##"), "--");
    EXPECT_EQ(state(), 1u);
    set_vector(motion + CraftMotion::up, {0, -1, 0});
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(state(), 3u);
    // Arming had 0.375 - 2 x 0.125 left: the recovery takes the rest of 1.0.
    EXPECT_EQ(read_float(slot_at(0) + R::state_timer), V::recovery_time - 0.125f);
}

TEST_F(Impact, ArmedItPredictsTheImpactAndFiresOnAFreshPress) {
    arm(0, R::mode_impact, 3);
    const std::uint32_t r = slot_at(0);
    EXPECT_EQ(run("#"), "-");
    std::vector<std::uint32_t> gauges;
    for (int i = 0; i < 3; ++i) {
        frame(true);
        gauges.push_back(read_u8(r + R::gauge));
    }
    EXPECT_EQ(gauges, (std::vector<std::uint32_t>{137, 168, 200})) << "200 - 2 x left x 125, full at 0";
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(read_u8(r + R::impact_valid), 1u);
    const std::vector<double> e = expected_hit(lift, 2.0 + V::aim_forward, muzzle_height);
    EXPECT_NEAR(read_float(r + R::target_position + 8), e[2], 1e-3);
    EXPECT_EQ(run(".#"), "-U");
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(read_float(r + R::state_timer), V::impact_rest);
    EXPECT_EQ(read_u8(r + R::uses), 2u);
}

}  // namespace
