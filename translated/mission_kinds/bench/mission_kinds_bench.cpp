// The aim target selection over four groups of 64 members each, spread
// ahead of and around the craft, with lead (goal: under 20 us a call; a
// frame makes up to four), and the vibration by level and the bit number
// of a mask (ns a call).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"

using namespace translated::records;

namespace {

using G = AimTargetGroups;

// The first member's update and step, trivial, where the lookup finds them.
struct Bound {
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    static translated::testing::StandIns& made(translated::testing::StandIns& s) {
        using translated::section_overlay0;
        for (std::uint32_t vram : {kind_handler_members[0].update, kind_handler_members[0].step})
            s.add({"kind routine", vram, section_overlay0, 0, {}, {}, {}, {}});
        return s;
    }
    Bound() : binder(made(stand_ins).entries()) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct KindMachine : Bound, translated::testing::TaskMachine {
    static constexpr std::uint32_t frame = 0x80600000u, out = 0x80600040u, blocks = 0x80601000u;
    static constexpr std::uint32_t groups = 4, members = 64;

    KindMachine() {
        real(G::near_scale, 0.5f);
        real(G::far_scale, 40.0f);
        real(G::score_base, 1.0f);
        real(G::score_weight, 2.0f);
        const float f[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
        for (std::uint32_t k = 0; k < 9; ++k) real(frame + 4 * k, f[k]);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) mips::sh(rdram, mips::addr(ObjectListHeads::at(g)), no_task);
        for (std::uint32_t g = 0; g < groups; ++g) {
            mips::sh(rdram, mips::addr(G::address + 2 * g), 11 + g);
            const std::uint32_t head = call(func_800359C8, {0});
            mips::sh(rdram, mips::addr(ObjectListHeads::at(11 + g)), head);
            for (std::uint32_t i = 0; i < members; ++i) {
                const std::uint32_t n = g * members + i;
                const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 5});
                const std::uint32_t rec = call(func_8003750C, {t});
                const std::uint32_t p = blocks + 0x40 * n;
                // Most within the band and the cone, some behind or too far.
                real(p, static_cast<float>(n % 9) - 4.0f);
                real(p + 4, static_cast<float>(n % 5) - 2.0f);
                real(p + 8, static_cast<float>(n % 11 == 0 ? -20 : 20 + static_cast<int>(n % 300)));
                real(p + G::block_velocity, 1.0f);
                real(p + G::block_velocity + 4, 0.0f);
                real(p + G::block_velocity + 8, -0.5f);
                word(rec + GameTaskRecord::instance, 0);
                word(rec + GameTaskRecord::object, p);
                call(func_80035A54, {head, rec});
            }
        }
        mips::sh(rdram, mips::addr(G::address + 2 * groups), G::end_mark);
    }
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

void BM_AimSelection(benchmark::State& state) {
    KindMachine m;
    const std::uint32_t range = std::bit_cast<std::uint32_t>(10.0f);
    const std::uint32_t cosine = std::bit_cast<std::uint32_t>(0.5f), speed = std::bit_cast<std::uint32_t>(30.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.call(ovl0_func_800A7A58, {KindMachine::frame, KindMachine::out, no_task, range}, {cosine, speed, 0}));
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AimSelection);

// Level 2 over a playing level 2: the running pattern stopped, the new one
// started, every call.
void BM_VibrationLevel(benchmark::State& state) {
    KindMachine m;
    using R = ObjectStateRecord;
    const std::uint32_t record = R::at(0);
    m.word(record + R::object_index, 0);
    m.word(record + R::vibration_handle, 0xFFFFFFFFu);
    m.word(record + R::vibration_level, 0);
    m.word(GameProgress::address + GameProgress::flags, 0);
    m.word(CameraGlobals::mission_end_code, 0);
    // The controller lock with its token.
    const std::uint32_t lock[6] = {0, 0, 1, 0, 1, controller_lock_buffer};
    for (std::uint32_t k = 0; k < 6; ++k) m.word(controller_lock + 4 * k, lock[k]);
    mips::sb(m.rdram, mips::addr(rumble_off), 0);
    for (auto _ : state) m.call(ovl0_func_800A54D8, {record + R::start_block, 2});
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VibrationLevel);

void BM_MaskBitNumber(benchmark::State& state) {
    KindMachine m;
    std::uint32_t mask = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(ovl0_func_800B099C, {mask}));
        mask = (mask * 5 + 0x0101) & 0xFFFF;
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MaskBitNumber);

// Message 3 of the first member with trivial kind routines: the template's
// own cost and its two lookups (goal: the template adds under 1 us).
void BM_KindFrameMessage(benchmark::State& state) {
    KindMachine m;
    constexpr std::uint32_t task = 0x80602000u, block = 0x80602100u, dt = 0x80602200u;
    for (std::uint32_t k = 0; k < GameTaskRecord::size; k += 4) m.word(task + k, 0);
    m.word(task + GameTaskRecord::data, block);
    m.word(block, 0);
    m.word(mission_flags, 0);
    m.real(dt, 1.0f / 30.0f);
    for (auto _ : state) {
        m.call(ovl0_func_800AEBD0, {task, task_msg_step, dt});
        m.stand_ins.clear();
    }
    state.counters["us_per_message"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lookups_per_message"] = 2;
}
BENCHMARK(BM_KindFrameMessage);

// A hit without a position record on a craft of class 3: damage, chatter's
// pause, the level-0 pattern and the notice to an empty group 15.
void BM_HitReaction(benchmark::State& state) {
    KindMachine m;
    using R = ObjectStateRecord;
    constexpr std::uint32_t hit = 0x80602300u;
    const std::uint32_t record = R::at(0);
    m.word(record + R::object_index, 0);
    m.word(record + R::vibration_handle, 0xFFFFFFFFu);
    m.word(record + R::vibration_level, 0);
    m.word(record + R::camera_flags, 0);
    mips::sh(m.rdram, mips::addr(record + R::camera_set), 3);
    m.real(record + R::energy, 1.0e9f);
    m.real(record + R::energy_maximum, 1.0e9f);
    m.real(record + R::protection_timer, 0.0f);
    m.real(HitReactionConstants::strength_divisor, 8.0f);
    m.real(HitReactionConstants::strength_cap, 2.0f);
    m.real(FlightGlobals::voice_pause_timer, 1.0e9f);
    m.word(GameProgress::address + GameProgress::flags, 0);
    m.word(CameraGlobals::mission_end_code, 0);
    m.word(CameraGlobals::option_words, 0);
    mips::sb(m.rdram, mips::addr(CameraGlobals::free_camera_flag), 0);
    mips::sb(m.rdram, mips::addr(CameraGlobals::free_camera_bytes + 1), 0);
    const std::uint32_t lock[6] = {0, 0, 1, 0, 1, controller_lock_buffer};
    for (std::uint32_t k = 0; k < 6; ++k) m.word(controller_lock + 4 * k, lock[k]);
    mips::sb(m.rdram, mips::addr(rumble_off), 0);
    mips::sh(m.rdram, mips::addr(hit + HitRecord::sender), no_task);
    mips::sh(m.rdram, mips::addr(hit + HitRecord::kind), 5);
    mips::sh(m.rdram, mips::addr(hit + HitRecord::amount), 4);
    m.word(hit + HitRecord::motion, 0);
    for (auto _ : state) m.call(ovl0_func_800A5098, {record + R::start_block, hit});
    state.counters["us_per_hit"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitReaction);

}  // namespace

BENCHMARK_MAIN();
