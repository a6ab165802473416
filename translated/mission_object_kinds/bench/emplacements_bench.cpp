// One frame of 40 active gun emplacements, each with a live target that
// moves round it so that every update aims, turns and runs fire slot 0
// (the slot cooling down, so that no shot piles up): the handler's update
// through the lookup, as the frame loop sends it (goal: the 40 under 40 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mission_object_kinds/tests/emplacement_fixture.h"

namespace {

using namespace emplacement_test;

// The tests' world, set up once outside a test: the planted level, the
// gun model and the handler's and aim's constants.
class Field : public Emplacement {
public:
    static constexpr std::uint32_t count = 40;
    static constexpr std::uint32_t bodies = scratch_start + 0x4000;

    void TestBody() override {}
    void open() {
        SetUp();
        plant_aim_world();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t h = spawn(plant(13));
            guns.push_back(h);
            targets.push_back(TaskTest::create(60, 0));
            move_target(i, 0.0f);
            const std::uint32_t w = combat_of(h) + M::weapon(0);
            write_float(w + WeaponRecord::cooldown, 1e30f);
            write_float(combat_of(h) + M::target_link + TargetLink::retarget_timer, 1e30f);
        }
        // The planted levels are the bench's own.
        keep_heap_use();
    }
    void close() {
        for (std::uint32_t h : guns) end(h);
        for (std::uint32_t t : targets) end(t);
        TearDown();
    }
    // Target i on a circle of radius 20 about the guns, a little above.
    void move_target(std::uint32_t i, float turn) {
        const float a = turn + 0.157f * static_cast<float>(i);
        const float at[3] = {10.0f + 20.0f * std::sin(a), 25.0f, 30.0f + 20.0f * std::cos(a)};
        link_target(guns[i], targets[i], bodies + 0x40 * i, at);
    }
    void update(std::uint32_t h) {
        set_args({record_of(h), task_msg_step, dt});
        call_game(ovl0_func_800BA850);
    }

    std::vector<std::uint32_t> guns, targets;
};

void BM_FrameOfFortyEmplacements(benchmark::State& state) {
    Field f;
    f.open();
    float turn = 0.0f;
    for (auto _ : state) {
        turn += 0.05f;
        for (std::uint32_t i = 0; i < Field::count; ++i) f.move_target(i, turn);
        for (std::uint32_t h : f.guns) f.update(h);
    }
    state.SetItemsProcessed(state.iterations() * Field::count);
    f.close();
}
BENCHMARK(BM_FrameOfFortyEmplacements)->Unit(benchmark::kMicrosecond);

}  // namespace
