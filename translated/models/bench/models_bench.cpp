// Model drawing's CPU cost: plain meshes built every frame, a tree of
// nodes walked over four views and flushed into the frame's list, the
// refresh of an animated cached mesh against its rebuild, terrain built and
// refreshed, a sprite mesh, and screen sprite objects.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/view_game_data.h"
#include "display_list/display_list.h"
#include "math/math.h"
#include "models/models.h"
#include "records/display_list.h"
#include "records/display_list_commands.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "records/textures.h"
#include "halden/sections.h"

using namespace translated::records;
using mips::addr;

namespace {

// Above the fixed records and below the models, all in the console's 8 MiB:
// 50 meshes of 500 quads take some 5,300 blocks.
constexpr std::uint32_t pool_first = 0x80180000u;
// The pool has to end below 0x80580000, where plant() puts the material tables. That leaves
// 0x400000 bytes, so 6000 blocks fit as long as a block takes at most 699 bytes.
constexpr std::uint32_t pool_blocks = 6000;
// Start of the records that take() hands out. They may run up to the end of memory at 0x80800000,
// 2 MiB in all; 50 meshes of 500 quads use about 1.3 MB of it.
constexpr std::uint32_t models = 0x80600000u;

// Console memory with a bump allocator on top. A benchmark makes its own Machine, calls plant()
// before any translated routine, lays out its model with take(), and calls end_frame() after a
// frame that built new lists. Records from take() last as long as the Machine, since end_frame()
// leaves `next` alone.
struct Machine : aesk_testing::RdramMachine {
    std::uint32_t next = models;

    void f(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    // Sizes are rounded up to 16 bytes so that records stay aligned: 18 bytes advance `next` by
    // 32, and 8016 bytes by exactly 8016. The bytes are not cleared here, which is why node and
    // mesh records are zeroed word by word before their fields are set.
    std::uint32_t take(std::uint32_t bytes) {
        const std::uint32_t at = next;
        next += (bytes + 15) & ~15u;
        return at;
    }

    // What the graphics set-up and the game image leave for model drawing.
    void plant() {
        translated::testing::thread_block_pool(rdram, &ctx, pool_first, pool_blocks);
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant_view_game_data(rdram);
        f(inverse_numerator, 1.0f);
        f(identity43_one, 1.0f);
        // With this scale a rotation entry of 1.0 becomes 65536, which is 1.0 in the 16.16 fixed
        // point of the console's matrices.
        f(fixed_rotation_scale, 65536.0f);
        f(fixed_translation_scale, 4.0f);
        f(ModelData::vertex_scale, 1.0f);
        f(ModelData::refresh_vertex_scale, 1.0f);
        f(ModelData::depth_position_scale, 1.0f);
        f(ModelData::depth_bucket_scale_a, 1.0f);
        f(ModelData::depth_bucket_scale_b, 1.0f);
        f(ModelData::build_bin_scale_a, 1.0f / 512);
        f(ModelData::build_bin_scale_b, 1.0f);
        f(ModelData::queue_bin_scale, 1.0f);
        word(RenderState::at(RenderState::material_keys), 64);
        word(RenderState::at(RenderState::material_sweep), 2);
        // The material tables sit at fixed addresses between the pool and the models, outside what
        // take() manages. Heads and stamps are 0x1000 bytes apart, room for 1024 words against the
        // 64 keys set above.
        word(MeshBuckets::material_heads, 0x80580000u);
        word(MeshBuckets::material_stamps, 0x80581000u);
        mips::sb(rdram, addr(MeshBuckets::pass_stamp), 1);
        // The texture table has a single slot and that slot holds 0. The meshes built here name
        // material 0, so they have no texture record behind them.
        word(texture_slots, 0x80582000u);
        mips::sh(rdram, addr(texture_slot_count), 1);
        word(0x80582000u, 0);
        word(RenderState::at(RenderState::view_stamp), 1);
        mips::sh(rdram, addr(BatchState::vertex_load_counter), 1);
    }

    // A mesh of `quads` flat quads over a grid strip: two new vertices a quad.
    std::uint32_t mesh(std::uint32_t quads, std::uint32_t flags) {
        // Neighbouring quads share an edge, so a strip needs two vertices a quad and two more for
        // its closing edge: 500 quads take 1002 vertices of 8 bytes, 8016 bytes.
        const std::uint32_t vertices = take(8 * (2 * quads + 2));
        for (std::uint32_t v = 0; v < 2 * quads + 2; ++v) {
            // Vertex v lies at column v / 2 and row v % 2, so vertex 5 is at (2, 1).
            mips::sh(rdram, addr(vertices + 8 * v), v / 2);
            mips::sh(rdram, addr(vertices + 8 * v + 2), v % 2);
            mips::sh(rdram, addr(vertices + 8 * v + 4), 0);
        }
        // A 12-byte header, four 16-bit indices and four 32-bit colours make 36 bytes. The layout
        // word below has to agree with this: a stride of 9 words, indices at byte 12, colours at
        // byte 20.
        constexpr std::uint32_t bytes = 12 + 8 + 16;
        const std::uint32_t first = take(bytes * quads);
        for (std::uint32_t q = 0; q < quads; ++q) {
            const std::uint32_t p = first + bytes * q;
            word(p + MeshPrimitive::flags, MeshPrimitive::quad | MeshPrimitive::vertex_colours);
            word(p + MeshPrimitive::layout, MeshPrimitive::layout_word(bytes / 4, 12, 20, 0, 0));
            word(p + MeshPrimitive::material, 0);
            // The corners go round the outline: quad 1 takes vertices 2, 3, 5, 4, at (1, 0), (1,
            // 1), (2, 1), (2, 0). In the order 2, 3, 4, 5 the outline would cross itself.
            mips::sh(rdram, addr(p + 12), 2 * q);
            mips::sh(rdram, addr(p + 14), 2 * q + 1);
            mips::sh(rdram, addr(p + 16), 2 * q + 3);
            mips::sh(rdram, addr(p + 18), 2 * q + 2);
            for (std::uint32_t c = 0; c < 4; ++c) word(p + 20 + 4 * c, 0x10203000u | c);
        }
        const std::uint32_t group = take(PrimitiveGroup::size);
        word(group + PrimitiveGroup::next, 0);
        word(group + PrimitiveGroup::first, first);
        word(group + PrimitiveGroup::count, quads);
        const std::uint32_t m = take(ModelMesh::size);
        // Cleared first, so that a field not set below reads as 0. One of them is the mesh state,
        // whose record_mode bit func_8000AAE8 tests.
        for (std::uint32_t i = 0; i < ModelMesh::size; i += 4) word(m + i, 0);
        word(m + ModelMesh::flags, flags);
        word(m + ModelMesh::geometry, group);
        word(m + ModelMesh::vertices, vertices);
        return m;
    }

    // An unrotated, unscaled 4x3 matrix that moves by tz along the third axis. All twelve entries
    // are zeroed first, so the diagonal and tz are the only ones left to set.
    std::uint32_t matrix(float tz) {
        const std::uint32_t at = take(mtx43::size);
        for (int i = 0; i < 12; ++i) f(at + 4 * i, 0.0f);
        for (int i = 0; i < 3; ++i) f(at + mtx43::rotation(i, i), 1.0f);
        f(at + mtx43::translation(2), tz);
        return at;
    }

    // The frame's chains back on the free list and the queues emptied.
    void end_frame() {
        // A frame of plain meshes takes some 5,300 of the 6,000 blocks, so a second frame would
        // run out of blocks if the first one's were not given back here.
        func_800080D4(rdram, &ctx);
        word(MeshDeferredList::count, 0);
        word(DepthBinNode::count, 0);
        word(view_count, 0);
        // Entries left in the bins would still refer to lists whose blocks have just been given
        // back. The bins of all view_capacity views are cleared, whether or not the benchmark drew
        // in them.
        for (std::uint32_t v = 0; v < view_capacity; ++v) {
            for (std::uint32_t b = 0; b < ViewBins::words; ++b) word(ViewBins::depth(v, 0) + 4 * b, 0);
        }
        mips::sh(rdram, addr(FrameCycle::shared_mesh_count), 0);
    }

    // The vertex loads of a list, and the bytes its vertex and colour loads read.
    struct Loads {
        std::uint32_t vertex_loads = 0, bytes = 0;
    };
    // Steps through a list by the top byte of each command until the end command, 0xB8; a list
    // without one would not stop the loop. Call it before end_frame(), while the blocks still
    // belong to the list.
    Loads loads_of(std::uint32_t first_command) {
        Loads out;
        for (std::uint32_t at = first_command;;) {
            const std::uint32_t w0 = word(at);
            if (w0 >> 24 == 0xB8) return out;
            if (w0 >> 24 == 0xB5) {
                // A 0xB5 command ends a block. Dividing by the block size and multiplying back
                // rounds `at` down to the start of its block, whose first word is the address of
                // the next block; commands begin 8 bytes in. This works for lists inside the pool
                // only.
                at = word(((at - pool_first) / DisplayListBlock::size) * DisplayListBlock::size + pool_first) + 8;
                continue;
            }
            if (w0 >> 24 == 0x04) {
                ++out.vertex_loads;
                // The vertex count is in bits 10 to 15 and a vertex takes 8 bytes: low bits of
                // 0x8000 give 32 vertices, 256 bytes.
                out.bytes += 8 * ((w0 >> 10) & 0x3F);
            }
            // The low half holds the length minus one, so 0x00FF stands for 256 bytes.
            if (w0 >> 24 == 0x02) out.bytes += (w0 & 0xFFFF) + 1;
            // Commands differ in length, so the step comes from the command's own first word.
            at += commands::command_size(w0);
        }
    }
};

// 50 plain meshes of 500 quads, each built and queued as the walk builds it.
void BM_PlainMeshesPerFrame(benchmark::State& state) {
    Machine m;
    m.plant();
    std::vector<std::uint32_t> meshes;
    // The meshes are laid out once, outside the timed loop. Their flags are 0, without keep_lists,
    // and the loop has their lists built anew in each iteration.
    for (int i = 0; i < 50; ++i) meshes.push_back(m.mesh(500, 0));
    const std::uint32_t F = m.matrix(100);
    std::uint32_t loads = 0;
    for (auto _ : state) {
        // The value in the second braces is the queue flag at sp+16: 1 both builds the lists and
        // queues them.
        for (std::uint32_t mesh : meshes) m.call(func_8000CAB4, {F, F, mesh, 0}, {1});
        state.PauseTiming();
        // The list has to be read before end_frame() gives its blocks back. One mesh is enough, as
        // the 50 have the same layout.
        loads = m.loads_of(m.word(meshes[0] + ModelMesh::material_list)).vertex_loads;
        m.end_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 50 * 500);
    // The inverted rate is time divided by 25,000 primitives, in seconds: an iteration of 2.5 ms
    // gives 1e-7, which the console report prints as 100n.
    state.counters["ns_per_primitive"] =
        benchmark::Counter(50.0 * 500, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["vertex_loads_per_mesh"] = loads;
    // 2 * 500 + 2 distinct vertices. The counter above it counts load commands, not the vertices
    // they load.
    state.counters["unique_vertices_per_mesh"] = 1002;
}
BENCHMARK(BM_PlainMeshesPerFrame)->Unit(benchmark::kMicrosecond);

// 1000 nodes of two cached meshes each, walked in four views and flushed.
void BM_WalkAndFlushFourViews(benchmark::State& state) {
    Machine m;
    m.plant();
    // The 2000 meshes of the tree share the lists of this one small mesh, built once by
    // func_8000FD2C without being queued. The timed loop thus measures walking and flushing rather
    // than building.
    const std::uint32_t shared = m.mesh(8, 0);
    m.call(func_8000FD2C, {shared, 0, 0});
    std::uint32_t next = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t node = m.take(ModelNode::size);
        const std::uint32_t a = m.take(ModelMesh::size), b = m.take(ModelMesh::size);
        for (std::uint32_t mesh : {a, b}) {
            for (std::uint32_t k = 0; k < ModelMesh::size; k += 4) m.word(mesh + k, 0);
            // The flags are read back from the shared mesh after its build, so that a change the
            // build made to them is copied along with the list address.
            m.word(mesh + ModelMesh::flags, m.word(shared + ModelMesh::flags));
            m.word(mesh + ModelMesh::material_list, m.word(shared + ModelMesh::material_list));
        }
        m.word(a + ModelMesh::next, b);
        for (std::uint32_t k = 0; k < ModelNode::size; k += 4) m.word(node + k, 0);
        for (int d = 0; d < 3; ++d) m.f(node + ModelNode::matrix + mtx43::rotation(d, d), 1.0f);
        // The nodes are spread along the third axis from 0 to 999, one unit apart.
        m.f(node + ModelNode::matrix + mtx43::translation(2), static_cast<float>(i));
        m.word(node + ModelNode::meshes, a);
        // A node links to the one made before it, so the chain starts at the last node, i = 999,
        // and ends at i = 0, whose next is 0.
        m.word(node + ModelNode::next, next);
        next = node;
    }
    const std::uint32_t view = m.take(0x100);
    for (std::uint32_t k = 0; k < 0x100; k += 4) m.word(view + k, 0);
    m.word(view + view_record::root, next);
    m.word(view + view_record::aspect_numerator, 320);
    m.word(view + view_record::aspect_denominator, 240);
    m.word(view + view_record::centre_x, 160);
    m.word(view + view_record::centre_y, 120);
    m.f(view + view_record::field_of_view, 45.0f);
    m.f(view + view_record::near_limit, 10.0f);
    m.f(view + view_record::far_limit, 5000.0f);
    for (int d = 0; d < 3; ++d) m.f(view + view_record::matrix + mtx43::rotation(d, d), 1.0f);
    m.word(RenderState::at(RenderState::width), 320);
    m.word(RenderState::at(RenderState::height), 240);
    m.word(RenderState::at(RenderState::full_frame_height), 240);
    m.f(RenderState::at(RenderState::aspect_scale), 1.0f);
    for (auto _ : state) {
        // A view queues 2000 meshes, more than the deferred-list table's 512:
        // each view is flushed and the queues reset before the next, and
        // the meshes past the table are walked but not queued.
        for (int v = 0; v < 4; ++v) {
            // Rewound for each view, so that matrices overwrite those of the view before instead
            // of piling up over the run. The models have to stay below this address, which leaves
            // them 1 MiB.
            m.word(matrix_write_ptr, 0x80700000u);
            m.call(func_80011394, {view});
            m.call(func_800127AC, {});
        }
        state.PauseTiming();
        m.end_frame();
        state.ResumeTiming();
    }
    // Four views of 1000 nodes with two meshes each, 8000 an iteration. Meshes that are walked but
    // not queued count too.
    state.SetItemsProcessed(state.iterations() * 4 * 2000);
}
BENCHMARK(BM_WalkAndFlushFourViews)->Unit(benchmark::kMicrosecond);

// 2000 animated primitives in two cached meshes (a mesh sorts at most 1024)
// whose vertices and colours change every frame: the in-place refresh
// against building their lists again.
void BM_RefreshAnimatedMesh(benchmark::State& state) {
    Machine m;
    m.plant();
    const std::uint32_t meshes[] = {m.mesh(1000, ModelMesh::keep_lists), m.mesh(1000, ModelMesh::keep_lists)};
    // The lists are built once, before timing. The refresh rewrites their data in place, so the
    // loop needs no end_frame(), and calling it would take away blocks the refresh still uses.
    for (std::uint32_t mesh : meshes) m.call(func_8000FD2C, {mesh, 0, 0});
    const std::uint32_t F = m.matrix(0);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        for (std::uint32_t mesh : meshes) {
            // Both refresh flags are set before each call, so every iteration asks for positions
            // and colours whatever the previous one left in the flags.
            m.word(mesh + ModelMesh::flags,
                   m.word(mesh + ModelMesh::flags) | ModelMesh::refresh_colours | ModelMesh::refresh_positions);
            m.call(func_8000C48C, {F, F, mesh, 0});
            m.call(func_80008890, {mesh});
        }
        benchmark::DoNotOptimize(++frame);
    }
    // The vertex and colour data of one copy, which each refresh rewrites.
    state.counters["bytes_written"] = 2.0 * m.loads_of(m.word(meshes[0] + ModelMesh::material_list)).bytes;
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RefreshAnimatedMesh)->Unit(benchmark::kMicrosecond);

// The counterpart of the refresh: the same 2000 primitives, but without keep_lists and with lists
// built from nothing in each iteration.
void BM_RebuildAnimatedMesh(benchmark::State& state) {
    Machine m;
    m.plant();
    const std::uint32_t meshes[] = {m.mesh(1000, 0), m.mesh(1000, 0)};
    const std::uint32_t F = m.matrix(0);
    std::uint32_t blocks = 0;
    for (auto _ : state) {
        // The queue flag is 0 here: the lists are built but not queued, which keeps queueing out
        // of the comparison.
        for (std::uint32_t mesh : meshes) m.call(func_8000CAB4, {F, F, mesh, 0}, {0});
        state.PauseTiming();
        // Counted anew in each iteration, so the counter reports one frame. The three chains are
        // followed through the first word of their blocks, before end_frame() takes them apart.
        blocks = 0;
        for (std::uint32_t heads : {dl_main_heads, dl_side_a_heads, dl_side_b_heads}) {
            for (std::uint32_t b = m.word(heads); b != 0; b = m.word(b)) ++blocks;
        }
        m.end_frame();
        state.ResumeTiming();
    }
    // Whole blocks are counted, with their headers and unused ends, whereas the refresh counts
    // just its vertex and colour data.
    state.counters["bytes_written"] = static_cast<double>(blocks) * DisplayListBlock::size;
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RebuildAnimatedMesh)->Unit(benchmark::kMicrosecond);

// ---- terrain, sprites, screen sprite objects -------------------------------------------------

void plant_sprite_data(Machine& m) {
    // This blanket fill has to come first: its last word, depth_size_scale + 4, gets 2^31 further
    // down.
    for (std::uint32_t a = SpriteData::depth_position_scale; a <= SpriteData::depth_size_scale + 4; a += 4) m.f(a, 1.0f);
    m.f(SpriteData::anchor_offset, 0.0f);
    for (std::uint32_t set : {SpriteData::depth, ScreenSpriteData::depth}) {
        m.f(set + 8, 0.5f);
        m.f(set + 12, 32768.0f);
        m.f(set + 16, 2147483648.0f);
    }
    m.f(SpriteData::material_size_scale + 4, 2147483648.0f);
    m.f(SpriteData::depth_size_scale + 4, 2147483648.0f);
    m.f(SpriteData::bin_scale_a, 1.0f / 512);
    // The same order applies here. The fill with 4.0 includes layered_cell_limit, which the loop
    // after it raises to 2^31 together with the other limits.
    for (std::uint32_t a = ScreenSpriteData::position_scale; a <= ScreenSpriteData::layered_cell_limit; a += 4) m.f(a, 4.0f);
    for (std::uint32_t limit : {ScreenSpriteData::step_x_limit, ScreenSpriteData::step_y_limit,
                                ScreenSpriteData::cell_width_limit, ScreenSpriteData::cell_height_limit,
                                ScreenSpriteData::own_cell_limit, ScreenSpriteData::layered_cell_limit}) {
        m.f(limit, 2147483648.0f);
    }
    m.word(RenderState::at(RenderState::width), 320);
    m.word(RenderState::at(RenderState::height), 240);
}

// A terrain mesh of n patches, every fourth of the general form.
std::uint32_t terrain_mesh(Machine& m, std::uint32_t n, std::uint32_t flags, std::vector<std::uint32_t>& patches) {
    // One block of heights and one of colours serve all patches, so memory grows with the patch
    // records alone.
    const std::uint32_t heights = m.take(5 * TerrainPatch::height_pitch);
    const std::uint32_t colours = m.take(5 * TerrainPatch::colour_pitch);
    std::uint32_t next = 0;
    patches.assign(n, 0);
    // Building from the last patch to the first makes the chain run in index order, with
    // patches[0] at its head. The test comes before the decrement, so the unsigned index ends at 0
    // without wrapping and n = 0 gives an empty chain.
    for (std::uint32_t i = n; i-- > 0;) {
        const std::uint32_t p = m.take(TerrainPatch::size);
        for (std::uint32_t k = 0; k < TerrainPatch::size; k += 4) m.word(p + k, 0);
        m.word(p + TerrainPatch::next, next);
        // Of 500 patches, 125 get shift 1 and 375 get shift 2.
        mips::sb(m.rdram, addr(p + TerrainPatch::shift), i % 4 == 0 ? 1 : 2);
        for (std::uint32_t b = 0; b < 4; ++b) mips::sb(m.rdram, addr(p + TerrainPatch::word1 + b), 2);
        mips::sh(m.rdram, addr(p + TerrainPatch::grid_size), 3);
        m.word(p + TerrainPatch::heights, heights);
        m.word(p + TerrainPatch::colours, colours);
        patches[i] = next = p;
    }
    const std::uint32_t mesh = m.take(ModelMesh::size);
    for (std::uint32_t k = 0; k < ModelMesh::size; k += 4) m.word(mesh + k, 0);
    m.word(mesh + ModelMesh::flags, ModelMesh::terrain_mesh | flags);
    m.word(mesh + ModelMesh::geometry, next);
    return mesh;
}

void BM_TerrainBuild500Patches(benchmark::State& state) {
    Machine m;
    m.plant();
    std::vector<std::uint32_t> patches;
    const std::uint32_t mesh = terrain_mesh(m, 500, 0, patches);
    const std::uint32_t F = m.matrix(100);
    for (auto _ : state) {
        m.call(func_8000D58C, {F, F, mesh, 0});
        state.PauseTiming();
        m.end_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_TerrainBuild500Patches)->Unit(benchmark::kMicrosecond);

// The lists are kept and built once before timing, then 50 patches are refreshed per iteration.
// Items are the 50 changed patches, so the time spent on the other 450 in the chain is spread over
// them.
void BM_TerrainRefresh50Of500Patches(benchmark::State& state) {
    Machine m;
    m.plant();
    std::vector<std::uint32_t> patches;
    const std::uint32_t mesh = terrain_mesh(m, 500, ModelMesh::keep_lists, patches);
    const std::uint32_t F = m.matrix(100);
    m.call(func_8000D58C, {F, F, mesh, 0});
    for (auto _ : state) {
        state.PauseTiming();
        // Patches 0, 10, up to 490 are marked again before each refresh, whatever the last one
        // left in their bits. The multiples of 20 among them are also multiples of 4, so 25 of the
        // 50 are of the general form.
        for (std::uint32_t i = 0; i < 500; i += 10) mips::sh(m.rdram, addr(patches[i] + TerrainPatch::bits), TerrainPatch::changed);
        state.ResumeTiming();
        m.call(func_8000DC54, {F, F, mesh, 0});
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_TerrainRefresh50Of500Patches)->Unit(benchmark::kMicrosecond);

// 1000 sprites, 30 % oriented, half of all depth-sorted.
void BM_SpriteMesh1000(benchmark::State& state) {
    Machine m;
    m.plant();
    plant_sprite_data(m);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::uint32_t e = m.take(MeshSprite::size);
        for (std::uint32_t k = 0; k < MeshSprite::size; k += 4) m.word(e + k, 0);
        m.word(e + MeshSprite::next, next);
        mips::sh(m.rdram, addr(e + MeshSprite::vertex), i % 64);
        mips::sh(m.rdram, addr(e + MeshSprite::vertex + 4), i % 300);
        // With the test below this gives all four mixes: of ten sprites, 0 and 2 are oriented and
        // depth-sorted, 1 is oriented only, 4, 6 and 8 are depth-sorted only, and the other four
        // are neither.
        std::uint32_t flags = i % 10 < 3 ? MeshSprite::rotate : 0;
        if (i % 2 == 0) flags |= MeshSprite::depth_sorted;
        mips::sh(m.rdram, addr(e + MeshSprite::flags), flags);
        m.f(e + MeshSprite::angle, static_cast<float>(i));
        m.f(e + MeshSprite::width, 8.0f);
        m.f(e + MeshSprite::height, 8.0f);
        next = e;
    }
    const std::uint32_t mesh = m.take(ModelMesh::size);
    for (std::uint32_t k = 0; k < ModelMesh::size; k += 4) m.word(mesh + k, 0);
    m.word(mesh + ModelMesh::flags, ModelMesh::sprite_mesh);
    m.word(mesh + ModelMesh::geometry, next);
    const std::uint32_t F = m.matrix(100);
    for (auto _ : state) {
        m.call(func_8000EAB0, {F, F, mesh, 0});
        state.PauseTiming();
        m.end_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpriteMesh1000)->Unit(benchmark::kMicrosecond);

// 100 objects of 4 x 4 cells: half list-drawn, half through the layer bins.
void BM_ScreenObjects100(benchmark::State& state) {
    Machine m;
    m.plant();
    plant_sprite_data(m);
    const std::uint32_t view = m.take(view_record::matrix + mtx43::size);
    for (std::uint32_t k = 0; k < view_record::matrix; k += 4) m.word(view + k, 0);
    // 4 x 4 cells of 2 bytes make 32 bytes, shared by the 100 objects.
    const std::uint32_t cells = m.take(32);
    for (std::uint32_t c = 0; c < 16; ++c) mips::sh(m.rdram, addr(cells + 2 * c), 0);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < 100; ++i) {
        const std::uint32_t o = m.take(SpriteObject::size);
        for (std::uint32_t k = 0; k < SpriteObject::size; k += 4) m.word(o + k, 0);
        m.word(o + SpriteObject::next, next);
        mips::sh(m.rdram, addr(o + SpriteObject::columns), 4);
        mips::sh(m.rdram, addr(o + SpriteObject::rows), 4);
        m.word(o + SpriteObject::cells, cells);
        m.word(o + SpriteObject::flags, i % 2 == 0 ? SpriteObject::layered : 0);
        // Positions run from -50 to 49, so half of the objects start left of zero.
        m.f(o + SpriteObject::x, static_cast<float>(i) - 50.0f);
        m.f(o + SpriteObject::scale_x, 1.0f);
        m.f(o + SpriteObject::scale_y, 1.0f);
        next = o;
    }
    for (auto _ : state) {
        m.call(func_8001121C, {next, view, 0});
        state.PauseTiming();
        // end_frame() does not touch these two counts, so they are reset here; otherwise entries
        // would add up from one iteration to the next.
        m.word(ObjectListEntries::count, 0);
        m.word(LayerBinNode::count, 0);
        m.end_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ScreenObjects100)->Unit(benchmark::kMicrosecond);

}  // namespace
