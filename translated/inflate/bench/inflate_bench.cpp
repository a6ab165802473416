// Inflate throughput of a 4 MiB level-6 zlib stream: the translated decoder,
// fed in 4096-byte steps as the game's file reader feeds it, against zlib's
// inflate fed the same way, apart and in turn within one case.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/bench/same_run.h"
#include "aesk_testing/translated/inflate_game_tables.h"
#include "inflate/inflate.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"

using namespace translated::records;

namespace {

using mips::addr;
using namespace translated::inflate;

// Builds one repetitive 4 MiB text, compresses it once and times how fast two decoders expand it.
// Machine plants the compressed stream and the decoder's tables in emulated memory once;
// inflate_all then sets up a fresh stream record for each run, feeds it step by step and closes
// it. zlib_inflate_all does the same on host memory. Both take their input from the cached result
// of compressed(), so they decode identical bytes.
constexpr std::uint32_t stream = 0x80180000u;
constexpr std::uint32_t version = 0x80180100u;
// Input and output start 6 MiB apart, and compressBound adds less than 2 KiB to 4 MiB, so the
// compressed stream cannot reach the output. The output ends at 0x80C00000, below the arena.
constexpr std::uint32_t input = 0x80200000u;
constexpr std::uint32_t output = 0x80800000u;
constexpr std::uint32_t arena = 0x81000000u;
// Guest addresses that stand for host routines: Machine binds them, and inflate_all stores them in
// the stream record, from which the decoder takes its allocator.
constexpr std::uint32_t bump_alloc = 0x80F00000u;
constexpr std::uint32_t bump_release = 0x80F00010u;
constexpr std::size_t data_size = 4u << 20;
constexpr std::size_t step = 4096;

// Zero-filled blocks from an arena that is emptied before every run.
std::uint32_t bump_next = arena;
void bump_alloc_routine(std::uint8_t* rdram, RegisterContext* ctx) {
    // Count times size, rounded up to 16 bytes: one block of 24 bytes gives (24 + 15) & ~15 = 32,
    // which keeps the next block aligned too.
    const std::uint32_t size = (mips::lo32(ctx->r[mips::a1]) * mips::lo32(ctx->r[mips::a2]) + 15) & ~15u;
    std::memset(mips::host_address(rdram, addr(bump_next)), 0, size);
    ctx->r[mips::v0] = addr(bump_next);
    bump_next += size;
}
// Freeing does nothing because inflate_all rewinds bump_next before each run; without the rewind
// the arena would grow with every iteration.
void bump_release_routine(std::uint8_t*, RegisterContext*) {}

const std::vector<std::uint8_t>& original() {
    static const std::vector<std::uint8_t> data = [] {
        static const char* words[] = {"convoy ", "shield ", "the ", "engine ", "target\n", "of ", "wing ", "aeskyra "};
        std::vector<std::uint8_t> d;
        std::uint32_t x = 12345;
        while (d.size() < data_size) {
            x = x * 1103515245u + 12345u;
            // The top four bits run from 0 to 15, so 12 of 16 values append a word and the other 4
            // a single pseudo-random byte. The fixed seed makes the text the same in every run.
            if ((x >> 28) < 12) {
                const char* w = words[(x >> 16) & 7];
                d.insert(d.end(), w, w + std::strlen(w));
            } else {
                d.push_back(static_cast<std::uint8_t>(x >> 8));
            }
        }
        // The last word can overshoot by up to 7 bytes, so the text is cut to the exact length
        // that total_out is compared with.
        d.resize(data_size);
        return d;
    }();
    return data;
}

const std::vector<std::uint8_t>& compressed() {
    static const std::vector<std::uint8_t> z = [] {
        // Goes in as the room available and comes back from compress2 as the bytes written, which
        // the resize then trims to.
        uLongf size = compressBound(data_size);
        std::vector<std::uint8_t> out(size);
        compress2(out.data(), &size, original().data(), data_size, 6);
        out.resize(size);
        return out;
    }();
    return z;
}

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        for (const auto& e : translated::inflate_functions()) vantor::bind_function_address(e.vram, e.function);
        vantor::bind_function_address(bump_alloc, bump_alloc_routine);
        vantor::bind_function_address(bump_release, bump_release_routine);
        translated::testing::plant_inflate_game_tables(rdram);
        // func_80020E4C compares only the first byte of the version text, so one letter is enough.
        mips::sb(rdram, addr(version), 'f');
        const auto& z = compressed();
        for (std::size_t i = 0; i < z.size(); ++i) mips::sb(rdram, addr(input) + static_cast<mips::gpr>(i), z[i]);
    }

    void call(GeneratedFunction* f, std::initializer_list<std::uint32_t> args) {
        int r = mips::a0;
        // Registers are 64 bits wide and hold 32-bit values sign-extended: 0x80180000 becomes
        // 0xFFFFFFFF80180000.
        for (std::uint32_t v : args) ctx.r[r++] = mips::sx32(v);
        f(rdram, &ctx);
    }

    std::int32_t inflate_all() {
        bump_next = arena;
        std::memset(mips::host_address(rdram, addr(stream)), 0, InflateStream::record_size);
        // Both routine words must be in place before func_8002104C runs, since initialisation
        // replaces a zero word with the game's default routine.
        word(stream + InflateStream::alloc_routine, bump_alloc);
        word(stream + InflateStream::release_routine, bump_release);
        call(func_8002104C, {stream, version, InflateStream::record_size});
        word(stream + InflateStream::next_out, output);
        word(stream + InflateStream::avail_out, data_size);
        const std::uint32_t total = static_cast<std::uint32_t>(compressed().size());
        std::int32_t r = ok;
        for (std::uint32_t fed = 0; r == ok;) {
            if (word(stream + InflateStream::avail_in) == 0) {
                // The last step is whatever remains, and once all input is fed the step is 0, so
                // fed never passes total.
                const std::uint32_t n = std::min<std::uint32_t>(step, total - fed);
                word(stream + InflateStream::next_in, input + fed);
                word(stream + InflateStream::avail_in, n);
                fed += n;
            }
            call(zlib_inflate_guess, {stream, 1});
            r = static_cast<std::int32_t>(ctx.r[mips::v0]);
        }
        // Closing the stream overwrites v0, which is why the decoder's result was copied to r
        // first.
        call(func_80020DD4, {stream});
        return r;
    }
};

void BM_TranslatedInflate(benchmark::State& state) {
    Machine m;
    for (auto _ : state) {
        // Reaching the end is not enough: total_out must also match, or a short decode would count
        // as a fast one.
        if (m.inflate_all() != stream_end || m.word(stream + InflateStream::total_out) != data_size) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    // Counts decompressed bytes, so the rate describes output and not compressed input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}
BENCHMARK(BM_TranslatedInflate)->Unit(benchmark::kMillisecond);

// zlib's inflate fed as the game's reader feeds the translated decoder.
int zlib_inflate_all(std::vector<std::uint8_t>& out) {
    const auto& z = compressed();
    z_stream zs{};
    inflateInit(&zs);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int r = Z_OK;
    for (std::size_t fed = 0; r == Z_OK;) {
        if (zs.avail_in == 0) {
            const std::size_t n = std::min(step, z.size() - fed);
            // next_in is declared without const in zlib's default build, though inflate only reads
            // from it.
            zs.next_in = const_cast<Bytef*>(z.data() + fed);
            zs.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        r = inflate(&zs, Z_NO_FLUSH);
    }
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
    return r;
}

void BM_ZlibInflate(benchmark::State& state) {
    std::vector<std::uint8_t> out(data_size);
    for (auto _ : state) {
        if (zlib_inflate_all(out) != Z_STREAM_END) state.SkipWithError("zlib failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_size));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// Both in turn in every iteration: `ratio` is the translated decoder's rate
// over zlib's from the same run.
void BM_TranslatedInflateAgainstZlib(benchmark::State& state) {
    Machine m;
    std::vector<std::uint8_t> out(data_size);
    // Stays false after the first failure, and the && then skips the remaining decodes.
    bool decoded = true;
    aesk_bench::compare_with_reference(
        state, "MB_per_s", double(data_size) / 1e6,
        [&] { decoded = decoded && m.inflate_all() == stream_end && m.word(stream + InflateStream::total_out) == data_size; },
        [&] { decoded = decoded && zlib_inflate_all(out) == Z_STREAM_END; });
    if (!decoded) state.SkipWithError("a decode failed");
}
BENCHMARK(BM_TranslatedInflateAgainstZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
