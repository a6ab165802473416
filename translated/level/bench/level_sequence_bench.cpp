// The level loading sequence's cost for a 96 x 96 level: func_8003C758 as a
// mission calls it, its files read through the file system from the
// fixture cartridge, the level released between runs outside the timing;
// and the reads of the level's files alone, so that the sequence without
// its file reads is the first less the second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/tests/level_sequence_fixture.h"
#include "system/bench/system_bench_session.h"
#include "system/system_files.h"

namespace {

using namespace level_sequence_test;

constexpr std::uint32_t side = 96;
constexpr std::uint32_t tile_records = 1200;
constexpr std::uint32_t mission = 5;

class LevelSession : public system_bench::SessionOn<LevelSequence> {
public:
    static LevelSession& get() {
        return the_session<LevelSession>([] { return new LevelSession; }, [](LevelSession& s) { s.start_world(); });
    }

    void load_mission() { load(mission); }
    using LevelSequence::release;
    bool level_loaded() const { return read_u32(ObjectGrid::at(ObjectGrid::level)) != 0; }

    // The level's files read whole as the loaders read them.
    std::uint32_t read_files() {
        std::uint32_t total = 0;
        for (const char* ext : {".lvl", ".trn", ".trf", ".txf", ".mdf", ".env"}) {
            write_cstring(text + 0x200, std::string("lv/") + digit(mission) + ext);
            const std::uint32_t archive = read_u32(game_mission_file);
            const std::uint32_t size = call_v0(func_8000548C, {archive, text + 0x200});
            const std::uint32_t block = call_v0(func_800020C0, {size, 0});
            const std::uint32_t job = read_u32(main_job_id);
            set_args({job, 0, archive, text + 0x200});
            set_stack_arg(0, 0);
            call(func_800051DC);
            const std::uint32_t handle = v0();
            set_args({job, 0, handle, 0});
            set_stack_arg(0, size);
            set_stack_arg(1, block);
            call(func_800055A0);
            call_v0(func_800053A0, {job, handle});
            call_v0(func_8000227C, {block});
            total += size;
        }
        return total;
    }

private:
    LevelSession() { map_side = side; }
};

void BM_LoadLevel96(benchmark::State& state) {
    LevelSession& s = LevelSession::get();
    bool loaded = true;
    for (auto _ : state) {
        s.on_game_thread([&] {
            s.load_mission();
            loaded = loaded && s.level_loaded();
        });
        state.PauseTiming();
        s.on_game_thread([&] { s.release(); });
        state.ResumeTiming();
    }
    if (!loaded) state.SkipWithError("the sequence loaded no level file");
}

void BM_ReadLevelFiles96(benchmark::State& state) {
    LevelSession& s = LevelSession::get();
    std::uint32_t bytes = 0;
    for (auto _ : state) s.on_game_thread([&] { bytes = s.read_files(); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// The work runs on game threads, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_LoadLevel96)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLevelFiles96)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
