// The frame function per 192-sample block with 32 looping voices, half of
// them with their data on the cartridge (through the sample caches): time
// per block against the block's real-time length, the block cache's hit
// rate and the DMA bytes a frame; then the same with each frame's task run
// through the translated microcode, as a share of one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "rsp/aspKv.h"
#include "vantor/os_routines.h"
#include "vantor/rsp.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t rate = 32000, voices = 32, blocks_per_call = 2, ring_buffers = 16;
constexpr std::uint32_t code = 0x80700000u, rate_word = 0x807E0000u, ring = 0x807C0000u;
constexpr std::uint32_t heap = 0x80400000u, samples = 0x80300000u, descriptor = 0x802F0000u;
// The cached voices' samples together fill most of the block cache of the
// start-up mode used (8 blocks a voice).
constexpr std::uint32_t sample_length = 16000, cached_length = 8000;
constexpr std::uint32_t cart_base = 0xB0100000u, cart_stride = 0x8000;

std::uint32_t heap_next = heap;
bool run_microcode = false;
std::uint64_t requests = 0, request_bytes = 0;
std::vector<std::int16_t> cartridge;  // the cached voices' data, in the cartridge's order

void allocate(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[mips::v0] = mips::addr(heap_next);
    heap_next += (mips::lo32(ctx->r[mips::a0]) + 127) / 128 * 128;
}
void nothing(std::uint8_t*, RegisterContext*) {}
void submit(std::uint8_t* rdram, RegisterContext* ctx) {
    if (!run_microcode) return;
    const std::uint32_t task = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t data = mips::load_u32(rdram, mips::addr(task + 0x30));
    const std::uint32_t count = mips::load_u32(rdram, mips::addr(task + 0x34));
    std::uint8_t* dmem = vantor::rsp_dmem();
    std::memcpy(dmem + 0xFF0, &data, 4);
    std::memcpy(dmem + 0xFF4, &count, 4);
    tollan64::rsp::aspKv(rdram, 0);
}
// The DMA list done at once from the host copy, then its one message.
void dma_list(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t list = mips::lo32(ctx->r[mips::a0]), count = mips::lo32(ctx->r[mips::a1]);
    const mips::gpr queue = ctx->r[mips::a2];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t bytes = mips::load_u32(rdram, mips::addr(list + 12 * i));
        const std::uint32_t from = mips::load_u32(rdram, mips::addr(list + 12 * i + 4)) - cart_base;
        const std::uint32_t to = mips::load_u32(rdram, mips::addr(list + 12 * i + 8));
        for (std::uint32_t k = 0; k + 1 < bytes; k += 2) {
            const std::uint32_t at = (from + k) / 2;
            mips::sh(rdram, mips::addr(to + k), static_cast<std::uint16_t>(at < cartridge.size() ? cartridge[at] : 0));
        }
        ++requests;
        request_bytes += bytes;
    }
    ctx->r[mips::a0] = queue;
    ctx->r[mips::a1] = 0;
    ctx->r[mips::a2] = 0;
    osSendMesg_vantor(rdram, ctx);
}

void call(aesk_testing::RdramMachine& m, GeneratedFunction* fn, std::initializer_list<mips::gpr> args) {
    int k = 0;
    for (const mips::gpr a : args) m.ctx.r[mips::a0 + k++] = a;
    fn(m.rdram, &m.ctx);
}

void start_driver(aesk_testing::RdramMachine& m) {
    heap_next = heap;
    veskor::mark_game_side_thread();
    audio_synth_test::plant(m.rdram);
    translated::testing::plant_audio_sizing(m.rdram);
    GeneratedFunction* const slots[8] = {submit, nothing, nothing, nothing, dma_list,
                                         translated::audio_driver::map_address, allocate, nothing};
    for (std::uint32_t k = 0; k < 8; ++k) {
        vantor::bind_function_address(code + 0x100 * k, slots[k]);
        m.word(AudioDriver::callbacks + 4 * k, code + 0x100 * k);
    }
    m.word(AudioDriver::voice_output_rate, rate);
    m.word(AudioDriver::output_rate, rate);
    m.word(rate_word, rate);
    call(m, func_80081458, {});
    call(m, func_80080AE4, {mips::addr(rate_word), voices, 0, 1});
    mips::sh(m.rdram, mips::addr(AudioDriver::ring_count), ring_buffers);
    for (std::uint32_t k = 0; k < ring_buffers; ++k) m.word(AudioDriver::ring + 4 * k, ring + 768 * k);
    mips::sb(m.rdram, mips::addr(AudioDriver::queued_index), 1);
    call(m, func_80080604, {});
    // A sawtooth in RDRAM, and one for each cached voice on the cartridge,
    // more of them than the block cache holds; each voice loops its own at a
    // pitch and from a start of its own.
    cartridge.assign(cart_stride / 2 * voices / 2, 0);
    for (std::uint32_t k = 0; k < cartridge.size(); ++k)
        cartridge[k] = static_cast<std::int16_t>(static_cast<std::int32_t>((k * 97) % 20000) - 10000);
    for (std::uint32_t k = 0; k < sample_length; ++k)
        mips::sh(m.rdram, mips::addr(samples + 2 * k), static_cast<std::uint16_t>(cartridge[k]));
    for (std::uint32_t i = 0; i < voices; ++i) {
        m.word(descriptor + SampleDescriptor::base, i % 2 == 0 ? samples : cart_base + cart_stride * (i / 2));
        m.word(descriptor + SampleDescriptor::start, 500 * i);
        const std::uint32_t length = i % 2 == 0 ? sample_length : cached_length;
        m.word(descriptor + SampleDescriptor::length, length);
        m.word(descriptor + SampleDescriptor::loop_start, 0);
        m.word(descriptor + SampleDescriptor::loop_length, length);
        mips::sb(m.rdram, mips::addr(descriptor + SampleDescriptor::format), 0);
        call(m, func_800811F4, {i, mips::addr(descriptor), 1});
        call(m, func_800816C4, {i, 0x800 + 0xC0 * i});
        m.word(m.ctx.r[mips::sp] + 16, 0x200000);
        call(m, func_80081724, {i, 0x400000, 0x100000 * (i % 8), 0});
        call(m, func_80081640, {i});
    }
}

void frame(aesk_testing::RdramMachine& m) {
    const std::uint32_t p = mips::lhu(m.rdram, mips::addr(AudioDriver::next_buffer));
    mips::sb(m.rdram, mips::addr(AudioDriver::queued_index), (p + blocks_per_call + 1) % ring_buffers);
    func_80080604(m.rdram, &m.ctx);
}

// `seconds`: the timed loop's wall time.
void report(benchmark::State& state, std::uint64_t frames, double seconds) {
    const double blocks = static_cast<double>(state.iterations() * blocks_per_call);
    state.SetItemsProcessed(static_cast<std::int64_t>(blocks));
    // A time per block, printed with its unit (us, ms).
    state.counters["block_time"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The share of the block's own length (192 samples at the rate) that
    // making it takes: a plain fraction, 0.02 for 2 %.
    state.counters["core_share"] = blocks > 0 ? seconds / (blocks * 192.0 / rate) : 0.0;
    // Each cached voice looks its data up once a block, and a lookup that
    // misses asks for one request (two when it runs over two blocks): the
    // share of lookups that needed none, at least.
    const double lookups = blocks * voices / 2;
    state.counters["block_hit_rate"] = lookups > 0 ? 1.0 - static_cast<double>(requests) / lookups : 0.0;
    state.counters["dma_bytes_per_frame"] = frames > 0 ? static_cast<double>(request_bytes) / frames : 0.0;
}

// Argument 1: each frame's task runs through the translated microcode too.
void audio_synth_frame_per_block(benchmark::State& state) {
    aesk_testing::RdramMachine m;
    run_microcode = state.range(0) != 0;
    start_driver(m);
    requests = request_bytes = 0;
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame(m);
        ++frames;
    }
    report(state, frames, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(audio_synth_frame_per_block)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
