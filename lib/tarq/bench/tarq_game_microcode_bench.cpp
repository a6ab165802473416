// A synthetic frame of the game's own microcode: about 3,000 triangles as
// quads in batches of 32 vertices, terrain patches of four cells a side and
// 100 anchored texture rectangles, in block-linked lists. Per frame: time per
// command, vertices per second and the heap calls of a warm frame (the goal
// is none). For instruction counts run it under `valgrind --tool=callgrind`.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "dlasm/dlasm.h"
#include "families/families.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "tarq/gbi.h"
#include "tarq/interpreter.h"
#include "tarq/rsp.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

using game_picture::BlockWriter;
using game_picture::writeFixed;

// Builds one display list and its data in emulated memory, then times the interpreter walking it
// repeatedly. Constructing a Frame wires state, interpreter and GBI together, writes matrices,
// colours, vertices and heights, and then the list that points at them; run() replays that list
// without rebuilding it. The benchmark warms one Frame before it counts, and builds a second one
// without the full sync to count triangles. The regions at these addresses must not overlap and
// must fit in the 2 MiB of memory.
constexpr std::uint32_t ListAddress = 0x10000, DataAddress = 0x8000, MatrixAddress = 0x100000,
                        VertexAddress = 0x110000, ColorAddress = 0x108000, HeightAddress = 0x109000,
                        TerrainColorAddress = 0x10A000;
// 94 batches of 32 vertices at 8 bytes take 24,064 bytes, so the vertex table runs from 0x110000
// up to 0x115E00.
constexpr std::uint32_t Batches = 94, QuadsPerBatch = 16, Patches = 8, Rectangles = 100;

// Must stay where it was built: state is given pointers to rdram and mi, and interpreter one to
// gbi. The first two are declared before state because its initializer uses them.
struct Frame {
    dlasm::Rdram rdram{2 << 20};
    std::uint32_t mi = 0;
    State state{rdram.data(), std::uint32_t(rdram.size()), &mi, nullptr};
    Interpreter interpreter;
    GBI gbi;
    std::uint32_t commands = 0, vertices = 0;

    // Without the full sync the frame's triangles stay in the workload to count.
    explicit Frame(bool fullSync = true) {
        interpreter.setup(&state);
        state.rdp->setGBIForRDP();
        gbi.setupRDP(true);
        GBICustom::setup(&gbi);
        interpreter.currentGBI = &gbi;
        interpreter.lastDataAddress = DataAddress;
        state.rsp->setGBI(gbi);
        state.rdp->setColorImage(0, 2, 320, 0x1C0000);

        rdram.half(DataAddress + 0x006, 2);
        rdram.half(DataAddress + 0x046, 0x120);
        rdram.half(DataAddress + 0x074, 0x4000);
        rdram.half(DataAddress + 0x13E, 0xFFFF);
        rdram.half(DataAddress + 0x062, 0x8000);
        rdram.half(DataAddress + 0x066, 0x8000);
        // Entries are fixed point with 0x10000 as 1.0, so 0x200 is 1/128 and an x of -100 scales
        // to about -0.78. Sixteen 4-byte entries make 64 bytes, hence the second matrix at +64.
        const std::int32_t projection[16] = {0x200, 0, 0, 0, 0, 0x200, 0, 0, 0, 0x100, 0x200, 0, 0, 0, 0, 0x10000};
        const std::int32_t identity[16] = {0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000};
        writeFixed(rdram, MatrixAddress, projection);
        writeFixed(rdram, MatrixAddress + 64, identity);
        for (std::uint32_t i = 0; i < 64; i++) {
            rdram.word(ColorAddress + 4 * i, 0xFF804000u | (i * 4));
        }
        for (std::uint32_t v = 0; v < Batches * 32; v++) {
            const std::uint32_t a = VertexAddress + 8 * v;
            // The subtraction wraps in unsigned arithmetic and the cast keeps the two's complement
            // half: v = 0 gives -100, stored as 0xFF9C.
            rdram.half(a, std::uint16_t((v * 37) % 200 - 100));
            rdram.half(a + 2, std::uint16_t((v * 53) % 160 - 80));
            rdram.half(a + 4, std::uint16_t(v % 100));
        }
        for (std::uint32_t i = 0; i < 64; i++) {
            rdram.byte(HeightAddress + i, std::uint8_t(i * 13));
            rdram.byte(TerrainColorAddress + i, std::uint8_t(i * 7));
        }

        BlockWriter w(rdram, ListAddress);
        w.add({0x03000000, 0, 640u << 16 | 480, 0x01FF0000, 640u << 16 | 480, 0x01FF0000});
        w.add({0x01010000, MatrixAddress});
        w.add({0x01000000, MatrixAddress + 64});
        w.add({0x02000000 | 0xF8, ColorAddress});
        w.add({0xB7000000, 0x00000205});
        for (std::uint32_t b = 0; b < Batches; b++) {
            w.add({0x04000000 | 32u << 10 | 0xF8, VertexAddress + 256 * b});
            vertices += 32;
            for (std::uint32_t q = 0; q < QuadsPerBatch; q++) {
                // The modulo keeps i + 3 within the batch's 32 vertices: q = 14 uses 28 to 31, and
                // q = 15 wraps from 30 to 1.
                const std::uint32_t i = (2 * q) % 29;
                w.add({0x13000000, 5 * (i + 3) << 24 | 5 * i << 16 | 5 * (i + 1) << 8 | 5 * (i + 2),
                       (4 * (q % 16)) * 0x01010101u, 0});
            }
        }
        for (std::uint32_t p = 0; p < Patches; p++) {
            // Narrowing to 16 bits before widening keeps a negative position from spilling sign
            // bits into the rest of the word.
            w.add({0x05000000 | 5u << 16, 0x00000100, HeightAddress, TerrainColorAddress, 40u << 16 | 100, 0x40000000,
                   0, 0x20, std::uint32_t(std::uint16_t(-100 + 20 * p)) << 16, std::uint32_t(std::uint16_t(-50)) << 16 | 30});
            // Four cells a side share their edges, which makes 5 x 5 points.
            vertices += 25;
        }
        w.add({0xED000000, 1280u << 12 | 960});
        for (std::uint32_t r = 0; r < Rectangles; r++) {
            // Units are quarter pixels, as in the 1280 x 960 scissor. The last rectangle starts at
            // 1080, 810 and ends at 1180, 890, still inside it.
            const std::uint32_t x = (r % 10) * 120, y = (r / 10) * 90;
            w.add({0xE4000000 | (x + 100) << 12 | (y + 80), x << 12 | y, 0, 0x04000400});
        }
        if (fullSync) {
            w.add({0xE9000000, 0});
        }
        w.add({0xB8000000, 0});
        commands = w.commands;
    }

    // Resets the RSP and loads the task again before the walk, so that a repeat does not start
    // from the RSP state the last one left.
    void run() {
        state.rsp->reset();
        gbi.onTaskLoad(state);
        interpreter.processDisplayLists(ListAddress, rdram.at(ListAddress));
    }
};

} // namespace

static void BM_GameMicrocodeFrame(benchmark::State &bench) {
    Frame frame;
    frame.run();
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
    // Inverting the rate gives seconds per command: 100 frames of 2,000 commands in 2 ms come out
    // as 1e-8, which is 10 ns.
    bench.counters["ns/command"] =
        benchmark::Counter(frames * frame.commands, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["vertices/s"] = benchmark::Counter(frames * frame.vertices, benchmark::Counter::kIsRate);
    // Built after the loop and after the allocation count is read, so it affects neither. One run
    // leaves one frame's faces, at three indices a triangle.
    Frame probe(false);
    probe.run();
    bench.counters["triangles/frame"] =
        benchmark::Counter(double(probe.state.currentWorkload().drawData.srcFaceIndices.size()) / 3.0);
}
BENCHMARK(BM_GameMicrocodeFrame);
