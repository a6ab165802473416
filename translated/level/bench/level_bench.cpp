// The level group's costs: a named record looked up in the current level
// over the writer's 2000 random names, hits and misses, and hits of
// 16-character names alone (goal: at most 100 ns a lookup); and the
// activation sweep over a 9 x 9 cell square holding 500 filed records, all
// in range and none allowed, so that the grid stays as it is.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level/tests/level_fixture.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "system/bench/system_bench_session.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;
using mips::addr;

namespace {

using Bytes = std::vector<std::uint8_t>;

const nlohmann::json& manifest() {
    static const nlohmann::json m = [] {
        std::ifstream in(std::string(AESK_LEVEL_FIXTURES) + "/level_manifest.json");
        return nlohmann::json::parse(in);
    }();
    return m;
}

Bytes from_hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

constexpr std::uint32_t name_slots = 0x80600000u;  // 64 bytes a name

// The names level loaded once in the front end's way, read from the fixture
// cartridge through the file system on a game thread of its own.
class NamesSession : public system_bench::SessionOn<level_test::LevelTest> {
public:
    static NamesSession& get() {
        return the_session<NamesSession>([] { return new NamesSession; }, [](NamesSession& s) {
            s.start_level_world();
            s.write_u8(game_frontend_active, 1);
            s.loaded = s.load_level("names");
        });
    }
    // The console's RDRAM as the load left it.
    const std::uint8_t* memory() const { return rdram; }
    std::uint32_t loaded = 0;
};

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        veskor::mark_game_side_thread();
        translated::testing::bind_main_segment();
        call(func_80002550, {0, 0, 0x80400000u, 0x80580000u});
    }
    void name(std::uint32_t at, const Bytes& n) {
        for (std::size_t i = 0; i < n.size(); ++i) mips::sb(rdram, addr(at + static_cast<std::uint32_t>(i)), n[i]);
        mips::sb(rdram, addr(at + static_cast<std::uint32_t>(n.size())), 0);
    }
    void single(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

// The names level as the session loaded it, made current; the chosen names
// placed one a slot. Returns their count.
std::uint32_t names_machine(Machine& m, const char* which, std::size_t only_length) {
    const NamesSession& s = NamesSession::get();
    std::memcpy(m.rdram, s.memory(), 0x800000);
    const std::uint32_t L = s.loaded;
    m.word(ObjectGrid::at(ObjectGrid::level), L);
    std::uint32_t n = 0;
    for (const auto& h : manifest()["names"][which]) {
        const Bytes b = from_hex(h.get<std::string>());
        if (only_length != 0 && b.size() != only_length) continue;
        m.name(name_slots + 64 * n++, b);
    }
    return n;
}

void BM_NamedLookup(benchmark::State& state, const char* which, std::size_t only_length) {
    Machine m;
    const std::uint32_t n = names_machine(m, which, only_length);
    std::uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(func_8003EED8, {name_slots + 64 * i}));
        if (++i == n) i = 0;
    }
    state.SetLabel("ns per lookup");
}
BENCHMARK_CAPTURE(BM_NamedLookup, hits, "stored", 0)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedLookup, misses, "misses", 0)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_NamedLookup, hits_of_16_characters, "stored", 16)->Unit(benchmark::kNanosecond);

void BM_SweepNineByNine500(benchmark::State& state) {
    Machine m;
    constexpr float cell = 128.0f;
    m.single(LevelData::file_cells_per_unit_x, 1.0f / cell);
    m.single(LevelData::file_cells_per_unit_z, 1.0f / cell);
    m.single(LevelData::sweep_cells_per_unit, 1.0f / cell);
    m.single(LevelData::sweep_radius, 4.5f);
    m.single(LevelData::range_scale, 1.0f / cell);
    m.single(LevelData::range_squared, 1.0e6f);
    m.word(ObjectGrid::at(ObjectGrid::columns), 16);
    m.word(ObjectGrid::at(ObjectGrid::rows), 16);
    m.single(ObjectGrid::at(ObjectGrid::min_x), 0.0f);
    m.single(ObjectGrid::at(ObjectGrid::min_z), 0.0f);
    const std::uint32_t cells = m.call(func_800020C0, {16 * 16 * 2, 0});
    for (std::uint32_t c = 0; c < 256; ++c) mips::sh(m.rdram, addr(cells + 2 * c), ObjectGrid::empty_cell);
    m.word(ObjectGrid::at(ObjectGrid::cells), cells);
    m.word(PendingObjects::list, 0);
    m.call(func_800392C0, {600});
    // 500 records over cells 3..11 of both axes: the square the sweep
    // around the centre (7.5, 7.5) covers.
    // None may be activated: each waits for byte variable 1, which stays clear.
    constexpr std::uint32_t records = 0x80600000u, record_size = 0x90;
    mips::sb(m.rdram, addr(MissionVariables::bytes), 0);
    for (std::uint32_t i = 0; i < 500; ++i) {
        const std::uint32_t R = records + record_size * i;
        mips::sh(m.rdram, addr(R + LevelRecord::kind), 30);
        m.word(R + LevelObjectRecord::byte_condition, 1);
        m.single(R + LevelObjectRecord::x, (3.0f + static_cast<float>((i * 7) % 81 % 9) + 0.5f) * cell);
        m.single(R + LevelObjectRecord::y, 0.0f);
        m.single(R + LevelObjectRecord::z, (3.0f + static_cast<float>((i * 7) % 81 / 9) + 0.5f) * cell);
        m.call(func_8003D9B0, {R, R + LevelRecord::position});
    }
    constexpr std::uint32_t centre = 0x805FF100u;
    m.single(centre, 7.5f * cell);
    m.single(centre + 8, 7.5f * cell);
    for (auto _ : state) m.call(func_8003E6F8, {centre});
    state.SetLabel("us per sweep of 500 records in 81 cells");
}
BENCHMARK(BM_SweepNineByNine500)->Unit(benchmark::kMicrosecond);

}  // namespace
