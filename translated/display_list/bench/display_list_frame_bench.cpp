// The frame cycle's CPU cost: one frame as a screen loop makes it (reset,
// one 3D view, close, submission) on a game thread, and one flush of four
// views of 500 mesh entries each with full depth and layer bins.
#include <benchmark/benchmark.h>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <ctime>

#include "aesk_testing/bench/in_child.h"
#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/view_game_data.h"
#include "display_list/display_list.h"
#include "records/debug_overlay.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/math_records.h"
#include "vantor/game_registry.h"
#include "halden/sections.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"

using namespace translated::records;
using mips::addr;

namespace {

constexpr std::uint32_t pool_first = 0x80200000u;
constexpr std::uint32_t pool_blocks = 4096;
constexpr std::uint32_t view = 0x80700000u;
constexpr std::uint32_t lists = 0x80710000u;

struct Machine : aesk_testing::RdramMachine {
    void f(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }

    // Links the blocks both ways in address order: block 0 has previous 0, block 4095 has next 0,
    // and each other block points one block size to either side. The free list's head is written
    // only once the chain is whole, and func_80008020 runs after that.
    void thread_pool() {
        for (std::uint32_t i = 0; i < pool_blocks; ++i) {
            const std::uint32_t b = pool_first + DisplayListBlock::size * i;
            word(b + DisplayListBlock::next, i + 1 < pool_blocks ? b + DisplayListBlock::size : 0);
            word(b + DisplayListBlock::previous, i > 0 ? b - DisplayListBlock::size : 0);
        }
        word(free_blocks, pool_first);
        func_80008020(rdram, &ctx);
    }

    // The render state, the game image's constants and a view, as the
    // graphics set-up and a screen loop leave them.
    void plant_frame() {
        thread_pool();
        word(RenderState::at(RenderState::width), 320);
        word(RenderState::at(RenderState::height), 240);
        word(RenderState::at(RenderState::full_frame_height), 240);
        f(RenderState::at(RenderState::aspect_scale), 1.0f);
        // Two matrix areas 64 KB apart. The flush benchmark uses the first one's address as the
        // matrix of its mesh entries and depth nodes.
        word(RenderState::at(RenderState::matrix_areas), 0x80600000u);
        word(RenderState::at(RenderState::matrix_areas) + 4, 0x80610000u);
        word(RenderState::at(RenderState::depth_image), 0x803DA800u);
        f(RenderState::at(RenderState::fog_near), 996.0f);
        f(RenderState::at(RenderState::fog_far), 1000.0f);
        word(RenderState::at(RenderState::statistics_mark), 0xFFFFFFFFu);
        word(RenderState::at(RenderState::previous_retrace), 0xFFFFFFFFu);
        mips::sb(rdram, addr(RenderState::at(RenderState::clear_enable)), 1);
        mips::sb(rdram, addr(RenderState::at(RenderState::colour_clear)), 1);
        mips::sb(rdram, addr(RenderState::at(RenderState::depth_clear)), 1);
        translated::testing::plant_view_game_data(rdram);
        // The view covers the whole 320 by 240 picture planted above: the aspect is 320/240 and
        // the centre is half of each side, 160 and 120.
        word(view + view_record::aspect_numerator, 320);
        word(view + view_record::aspect_denominator, 240);
        word(view + view_record::centre_x, 160);
        word(view + view_record::centre_y, 120);
        f(view + view_record::field_of_view, 45.0f);
        f(view + view_record::near_limit, 10.0f);
        f(view + view_record::far_limit, 5000.0f);
        // A single shared list: the flush benchmark points its mesh entries, depth nodes and layer
        // nodes at this address.
        word(lists, 0xB8000000u);
        word(frame_setup_list + 8, 0xB8000000u);
    }
};

// Nanoseconds of CPU time used by the calling thread alone, so it has to be read on the thread
// that does the work: 1 s and 500 ns give 1000000500. Time spent blocked on a semaphore does not
// count.
std::int64_t thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

constexpr std::uint32_t frame_entry = 0x80100000u;
constexpr std::uint32_t frame_record = 0x80180000u;
constexpr std::uint32_t frames_per_run = 100;
Machine* machine = nullptr;
// The handshake between the benchmark's thread and the game thread: one go starts a run of 100
// frames, one done reports it finished. run_cpu and run_wall are stored before done is signalled
// and read only after the wait on it, so each reading belongs to the run just made.
moodycamel::LightweightSemaphore go, done;
std::atomic<bool> running{true};
std::atomic<std::int64_t> run_cpu{0}, run_wall{0};

// The screen loop's frame, with a framebuffer free and nothing owed, so the
// submission never waits: what is measured is the game's own work.
void frame_loop(std::uint8_t* rdram, RegisterContext* ctx) {
    for (;;) {
        go.wait();
        // Tested right after waking, so the last go, sent with running already false, parks the
        // thread instead of starting another run.
        if (!running) veskor::park_forever(rdram);
        // Both clocks start after the wait, which keeps the handshake out of the measured time.
        const std::int64_t start = thread_cpu_now();
        const auto wall_start = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < frames_per_run; ++i) {
            func_8001277C(rdram, ctx);
            func_800097C4(rdram, ctx);
            // a0 carries the first argument and any call may overwrite it, so the view's address
            // is loaded again for each frame.
            ctx->r[mips::a0] = addr(view);
            func_80011394(rdram, ctx);
            func_80009E3C(rdram, ctx);
            // Puts back, before each submission, what an earlier one may have changed: both
            // framebuffer slots free, no task or display event pending, and the scheduler's queue
            // empty. No thread here drains that queue, which has room for 8 messages against the
            // 100 frames of a run. These stores fall within the measured time.
            mips::sb(rdram, addr(FramebufferRing::at(FramebufferRing::states)), slot_free);
            mips::sb(rdram, addr(FramebufferRing::at(FramebufferRing::states) + 1), slot_free);
            mips::sb(rdram, addr(RenderState::at(RenderState::task_submitted)), 0);
            mips::sb(rdram, addr(RenderState::at(RenderState::display_done_pending)), 0);
            mips::sw(rdram, addr(scheduler_queue + 8), 0);
            func_8000A3A8(rdram, ctx);
        }
        run_cpu = thread_cpu_now() - start;
        run_wall = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wall_start).count();
        done.signal();
    }
}

// Runs inside the child process. The game thread works in the memory of the local machine, so it
// has to be stopped before this function returns.
void frame_cycle(aesk_bench::ChildCase& state) {
    Machine m;
    machine = &m;
    m.plant_frame();
    vantor::GameRegistration game;
    game.game_id = "aesk.bench";
    vantor::add_game_entry(game);
    vantor::begin_game(game.game_id);
    // The thread is created with a game address as its entry. This ties that address to frame_loop
    // and so has to come before the launch.
    vantor::bind_function_address(frame_entry, frame_loop);
    // No overlays: the time bars off and no text queued.
    mips::sb(m.rdram, mips::addr(DebugOverlay::bars_on), 0);
    mips::sh(m.rdram, mips::addr(DebugOverlay::count), 0);
    m.word(FramebufferRing::at(FramebufferRing::framebuffers), 0x80380000u);
    m.word(FramebufferRing::at(FramebufferRing::framebuffers) + 4, 0x803A6000u);
    mips::sb(m.rdram, addr(FramebufferRing::at(FramebufferRing::slot_count)), 2);
    // The ring's lock with its token, and the scheduler's queue.
    const std::uint32_t lock[] = {0, 0, 1, 0, 1, ring_lock_buffer};
    // In both arrays the third word is the number of messages held and the fifth the capacity. The
    // lock holds 1 of 1, so its first taker gets the token without waiting; this queue starts with
    // 0 of 8.
    const std::uint32_t queue[] = {0, 0, 0, 0, 8, scheduler_buffer};
    for (std::uint32_t i = 0; i < 6; ++i) {
        m.word(ring_lock_queue + 4 * i, lock[i]);
        m.word(scheduler_queue + 4 * i, queue[i]);
    }
    veskor::start_thread_reaper();
    veskor::make_thread(m.rdram, static_cast<std::int32_t>(frame_record), 1, frame_entry, 0, 0x805F0000u, 10);
    veskor::launch_thread(m.rdram, static_cast<std::int32_t>(frame_record));
    double cpu = 0, wall = 0;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        go.signal();
        done.wait();
        // Turns a run's nanoseconds into seconds per frame: 5,000,000 ns over 100 frames adds
        // 0.00005 s, or 50 microseconds.
        cpu += static_cast<double>(run_cpu) * 1e-9 / frames_per_run;
        wall += static_cast<double>(run_wall) * 1e-9 / frames_per_run;
    }
    state.record(cpu);
    // wall is a sum over the iterations, so it is divided here: 50 runs at 50 microseconds a frame
    // sum to 0.0025 s and give 50.
    state.counters["wall_us"] = wall * 1e6 / static_cast<double>(state.iterations());
    // Every frame submitted, each with its view counted.
    state.counters["frames"] = m.word(RenderState::at(RenderState::frame_number));
    state.counters["views"] = m.word(RenderState::at(RenderState::view_stamp));
    // Cleared before the signal: in the other order the thread could wake, still see true and
    // start another run.
    running = false;
    go.signal();
    veskor::stop_timer_thread();
    veskor::stop_game_threads(std::chrono::seconds(10));
    veskor::join_thread_reaper();
}
// The game threads start once per process: every run of the case is a
// child process of its own.
void BM_FrameCycle(benchmark::State& state) { aesk_bench::run_case_in_child(state, frame_cycle); }
// The iteration count is fixed, so the library does not repeat the case with growing counts to
// find one.
BENCHMARK(BM_FrameCycle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

// Four views of 500 mesh entries each (every one with a matrix), 256 depth
// nodes over the 64 bins and 64 layer nodes over the 32 of each view.
void BM_FlushOfFourFullViews(benchmark::State& state) {
    Machine m;
    m.plant_frame();
    constexpr std::uint32_t entries = 500, depth_nodes = 256, layer_nodes = 64;
    // The next unused node address. The nodes of all the views lie one after another from here, 4
    // x (256 + 64) = 1280 in total.
    std::uint32_t node = 0x80780000u;
    for (std::uint32_t v = 0; v < view_capacity; ++v) {
        mips::sh(m.rdram, addr(ViewDrawRanges::at(v) + ViewDrawRanges::mesh_begin), 0);
        mips::sh(m.rdram, addr(ViewDrawRanges::at(v) + ViewDrawRanges::mesh_end), entries);
        for (std::uint32_t k = 0; k < depth_nodes; ++k) {
            // Spreads the nodes evenly, four to a bin: nodes 0, 64, 128 and 192 go to bin 0. Each
            // is pushed at the head, so that chain runs 192, 128, 64, 0. The first node pushed
            // takes the head's old word as its next, so the bins have to start at 0 for the chains
            // to end.
            const std::uint32_t bin = ViewBins::depth(v, k % ViewBins::depth_bins);
            m.word(node + DepthBinNode::next, m.word(bin));
            m.word(node + DepthBinNode::list, lists);
            m.word(node + DepthBinNode::matrix, 0x80600000u);
            m.word(bin, node);
            node += DepthBinNode::size;
        }
        for (std::uint32_t k = 0; k < layer_nodes; ++k) {
            // The same push at the head, two nodes to a bin: nodes 1 and 33 share bin 1. Layer
            // nodes get no matrix here.
            const std::uint32_t bin = ViewBins::layer(v, k % ViewBins::layer_bins);
            m.word(node + LayerBinNode::next, m.word(bin));
            m.word(node + LayerBinNode::list, lists);
            m.word(bin, node);
            node += LayerBinNode::size;
        }
    }
    // The views share one range of the table; the table holds 512 entries.
    for (std::uint32_t j = 0; j < entries; ++j) {
        // With every view's range set to 0 to 500, these 500 entries stand for 2000 mesh draws in
        // one flush.
        m.word(MeshDeferredList::at(j) + MeshDeferredList::list, lists);
        m.word(MeshDeferredList::at(j) + MeshDeferredList::matrix, 0x80600000u);
    }
    m.word(view_count, view_capacity);
    for (auto _ : state) {
        m.word(dl_placeholder, 0);
        func_8000993C(m.rdram, &m.ctx);
        state.PauseTiming();
        // Releases the blocks the flush took, outside the measured time, so that repeated
        // iterations do not use up the pool of 4096.
        func_800080D4(m.rdram, &m.ctx);
        state.ResumeTiming();
    }
    // An item is one mesh entry or bin node: 4 x (500 + 256 + 64) = 3280 for each flush.
    state.SetItemsProcessed(state.iterations() * view_capacity * (entries + depth_nodes + layer_nodes));
}
BENCHMARK(BM_FlushOfFourFullViews)->Unit(benchmark::kMicrosecond);

}  // namespace
