// Cost of a ground sprite's per-frame update under a carrier on a planted
// ground grid: without an occlusion test, with one, and a frame of 30
// sprites of which three are tested (goal: under 0.2 ms a frame).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/task_machine.h"
#include "ground_sprites/ground_sprites.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "records/sky.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;
using G = GroundSprite;
using K = GroundSpriteData;

// Fixed spots in the emulated memory, spaced by hand: the view has 0x200 bytes before the carrier
// begins, the light and the viewer 0x100 each.
constexpr std::uint32_t view = 0x80600000u, carrier = 0x80600200u, light = 0x80600300u, viewer = 0x80600400u;
// The sprites lie 512 bytes apart, so 30 of them take 0x3C00 bytes, up to 0x80613C00.
constexpr std::uint32_t list_word = 0x80600500u, sprites = 0x80610000u;
constexpr std::uint32_t count = 30;

// The constructor lays out the whole scene, and each benchmark builds its own machine, so nothing
// carries over between benchmarks. Within one, memory persists from iteration to iteration, which
// is why the loops rewrite what the next update depends on.
struct SpriteMachine : translated::testing::TaskMachine {
    SpriteMachine() {
        translated::testing::bind_main_segment();
        translated::testing::plant_camera_game_data(rdram);
        std::vector<translated::testing::GameDatum> d;
        d.push_back(float_datum(sphere_constants.box_low, -30000.0f, "the view box"));
        d.push_back(float_datum(sphere_constants.box_high, 30000.0f, "the view box"));
        d.push_back(float_datum(sphere_constants.fov_multiplier, static_cast<float>(M_PI / 360), "half the field of view in radians"));
        d.push_back(translated::testing::double_datum(sphere_constants.unsigned_fix_u, 4294967296.0, "2^32"));
        d.push_back(translated::testing::double_datum(sphere_constants.unsigned_fix_w, 4294967296.0, "2^32"));
        d.push_back(float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"));
        d.push_back(float_datum(sphere_screen_top, 1.0f, "the screen's top"));
        translated::testing::add_floats(d, visibility_cache::probe, {1.0f, 0.0f, 0.0f}, "the scale probe");
        d.push_back(float_datum(K::half, 0.5f, "halfway"));
        d.push_back(float_datum(K::height_fade, 1.0f, "full at the ground"));
        d.push_back(float_datum(K::bound_carried, 2147483648.0f, "2^31"));
        d.push_back(float_datum(translation43_one, 1.0f, "the identity's one"));
        translated::testing::plant(rdram, d);
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(8, 8);
        // Eight cells of four quads a side need 33 vertices, hence the inclusive bound. The
        // heights run from 0 to 6 steps and neighbours always differ: i = 2, k = 3 gives 21 % 7 =
        // 0, and i = 3 gives 24 % 7 = 3.
        for (int i = 0; i <= 32; ++i) {
            for (int k = 0; k <= 32; ++k) g.set_vertex(i, k, static_cast<std::int8_t>((i * 3 + k * 5) % 7));
        }
        // With this step the ground varies by at most 6 * 0.25 = 1.5 units. It has to be set
        // before the grid is planted.
        g.height_step = 0.25f;
        translated::testing::plant_ground_grid(rdram, g);
        word(RenderState::at(RenderState::width), 320);
        word(RenderState::at(RenderState::full_frame_height), 320);
        put(RenderState::at(RenderState::aspect_scale), 1.0f);
        word(view + view_record::aspect_numerator, 1);
        word(view + view_record::aspect_denominator, 1);
        // In degrees: 60 times the planted pi / 360 is 0.5236, half the angle in radians.
        put(view + view_record::field_of_view, 60.0f);
        put(view + view_record::near_limit, 1.0f);
        put(view + view_record::far_limit, 100000.0f);
        // Ones at k = 0, 4 and 8 make a 3x3 identity in rows of three; the last three floats, the
        // translation, stay zero.
        for (int k = 0; k < 12; ++k) put(view + view_record::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        word(terrain_first_light, light);
        put3(light + light_direction, 0.5f, -0.7f, 0.5f);
        word(AimPointData::current_viewer, viewer);
        // y grows downwards here, so -30 is high above the ground.
        put3(viewer + AimPointData::viewer_position, 8.0f, -30.0f, 0.0f);
        // A position on the grid, then two perpendicular unit vectors: 0.6 and 0.8 give length 1.
        const float frame[9] = {4.0f, 0.5f, 12.0f, 0.6f, 0.0f, 0.8f, 0.0f, 1.0f, 0.0f};
        for (std::uint32_t k = 0; k < 9; ++k) put(carrier + 4 * k, frame[k]);
        for (std::uint32_t i = 0; i < count; ++i) make(sprites + 512 * i);
    }
    // A sprite as the creation leaves it, its element list the template's.
    void make(std::uint32_t s) {
        // Clearing comes first, since it would wipe the fields set below. A record must fit in the
        // 512-byte spacing, or clearing one sprite would erase the tail of the one before.
        for (std::uint32_t w = 0; w < G::size; w += 4) word(s + w, 0);
        put(s + G::half_width, 1.0f);
        put(s + G::half_length, 1.5f);
        put(s + G::light_shift, 0.25f);
        put(s + G::fade_divisor, 10.0f);
        put(s + G::alpha_scale, 1.0f);
        mips::sh(rdram, mips::addr(s + G::fade), 255);
        // The group points into the sprite's own record, so the address must be set anew for each
        // sprite.
        word(s + G::group + PrimitiveGroup::first, s + G::elements);
        word(s + G::group + PrimitiveGroup::count, 4);
    }
    // Stores the float's bit pattern, 1.0f as 0x3F800000; passing the float straight to word would
    // convert it to the integer 1.
    void put(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void put3(std::uint32_t a, float x, float y, float z) {
        put(a, x);
        put(a + 4, y);
        put(a + 8, z);
    }
    void wait(std::uint32_t s, std::uint32_t frames) { mips::sh(rdram, mips::addr(s + G::next_test), frames); }
};

void BM_UpdateWithoutOcclusionTest(benchmark::State& state) {
    SpriteMachine m;
    for (auto _ : state) {
        // Set again on every pass, so that no run of iterations, however long, brings the sprite
        // to its test.
        m.wait(sprites, 100);
        m.word(list_word, 0);
        m.call(func_80060948, {list_word, view, carrier, sprites});
        benchmark::ClobberMemory();
    }
    // Read after the loop, so it tells of the last iteration: 0 means the update left the list
    // empty.
    state.counters["queued"] = m.word(list_word) != 0;
}
BENCHMARK(BM_UpdateWithoutOcclusionTest);

void BM_UpdateWithOcclusionTest(benchmark::State& state) {
    SpriteMachine m;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        m.wait(sprites, 0);
        // A new frame number each pass, because the test budget is counted by frame.
        m.word(game_frame_counter, ++frame);
        m.word(list_word, 0);
        m.call(func_80060948, {list_word, view, carrier, sprites});
        benchmark::ClobberMemory();
    }
    state.counters["queued"] = m.word(list_word) != 0;
    state.counters["tested"] = mips::load_u16(m.rdram, mips::addr(K::tests_made));
}
BENCHMARK(BM_UpdateWithOcclusionTest);

// Every sprite due for a test each frame: the budget lets three of them.
void BM_FrameOfThirtySprites(benchmark::State& state) {
    SpriteMachine m;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The frame advances and the list is emptied once for the whole group, so the 30 updates
        // share one budget and one list.
        m.word(game_frame_counter, ++frame);
        m.word(list_word, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            m.wait(sprites + 512 * i, 0);
            m.call(func_80060948, {list_word, view, carrier, sprites + 512 * i});
        }
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = count;
}
// One iteration is a whole frame, so the goal of 0.2 ms reads as 200 here.
BENCHMARK(BM_FrameOfThirtySprites)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
