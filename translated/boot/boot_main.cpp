/*
 * Prepares the game on the main thread from the boot record: it lays out memory, runs the start-up
 * steps, passes the plan's buffers to the graphics set-up and makes the game job. The order
 * matters, since the graphics call loads addresses from the memory plan table and the job reads
 * the stored record pointer. The main thread never returns; it parks at the end or at a failed
 * step.
 */
#include "common/routine_support.h"
#include "boot/boot.h"
#include "display_list/display_list.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "memory_plan/memory_plan.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "vantor/os_routines.h"
#include "veskor/scheduling.h"

using mips::addr;
using mips::gpr;
using namespace translated::boot;
namespace support = translated::support;
namespace plan = translated::memory_plan;
using namespace translated::records;

namespace {

// Adds 15 and clears the low four bits: 0x101 becomes 0x110, while 0 and 0x100 stay as they are.
std::uint32_t rounded_size(std::uint8_t* rdram, gpr rec, std::uint32_t field) {
    return (mips::load_u32(rdram, rec + field) + 15) & ~15u;
}

// A start-up step that failed leaves the main thread here for good, with no
// message: the game then shows nothing more.
[[noreturn]] void stay_parked(std::uint8_t* rdram) { veskor::park_forever(rdram); }

}  // namespace

[[gnu::noinline]] void main_thread(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("main_thread");
    constexpr std::int32_t frame_size = 0x58;
    // Sits just past the longest stack argument list: 14 words from sp+16 end at sp+0x48, so one
    // more would overlap it.
    constexpr std::int32_t plan_word = 0x48;
    support::Frame frame(ctx, frame_size);
    const gpr sp = ctx->r[mips::sp];

    support::call(rdram, ctx, osCreateMesgQueue_vantor, {addr(main_queue), addr(main_queue_buffer), 1});
    create_and_start(rdram, ctx, reset_watcher_plan);

    const gpr rec = support::call(rdram, ctx, func_80001440, {});
    mips::sw(rdram, addr(boot_config_pointer), rec);
    support::checked("main_thread", rec, 0x48);
    // These stay 0 when no_display_values is set, and the zeros then go into the calls below.
    std::uint32_t width = 0, height = 0, bits = 0, top = 0, bottom = 0;
    if (mips::load_u32(rdram, rec + BootConfig::no_display_values) == 0) {
        width = mips::load_u16(rdram, rec + BootConfig::width);
        height = mips::load_u16(rdram, rec + BootConfig::height);
        bits = mips::load_u16(rdram, rec + BootConfig::bits_per_pixel);
        top = mips::load_u16(rdram, rec + BootConfig::top_margin);
        bottom = mips::load_u16(rdram, rec + BootConfig::bottom_margin);
    }
    // Changed before either use, so the memory plan and the graphics set-up get the same value.
    if (bits == 24) bits = 32;
    const std::uint32_t flags = mips::load_u32(rdram, rec + BootConfig::flags);

    mips::sw(rdram, sp + 16, bits);
    mips::sw(rdram, sp + 20, (flags & BootConfig::flag_no_depth_buffer) == 0 ? 1 : 0);
    // Only the low byte of the result counts. Nonzero takes the last argument below from the plan
    // table's depth_buffer; zero takes it from the word at sp+plan_word, whose address is passed
    // here.
    const gpr wrote = support::call(rdram, ctx, func_800015B8, {addr(zero_data), sp + plan_word, width, height}) & 0xFF;
    if (wrote != 0) {
        support::call(rdram, ctx, func_80002550,
                      {1, addr(zero_data), addr(heap_start), mips::lw(rdram, addr(MemoryPlanTable::depth_buffer))});
    } else {
        support::call(rdram, ctx, func_80002550, {0, 0, addr(heap_start), mips::lw(rdram, sp + plan_word)});
    }

    if (support::call(rdram, ctx, func_80007330, {}) == 0) stay_parked(rdram);
    if (support::call(rdram, ctx, fs_init_guess, {0, addr(fs_empty_routine)}) == 0) stay_parked(rdram);
    if (support::call(rdram, ctx, func_80003AB0, {}) == 0) stay_parked(rdram);
    support::call(rdram, ctx, func_80002E98, {});

    // Arguments five to eighteen, in the order the callee takes them. The table address and
    // buffer_a go as they are, while the other buffers are loaded from memory.
    const std::uint32_t stack_args[] = {
        bits,
        MemoryPlanTable::address,
        support::load(rdram, MemoryPlanTable::depth_buffer),
        support::load(rdram, MemoryPlanTable::buffer_c),
        rounded_size(rdram, rec, BootConfig::size_c),
        MemoryPlanTable::buffer_a,
        support::load(rdram, MemoryPlanTable::buffer_d),
        rounded_size(rdram, rec, BootConfig::size_d),
        support::load(rdram, MemoryPlanTable::buffer_e),
        rounded_size(rdram, rec, BootConfig::size_e),
        flags,
        mips::lo32(mips::lbu(rdram, rec + BootConfig::frame_interval)),
        mips::load_u16(rdram, rec + BootConfig::graphics_half_a),
        mips::load_u16(rdram, rec + BootConfig::graphics_half_b),
    };
    for (std::uint32_t i = 0; i < std::size(stack_args); ++i) mips::store_u32(rdram, sp + 16 + 4 * i, stack_args[i]);
    support::call(rdram, ctx, func_80012310,
                  {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), top, bottom});

    // With no main routine in the record no job is made, and the thread just parks.
    if (mips::load_u32(rdram, rec + BootConfig::main_routine) != 0) {
        const gpr id = support::call(rdram, ctx, func_80007358,
                                     {game_job_capacity, game_job_stack, game_job_priority, addr(game_job_entry)});
        support::call(rdram, ctx, func_800074CC, {id});
    }
    veskor::park_forever(rdram);
}
