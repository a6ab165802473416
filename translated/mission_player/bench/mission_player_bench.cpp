// The frame's zone tests: ovl0_func_8009B9B0 for the player's 64-entry list
// and 100 objects' 11-entry lists over a level of 64 + 1100 zones, half of
// which each point crosses every frame (goal: the whole frame under 50 us);
// and one call each of ovl0_func_8009B84C and ovl0_func_8009AE20. At level
// load: ovl0_func_8009BB50 over 500 placed records with 100 zones of three
// names each (goal: under 1 ms), and ovl0_func_800A1148 over 200 named
// entries (ns per entry).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/level.h"

using namespace translated::records;

namespace {

// Each benchmark builds a machine, plants its input in the machine's memory at fixed addresses or
// in a level file, and then times calls into the mission routines. Both machine types name the
// binding struct as their first base, so the overlay is bound before TaskMachine is constructed
// and stays bound until after it is destroyed. Input is planted before the timed loop, except in
// the registration benchmark, which writes its level again with the clock paused.
struct MissionBound {
    translated::testing::CodeBinder binder;
    MissionBound() {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct MissionMachine : MissionBound, translated::testing::TaskMachine {
    MissionMachine() { translated::testing::plant_mission_angle_game_data(rdram); }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void u16(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
};

// The blocks must not run into each other: 1163 pointers of 4 bytes end at 0x8060222C, below the
// zones, and 1163 zones of 0x90 bytes end at 0x80638E30, below the motions.
constexpr std::uint32_t level_at = 0x80600000u, array_at = 0x80601000u, zones_at = 0x80610000u;
// Whole zone records apart: the crossings' actions read their outcomes, all
// of which name no variable here.
constexpr std::uint32_t zone_stride = 0x90;
static_assert(zone_stride >= TriggerZone::size);
constexpr std::uint32_t motions_at = 0x80700000u, lists_at = 0x80708000u;
// Excludes the end mark: 63 entries and the mark fill the 0x80 bytes between two lists exactly, so
// one more player zone would spill into the first object's list.
constexpr std::uint32_t player_zones = 63, objects = 100, object_zones = 11;

void BM_ZoneTestsOfAFrame(benchmark::State& state) {
    MissionMachine m;
    const std::uint32_t zones = player_zones + objects * object_zones;
    // The zone lists hold indexes, which lead to a zone through this level pointer and the level's
    // array of record addresses.
    m.word(ObjectGrid::at(ObjectGrid::level), level_at);
    m.word(level_at + LevelFile::placed_count, zones);
    m.word(level_at + LevelFile::placed_records, array_at);
    for (std::uint32_t i = 0; i < zones; ++i) {
        const std::uint32_t z = zones_at + zone_stride * i;
        m.word(array_at + 4 * i, z);
        m.u16(z + TriggerZone::kind, i % 3 == 0 ? 7 : 24 + i % 2);
        // Forty zones to a row, 50 units apart: zone 85 lies at x 250, z 100. With a radius of 40,
        // neighbouring zones overlap.
        m.f32(z + TriggerZone::x, static_cast<float>(i % 40) * 50.0f);
        m.f32(z + TriggerZone::y, 0.0f);
        m.f32(z + TriggerZone::z, static_cast<float>(i / 40) * 50.0f);
        m.f32(z + TriggerZone::radius, 40.0f);
    }
    // List 0 is the player's, then the objects'.
    std::uint32_t next_zone = 0;
    for (std::uint32_t o = 0; o <= objects; ++o) {
        const std::uint32_t n = o == 0 ? player_zones : object_zones;
        const std::uint32_t list = lists_at + 0x80 * o;
        // The index runs on across the lists, so each of the 1163 zones stands in exactly one. The
        // flag shares the halfword with the index, so the indexes must stay clear of its bit.
        for (std::uint32_t k = 0; k < n; ++k) m.u16(list + 2 * k, (next_zone++) | (k % 4 == 0 ? ZoneList::flat : 0));
        m.u16(list + 2 * n, ZoneList::end_mark);
        const std::uint32_t motion = motions_at + 0x40 * o;
        for (std::uint32_t w = 0; w < 12; ++w) m.f32(motion + 4 * w, 0.0f);
        // Offset 0x24 is word 9 of the twelve; the others stay zero, and all 101 motions are
        // alike.
        m.f32(motion + 0x24, 25.0f);
    }
    std::uint64_t entries = 0;
    float s = 1.0f;
    for (auto _ : state) {
        // Back and forth: many zones are entered one frame and left the next.
        s = -s;
        for (std::uint32_t o = 0; o <= objects; ++o) {
            m.ctx.r[mips::a1] = mips::sx32(std::bit_cast<std::uint32_t>(s));
            m.call(ovl0_func_8009B9B0, {motions_at + 0x40 * o, std::bit_cast<std::uint32_t>(s), lists_at + 0x80 * o});
        }
        // End marks count as entries here: 64 for the player and 100 times 12 for the objects,
        // 1264 a frame.
        entries += player_zones + 1 + objects * (object_zones + 1);
    }
    // Rate and invert together give seconds per entry, which the console prints with an SI suffix.
    // A frame of 50 us would show as about 39.6n.
    state.counters["ns_per_entry"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoneTestsOfAFrame);

void BM_RotationFromAngles(benchmark::State& state) {
    MissionMachine m;
    float a = 0.0f;
    for (auto _ : state) {
        // The angles change with each call, starting at 0.5, 29.5 and 0.125, so no single input is
        // timed over and over.
        a += 0.5f;
        m.call(ovl0_func_8009B84C, {0x80600000u, std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(30.0f - a),
                                    std::bit_cast<std::uint32_t>(a * 0.25f)});
    }
}
BENCHMARK(BM_RotationFromAngles);

void BM_AnglesFromMatrix(benchmark::State& state) {
    MissionMachine m;
    // Run once outside the loop, so that the timed call works on a block made from real angles and
    // its making is not measured.
    m.call(ovl0_func_8009B84C, {0x80600000u, std::bit_cast<std::uint32_t>(20.0f), std::bit_cast<std::uint32_t>(-35.0f),
                                std::bit_cast<std::uint32_t>(10.0f)});
    for (auto _ : state) m.call(ovl0_func_8009AE20, {0x80600000u, 0x80600100u, 0x80600110u});
}
BENCHMARK(BM_AnglesFromMatrix);

struct LevelMachine : MissionBound, translated::testing::TaskMachine {
    LevelMachine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::placement_game_data());
    }
    translated::testing::PlantedLevel plant(const translated::testing::LevelPlan& plan) {
        // Allocated by the first call only. Later calls write over the same block, so a later plan
        // must not need more room than the first.
        if (file == 0) file = call(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        return translated::testing::write_mission_level(rdram, file, plan);
    }
    std::uint32_t file = 0;
};

void BM_ZoneRegistration(benchmark::State& state) {
    using namespace translated::testing;
    LevelMachine m;
    LevelPlan plan;
    for (int i = 0; i < 50; ++i) plan.entries.push_back(named_object("object" + std::to_string(i)));
    for (std::uint16_t i = 0; i < 500; ++i) {
        // Every fifth record is a zone, 100 of the 500; the rest are objects with an empty name.
        if (i % 5 != 0) {
            plan.placed.push_back(named_object("", 20));
            continue;
        }
        // Two different entries for each zone, the second wrapping at 50: record 215 names
        // object43 and object0. Even records become trigger zones and odd ones generator zones, 50
        // of each.
        const std::string a = "object" + std::to_string(i / 5 % 50), b = "object" + std::to_string((i / 5 + 7) % 50);
        plan.placed.push_back(i % 2 == 0 ? trigger_zone(i, "xply|" + a + "|" + b)
                                         : generator_zone(i, "x" + a + "|ply|" + b, true, "-"));
    }
    for (auto _ : state) {
        // The names are cut where they lie: every load reads a fresh file.
        state.PauseTiming();
        const PlantedLevel level = m.plant(plan);
        state.ResumeTiming();
        // The count passed must match the 500 records in the plan.
        m.call(ovl0_func_8009BB50, {m.word(level.file + LevelFile::placed_records), 500});
    }
}
BENCHMARK(BM_ZoneRegistration)->Unit(benchmark::kMicrosecond);

void BM_NearestSpawnPoint(benchmark::State& state) {
    using namespace translated::testing;
    LevelMachine m;
    LevelPlan plan;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i % 20) * 40.0f, z = static_cast<float>(i / 20) * 40.0f;
        // Every fourth entry is a plain object, leaving 150 spawn points among the 200 entries.
        plan.entries.push_back(i % 4 == 3 ? named_object("object" + std::to_string(i), 20)
                                          : spawn_point("spawn" + std::to_string(i), x, -20.0f, z));
    }
    m.plant(plan);
    constexpr std::uint32_t position = 0x80640000u;
    // Off the grid points, so that one spawn point is clearly nearest: spawn88 at x 320, z 160,
    // about 17 units away in the plane.
    m.word(position, std::bit_cast<std::uint32_t>(333.0f));
    m.word(position + 4, 0);
    m.word(position + 8, std::bit_cast<std::uint32_t>(171.0f));
    std::uint64_t entries = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(ovl0_func_800A1148, {position}));
        // Counts the 50 plain objects too, so the result is the time per entry of the level, not
        // per spawn point.
        entries += 200;
    }
    state.counters["ns_per_entry"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NearestSpawnPoint);

}  // namespace
