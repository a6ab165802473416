/*
 * Lays out one object's block and its body in emulated memory, plants the constants its routines
 * read and wraps those routines so that a test can step them directly. SetUp runs the effect
 * tasks' set-up, plants the data, clears the blocks and only then writes a default frame, sections
 * and tilt. A test then changes fields through the helpers, calls a routine and reads the results
 * back from the same block. The helpers that name no address work on the block at D, so a test
 * whose object is created elsewhere must read that block by its own address.
 */
#pragma once
// The world of the kind-55 tests: the effect tasks' world (tasks, the view,
// a model instance with named part groups, the shared seed), the sine and
// arcsine, the quaternion routines' constants in radians, flat ground, the
// kind-55 object's constants (plausible values, each with its reason) and a
// block at a fixed address holding an upright body.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/math_game_data.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "kind55/kind55.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/kind55.h"
#include "records/math_constants.h"
#include "records/mission_objects.h"

namespace kind55_test {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;
using Eigen::Vector3f;
using B = Kind55Block;
using K = Kind55Data;

// Numbers kept by name so that the planted constants and a test's expected results can come from
// one place; changing one here changes what the routines read.
struct Values {
    // Multiplies a phase to give an angle: a phase of 1 becomes a quarter turn, whose sine is 1,
    // and a phase of 2 becomes a half turn, whose sine is back at 0.
    static constexpr float half_pi = static_cast<float>(M_PI / 2);
    // The tilt: the phase runs to one with one section gone and its sine
    // reaches the amplitude there; with two it runs to two and wraps.
    static constexpr float one_limit = 1.0f, two_limit = 2.0f, two_wrap = 2.0f, many_limit = 1.0f;
    static constexpr float blend_limit = 1.0f;
    static constexpr float gravity = 10.0f, squash = 0.5f;
    // A cosine of 0.9999 corresponds to about 0.8 degrees, so a frame must lean further than that
    // before it counts as tilted.
    static constexpr float upright_cosine = 0.9999f, axis_minimum = 1e-4f, turn_scale = 1.0f, turn_limit = 0.5f;
    static constexpr float squash_rate = 1.0f;
    // With a countdown of 3 lowered by 1 an update, debris comes at every third update whatever
    // the time step.
    static constexpr float debris_step = 1.0f, debris_period = 3.0f, debris_reach = 20.0f;
};

// Builds the list of constants afresh on each call and writes nothing to memory itself; the caller
// has to plant the result.
inline std::vector<translated::testing::GameDatum> kind55_game_data() {
    using V = Values;
    // The centred entries turn a seven-bit number into a signed one: 0 to 127 less 64 runs from
    // -64 to 63, which is -1 to just under 1 when multiplied by 1/64, or -4 to just under 4 when
    // divided by 16.
    std::vector<translated::testing::GameDatum> d = {
        float_datum(K::one_phase_limit, V::one_limit, "one section gone: the phase stops at one"),
        float_datum(K::one_angle, V::half_pi, "a quarter turn of phase: the full tilt at the stop"),
        float_datum(K::two_phase_limit, V::two_limit, "two sections: the phase runs to two"),
        float_datum(K::two_phase_wrap, V::two_wrap, "and starts again"),
        float_datum(K::two_angle, V::half_pi, "a quarter turn of phase a unit"),
        float_datum(K::two_blend_limit, V::blend_limit, "the blend lasts one unit of weight"),
        float_datum(K::many_phase_limit, V::many_limit, "three sections: the phase stops at one"),
        float_datum(K::many_angle, V::half_pi, "the full tilt there"),
        float_datum(K::many_blend_limit, V::blend_limit, "the blend lasts one unit of weight"),
        float_datum(K::gravity, V::gravity, "the game's heights grow downwards: falling is growing y"),
        float_datum(K::squash, V::squash, "squashed to half its height"),
        float_datum(K::landing_rolloff, 0.25f, "the landing sound's roll-off"),
        float_datum(K::upright_cosine, V::upright_cosine, "upright within about a degree"),
        float_datum(K::axis_minimum, V::axis_minimum, "no turn about a vanishing axis"),
        float_datum(K::turn_scale, V::turn_scale, "the whole remaining angle"),
        float_datum(K::turn_limit, V::turn_limit, "at most half a radian a time unit"),
        float_datum(K::squash_rate, V::squash_rate, "the squash takes one time unit"),
        float_datum(K::upright, 0.0f, "the world's up"),
        float_datum(K::upright + 4, 1.0f, "the world's up"),
        float_datum(K::upright + 8, 0.0f, "the world's up"),
        float_datum(K::debris_step, V::debris_step, "the countdown in updates"),
        float_datum(K::debris_period, V::debris_period, "debris every third update"),
        float_datum(K::debris_reach, V::debris_reach, "the ground twenty units ahead of the part"),
        float_datum(K::piece_axis, 1.0f, "unit axes"),
        float_datum(K::spin_centre, 64.0f, "seven random bits centred"),
        float_datum(K::spin_unit, 1.0f / 64, "as a fraction"),
        float_datum(K::spin_rate_centre, 64.0f, "seven random bits centred"),
        float_datum(K::spin_rate_divisor, 16.0f, "up to four radians a time unit"),
        float_datum(K::size_centre, 64.0f, "seven random bits centred"),
        float_datum(K::size_divisor, 64.0f, "as a fraction"),
        double_datum(K::size_base, 1.0, "at least the base size"),
        double_datum(K::size_scale, 2.0, "twice it"),
        double_datum(K::death_scale, 3.0, "a death size three times"),
        double_datum(K::second_size_base, 0.5, "the second emitter's base size"),
        float_datum(K::second_size_centre, 64.0f, "seven random bits centred"),
        float_datum(K::second_size_unit, 1.0f / 128, "as half a fraction"),
        float_datum(K::second_size_scale, 4.0f, "four times it"),
        float_datum(normalised_axis_half_angle, 0.5f, "angles in radians, halved"),
        float_datum(unit_axis_half_angle, 0.5f, "angles in radians, halved"),
        float_datum(identity_quaternion_w, 1.0f, "the identity's w"),
        float_datum(acos_base, V::half_pi, "the arccosine from the arcsine"),
        double_datum(slerp_constants::one, 1.0, "the blend's one"),
        double_datum(slerp_constants::threshold, 1e-4, "nearer than this: the straight blend"),
        float_datum(slerp_constants::quarter_turn, V::half_pi, "the angle from the arcsine"),
        float_datum(slerp_constants::sine_one, 1.0f, "the one of sqrt(1 - c c)"),
        float_datum(slerp_constants::near_one, 1.0f, "the near case's one"),
        float_datum(slerp_constants::opposite_one, 1.0f, "the opposite case's one"),
        float_datum(slerp_constants::opposite_quarter_turn, V::half_pi, "the opposite case's quarter turn"),
    };
    // The emitters' fields: distinct values, so that a field from the wrong
    // constant shows.
    const auto distinct = translated::testing::distinct_floats(
        {K::ground_radius, K::ground_rise, K::ground_spread, K::ground_position_spread, K::ground_rate,
         K::ground_life, K::ground_drag, K::ground_birth_a, K::ground_birth_b, K::ground_death_a, K::ground_death_b,
         K::first_radius, K::first_rise, K::first_spread, K::first_position_spread, K::first_rate,
         K::first_life, K::first_drag, K::first_birth, K::first_death, K::second_death_a, K::second_radius,
         K::second_spread, K::second_position_spread, K::second_rate, K::second_birth, K::second_death_b,
         K::piece_scale_a, K::piece_scale_b, K::anchor_range_a, K::anchor_shared, K::anchor_ahead,
         K::anchor_strength_b, K::anchor_range_c, K::anchor_strength_c, K::anchor_strength_d},
        "an emitter or anchor field");
    d.insert(d.end(), distinct.begin(), distinct.end());
    const auto bounds = translated::testing::unsigned_thresholds(
        {K::ground_birth_bound, K::ground_death_bound, K::first_birth_bound, K::first_death_bound, K::first_budget_bound,
         K::second_birth_bound, K::second_death_bound, K::second_budget_bound});
    d.insert(d.end(), bounds.begin(), bounds.end());
    return d;
}

// Base for the kind-55 tests, which derive from it and call its SetUp before adding their own
// data.
class Kind55Test : public effect_tasks_test::EffectTasksTest {
protected:
    // Fixed places in emulated memory, spaced so that the blocks do not run into one another.
    // Derived fixtures put their own blocks from 0x80601000 upwards, so a new address has to keep
    // clear of both ranges.
    static constexpr std::uint32_t D = 0x80600000u, body = 0x80600400u, target_frame = 0x80600600u;
    static constexpr std::uint32_t target_instance = 0x80600700u, target_model = 0x80600800u;
    static constexpr std::uint32_t point_at = 0x80600A00u, far_viewer = 0x80600B00u;

    void SetUp() override {
        EffectTasksTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::asin_game_data());
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(64, 64));
        translated::testing::plant(rdram, kind55_game_data());
        // Both blocks are cleared before any field is written; clearing later would wipe the body
        // pointer, the frame and the tilt values set below.
        for (std::uint32_t a = 0; a < B::size; a += 4) write_u32(D + a, 0);
        for (std::uint32_t a = 0; a < MissionObjectBlock::size; a += 4) write_u32(body + a, 0);
        write_u32(D + B::body, body);
        set_frame({20.0f, 30.0f, 20.0f}, {0, 0, 1}, {0, 1, 0});
        // An empty slot holds the none handle, not zero, so the cleared block would otherwise seem
        // to refer to task 0 in all four sections.
        for (std::uint32_t j = 0; j < 4; ++j) {
            write_u16(D + B::section_tasks + 2 * j, none);
            write_u16(D + B::falling_sections + 2 * j, none);
        }
        // Sections 0 and 2 along the side, 1 and 3 along forward.
        const Vector3f offsets[4] = {{6, 0, 0}, {0, 0, 6}, {-6, 0, 0}, {0, 0, -6}};
        // In the default frame the side axis is +x, so section 0 at offset (6, 0, 0) lies at (26,
        // 30, 20) in the world.
        for (std::uint32_t j = 0; j < 4; ++j) put(D + B::section_offset(j), offsets[j]);
        write_float(D + B::scale, 2.0f);
        write_float(D + B::tilt_amplitude, 0.5f);
        write_float(D + B::tilt_rate, 0.25f);
        write_float(D + B::tilt, 1.0f);
    }

    // A viewer far behind, looking nowhere: the emitters a hit's effect asks
    // for where the viewer looks are refused.
    void place_far_viewer() {
        for (std::uint32_t a = 0; a < 0x60; a += 4) write_u32(far_viewer + a, 0);
        // Offset 8 is the third float of the position, so the viewer stands at z = -500 with x and
        // y left at zero by the clearing loop.
        write_float(far_viewer + AimPointData::viewer_position + 8, -500.0f);
        // The viewer is made current only once its record is complete; everything beyond the
        // position stays zero.
        write_u32(AimPointData::current_viewer, far_viewer);
    }

    // Writes three consecutive floats, 12 bytes in all, which is why the vectors of a saved frame
    // are 12 bytes apart.
    void put(std::uint32_t a, const Vector3f& v) {
        for (int c = 0; c < 3; ++c) write_float(a + 4 * c, v[c]);
    }
    Vector3f get(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    // Memory holds w first, matching the argument order of Eigen's constructor. Eigen stores its
    // own coefficients with w last, so copying the four words straight into a quaternion would mix
    // up the components.
    Eigen::Quaternionf quat(std::uint32_t a) const {
        return {read_float(a), read_float(a + 4), read_float(a + 8), read_float(a + 12)};
    }
    // Writes the live frame and the saved one together, so that a routine starting from either
    // sees the same pose. Forward and up should be perpendicular unit vectors, because nothing
    // here normalises them and world() relies on it.
    void set_frame(const Vector3f& p, const Vector3f& f, const Vector3f& u) {
        put(D + B::position, p);
        put(D + B::forward, f);
        put(D + B::up, u);
        put(D + B::saved_frame, p);
        put(D + B::saved_frame + 12, f);
        put(D + B::saved_frame + 24, u);
    }
    // The object's matrix applied to a point: side, up and forward columns.
    Vector3f world(const Vector3f& o) const {
        const Vector3f f = get(D + B::forward), u = get(D + B::up);
        // The side axis is up cross forward, in that order: (0, 1, 0) cross (0, 0, 1) gives (1, 0,
        // 0), and swapping them would mirror the sections. The block's scale is not applied, so
        // the offset must already be in world units.
        return get(D + B::position) + u.cross(f) * o.x() + u * o.y() + f * o.z();
    }
    // Keeps the mask and its count in step: a mask of 5 marks sections 0 and 2 and stores a count
    // of 2. Hit points and section tasks are left as they were.
    void destroy(std::uint32_t mask) {
        write_u8(D + B::destroyed_mask, mask);
        write_u16(D + B::destroyed_count, static_cast<std::uint32_t>(__builtin_popcount(mask)));
    }

    // The half-word is sign-extended, so a stored 0xFFFF reads as -1 and not as 65535.
    std::int32_t state() const { return static_cast<std::int16_t>(read_u16(D + B::state)); }
    // Searches every delivery recorded since the list was last cleared, so an end message from an
    // earlier step still counts.
    bool ended(std::uint32_t h) const {
        return std::any_of(deliveries.begin(), deliveries.end(),
                           [h](const Delivery& d) { return d.task == h && d.message == task_msg_end; });
    }

    // What earlier callers left below the stack pointer, for a routine that
    // builds a record in its frame.
    void poison_stack() {
        const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
        // Fills the 256 words just below the stack pointer, where a called routine's frame will
        // lie, so that a field it forgets to set shows up as a wild value and not as a lucky zero.
        // Words at the pointer and above are spared because stack arguments live there.
        for (std::uint32_t a = sp - 0x400; a < sp; a += 4) write_u32(a, 0xDEADBEEFu);
    }

    // Float arguments are handed over as raw register words: 0.5 has to go in as 0x3F000000, while
    // an ordinary conversion to integer would pass 0.
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    void tilt(float dt) { call_v0(func_8007236C, {D, bits(dt)}); }
    void fall(float dt) { call_v0(func_80072CA4, {D, bits(dt)}); }
    void settle(float dt) { call_v0(func_80072EB0, {D, bits(dt)}); }
    // Takes no time step, unlike the three wrappers above, since its countdown runs in updates.
    void debris() { call_v0(func_80073360, {D}); }

    // The particle groups made so far, in the list's order.
    std::vector<std::uint32_t> groups() const {
        // The list is walked anew on each call, so a result taken before a step stays as it was
        // and can be compared with one taken after.
        std::vector<std::uint32_t> out;
        for (std::uint32_t h : tasks_along(read_u16(ParticleGlobals::group_list_head))) {
            // Entries equal to none are dropped, so the size of the result counts real handles
            // only.
            if (h != none) out.push_back(h);
        }
        return out;
    }
};

}  // namespace kind55_test
