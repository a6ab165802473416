// The engine's callbacks as this driver gives them: the table the boot
// installs is game data, and a slot that names no routine gets the body
// here. Slot 0 is the scheduler's task queueing, slot 1 the wait for the
// audio task; 2 and 3 run the registered frame function on a game thread of
// the driver's own at a fixed interval; 4 hands the DMA list to the
// cartridge DMA service; 5 maps physical addresses; 6 and 7 use the heap.
#include <algorithm>
#include <cstdio>

#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "heap/heap.h"
#include "records/audio.h"
#include "scheduler/scheduler.h"
#include "system/system_dma.h"
#include "system/system_jobs.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::audio_driver;
namespace support = translated::support;

namespace {

constexpr std::uint32_t frame_thread_priority = 120;
// Every 8 ms: 1.3 blocks at 32 kHz, far inside the 70 ms of the shortest ring.
constexpr std::uint32_t frame_interval_ms = 8;

// One driver a game start: the block lives as long as the function lookup
// finds its thread's function at the block's address, which a new start's
// tables no longer do.
gpr frame_thread_block = 0;

void frame_thread_entry(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr block = ctx->r[mips::a0];
    support::Frame frame(ctx, 24);
    for (;;) {
        support::call(rdram, ctx, osRecvMesg_vantor, {block + FrameThreadBlock::queue, 0, 1});
        const gpr routine = mips::lw(rdram, block + FrameThreadBlock::routine);
        if (routine != 0) support::call_address(rdram, ctx, mips::lo32(routine), {});
    }
}

// The block of this start's frame thread, 0 before it is made.
gpr started_frame_thread() {
    const std::uint32_t known = mips::lo32(frame_thread_block);
    if (known == 0 || !vantor::function_bound(known) || vantor::get_function(known) != frame_thread_entry) return 0;
    return frame_thread_block;
}

}  // namespace

namespace translated::audio_driver {

void register_frame_function(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr routine = ctx->r[mips::a0];
    if (started_frame_thread() != 0) {
        mips::sw(rdram, frame_thread_block + FrameThreadBlock::routine, routine);
        return;
    }
    support::Frame frame(rdram, ctx, 40, 36);
    const gpr block = support::call(rdram, ctx, func_800020C0, {FrameThreadBlock::size, 0});
    if (block == 0) support::stop("the audio frame thread", "the heap has no block of the size", FrameThreadBlock::size);
    frame_thread_block = block;
    mips::sw(rdram, block + FrameThreadBlock::routine, routine);
    support::call(rdram, ctx, osCreateMesgQueue_vantor, {block + FrameThreadBlock::queue, block + FrameThreadBlock::queue_buffer, 2});
    // The thread's function is found at its block's own address: heap
    // memory, where no game or mod routine can lie.
    vantor::bind_function_address(mips::lo32(block), frame_thread_entry);
    support::call(rdram, ctx, osCreateThread_vantor, {block + FrameThreadBlock::thread, 0, block, block},
                  {mips::addu(block, FrameThreadBlock::size), frame_thread_priority});
    support::call(rdram, ctx, osStartThread_vantor, {block + FrameThreadBlock::thread});
    const std::uint32_t interval = frame_interval_ms * translated::system::count_ticks_per_ms;
    mips::sw(rdram, frame.slot(16), 0);
    mips::sw(rdram, frame.slot(20), interval);
    mips::sw(rdram, frame.slot(24), block + FrameThreadBlock::queue);
    mips::sw(rdram, frame.slot(28), 0);
    support::call(rdram, ctx, osSetTimer_vantor, {block + FrameThreadBlock::timer, 0, 0, interval});
}

void unregister_frame_function(std::uint8_t* rdram, RegisterContext* ctx) {
    if (started_frame_thread() == 0) return;
    if (mips::lw(rdram, frame_thread_block + FrameThreadBlock::routine) == ctx->r[mips::a0])
        mips::sw(rdram, frame_thread_block + FrameThreadBlock::routine, 0);
}

void run_dma_list(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr queued = support::call(rdram, ctx, func_80005DCC, {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2]});
    if (queued == 0) support::stop("the audio DMA callback", "the DMA service refused a batch of requests:", mips::lo32(ctx->r[mips::a1]));
}

void map_address(std::uint8_t*, RegisterContext* ctx) {
    const std::uint32_t a = mips::lo32(ctx->r[mips::a0]);
    std::uint32_t mapped = a;
    if (a < 0x04000000u) {
        mapped = a | 0x80000000u;  // physical RDRAM
    } else if (a >= 0x10000000u && a < 0x20000000u) {
        mapped = a | 0xA0000000u;  // the cartridge, uncached: 0xB0...
    }
    ctx->r[mips::v0] = mips::sx32(mapped);
}

// The heap gives 16-byte aligned bodies; a wider alignment takes a larger
// block and keeps the body's start in the word before the aligned one.
void allocate_block(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t size = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t alignment = std::max<std::uint32_t>(16, mips::lo32(ctx->r[mips::a1]));
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr body = support::call(rdram, ctx, func_800020C0, {mips::sx32(size + alignment + 16), 0});
    if (body == 0) support::stop("the audio allocation callback", "the game heap has no block of the size", size);
    const std::uint32_t aligned = (mips::lo32(body) + 16 + alignment - 1) & ~(alignment - 1);
    mips::sw(rdram, mips::sx32(aligned - 4), body);
    ctx->r[mips::v0] = mips::sx32(aligned);
}

void release_block(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr block = ctx->r[mips::a0];
    if (block == 0) return;
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr body = mips::lw(rdram, support::checked("the audio release callback", mips::subu(block, 4), 4));
    support::call(rdram, ctx, func_8000227C, {body});
}

void bind_missing_callbacks(std::uint8_t* rdram) {
    GeneratedFunction* const bodies[AudioCallbackTable::slots] = {
        func_80016BA0, func_80001E68, register_frame_function, unregister_frame_function,
        run_dma_list,  map_address,   allocate_block,          release_block};
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k) {
        const std::uint32_t word = mips::lo32(word_at(rdram, AudioDriver::callbacks + AudioCallbackTable::slot(k)));
        // A binding at address 0 would answer every call through a null
        // word in the program, and a word another slot's routine was bound
        // at would run that routine for this slot: both are refused.
        if (word == 0) {
            std::printf("[aesk] audio callback slot %u names 0x00000000, where no routine may be bound: the slot is refused\n", k);
            std::fflush(stdout);
            continue;
        }
        if (vantor::function_bound(word)) {
            GeneratedFunction* const bound = vantor::get_function(word);
            for (std::uint32_t other = 0; other < AudioCallbackTable::slots; ++other) {
                if (other == k || bound != bodies[other]) continue;
                std::printf("[aesk] audio callback slot %u names 0x%08X, where slot %u's routine is bound: the slot is refused\n",
                            k, word, other);
                std::fflush(stdout);
                break;
            }
            continue;
        }
        std::printf("[aesk] audio callback slot %u names 0x%08X, where no routine lies: the driver's own is bound there\n",
                    k, word);
        std::fflush(stdout);
        vantor::bind_function_address(word, bodies[k]);
    }
}

}  // namespace translated::audio_driver
