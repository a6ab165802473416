/*
 * Builds the world that the game's camera routines run in. camera_game_data lists their constants,
 * player 0's state and bindings and a table of camera sets; the plant methods of CameraWorld write
 * collision spheres, terrain and weapon aim state to RDRAM. add_stand_ins replaces the overlay
 * routines whose calls a test only wants to see or whose results it sets, and entries adds
 * wrappers that log the vector routines and still run them. Both kinds of replacement are plain
 * functions that find their world through the static CameraWorld::active, so add_stand_ins has to
 * run before the cameras do.
 */
#include "aesk_testing/translated/camera_world.h"

#include <bit>
#include <cmath>
#include <initializer_list>

#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/mission_player_weapons.h"
#include "records/math_constants.h"
#include "records/object_state_record.h"
#include "halden/translated.h"

namespace translated::testing {

using namespace translated::records;
using mips::addr;
using mips::gpr;

CameraWorld* CameraWorld::active = nullptr;

namespace {

using D = CameraGameData;

// Stores the float's bit pattern as a word; passing the float itself to the store would convert it
// to an integer, 1.5 becoming 1.
void set_f32(std::uint8_t* rdram, gpr a, float v) { mips::store_u32(rdram, a, std::bit_cast<std::uint32_t>(v)); }

}  // namespace

std::vector<GameDatum> camera_game_data() {
    std::vector<GameDatum> data;
    // The helper lambdas below capture this pointer by reference, so each later assignment to it
    // changes the reason given to the entries that follow, until the next one.
    const char* why = "the camera routines' constants";
    // The helper chosen must match the width that the game loads: f and w fill four bytes, d eight
    // and h two. Listing a double through f would leave its second half unset, and using d for a
    // float would overwrite the next constant.
    const auto f = [&](std::uint32_t a, float v) { data.push_back(float_datum(a, v, why)); };
    const auto d = [&](std::uint32_t a, double v) { data.push_back(double_datum(a, v, why)); };
    const auto fs = [&](std::uint32_t a, std::initializer_list<float> v) { add_floats(data, a, v, why); };
    const auto h = [&](std::uint32_t a, std::uint16_t v) { data.push_back({a, v, 2, why}); };
    const auto w = [&](std::uint32_t a, std::uint32_t v) { data.push_back({a, v, 4, why}); };
    // The camera routines' constants.
    d(CameraData::corner_scale, D::corner_scale);  // half the width over the height
    d(CameraData::corner_height, D::corner_height);
    f(CameraData::angle_base, D::angle_base);  // the half field of view in radians from degrees
    f(CameraData::angle_scale_a, D::angle_scale_a);
    f(CameraData::angle_scale_b, D::angle_scale_b);
    f(CameraData::angle_divisor, D::angle_divisor);
    f(CameraData::corner_depth, D::corner_depth);
    f(CameraData::orbit_smallest_radius, D::orbit_smallest_radius);
    f(CameraData::orbit_wrap_offset, D::orbit_wrap_offset);  // the yaw stays in (-pi, pi]
    f(CameraData::orbit_wrap_period, D::orbit_wrap_period);
    f(CameraData::chase_smallest, D::chase_smallest);
    f(CameraData::chase_largest_error, D::chase_largest_error);
    d(CameraData::blend_limit, D::blend_limit);
    f(CameraData::blend_cap, D::blend_cap);
    f(CameraData::leash_radius, D::leash_radius);
    f(CameraData::snap_distance, D::snap_distance);
    f(CameraData::terrain_blocked_limit, D::terrain_blocked_limit);
    f(CameraData::object_blocked_limit, D::object_blocked_limit);
    // Dead zones and rates that differ, so that a swapped one shows.
    why = "dead zones and rates that differ, so that a swapped one shows";
    d(CameraData::free_look_dead_zone, D::free_look_dead_zone);
    d(CameraData::free_roll_dead_zone, D::free_roll_dead_zone);
    d(CameraData::free_move_dead_zone, D::free_move_dead_zone);
    f(CameraData::free_look_yaw_rate, D::free_look_yaw_rate);
    f(CameraData::free_look_pitch_rate, D::free_look_pitch_rate);
    f(CameraData::free_roll_rate, D::free_roll_rate);
    d(CameraData::free_move_scale, D::free_move_scale);
    f(CameraData::free_move_yaw_rate, D::free_move_yaw_rate);
    f(CameraData::free_fast_multiplier, D::free_fast_multiplier);
    f(CameraData::free_slow_divisor, D::free_slow_divisor);
    f(CameraData::preset_switch_step, D::preset_switch_step);
    f(CameraData::special_switch_step, D::special_switch_step);
    // Three floats in a row: the field of view at the address itself, the near distance at +4 and
    // the far distance at +8.
    fs(CameraData::view_parameters, {D::field_of_view, D::near_distance, D::far_distance});
    // A constant set is eight consecutive floats, so element 3 lies 12 bytes into its set. The
    // loop fills two sets side by side.
    for (int i = 0; i < 8; ++i) {
        f(CameraConstantSet::preset + 4 * i, D::preset_set[i]);
        f(CameraConstantSet::special + 4 * i, D::special_set[i]);
    }
    f(CameraData::aux_default, D::aux_default);
    d(CameraData::aim_blend_limit, D::aim_blend_limit);
    f(CameraData::aim_blend_cap, D::aim_blend_cap);
    f(CameraData::switch_period, D::switch_period);
    f(CameraData::arcsine_scale, 1.0f);  // the angle routines work in radians
    f(CameraData::right_angle, static_cast<float>(M_PI / 2));
    d(CameraData::smallest_turn, D::smallest_turn);
    d(CameraData::smallest_roll, D::smallest_roll);
    fs(CameraData::point_look, {D::point_look[0], D::point_look[1], D::point_look[2]});
    f(CameraData::blend_end, D::blend_end);
    fs(CameraData::matrix_look, {D::matrix_look[0], D::matrix_look[1], D::matrix_look[2]});
    fs(CameraData::default_limits, {D::default_limits[0], D::default_limits[1], D::default_limits[2]});
    f(CameraData::yaw_rate, D::yaw_rate);
    f(CameraData::pitch_rate, D::pitch_rate);
    fs(CameraData::return_rates, {D::return_rates[0], D::return_rates[1], D::return_rates[2], D::return_rates[3]});
    f(CameraData::forced_pitch, D::forced_pitch);
    f(CameraData::mode2_distance_divisor, D::mode2_distance_divisor);
    f(CameraData::ramp_cap, D::ramp_cap);
    f(CameraData::set8_distance_scale, D::set8_distance_scale);
    fs(CameraData::matrix_direction, {D::matrix_direction[0], D::matrix_direction[1], D::matrix_direction[2]});
    fs(CameraData::point_direction, {D::point_direction[0], D::point_direction[1], D::point_direction[2]});
    why = "the blends, camera sets and special cameras' constants";
    f(CameraData::cycle_blend_mission20, D::cycle_blend_mission20);
    f(CameraData::cycle_blend, D::cycle_blend);
    f(CameraData::preset3_blend, D::preset3_blend);
    f(CameraData::preset2_blend, D::preset2_blend);
    f(CameraData::first_person_return_blend, D::first_person_return_blend);
    f(CameraData::cockpit_pitch_maximum, D::cockpit_pitch_maximum);
    f(CameraData::roll_weight_set4, D::roll_weight_set4);
    f(CameraData::roll_weight_set3, D::roll_weight_set3);
    f(CameraData::roll_weight_other, D::roll_weight_other);
    // Four more sets of the same shape, eight floats each, for the orbit, spectator, tracking and
    // scripted cameras.
    for (int i = 0; i < 8; ++i) {
        f(CameraConstantSet::orbit + 4 * i, D::orbit_set[i]);
        f(CameraConstantSet::spectator + 4 * i, D::spectator_set[i]);
        f(CameraConstantSet::tracking + 4 * i, D::tracking_set[i]);
        f(CameraConstantSet::scripted + 4 * i, D::scripted_set[i]);
    }
    f(CameraData::orbit_clearance, D::orbit_clearance);
    f(CameraData::orbit_draw_offset, D::orbit_draw_offset);
    f(CameraData::orbit_radius_divisor, D::orbit_radius_divisor);
    d(CameraData::orbit_radius_base, D::orbit_radius_base);
    d(CameraData::orbit_radius_scale, D::orbit_radius_scale);
    f(CameraData::orbit_yaw_divisor, D::orbit_yaw_divisor);
    f(CameraData::orbit_pitch_divisor, D::orbit_pitch_divisor);
    f(CameraData::spectator_clearance, D::spectator_clearance);
    f(CameraData::fixed_draw_offset, D::fixed_draw_offset);
    f(CameraData::fixed_angle_divisor, D::fixed_angle_divisor);
    f(CameraData::fixed_distance_scale, D::fixed_distance_scale);
    d(CameraData::fixed_distance_base, D::fixed_distance_base);
    f(CameraData::wide_draw_offset, D::wide_draw_offset);
    f(CameraData::wide_radius_divisor, D::wide_radius_divisor);
    d(CameraData::wide_radius_base, D::wide_radius_base);
    d(CameraData::wide_radius_scale, D::wide_radius_scale);
    f(CameraData::wide_radius_rate, D::wide_radius_rate);
    f(CameraData::wide_yaw_divisor, D::wide_yaw_divisor);
    f(CameraData::wide_rate_scale, D::wide_rate_scale);
    d(CameraData::wide_rate_threshold, D::wide_rate_threshold);
    f(CameraData::wide_pitch, D::wide_pitch);
    f(CameraData::near_speed, D::near_speed);
    f(CameraData::near_draw_offset, D::near_draw_offset);
    f(CameraData::near_radius_divisor, D::near_radius_divisor);
    d(CameraData::near_radius_base, D::near_radius_base);
    d(CameraData::near_radius_scale, D::near_radius_scale);
    f(CameraData::near_yaw_divisor, D::near_yaw_divisor);
    f(CameraData::near_turn_scale, D::near_turn_scale);
    d(CameraData::near_turn_threshold, D::near_turn_threshold);
    f(CameraData::near_pitch_divisor, D::near_pitch_divisor);
    f(CameraData::chase_speed, D::chase_speed);
    f(CameraData::chase_distance, D::chase_distance);
    f(CameraData::chase_draw_offset, D::chase_draw_offset);
    f(CameraData::chase_side_scale, D::chase_side_scale);
    f(CameraData::chase_side_divisor, D::chase_side_divisor);
    f(CameraData::chase_roll_weight, D::chase_roll_weight);
    f(CameraData::chase_height, D::chase_height);
    f(CameraData::chase_depth, D::chase_depth);
    f(CameraData::spectator_end_clearance, D::spectator_end_clearance);
    fs(CameraData::anchor_point, {D::anchor_point[0], D::anchor_point[1]});
    f(CameraData::anchor_drop, D::anchor_drop);
    f(CameraData::tracking_target_height, D::tracking_target_height);
    f(CameraData::tracking_distance, D::tracking_distance);
    f(CameraData::tracking_speed, D::tracking_speed);
    f(CameraData::tracking_blend, D::tracking_blend);
    f(CameraData::look_at_time, D::look_at_time);
    f(CameraData::look_at_draw_offset, D::look_at_draw_offset);
    f(CameraData::look_at_draw_scale, D::look_at_draw_scale);
    d(CameraData::look_at_threshold, D::look_at_threshold);
    fs(CameraData::look_at_high_side, {D::look_at_high_side[0], D::look_at_high_side[1]});
    fs(CameraData::look_at_high, {D::look_at_high[0], D::look_at_high[1]});
    fs(CameraData::look_at_low_side, {D::look_at_low_side[0], D::look_at_low_side[1]});
    f(CameraData::look_at_low_depth, D::look_at_low_depth);
    fs(CameraData::look_at_low_target, {D::look_at_low_target[0], D::look_at_low_target[1]});
    // Player 0's camera bindings, and a set table whose descriptions differ
    // per set and slot.
    why = "player 0's camera bindings, each button its own bit";
    h(CameraGlobals::camera_button_bindings + CameraGlobals::cycle_mask, D::cycle_mask);
    h(CameraGlobals::camera_button_bindings + CameraGlobals::first_person_mask, D::first_person_mask);
    h(CameraGlobals::camera_button_bindings + CameraGlobals::preset0_mask, D::preset0_mask);
    h(CameraGlobals::camera_button_bindings + CameraGlobals::preset3_mask, D::preset3_mask);
    h(CameraGlobals::camera_button_bindings + CameraGlobals::preset2_mask, D::preset2_mask);
    why = "a camera set table whose descriptions differ per set and slot";
    // The table holds one pointer per set, and each points to an array of entry_count
    // descriptions. Slot 2 of set 1 therefore starts at camera_set_at(1) + 2 * entry_size. The
    // values come from functions of set and slot, which a test can call again to work out what a
    // camera should have picked.
    for (std::uint32_t n = 0; n < D::camera_set_count; ++n) {
        w(CameraGlobals::camera_set_table + 4 * n, D::camera_set_at(n));
        for (std::uint32_t k = 0; k < CameraSetDescription::entry_count; ++k) {
            const std::uint32_t e = D::camera_set_at(n) + CameraSetDescription::entry_size * k;
            h(e + CameraSetDescription::mode, D::set_mode(n, k));
            h(e + CameraSetDescription::kind, D::set_kind(n, k));
            h(e + CameraSetDescription::flags, D::set_flags(n, k));
            f(e + CameraSetDescription::base_speed, D::set_speed(n, k));
            // Twelve consecutive floats from position on, so field 5 is at position + 20.
            for (std::uint32_t field = 0; field < 12; ++field) f(e + CameraSetDescription::position + 4 * field, D::set_value(n, k, field));
        }
    }
    why = "player 0's hold counters, each held a while";
    // One word for each of the 16 button bits, from 10 for bit 0 to 25 for bit 15. As the counts
    // differ, reading or clearing the counter of a wrong button shows.
    for (std::uint32_t bit = 0; bit < 16; ++bit) w(ButtonHoldCounters::at(0, bit), 10 + bit);
    // Each entry moves away from the cockpit limits by its own step: entry 2 adds 0.25 to the
    // first, takes 0.125 from the second and adds 0.125 to the third. An entry picked by a wrong
    // index thus gives other limits. The steps are powers of two, which a float holds exactly.
    for (std::uint32_t k = 0; k < LookAroundLimitTable::count; ++k) {
        fs(LookAroundLimitTable::address + LookAroundLimitTable::entry * k,
               {D::cockpit_limits[0] + 0.125f * k, D::cockpit_limits[1] - 0.0625f * k, D::cockpit_limits[2] + 0.0625f * k});
    }
    for (std::uint32_t field : {CameraGlobals::distance_mask_a, CameraGlobals::distance_mask_b}) {
        h(CameraGlobals::camera_button_bindings + field, field == CameraGlobals::distance_mask_a ? D::distance_mask_a : D::distance_mask_b);
    }
    for (std::uint32_t i = 0; i < 4; ++i) w(CameraData::viewport_table + 4 * i, D::viewport[i]);
    h(CameraGlobals::camera_button_bindings + CameraGlobals::look_around_mask, D::look_around_mask);
    h(CameraGlobals::camera_button_bindings + CameraGlobals::alternate_mask, D::alternate_mask);
    // A default target with an identity rotation at the origin.
    why = "a default target with an identity rotation at the origin";
    // Elements 0, 4 and 8 are the diagonal of the 3 x 3 rotation that leads the matrix. The other
    // elements are not listed, so the target is an identity at the origin only where RDRAM held
    // zeros there before.
    for (int k : {0, 4, 8}) f(CameraGlobals::default_camera_target + 4 * k, 1.0f);
    // Player 0: no task of its own, at the origin, unturned.
    why = "player 0: no task of its own, at the origin, unturned";
    const std::uint32_t player = ObjectStateRecord::at(0);
    // The task handle is a halfword, unlike the words and floats around it. The player's position
    // is not listed, so the origin relies on zeroed memory, as do the matrix elements off the
    // diagonal.
    h(player + ObjectStateRecord::own_task, no_task);
    for (int k : {0, 4, 8}) f(player + ObjectStateRecord::matrix + 4 * k, 1.0f);

    // The math routines': sine and cosine, ones of the identity and the
    // inverse, half angles in radians and the unit axes.
    why = "the math routines' ones, half angles in radians and unit axes";
    const std::vector<GameDatum> trig = trig_game_data();
    data.insert(data.end(), trig.begin(), trig.end());
    f(identity43_one, 1.0f);
    f(inverse_numerator, 1.0f);
    f(coded_axis_half_angle, 0.5f);
    // Two triples: the positive unit along each axis, then the negative one.
    fs(coded_axes, {1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f});
    f(set_quaternion_constants.numerator, 2.0f);
    f(set_quaternion_constants.diagonal_one, 1.0f);
    f(normalised_axis_half_angle, 0.5f);
    f(identity_quaternion_w, 1.0f);
    // The arcsine's bounds, reflection and series, and the two-argument
    // angle's branch bases.
    why = "the arcsine's bounds, reflection and series, the two-argument angle's branch bases";
    const float half_pi = static_cast<float>(M_PI / 2), pi = static_cast<float>(M_PI);
    // Sixteen consecutive floats, so their order is the layout. The four fractions from 1/6 on are
    // the arcsine series x + x^3/6 + 3x^5/40 + 15x^7/336 + 105x^9/3456; for x = 0.5 it gives about
    // 0.523585, against the exact pi/6 = 0.523599. The series loses accuracy towards 1, and
    // 0.7071, the sine of 45 degrees, is where reflecting to the complementary angle keeps its
    // argument small.
    fs(asin_constants::upper_bound,
           {1.0f, half_pi, -1.0f, -half_pi, 0.7071f, -0.7071f, 1.0f, 1.0f, 1.0f / 4096, -1.0f / 4096, 1.0f / 6, 3.0f / 40, 15.0f / 336,
            105.0f / 3456, -half_pi, half_pi});
    // Seven consecutive floats again, starting at the named address; swapping two of them would
    // turn the angles of a branch by a half or a quarter turn.
    fs(angle_constants::sine_larger_sin_negative, {pi, 0.0f, -pi, half_pi, half_pi, -half_pi, -half_pi});
    return data;
}

// The camera list goes in second, so its values stand wherever both lists name the same address.
void plant_camera_game_data(std::uint8_t* rdram) {
    plant_mission_angle_game_data(rdram);
    plant(rdram, camera_game_data());
}

// Makes the instance slots' free stack full, then writes one model instance for each sphere. An
// instance and its model share one block, the model at instance_model_offset, so the spheres'
// instance addresses must lie at least instance_model_offset + ModelRecord::size apart; closer
// ones would clear part of a neighbour written before.
void CameraWorld::plant_instances(std::uint8_t* rdram) const {
    for (std::uint32_t k = 0; k < InstanceSlots::slot_count; ++k) {
        // The bytes run downwards, slot_count at entry 0 and 1 at the last entry, which free_top
        // names below. Taking from the top therefore gives 1 first, and 0 does not occur as a slot
        // number.
        mips::sb(rdram, addr(InstanceSlots::free_stack + k), InstanceSlots::slot_count - k);
    }
    mips::sh(rdram, addr(InstanceSlots::free_top), InstanceSlots::slot_count - 1);
    for (const Sphere& b : spheres) {
        const gpr instance = addr(b.instance), model = instance + instance_model_offset;
        // Clears the instance and its model word by word. This has to come before the writes
        // below, which fill in only the fields that must not be zero.
        for (std::uint32_t at = 0; at < instance_model_offset + ModelRecord::size; at += 4) mips::sw(rdram, instance + at, 0);
        mips::sw(rdram, instance + ModelInstance::model, model);
        const gpr matrix = instance + ModelInstance::part(0) + ModelNode::matrix;
        // An identity rotation in the first nine elements, then the sphere's centre as the
        // translation in elements 9 to 11.
        const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, b.x, b.y, b.z};
        for (int e = 0; e < 12; ++e) set_f32(rdram, matrix + 4 * e, m[e]);
        // The bounds field holds the square of the radius: a sphere of radius 3 stores 9.
        set_f32(rdram, model + ModelRecord::bounds, b.radius * b.radius);
        // Without parts the model keeps the zeros from the clearing and has only its bounding
        // sphere.
        if (!b.parts.empty()) plant_collision_parts(rdram, static_cast<std::uint32_t>(model), b.parts_at, b.parts);
    }
}

// Makes a grid of 128 by 320 cells with its corner at (-64, -64). raise_terrain steps four samples
// of 0.5 to a cell, so a cell is 2 units wide and x runs from -64 to 192.
GroundGrid CameraWorld::plain_terrain(float height, float step) {
    GroundGrid g;
    g.width = 128;
    g.depth = 320;
    g.origin_x = -64.0f;
    g.origin_z = -64.0f;
    g.height_step = step;
    g.height_base = height;
    g.tiles.resize(g.width);
    // Cells are stored row by row, and each names the tile of its column: cell (cx, cz) is at cz *
    // 128 + cx and holds cx. The 320 cells of a column share one tile, so a change to that tile
    // shows along the whole strip. raise_terrain relies on this.
    for (std::uint16_t cz = 0; cz < g.depth; ++cz)
        for (std::uint16_t cx = 0; cx < g.width; ++cx) g.cells.push_back(cx);
    g.tiles_at = 0x80520000u;
    return g;
}

// Gives the height samples whose x lies from `from` to `to`, both ends included, the raw value h,
// along the full depth of the grid. It changes only this object's terrain, so it must come before
// plant_terrain to reach RDRAM. A range that meets no sample, such as one outside the grid or
// between two samples, changes nothing.
void CameraWorld::raise_terrain(float from, float to, std::int8_t h) {
    // Samples lie 0.5 apart, four steps to a cell, and the last one closes the grid's far edge;
    // hence <= and not <.
    for (int i = 0; i <= 4 * terrain.width; ++i) {
        const float at = terrain.origin_x + 0.5f * float(i);
        if (at < from || at > to) continue;
        for (int cx = 0; cx < terrain.width; ++cx) {
            // A tile has five samples across, 0 to 4, and neighbours share the one on their common
            // edge. Sample i = 4, at x = -62, is column 4 of tile 0 and column 0 of tile 1. Both
            // copies must be set, or the ground would have a step at the seam, which is why the
            // loop goes on after the first match.
            const int c = i - 4 * cx;
            if (c < 0 || c > 4) continue;
            for (auto& row : terrain.tiles[cx].heights) row[c] = h;
        }
    }
}

// Writes the aim record at index 0 so that the two cockpit queries answer as the test's fields
// say. Both answers are cut to a byte, so only their low eight bits reach the game.
void CameraWorld::plant_view_state(std::uint8_t* rdram) const {
    const std::uint32_t record = WeaponAimRecord::at(0);
    mips::sb(rdram, mips::addr(record + WeaponAimRecord::uses), static_cast<std::uint8_t>(cockpit_query));
    // The impact mode, whose state the second reader tells apart from 0.
    mips::sb(rdram, mips::addr(record + WeaponAimRecord::mode), WeaponAimRecord::mode_impact);
    mips::sb(rdram, mips::addr(record + WeaponAimRecord::state), static_cast<std::uint8_t>(cockpit_second_query));
}

// Writes the ground routines' constants and then the terrain as it stands at this moment; later
// changes to the terrain need another call.
void CameraWorld::plant_terrain(std::uint8_t* rdram) const {
    plant_ground_game_data(rdram);
    plant_ground_grid(rdram, terrain);
}

void CameraWorld::add_stand_ins(StandIns& s) {
    active = this;
    observed_ = &s;
    // Logs only: the call and its arguments are what the cameras decide.
    s.add_in_place_of_landed({"start_position", start_position_entry, section_overlay0, 0, {}, {}, {},
                              [](std::uint8_t*, StandInRegisters&) {}},
                             "the cameras' tests see the placement asked, not the object placed");
    s.add_in_place_of_landed({"controls_release", camera_controls_release_entry, section_overlay0, 0, {}, {}, {},
                              [](std::uint8_t*, StandInRegisters&) {}},
                             "the cameras' tests see the weapon slots' reset asked, not the slots reset");
    s.add_in_place_of_landed({"group_end", group_end_entry, section_overlay0, 0, {}, {}, {},
                              [](std::uint8_t*, StandInRegisters&) {}},
                             "the cameras' tests see the effect set's end asked, not its tasks ended");
    s.add_in_place_of_landed({"view_limits", overlay_view_limits_entry, section_overlay0, 0, {}, {}, {},
                              [](std::uint8_t* rdram, StandInRegisters& r) {
                                  // The routine returns its two values through pointers. Each is
                                  // tested by itself, so a zero pointer is skipped and the other
                                  // value is still written.
                                  const gpr a = r.record(0, 4), b = r.record(1, 4);
                                  if (a != 0) set_f32(rdram, a, active->overlay_near);
                                  if (b != 0) set_f32(rdram, b, active->overlay_far);
                              }},
                             "the cameras' tests set the view model pass's values without a view model task");
    if (!real_view_model_countdown) {
        // The result goes into f0, the register in which a MIPS routine returns a float.
        s.add_in_place_of_landed({"countdown", view_model_countdown_entry, section_overlay0, 0, {}, {}, {},
                                  [](std::uint8_t*, StandInRegisters& r) { r.set_f0(active->view_model_countdown); }},
                                 "the cameras' tests set the view model's countdown without a view model task");
    }
}

namespace {

// The overlay's vector routines, run for real and noted in the stand-ins'
// log under the names the cameras' tests look for.
template <GeneratedFunction* Real>
void observed(const char* name, std::uint8_t* rdram, RegisterContext* ctx, const std::vector<RecordCopy>& copies = {}) {
    // The wrappers also work with no world or log set; the call is then just not noted.
    if (CameraWorld::active != nullptr && CameraWorld::active->observed_ != nullptr) {
        CameraWorld::active->observed_->note(name, rdram, ctx, copies);
    }
    // Runs after the note, because the routine may overwrite its argument registers or change its
    // vectors in place, and the log is to show what the camera passed in.
    Real(rdram, ctx);
}
// The vectors the cameras hand these, as they were before the call.
const std::vector<RecordCopy> first_vector{{0, 12}}, two_angle_triples{{0, 12}, {1, 12}};
// Each wrapper has the signature of a game function, so it can stand in the function table. The
// string is the name in the log; renaming it there would make the tests' lookups miss the call.
void to_angles(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009AE20>("to_angles", r, c); }
void from_angles(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B110>("from_angles", r, c); }
// Copies 12 bytes, three floats, from each of the first two arguments; the wrapper below it copies
// the first argument's vector only.
void angle_blend(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B26C>("angle_blend", r, c, two_angle_triples); }
void normalise(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B62C>("normalise", r, c, first_vector); }
void point_along(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B6BC>("point_along", r, c); }
void rotation_kept(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B700>("rotation_kept", r, c); }
void rotation(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B84C>("rotation", r, c); }
void scale(std::uint8_t* r, RegisterContext* c) { observed<ovl0_func_8009B690>("scale", r, c); }

}  // namespace

std::vector<FunctionEntry> CameraWorld::entries(const StandIns& s) const {
    std::vector<FunctionEntry> all = s.entries();
    const FunctionEntry observed_routines[] = {
        {to_angles, section_overlay0, matrix_to_angles_entry, 0},
        {from_angles, section_overlay0, matrix_from_angles_entry, 0},
        {angle_blend, section_overlay0, angle_blend_entry, 0},
        {normalise, section_overlay0, normalise_entry, 0},
        {point_along, section_overlay0, point_along_entry, 0},
        {rotation_kept, section_overlay0, rotation_keeping_translation_entry, 0},
        {rotation, section_overlay0, rotation_from_angles_entry, 0},
        {scale, section_overlay0, scale_vector_entry, 0},
    };
    all.insert(all.end(), std::begin(observed_routines), std::end(observed_routines));
    return all;
}

}  // namespace translated::testing
