/*
 * Gives the effects' tests a game memory to run translated routines against, with helpers that
 * compute what those routines should leave there. SetUp binds the code, plants constants and a
 * view, starts the tasks, then makes the list heads and the particle pool, so later stages can
 * lean on earlier ones. A test then writes records into fixed scratch addresses, calls a routine
 * or sends a step or draw message, and reads the records back. The random seed lives twice, in
 * game memory and in a member, and the two agree only while a test calls draw() once for each
 * number the game takes.
 */
#pragma once
// The world the effects' tests run in: the task system made by its own
// inits, the node and group lists' heads, the particle pool as the effects'
// set-up leaves it, the game image's constants of nodes and particles
// (plausible values, each with its reason) over the math and visibility
// constants, a random seed to replay, and parent tasks whose object is a
// frame.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_fixture.h"
#include "effects/effects.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/math_constants.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"

namespace effects_test {

using namespace translated::records;
using translated::testing::float_datum;

// The values planted, for tests to compute with.
struct Values {
    static constexpr float relative_scale = 1.0f;
    // The three first-step times differ on purpose: a test that logs the step message can tell
    // which constant a node creator read, which equal values would hide.
    static constexpr float offset_step = 1.0f / 20, relative_step = 1.0f / 30, point_step = 1.0f / 60;
    static constexpr float rate_divisor = 100.0f, follow_scale = 1.0f, shift_scale = 1.0f;
    static constexpr float emission_step = 1.0f, spawn_t_base = 0.0f, accumulator_keep = 1.0f;
    static constexpr float spread_divisor = 100.0f, speed_half = 0.5f, speed_divisor = 100.0f, speed_base = 1.0f;
    static constexpr float life_divisor = 100.0f;
    // A power of two, so the float holds 2147483648 exactly and the threshold and the subtrahend
    // planted from it cannot differ by rounding.
    static constexpr float two31 = 2147483648.0f;
    static constexpr float size_scale = 0.125f, force_one = 1.5f, fixed_a = 4.0f, fixed_b = 2.0f;
    static constexpr float size_rate_scale = 1.0f, size_floor = 0.5f;
    static constexpr float default_axis = 1.0f, default_rate = 10.0f, default_life = 2.0f;
    static constexpr float default_draw_a = 3.0f, default_draw_b = 4.0f, default_radius = 50.0f;
    static constexpr float preset_rate = 5.0f, preset_life = 1.5f, preset_draw_a = 6.0f, preset_draw_b = 7.0f;
    static constexpr float preset_radius = 80.0f, preset_rise = 2.5f, preset_force_x = 10.0f, preset_force_z = -20.0f;
    static constexpr float preset_force_range = 400.0f;
    // Turns an angle in degrees into half that angle in radians, as a quaternion's sine and cosine
    // need: 90 degrees times pi / 360 is pi / 4, half of the right angle's pi / 2.
    static constexpr float degrees_half = static_cast<float>(M_PI / 360);
};

// Pairs each constant's address in the game image with its value from Values and the reason for
// it. Expectations are computed from the same Values, so a number changed there changes both what
// the game reads and what the tests expect; the results that tests write out as plain numbers do
// not follow by themselves.
inline std::vector<translated::testing::GameDatum> effects_game_data() {
    using V = Values;
    using D = ParticleData;
    std::vector<translated::testing::GameDatum> d = {
        float_datum(AttachedNodeData::relative_scale, V::relative_scale, "relative placements keep their size"),
        float_datum(AttachedNodeData::offset_step, V::offset_step, "a first step a frame long"),
        float_datum(AttachedNodeData::relative_step, V::relative_step, "a first step a frame long"),
        float_datum(AttachedNodeData::point_step, V::point_step, "a first step a frame long"),
        float_datum(D::rate_divisor, V::rate_divisor, "the extra rate by percent"),
        float_datum(D::follow_scale, V::follow_scale, "the followed frame's own size"),
        float_datum(D::shift_scale, V::shift_scale, "new particles start back along the whole movement"),
        float_datum(D::emission_step, V::emission_step, "one particle per unit of accumulated emission"),
        float_datum(D::spawn_t_base, V::spawn_t_base, "the first share of the movement starts at 0"),
        float_datum(D::accumulator_keep, V::accumulator_keep, "the unspent emission is kept"),
        float_datum(D::spread_divisor, V::spread_divisor, "the spread by percent"),
        float_datum(D::speed_half, V::speed_half, "the speed spread centred on 1"),
        float_datum(D::speed_divisor, V::speed_divisor, "the speed spread by percent"),
        float_datum(D::speed_base, V::speed_base, "the speed spread centred on 1"),
        float_datum(D::life_divisor, V::life_divisor, "the extra life by percent"),
        float_datum(D::frame_rate_threshold, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::frame_rate_subtrahend, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::colour_rate_threshold, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::size_scale, V::size_scale, "sizes in eighths"),
        float_datum(D::force_one, V::force_one, "a point force's fall-off: 1.5 at its centre, 0.5 at its range"),
        float_datum(D::fixed_scale_a, V::fixed_a, "the fixed-point positions' scale"),
        float_datum(D::fixed_scale_b, V::fixed_b, "the fixed-point positions' scale"),
        float_datum(D::frame_threshold, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::frame_subtrahend, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::colour_threshold, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::colour_subtrahend, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::size_rate_scale, V::size_rate_scale, "the size rate per time unit"),
        float_datum(D::size_floor, V::size_floor, "no particle shrinks below half a unit"),
        float_datum(D::preset_rate, V::preset_rate, "the preset group's rate"),
        float_datum(D::preset_life, V::preset_life, "the preset group's life"),
        float_datum(D::preset_draw_a, V::preset_draw_a, "the preset group's drawing and its force's strength"),
        float_datum(D::preset_draw_b, V::preset_draw_b, "the preset group's drawing"),
        float_datum(D::preset_radius, V::preset_radius, "the preset group's radius"),
        float_datum(D::preset_rise, V::preset_rise, "the preset group's particles rise"),
        float_datum(D::preset_force_x, V::preset_force_x, "the preset force's place"),
        float_datum(D::preset_force_z, V::preset_force_z, "the preset force's place"),
        float_datum(D::preset_force_range, V::preset_force_range, "the preset force's range"),
        float_datum(D::default_axis, V::default_axis, "unit axes"),
        float_datum(D::default_rate, V::default_rate, "ten particles a time unit"),
        float_datum(D::default_life, V::default_life, "two time units"),
        float_datum(D::default_draw_a, V::default_draw_a, "the renderer's parameter"),
        float_datum(D::default_draw_b, V::default_draw_b, "the renderer's parameter"),
        float_datum(D::default_radius, V::default_radius, "the group's sphere"),
        float_datum(translation43_one, 1.0f, "a translation matrix's diagonal"),
        // The spawn's rotations take degrees.
        float_datum(unit_axis_half_angle, V::degrees_half, "rotations about an axis take degrees, halved"),
        float_datum(normalised_axis_half_angle, V::degrees_half, "rotations about an axis take degrees, halved"),
    };
    return d;
}

// Base of the effects' test classes. Its addresses are plain places in game memory that nothing
// allocates, so a record must stay shorter than the gap to the next one: the colours table's 64
// words run from 0x80591100 to 0x80591200, well before the view at 0x80592000. Derived classes lay
// their own records from scratch upwards.
class EffectsTest : public translated::testing::TaskTest {
protected:
    static constexpr std::uint32_t none = no_task;
    static constexpr std::uint32_t scratch = 0x80580000u;  // test records
    static constexpr std::uint32_t emitter = 0x80590000u;  // a group object's room
    static constexpr std::uint32_t frames = 0x80591000u, colours = 0x80591100u;
    static constexpr std::uint32_t view = 0x80592000u, context = 0x80592200u, step_word = 0x80592300u;

    void SetUp() override {
        TaskTest::SetUp();
        translated::testing::bind_main_segment();
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        translated::testing::plant(rdram, effects_game_data());
        start_tasks();
        for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) write_u16(ObjectListHeads::at(i), none);
        // A list head is itself a slot, made by a game call, so this must come after
        // start_tasks(). Walking a fresh list with tasks_along() therefore gives one entry, none,
        // and real members come after it.
        write_u16(AttachedNodeData::list_head, call_v0(func_800359C8, {0}));
        write_u16(ParticleGlobals::group_list_head, call_v0(func_800359C8, {0}));
        write_u32(random_seed, 0x12345678u);
        // The mirror of the word just written to game memory. Changing one without the other makes
        // draw() predict numbers the game never takes.
        seed = 0x12345678u;
        make_pool();
        // The first word of the context is the view's address; the draw message carries the
        // context, and the handler reaches the view through it.
        write_u32(context, view);
    }

    // The pool as the effects' set-up leaves it: 128 records chained free.
    void make_pool() {
        // The pool comes from the game's own heap, which answers 0 when it has no block. The
        // assertion then leaves make_pool(), so none of the record writes below land at address 0
        // upwards.
        const std::uint32_t pool = call_v0(func_800020C0, {ParticleGlobals::pool_size, 0});
        ASSERT_NE(pool, 0u);
        write_u32(ParticleGlobals::pool, pool);
        for (std::uint32_t i = 0; i < 128; ++i) {
            // Links are record indexes, not addresses, and 0xFFFF ends the chain both ways, since
            // 0 is a real record. Record 5 gets previous 4 and next 6; record 0 has no previous
            // and record 127 no next.
            write_u16(pool + ParticleRecord::size * i + ParticleRecord::previous, i == 0 ? 0xFFFF : i - 1);
            write_u16(pool + ParticleRecord::size * i + ParticleRecord::next, i == 127 ? 0xFFFF : i + 1);
        }
        write_u16(ParticleGlobals::free_head, 0);
    }

    // The generator replayed: the next draw of func_80003B60.
    std::uint32_t seed = 0;
    // The product wraps at 32 bits, and bits 6 to 20 of it are the result, so a draw lies in 0 to
    // 32767. From the seed 0x12345678 the first product is 0x9EE10868 and the first draw 1057.
    std::int32_t draw() {
        seed = seed * 0xA8351D63u;
        return static_cast<std::int32_t>((seed >> 6) & 0x7FFF);
    }

    std::uint32_t particle(std::uint32_t i) const { return read_u32(ParticleGlobals::pool) + ParticleRecord::size * i; }
    // The inverse of particle(). P must be the start of a record in the pool; an address inside a
    // record is rounded down to that record's index.
    std::uint32_t index_of(std::uint32_t P) const { return (P - read_u32(ParticleGlobals::pool)) / ParticleRecord::size; }
    std::vector<std::uint32_t> list(std::uint32_t head) const {
        std::vector<std::uint32_t> out;
        // Follows the next links until 0xFFFF. The pool has 128 records, so a longer list can only
        // be a loop; the size check ends the walk at 131 entries, and the test fails on the count
        // instead of hanging.
        for (std::uint32_t i = head; i != 0xFFFF && out.size() <= 130; i = read_u16(particle(i) + ParticleRecord::next)) {
            out.push_back(i);
        }
        return out;
    }

    glm::dvec3 vec(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void put(std::uint32_t a, glm::dvec3 v) {
        write_float(a, static_cast<float>(v.x));
        write_float(a + 4, static_cast<float>(v.y));
        write_float(a + 8, static_cast<float>(v.z));
    }
    // Writes position, forward and up only. Whatever else the record holds keeps its old bytes, so
    // a test that needs other words of the frame writes them itself.
    void put_frame(std::uint32_t a, glm::dvec3 p, glm::dvec3 f, glm::dvec3 u) {
        put(a + OrientationFrame::position, p);
        put(a + OrientationFrame::forward, f);
        put(a + OrientationFrame::up, u);
    }

    // A parent task of the test handler whose object is the frame at object.
    std::uint32_t parent(std::uint32_t object, std::uint32_t priority = 20) {
        // The object is stored after the task is made, so the create message is handled before the
        // task has a frame.
        const std::uint32_t h = create(priority);
        write_u32(record_of(h) + GameTaskRecord::object, object);
        return h;
    }

    // An emitter in the group room with the defaults and no frame; frames and
    // colours tables of distinct entries.
    void default_emitter(std::uint32_t E = emitter) {
        // The defaults leave some fields alone, among them the position when no frame is given, so
        // clearing the room first makes those fields 0 rather than what an earlier use left.
        for (std::uint32_t w = 0; w < ParticleGroup::size; w += 4) write_u32(E + w, 0);
        set_args({E, 0});
        call(func_80038F5C);
        write_u32(E + ParticleEmitterBlock::frames, frames);
        // An empty particle list is 0xFFFF; the 0 from the clearing would name the pool's first
        // record.
        write_u16(E + ParticleGroup::particles, 0xFFFF);
        for (std::uint32_t k = 0; k < 16; ++k) write_u16(frames + 2 * k, 0x100 + k);
        // Each entry carries its own index in the low bits and k & 15 in the top four, so a wrong
        // look-up shows which entry was taken: entry 17 is 0x10000011.
        for (std::uint32_t k = 0; k < 64; ++k) write_u32(colours + 4 * k, 0x10000000u * (k & 15) + k);
    }

    // The third argument is the address of the group's list head, not its value, so the routine
    // can put the new particle at the front. A velocity of 0 is a null address, not a zero vector.
    void spawn(std::uint32_t E, std::uint32_t point, std::uint32_t velocity = 0) {
        set_args({E, velocity, E + ParticleGroup::particles, point});
        call(func_80037D74);
    }
    void step_particles(std::uint32_t E, float dt, std::uint32_t shift, std::uint32_t queue = 0, std::uint32_t W = 0) {
        // Arguments travel as 32-bit words, so the float goes over as its bit pattern; a plain
        // conversion would turn 0.5 into 0. The fifth argument, W, goes on the stack.
        set_args({E, std::bit_cast<std::uint32_t>(dt), shift, queue});
        set_stack_arg(0, W);
        call(func_8003855C);
    }
    void send_step(std::uint32_t h, float dt) {
        // The step message carries the address of the time, not the time itself. All sends share
        // this one word, so it holds the latest step only.
        write_float(step_word, dt);
        send(h, task_msg_step, step_word);
    }
    // Every free record in the pool's free chain.
    std::vector<std::uint32_t> free_chain() const { return list(read_u16(ParticleGlobals::free_head)); }
};

}  // namespace effects_test
