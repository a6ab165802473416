// sprintf_vantor against the host snprintf on one mixed line, and the SDK
// copies against the host memmove of the same 64 KiB in the same run.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/translated/sdk_format_image.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "aesk_testing/bench/same_run.h"
#include "halden/rdram.h"
#include "halden/translated.h"

using namespace translated::records;

namespace {

using mips::addr;
using namespace translated::sdk;

// Guest addresses, spaced so the areas do not meet: the format has 0x100 bytes before the name,
// and the line written at buffer has 0x10000 before the format.
constexpr std::uint32_t stack_top = 0x807FF000u;
constexpr std::uint32_t buffer = 0x80300000u;
constexpr std::uint32_t format_text = 0x80310000u;
constexpr std::uint32_t name_text = 0x80310100u;
constexpr std::uint32_t copy_size = 64 * 1024;

// Owns one RDRAM area from construction to destruction. The benchmarks build it before timing
// starts, so setting up memory is not measured.
struct Machine {
    std::uint8_t* rdram = vantor::reserve_rdram();
    RegisterContext ctx{};

    Machine() {
        vantor::init_context(&ctx);
        sdk_test::load_main_segment();
        sdk_test::plant_format_image(rdram);
    }
    ~Machine() { vantor::release_rdram(rdram); }
};

const char* const line_format = "%s/%03d: x=%8.3f flags=%#x %-6d|%c %e";

void BM_SprintfVantor(benchmark::State& state) {
    Machine m;
    translated::testing::plant_name(m.rdram, format_text, line_format);
    translated::testing::plant_name(m.rdram, name_text, "level");
    const double x = -12.625, e = 6.02214076e23;
    for (auto _ : state) {
        // Arguments after the format from the caller's sp+8, doubles 8-aligned.
        const std::uint32_t words[] = {name_text, 7, static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32),
                                       static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x)), 0xBEEF, 42, 'q', 0,
                                       static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(e) >> 32),
                                       static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(e))};
        m.ctx.r[mips::sp] = addr(stack_top);
        m.ctx.r[mips::a0] = addr(buffer);
        m.ctx.r[mips::a1] = addr(format_text);
        m.ctx.r[mips::a2] = mips::sx32(words[0]);
        m.ctx.r[mips::a3] = mips::sx32(words[1]);
        // The first two words travel in a2 and a3 alone; the rest go to sp+16 and up. x is
        // 0xC029400000000000, so 0xC0294000 lands at sp+16 and 0 at sp+20, high word first as
        // big-endian MIPS expects. The 0 after 'q' fills sp+36 and puts e at sp+40, a multiple of
        // 8.
        for (std::uint32_t i = 2; i < 10; ++i) mips::store_u32(m.rdram, addr(stack_top + 8 + 4 * i), words[i]);
        sprintf_vantor(m.rdram, &m.ctx);
        benchmark::DoNotOptimize(m.ctx.r[mips::v0]);
    }
}
BENCHMARK(BM_SprintfVantor);

void BM_HostSnprintf(benchmark::State& state) {
    char out[256];
    double x = -12.625, e = 6.02214076e23;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, line_format, "level", 7, x, 0xBEEF, 42, 'q', e));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostSnprintf);

// 64 KiB between two RDRAM areas, beside the host memmove of the same bytes
// at the same host addresses. `offset` is where both ends start within a word;
// `skew` moves the source alone, off the shared offset.
void compare_copy(benchmark::State& state, GeneratedFunction* fn, bool source_first, std::uint32_t offset,
                  std::uint32_t skew = 0) {
    Machine m;
    // The areas start 0x20000 apart, twice copy_size, so offsets of up to 3 bytes cannot make
    // source and destination overlap.
    const std::uint32_t src = 0x80400000u + offset + skew, dst = 0x80420000u + offset;
    // 64 copies of 65536 bytes make 4194304 bytes, the figure passed on as the work done.
    constexpr int copies = 64;
    aesk_bench::compare_with_reference(
        state, "bytes_per_s", double(copies) * copy_size,
        [&] {
            for (int i = 0; i < copies; ++i) {
                // bcopy takes source then destination, memcpy the reverse. The registers are
                // loaded for each copy because a call may change them.
                m.ctx.r[mips::a0] = addr(source_first ? src : dst);
                m.ctx.r[mips::a1] = addr(source_first ? dst : src);
                m.ctx.r[mips::a2] = copy_size;
                fn(m.rdram, &m.ctx);
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int i = 0; i < copies; ++i) {
                std::memmove(mips::host_address(m.rdram, addr(dst)), mips::host_address(m.rdram, addr(src)), copy_size);
                benchmark::ClobberMemory();
            }
        });
}

void BM_BcopyVantor64K(benchmark::State& state) { compare_copy(state, bcopy_vantor, true, 0); }
void BM_MemcpyVantor64K(benchmark::State& state) { compare_copy(state, memcpy_vantor, false, 0); }
// Source 0x80400003 and destination 0x80420003 both reach a word boundary after one byte. The skew
// of 1 used below gives 0x80400001 against 0x80420000, which are never aligned together.
void BM_MemcpyVantor64KSharedOffset3(benchmark::State& state) { compare_copy(state, memcpy_vantor, false, 3); }
// Ends at different offsets within a word keep the byte loop.
void BM_MemcpyVantor64KOffsetsDiffer(benchmark::State& state) { compare_copy(state, memcpy_vantor, false, 0, 1); }
// A fixed count replaces the library's own search for one, so the four variants run the same
// number of iterations.
BENCHMARK(BM_BcopyVantor64K)->Iterations(15);
BENCHMARK(BM_MemcpyVantor64K)->Iterations(15);
BENCHMARK(BM_MemcpyVantor64KSharedOffset3)->Iterations(15);
BENCHMARK(BM_MemcpyVantor64KOffsetsDiffer)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
