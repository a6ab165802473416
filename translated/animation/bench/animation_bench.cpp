// A frame of keyframe animation: 32 slots of 40 parts, two enabled
// animations each (eight keys per track, every channel keyed), each slot
// sought with func_8007AA48 and evaluated with func_8007AEA8 (goal: the
// whole frame under 1 ms; the counter is ns per track sought and evaluated).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/anim_set_writer.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/task_machine.h"
#include "animation/animation.h"

using namespace translated::records;
namespace tt = translated::testing;

namespace {

// Plants one generated set in the machine's memory, builds all the slots on it and times seeking
// and evaluating them through the machine's calls. The setup follows the order the routines need:
// table reset, relocation, creation, enabling, duration. Only the loop over the benchmark state is
// timed, and its slots share the set while each has its own matrices.
constexpr std::uint32_t slots = 32, parts = 40, animations = 2, keys = 8;
constexpr std::uint32_t set_at = 0x80600000u, matrices_at = 0x80680000u;

// The table goes in before the task system binds its handler.
struct Bound {
    tt::CodeBinder binder;
    Bound() { binder.install(); }
};

// Bases are constructed in the order listed, so Bound installs the table before TaskMachine's
// constructor runs. Swapping them would break that order.
struct AnimationMachine : Bound, tt::TaskMachine {
    AnimationMachine() {
        tt::plant_mission_angle_game_data(rdram);
        tt::plant(rdram, tt::animation_game_data());
    }
};

tt::SetKeys frame_set() {
    tt::SetKeys set;
    for (std::uint32_t k = 0; k < animations; ++k) {
        tt::AnimationKeys a;
        for (std::uint32_t j = 0; j < parts; ++j) {
            tt::TrackKeys t = tt::plain_track(keys, 0xF);
            for (std::uint32_t i = 0; i < keys; ++i) {
                // The largest value is 7 * 900 + 39 * 40 + 1 = 7861, which fits in 16 bits. It
                // varies by key, track and animation so that neighbouring keys differ.
                const auto s = static_cast<std::int16_t>(i * 900 + j * 40 + k);
                t.times[i] = static_cast<std::int16_t>(8 * i);
                t.rotations[i] = {static_cast<std::int16_t>(s % 4000), static_cast<std::int16_t>(2000 - s % 3000), 0, 15000};
                t.scales[i] = {16384, static_cast<std::int16_t>(16000 + s % 700), 16384};
            }
            a.tracks.push_back(t);
        }
        set.animations.push_back(a);
    }
    return set;
}

void BM_SeekAndEvaluateAFrame(benchmark::State& state) {
    AnimationMachine m;
    const std::vector<std::uint8_t> bytes = tt::SetFile(frame_set()).bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) mips::sb(m.rdram, mips::addr(set_at + static_cast<std::uint32_t>(i)), bytes[i]);
    m.call(func_8007A2B0, {});
    m.call(func_8007A610, {set_at});
    std::uint32_t handles[slots];
    for (std::uint32_t s = 0; s < slots; ++s) {
        // Each slot takes 52 bytes per part, a 4-byte pointer and a 48-byte matrix: 2080 bytes for
        // 40 parts, with the 160 bytes of pointers first.
        const std::uint32_t array = matrices_at + s * parts * 52;
        for (std::uint32_t j = 0; j < parts; ++j) m.word(array + 4 * j, array + 4 * parts + 48 * j);
        handles[s] = m.call(func_8007A310, {array, set_at, parts});
        for (std::uint32_t k = 0; k < animations; ++k) m.call(func_8007A858, {handles[s], k});
        m.call(func_8007AC98, {handles[s], std::bit_cast<std::uint32_t>(3.0f)});
    }
    float t = 0.0f;
    std::uint64_t tracks = 0;
    for (auto _ : state) {
        // Starts over once t has passed 3.0, so the seeks sweep the whole duration set above and
        // go slightly beyond it.
        t = t > 3.0f ? 0.0f : t + 0.05f;
        for (std::uint32_t h : handles) {
            m.call(func_8007AA48, {h, std::bit_cast<std::uint32_t>(t)});
            m.call(func_8007AEA8, {h});
        }
        // Adds 32 * 2 * 40 = 2560 tracks per frame.
        tracks += slots * animations * parts;
    }
    // Reads the first matrix word of the first slot, just behind its 40 pointers, so the
    // evaluation's result counts as used.
    benchmark::DoNotOptimize(m.word(matrices_at + 4 * parts));
    // Rate and invert together give elapsed time divided by tracks, that is, time per track.
    state.counters["ns_per_track"] =
        benchmark::Counter(static_cast<double>(tracks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeekAndEvaluateAFrame);

}  // namespace
