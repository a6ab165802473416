// Cost of the translated audio microcode and of the vector unit it runs on.
// aspKv_task: one task of 8 records of 32 rendered entries, and its share
// of the audio it produces (each record 192 stereo frames at 32 kHz).
// vector_*: one vector operation on host vector instructions and one lane
// at a time, over all sixteen element fields.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "records/audio.h"
#include "rsp/aspKv.h"
#include "rsp/vector_unit.h"
#include "halden/rdram.h"
#include "vantor/rsp.h"
#include "halden/translated.h"

namespace {

using namespace tollan64::rsp;
using Entry = translated::records::AudioVoiceEntry;

constexpr std::uint32_t records = 0x80200000;
constexpr std::uint32_t slots = 0x80300000;
constexpr std::uint32_t output = 0x80310000;
constexpr std::uint32_t pieces = 0x80320000;
constexpr std::uint32_t record_count = 8, entries = 32, record_size = 2576;
constexpr double game_rate = 32000.0;

void put(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::store_u32(rdram, mips::addr(address), value);
}

void aspKv_task(benchmark::State& state) {
    std::uint8_t* rdram = vantor::reserve_rdram();
    if (!rdram) {
        state.SkipWithError("RDRAM reservation failed");
        return;
    }
    for (std::uint32_t k = 0; k < 0x10000; k += 4) put(rdram, pieces + k, 0x12345678u * (k + 1));
    for (std::uint32_t r = 0; r < record_count; ++r) {
        const std::uint32_t record = records + record_size * r;
        put(rdram, record, entries << 16);
        put(rdram, record + 8, slots + 0x1000 * r);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint32_t at = record + 16 + 80 * i;
            // Left and right at full gain, ramping the sends; pitch 1.
            put(rdram, at + Entry::gains, 0x7FFF0000);
            put(rdram, at + Entry::gains + 4, 0x7FFF0000);
            put(rdram, at + Entry::gain_increments + 8, 0x100);
            put(rdram, at + Entry::gain_increments + 12, 0x100);
            put(rdram, at + Entry::fraction, 0x1000);  // fraction 0, pitch 0x1000 in the low half
            put(rdram, at + Entry::first_piece, pieces + 0x100 * i);
            put(rdram, at + Entry::first_length, 400u << 16);
            put(rdram, at + Entry::sample_count, 194u << 16);
            put(rdram, at + Entry::output_buffer, i == entries - 1 ? output + 0x400 * r : 0);
            put(rdram, at + Entry::window_span, Entry::whole_window << 16);
        }
    }
    std::uint32_t exits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memset(vantor::rsp_dmem(), 0, vantor::dmem_size);
        const std::uint32_t data = records, count = record_count;
        std::memcpy(vantor::rsp_dmem() + 0xFF0, &data, 4);
        std::memcpy(vantor::rsp_dmem() + 0xFF4, &count, 4);
        exits += aspKv(rdram, 0);
    }
    benchmark::DoNotOptimize(exits);
    // Seconds of work per second of audio, in percent of one core.
    const double audio_seconds = record_count * 192 / game_rate;
    const double task_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations() == 0 ? 1 : state.iterations());
    state.counters["percent_of_core"] = 100.0 * task_seconds / audio_seconds;
    vantor::release_rdram(rdram);
}
BENCHMARK(aspKv_task)->Unit(benchmark::kMicrosecond);

template <VectorOp* Op>
void vector_op(benchmark::State& state) {
    VectorState st{};
    for (unsigned r = 0; r < 32; ++r)
        for (unsigned i = 0; i < 8; ++i) st.vr[r].set_element(i, static_cast<std::uint16_t>(0x9E37u * (r * 8 + i + 1)));
    unsigned e = 0;
    for (auto _ : state) {
        Op(st, 1, 2, 3, e);
        e = (e + 1) & 15;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(st);
}
BENCHMARK(vector_op<vu::vmulf>)->Name("vector_vmulf_sse");
BENCHMARK(vector_op<vu_scalar::vmulf>)->Name("vector_vmulf_scalar");
BENCHMARK(vector_op<vu::vmadh>)->Name("vector_vmadh_sse");
BENCHMARK(vector_op<vu_scalar::vmadh>)->Name("vector_vmadh_scalar");
BENCHMARK(vector_op<vu::vaddc>)->Name("vector_vaddc_sse");
BENCHMARK(vector_op<vu_scalar::vaddc>)->Name("vector_vaddc_scalar");
BENCHMARK(vector_op<vu::vlt>)->Name("vector_vlt_sse");
BENCHMARK(vector_op<vu_scalar::vlt>)->Name("vector_vlt_scalar");

}  // namespace
