#pragma once
// The overlay's constants of the player's craft against the world and of
// its effect set and exhaust stretch, as tests and benchmarks plant them:
// angles in degrees beside the mission angle data, each constant one a test
// can tell from its neighbours, each with its reason.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

struct CraftCollisionValues {
    static constexpr float cockpit_shift_0 = 0.5f, cockpit_shift_3 = 0.75f;
    // Turn rates (degrees per time unit) and rate changes, each its own.
    static constexpr float turn_3 = 30.0f, turn_4 = -40.0f, rate_4 = 45.0f;
    static constexpr float turn_1 = 20.0f, rate_1 = 25.0f, turn_2 = 35.0f;
    static constexpr float angle_scale = 57.29578f;  // the arcsine's radians to degrees
    static constexpr double level_limit = 10.0;      // degrees of |A|
    static constexpr float head_on = 60.0f, crash_measure = 2.0f, steep = 120.0f;
    static constexpr float steep_turn = 15.0f, steep_rate = 16.0f;
    static constexpr float slide_align = 150.0f, slide_align_scale = 0.5f * 0.017453292f;  // half the angle, in radians
    static constexpr float slide_turn = 12.0f, shallow_turn = 18.0f;
    static constexpr float limit_offset = 0.25f, limit_turn = 0.5f;
    static constexpr float strike_base = 10.0f, strike_scale = 50.0f, strike_least = 5.0f, strike_most = 400.0f;
    // The lists the step tests, the names of its five points and where the
    // test image keeps them.
    static constexpr std::uint16_t test_list = 3;
    static constexpr std::uint32_t names_at = 0x800FD280;
    static constexpr const char* names[5] = {"nose", "wingl", "wingr", "tail", "top"};
};

struct CraftEffectValues {
    static constexpr float first_width = 1.5f, first_duration = 30.0f, other_duration = 20.0f;
    static constexpr float second_width = 2.5f, second_duration = 10.0f;
    static constexpr float second_speed_2 = 5.0f, second_speed_3 = 6.0f, second_speed_7 = 7.0f, second_speed_8 = 8.0f;
    static constexpr float set_up_level = 0.25f, reset_level = 0.125f;
    static constexpr float start_level = 0.375f, scale_most = 2.0f, angle_scale = 0.5f;
    static constexpr float tilt[3] = {0.0f, 1.0f, 0.0f};
    static constexpr const char* first_part = "jet", *second_part = "jet2";
};

// The player's craft in state record 0: its task, class 1, its model's one
// part (at `instance`, model `model`) and the five named test points at
// `points`, each at its offset in the part's frame.
struct CraftPointOffsets {
    float at[5][3];
};
void plant_craft(std::uint8_t* rdram, std::uint32_t own_task, std::uint32_t instance, std::uint32_t model, std::uint32_t points,
                 const CraftPointOffsets& offsets);
// The five named points alone.
void plant_craft_points(std::uint8_t* rdram, std::uint32_t model, std::uint32_t points, const CraftPointOffsets& offsets);

std::vector<GameDatum> craft_collision_game_data();
void plant_craft_collision_game_data(std::uint8_t* rdram);
std::vector<GameDatum> craft_effect_game_data();
void plant_craft_effect_game_data(std::uint8_t* rdram);

}  // namespace translated::testing
