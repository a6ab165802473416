#pragma once
// The world the cameras' tests and benchmarks run in: the game image's
// constants the camera routines and the math routines under them read
// (plausible values, each with its reason; angles in the game's degrees),
// the missions overlay's angle and vector routines run for real and noted in
// the stand-ins' log, and stand-ins for the routines the cameras call that
// are not written yet: a ground of y = h(x, z) that grows downward with a
// wall at a chosen x, spheres for the objects' models, the screen size, the
// overlay's state queries, and the end of a scripted camera, which only logs.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/stand_ins.h"

namespace translated::testing {

// The values planted, for tests to compute with.
struct CameraGameData {
    static constexpr double corner_scale = 0.5, corner_height = 1.0;
    static constexpr float angle_base = 0.0f, angle_scale_a = 0.5f, angle_scale_b = 3.14159265f, angle_divisor = 180.0f;
    static constexpr float corner_depth = 1.0f;
    static constexpr float orbit_smallest_radius = 50.0f;
    static constexpr float orbit_wrap_offset = 3.14159265f, orbit_wrap_period = 6.2831853f;
    static constexpr float chase_smallest = 0.01f, chase_largest_error = 500.0f;
    static constexpr double blend_limit = 1.0;
    static constexpr float blend_cap = 1.0f;
    static constexpr float leash_radius = 300.0f, snap_distance = 2000.0f;
    static constexpr float terrain_blocked_limit = 0.5f, object_blocked_limit = 0.25f;
    static constexpr double free_look_dead_zone = 0.1, free_roll_dead_zone = 0.15, free_move_dead_zone = 0.2;
    static constexpr float free_look_yaw_rate = 1.5f, free_look_pitch_rate = 1.25f, free_roll_rate = 2.0f;
    static constexpr double free_move_scale = 400.0;
    static constexpr float free_move_yaw_rate = 0.75f, free_fast_multiplier = 3.0f, free_slow_divisor = 4.0f;
    static constexpr float preset_switch_step = 1.0f / 60, special_switch_step = 1.0f / 30;
    static constexpr float field_of_view = 60.0f, near_distance = 10.0f, far_distance = 20000.0f;
    static constexpr float preset_set[8] = {2.0f, 30.0f, 20.0f, 45.0f, 0.0f, 0.5f, 1.0f, 20.0f};
    static constexpr float special_set[8] = {1.5f, 25.0f, 15.0f, 40.0f, 0.0f, 0.25f, 2.0f, 30.0f};
    static constexpr float aux_default = 1.0f;
    static constexpr std::uint32_t viewport[4] = {320, 224, 160, 112};
    static constexpr std::uint32_t look_around_mask = 0x0020, alternate_mask = 0x0010;
    static constexpr std::uint32_t distance_mask_a = 0x0100, distance_mask_b = 0x0200;
    static constexpr double aim_blend_limit = 0.999;
    static constexpr float aim_blend_cap = 1.0f, switch_period = 2.5f;
    static constexpr double smallest_turn = 1e-4, smallest_roll = 2e-4;
    static constexpr float point_look[3] = {0.5f, 1.0f, 57.29578f};  // smallest distance, length, radians to degrees
    static constexpr float matrix_look[3] = {0.25f, 1.0f, 57.295776f};
    static constexpr float blend_end = 0.999f;
    static constexpr float default_limits[3] = {0.75f, -0.5f, 0.625f};  // yaw limit, pitch limit, pitch maximum
    static constexpr float cockpit_limits[3] = {1.0f, -0.25f, 0.375f};  // of camera set 0; each set differs
    static constexpr float yaw_rate = 1.5f, pitch_rate = 1.25f;
    static constexpr float return_rates[4] = {0.5f, 0.75f, 1.0f, 0.25f};
    static constexpr float forced_pitch = -0.125f;
    static constexpr float mode2_distance_divisor = 4.0f, ramp_cap = 0.75f, set8_distance_scale = 0.5f;
    static constexpr float matrix_direction[3] = {0.5f, 1.0f, 2.0f};  // threshold, numerator, multiplier
    static constexpr float point_direction[3] = {0.25f, 1.0f, 57.29578f};
};

// Every value above, the math routines' constants, and player 0 at the
// origin with an identity matrix; the planter plants them.
std::vector<GameDatum> camera_game_data();
void plant_camera_game_data(std::uint8_t* rdram);

class CameraWorld {
public:
    struct Ground {
        float base = 1000.0f, slope_x = 0.0f, slope_z = 0.0f;
        bool wall = false;
        float wall_x = 0.0f;
    };
    struct Sphere {
        std::uint32_t instance;
        float x, y, z, radius;
    };

    Ground ground;
    std::vector<Sphere> spheres;
    std::uint32_t screen_width = 320, screen_height = 224;
    // Vectors shorter than this are left as they are by the normalisation.
    float shortest = 1e-6f;
    // What the missions overlay's state queries answer.
    std::uint32_t cockpit_query = 0, cockpit_second_query = 0;
    float view_model_countdown = 0.0f;

    float height(float x, float z) const { return ground.base + ground.slope_x * x + ground.slope_z * z; }

    // Adds the stand-ins, all bound with the missions overlay resident.
    void add_stand_ins(StandIns& stand_ins);
    // Their entries and the overlay's vector routines, run for real and
    // noted in the same log, for the CodeBinder.
    std::vector<FunctionEntry> entries(const StandIns& stand_ins) const;
    StandIns* observed_ = nullptr;

    static CameraWorld* active;
};

}  // namespace translated::testing
