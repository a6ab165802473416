// The award model's reflection mapping over a 2,000-vertex mesh of
// triangles whose corners share normals as a smooth model's do. Reported:
// ns per vertex (goal: below 100) and the share of corners whose normal the
// cache already held.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "frontend/mission_outcome.h"
#include "halden/translated.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"

using namespace translated::records;
using P = MeshPrimitive;

namespace {

constexpr std::uint32_t vertices = 2000, corners = 3, commands = vertices / corners;
constexpr std::uint32_t mesh = 0x80400000u, group = 0x80400100u, first = 0x80410000u;
constexpr std::uint32_t positions = 0x80440000u, normals = 0x80450000u, matrix = 0x80460000u, eye = 0x80460040u;
constexpr std::uint32_t words = 10;  // header, 3 coordinates, 2 words of normals, 2 of positions, 2 spare

// A strip-like walk: each triangle shares an edge's normals with the one before.
std::uint32_t normal_of(std::uint32_t c, std::uint32_t k) { return (c + k) % 700; }

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        word(AwardReflection::position_scale, std::bit_cast<std::uint32_t>(0.0625f));
        word(AwardReflection::centre, std::bit_cast<std::uint32_t>(1.0f));
        word(AwardReflection::coordinate_scale, std::bit_cast<std::uint32_t>(1024.0f));
        word(AwardReflection::threshold, std::bit_cast<std::uint32_t>(2147483648.0f));
        word(mesh + ModelMesh::geometry, group);
        word(mesh + ModelMesh::vertices, positions);
        word(mesh + ModelMesh::normals, normals);
        word(group + PrimitiveGroup::first, first);
        word(group + PrimitiveGroup::count, commands);
        for (std::uint32_t v = 0; v < vertices; ++v) {
            for (std::uint32_t i = 0; i < 3; ++i) {
                mips::sh(rdram, mips::addr(positions + 8 * v + 2 * i), (v * 37 + i * 11) % 400 - 200);
                mips::sh(rdram, mips::addr(normals + 8 * v + 2 * i), (v * 13 + i * 29) % 200 - 100 + (i == 2 ? 150 : 0));
            }
        }
        for (std::uint32_t c = 0; c < commands; ++c) {
            const std::uint32_t at = first + 4 * words * c;
            word(at + P::flags, P::textured | P::lit);
            word(at + P::layout, P::layout_word(words, 24, 0, 16, 4 * 3));
            for (std::uint32_t k = 0; k < corners; ++k) {
                mips::sh(rdram, mips::addr(at + 16 + 2 * k), normal_of(c, k));
                mips::sh(rdram, mips::addr(at + 24 + 2 * k), corners * c + k);
            }
        }
        const float m[12] = {0.8f, 0.6f, 0.0f, -0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -2.0f, 15.0f};
        for (std::uint32_t i = 0; i < 12; ++i) word(matrix + 4 * i, std::bit_cast<std::uint32_t>(m[i]));
        const float e[3] = {1.5f, -0.5f, -4.0f};
        for (std::uint32_t i = 0; i < 3; ++i) word(eye + 4 * i, std::bit_cast<std::uint32_t>(e[i]));
    }
};

// The cache's hits for the planted numbers, as the mapping's slots keep them.
double hit_rate() {
    std::uint32_t slots[ReflectionCache::slots];
    for (auto& s : slots) s = ReflectionCache::empty;
    std::uint32_t hits = 0;
    for (std::uint32_t c = 0; c < commands; ++c)
        for (std::uint32_t k = 0; k < corners; ++k) {
            const std::uint32_t v = normal_of(c, k);
            if (slots[ReflectionCache::slot_of(v)] == v) ++hits;
            slots[ReflectionCache::slot_of(v)] = v;
        }
    return static_cast<double>(hits) / (commands * corners);
}

void BM_ReflectionMapping(benchmark::State& state) {
    Machine m;
    for (auto _ : state) m.call(ovl1_func_800B92F0, {mesh, matrix, eye, std::bit_cast<std::uint32_t>(1.0f)});
    // Seconds per vertex: printed with its SI prefix, "n" for nanoseconds.
    state.counters["per_vertex"] = benchmark::Counter(static_cast<double>(commands * corners),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    state.counters["cache_hit_rate"] = hit_rate();
}
BENCHMARK(BM_ReflectionMapping)->Unit(benchmark::kMicrosecond);

}  // namespace
