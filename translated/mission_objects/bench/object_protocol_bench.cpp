// The object protocol's hot paths: a message sent down a list of 100
// objects whose handler dispatches through the shared steps, each found
// through the lookup (ns per member; goal: under 100 ns), a moving part's
// matrix rebuilt from its rest pose with its own turn (ns), and one frame's
// update of 20 looping object sounds (us).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/task_machine.h"
#include "assets/rest_pose.h"
#include "math/math.h"
#include "mission_objects/bench/overlay_machine.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"

using namespace translated::records;
namespace mo = translated::mission_objects;
using mips::gpr;

namespace {

// Measures three per-frame paths, each on its own Machine with the game data it needs written into
// RDRAM beforehand. The list benchmark sends a draw message to 100 tasks and checks the count kept
// in drawn; the matrix benchmark runs rebuild on a planted rest pose; the sound benchmark builds
// 20 moving bodies, a target task for each and a sound task following it, then steps the list they
// joined.
std::uint32_t fb(float v) { return std::bit_cast<std::uint32_t>(v); }

using mission_objects_bench::Overlay;

// Bases are constructed in the order listed, so the code table is installed before TaskMachine
// starts; swapping them would reverse that.
struct Machine : Overlay, translated::testing::TaskMachine {};

// A handler of the protocol's form whose draw message counts.
constexpr std::uint32_t protocol_vram = 0x80781000u;
std::uint64_t drawn = 0;
void draw(std::uint8_t*, RegisterContext*, gpr, gpr, gpr) { ++drawn; }
// Message m runs entry m - 1, so draw answers message 4; a null entry does nothing but still
// answers 1, which keeps the walk going.
constexpr mo::MessageStep steps[] = {nullptr, nullptr, nullptr, draw, nullptr, nullptr, nullptr, nullptr, nullptr};
void protocol_handler(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("protocol bench handler");
    mo::dispatch_message(rdram, ctx, "protocol bench handler", steps, ObjectBlockPrefix::size);
}

void BM_MessageDownAListOf100ProtocolObjects(benchmark::State& state) {
    Machine m;
    vantor::bind_function_address(protocol_vram, protocol_handler);
    const std::uint32_t head = m.call(func_800359C8, {0});
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t h = m.call(func_800373BC, {protocol_vram, 0, task_flag_small_data, 50});
        m.call(func_80035A54, {head, m.call(func_8003750C, {h})});
    }
    // The library may run this function several times with different iteration counts; a total
    // left from an earlier run would fail the check below.
    drawn = 0;
    for (auto _ : state) m.call(func_80035CAC, {head, task_msg_draw, 0});
    // Three iterations, for example, must give 300 draws; a walk that stops early is reported as
    // an error instead of a fast time.
    if (drawn != 100 * static_cast<std::uint64_t>(state.iterations())) state.SkipWithError("not every member was reached");
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MessageDownAListOf100ProtocolObjects);

constexpr std::uint32_t rest = 0x80600100u, matrix = 0x80600200u;
// Takes the form of a game routine so that m.call can run it; the callback applies the -35 turn to
// the matrix that matrix_from_rest hands it.
void rebuild(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("part rebuild bench");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    translated::assets::matrix_from_rest(rdram, ctx, mips::addr(matrix), mips::addr(rest), [&](gpr m) {
        translated::support::call(rdram, ctx, func_80017F78, {m, translated::support::float_gpr(-35.0f)});
    });
}

void BM_PartMatrixRebuild(benchmark::State& state) {
    Machine m;
    translated::testing::plant_mission_angle_game_data(m.rdram);
    m.word(identity43_one, fb(1.0f));
    // The matrix routines read their constants from game memory, so these are planted before the
    // first rebuild; the degree factor is about 0.01745.
    for (const AxisRotationConstants& k : apply_rotation_constants) {
        m.word(k.degrees_to_radians, fb(static_cast<float>(M_PI / 180)));
        m.word(k.diagonal_one, fb(1.0f));
    }
    m.word(apply_quaternion_constants.numerator, fb(2.0f));
    m.word(apply_quaternion_constants.diagonal_one, fb(1.0f));
    using N = ModelTreeNode;
    // With all four flags set, no part of the rest pose is left out of the timing.
    m.word(rest + N::transform_flags, N::has_pivot | N::has_scale | N::has_rotation | N::has_translation);
    for (int i = 0; i < 3; ++i) {
        m.word(rest + N::pivot + 4 * i, fb(0.5f * i));
        m.word(rest + N::scale + 4 * i, fb(1.0f + i));
        m.word(rest + N::translation + 4 * i, fb(2.0f - i));
    }
    const float q[4] = {0.8f, 0.3f, -0.6f, 0.4f};
    for (int i = 0; i < 4; ++i) m.word(rest + N::rotation + 4 * i, fb(q[i]));
    for (auto _ : state) {
        m.call(rebuild, {});
        benchmark::DoNotOptimize(m.word(matrix));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartMatrixRebuild);

// 20 objects moving, each with its looping sound; one frame steps them all.
void BM_LoopingSoundUpdateOf20(benchmark::State& state) {
    Machine m;
    using L = LoopingSoundDescriptor;
    constexpr std::uint32_t bodies = 0x80610000u, args = 0x80611000u, dt = 0x80611100u;
    for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) mips::sh(m.rdram, mips::addr(ObjectListHeads::at(g)), no_task);
    const std::uint32_t head = m.call(func_800359C8, {0});
    // Replaces the no_task written above, and must come before the sound tasks are made, because
    // their creation reads this head to join the list.
    mips::sh(m.rdram, mips::addr(ObjectListHeads::at(ObjectListHeads::looping_sounds)), head);
    mips::sh(m.rdram, mips::addr(ObjectStateRecord::at(0) + ObjectStateRecord::own_task), no_task);
    const std::uint32_t d = L::at(0);
    mips::sh(m.rdram, mips::addr(d + L::sound), 0x40);
    mips::sb(m.rdram, mips::addr(d + L::quiet_level), 20);
    mips::sb(m.rdram, mips::addr(d + L::loud_level), 100);
    m.word(d + L::roll_off, fb(0.25f));
    m.word(d + L::max_distance, fb(500.0f));
    m.word(d + L::speed_start, fb(2.0f));
    m.word(d + L::speed_full, fb(10.0f));
    mips::sh(m.rdram, mips::addr(d + L::speed_range), 4000);
    mips::sh(m.rdram, mips::addr(d + L::value_scale), 200);
    m.word(L::speed_offset, fb(1.0f));
    m.word(L::value_base, fb(1000.0f));
    m.word(dt, fb(1.0f / 30.0f));
    std::vector<std::uint32_t> sounds;
    for (std::uint32_t i = 0; i < 20; ++i) {
        const std::uint32_t body = bodies + 0x40 * i;
        for (std::uint32_t w = 0; w < 12; ++w) m.word(body + 4 * w, fb(0.0f));
        // Speeds run from 1 to 20. With the descriptor above, sound i gets the value 980 + 500 x
        // i: 1000 less 0.1 x 200, plus 4000 x (1 + speed - 2) / 8. The last, 10480, is still under
        // the upper limit.
        m.word(body + ObjectBody::velocity, fb(1.0f + i));
        m.word(body + ObjectBody::forward + 4, fb(0.1f));
        const std::uint32_t target = m.call(func_800373BC, {translated::testing::TaskMachine::handler_vram, 0, 0, 50});
        // The body must be attached before the sound task is made: a sound whose target has no
        // object ends itself at creation.
        m.word(m.call(func_8003750C, {target}) + GameTaskRecord::object, body);
        mips::sh(m.rdram, mips::addr(args + 4 * i + LoopingSoundArgs::target), target);
        mips::sh(m.rdram, mips::addr(args + 4 * i + LoopingSoundArgs::kind), 0);
        sounds.push_back(m.call(func_800373BC, {looping_sound_handler, args + 4 * i, task_flag_small_data, 100}));
    }
    // One step message updates all 20 sounds, so an item here is a whole frame, not a sound.
    for (auto _ : state) m.call(func_80035CAC, {head, task_msg_step, dt});
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("one frame of 20 sounds");
}
BENCHMARK(BM_LoopingSoundUpdateOf20)->Unit(benchmark::kMicrosecond);

}  // namespace
