// The audio driver's frame function and the translated microcode together,
// per game frame at 32 kHz: each call renders the three 192-sample blocks a
// 60 Hz frame brings and hands the previous call's records to the
// microcode, which runs at once. No voice sounds yet, so this is the floor
// the voices' synthesis adds to; the share of one core is the time spent
// over the audio's own duration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "aesk_testing/bench/rdram_machine.h"
#include "audio_driver/audio_driver.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "rsp/aspKv.h"
#include "vantor/rsp.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t quiet = 0x80700100u, submit = 0x80700200u;
constexpr std::uint32_t ring = 0x80400000u, arrays = 0x80500000u, state_block = 0x80600000u;
constexpr std::uint32_t blocks_per_frame = 3;
constexpr double game_rate = 32000.0;

void does_nothing(std::uint8_t*, RegisterContext*) {}
std::uint64_t records_run = 0;

// Slot 0 as the SP Task Thread would serve it, on this thread.
void run_task_now(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t task = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t data = mips::load_u32(rdram, mips::addr(task + 0x30));
    const std::uint32_t count = mips::load_u32(rdram, mips::addr(task + 0x34));
    std::memcpy(vantor::rsp_dmem() + 0xFF0, &data, 4);
    std::memcpy(vantor::rsp_dmem() + 0xFF4, &count, 4);
    records_run += count;
    benchmark::DoNotOptimize(tollan64::rsp::aspKv(rdram, 0));
}

void audio_frame_with_microcode(benchmark::State& state) {
    aesk_testing::RdramMachine m;
    veskor::mark_game_side_thread();
    func_80081458(m.rdram, &m.ctx);
    vantor::bind_function_address(quiet, does_nothing);
    vantor::bind_function_address(submit, run_task_now);
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k)
        m.word(AudioDriver::callbacks + AudioCallbackTable::slot(k), k == AudioCallbackTable::submit_task ? submit : quiet);
    mips::sh(m.rdram, mips::addr(AudioDriver::ring_count), 16);
    mips::sh(m.rdram, mips::addr(AudioDriver::records_per_frame), blocks_per_frame + 1);
    m.word(AudioDriver::record_arrays, arrays);
    m.word(AudioDriver::record_arrays + 4, arrays + 0x10000);
    m.word(AudioDriver::state_block, state_block);
    m.word(AudioDriver::blocks_per_tick, 2);
    m.word(AudioDriver::tick_countdown, 2);
    mips::sb(m.rdram, mips::addr(AudioDriver::initialised), 1);
    for (std::uint32_t k = 0; k < 16; ++k) m.word(AudioDriver::ring + 4 * k, ring + 768 * k);
    std::uint32_t played = 0;
    records_run = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The interface has played three more buffers since the last call.
        mips::sh(m.rdram, mips::addr(AudioDriver::next_buffer), played);
        played = (played + blocks_per_frame) % 15;
        mips::sb(m.rdram, mips::addr(AudioDriver::queued_index), played + 1);
        func_80080604(m.rdram, &m.ctx);
    }
    const double per_frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                             static_cast<double>(state.iterations() == 0 ? 1 : state.iterations());
    // About three records a frame reach the microcode (the ring's wrap
    // sometimes brings a fourth); the share counts the blocks made.
    state.counters["records_per_frame"] =
        static_cast<double>(records_run) / static_cast<double>(state.iterations() == 0 ? 1 : state.iterations());
    const double blocks = state.counters["records_per_frame"];
    state.counters["percent_of_core"] = 100.0 * per_frame / ((blocks > 0 ? blocks : blocks_per_frame) * 192 / game_rate);
}
BENCHMARK(audio_frame_with_microcode)->Unit(benchmark::kMicrosecond);

}  // namespace
