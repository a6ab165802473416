// Costs of the audio driver's hot paths: one lock and unlock of the audio
// lock; a binary search over 1024 entries through a comparator found by
// address; and the frame function per 192-sample block rendered with no
// voice sounding (the engine callbacks as empty stand-ins; the music and
// sound layers are the real ones, with nothing to play).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "audio_driver/audio_driver.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

// Times three driver paths with Google Benchmark, each on a machine of its own whose RDRAM and
// registers are filled by hand before the translated routine is called. Set-up stays outside the
// timed loops, apart from the arguments and driver fields that every call needs afresh. The
// addresses here are fixed places in RDRAM for the search table, the ring's buffers, the record
// arrays and the callbacks.
constexpr std::uint32_t table = 0x80200000u, comparator = 0x80700000u, nothing = 0x80700100u;
constexpr std::uint32_t ring = 0x80400000u, arrays = 0x80500000u;

// The key arrives as a value and the element as an address; both are compared unsigned.
void compare_words(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t key = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t element = mips::load_u32(rdram, ctx->r[mips::a1]);
    ctx->r[mips::v0] = key < element ? -1 : key > element ? 1 : 0;
}
void does_nothing(std::uint8_t*, RegisterContext*) {}

void audio_lock_and_unlock(benchmark::State& state) {
    aesk_testing::RdramMachine m;
    veskor::mark_game_side_thread();
    func_80081458(m.rdram, &m.ctx);
    for (auto _ : state) {
        func_80081380(m.rdram, &m.ctx);
        func_800813C8(m.rdram, &m.ctx);
    }
}
BENCHMARK(audio_lock_and_unlock);

void audio_search_1024(benchmark::State& state) {
    aesk_testing::RdramMachine m;
    vantor::bind_function_address(comparator, compare_words);
    // Entries are 8 bytes apart with ascending multiples of 3 as keys, the order a binary search
    // relies on. The keys looked up are multiples of 3 below 3072, so each one is present.
    for (std::uint32_t i = 0; i < 1024; ++i) m.word(table + 8 * i, 3 * i);
    std::uint32_t key = 0, found = 0;
    for (auto _ : state) {
        m.ctx.r[mips::a0] = 3 * (key++ % 1024);
        m.ctx.r[mips::a1] = mips::addr(table);
        m.ctx.r[mips::a2] = 1024;
        m.ctx.r[mips::a3] = 8;
        // The comparator is the fifth argument, so it goes through memory after a0 to a3.
        m.word(0x807FF010u, comparator);
        func_80086FBC(m.rdram, &m.ctx);
        found += m.ctx.r[mips::v0] != 0;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(audio_search_1024)->Unit(benchmark::kMicrosecond);

void audio_frame_per_block(benchmark::State& state) {
    constexpr std::uint32_t blocks = 8;
    aesk_testing::RdramMachine m;
    veskor::mark_game_side_thread();
    func_80081458(m.rdram, &m.ctx);
    vantor::bind_function_address(nothing, does_nothing);
    for (std::uint32_t k = 0; k < 8; ++k) m.word(AudioDriver::callbacks + 4 * k, nothing);
    mips::sh(m.rdram, mips::addr(AudioDriver::ring_count), 16);
    mips::sh(m.rdram, mips::addr(AudioDriver::records_per_frame), blocks);
    m.word(AudioDriver::record_arrays, arrays);
    m.word(AudioDriver::record_arrays + 4, arrays + 0x10000);
    m.word(AudioDriver::blocks_per_tick, 2);
    m.word(AudioDriver::tick_countdown, 2);
    mips::sb(m.rdram, mips::addr(AudioDriver::initialised), 1);
    // A buffer is 768 bytes, four for each of a block's 192 samples.
    for (std::uint32_t k = 0; k < 16; ++k) m.word(AudioDriver::ring + 4 * k, ring + 768 * k);
    for (auto _ : state) {
        // Both indices are put back before each call, so that every iteration starts from the same
        // ring position.
        mips::sh(m.rdram, mips::addr(AudioDriver::next_buffer), 0);
        mips::sb(m.rdram, mips::addr(AudioDriver::queued_index), blocks + 1);
        func_80080604(m.rdram, &m.ctx);
    }
    state.SetItemsProcessed(state.iterations() * blocks);
    // Inverting the rate gives seconds per block, not per call, as a call counts for eight.
    state.counters["time_per_block"] =
        benchmark::Counter(static_cast<double>(state.iterations() * blocks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(audio_frame_per_block)->Unit(benchmark::kMicrosecond);

}  // namespace

