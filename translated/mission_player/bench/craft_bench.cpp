// The craft's collision step per frame over a list of N objects (the
// segment tests real: objects far off leave after the bounding sphere, a
// large one ahead resolves in every pass), one pass and five passes; and
// one stretch update of four vertex groups.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/craft_game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/craft_effect_set.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_level.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using R = ObjectStateRecord;
using K = translated::testing::CraftCollisionValues;

// The member order matters: members are built in the order they are declared, and the binder takes
// its entries from stand_ins.
struct Bound {
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    Bound() : binder(stand_ins.entries()) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

// Bound comes first among the bases, so the game code is bound before the task machine is built
// and stays bound until the machine is gone.
struct CraftMachine : Bound, translated::testing::TaskMachine {
    // The game routines are given state, the address of start_block inside the record, while the
    // benches write position, speed and the like relative to record.
    static constexpr std::uint32_t record = R::at(0), state = record + R::start_block;
    static constexpr std::uint32_t instance = 0x80610000u, model = 0x80610100u, points = 0x80610200u;
    static constexpr std::uint32_t camera = 0x80611000u, rates = 0x80611100u, class_byte = 0x80611110u;
    static constexpr std::uint32_t objects = 0x80620000u, object_model = 0x8061F000u;

    CraftMachine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::trig_game_data());
        translated::testing::plant_craft_collision_game_data(rdram);
        translated::testing::plant_craft_effect_game_data(rdram);
        translated::testing::plant_collision_game_data(rdram);
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(4, 4));
        // Each axis rotation has its own copy of these constants: pi / 180 and the 1.0 of the
        // matrix diagonal.
        for (const AxisRotationConstants& c : set_rotation_constants) {
            f32(c.degrees_to_radians, 0.017453292f);
            f32(c.diagonal_one, 1.0f);
        }
        f32(identity43_one, 1.0f);
        f32(MissionAreaBounds::at(MissionAreaBounds::low), -1000.0f);
        // All list heads start as no_task, meaning empty; objects_at later fills the single list
        // that the collision step tests.
        for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) half(ObjectListHeads::at(i), no_task);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        half(camera + CameraRecord::mode, 0);
        // The stack of free slots holds 8 down to 1, and its top index 7 points at the last entry,
        // slot 1.
        for (std::uint32_t k = 0; k < 8; ++k) mips::sb(rdram, mips::addr(InstanceSlots::free_stack + k), 8 - k);
        half(InstanceSlots::free_top, 7);
        // The craft's task has to exist before plant_craft, which takes its handle.
        own = call(func_800373BC, {handler_vram, 0, 0, 5});
        translated::testing::plant_craft(rdram, own, instance, model, points, {{{0, 0, 2}, {-2, 0, 0}, {2, 0, 0}, {0, 0, -2}, {0, -0.5f, 0}}});
        word(object_model + ModelRecord::collision_parts, 0);
        put(object_model + ModelRecord::reference_point, std::array<float, 3>{0, 0, 0}.data());
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void put(std::uint32_t a, const float* v) {
        for (int i = 0; i < 3; ++i) f32(a + 4 * i, v[i]);
    }
    // n objects in the tested list, each its own instance with its sphere
    // at `at` and squared radius r2.
    void objects_at(std::uint32_t n, const float* at, float r2) {
        // The squared radius is stored in the one model that all the objects share, so they differ
        // only in their instances.
        f32(object_model + ModelRecord::bounds, r2);
        std::uint32_t head = no_task;
        for (std::uint32_t k = 0; k < n; ++k) {
            // Instances lie 0x100 bytes apart: 200 objects end at 0x8062C800, and 256 would reach
            // 0x80630000.
            const std::uint32_t in = objects + 0x100 * k;
            word(in + ModelInstance::model, object_model);
            word(in + ModelInstance::part(0) + ModelNode::parent, 0);
            // Elements 0, 4 and 8 are the diagonal of the 3 by 3 rotation, so this writes an
            // identity. The translation follows the nine floats, at byte 36.
            for (std::uint32_t i = 0; i < 9; ++i) f32(in + ModelInstance::part(0) + ModelNode::matrix + 4 * i, i % 4 == 0 ? 1.0f : 0.0f);
            put(in + ModelInstance::part(0) + ModelNode::matrix + 36, at);
            const std::uint32_t h = call(func_800373BC, {handler_vram, 0, 0, 5});
            word(call(func_8003750C, {h}) + GameTaskRecord::instance, in);
            // The first object makes the list from its handle and gives the head; the later ones
            // are added to that head by their task record, not by handle.
            if (head == no_task) {
                head = call(func_80037558, {0, h});
            } else {
                call(func_80035A54, {head, call(func_8003750C, {h})});
            }
        }
        // With n = 0 the head is still no_task and the step sees an empty list.
        half(ObjectListHeads::at(K::test_list), head);
    }
    // The craft at (4, -20, 4) heading along +z at speed 8.
    void reset_craft() {
        const float p[3] = {4, -20, 4}, f[3] = {0, 0, 1}, u[3] = {0, 1, 0}, v[3] = {0, 0, 8};
        put(record + R::position, p);
        put(record + R::forward, f);
        put(record + R::up, u);
        put(record + R::velocity, v);
        f32(record + R::speed, 8.0f);
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        for (std::uint32_t i = 0; i < 9; ++i) f32(m + 4 * i, i % 4 == 0 ? 1.0f : 0.0f);
        put(m + 36, p);
    }
    // Runs one collision step. The first four arguments are the state, 0.5 as float bits and two
    // addresses a word apart; the second list holds the remaining two.
    std::uint32_t step() {
        return call(ovl0_func_800F0AD0, {state, std::bit_cast<std::uint32_t>(0.5f), rates, rates + 4}, {rates + 8, class_byte});
    }
    std::uint32_t own = 0;
};

void collision_frame(benchmark::State& state, bool every_pass) {
    CraftMachine m;
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    // The craft stands at (4, -20, 4). The far objects are 396 away on both x and z with a radius
    // of 1, while the ones ahead are 13 in front along z with a radius of 10.
    const float far[3] = {400, -20, 400}, ahead[3] = {4, -20, 17};
    m.objects_at(n, every_pass ? ahead : far, every_pass ? 100.0f : 1.0f);
    std::uint32_t result = 0;
    for (auto _ : state) {
        // The reset is inside the timed loop, so its few memory writes are part of the reported
        // time.
        m.reset_craft();
        result = m.step();
        benchmark::DoNotOptimize(result);
    }
    // An inverted rate gives time per iteration: 1000 iterations in 0.1 s make 0.001 / 0.1 = 0.01,
    // which inverts to 100 microseconds.
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The last step's return value is shown beside the time, so a run that took another path can
    // be noticed.
    state.counters["result"] = result;
}

// Goal: a one-pass frame at 200 objects within 200 us.
void BM_CollisionOnePass(benchmark::State& state) { collision_frame(state, false); }
// The arguments are the list lengths that collision_frame reads from state.range(0).
BENCHMARK(BM_CollisionOnePass)->Arg(50)->Arg(200);
void BM_CollisionFivePasses(benchmark::State& state) { collision_frame(state, true); }
BENCHMARK(BM_CollisionFivePasses)->Arg(50)->Arg(200);

// Goal: one stretch update of four groups within 2 us.
void BM_StretchUpdate(benchmark::State& state) {
    CraftMachine m;
    using B = CraftStretchBlock;
    const std::uint32_t names = 0x80630000u, mesh = 0x80630100u, group = 0x80630200u, prims = 0x80630300u, verts = 0x80630800u;
    // Replaces the mesh names of the model planted by the constructor with a table of one mesh:
    // names lead to the mesh, the mesh to its group and vertices, and the group to four
    // primitives.
    m.word(CraftMachine::model + ModelRecord::mesh_names, names);
    m.word(names + MeshNameEntry::mesh, mesh);
    for (std::uint32_t c = 0; translated::testing::CraftEffectValues::first_part[c] != 0; ++c)
        mips::sb(m.rdram, mips::addr(names + MeshNameEntry::name + c), translated::testing::CraftEffectValues::first_part[c]);
    m.word(names + MeshNameEntry::size + MeshNameEntry::mesh, 0);
    m.word(mesh + ModelMesh::geometry, group);
    m.word(mesh + ModelMesh::vertices, verts);
    m.word(group + PrimitiveGroup::first, prims);
    m.word(group + PrimitiveGroup::count, 4);
    // Primitives are 32 bytes apart, with four halfword vertex indexes at 0x10, the offset also
    // given to layout_word. Primitive 2 uses vertices 8 to 11, so no vertex is shared.
    for (std::uint32_t q = 0; q < 4; ++q) {
        m.word(prims + 32 * q + MeshPrimitive::layout, MeshPrimitive::layout_word(8, 0x10, 0, 0, 0));
        for (std::uint32_t j = 0; j < 4; ++j) m.half(prims + 32 * q + 0x10 + 2 * j, 4 * q + j);
    }
    // 0xFFF6 and 0xFFFC are -10 and -4 as signed halfwords. Each run of four vertices thus covers
    // the corners of a 20 by 8 rectangle, with z rising by one per vertex; vertex 3 is (10, 4,
    // 10).
    for (std::uint32_t v = 0; v < 16; ++v) {
        m.half(verts + 8 * v, (v & 1) ? 10 : 0xFFF6);
        m.half(verts + 8 * v + 2, (v & 2) ? 4 : 0xFFFC);
        m.half(verts + 8 * v + 4, 7 + v);
    }
    const float up[3] = {0.3f, 0.9f, 0.1f};
    m.put(CraftMachine::record + R::up, up);
    m.f32(CraftMachine::record + R::speed, 5.0f);
    // Called once outside the timing, after the mesh, the up vector and the speed are in place.
    m.call(ovl0_func_800F19C0, {CraftMachine::state});
    float speed = 5.0f;
    for (auto _ : state) {
        // The speed climbs by 0.01 per iteration and drops back to 1 once past 9, so successive
        // updates do not get the same input.
        speed = speed > 9.0f ? 1.0f : speed + 0.01f;
        m.f32(CraftMachine::record + R::speed, speed);
        m.call(ovl0_func_800F1D88, {CraftMachine::state, std::bit_cast<std::uint32_t>(1.0f / 30)});
    }
    // Reads back the group count from the game's own block, to be compared with the four
    // primitives planted above.
    state.counters["groups"] = mips::lbu(m.rdram, mips::addr(B::address + B::group_count));
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StretchUpdate);

}  // namespace
