// The terrain group's costs: the whole map load of the asset writer's
// 96 x 96 map with 200 volumes, its two files served from memory so that
// no file read is timed (goal: at most 3 ms); the volumes of that size of
// map alone, 200 counted and then linked as the loader does; and one update
// of 16 animated textures, all in use.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "heap/heap.h"
#include "level/level.h"
#include "records/addresses.h"
#include "records/level.h"
#include "records/terrain.h"
#include "common/routine_support.h"
#include "terrain/terrain.h"
#include "terrain/terrain_loading.h"
#include "terrain/tests/terrain_files.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;
using mips::addr;

namespace {

constexpr std::uint32_t W = 96, H = 96, volumes = 200;
// Fixed places for the planted tables, all above the two addresses given to func_80002550. The map
// and the chain heads need 18432 bytes each for 9216 cells. The heads have 24576 bytes before the
// records begin, so a map of more than 12288 cells needs new addresses.
constexpr std::uint32_t map_at = 0x80600000u, descriptors_at = 0x80608000u, heads_at = 0x8060A000u;
constexpr std::uint32_t records_at = 0x80610000u, refs_at = 0x80620000u;


// Each benchmark builds its own machine, so no planted value carries over from one to the next.
// The main segment is bound before the first call into it.
struct Machine : aesk_testing::RdramMachine {
    Machine() {
        veskor::mark_game_side_thread();
        translated::testing::bind_main_segment();
        call(func_80002550, {0, 0, 0x80400000u, 0x80580000u});
    }
    // Stores the bit pattern of the float, since the memory is written in whole words.
    void single(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, addr(a), v); }
};

// Sets up what the volume routine reads from the map without loading one. Tile types run from 0 to
// 255 and repeat 36 times over the 9216 cells, so each descriptor is used, with highest values
// from 0 to 15.
void plant_volumes(Machine& m) {
    m.single(TerrainData::volume_scale, 0.5f);
    m.single(TerrainData::volume_vertical, 1.0f);
    m.single(TerrainData::volume_offset, 0.5f);
    m.single(TerrainMap::at(TerrainMap::vertical_scale), 1.0f);
    m.word(TerrainMap::at(TerrainMap::tile_types), map_at);
    m.word(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
    m.word(TerrainMap::at(TerrainMap::chain_heads), heads_at);
    m.half(TerrainMap::at(TerrainMap::width), W);
    m.half(TerrainMap::at(TerrainMap::height), H);
    for (std::uint32_t c = 0; c < W * H; ++c) m.half(map_at + 2 * c, c % 256);
    for (std::uint32_t d = 0; d < 256; ++d) {
        mips::sb(m.rdram, addr(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::lowest), 0);
        mips::sb(m.rdram, addr(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::highest), d % 16);
    }
}

void place_volumes(Machine& m) {
    for (std::uint32_t v = 0; v < volumes; ++v) {
        const std::uint32_t R = records_at + TerrainVolumeRecord::size * v;
        mips::sb(m.rdram, addr(R + TerrainVolumeRecord::type), TerrainVolumeRecord::type_volume);
        // The multipliers scatter the volumes in a fixed pattern, so each run does the same work.
        // Volume 10, for example, gets x = 370 % 192 + 0.3 = 178.3 and z = 530 % 192 + 0.7 =
        // 146.7.
        m.single(R + TerrainVolumeRecord::x, static_cast<float>((v * 37) % (2 * W)) + 0.3f);
        m.single(R + TerrainVolumeRecord::y, 4.0f);
        m.single(R + TerrainVolumeRecord::z, static_cast<float>((v * 53) % (2 * H)) + 0.7f);
        m.single(R + TerrainVolumeRecord::radius, 6.0f);
    }
    // Linking writes to the chain heads, so they are emptied here along with each placing of the
    // volumes.
    for (std::uint32_t c = 0; c < W * H; ++c) m.half(heads_at + 2 * c, GridLinkNode::none);
}

void BM_VolumesOf96By96Map(benchmark::State& state) {
    Machine m;
    plant_volumes(m);
    place_volumes(m);
    std::uint32_t c = 0;
    // With a second argument of 0 the routine only counts. The sum over the volumes is the exact
    // number of nodes to make the table for.
    for (std::uint32_t v = 0; v < volumes; ++v) c += m.call(func_800425B8, {records_at + TerrainVolumeRecord::size * v, 0});
    m.call(func_800392C0, {c});
    const std::uint32_t table = m.word(GridLinkTable::nodes);
    for (auto _ : state) {
        state.PauseTiming();
        place_volumes(m);
        // Linking uses up the nodes, so the free list is rebuilt before each round as one chain
        // from 0 to c - 1 with none at both ends. Without this the second round would start with
        // no free node.
        for (std::uint32_t i = 0; i < c; ++i) {
            const std::uint32_t node = table + GridLinkNode::size * i;
            m.half(node + GridLinkNode::previous, i == 0 ? GridLinkNode::none : i - 1);
            m.half(node + GridLinkNode::next, i + 1 == c ? GridLinkNode::none : i + 1);
        }
        m.half(GridLinkTable::free_head, 0);
        state.ResumeTiming();
        for (std::uint32_t v = 0; v < volumes; ++v) m.call(func_800425B8, {records_at + TerrainVolumeRecord::size * v, 0});
        for (std::uint32_t v = 0; v < volumes; ++v) m.call(func_800425B8, {records_at + TerrainVolumeRecord::size * v, 1});
    }
}
BENCHMARK(BM_VolumesOf96By96Map)->Unit(benchmark::kMicrosecond);

using Bytes = std::vector<std::uint8_t>;

// The two files as the file system would leave them in their blocks: the
// map first, the texture references second.
struct Served {
    Bytes map = terrain_test::terrain_file("large.trn"), references = terrain_test::terrain_file("textures.trf");
    unsigned next = 0;
};
// The file server has a fixed signature with no room for its own state, so it finds the files
// through this pointer, which must be set before a load begins.
Served* served = nullptr;

// Stands in for the file read: takes a block from the game heap, copies the file into it and
// reports its size. The name is ignored and the turn alone picks the file, so every load must ask
// exactly twice, map first, or the next load would get the two swapped. A refused block gives 0.
mips::gpr serve_file(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr, std::uint32_t& size) {
    const Bytes& file = served->next++ % 2 == 0 ? served->map : served->references;
    size = static_cast<std::uint32_t>(file.size());
    const mips::gpr block = translated::support::call(rdram, ctx, func_800020C0, {size, 0});
    if (block == 0) return 0;
    for (std::uint32_t i = 0; i < size; ++i) mips::sb(rdram, block + i, file[i]);
    return block;
}

void BM_LoadOf96By96MapWith200Volumes(benchmark::State& state) {
    Machine m;
    Served files;
    served = &files;
    const char* formats[] = {"%s.trn", "%s.trf"};
    const std::uint32_t format_at[] = {TerrainData::map_name_format, TerrainData::texture_name_format};
    for (int k = 0; k < 2; ++k) {
        // Seven bytes are copied, the six characters of the format and its terminating zero.
        for (std::uint32_t i = 0; i <= 6; ++i) mips::sb(m.rdram, addr(format_at[k] + i), static_cast<std::uint8_t>(formats[k][i]));
    }
    constexpr std::uint32_t base_name = 0x80590000u;
    for (std::uint32_t i = 0; i < 4; ++i) mips::sb(m.rdram, addr(base_name + i), static_cast<std::uint8_t>("big"[i]));
    m.single(TerrainData::vertical_scale, 1.0f);
    m.single(TerrainData::light_divisor, 2.0f);
    m.single(TerrainData::colour_divisor, 255.0f);
    m.single(TerrainData::default_light, 0.75f);
    m.single(TerrainData::volume_scale, 0.5f);
    m.single(TerrainData::volume_vertical, 1.0f);
    m.single(TerrainData::volume_offset, 0.5f);
    m.single(TerrainData::default_speed, 8.0f);
    m.single(TerrainData::speed_limit, 30.0f);
    m.half(TerrainData::tile_count, 400);
    for (auto _ : state) {
        state.PauseTiming();
        // Starting the heap afresh discards the blocks of the previous load, so every load meets
        // the same empty heap. It happens while the timer is paused.
        m.call(func_80002550, {0, 0, 0x80400000u, 0x80580000u});
        state.ResumeTiming();
        m.ctx.r[mips::a0] = 0;
        // The registers are wider than an address, and a 32-bit address is held in them
        // sign-extended.
        m.ctx.r[mips::a1] = mips::sx32(base_name);
        translated::terrain::load_terrain_map(m.rdram, &m.ctx, serve_file);
    }
    // A load that stopped early would look fast, so a missing texture table turns the result into
    // an error. The check sees the last load only.
    if (m.word(TerrainMap::at(TerrainMap::texture_refs)) == 0) state.SkipWithError("the load did not finish");
    state.SetLabel("us per load, the copies of 32 KiB into their blocks included");
    // The files live on this function's stack, so the pointer must not outlast them.
    served = nullptr;
}
BENCHMARK(BM_LoadOf96By96MapWith200Volumes)->Unit(benchmark::kMicrosecond);

void BM_SixteenAnimationsUpdate(benchmark::State& state) {
    Machine m;
    m.single(TerrainData::speed_limit, 30.0f);
    m.single(TerrainData::phase_step, 0.25f);
    m.single(TerrainData::default_speed, 8.0f);
    m.word(TerrainMap::at(TerrainMap::texture_refs), refs_at);
    constexpr std::uint32_t N = 16, frames = 4;
    // The animation records start right behind the 16 four-byte texture references. Each takes a
    // header and four bytes per frame, and the end value sits where the next record would begin.
    std::uint32_t at = refs_at + 4 * N;
    for (std::uint32_t k = 0; k < 16; ++k) {
        m.half(at + TerrainAnimationRecord::texture, k);
        m.half(at + TerrainAnimationRecord::frames, frames);
        // Speeds run from 1 to 16, so the textures do not all advance in step.
        m.half(at + TerrainAnimationRecord::speed, 1 + k);
        at += TerrainAnimationRecord::header + 4 * frames;
    }
    m.half(at, TerrainAnimationRecord::end);
    m.call(func_8003D6A0, {N});
    for (auto _ : state) {
        for (std::uint32_t t = 0; t < N; ++t) {
            // The in-use bit is set again before each update, so that all 16 textures count as in
            // use every time. This marking is part of the measured time.
            m.half(refs_at + 4 * t, mips::load_u16(m.rdram, addr(refs_at + 4 * t)) | TerrainTextureRef::in_use_bit);
        }
        // Register f12 carries the first float argument in the MIPS calling convention; here it is
        // one sixtieth.
        mips::set_fpr_s(&m.ctx, 12, 1.0f / 60);
        func_8003D814(m.rdram, &m.ctx);
    }
}
BENCHMARK(BM_SixteenAnimationsUpdate)->Unit(benchmark::kNanosecond);

}  // namespace
