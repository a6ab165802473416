// The save writer: a game thread that writes both copies of the save image
// for each request posted to it, so that saving does not hold up a frame.
// It is stopped only while it waits for a request, after it has written
// every request queued before the stop: a stop at any other moment would
// leave the heap's lock taken or a request half written and its block lost.
#include <cstdio>

#include "heap/heap.h"
#include "records/game_job.h"
#include "saves/saves.h"
#include "saves/saves_local.h"
#include "system/system_jobs.h"

using namespace translated::records;
using namespace translated::saves;
using mips::addr;
using mips::gpr;
namespace support = translated::support;

namespace {

constexpr std::uint32_t writer_entry = 0x80063D88;
// The code word of a request: 0 asks for a save, this asks the writer to stop.
constexpr std::uint32_t stop_request = 1;

}  // namespace

[[gnu::noinline]] void func_80063A64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063A64");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr priority = ctx->r[mips::a0] & 0xFF;
    const gpr id = support::call(rdram, ctx, func_80007358, {save_writer_capacity, save_writer_stack, priority, mips::sx32(writer_entry)});
    set_word(rdram, save_writer_handle, mips::lo32(id));
    support::call(rdram, ctx, func_800074CC, {id});
    set_byte(rdram, save_writer_launched, 0);
}

[[gnu::noinline]] void func_80063AA8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063AA8");
    constexpr std::int32_t request_at = 0x18;
    const support::Frame frame(rdram, ctx, 0x38, 0x34);
    const std::uint32_t handle = word_at(rdram, save_writer_handle);
    if (handle != no_writer) {
        // The stop request waits in the writer's queue behind the saves
        // already posted; the writer answers it from its wait for the next
        // request, and it is destroyed there. The request lives in this frame
        // until the answer comes.
        const gpr request = frame.slot(request_at);
        for (std::uint32_t i = 0; i < save_request_size; i += 4) mips::sw(rdram, request + i, 0);
        mips::sh(rdram, request + JobMessage::code, stop_request);
        const gpr sender = mips::lw(rdram, addr(main_job_id));
        support::call(rdram, ctx, func_80007878, {sender, mips::sx32(handle), request, translated::system::send_option_retry});
        support::call(rdram, ctx, func_800077EC, {mips::sx32(handle)});
    }
    set_word(rdram, save_writer_handle, no_writer);
}

[[gnu::noinline]] void func_80063D30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063D30");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr block = support::call(rdram, ctx, func_800020C0, {save_request_size, 0});
    if (block == 0) {
        // No room for the request: the save is written at once instead.
        support::allocated("func_80063D30", 0, save_request_size);
        write_both_copies(rdram, ctx);
        return;
    }
    support::checked("func_80063D30", block, save_request_size);
    for (std::uint32_t i = 0; i < save_request_size; i += 4) mips::sw(rdram, block + i, 0);
    const gpr sender = mips::lw(rdram, addr(main_job_id));
    const gpr posted = support::call(rdram, ctx, func_800076A8, {sender, mips::sx32(word_at(rdram, save_writer_handle)), block, 0});
    // A full queue holds requests that will write the image as it is now:
    // this one adds nothing, and its block goes back.
    if (posted == 0) support::call(rdram, ctx, func_8000227C, {block});
}

[[gnu::noinline]] void func_80063D88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063D88");
    constexpr std::int32_t work_at = 0x18;
    const support::Frame frame(rdram, ctx, 0x30, 0x2C);
    for (std::uint32_t i = 0; i < 16; i += 4) mips::sw(rdram, frame.slot(work_at) + i, 0);
    const gpr id = mips::lw(rdram, support::checked("func_80063D88", ctx->r[mips::a0], 4));
    for (;;) {
        const gpr request = support::checked("func_80063D88", support::call(rdram, ctx, func_80007654, {id}), save_request_size);
        if (mips::lhu(rdram, request + JobMessage::code) == stop_request) {
            // Everything posted before the stop is written: answer and wait,
            // to be destroyed in the wait.
            support::call(rdram, ctx, func_8000776C, {request});
            continue;
        }
        write_both_copies(rdram, ctx);
        support::call(rdram, ctx, func_8000227C, {request});
    }
}
