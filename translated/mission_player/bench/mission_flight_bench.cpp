// One frame of the flight of the player's object, ovl0_func_800A31E0, with
// recording stand-ins for the routines not written yet that it hands parts
// of the frame to (the contact test among them; the limit, the ground
// effects and the fall and wreck steps run for real): microseconds per call
// (goal: under 5 us) and the calls by address each frame makes; and the
// fall step's microseconds per call; and the object's end through the real
// effect and debris spawners, with the most sprays and pieces (goal: under
// 100 us, once per life); and the player's frame step with control, the
// throttle held and the stick to one side (its parts posed, the flight and
// the camera after them); and the player's task's frame message, alone and
// followed by its draw message with a chain of 60 markers.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "assets/tests/assets_frame_data.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/marker_chain_world.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/math_constants.h"
#include "records/player_task.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/mission_end.h"
#include "records/level.h"
#include "records/marker_chain.h"
#include "records/math_records.h"
#include "records/mission_kinds.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "records/sky.h"

using namespace translated::records;

namespace {

using R = ObjectStateRecord;

struct Bound {
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    static translated::testing::StandIns& made(translated::testing::StandIns& s) {
        using translated::section_overlay0;
        s.add_in_place_of_landed({"handed over", contact_test_entry, section_overlay0, 2, {}, {}, {}, {}},
                                 "the bench times the flight's own steps; the collision step has a bench of its own");
        s.add({"handed over", nearest_target_entry, section_overlay0, 0, {}, {}, {}, {}});
        return s;
    }
    Bound() : binder(made(stand_ins).entries()) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct FlightMachine : Bound, translated::testing::TaskMachine {
    static constexpr std::uint32_t record = R::at(0), state = record + R::start_block;
    static constexpr std::uint32_t instance = 0x80610000u, camera = 0x80611000u;

    FlightMachine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_mission_flight_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        for (std::uint32_t f : {MissionAreaBounds::min_x, MissionAreaBounds::min_z, MissionAreaBounds::low})
            f32(MissionAreaBounds::at(f), -1000.0f);
        for (std::uint32_t f : {MissionAreaBounds::max_x, MissionAreaBounds::max_z, MissionAreaBounds::high})
            f32(MissionAreaBounds::at(f), 1000.0f);
        word(record + R::model_instance, instance);
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (std::uint32_t i = 0; i < 9; ++i) f32(record + R::matrix + 4 * i, identity[i]);
        mips::sh(rdram, mips::addr(record + R::zone_list), ZoneList::end_mark);
        word(record + R::object_index, 0);
        f32(record + R::energy, 100.0f);
        f32(record + R::energy_maximum, 100.0f);
        f32(record + R::speed, 10.0f);
        for (std::uint32_t f : {R::rate_multiplier, R::roll_response, R::roll_rate, R::pitch_rate, R::yaw_rate, R::pitch_levelling,
                                R::roll_levelling})
            f32(record + f, 1.0f);
        f32(record + R::bank_limit, 45.0f);
        f32(record + R::pitch_limit, 60.0f);
        f32(record + R::dead_zone_x, 0.1f);
        f32(record + R::dead_zone_y, 0.1f);
        mips::sh(rdram, mips::addr(record + R::camera_flags), R::camera_buttons_allowed);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

void BM_FlightFrame(benchmark::State& state) {
    FlightMachine m;
    const float dt = 1.0f / 30;
    std::uint32_t frame = 0;
    std::size_t lookups = 0;
    for (auto _ : state) {
        // A slowly sweeping stick, so that rates, bank and limits all work.
        const float t = static_cast<float>(frame++ % 600) / 600.0f * 6.2831853f;
        m.f32(CameraGlobals::camera_stick_values, 0.8f * std::sin(t));
        m.f32(CameraGlobals::camera_stick_values + 4, 0.5f * std::cos(t));
        m.stand_ins.clear();
        m.call(ovl0_func_800A31E0, {FlightMachine::state, std::bit_cast<std::uint32_t>(dt)});
        lookups = m.stand_ins.log().size();
    }
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lookups_per_call"] = static_cast<double>(lookups);
}
BENCHMARK(BM_FlightFrame);

// The frame step's data block at d: every constant of the step 1, the
// bounds wide, its parts posed, the throttle held and the stick to one side.
void plant_frame_step(FlightMachine& m, std::uint32_t d) {
    using D = PlayerTaskData;
    using N = ModelTreeNode;
    // The parts and nodes after the block.
    const std::uint32_t parts = d + 0x200, nodes = d + 0x600;
    // Every constant of the step 1, the bounds wide; degrees for the turns.
    for (std::uint32_t a = PlayerStepConstants::upright_reference; a <= PlayerStepConstants::camera_scale_variant; a += 4)
        m.f32(a, 1.0f);
    m.f32(PlayerStepConstants::target_low, 0.0f);
    m.f32(PlayerStepConstants::target_high, 100.0f);
    m.f32(apply_rotation_constants[0].degrees_to_radians, 0.017453292f);
    m.f32(apply_rotation_constants[0].diagonal_one, 1.0f);
    m.f32(apply_quaternion_constants.numerator, 2.0f);
    m.f32(apply_quaternion_constants.diagonal_one, 1.0f);
    m.f32(identity43_one, 1.0f);
    m.word(d + D::object_index, 0);
    for (std::uint32_t i = 0; i < D::part_count; ++i) {
        const std::uint32_t node = nodes + 0x100 * i;
        m.word(d + D::part(i), parts + 0x80 * i);
        m.word(d + D::node(i), node);
        m.word(node + N::transform_flags, N::has_pivot | N::has_scale | N::has_rotation | N::has_translation);
        for (std::uint32_t k = 0; k < 3; ++k) {
            m.f32(node + N::pivot + 4 * k, 0.5f);
            m.f32(node + N::scale + 4 * k, 1.0f);
            m.f32(node + N::translation + 4 * k, 0.25f);
        }
        m.f32(node + N::rotation, 1.0f);
        for (std::uint32_t k = 1; k < 4; ++k) m.f32(node + N::rotation + 4 * k, 0.0f);
    }
    mips::sh(m.rdram, mips::addr(CameraGlobals::camera_button_bindings + PlayerStepConstants::throttle_action), 0x0100);
    mips::sh(m.rdram, mips::addr(CameraGlobals::player_buttons_table + PadCopy::buttons), 0x0100);
    m.f32(CameraGlobals::camera_stick_values, 0.5f);
}

void BM_FrameStep(benchmark::State& state) {
    FlightMachine m;
    constexpr std::uint32_t d = 0x80630000u;
    plant_frame_step(m, d);
    const float dt = 1.0f / 30;
    for (auto _ : state) {
        m.stand_ins.clear();
        m.call(ovl0_func_8009C0B4, {d, std::bit_cast<std::uint32_t>(dt)});
    }
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep);

// The player's task as message 1 leaves it, with its data block at d and
// the frame step's parts: no target near, the chain idle, the model one
// part at rest with no named points.
void plant_player_task(FlightMachine& m, std::uint32_t d, std::uint32_t task) {
    using D = PlayerTaskData;
    plant_frame_step(m, d);
    mips::sb(m.rdram, mips::addr(d + D::attaches_left), D::unlimited_attaches);
    mips::sh(m.rdram, mips::addr(d + D::target_task), no_task);
    mips::sh(m.rdram, mips::addr(d + D::lock_on_task), no_task);
    m.word(player_task_data_pointer, d);
    for (std::uint32_t a = task; a < task + GameTaskRecord::size; a += 4) m.word(a, 0);
    m.word(task + GameTaskRecord::data, d);
    mips::sb(m.rdram, mips::addr(MarkerChain::at(MarkerChain::state)), MarkerChain::idle);
    // No group of aim targets: the lock-on search looks at nothing.
    mips::sh(m.rdram, mips::addr(AimTargetGroups::address), AimTargetGroups::end_mark);
    constexpr std::uint32_t model = 0x80633000u;
    for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) m.word(model + a, 0);
    m.word(FlightMachine::instance + ModelInstance::model, model);
    mips::sh(m.rdram, mips::addr(FlightMachine::instance + ModelInstance::flags), 0);
    for (std::uint32_t e = 0; e < 12; ++e)
        m.f32(FlightMachine::instance + ModelInstance::part(0) + ModelNode::matrix + 4 * e, e == 0 || e == 4 || e == 8 ? 1.0f : 0.0f);
    m.word(FlightMachine::instance + ModelInstance::part(0) + ModelNode::parent, 0);
}

void per_frame(benchmark::State& state, std::size_t lookups) {
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lookups_per_frame"] = static_cast<double>(lookups);
}

// The player object's frame as the task system hands it over, message 3 to
// ovl0_func_8009E084: the frame step, the flight, its limits, the frame
// update with no target near and the chain (goal: under 60 us), and the
// calls by address each frame makes.
void BM_PlayerFrame(benchmark::State& state) {
    FlightMachine m;
    constexpr std::uint32_t d = 0x80630000u, task = 0x80632000u, dt_at = 0x80632100u;
    plant_player_task(m, d, task);
    m.f32(dt_at, 1.0f / 30);
    std::size_t lookups = 0;
    for (auto _ : state) {
        m.stand_ins.clear();
        m.call(ovl0_func_8009E084, {task, task_msg_step, dt_at});
        lookups = m.stand_ins.log().size();
    }
    per_frame(state, lookups);
}
BENCHMARK(BM_PlayerFrame);

// The same frame and then the draw message with a chain of all 60 markers
// held at the goal: the model and its ground drawable, the camera control,
// and the 60 markers' draws (goal: the two messages under 60 us), and the
// calls by address both make.
void BM_PlayerFrameAndDraw(benchmark::State& state) {
    using C = MarkerChain;
    FlightMachine m;
    constexpr std::uint32_t d = 0x80630000u, task = 0x80632000u, dt_at = 0x80632100u;
    constexpr std::uint32_t marker_model = 0x80634000u, start = 0x80635000u, pass = 0x80635100u, point = 0x80635200u;
    constexpr std::uint32_t targets = 0x80635400u, view = 0x80636000u, context = 0x80637000u, terrain = 0x80637200u;
    constexpr std::uint32_t drawable = 0x80637400u, light = 0x80637600u;
    plant_player_task(m, d, task);
    m.f32(dt_at, 1.0f / 30);
    translated::testing::plant(m.rdram, assets_test::frame_game_data());
    marker_chain_test::plant_marker_chain_world(m.rdram, marker_model, 500.0f);
    // The view looks away from the chain, as a player's view looks ahead.
    assets_test::set_up_view(m.rdram, view);
    m.f32(view + view_record::matrix, -1.0f);
    m.f32(view + view_record::matrix + 32, -1.0f);
    for (std::uint32_t a = 0; a < ViewDrawContext::point_sprites + 4; a += 4) m.word(context + a, 0);
    m.word(context + ViewDrawContext::view, view);
    m.word(context + ViewDrawContext::terrain_list, terrain);
    m.word(terrain, 0);
    // A ground drawable lit straight down.
    for (std::uint32_t a = 0; a < GroundSprite::size; a += 4) m.word(drawable + a, 0);
    m.word(FlightMachine::record + R::ground_drawable, drawable);
    for (std::uint32_t a = 0; a < 0x20; a += 4) m.word(light + a, 0);
    m.word(terrain_first_light, light);
    // Sixty markers laid around a circle, then held as the goal holds them.
    for (std::uint32_t j = 0; j < C::target_points; ++j) {
        m.f32(targets + C::target_point_size * j, 20.0f + 4.0f * static_cast<float>(j));
        m.f32(targets + C::target_point_size * j + 4, -15.0f);
        m.f32(targets + C::target_point_size * j + 8, 40.0f);
    }
    m.call(ovl0_func_8009F418, {});
    for (std::uint32_t a = 0; a < C::start_frame_size; a += 4) m.word(start + a, 0);
    m.call(ovl0_func_8009F570, {start, 0, pass});
    for (int i = 1; i <= 300 && mips::lbu(m.rdram, mips::addr(C::at(C::count))) < C::marker_count; ++i) {
        const float angle = 0.05f * static_cast<float>(i);
        m.f32(point, 20.0f * std::cos(angle));
        m.f32(point + 4, -20.0f);
        m.f32(point + 8, 20.0f * std::sin(angle));
        m.call(ovl0_func_8009E6F8, {point, targets, std::bit_cast<std::uint32_t>(1.0f / 30)});
    }
    if (mips::lbu(m.rdram, mips::addr(C::at(C::count))) != C::marker_count) {
        state.SkipWithError("the chain did not reach its sixty markers");
        return;
    }
    m.call(ovl0_func_8009F638, {});
    std::size_t lookups = 0;
    for (auto _ : state) {
        m.stand_ins.clear();
        m.call(ovl0_func_8009E084, {task, task_msg_step, dt_at});
        m.call(ovl0_func_8009E084, {task, task_msg_draw, context});
        lookups = m.stand_ins.log().size();
    }
    per_frame(state, lookups);
    m.call(ovl0_func_8009F4F8, {});
}
BENCHMARK(BM_PlayerFrameAndDraw);

// The fall step with no contact: the pull, the spin, the motion, the timer,
// the push, the contact test (one lookup) and the publication.
void BM_FallStep(benchmark::State& state) {
    FlightMachine m;
    mips::sh(m.rdram, mips::addr(FlightMachine::record + R::camera_flags), R::control_falling);
    m.f32(FlightMachine::record + R::spin_a_decay, 0.5f);
    const float dt = 1.0f / 30;
    for (auto _ : state) {
        m.f32(FlightMachine::record + R::fall_timer, 5.0f);
        m.stand_ins.clear();
        m.call(ovl0_func_800A2080, {FlightMachine::state, std::bit_cast<std::uint32_t>(dt)});
    }
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FallStep);

// The object's end over one map cell, with no hand-over of the camera: the
// object's own task, the effects' lists and tables, and no model loaded (the
// flashes' tasks end at once).
struct EndMachine : FlightMachine {
    static constexpr std::uint32_t tables = 0x80640000u;
    std::uint32_t own = 0;

    EndMachine() {
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(1, 1));
        own = call(func_800373BC, {handler_vram, 0, 0, 5}) & 0xFFFF;
        for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) mips::sh(rdram, mips::addr(ObjectListHeads::at(i)), no_task);
        mips::sh(rdram, mips::addr(SpriteParticle::list_head), call(func_800359C8, {0}));
        for (std::uint32_t a = tables; a < tables + 0x400; a += 4) word(a, 0);
        word(ParticleGlobals::effect_texture_indexes, tables);
        word(ParticleGlobals::effect_colour_table, tables + 0x200);
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) mips::sh(rdram, mips::addr(ModelRegistry::bucket(b)), ModelRegistry::none);
        mips::sh(rdram, mips::addr(record + R::owner_task), own);
        mips::sh(rdram, mips::addr(record + R::child_group), no_task);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, SpecialCameraBank::at(0, SpecialCameraBank::orbit_slot));
        using K = DestructionConstants;
        const std::pair<std::uint32_t, float> constants[] = {
            {K::lift_margin, 0.5f},     {K::wreck_time, 6.0f},     {K::near_camera, 30.0f},   {K::second_margin, 0.5f},
            {K::puff_start, 0.5f},      {K::puff_life, 8.0f},      {K::flash_start, 0.125f},  {K::flash_middle, 0.3f},
            {K::first_flash_time, 0.75f}, {K::second_flash_time, 0.875f}, {K::spark_centre, 64.0f}, {K::spark_divisor, 51.0f},
            {K::debris_centre, 63.5f},  {K::rate_divisor, 37.0f},  {K::size_scale, 0.013f},   {K::life_divisor, 23.0f},
        };
        for (const auto& [a, v] : constants) f32(a, v);
        for (std::uint32_t a : {K::rate_base, K::size_base, K::life_base}) {
            word(a, 0x3FF00000u);  // 1.0
            word(a + 4, 0);
        }
    }
    // The object back in flight, the tasks the last end made ended and its
    // fresh group freed.
    void restore() {
        for (std::uint32_t h = GameTaskSlotTable::first_free; h < GameTaskSlotTable::slot_count; ++h) {
            const std::uint32_t slot = word(GameTaskGlobals::slot_table) + GameTaskSlot::size * h;
            const std::uint32_t r = word(slot + GameTaskSlot::record);
            if (r != 0 && h != own && (mips::load_u16(rdram, mips::addr(r + GameTaskRecord::own)) == h)) call(func_80036144, {h});
        }
        const std::uint32_t group = mips::load_u16(rdram, mips::addr(record + R::child_group));
        if (group != no_task) call(func_80036498, {group});
        mips::sh(rdram, mips::addr(record + R::child_group), no_task);
        mips::sh(rdram, mips::addr(record + R::camera_flags), R::camera_buttons_allowed);
    }
    void end() { call(ovl0_func_800A1638, {state, 0}); }
    // A seed whose end draws four sprays and fourteen pieces, the most.
    std::uint32_t busiest_seed() {
        for (std::uint32_t seed = 1;; ++seed) {
            restore();
            word(random_seed, seed);
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            end();
            recorder.trace(false);
            if (recorder.named({"func_80058BA0"}).size() == 4 && recorder.named({"func_80066E84"}).size() == 14) return seed;
        }
    }
};

void BM_Destruction(benchmark::State& state) {
    EndMachine m;
    const std::uint32_t seed = m.busiest_seed();
    for (auto _ : state) {
        state.PauseTiming();
        m.restore();
        m.word(random_seed, seed);
        state.ResumeTiming();
        m.end();
    }
    m.restore();
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Destruction);

}  // namespace

BENCHMARK_MAIN();
