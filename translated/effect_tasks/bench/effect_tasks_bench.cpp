// Cost of the effect tasks' hot paths: a simulated frame's update and draw
// messages to a particle list full of sprite particles (goal: under 0.5 ms),
// one random cone direction and one point on a target's face (goal: each
// under 1 us); one view-cone emitter and one debris piece, each with its
// task's creation and end (goal: 100 effect spawns in a frame under 0.5 ms,
// 5 us each). The task records hold 192 tasks, so the list holds 180
// particles, a third of each kind, where a heavy scene's 500 would not fit.
// A frame of 50 ribbon trails (update and draw) and of 200 glow lights
// (blink and draw), with the cached-position pool full and empty (goal:
// each under 0.3 ms).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_machine.h"
#include "effect_tasks/effect_tasks.h"
#include "records/assets.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;
using D = SpriteParticleData;

// Hand-picked scratch addresses in the emulated memory, spaced so that the records don't overlap:
// 180 positions of 12 bytes take 2160 of the 4096 bytes between positions and colour. The ribbon
// and glow benchmarks place their own blocks from 0x80605000 up, so a larger array here must stay
// below that.
constexpr std::uint32_t view = 0x80600000u, context = 0x80600200u, chain = 0x80600300u, step = 0x80600400u;
constexpr std::uint32_t positions = 0x80601000u, colour = 0x80602000u;
constexpr std::uint32_t basis = 0x80603000u, instance = 0x80603100u, model = 0x80603400u, viewer = 0x80603800u;
constexpr std::uint32_t out_a = 0x80604000u, out_b = 0x80604010u;

// The scene shared by the benchmarks: constants, a view, empty object lists, a particle list and
// one target task. Each benchmark constructs its own before its timed loop, so setup is not
// measured, and then adds only the constants its own effect reads.
struct EffectMachine : translated::testing::TaskMachine {
    EffectMachine() {
        translated::testing::bind_main_segment();
        translated::testing::plant_camera_game_data(rdram);
        std::vector<translated::testing::GameDatum> d;
        // The visibility test's view box and field of view, rotations in
        // fractions of a turn.
        d.push_back(float_datum(sphere_constants.box_low, -30000.0f, "the view box"));
        d.push_back(float_datum(sphere_constants.box_high, 30000.0f, "the view box"));
        // Turns a full angle in degrees into half of it in radians: the view's 60 degrees times
        // pi/360 gives 0.5236, which is 30 degrees.
        d.push_back(float_datum(sphere_constants.fov_multiplier, static_cast<float>(M_PI / 360), "half the field of view in radians"));
        // Added to a word that was converted as signed when its top bit was set: 0x80000000 reads
        // as -2147483648, and adding 2^32 gives 2147483648.
        d.push_back(translated::testing::double_datum(sphere_constants.unsigned_fix_u, 4294967296.0, "2^32"));
        d.push_back(translated::testing::double_datum(sphere_constants.unsigned_fix_w, 4294967296.0, "2^32"));
        d.push_back(float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"));
        d.push_back(float_datum(sphere_screen_top, 1.0f, "the screen's top"));
        for (const auto& c : {apply_rotation_constants[0], apply_rotation_constants[1], set_rotation_constants[0]}) {
            // With this factor an angle of 8192 is a quarter turn, about 1.5708 radians.
            d.push_back(float_datum(c.degrees_to_radians, static_cast<float>(2 * M_PI / 32768), "angles in 1/32768 of a turn"));
            d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
        }
        // Particles that live through the whole run: no aging, no fading.
        for (std::uint32_t a : {D::flash_rate, D::puff_fade, D::fade_rate, D::puff_rate, D::coloured_rate}) {
            // The benchmark library picks the number of iterations, so with any real aging rate a
            // long run would outlive the particles and time an ever shorter list.
            d.push_back(float_datum(a, 0.0f, "no aging in the run"));
        }
        for (std::uint32_t a : {D::puff_delay, D::coloured_end}) d.push_back(float_datum(a, 1.0e30f, "no end in the run"));
        // One is neutral for the factors and the divisors alike. The divisors are why these are
        // planted at all instead of being left zero.
        for (std::uint32_t a : {D::flash_size_scale, D::flash_size_divisor, D::fade_size_scale, D::fade_size_divisor, D::fade_shrink,
                                D::puff_alpha, D::coloured_alpha, D::puff_spread, D::puff_growth, D::plain_size_scale,
                                D::plain_growth_scale, D::flash_coordinates, D::puff_coordinates, D::fade_coordinates}) {
            d.push_back(float_datum(a, 1.0f, "plain sizes and coordinates"));
        }
        d.push_back(float_datum(D::fade_alpha_bound, 2147483648.0f, "2^31: the unsigned conversion's threshold"));
        d.push_back(translated::testing::double_datum(D::puff_size_base, 1.0, "the puff's size is at least its scale"));
        // The order of the twelve values matters: the first nine repeat 0.5, 64, -0.5, but the
        // last three are 0.5, 0.5, 64.
        translated::testing::add_floats(d, AimPointData::face_a,
                                        {0.5f, 64.0f, -0.5f, 0.5f, 64.0f, -0.5f, 0.5f, 64.0f, -0.5f, 0.5f, 0.5f, 64.0f},
                                        "half the box, seven random bits centred");
        d.push_back(float_datum(AimPointData::centre_fraction, 0.5f, "the box's middle"));
        translated::testing::add_floats(d, visibility_cache::probe, {1.0f, 0.0f, 0.0f}, "the scale probe");
        translated::testing::plant(rdram, d);
        // Width and height are equal to agree with the 1:1 aspect of the view below.
        word(RenderState::at(RenderState::width), 320);
        word(RenderState::at(RenderState::full_frame_height), 320);
        put(RenderState::at(RenderState::aspect_scale), 1.0f);

        // A 1:1 view at the origin looking along z.
        word(view + view_record::aspect_numerator, 1);
        word(view + view_record::aspect_denominator, 1);
        put(view + view_record::field_of_view, 60.0f);
        put(view + view_record::near_limit, 1.0f);
        put(view + view_record::far_limit, 100000.0f);
        // Elements 0, 4 and 8 become one and the rest zero: a 3x3 identity in the first nine
        // floats, then a zero translation in the last three.
        for (int k = 0; k < 12; ++k) put(view + view_record::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        word(context + ViewDrawContext::view, view);
        // Drawn sprites are linked from this mesh record's geometry word. The sprite and glow
        // benchmarks clear that word before each frame and walk the chain from it afterwards.
        word(context + ViewDrawContext::point_sprites, chain);
        word(colour, 0x80C0FFFFu);
        // List heads are 16-bit task handles, and an empty list is marked by no_task, so each head
        // is set explicitly.
        for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) mips::sh(rdram, mips::addr(ObjectListHeads::at(i)), no_task);
        // The list's handle is stored where the benchmarks read it back, to send one step or draw
        // message to the whole list instead of calling each particle.
        mips::sh(rdram, mips::addr(SpriteParticle::list_head), call(func_800359C8, {0}));

        // A target: a frame, a scaled instance, a box; the viewer away from it.
        const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 20});
        // Task handles are 16 bits wide, so the upper half of the returned word is dropped. The
        // next call turns the handle into the address of the task's record.
        target = t & 0xFFFF;
        const std::uint32_t record = call(func_8003750C, {target});
        word(record + GameTaskRecord::object, basis);
        word(record + GameTaskRecord::instance, instance);
        word(instance + ModelInstance::model, model);
        for (int k = 0; k < 12; ++k) {
            // A uniform scale of 2 with a translation of 100 on each axis. Applied to the box
            // below, the corner (4, 5, 6) lands at (108, 110, 112) and (-1, -2, -3) at (98, 96,
            // 94).
            put(instance + ModelInstance::part(0) + ModelNode::matrix + 4 * k, k % 4 == 0 && k < 9 ? 2.0f : (k >= 9 ? 100.0f : 0.0f));
        }
        put3(model + ModelRecord::box_min, -1, -2, -3);
        put3(model + ModelRecord::box_max, 4, 5, 6);
        put3(basis + EffectBasisRecord::position, 100, 50, 200);
        // Of unit length, since 0.36 + 0.64 = 1, and at right angles to the up vector, so the two
        // form a proper basis.
        put3(basis + EffectBasisRecord::forward, 0.6f, 0, 0.8f);
        put3(basis + EffectBasisRecord::up, 0, 1, 0);
        // This global holds a pointer, so the viewer's matrix and position go to the address it
        // names.
        word(AimPointData::current_viewer, viewer);
        for (int k = 0; k < 12; ++k) put(viewer + AimPointData::viewer_matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        put3(viewer + AimPointData::viewer_position, 0, 80, -50);
    }
    // Stores the float's bit pattern unchanged; passing the float straight to word would convert
    // its value to an integer.
    void put(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    // Writes three consecutive floats, 12 bytes from a.
    void put3(std::uint32_t a, float x, float y, float z) {
        put(a, x);
        put(a + 4, y);
        put(a + 8, z);
    }
    std::uint32_t target = 0;
};

// Fills the list once, then times one step message and one draw message per frame. The counters
// afterwards show whether the draw really handled the particles.
void BM_FrameOfSpriteParticles(benchmark::State& state) {
    EffectMachine m;
    for (std::uint32_t i = 0; i < 180; ++i) {
        const std::uint32_t at = positions + 12 * i;
        // A grid of 12 columns and 15 rows, each particle one unit deeper than the last: x runs
        // from -60 to 50, y from -30 to 40, z from 300 to 479. A 60 degree view reaches about 173
        // to each side at depth 300, so the grid lies well inside it.
        m.put3(at, static_cast<float>(i % 12) * 10.0f - 60.0f, static_cast<float>(i / 12) * 5.0f - 30.0f, 300.0f + i);
        // Calls take 32-bit words, so a float argument is passed as its bits.
        const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
        switch (i % 3) {
            case 0: m.call(func_80058BA0, {at, one}); break;
            case 1: m.call(func_80058C38, {at, one, one, colour}); break;
            default: m.call(func_80058C7C, {at, one, colour}); break;
        }
    }
    m.put(step, 1.0f / 60);
    const std::uint32_t head = mips::load_u16(m.rdram, mips::addr(SpriteParticle::list_head));
    for (auto _ : state) {
        // Without this reset, sprites from the frame before would still hang on the chain, and the
        // count after the loop would not be that of a single frame.
        m.word(chain + ModelMesh::geometry, 0);
        m.call(func_80035CAC, {head, task_msg_step, step});
        m.call(func_80035CAC, {head, task_msg_draw, context});
        // Makes the compiler treat the emulated memory as observed, so the writes of the frame
        // cannot be optimised away.
        benchmark::ClobberMemory();
    }
    std::uint32_t pushed = 0;
    // Counts the last frame's chain. The bound of 1000 ends the walk even if the links form a
    // loop.
    for (std::uint32_t s = m.word(chain + ModelMesh::geometry); s != 0 && pushed < 1000; s = m.word(s + MeshSprite::next)) ++pushed;
    state.counters["particles"] = 180;
    // To be compared with the 180 particles: a lower number means that some were not drawn and the
    // timing covers less work than intended.
    state.counters["pushed"] = pushed;
}
BENCHMARK(BM_FrameOfSpriteParticles)->Unit(benchmark::kMillisecond);

void BM_RandomConeDirection(benchmark::State& state) {
    EffectMachine m;
    const std::uint32_t speed = std::bit_cast<std::uint32_t>(3.0f);
    for (auto _ : state) {
        // The first list holds the four register arguments of the MIPS calling convention and the
        // second those that follow on the stack. Both outputs are overwritten in each iteration.
        m.call(func_80066B2C, {out_a, out_b, speed, 2000}, {1000, 3000});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RandomConeDirection);

void BM_PointOnTheSeenFace(benchmark::State& state) {
    EffectMachine m;
    const std::uint32_t scale = std::bit_cast<std::uint32_t>(1.0f);
    for (auto _ : state) {
        // Uses the target's scaled box and the viewer planted by the constructor; the two results
        // go to separate 12-byte vectors.
        m.call(func_8006A6C8, {m.target, out_a, out_b, scale});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PointOnTheSeenFace);

// Each spawn's task is ended again, so that every iteration finds the same
// records and heap.
void BM_ViewConeEmitter(benchmark::State& state) {
    EffectMachine m;
    m.put3(positions, 10, 60, 400);
    // The cosine of 60 degrees.
    m.put(EmitterRecipeData::cone_cosine, 0.5f);
    m.put(EmitterRecipeData::cone_near, 100.0f);
    m.put(EmitterRecipeData::cone_count, 2500.0f);
    m.put(EmitterRecipeData::cone_distance, 100.0f);
    for (std::uint32_t b : {EmitterRecipeData::cone_birth_bound, EmitterRecipeData::cone_death_bound}) m.put(b, 2147483648.0f);
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    std::uint32_t made = 0;
    for (auto _ : state) {
        const std::uint32_t h = m.call(func_8006894C, {positions, one, one}) & 0xFFFF;
        // Counts the successful spawns. If this falls below the number of iterations, part of the
        // time measured was that of failed spawns.
        made += h != no_task;
        m.call(func_80036144, {h});
        benchmark::ClobberMemory();
    }
    state.counters["made"] = made;
}
BENCHMARK(BM_ViewConeEmitter);

void BM_DebrisSpawn(benchmark::State& state) {
    EffectMachine m;
    // The debris handler is not this benchmark's: a plain one stands at its address.
    vantor::bind_function_address(EffectSpawnerData::debris_handler, translated::testing::TaskMachine::trivial_handler);
    mips::sb(m.rdram, mips::addr(expanded_memory_flag), 0);
    m.put3(positions, 1, 2, 3);
    // The second vector follows directly after the first, 12 bytes on, and both addresses are
    // passed to the spawn.
    m.put3(positions + 12, 0, 5, 0);
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    std::uint32_t made = 0;
    for (auto _ : state) {
        const std::uint32_t h = m.call(func_80066E84, {positions, positions + 12, one, one}, {one}) & 0xFFFF;
        // This spawner has its own value for a failed spawn, so the check is against refused, not
        // no_task as for the emitter.
        made += h != EffectSpawnerData::refused;
        m.call(func_80036144, {h});
        benchmark::ClobberMemory();
    }
    state.counters["made"] = made;
}
BENCHMARK(BM_DebrisSpawn);

// 50 trails on the moving target, each frame's update and draw.
void BM_FrameOfRibbonTrails(benchmark::State& state) {
    EffectMachine m;
    using K = RibbonTrailData;
    m.put(K::rate_numerator, 12.0f);
    m.put(K::two31, 2147483648.0f);
    m.put(K::rebase_distance, 1.0e4f);
    // These scales of 16 pair with the sphere factors below: 1/16 undoes the scale, and 1/32
    // undoes it and halves as well.
    for (std::uint32_t a : {K::rebase_scale, K::first_scale, K::commit_scale, K::head_scale}) m.put(a, 16.0f);
    m.put(K::interval, 0.05f);
    m.put(K::interval_kept, 0.05f);
    m.put(K::sphere_a, 1.0f / 32);
    m.put(K::sphere_b, 1.0f / 16);
    constexpr std::uint32_t args = 0x80605000u;
    // Clears the seven words of the argument block, so that fields not set below are zero.
    for (std::uint32_t w = 0; w < 28; w += 4) m.word(args + w, 0);
    mips::sh(m.rdram, mips::addr(args + AttachedEffectArgs::target), m.target);
    mips::sh(m.rdram, mips::addr(args + AttachedEffectArgs::count), 1);
    m.word(args + AttachedEffectArgs::group, 0xFFFFFFFFu);
    m.put(args + AttachedEffectArgs::width, 2.0f);
    // A task has 16 slots, so most of the 50 could not follow one target's
    // end: none does here.
    mips::sb(m.rdram, mips::addr(args + AttachedEffectArgs::byte_a), 1);
    // All 50 trails are created from the one argument block and so follow the same target.
    for (int i = 0; i < 50; ++i) m.call(func_800373BC, {EffectSpawnerData::ribbon_handler, args, K::task_flags, 10});
    m.put(step, 1.0f / 60);
    const std::uint32_t head = mips::load_u16(m.rdram, mips::addr(SpriteParticle::list_head));
    float x = 0.0f;
    for (auto _ : state) {
        // Moves the target by half a unit per frame, so the trails have motion to follow. After
        // 50.5 it returns to 0, one jump in every 102 frames.
        x = x > 50.0f ? 0.0f : x + 0.5f;
        // Only x changes; y and z keep the constructor's 50 and 200.
        m.put(basis + EffectBasisRecord::position, x);
        // Drawn trails are linked from the view's root, not from the sprite chain, so this is the
        // word to clear before each frame.
        m.word(view + view_record::root, 0);
        m.call(func_80035CAC, {head, task_msg_step, step});
        m.call(func_80035CAC, {head, task_msg_draw, context});
        benchmark::ClobberMemory();
    }
    std::uint32_t drawn = 0;
    for (std::uint32_t n = m.word(view + view_record::root); n != 0 && drawn < 100; n = m.word(n + ModelNode::next)) ++drawn;
    // The program's own count of live trails, beside the number of nodes the last frame linked:
    // together they tell a trail that was never made from one that was not drawn.
    state.counters["trails"] = static_cast<double>(m.word(EffectSpawnerData::trail_count));
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_FrameOfRibbonTrails)->Unit(benchmark::kMillisecond);

// 20 nodes of 10 lights on the target's model; the pool's free slots the
// argument (255: every light keeps its position after the first frame; 0:
// each is found again every frame).
void BM_FrameOfGlowLights(benchmark::State& state) {
    EffectMachine m;
    using K = GlowLightData;
    using Pool = EffectSceneData;
    constexpr std::uint32_t nodes = 0x80606000u, groups = 0x80607000u, description = 0x80607800u;
    constexpr std::uint32_t textures = 0x80607900u, stack = 0x80607A00u, records = 0x80608000u;
    m.put(K::range_first, 1.0f);
    m.put(K::ceiling, 1.0f);
    m.put(K::fade_out, 1.0f / 256);
    m.put(K::fade_in, 1.0f / 256);
    m.put(K::two31, 2147483648.0f);
    m.put(K::depth_scale, 1.0f);
    m.put(K::position_scale, 4.0f);
    // Every one of the 19 table entries gets the same colour, size and four 16-bit blink rates, so
    // the cost does not depend on which entry a light uses.
    for (std::uint32_t t = 0; t < 19; ++t) {
        m.word(K::colours + 4 * t, 0xFFFFFFFFu);
        m.put(K::sizes + 4 * t, 3.0f);
        for (std::uint32_t s = 0; s < 4; ++s) mips::sh(m.rdram, mips::addr(K::blink_rates + 8 * t + 2 * s), 64);
    }
    // Writes "tip" and its closing zero. The group below carries the same name, so that a lookup
    // by name finds it.
    for (std::uint32_t c = 0; c < 4; ++c) mips::sb(m.rdram, mips::addr(K::name_b + c), c < 3 ? "tip"[c] : 0);
    m.word(ParticleGlobals::effect_texture_indexes, textures);
    // One group of ten parts, facing the viewer.
    for (std::uint32_t b = 0; b < NamedPointEntry::size(10) + 1; ++b) mips::sb(m.rdram, mips::addr(groups + b), 0);
    for (std::uint32_t c = 0; c < 3; ++c) mips::sb(m.rdram, mips::addr(groups + c), "tip"[c]);
    mips::sb(m.rdram, mips::addr(groups + NamedPointEntry::count), 10);
    for (std::uint32_t p = 0; p < 10; ++p) {
        const std::uint32_t v = groups + NamedPointEntry::variant(p);
        // Each part holds three vectors 12 bytes apart: its position, the direction it faces and
        // its up direction.
        m.put3(v, static_cast<float>(p), 1, 2);
        m.put3(v + 12, 0, 0, -1);
        m.put3(v + 24, 0, 1, 0);
    }
    m.word(model + ModelRecord::named_points, groups);
    m.word(model + EffectSceneData::description, description);
    m.word(description + EffectSceneData::features, 0x2);
    mips::sh(m.rdram, mips::addr(instance + ModelInstance::flags), ModelInstance::keeps_slot);
    const auto slots = static_cast<std::uint32_t>(state.range(0));
    // The count is a single byte, so 255 is the largest pool that can be set.
    mips::sb(m.rdram, mips::addr(Pool::free_slots), slots);
    m.word(Pool::slot_stack, stack);
    m.word(Pool::slot_records, records);
    // The stack lists slot numbers 0 to 254 for both arguments; the free count alone decides
    // whether the pool can hand one out.
    for (std::uint32_t i = 0; i < 255; ++i) mips::sb(m.rdram, mips::addr(stack + i), i);
    for (std::uint32_t n = 0; n < 20; ++n) m.call(func_80065E08, {nodes + GlowNode::size * n, instance});
    const std::uint32_t dt = std::bit_cast<std::uint32_t>(1.0f / 60);
    for (auto _ : state) {
        m.word(chain + ModelMesh::geometry, 0);
        for (std::uint32_t n = 0; n < 20; ++n) {
            // Blink comes before draw for each node, as the draw should see this frame's
            // brightness.
            m.call(func_800676E0, {nodes + GlowNode::size * n, instance, dt});
            m.call(func_80066428, {nodes + GlowNode::size * n, instance, context});
        }
        benchmark::ClobberMemory();
    }
    std::uint32_t linked = 0;
    for (std::uint32_t s = m.word(chain + ModelMesh::geometry); s != 0 && linked < 1000; s = m.word(s + MeshSprite::next)) ++linked;
    state.counters["linked"] = linked;
    // Read before the nodes are released below, so that it shows the pool as the frames left it.
    // At one slot per light, 200 lights would leave 55 of 255.
    state.counters["free_slots"] = mips::lbu(m.rdram, mips::addr(Pool::free_slots));

    for (std::uint32_t n = 0; n < 20; ++n) m.call(func_800675F8, {nodes + GlowNode::size * n});
}
BENCHMARK(BM_FrameOfGlowLights)->Arg(255)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
