#pragma once
// The missions overlay's constants of the fighting objects' shared layer
// (target selection, cones, steering, line of fire, the sensor, the random
// spread and jitter, the weapons' set-ups) and the chance tables per
// setting, as their tests plant them: each value its own, with its reason,
// and the main segment's rotation constants the aiming calls read, in
// degrees as the turn scales give them.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

struct FightingGameData {
    static constexpr float degrees_to_radians = 0.017453292f;
    static constexpr float radians_to_degrees = 57.29578f;
    // Targeting.
    static constexpr float retarget_interval = 2.5f, player_pick_delay = 0.75f;
    static constexpr float keep_near = 25.0f, acquire_near = 16.0f, cone_near = 9.0f;  // squared distances
    static constexpr float cone_range_scale = 2.0f, range_scale = 1.5f, delay_step = 0.1f;
    static constexpr std::int32_t player_chance[4] = {10, 20, 30, 40}, keep_chance[4] = {5, 15, 25, 35};
    // Aiming.
    static constexpr float jitter_centre = 64.0f, spread_centre = 64.0f, spread_angle_scale = 0.5f;
    static constexpr double steer_least_turn = 0.5;
    static constexpr float sensor_score_base = 1.0f, sensor_score_scale = 100.0f;
    static constexpr float fire_range_divisor = 10.0f, point_near_limit = 4.0f;
    static constexpr float point_turn_scale_far = 2 * radians_to_degrees;
    // The weapons' set-ups: the block's, and a sub-record of a handler's own.
    static constexpr float block_scale = 10.0f, block_launch = 3.0f, block_spread_limit = 12.0f, block_spread_scale = 10.0f;
    static constexpr float own_scale = 20.0f, own_launch = 4.0f, own_spread_limit = 6.0f, own_spread_scale = 5.0f;
};

std::vector<GameDatum> fighting_game_data();
void plant_fighting_game_data(std::uint8_t* rdram);

}  // namespace translated::testing
