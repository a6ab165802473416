// The shine's view-direction coordinates on a mesh of 200 triangles (a
// 10 x 10 grid of quads, each cut in two, 121 shared vertices): the cost
// per polygon vertex, with the share of vertices its 16-slot direction
// cache already held.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "assets/assets_shine.h"
#include "records/model_effects.h"
#include "records/model_mesh.h"

using namespace translated::records;

namespace {

// The mesh data grows upwards from here and stays far below the matrix: 200 polygons of 40 bytes,
// 121 vertices and 8 normals of 8 bytes each, plus two headers.
constexpr std::uint32_t mesh_at = 0x80300000u;
constexpr std::uint32_t matrix_at = 0x80380000u;
constexpr std::uint32_t eye_at = 0x80380040u;
// Vertices along one edge, hence 10 quads a side and 121 vertices.
constexpr std::uint32_t side = 11;

struct Machine : aesk_testing::RdramMachine {
    std::vector<std::uint32_t> corners;  // vertex indexes in the order the routine meets them

    Machine() {
        const std::pair<std::uint32_t, float> constants[] = {
            {ModelShineData::shine_vertex_scale, 0.25f}, {ModelShineData::shine_offset, 1.0f},
            {ModelShineData::shine_threshold, 2147483648.0f}, {ModelShineData::shine_s_inner, 0.5f},
            {ModelShineData::shine_s_outer, 2047.0f}, {ModelShineData::shine_t_inner, 0.5f},
            {ModelShineData::shine_t_outer, 2047.0f}};
        for (const auto& [a, v] : constants) word(a, std::bit_cast<std::uint32_t>(v));
        const float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, -20, 30};
        for (int i = 0; i < 12; ++i) word(matrix_at + 4 * i, std::bit_cast<std::uint32_t>(matrix[i]));
        const float eye[3] = {0, 400, -900};
        for (int i = 0; i < 3; ++i) word(eye_at + 4 * i, std::bit_cast<std::uint32_t>(eye[i]));

        const std::uint32_t block = mesh_at + ModelMesh::size;
        // A cursor that lays out polygons, vertices and normals one after another; each table's
        // address is taken from it just before that table is written.
        std::uint32_t p = block + PrimitiveGroup::size;
        // Zeroing has to come before the fields are set. It leaves the mesh's next link at 0, so
        // the chain ends here.
        for (std::uint32_t o = 0; o < ModelMesh::size; o += 4) word(mesh_at + o, 0);
        word(mesh_at + ModelMesh::geometry, block);
        word(block + PrimitiveGroup::next, 0);
        word(block + PrimitiveGroup::first, p);
        // Must equal what the loops below write: 10 rows of 10 quads, two triangles each. It
        // doesn't follow from side by itself.
        word(block + PrimitiveGroup::count, 200);
        for (std::uint32_t row = 0; row + 1 < side; ++row) {
            for (std::uint32_t column = 0; column + 1 < side; ++column) {
                // Row 2, column 3 gives a = 25, b = 26, c = 36 and d = 37, cut into triangles 25,
                // 26, 36 and 26, 37, 36.
                const std::uint32_t a = row * side + column, b = a + 1, c = a + side, d = c + 1;
                for (const auto& tri : {std::vector<std::uint32_t>{a, b, c}, std::vector<std::uint32_t>{b, d, c}}) {
                    word(p + MeshPrimitive::flags, 0);
                    // These numbers go with the writes below: 10 words are the 40 bytes p advances
                    // by, and 12 and 20 are where the normal and vertex indexes are stored. Change
                    // them together.
                    word(p + MeshPrimitive::layout, MeshPrimitive::layout_word(10, 20, 0, 12, 28));
                    word(p + MeshPrimitive::material, 0);
                    for (std::uint32_t i = 0; i < 3; ++i) {
                        // Modulo 8 keeps the index within the eight normals written at the end.
                        mips::sh(rdram, mips::addr(p + 12 + 2 * i), tri[i] % 8);
                        mips::sh(rdram, mips::addr(p + 20 + 2 * i), tri[i]);
                        corners.push_back(tri[i]);
                    }
                    p += 40;
                }
            }
        }
        word(mesh_at + ModelMesh::vertices, p);
        for (std::uint32_t v = 0; v < side * side; ++v, p += 8) {
            // Grid points 40 units apart with a height of 0 to 12: vertex 25 lies at 120, 6, 80.
            mips::sh(rdram, mips::addr(p), 40 * (v % side));
            mips::sh(rdram, mips::addr(p + 2), (v * 7) % 13);
            mips::sh(rdram, mips::addr(p + 4), 40 * (v / side));
        }
        word(mesh_at + ModelMesh::normals, p);
        for (std::uint32_t n = 0; n < 8; ++n, p += 8) {
            mips::sh(rdram, mips::addr(p), n);
            mips::sh(rdram, mips::addr(p + 2), 8);
            mips::sh(rdram, mips::addr(p + 4), 1);
        }
    }

    // The share of corners whose vertex sat in its slot already.
    double hit_rate() const {
        // Replays the corner order against a model of the cache on the host, without asking the
        // routine. Vertices that differ by 16, such as 1 and 17, evict each other. The first
        // quad's corners 0, 1, 11, 1, 12, 11 give two hits.
        std::uint32_t tags[EnvDirectionCache::count];
        for (auto& t : tags) t = EnvDirectionCache::empty;
        std::uint32_t hits = 0;
        for (std::uint32_t v : corners) {
            if (tags[v & 15] == v) ++hits;
            tags[v & 15] = v;
        }
        return static_cast<double>(hits) / static_cast<double>(corners.size());
    }
};

void BM_ViewDirectionCoordinates200Polygons(benchmark::State& state) {
    Machine m;
    for (auto _ : state) m.call(func_8004ADA0, {mesh_at, matrix_at, eye_at});
    const double vertices = static_cast<double>(m.corners.size());
    // The rate is multiplied by the iterations and then inverted, so the counter holds seconds per
    // corner: 600 corners in 6 us give 1e-8, shown as 10n.
    state.counters["ns_per_vertex"] =
        benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cache_hit_rate"] = m.hit_rate();
    state.SetLabel("us per 200-polygon mesh");
}
BENCHMARK(BM_ViewDirectionCoordinates200Polygons)->Unit(benchmark::kMicrosecond);

}  // namespace
