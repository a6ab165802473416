// The mods' UI functions' costs: one style-setter call through its export,
// the id resolved (goal: a few tens of ns); copying a 1024×1024 RGBA
// texture out of RDRAM, whole words swapped against byte by byte (goal:
// at least 4× faster, the same bytes); and running one queued callback
// (goal: after warm-up no allocation but the event block, which comes from
// the mods' heap and is no operator new).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/ui/fake_ui_host.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "mod_callback_queue.h"
#include "ui/ui_api.h"
#include "ui_api_args.h"
#include "ui_context.h"
#include "vantor/exports.h"
#include "vantor/heap.h"

namespace {

using namespace vantorui;

// The memory and register context that a benchmark hands to the functions it calls. The stack
// pointer starts 4 KiB below the heap at 0x80800000, so a stack growing down moves away from the
// heap.
struct ModRdram {
    ModRdram() {
        rdram = vantor::reserve_rdram();
        vantor::setup_rdram_heap(rdram, 0x80800000u);
        vantor::init_context(&ctx);
        ctx.r[mips::sp] = mips::addr(0x807FF000u);
        // A ModRdram is built on each run of a benchmark function, but the exports are registered
        // once per process, hence the static flag.
        static bool registered = false;
        if (!registered) register_ui_api_exports();
        registered = true;
    }
    ~ModRdram() { vantor::release_rdram(rdram); }
    std::uint8_t* rdram = nullptr;
    RegisterContext ctx{};
};

void BM_StyleSetterExport(benchmark::State& state) {
    aesk_testing::FakeUiHost host;
    ModRdram m;
    const ContextId context = create_context();
    // The context has to stay open from the creation of the style to the last setter call, and is
    // closed before the host goes.
    context.open();
    const std::uint32_t style = context.create_style()->resource_id.id;
    GeneratedFunction* set_left = vantor::find_runtime_export("vantorui_set_left");
    float value = 0.0f;
    for (auto _ : state) {
        // Arguments go in as translated code passes them: the id sign-extended in a0, the float as
        // its raw bits in a1. They are loaded on every pass because the callee gets the context by
        // pointer and may change it.
        m.ctx.r[mips::a0] = mips::sx32(style);
        m.ctx.r[mips::a1] = std::bit_cast<std::uint32_t>(value);
        m.ctx.r[mips::a2] = 0;
        set_left(m.rdram, &m.ctx);
        value += 1.0f;
    }
    context.close();
}
BENCHMARK(BM_StyleSetterExport);

// The texture fills 4 MiB, 0x80100000 up to 0x80500000, and so ends below the stack and the heap.
constexpr std::uint32_t pixels_at = 0x80100000u;
constexpr std::size_t texture_bytes = 1024 * 1024 * 4;

// Neighbouring bytes differ (3, 10, 17, 24 in the first word), so a copy that mixes up the order
// within a word cannot match the reference.
void fill_pixels(std::uint8_t* rdram) {
    for (std::uint32_t i = 0; i < texture_bytes; ++i) mips::sb(rdram, mips::sx32(pixels_at + i), (i * 7 + 3) & 0xFF);
}

void BM_TextureCopyWordSwap(benchmark::State& state) {
    ModRdram m;
    fill_pixels(m.rdram);
    std::vector<std::uint8_t> out(texture_bytes), reference(texture_bytes);
    for (std::uint32_t i = 0; i < texture_bytes; ++i)
        reference[i] = static_cast<std::uint8_t>(mips::lbu(m.rdram, mips::sx32(pixels_at + i)));
    for (auto _ : state) {
        mod_args::read_bytes(m.rdram, pixels_at, out.data(), texture_bytes);
        benchmark::DoNotOptimize(out.data());
    }
    // Compared after the loop to keep the check out of the measured time; a fast copy with wrong
    // bytes ends as an error, not as a result.
    if (out != reference) state.SkipWithError("the word-wise copy differs from the byte loop");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * texture_bytes);
}
BENCHMARK(BM_TextureCopyWordSwap);

void BM_TextureCopyByteLoop(benchmark::State& state) {
    ModRdram m;
    fill_pixels(m.rdram);
    std::vector<std::uint8_t> out(texture_bytes);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < texture_bytes; ++i) {
            out[i] = static_cast<std::uint8_t>(mips::lbu(m.rdram, mips::sx32(pixels_at + i)));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * texture_bytes);
}
BENCHMARK(BM_TextureCopyByteLoop);

// Does nothing, so that the time measured is that of the queue and the dispatch.
void empty_callback(std::uint8_t*, RegisterContext*) {}

void BM_CallbackDispatch(benchmark::State& state) {
    aesk_testing::FakeUiHost host;
    ModRdram m;
    constexpr std::uint32_t callback = 0x80600000u;
    vantor::bind_function_address(callback, empty_callback);
    const ContextId context = create_context();
    const UICallback entry{context, callback, 7};
    const Event event{EventType::Click, EventClick{1.0f, 2.0f}};
    // Warm-up: the queue's blocks.
    for (int i = 0; i < 64; ++i) enqueue_mod_ui_callback(ResourceId{1}, event, entry);
    // Runs the 64 records queued above, so the measured loop starts with the queue drained.
    run_mod_ui_callbacks(m.rdram, 64);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        enqueue_mod_ui_callback(ResourceId{1}, event, entry);
        // Only allocations made while the callback runs are counted; those of the enqueue are left
        // out, though its time is part of the measurement.
        const std::uint64_t before = aesk::testing::allocations_on_this_thread();
        benchmark::DoNotOptimize(run_mod_ui_callbacks(m.rdram, 1));
        allocations += aesk::testing::allocations_on_this_thread() - before;
    }
    // kAvgIterations divides the total by the iterations, and each iteration runs one record.
    state.counters["allocations_per_record"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CallbackDispatch);

}  // namespace
