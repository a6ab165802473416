// The display-list group's hot paths: commands through the inline writer,
// the release of a long chain, the slot assignment of batched vertices, the
// unsigned conversion rules against bare casts, and the common body of the
// graphics set-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/block_pool.h"
#include "display_list/display_list.h"
#include "display_list/display_list_writer.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "heap/heap.h"
#include "retrace/retrace.h"
#include "veskor/threads.h"

using namespace translated::records;
using mips::addr;

namespace {

constexpr std::uint32_t pool_first = 0x80200000u;

struct Machine : aesk_testing::RdramMachine {

    // n blocks threaded in address order onto the free list, the slots at parity 0.
    void thread_pool(std::uint32_t n) { translated::testing::thread_block_pool(rdram, &ctx, pool_first, n); }
};

// 31 commands fill a block, so every 31st write links to a new one; the
// frame release gives the chain back between runs.
void BM_InlineWriter(benchmark::State& state) {
    Machine m;
    m.thread_pool(2048);
    constexpr std::uint32_t commands = 31 * 1000;
    for (auto _ : state) {
        func_80008338(m.rdram, &m.ctx);
        mips::gpr wp = m.ctx.r[mips::v0];
        for (std::uint32_t i = 0; i < commands; ++i) {
            wp = translated::display_list::write_command(m.rdram, &m.ctx, "bench", wp, {0xE7000000u, i});
        }
        benchmark::DoNotOptimize(wp);
        func_800080D4(m.rdram, &m.ctx);
    }
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_InlineWriter)->Unit(benchmark::kMicrosecond);

// A 10,000-block chain in front of the free list.
void BM_ReleaseLongChain(benchmark::State& state) {
    Machine m;
    constexpr std::uint32_t blocks = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        m.thread_pool(blocks);
        m.word(free_blocks, 0);
        state.ResumeTiming();
        m.ctx.r[mips::a0] = addr(pool_first);
        func_80012B40(m.rdram, &m.ctx);
    }
}
BENCHMARK(BM_ReleaseLongChain)->Unit(benchmark::kMicrosecond);

// Triangles over 32-vertex batches, half of each triangle's vertices seen
// in the batch before.
void BM_SlotAssignment(benchmark::State& state) {
    Machine m;
    m.thread_pool(8192);
    mips::sh(m.rdram, addr(BatchState::vertex_load_counter), 1);
    func_80008338(m.rdram, &m.ctx);
    mips::gpr wp = m.ctx.r[mips::v0];
    m.word(BatchState::pending_vertex_load, mips::lo32(wp));
    wp += 8;
    func_80008418(m.rdram, &m.ctx);
    m.word(BatchState::vertex_data, mips::lo32(m.ctx.r[mips::v0]));
    constexpr std::uint32_t dest = 0x80170000u, slots = 0x80170010u, indices = 0x80170020u, frame = 0x80170100u;
    std::uint32_t v = 0;
    std::uint64_t assigned = 0;
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            // Steps of 1 and 2 reuse two and one of the previous triangle's
            // three vertices: half of them.
            mips::sh(m.rdram, addr(indices), v);
            mips::sh(m.rdram, addr(indices + 2), v + 1);
            mips::sh(m.rdram, addr(indices + 4), v + 2);
            v += (k & 1) ? 2 : 1;
            v &= 0xFFF;
            m.ctx.r[mips::a0] = wp;
            m.ctx.r[mips::a1] = addr(dest);
            m.ctx.r[mips::a2] = addr(slots);
            m.ctx.r[mips::a3] = 3;
            m.word(frame + 16, indices);
            m.word(frame + 20, 0);
            m.ctx.r[mips::sp] = addr(frame);
            func_80008AF4(m.rdram, &m.ctx);
            wp = m.ctx.r[mips::v0];
            assigned += 3;
        }
        state.PauseTiming();
        // Give the blocks back before the pool runs dry.
        if (++rounds % 512 == 0) {
            m.thread_pool(8192);
            func_80008338(m.rdram, &m.ctx);
            wp = m.ctx.r[mips::v0];
            m.word(BatchState::pending_vertex_load, mips::lo32(wp));
            wp += 8;
            func_80008418(m.rdram, &m.ctx);
            m.word(BatchState::vertex_data, mips::lo32(m.ctx.r[mips::v0]));
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(assigned));
}
BENCHMARK(BM_SlotAssignment)->Unit(benchmark::kNanosecond);

std::vector<float> conversion_inputs() {
    std::vector<float> v;
    for (std::uint32_t i = 0; i < 4096; ++i) v.push_back(static_cast<float>(i) * 1048573.0f);
    return v;
}

void BM_UnsignedTruncationRule(benchmark::State& state) {
    const std::vector<float> in = conversion_inputs();
    const float threshold = 2147483648.0f;
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (float f : in) sum += mips::trunc_u_s(f, threshold);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_UnsignedTruncationRule);

void BM_UnsignedTruncationCast(benchmark::State& state) {
    const std::vector<float> in = conversion_inputs();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (float f : in) sum += static_cast<std::uint32_t>(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_UnsignedTruncationCast);

void BM_UnsignedToFloatRule(benchmark::State& state) {
    const double correction = 4294967296.0;
    for (auto _ : state) {
        float sum = 0;
        for (std::uint32_t x = 0; x < 4096; ++x) sum += mips::cvt_s_u(x * 1048573u, correction);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_UnsignedToFloatRule);

void BM_UnsignedToFloatCast(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0;
        for (std::uint32_t x = 0; x < 4096; ++x) sum += static_cast<float>(x * 1048573u);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_UnsignedToFloatCast);

// The common body of the graphics set-up with 512 texture slots and 512
// image records, on a fresh heap each time: every table taken and cleared,
// slot 0 filled, texture memory set up and 2048 blocks threaded.
void BM_CommonSetUpBody512Slots(benchmark::State& state) {
    Machine m;
    veskor::mark_game_side_thread();
    constexpr std::uint32_t areas = 0x80610000u;
    m.word(areas, 0x80630000u);
    m.word(areas + 4, 0x80640000u);
    for (auto _ : state) {
        state.PauseTiming();
        m.call(func_80002550, {0, 0, 0x80400000u, 0x80480000u});
        state.ResumeTiming();
        const std::uint32_t done =
            m.call(func_80011DB8, {320, 240, 8, 6},
                   {16, 0x80650000u, 0x80660000u, pool_first, 2048 * DisplayListBlock::size, areas, 0x80620000u,
                    0x8000, 0x80670000u, 0x1000, 0, 2, 512, 512});
        if (done != 1) {
            state.SkipWithError("the set-up answered 0");
            break;
        }
    }
}
BENCHMARK(BM_CommonSetUpBody512Slots)->Unit(benchmark::kMicrosecond);

}  // namespace
