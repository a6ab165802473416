// Cost of the vertex light slots: colouring a 600-vertex model with four
// slots on, every drawn frame of every lit object (goal: under 50 us), and
// building the address lists of a 2000-vertex model of 800 commands, a
// walk of every command for every vertex by design, once at a level's
// load (goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_machine.h"
#include "heap/heap.h"
#include "lit_objects/lit_objects.h"
#include "records/assets.h"
#include "records/lit_objects.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;

constexpr std::uint32_t instance = 0x80600000u, entry = 0x80600100u, mesh = 0x80600200u, group = 0x80600300u;
constexpr std::uint32_t state = 0x80600400u, vertices = 0x80601000u, commands = 0x80610000u;

struct LightMachine : translated::testing::TaskMachine {
    // A model of n vertices on a grid and c quads, each of 9 words with
    // colours, naming vertices in turn so that each is used c * 4 / n times.
    LightMachine(std::uint32_t n, std::uint32_t c) {
        translated::testing::plant(rdram, std::vector<translated::testing::GameDatum>{
                                              float_datum(VertexLightData::unit, 256.0f, "the direction's length"),
                                              float_datum(VertexLightData::max, 255.0f, "a colour byte"),
                                              float_datum(VertexLightData::span, 1024.0f, "full weight at 1024"),
                                          });
        word(instance + ModelInstance::part(0) + ModelNode::meshes, entry);
        word(entry + ModelMesh::shared, mesh);
        word(mesh + ModelMesh::flags, 0);
        word(mesh + ModelMesh::vertex_count, n);
        word(mesh + ModelMesh::geometry, group);
        word(mesh + ModelMesh::vertices, vertices);
        word(group + PrimitiveGroup::first, commands);
        word(group + PrimitiveGroup::count, c);
        for (std::uint32_t v = 0; v < n; ++v) {
            half(vertices + 8 * v, static_cast<std::int16_t>(v % 40 * 10 - 200));
            half(vertices + 8 * v + 2, static_cast<std::int16_t>(v / 40 * 5 - 100));
            half(vertices + 8 * v + 4, static_cast<std::int16_t>(v % 7 * 30 - 90));
        }
        for (std::uint32_t k = 0; k < c; ++k) {
            const std::uint32_t a = commands + 36 * k;
            word(a + MeshPrimitive::flags, VertexLightState::coloured_command);
            word(a + MeshPrimitive::layout, MeshPrimitive::layout_word(9, 0x0C, 0x14, 0, 0));
            for (std::uint32_t i = 0; i < 4; ++i) half(a + 0x0C + 2 * i, static_cast<std::int16_t>((4 * k + i) % n));
        }
    }
    void half(std::uint32_t a, std::int16_t v) { mips::sh(rdram, mips::addr(a), v); }
    void put(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void slot(std::uint32_t i, std::uint16_t mode, std::int16_t x, std::int16_t y, std::int16_t z) {
        const std::uint32_t s = state + VertexLightState::slot(i);
        for (std::uint32_t c = 0; c < 4; ++c) {
            mips::sb(rdram, mips::addr(s + VertexLightSlot::base + c), 20 * (i + 1));
            put(s + VertexLightSlot::weights + 4 * c, 1.5f * static_cast<float>(c + 1));
        }
        put(s + VertexLightSlot::threshold, -500.0f);
        half(s + VertexLightSlot::direction, x);
        half(s + VertexLightSlot::direction + 2, y);
        half(s + VertexLightSlot::direction + 4, z);
        mips::sh(rdram, mips::addr(s + VertexLightSlot::mode), mode);
    }
};

void BM_ColourSixHundredVerticesFourSlots(benchmark::State& state_) {
    LightMachine m(600, 300);
    m.call(func_8006F3C0, {state, instance});
    m.slot(0, 1, 256, 0, 0);
    m.slot(1, 3, 0, 0, 256);
    m.slot(2, 5, 0, 40, 0);
    m.slot(3, 1, 100, 100, 100);
    for (auto _ : state_) {
        m.call(func_8006F518, {state});
        benchmark::ClobberMemory();
    }
    state_.counters["colour_of_first"] = m.word(commands + 0x14);
}
BENCHMARK(BM_ColourSixHundredVerticesFourSlots)->Unit(benchmark::kMicrosecond);

// Each iteration frees the lists again, so every build finds the same heap.
void BM_ListsOfTwoThousandVerticesEightHundredCommands(benchmark::State& state_) {
    LightMachine m(2000, 800);
    for (auto _ : state_) {
        m.call(func_8006F3C0, {state, instance});
        m.call(func_8000227C, {m.word(state + VertexLightState::lists)});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ListsOfTwoThousandVerticesEightHundredCommands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
