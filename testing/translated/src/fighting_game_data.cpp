/*
 * Gathers the constants of targeting, aiming and weapon set-up in one list, which
 * plant_fighting_game_data writes into emulated memory. The addresses come from the records and
 * nearly all the values from FightingGameData, so a test can work out what it expects from the
 * same numbers that are planted. Some related scales differ on purpose, so that a result shows
 * which address was read.
 */
#include "aesk_testing/translated/fighting_game_data.h"

#include "records/math_constants.h"
#include "records/mission_objects.h"

namespace translated::testing {

using namespace translated::records;
using D = FightingGameData;

std::vector<GameDatum> fighting_game_data() {
    std::vector<GameDatum> data;
    // For 4-byte floats; the integer tables and the double below are pushed directly because their
    // type or width differs.
    const auto f = [&](std::uint32_t a, float v, const char* why) { data.push_back(float_datum(a, v, why)); };
    using T = TargetingData;
    f(T::retarget_interval, D::retarget_interval, "the time between two selections");
    f(T::player_pick_delay, D::player_pick_delay, "the shorter time after the player was picked");
    // The near limits are squares, to be held against a squared distance: a radius of 5 is kept as
    // 25 and one of 4 as 16. Square a new radius before storing it.
    f(T::keep_near_limit, D::keep_near, "5 units, squared: inside, anything in front is kept");
    f(T::acquire_near_limit, D::acquire_near, "4 units, squared");
    f(T::cone_angle_scale, D::degrees_to_radians, "the given cone's half-angle in degrees");
    f(T::cone_range_scale, D::cone_range_scale, "the given range doubled, told from an unscaled one");
    f(T::cone_near_limit, D::cone_near, "3 units, squared");
    f(T::angle_scale, D::degrees_to_radians, "the set-up's half-angles in degrees");
    f(T::range_scale, D::range_scale, "a set-up range scaled, told from an unscaled one");
    f(T::first_delay_step, D::delay_step, "the first delay: 0 to 2.9 in tenths");
    // Two parallel tables of 4-byte integers indexed by the setting: setting 2 is 8 bytes in. Both
    // arrays in FightingGameData need at least chance_table_count entries.
    for (std::uint32_t s = 0; s < T::chance_table_count; ++s) {
        data.push_back({T::player_check_chance + 4 * s, static_cast<std::uint32_t>(D::player_chance[s]), 4,
                        "percent: a player check after a find, rising with the setting"});
        data.push_back({T::keep_cone_chance + 4 * s, static_cast<std::uint32_t>(D::keep_chance[s]), 4,
                        "percent: the keep cone's check, below the first"});
    }
    using A = AimingData;
    f(A::jitter_centre, D::jitter_centre, "the middle of the 0..127 draw");
    f(A::steer_turn_scale, D::radians_to_degrees, "the turn in degrees, as the rotations take it");
    // The one double in this list. It fills 8 bytes, so a float datum here would leave half the
    // field unwritten.
    data.push_back(double_datum(A::steer_least_turn, D::steer_least_turn, "half a degree: smaller turns are not made"));
    f(A::sensor_angle_scale, D::degrees_to_radians, "the sensor's half-angle in degrees");
    f(A::sensor_score_base, D::sensor_score_base, "a straight-ahead object scores its distance alone");
    f(A::sensor_score_scale, D::sensor_score_scale, "an angle off the axis costs as a distance");
    f(A::fire_range_divisor, D::fire_range_divisor, "fire_range holds tenths");
    f(A::point_near_limit, D::point_near_limit, "2 units, squared");
    f(A::point_turn_scale, D::radians_to_degrees, "the turn in degrees");
    f(A::point_turn_scale_far, D::point_turn_scale_far, "twice the other turn's, told apart");
    f(A::spread_angle_scale, D::spread_angle_scale, "half a degree of spread per unit of the spread byte");
    f(A::spread_centre, D::spread_centre, "the middle of the 0..127 draw");
    // All four values are floats, so swapping two arguments still compiles; keep the order scale,
    // launch, limit, spread.
    const auto weapon = [&](const WeaponSetupData& k, float scale, float launch, float limit, float spread) {
        f(k.scale, scale, "speeds and ranges held in tenths or twentieths");
        f(k.launch_value, launch, "a launch value the spawner is handed");
        f(k.spread_limit, limit, "the largest spread");
        f(k.spread_scale, spread, "the spread byte's unit");
    };
    weapon(block_weapon_setup, D::block_scale, D::block_launch, D::block_spread_limit, D::block_spread_scale);
    weapon(own_weapon_setup, D::own_scale, D::own_launch, D::own_spread_limit, D::own_spread_scale);
    // acos(x) is pi / 2 - asin(x): at x = 0 the arcsine is 0 and the result is this constant
    // itself.
    f(acos_base, 1.5707964f, "pi / 2: the arccosine from the arcsine");
    // A quaternion takes the sine and cosine of half the angle, so the halving is folded into the
    // degree conversion: 90 degrees gives about 0.7854, which is pi / 4.
    f(normalised_axis_half_angle, 0.5f * D::degrees_to_radians, "half the angle, in degrees");
    f(unit_axis_half_angle, 0.5f * D::degrees_to_radians, "half the angle, in degrees");
    // With x, y and z at 0, a w of 1 is the identity rotation.
    f(identity_quaternion_w, 1.0f, "no turn");
    return data;
}

// Goes through plant, so a datum of unsupported width shows up as a test failure.
void plant_fighting_game_data(std::uint8_t* rdram) { plant(rdram, fighting_game_data()); }

}  // namespace translated::testing
