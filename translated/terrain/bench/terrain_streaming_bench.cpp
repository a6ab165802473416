// The terrain texture streaming's latency: one request posted as the tile
// cache posts it, from the post until the streaming job has filled the
// slot and cleared the request's busy byte, the poster yielding to the
// other game threads meanwhile (goal: at most 100 us without the cartridge
// read, which this measures with it: a picture is 2080 bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"
#include "display_list/display_list.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/render_state.h"
#include "records/terrain.h"
#include "records/texture_load_cache.h"
#include "records/textures.h"
#include "system/bench/system_bench_session.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "terrain/terrain.h"
#include "terrain/tests/terrain_files.h"
#include "textures/textures.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t text = 0x80540000u;
constexpr std::uint32_t memory_first = 0x80600000u;
constexpr std::uint32_t memory_end = 0x80640000u;
constexpr std::uint32_t slot_table = 0x80650000u;
constexpr std::uint32_t copies_table = 0x80651000u;
constexpr std::uint32_t names_table = 0x80652000u;
constexpr std::uint32_t load_cache_area = 0x80654000u;
constexpr std::uint32_t textures = 16;

void put(system_bench::GameSession& s, std::uint32_t at, std::vector<std::uint8_t> bytes) { s.write_bytes(at, bytes); }

system_bench::GameSession& session() {
    return system_bench::GameSession::get(
        [](romfixture::ImageBuilder& image) {
            system_test::ArchiveWriter(image).write({{"bench", {{"tiles.tt", terrain_test::terrain_file("pictures.tt")}}}});
        },
        [](system_bench::GameSession& s) {
            s.start_file_system();
            s.write_u32(main_job_id, s.create_job(8, 512, 10, 0x80100F00u));
            s.write_cstring(text, "bench");
            s.write_u32(game_mission_file, s.call_v0(func_80004F24, {text}));
            s.write_cstring(TerrainData::slot_name_format, "tt%d");
            s.write_cstring(TerrainData::streamed_file_name, "tiles.tt");
            s.write_u32(RenderState::at(RenderState::texture_memory), memory_first);
            s.write_u32(RenderState::at(RenderState::texture_memory_end), memory_end);
            s.call_v0(func_80018A80, {textures, textures});
            s.write_u32(load_cache_pool, load_cache_area);
            s.call_v0(func_8001C4CC, {});
            put(s, texture_slot_count, {0, textures});
            s.write_u32(texture_slots, slot_table);
            for (std::uint32_t i = 0; i < textures; ++i) s.write_u32(slot_table + 4 * i, 0);
            s.write_u32(slot_descriptor_copies, copies_table);
            s.write_u32(slot_names, names_table);
            // Room for four slots beyond the heads.
            const std::uint32_t free_memory = s.call_v0(func_8001D7E0, {});
            s.call_v0(func_8003F4D4, {free_memory - TerrainStreaming::slot_memory * 5 - 7});
        });
}

void BM_RequestToReady(benchmark::State& state) {
    system_bench::GameSession& s = session();
    const std::uint32_t R = TerrainStreaming::request(0);
    // The writer's terrain texture file of 8 pictures, taken in turn.
    const std::uint32_t pictures = terrain_test::terrain_manifest()["pictures"]["count"];
    std::uint32_t picture = 0;
    bool answered = true;
    for (auto _ : state) {
        s.on_game_thread([&] {
            const std::uint32_t slot = TerrainStreaming::slot(s.read_u32(TerrainStreaming::slots), 5);
            put(s, TerrainStreaming::busy, {1});
            s.write_u32(R + TerrainTextureRequest::slot, slot);
            s.write_u32(R + TerrainTextureRequest::picture, picture++ % pictures);
            s.call_v0(func_800076A8, {s.read_u32(main_job_id), s.read_u32(TerrainStreaming::job), R, 0});
            int passes = 0;
            while (s.read_bytes(TerrainStreaming::busy, 1)[0] != 0 && ++passes < 100000) s.call_v0(func_800079DC, {});
            answered = answered && passes < 100000;
        });
    }
    if (!answered) state.SkipWithError("a request was not answered");
}

// The work runs on game threads, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_RequestToReady)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
