// A synthetic F3DEX2 frame: about 5,000 triangles in batches of 32 vertices,
// with a geometry-mode change every N triangles closing the draw call. Per
// frame: time per command, vertices and triangles per second, and the heap
// calls of a warm frame (the goal is none). For instruction counts run it
// under `valgrind --tool=callgrind` with --benchmark_filter.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "families/families.h"
#include "aesk_testing/allocation_count.h"
#include "dlasm/dlasm.h"
#include "tarq/interpreter.h"
#include "tarq/rsp.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

// Builds one display list with its matrices, viewport and vertices in emulated memory, then times
// the interpreter replaying it. The Frame constructor does all the writing and counts the
// commands; run() only processes the finished list, so every iteration sees the same input. The
// benchmark argument sets how many triangles lie between geometry-mode commands, and the rates are
// derived from the batch constants and the command count.
constexpr std::uint32_t ListAddress = 0x1000, MatrixAddress = 0x100000, ViewportAddress = 0x100040,
                        VertexAddress = 0x110000;
constexpr std::uint32_t Batches = 160, VerticesPerBatch = 32, TrianglesPerBatch = 32;

// Stores 16.16 fixed point as the RSP expects it: sixteen integer halves in the first 32 bytes,
// sixteen fraction halves in the next 32. For example, 1/160 becomes 409, stored as 0 and 0x0199,
// while -1 becomes 0xFFFF and 0.
void writeFixedMatrix(dlasm::Rdram &rdram, std::uint32_t address, const double (&m)[16]) {
    for (int e = 0; e < 16; e++) {
        const auto v = std::uint32_t(std::int32_t(m[e] * 65536.0));
        rdram.half(address + 2 * e, std::uint16_t(v >> 16));
        rdram.half(address + 32 + 2 * e, std::uint16_t(v));
    }
}

// Each index is stored doubled in its own byte, so (0, 1, 2) gives 0x000204. Indices must stay
// below 128 or they spill into the neighbouring byte.
std::uint32_t triangleWord(std::uint32_t a, std::uint32_t b, std::uint32_t c) { return a << 17 | b << 9 | c << 1; }

struct Frame {
    dlasm::Rdram rdram{2 << 20};
    std::uint32_t mi = 0;
    // The state takes the memory pointer and the address of mi during construction, so both
    // members must stay declared above it.
    State state{rdram.data(), std::uint32_t(rdram.size()), &mi, nullptr};
    Interpreter interpreter;
    GBI gbi;
    std::uint32_t commands = 0;

    explicit Frame(std::uint32_t every) {
        interpreter.setup(&state);
        state.rdp->setGBIForRDP();
        gbi.setupRDP(true);
        F3DEX2::setup(&gbi);
        interpreter.currentGBI = &gbi;
        state.rsp->setGBI(gbi);
        state.rdp->setScissor(0, 0, 0, 1280, 960, {});

        // Translation sits in the last row: x / 160 - 1 and y / 120 - 1 map 0..320 and 0..240 onto
        // -1..1.
        const double ortho[16] = {1.0 / 160, 0, 0, 0, 0, 1.0 / 120, 0, 0, 0, 0, 1.0 / 1024, 0, -1, -1, 0, 1};
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        writeFixedMatrix(rdram, MatrixAddress, ortho);
        writeFixedMatrix(rdram, MatrixAddress + 64, identity);
        const std::int16_t viewport[8] = {640, 480, 511, 0, 640, 480, 511, 0};
        for (int i = 0; i < 8; i++) {
            rdram.half(ViewportAddress + 2 * i, std::uint16_t(viewport[i]));
        }
        for (std::uint32_t v = 0; v < Batches * VerticesPerBatch; v++) {
            const std::uint32_t a = VertexAddress + 16 * v;
            rdram.half(a, std::uint16_t((v * 37) % 320));
            rdram.half(a + 2, std::uint16_t((v * 53) % 240));
            rdram.half(a + 4, std::uint16_t(v % 100));
            // Texture coordinates wrap at 16 bits: vertex 2048 gives 65536, which is stored as 0.
            rdram.half(a + 8, std::uint16_t(v * 32));
            rdram.half(a + 10, std::uint16_t(v * 64));
            rdram.word(a + 12, 0xFF8040FFu ^ v);
        }

        dlasm::Assembler dl(rdram, ListAddress);
        auto add = [&](std::uint32_t w0, std::uint32_t w1) {
            dl.command(w0, w1);
            commands++;
        };
        add(0xDB060000 | 1 * 4, MatrixAddress);          // segment 1
        add(0xDC080008, ViewportAddress);                // viewport
        // The address is segmented: segment 1 was pointed at MatrixAddress above, so offset 0 is
        // the projection and offset 0x40 the modelview. The segment command must therefore come
        // first.
        add(0xDA380007, 0x01000000);                     // projection, load
        add(0xDA380003, 0x01000040);                     // modelview, load
        add(0xD7000002, 0xFFFFFFFF);                     // texture on
        add(0xFF100000 | 319, 0x200000);                 // colour image
        std::uint32_t drawn = 0;
        for (std::uint32_t b = 0; b < Batches; b++) {
            // The count goes in from bit 12 and the doubled end index in the low byte. With 32
            // vertices the word is 0x01020040, which refills slots 0 to 31 for each batch.
            add(0x01000000 | VerticesPerBatch << 12 | VerticesPerBatch << 1,
                VertexAddress + 16 * VerticesPerBatch * b);
            for (std::uint32_t t = 0; t < TrianglesPerBatch; t += 2) {
                for (std::uint32_t k = 0; k < 2; k++, drawn++) {
                    // The count runs over all batches, and `every` must not be zero. Both
                    // triangles of a pair are checked before their shared command is written, so
                    // with `every` at 1 two mode commands precede each pair.
                    if (drawn % every == 0) {
                        add(0xD9FFFFFF, (drawn / every) & 1 ? 0x200000 : 0);
                    }
                }
                // Keeps the strip inside the loaded vertices: t = 28 uses slots 28 to 31, while t
                // = 30 starts again at 0 instead of reaching slot 32.
                const std::uint32_t i = t % (VerticesPerBatch - 2);
                add(0x06000000 | triangleWord(i, i + 1, i + 2), triangleWord(i + 1, i + 2, (i + 3) % VerticesPerBatch));
            }
        }
        add(0xE9000000, 0);  // full sync
        add(0xDF000000, 0);
    }

    void run() { interpreter.processDisplayLists(ListAddress, rdram.at(ListAddress)); }
};

} // namespace

static void BM_F3DEX2Frame(benchmark::State &bench) {
    Frame frame(std::uint32_t(bench.range(0)));
    // One untimed frame lets buffers grow to their working size before the allocation count is
    // sampled.
    frame.run();
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : bench) {
        frame.run();
    }
    if (aesk::testing::allocation_calls_counted()) {
        bench.counters["allocs/iter"] =
            benchmark::Counter(double(aesk::testing::allocation_calls() - before) / double(bench.iterations()));
    }
    const double frames = double(bench.iterations());
    // Rate and invert together give elapsed time divided by commands. At 16 triangles per change a
    // frame has 6 + 160 + 2560 + 320 + 2 = 3048 commands.
    bench.counters["ns/command"] =
        benchmark::Counter(frames * frame.commands, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["vertices/s"] = benchmark::Counter(frames * Batches * VerticesPerBatch, benchmark::Counter::kIsRate);
    bench.counters["triangles/s"] =
        benchmark::Counter(frames * Batches * TrianglesPerBatch, benchmark::Counter::kIsRate);
}
// The argument 5120 equals the triangles of a frame, so only the first triangle gets a mode
// command; 1 gives every triangle its own.
BENCHMARK(BM_F3DEX2Frame)->Arg(1)->Arg(16)->Arg(256)->Arg(5120);
