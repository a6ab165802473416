/*
 * Writes the constants that the shot routines read from the game image into emulated memory, so
 * that tests and benchmarks run without the image. Values keeps each number under a name, which
 * lets a test work out its expected result from the very constant that was planted. The planting
 * function pairs those numbers with their addresses and a reason, and hands them over in two
 * batches, projectile and spawner first, then the shot. It has to run before the first spawn or
 * step, since the routines take their scales, limits and lifetimes from these addresses.
 */
#pragma once
// The game image's constants of the spawner, the projectile and the shot as
// the shots' tests and benchmarks plant them: plausible values, each its
// own so that a mix-up shows, with its reason.
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "records/math_constants.h"
#include "records/shots.h"

namespace shots_test {

using namespace translated::records;
using translated::testing::float_datum;

// The values planted, each its own so that a mix-up shows.
struct Values {
    // With the fixture's usual projectile size of 2, the two trail sizes come to 1.5 and 1.0, so
    // the points can be told apart.
    static constexpr float launch_divisor = 4.0f, trail1_size = 0.75f, trail2_size = 0.5f, blast_radius = 50.0f;
    static constexpr float sound_value_8 = 0.375f, sound_value_9 = 0.625f, trail_weight = 0.25f, gravity = 9.5f;
    // A hit is a fraction of the tested segment, from 0 to 1, so a starting value of 2 for the
    // farthest hit loses to any real one.
    static constexpr float owner_age = 0.5f, farthest_hit = 2.0f, ground_a = 3.0f, ground_b = 7.0f;
    // The threshold is 2 to the power 31, the first value that a signed 32-bit conversion cannot
    // hold.
    static constexpr float sprite_scale = 4.0f, power_limit = 5000.0f, threshold = 2147483648.0f;
    // The spawner's seven scales all differ, so a code that reads the wrong one gives a wrong
    // size. A caller's vector of (1, 2, 3) becomes (2, 4, 6) for code 6 and (3, 6, 9) for code 14.
    static constexpr float projectile_scale = 1.5f, code6_scale = 2.0f, code10_scale = 2.5f, code14_scale = 3.0f;
    static constexpr float code13_scale = 3.5f, shot_scale = 0.25f, shot_default_scale = 0.75f;
    // Low enough that the table's values times the tests' multipliers meet it.
    static constexpr float power_threshold = 60000.0f;
    // The shot's.
    static constexpr float smallest_axis = 1e-4f, turn_multiplier = 1.0f, angle_multiplier = 1.0f, shot_divisor = 8.0f;
    // The facing limit is a cosine, and 0.5 is that of 60 degrees. The two lifetimes differ so
    // that a test can see which owner a shot was given.
    static constexpr float other_lifetime = 2.0f, player_lifetime = 3.0f, light_facing = 0.5f, light_radius = 40.0f;
    static constexpr float light_speed = 2.0f, shrink_step = 0.25f;
    static constexpr float segment_scale = 3.0f, shot_owner_age = 0.5f, farthest = 2.0f, near_hit = 0.25f, far_test = 0.75f;
    static constexpr float impact_roll_off = 0.125f, blast_roll_off = 0.875f, flight_light_radius = 30.0f;
    // The two ranges are squared distances, 1000 * 1000 and 500 * 500. Keeping reaches farther
    // than taking, so a shot 700 away holds on to a slot it has but does not take a new one.
    static constexpr float sound_keep = 1.0e6f, sound_take = 250000.0f, sound_roll_off = 0.3f;
    // The factor is pi / 180, which turns a cone of 30 degrees into about 0.5236 radians.
    static constexpr float shot_power_limit = 4000.0f, degrees = 0.017453292f;
    static constexpr float flash_drop = 5.0f, flash_radius = 60.0f, flash_speed = 3.0f, spark = 0.4f;
    // Runs from 1 for kind 0 to 94 for kind 31, so each index fits the single byte it is planted
    // in, and none is zero, which unplanted memory could be mistaken for.
    static constexpr std::uint32_t colour_index(std::uint32_t kind) { return 3 * kind + 1; }
};

inline void plant_shots_game_data(std::uint8_t* rdram) {
    using K = ProjectileConstants;
    using S = SpawnerData;
    using W = Values;
    // The two power bounds are easily swapped: the projectile's own takes W::threshold, while only
    // the spawner's takes the low W::power_threshold.
    translated::testing::plant(rdram, {
        float_datum(K::launch_divisor, W::launch_divisor, "the launch offset is a quarter of the velocity"),
        float_datum(K::trail1_size, W::trail1_size, "the first trail point three quarters the size"),
        float_datum(K::trail2_size, W::trail2_size, "the second half the size"),
        float_datum(K::blast_radius, W::blast_radius, "a blast of 50 units"),
        float_datum(K::sound_value_8, W::sound_value_8, "the roll-off of type 8's end sound"),
        float_datum(K::sound_value_9, W::sound_value_9, "and of type 9's"),
        float_datum(K::trail_weight, W::trail_weight, "each trail point keeps a quarter of its distance"),
        float_datum(K::gravity, W::gravity, "y grows downward"),
        float_datum(K::owner_age, W::owner_age, "the owner is safe for half a unit of time"),
        float_datum(K::farthest_hit, W::farthest_hit, "past any fraction of the segment"),
        float_datum(K::ground_effect_a, W::ground_a, "the ground effect's first value"),
        float_datum(K::ground_effect_b, W::ground_b, "its second"),
        float_datum(K::sprite_scale, W::sprite_scale, "a quarter unit of fixed point"),
        float_datum(K::power_limit, W::power_limit, "the highest power a change gives"),
        float_datum(K::power_threshold, W::threshold, "the unsigned conversion's bound"),
        float_datum(K::blast_threshold, W::threshold, "the same for the blast"),
        float_datum(S::projectile_scale, W::projectile_scale, "projectiles one and a half"),
        float_datum(S::code6_scale, W::code6_scale, "code 6 twice the caller's"),
        float_datum(S::code10_scale, W::code10_scale, "codes 10 and 11"),
        float_datum(S::code14_scale, W::code14_scale, "code 14 three times the caller's"),
        float_datum(S::code13_scale, W::code13_scale, "code 13"),
        float_datum(S::shot_scale, W::shot_scale, "shots a quarter of the caller's"),
        float_datum(S::shot_default_scale, W::shot_default_scale, "shots without a vector"),
        float_datum(S::power_threshold, W::power_threshold, "the spawner's power bound"),
    });
    using C = ShotConstants;
    // Held in a vector, unlike the list above, because the loops below add the entries that repeat
    // per phase and per kind before everything is planted at once.
    std::vector<translated::testing::GameDatum> shot = {
        float_datum(C::smallest_axis, W::smallest_axis, "a turn needs an axis"),
        float_datum(C::turn_multiplier, W::turn_multiplier, "the turn limit is the rate times the step"),
        float_datum(C::angle_multiplier, W::angle_multiplier, "the turn in radians"),
        float_datum(C::launch_divisor, W::shot_divisor, "an eighth of the velocity ahead"),
        float_datum(C::other_lifetime, W::other_lifetime, "others' shots live 2"),
        float_datum(C::player_lifetime, W::player_lifetime, "the player's 3"),
        float_datum(C::light_facing, W::light_facing, "a shot within 60 degrees of the facing vector is lit"),
        float_datum(C::light_radius, W::light_radius, "the light's radius at creation"),
        float_datum(C::light_speed, W::light_speed, "its colour speed"),
        float_datum(C::shrink_step, W::shrink_step, "a quarter of the length a step"),
        float_datum(C::impact_roll_off, W::impact_roll_off, "the impact sound's roll-off"),
        float_datum(C::blast_roll_off, W::blast_roll_off, "the explosion's"),
        float_datum(C::flight_light_radius, W::flight_light_radius, "the light's radius in flight"),
        float_datum(C::sound_keep_range, W::sound_keep, "a slot is kept within 1000"),
        float_datum(C::sound_take_range, W::sound_take, "and taken within 500"),
        float_datum(C::sound_roll_off, W::sound_roll_off, "the flight sound's roll-off"),
        float_datum(C::power_limit, W::shot_power_limit, "the highest power a change gives a shot"),
        float_datum(C::power_threshold, W::threshold, "the unsigned conversion's bound"),
        float_datum(C::cone_multiplier, W::degrees, "the cone in degrees"),
        float_datum(C::flash_drop, W::flash_drop, "the flash 5 below the shot"),
        float_datum(C::flash_radius, W::flash_radius, "its radius"),
        float_datum(C::flash_speed, W::flash_speed, "its speed"),
        float_datum(C::spark_value, W::spark, "the spark's value"),
    };
    // Each of the three phase blocks has its own copy of these five constants. They get equal
    // values, so a shot is tested the same way whichever block its phase reads. On a segment of
    // three steps, the near limit of 0.25 lies 0.75 of a step ahead and the far one of 0.75 lies
    // 2.25 steps ahead.
    for (std::uint32_t p = 0; p < 3; ++p) {
        shot.push_back(float_datum(C::phase_block(p) + C::segment_scale, W::segment_scale, "three steps ahead"));
        shot.push_back(float_datum(C::phase_block(p) + C::owner_age, W::shot_owner_age, "the owner safe for half a unit"));
        shot.push_back(float_datum(C::phase_block(p) + C::farthest, W::farthest, "past any fraction"));
        shot.push_back(float_datum(C::phase_block(p) + C::near_hit, W::near_hit, "within a quarter: hit"));
        shot.push_back(float_datum(C::phase_block(p) + C::far_test, W::far_test, "past three quarters: two frames on"));
    }
    // A shot's kind is its code masked with 31, so 32 entries cover every kind a code can give.
    for (std::uint32_t kind = 0; kind < 32; ++kind)
        shot.push_back({C::light_colour_index_table + kind, W::colour_index(kind), 1, "a first colour per kind"});
    // A shot along z has a dot product of 1 with this vector, above the 0.5 limit, while one along
    // x has 0 and stays dark.
    translated::testing::add_floats(shot, C::light_facing_vector, {0.0f, 0.0f, 1.0f}, "lit when firing along z");
    // This one belongs to the arc cosine and not to the shot. With it acos(1) comes out as pi/2 -
    // pi/2 = 0, and without it every angle found that way would be off by a quarter turn.
    shot.push_back(float_datum(acos_base, static_cast<float>(M_PI / 2), "acos(x) = pi/2 - asin(x)"));
    translated::testing::plant(rdram, shot);
}

}  // namespace shots_test
