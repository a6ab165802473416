/*
 * Runs as the game job: it stops the main thread, stores its own id, sets up the optional periodic
 * routine and audio from the boot record, and hands over to the game's main routine. The record is
 * found through boot_config_pointer, which main_thread fills in before it makes this job.
 */
#include "audio_driver/audio_driver.h"
#include "common/routine_support.h"
#include "boot/boot.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "sound/sound_api.h"
#include "system/system_jobs.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::boot;
namespace support = translated::support;
using namespace translated::records;

[[gnu::noinline]] void func_80001450(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001450");
    support::Frame frame(ctx, 0x20);
    const gpr job = ctx->r[mips::a0];
    support::call(rdram, ctx, osStopThread_vantor, {addr(main_plan.record)});

    const gpr id = mips::lw(rdram, support::checked("func_80001450", job, 4));
    mips::sw(rdram, addr(game_job_id), id);
    support::call(rdram, ctx, func_8001E844, {id});
    support::call(rdram, ctx, func_80003A38, {});

    const gpr rec = support::checked("func_80001450", mips::lw(rdram, addr(boot_config_pointer)), 0x48);
    if (const gpr routine = mips::lw(rdram, rec + BootConfig::periodic_routine); routine != 0) {
        support::call(rdram, ctx, func_80007AB0, {routine, mips::lw(rdram, rec + BootConfig::period_ms)});
    }

    // Stays 0 when the record has zero channels or the set-up below returns nonzero.
    mips::sb(rdram, addr(audio_running), 0);
    if (const gpr channels = mips::lbu(rdram, rec + BootConfig::audio_channels); channels != 0) {
        support::call(rdram, ctx, func_8008D8B0, {addr(audio_callback_table_source)});
        const gpr sp = ctx->r[mips::sp];
        // Arguments five and six go on the stack, above the 16 bytes the calling convention
        // reserves for a0 to a3.
        mips::sw(rdram, sp + 16, mips::lhu(rdram, rec + BootConfig::audio_arg4));
        mips::sw(rdram, sp + 20, mips::lw(rdram, rec + BootConfig::audio_arg5));
        const gpr result = support::call(
            rdram, ctx, func_80087100,
            {mips::lw(rdram, rec + BootConfig::audio_settings), channels, mips::lbu(rdram, rec + BootConfig::audio_arg2),
             mips::lbu(rdram, rec + BootConfig::audio_arg3)});
        if (mips::lo32(result) == 0) mips::sb(rdram, addr(audio_running), 1);
    }

    // main_thread makes this job only when main_routine is nonzero, so the address is not tested
    // here.
    support::call_address(rdram, ctx, mips::load_u32(rdram, rec + BootConfig::main_routine), {job});
}
