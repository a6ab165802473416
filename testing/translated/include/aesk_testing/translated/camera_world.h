#pragma once
// The world the cameras' tests and benchmarks run in: the game image's
// constants the camera routines and the math routines under them read
// (plausible values, each with its reason; angles in the game's degrees),
// the missions overlay's angle and vector routines run for real and noted in
// the stand-ins' log, and stand-ins for the routines the cameras call that
// are not written yet: the view model countdown and view limits, and its
// start-position, camera-control and group routines, which only log. The objects' models are spheres, some with box and
// cylinder parts, planted as instances for the real segment test, and the
// ground is a planted grid that the real ground queries sample.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/stand_ins.h"
#include "records/addresses.h"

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

    // Switching: the blends' durations, the first-person return's (also its
    // delay), the cockpit pitch maximum and the roll weights by camera set.
    static constexpr float cycle_blend_mission20 = 0.75f, cycle_blend = 1.25f, preset3_blend = 1.5f, preset2_blend = 1.75f;
    static constexpr float first_person_return_blend = 0.375f;
    static constexpr float cockpit_pitch_maximum = 0.875f;
    static constexpr float roll_weight_set4 = 0.125f, roll_weight_set3 = 0.3125f, roll_weight_other = 0.4375f;
    // The four special constant sets, each value its own.
    static constexpr float orbit_set[8] = {220.0f, 0.5f, 0.25f, 0.75f, 0.0f, 0.625f, 1.5f, 35.0f};
    static constexpr float spectator_set[8] = {180.0f, 0.375f, 0.8125f, 0.3125f, 0.0f, 0.6875f, 1.25f, 25.0f};
    static constexpr float tracking_set[8] = {1.125f, 0.4375f, 0.5625f, 0.9375f, 0.0f, 0.1875f, 2.5f, 45.0f};
    static constexpr float scripted_set[8] = {0.625f, 0.5625f, 0.6875f, 1.0625f, 0.0f, 0.8125f, 3.5f, 55.0f};
    // The orbit camera.
    static constexpr float orbit_clearance = 40.0f, orbit_draw_offset = 64.0f, orbit_radius_divisor = 32.0f;
    static constexpr double orbit_radius_base = 1.5, orbit_radius_scale = 100.0;
    static constexpr float orbit_yaw_divisor = 20.0f, orbit_pitch_divisor = 160.0f;
    // The spectator camera.
    static constexpr float spectator_clearance = 30.0f, fixed_draw_offset = 63.5f, fixed_angle_divisor = 40.0f;
    static constexpr float fixed_distance_scale = 3.0f;
    static constexpr double fixed_distance_base = 150.0;
    static constexpr float wide_draw_offset = 60.0f, wide_radius_divisor = 16.0f;
    static constexpr double wide_radius_base = 2.0, wide_radius_scale = 90.0;
    static constexpr float wide_radius_rate = 4.5f, wide_yaw_divisor = 22.0f, wide_rate_scale = 0.03125f;
    static constexpr double wide_rate_threshold = 1.0;
    static constexpr float wide_pitch = 0.2f, near_speed = 3.25f, near_draw_offset = 62.0f, near_radius_divisor = 24.0f;
    static constexpr double near_radius_base = 1.25, near_radius_scale = 70.0;
    static constexpr float near_yaw_divisor = 26.0f, near_turn_scale = 0.0625f;
    static constexpr double near_turn_threshold = 2.0;
    static constexpr float near_pitch_divisor = 140.0f, chase_speed = 5.5f, chase_distance = 260.0f, chase_draw_offset = 64.0f;
    static constexpr float chase_side_scale = 80.0f, chase_side_divisor = 64.0f, chase_roll_weight = 0.5625f;
    static constexpr float chase_height = 45.0f, chase_depth = -120.0f, spectator_end_clearance = 28.0f;
    // The tracking camera.
    static constexpr float anchor_point[2] = {60.0f, -150.0f};
    static constexpr float anchor_drop = 12.0f, tracking_target_height = 18.0f, tracking_distance = 320.0f;
    static constexpr float tracking_speed = 2.75f, tracking_blend = 0.875f;
    // The look-at camera near the tracked object.
    static constexpr float look_at_time = 4.0f, look_at_draw_offset = 63.0f, look_at_draw_scale = 0.0625f;
    static constexpr double look_at_threshold = 2.0;
    static constexpr float look_at_high_side[2] = {-70.0f, 75.0f};  // second draw low, high
    static constexpr float look_at_high[2] = {90.0f, -110.0f};
    static constexpr float look_at_low_side[2] = {-55.0f, 65.0f};
    static constexpr float look_at_low_depth = -95.0f;
    static constexpr float look_at_low_target[2] = {14.0f, 6.0f};

    // The camera bindings of player 0: each button its own bit, the
    // first-person one in the high byte so that its bit number shows.
    static constexpr std::uint32_t cycle_mask = 0x0001, first_person_mask = 0x0C00, preset0_mask = 0x0004;
    static constexpr std::uint32_t preset3_mask = 0x0008, preset2_mask = 0x0040;
    // The camera set table's descriptions: one per set, planted here.
    static constexpr std::uint32_t camera_sets = 0x80640000u;
    static constexpr std::uint32_t camera_set_count = 9;
    static constexpr std::uint32_t camera_set_at(std::uint32_t set) { return camera_sets + 360 * set; }
    // Entry k of set n: mode k % 4 but 3 for slot 5; kind k % 4; flags; the
    // speed and the four vectors differ per set and slot.
    static constexpr std::uint32_t set_mode(std::uint32_t, std::uint32_t k) { return k == 5 ? 3 : k % 4; }
    static constexpr std::uint32_t set_kind(std::uint32_t, std::uint32_t k) { return k == 5 ? 1 : k % 4; }
    static constexpr std::uint32_t set_flags(std::uint32_t n, std::uint32_t k) { return 0x40 * (k & 1) + n; }
    static constexpr float set_speed(std::uint32_t n, std::uint32_t k) { return 1.0f + 0.5f * float(k) + 0.0625f * float(n); }
    static constexpr float set_value(std::uint32_t n, std::uint32_t k, std::uint32_t field) {
        return 16.0f * float(k + 1) - 8.0f * float(field) + float(n) + 0.25f * float(field % 3);
    }
};

// Every value above, the math routines' constants, and player 0 at the
// origin with an identity matrix; the planter plants them.
std::vector<GameDatum> camera_game_data();
void plant_camera_game_data(std::uint8_t* rdram);

class CameraWorld {
public:
    struct Sphere {
        std::uint32_t instance;
        float x, y, z, radius;
        // Box and cylinder parts about the centre, planted at parts_at;
        // none leaves the sphere alone to be met.
        std::vector<CollisionModelPart> parts = {};
        std::uint32_t parts_at = 0;
    };

    std::vector<Sphere> spheres;
    // Vectors shorter than this are left as they are by the normalisation.
    float shortest = 1e-6f;
    // The first weapon aim record's uses left and its impact mode's state,
    // which the missions overlay's view-state readers read, planted by
    // plant_view_state.
    std::uint32_t cockpit_query = 0, cockpit_second_query = 0;
    float view_model_countdown = 0.0f;
    // The view model's own countdown reader, for a test that plants the
    // countdown the view model publishes, in place of the stand-in.
    bool real_view_model_countdown = false;
    // The two floats the overlay's view limits give the fourth drawing pass.
    float overlay_near = 2.5f, overlay_far = 1500.0f;

    // Each sphere as a model instance at its address, for the routines that
    // test segments against objects: one part placed at the centre, its
    // model (the 0x60 bytes after it) with the sphere as its bounds and its
    // collision parts if it has any, and a full stack of free
    // bounding-sphere slots.
    void plant_instances(std::uint8_t* rdram) const;
    void plant_view_state(std::uint8_t* rdram) const;
    static constexpr std::uint32_t instance_model_offset = 0x60;
    // The planted ground: a plain at world height 1000 (y grows down into
    // it) over x from -64 to 192 and z from -64 to 576, its cells of one
    // column sharing a tile; with the folds planted a point anywhere samples
    // the plain, and segments meet it inside those bounds.
    GroundGrid terrain = plain_terrain(1000.0f);
    // Its height step 8 lets a cliff reach 1024 units above the plain.
    static GroundGrid plain_terrain(float height, float step = 8.0f);
    // The vertex columns at world x from `from` to `to` at lattice height h:
    // -128 is a cliff up to the top of the height range.
    void raise_terrain(float from, float to, std::int8_t h = -128);
    // Plants the terrain and the ground queries' constants.
    void plant_terrain(std::uint8_t* rdram) const;

    // Adds the stand-ins, all bound with the missions overlay resident.
    void add_stand_ins(StandIns& stand_ins);
    // Their entries and the overlay's vector routines, run for real and
    // noted in the same log, for the CodeBinder.
    std::vector<FunctionEntry> entries(const StandIns& stand_ins) const;
    StandIns* observed_ = nullptr;

    static CameraWorld* active;
};

// A world with its stand-ins bound and the missions overlay resident, for
// programs that run the landed routines over it. The stand-ins and their
// table come first: the binder starts the lookup over.
struct BoundCameraWorld {
    CameraWorld world;
    StandIns stand_ins;
    CodeBinder binder;
    BoundCameraWorld() : binder((world.add_stand_ins(stand_ins), world.entries(stand_ins))) {
        binder.install();
        binder.bind_overlay(translated::records::missions_overlay);
    }
};

}  // namespace translated::testing
