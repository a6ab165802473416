// Frames a second of the stored bitstream's decoder with its three native
// steps: 16 kHz speech needs 100 a second in real time. The input ring
// holds random fields, which are valid parameters of some frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "aesk_testing/bench/rdram_machine.h"
#include "speech/speech.h"
#include "halden/translated.h"

using translated::records::GsmDecoderState;
using translated::records::SpeechStream;

namespace {

constexpr std::uint32_t stream = 0x80400000u, output = 0x80410000u;

void BM_DecodeStoredFrame(benchmark::State& state) {
    aesk_testing::RdramMachine m;
    std::mt19937 random(7);
    for (std::uint32_t i = 0; i < SpeechStream::input_ring_size; i += 4) m.word(stream + SpeechStream::input_ring + i, random());
    mips::sh(m.rdram, mips::addr(stream + GsmDecoderState::last_lag), GsmDecoderState::initial_lag);
    m.word(stream + SpeechStream::read_bit, 96);
    for (auto _ : state) {
        // One long speech run: every call decodes a frame.
        mips::sh(m.rdram, mips::addr(stream + GsmDecoderState::speech_run_left), 128);
        m.ctx.r[mips::a0] = mips::addr(stream);
        m.ctx.r[mips::a1] = mips::addr(output);
        func_80090850(m.rdram, &m.ctx);
        benchmark::DoNotOptimize(m.rdram[0]);
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeStoredFrame);

}  // namespace
