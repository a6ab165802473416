// A frame of both weapon slots, the lock-on mode's search and the markers
// with a locked target's box (goal: below 20 us), and one target choice
// over 40 candidates in four groups (us each).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "records/mission_kinds.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"

using namespace translated::records;
using R = WeaponAimRecord;

namespace {

// Installs the binder before the missions overlay is bound through it. As the first base of
// Machine, it is fully constructed before TaskMachine is.
struct WeaponMachine {
    translated::testing::CodeBinder binder;
    WeaponMachine() {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

// Builds the game memory that both benchmarks run on: constants, craft motion, view, camera and
// empty object groups. Targets and slot states are left to targets() and slot(), so each benchmark
// plants just what it measures.
struct Machine : WeaponMachine, translated::testing::TaskMachine {
    static constexpr std::uint32_t motion = 0x80600000u, view = 0x80601000u, draw = 0x80601100u, camera = 0x80601200u;
    // Positions take 16 bytes per target, so the 0x1000 bytes up to point hold 256 targets.
    static constexpr std::uint32_t positions = 0x80602000u, point = 0x80603000u, group = 0x80603010u;
    static constexpr std::uint32_t out = 0x80603020u;

    Machine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        // This blanket fill has to come before the named constants, which would otherwise be
        // overwritten where they lie in the range.
        for (std::uint32_t a = 0x8009A424; a < 0x8009A614; a += 4) real(a, 1.0f);
        // The farthest of 40 targets lies at (1, 2, 89), a distance of about 89, well inside this
        // reach.
        real(WeaponModeData::reach, 1000.0f);
        real(WeaponModeData::cone, 0.5f);
        real(WeaponModeData::longest_hold, 1e9f);
        real(MarkerData::box_nearest, 1.0f);
        real(MarkerData::aim_angle, 0.0087f);
        real(MarkerData::lock_angle, 0.0087f);
        real(MarkerData::box_angle, 0.0087f);
        dbl(MarkerData::box_screen, 10.0);
        dbl(MarkerData::impact_screen, 10.0);
        word(ObjectStateRecord::at(0) + ObjectStateRecord::lookup_value, 1);
        word(mission_flags, 0);
        word(KindChannels::modes, 0);  // the player side's channel 0 ready
        word(ProgressRecord::address + ProgressRecord::unlock_flag_word, option_aim_marks);
        // In groups of three the floats read (0,0,0), (0,0,1), (0,1,0), (0,0,0): a craft at the
        // origin facing +z, where targets() puts its candidates.
        for (std::uint32_t k = 0; k < 12; ++k) real(motion + 4 * k, k == 5 || k == 7 ? 1.0f : 0.0f);
        word(view + view_record::selector1_objects, 0);
        word(view + view_record::aspect_numerator, 320);
        word(view + view_record::aspect_denominator, 240);
        real(view + view_record::field_of_view, 60.0f);
        real(view + view_record::near_limit, 1.0f);
        real(view + view_record::far_limit, 1000.0f);
        // Words 0, 4 and 8 are 1, an identity 3x3, and the last three words are 0.
        for (std::uint32_t k = 0; k < 12; ++k) real(view + view_record::matrix + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        word(draw, view);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        mips::sh(rdram, mips::addr(camera + CameraRecord::mode), 0);
        // targets() recognises an empty group by no_task, so the heads must be set before it runs.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) mips::sh(rdram, mips::addr(ObjectListHeads::at(g)), no_task);
        // Lists groups 11 to 14 and ends with 0xFFFF; targets() fills these same four groups.
        for (std::uint32_t i = 0; i < 5; ++i) mips::sh(rdram, mips::addr(WeaponModeData::lock_groups + 2 * i), i < 4 ? 11 + i : 0xFFFF);
    }
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    // Stores the high word at the lower address, the console's big-endian order for a double.
    void dbl(std::uint32_t a, double v) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
        word(a, static_cast<std::uint32_t>(b >> 32));
        word(a + 4, static_cast<std::uint32_t>(b));
    }
    // n targets spread over the four groups, ahead of the craft.
    std::uint32_t targets(std::uint32_t n) {
        // Stays no_task when n is 0; otherwise the handle of target 0, at (-3, -2, 50), is
        // returned.
        std::uint32_t first = no_task;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 5});
            const std::uint32_t rec = call(func_8003750C, {t});
            const std::uint32_t p = positions + 16 * i;
            // x cycles through -3 to 3 and y through -2 to 2 while z grows by 1. Target 10 gets
            // (0, -2, 60).
            real(p, static_cast<float>(i % 7) - 3.0f);
            real(p + 4, static_cast<float>(i % 5) - 2.0f);
            real(p + 8, 50.0f + static_cast<float>(i));
            word(rec + GameTaskRecord::instance, 0);
            word(rec + GameTaskRecord::object, p);
            const std::uint32_t head_at = ObjectListHeads::at(11 + i % 4);
            const std::uint32_t head = mips::lhu(rdram, mips::addr(head_at));
            // The first target of a group supplies its head; later ones are added through that
            // head, passing the record rather than the handle. With n = 40 each group gets ten.
            if (head == no_task) {
                mips::sh(rdram, mips::addr(head_at), call(func_80037558, {0, t}));
            } else {
                call(func_80035A54, {head, rec});
            }
            if (i == 0) first = t;
        }
        return first;
    }
    // Leaves the lock fields alone, so a benchmark that wants a lock plants it after this call.
    void slot(std::uint32_t s, std::uint32_t mode, std::uint32_t state) {
        const std::uint32_t r = R::at(s);
        mips::sb(rdram, mips::addr(r + R::mode), mode);
        mips::sb(rdram, mips::addr(r + R::state), state);
        mips::sb(rdram, mips::addr(r + R::uses), 255);
        mips::sb(rdram, mips::addr(r + R::release_mode), 0);
        mips::sb(rdram, mips::addr(r + R::release_latch), 0);
        mips::sb(rdram, mips::addr(r + R::marks_shown), 1);
        mips::sb(rdram, mips::addr(r + R::gauge), 190);
        real(r + R::alpha_scale, 1.0f);
        real(r + R::held_time, 0.0f);
    }
};

// Setup stays outside the timed loop and the slots are planted once, so each iteration continues
// from the state the previous frame left.
void BM_FrameOfBothSlotsWithALockedBox(benchmark::State& state) {
    Machine m;
    const std::uint32_t t = m.targets(8);
    m.slot(0, R::mode_lock_on, 2);
    m.slot(1, R::mode_single, 1);
    const std::uint32_t r = R::at(0);
    mips::sh(m.rdram, mips::addr(r + R::target), t);
    mips::sb(m.rdram, mips::addr(r + R::locked), 1);
    mips::sh(m.rdram, mips::addr(r + R::target_reference), m.call(func_80037558, {0, t}));
    for (std::uint32_t k = 0; k < 12; ++k) m.word(r + R::target_position + k, m.word(Machine::positions + k));
    const std::uint32_t dt = std::bit_cast<std::uint32_t>(1.0f / 30);
    for (auto _ : state) {
        // The markers link themselves in front of this list, so it is emptied for each frame to
        // keep links from the previous one out.
        m.word(Machine::view + view_record::selector1_objects, 0);
        for (std::uint32_t s = 0; s < 2; ++s) {
            // The mode runs before the markers so that they draw this frame's state. The stack
            // arguments hold the trigger down and give the released-target address and the lock's
            // task.
            benchmark::DoNotOptimize(m.call(ovl0_func_800EE2E0, {s, dt, Machine::motion, 0}, {1, Machine::out, 0x21}));
            m.call(ovl0_func_800EEEDC, {s, Machine::draw, Machine::motion});
        }
    }
    // One item is a whole frame, both slots together.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameOfBothSlotsWithALockedBox)->Unit(benchmark::kMicrosecond);

// Starts with no current target, so each iteration makes a fresh choice among the 40 candidates.
void BM_TargetChoiceOver40Candidates(benchmark::State& state) {
    Machine m;
    m.targets(40);
    const std::uint32_t dt = std::bit_cast<std::uint32_t>(1.0f / 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.call(ovl0_func_800EDE20, {Machine::motion, no_task, Machine::point, R::at(0)}, {Machine::group, dt}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TargetChoiceOver40Candidates)->Unit(benchmark::kMicrosecond);

}  // namespace
