// Cost of the time line's evaluation in a frame: one track evaluated near
// the end of a 500-key track (the key search is linear and kept so), the
// 63 actors' 11 tracks each of a full cutscene frame (goal: below 1 ms),
// and the interpreter over 200 events due in one frame whose types call no
// service (goal: below 50 us).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "cutscene/cutscene.h"
#include "records/cutscene.h"
#include "records/heap_block.h"

namespace {

using namespace translated::records;
using D = CutsceneData;
using T = CutsceneTrackData;

constexpr std::uint32_t data = 0x80300000, out = 0x80200000;
constexpr std::uint32_t keys = 500, actors = 63, actor_tracks = 11;

struct Machine : aesk_testing::RdramMachine {
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    Machine() {
        word(data - HeapBlock::header_size + HeapBlock::size, D::key_at(keys));
        word(CutsceneAddresses::loaded_data, data);
        word(data + D::frame_count, 3000);
        word(T::unsigned_correction, 0x41F00000);
        word(T::unsigned_correction + 4, 0);
        real(T::bound, 1.0e6f);
        real(T::least_spacing, 1.0e-4f);
        const float c[6] = {-0.5f, 0.5f, -2.5f, 1.5f, -1.5f, 1.0f};
        for (std::uint32_t i = 0; i < 6; ++i) real(T::coefficients + 4 * i, c[i]);
        // A zig-zag: one key a progress unit, the last far beyond.
        for (std::uint32_t k = 0; k < keys; ++k) {
            real(data + D::key_at(k) + CutsceneKey::value, static_cast<float>(k % 7));
            real(data + D::key_at(k) + CutsceneKey::slope, (k & 1) != 0 ? 1.0f : -1.0f);
            real(data + D::key_at(k) + CutsceneKey::start, k + 1 == keys ? 1.0e9f : static_cast<float>(k));
        }
    }
    std::uint32_t evaluate(float t) {
        return call(ovl2_func_800978D4, {data + D::keys, out, std::bit_cast<std::uint32_t>(t), std::bit_cast<std::uint32_t>(6.0f)}, {1});
    }
};

void BM_TrackNearItsEnd(benchmark::State& state) {
    Machine m;
    std::uint32_t sink = 0;
    for (auto _ : state) {
        m.evaluate(497.3f);
        sink += m.word(out);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TrackNearItsEnd)->Unit(benchmark::kMicrosecond);

void BM_ActorTracksOfAFrame(benchmark::State& state) {
    Machine m;
    std::uint32_t sink = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < actors * actor_tracks; ++i) m.evaluate(497.3f - 0.001f * i);
        sink += m.word(out);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ActorTracksOfAFrame)->Unit(benchmark::kMillisecond);

void BM_TwoHundredEventsDue(benchmark::State& state) {
    Machine m;
    constexpr std::uint32_t quiet_types[] = {CutsceneEvent::sequence_bank, CutsceneEvent::name_by_variant,
                                             CutsceneEvent::linear_position, CutsceneEvent::model_name_switch,
                                             CutsceneEvent::fourth_pass, 30};
    for (std::uint32_t i = 0; i < CutsceneEventData::most_events; ++i) {
        const std::uint32_t at = data + D::event_at(i);
        m.word(at + CutsceneEvent::type, quiet_types[i % 6]);
        m.word(at + CutsceneEvent::frame, i / 10);
        m.word(at + CutsceneEvent::a, i);
    }
    mips::sh(m.rdram, mips::addr(data + D::event_count), CutsceneEventData::most_events);
    std::uint32_t sink = 0;
    for (auto _ : state) {
        mips::sh(m.rdram, mips::addr(CutsceneAddresses::event_index), 0);
        sink += m.call(ovl2_func_80099980, {data, 100, 1, 0}, {0});
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TwoHundredEventsDue)->Unit(benchmark::kMicrosecond);

}  // namespace
