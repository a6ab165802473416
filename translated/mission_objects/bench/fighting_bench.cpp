// The fighting objects' shared layer per frame: a selection over 3 groups
// of 30 candidates (us), one cone check (ns), a line of fire against 20
// group-14 members (us), a sensor ranking of 32 (us), and selection plus
// line of fire for 30 fighting objects, as one frame of a busy mission does
// (goal: below 0.1 ms).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/fighting_game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_objects/bench/overlay_machine.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"

using namespace translated::records;
using B = MissionObjectBlock;
using L = TargetLink;

namespace {

// Machine calls take 32-bit words, so float arguments are handed over as their bit patterns.
std::uint32_t fb(float v) { return std::bit_cast<std::uint32_t>(v); }

using mission_objects_bench::Overlay;

// Fighters facing +z at the origin's row, candidates spread ahead of them in
// groups 1, 7 and 6, and 20 spheres of group 14 in the line of fire.
struct Machine : Overlay, translated::testing::TaskMachine {
    // Fixed areas of the emulated memory. The 140 bodies of 0x40 bytes end at 0x80612300, well
    // below the instances, and the 30 block slots end before the query; larger scenes must keep
    // these gaps.
    static constexpr std::uint32_t slots = 0x80600000u, bodies = 0x80610000u, instances = 0x80640000u;
    static constexpr std::uint32_t query = 0x80601000u, groups = 0x80601100u;
    translated::testing::CameraWorld world;
    std::vector<std::uint32_t> fighters, blocks;

    Machine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_collision_game_data(rdram);
        translated::testing::plant_fighting_game_data(rdram);
        // Every call chooses anew.
        word(TargetingData::retarget_interval, fb(0.0f));
        word(ObjectBlockPool::open_pages, 0);
        word(ObjectBlockPool::full_pages, 0);
        // Every list head must exist before the loops below link tasks into the lists.
        for (std::uint32_t g = 0; g < 24; ++g) mips::sh(rdram, mips::addr(ObjectListHeads::at(g)), call(func_800359C8, {0}));
        std::uint32_t n = 0;
        // Creates one task and gives it its own body, 0x40 bytes after the previous one. The
        // twelve floats are position, forward +z, up +y and a zero velocity.
        const auto task_at = [&](float x, float z, std::uint32_t priority) {
            const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, priority});
            const std::uint32_t r = call(func_8003750C, {t}), b = bodies + 0x40 * n++;
            word(r + GameTaskRecord::object, b);
            const float frame[12] = {x, 0, z, 0, 0, 1, 0, 1, 0, 0, 0, 0};
            for (std::uint32_t i = 0; i < 12; ++i) word(b + 4 * i, fb(frame[i]));
            return t;
        };
        // Each group gets 30 candidates in six columns: i = 7 stands at x = -6, z = 27. They carry
        // no model, so a sensor takes their position from the body.
        for (std::uint32_t g : {1u, 7u, 6u})
            for (std::uint32_t i = 0; i < 30; ++i) {
                const std::uint32_t t = task_at(static_cast<float>(i % 6) * 4 - 10, 20.0f + static_cast<float>(i), 100 - i);
                call(func_80035A54, {mips::lo32(mips::lhu(rdram, mips::addr(ObjectListHeads::at(g)))), call(func_8003750C, {t})});
            }
        // The spheres stand 3 apart at z = 60, from x = -30 to 27. Sphere 5 is at x = -15,
        // straight ahead of fighter 0, so its ray runs toward a model.
        for (std::uint32_t i = 0; i < 20; ++i) {
            const std::uint32_t t = task_at(static_cast<float>(i) * 3 - 30, 60.0f, 50);
            const std::uint32_t inst = instances + 0x200 * i;
            world.spheres.push_back({inst, static_cast<float>(i) * 3 - 30, 0, 60.0f, 1.0f});
            word(call(func_8003750C, {t}) + GameTaskRecord::instance, inst);
            call(func_80035A54, {mips::lo32(mips::lhu(rdram, mips::addr(ObjectListHeads::at(14)))), call(func_8003750C, {t})});
        }
        // Has to follow the loop above, since it works from the spheres collected there.
        world.plant_instances(rdram);
        mips::sh(rdram, mips::addr(ObjectStateRecord::at(0) + ObjectStateRecord::own_task), 0xFFFE);
        for (std::uint32_t i = 0; i < 30; ++i) {
            const std::uint32_t t = task_at(static_cast<float>(i) - 15, 0, 10);
            fighters.push_back(t);
            // The call leaves the new block's address in the fighter's slot, from which it is read
            // back. The page lists were emptied earlier for these blocks.
            call(ovl0_func_800DE048, {slots + 4 * i, 0, call(func_8003750C, {t}), 0}, {0});
            const std::uint32_t b = word(slots + 4 * i);
            blocks.push_back(b);
            word(b + B::target_link + L::acquire_range, fb(200.0f));
            // A cosine of 0.5 is a half angle of 60 degrees.
            word(b + B::target_link + L::acquire_cos, fb(0.5f));
            mips::sb(rdram, mips::addr(b + B::target_link + L::targeting_on), 1);
            // Side 3 takes the branch of the line of fire for shooters other than side 1, where
            // only a side 1 object leaves the line clear.
            mips::sh(rdram, mips::addr(b + B::side), 3);
            mips::sh(rdram, mips::addr(b + B::weapon(0) + WeaponRecord::fire_range), 1000);
        }
    }
    std::uint32_t body(std::uint32_t i) const { return call_const(func_8003752C, {fighters[i]}); }
    // Calls change the emulated machine, so constness is cast away here; this is valid only while
    // the Machine objects themselves are not declared const, as in the benchmarks below.
    std::uint32_t call_const(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) const {
        return const_cast<Machine*>(this)->call(fn, args);
    }
};

void BM_SelectionOverThreeGroupsOf30(benchmark::State& state) {
    Machine m;
    // The scene is built once outside the loop, so only the call is timed, and later iterations
    // run on the state the earlier ones left.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800E18A0, {m.blocks[0], 4, 6, fb(1.0f)}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectionOverThreeGroupsOf30)->Unit(benchmark::kMicrosecond);

void BM_ConeCheckOfAPoint(benchmark::State& state) {
    Machine m;
    // The query area doubles as storage for the point, as this benchmark uses no query of its own.
    const std::uint32_t point = Machine::query;
    m.word(point, fb(3));
    m.word(point + 4, fb(1));
    m.word(point + 8, fb(20));
    const std::uint32_t frame = m.body(0);
    // Fighter 0 is at x = -15, so d is (18, 1, 20), about 26.9 long. The cosine is about 0.74,
    // above the limit of 0.5, and the range of 100 holds, so the accepting path is timed.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800E3CF4, {frame, fb(100.0f), fb(0.5f), point}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConeCheckOfAPoint);

void BM_LineOfFireAgainst20(benchmark::State& state) {
    Machine m;
    const std::uint32_t frame = m.body(0);
    // Selector 0 picks the block's first weapon, and the zero output address skips writing the
    // terrain distance.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800E3340, {m.blocks[0], frame, 0, 0}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineOfFireAgainst20)->Unit(benchmark::kMicrosecond);

void BM_SensorRankingOf32(benchmark::State& state) {
    Machine m;
    // The origin, the +z axis, then the angle and range limits, wide enough to take in the
    // candidates ahead. With 30 accepted from group 1, two from group 7 fill the result, so the
    // full sort of 32 is measured.
    const float s[9] = {0, 0, 0, 0, 0, 1, 80.0f, 500.0f, 0.0f};
    for (std::uint32_t i = 0; i < 9; ++i) m.word(Machine::query + 4 * i, fb(s[i]));
    m.word(Machine::query + SensorQuery::groups, Machine::groups);
    // The scan reads single bytes from the lowest address up, and the high byte of the word comes
    // first there.
    m.word(Machine::groups, 0x010706FFu);  // groups 1, 7, 6, then the end
    mips::sh(m.rdram, mips::addr(Machine::query + SensorQuery::skip_handle), 0xFFFF);
    mips::sb(m.rdram, mips::addr(Machine::query + SensorQuery::skip_flagged), 0);
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800E3088, {Machine::query}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SensorRankingOf32)->Unit(benchmark::kMicrosecond);

void BM_FrameOf30FightingObjects(benchmark::State& state) {
    Machine m;
    std::vector<std::uint32_t> frames;
    // The frames are looked up before timing starts, so the task lookups do not count.
    for (std::uint32_t i = 0; i < 30; ++i) frames.push_back(m.body(i));
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 30; ++i) {
            m.call(ovl0_func_800E18A0, {m.blocks[i], 1, 3, fb(1.0f)});
            benchmark::DoNotOptimize(m.call(ovl0_func_800E3340, {m.blocks[i], frames[i], 0, 0}));
        }
    }
    // One item is a whole frame, that is 30 selections and 30 lines of fire, so the time per
    // iteration compares directly with the goal.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameOf30FightingObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
