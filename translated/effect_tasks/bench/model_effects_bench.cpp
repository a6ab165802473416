// Cost of a simulated frame of the model effects, sparks and puffs, no
// renderer (goal: under 0.5 ms): 100 model effects stepped by their
// handler's update (their records and blocks laid out by hand, without a
// model to draw), 100 sparks on ten targets with a model box, made through
// the task system, and 100 puffs
// drifting toward the viewer (their records laid out by hand as well, then
// joined to the particle list by their create message), all sent the
// frame's update and draw.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "aesk_testing/translated/bind_main_segment.h"
#include "assets/tests/assets_frame_data.h"
#include "aesk_testing/translated/task_machine.h"
#include "effect_tasks/effect_tasks.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "sky/tests/sky_world.h"

namespace {

using namespace translated::records;

constexpr std::uint32_t records_at = 0x80600000u, blocks_at = 0x80610000u, step = 0x80620000u, viewer = 0x80620100u;
constexpr std::uint32_t view = 0x80620200u, context = 0x80620400u, chain = 0x80620500u, args = 0x80620600u;
constexpr std::uint32_t where = 0x80650000u, basis = 0x80620800u, instance = 0x80620900u, model = 0x80620C00u;
constexpr std::uint32_t indexes = 0x80620E00u, puff_records = 0x80630000u, puff_blocks = 0x80640000u;
constexpr std::uint32_t effects = 100;

struct EffectMachine : translated::testing::TaskMachine {
    std::uint32_t list = 0;
    EffectMachine() {
        translated::testing::bind_main_segment();
        // The sky tests' view, which sees what lies ahead along z.
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        translated::testing::plant(rdram, assets_test::frame_game_data());
        put(ModelEffectData::life, 1.0f);
        put(ModelEffectData::spin_rate, 1000.0f);
        put(PuffSpriteData::end, 1.0f);
        put(PuffSpriteData::angle_a, 3.14159265f);
        put(PuffSpriteData::angle_b, 1.0f);
        put(PuffSpriteData::width_scale, 0.5f);
        put(PuffSpriteData::height_scale, 0.5f);
        put(PuffSpriteData::least, 0.25f);
        put(PuffSpriteData::alpha_scale, 255.0f);
        put(PuffSpriteData::two31, 2147483648.0f);
        put(PuffSpriteData::coordinates, 4.0f);
        put(TargetSparkData::cycle, 1.0e9f);  // one long cycle: the frame's steady cost
        put(TargetSparkData::alpha, 255.0f);
        put(TargetSparkData::two31, 2147483648.0f);
        put(TargetSparkData::timer_divisor, 128.0f);
        put(translation43_one, 1.0f);
        for (const std::uint32_t a : {AimPointData::spread_a, AimPointData::spread_b, AimPointData::spread_b2, AimPointData::spread_c}) {
            put(a, 64.0f);
        }
        for (const std::uint32_t a : {AimPointData::face_a, AimPointData::face_b, AimPointData::span_b, AimPointData::span_c,
                                      AimPointData::centre_fraction, AimPointData::top_fraction}) {
            put(a, 0.5f);
        }
        for (const std::uint32_t a : {AimPointData::front_a, AimPointData::top_b, AimPointData::side_right}) put(a, -0.5f);
        put(AimPointData::side_left, 0.5f);
        put(AimPointData::reference + 4, 1.0f);
        put(AimPointData::smallest_length, 1e-4f);
        put(AimPointData::angle_scale, 1.0f);
        word(ParticleGlobals::effect_texture_indexes, indexes);
        word(AimPointData::current_viewer, viewer);
        for (int k = 0; k < 12; ++k) put(viewer + AimPointData::viewer_matrix + mtx43::element(k), k % 4 == 0 ? 1.0f : 0.0f);
        word(context + ViewDrawContext::view, view);
        word(context + ViewDrawContext::point_sprites, chain);
        list = call(func_800359C8, {0});
        mips::sh(rdram, mips::addr(ObjectListHeads::at(ObjectListHeads::particles)), list);
    }
    void put(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

void BM_FrameOfModelEffectsSparksAndPuffs(benchmark::State& state) {
    EffectMachine m;
    // The model effects: a life of 1 over ten thousand time units, so that
    // none ends during the run.
    for (std::uint32_t i = 0; i < effects; ++i) {
        const std::uint32_t R = records_at + GameTaskRecord::size * i, D = blocks_at + 128 * i;
        m.word(R + GameTaskRecord::data, D);
        m.word(D + ModelEffectState::instance, 0);
        m.put(D + ModelEffectState::remaining, 1.0f);
        m.put(D + ModelEffectState::rate, 1.0e-4f);
        m.put(D + ModelEffectState::spin_rate, 1000.0f);
        m.put(D + ModelEffectState::spin, 0.0f);
    }
    // The sparks' targets: ten tasks with a frame and a model box, ten
    // sparks on each (a task holds at most 16 links).
    const float frame[9] = {0, 0, 100, 0, 0, 1, 0, 1, 0};
    for (int k = 0; k < 9; ++k) m.put(basis + 4 * k, frame[k]);
    // The instance where the frame is: its box about the target.
    for (int k = 0; k < 12; ++k) m.put(instance + ModelInstance::part(0) + ModelNode::matrix + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
    m.put(instance + ModelInstance::part(0) + ModelNode::matrix + mtx43::translation(2), 100.0f);
    for (int k = 0; k < 3; ++k) {
        m.put(model + ModelRecord::box_min + 4 * k, -2.0f);
        m.put(model + ModelRecord::box_max + 4 * k, 2.0f);
    }
    m.word(instance + ModelInstance::model, model);
    for (std::uint32_t t = 0; t < 10; ++t) {
        const std::uint32_t target = m.call(func_800373BC, {translated::testing::TaskMachine::handler_vram, 0, 0, 20});
        const std::uint32_t T = m.call(func_8003750C, {target});
        m.word(T + GameTaskRecord::object, basis);
        m.word(T + GameTaskRecord::instance, instance);
        for (std::uint32_t i = 0; i < effects / 10; ++i) {
            m.put(args + TargetSparkArgs::point_scale, 0.5f);
            m.put(args + TargetSparkArgs::base_size, 1.0f);
            mips::sh(m.rdram, mips::addr(args + TargetSparkArgs::target), target);
            m.call(func_800373BC, {TargetSparkData::handler, args, TargetSparkData::task_flags, TargetSparkData::priority});
        }
    }
    // The puffs, laid out by hand as the model effects (the 192 task records
    // could not hold them all): an age rate of 0 keeps them, a drift moves
    // them.
    for (std::uint32_t i = 0; i < effects; ++i) {
        const std::uint32_t R = puff_records + GameTaskRecord::size * i, D = puff_blocks + 128 * i;
        m.word(R + GameTaskRecord::data, D);
        m.word(R + GameTaskRecord::handler, PuffSpriteData::handler);
        const float p[3] = {static_cast<float>(i % 10), 1.0f, 20.0f + static_cast<float>(i / 10)};
        for (int k = 0; k < 3; ++k) m.put(where + 12 * i + 4 * k, p[k]);
        m.word(args + PuffSpriteArgs::position, where + 12 * i);
        const float f[8] = {1.0f, 3.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.01f, 0.5f};
        for (std::uint32_t k = 0; k < 8; ++k) m.put(args + PuffSpriteArgs::initial_size + 4 * k, f[k]);
        m.call(func_8006A238, {R, task_msg_create, args});
    }
    m.put(step, 1.0f / 30);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < effects; ++i) {
            m.call(func_80064770, {records_at + GameTaskRecord::size * i, task_msg_step, step});
        }
        m.call(func_80035CAC, {m.list, task_msg_step, step});
        m.word(view, 0);
        m.word(chain + ModelMesh::geometry, 0);
        m.call(func_80035CAC, {m.list, task_msg_draw, context});

        benchmark::ClobberMemory();
    }
    // What the last frame drew: the puffs on the sprite chain, the sparks on the view's list.
    const auto count = [&](std::uint32_t head) {
        std::uint32_t n = 0;
        for (std::uint32_t s = m.word(head); s != 0 && n < 1000; s = m.word(s)) ++n;
        return n;
    };
    state.counters["puffs drawn"] = count(chain + ModelMesh::geometry);
    state.counters["sparks drawn"] = count(view);
}
BENCHMARK(BM_FrameOfModelEffectsSparksAndPuffs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
