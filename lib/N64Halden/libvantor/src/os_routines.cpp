/*
 * Gives translated game code the routines it calls in place of the console's OS. Each one unpacks
 * its arguments from the register context, a0 to a3 first and then the caller's stack, passes the
 * work to the veskor runtime and, where a result is due, leaves it in v0. Routines with nothing to
 * do here have empty bodies or return a fixed value. The state kept here is one atomic hook
 * pointer, set by install_input_tick_hook and called at the end of a controller read.
 */
#include "vantor/os_routines.h"

#include <atomic>

#include "vantor/cart.h"
#include "halden/translated.h"
#include "veskor/audio.h"
#include "veskor/events.h"
#include "veskor/input.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "veskor/vi.h"

using mips::v0;


namespace {

// Atomic because the installer and the thread reading the controllers may differ. Null means no
// hook.
std::atomic<vantor::InputTickHook*> input_tick_hook{nullptr};

// The type a caller passes decides the upper half of the register: a signed 32-bit -1 widens to
// all ones, as MIPS keeps 32-bit values, while an unsigned 0xFFFFFFFF widens with zeros.
void set_v0(RegisterContext* ctx, std::int64_t value) {
    ctx->r[v0] = value;
}

// Arguments as the o32 convention passes them: a0..a3 as 32-bit values,
// the fifth and later as words at sp+16 upwards of the caller's frame.
std::int32_t arg(RegisterContext* ctx, int n) {
    // `n` runs from 0 to 3; beyond that the index would reach other registers, not the stack. The
    // signed result widens to a sign-extended address: 0x80001000 becomes 0xFFFFFFFF80001000.
    return static_cast<std::int32_t>(ctx->r[mips::a0 + n]);
}

std::uint32_t uarg(RegisterContext* ctx, int n) {
    return static_cast<std::uint32_t>(ctx->r[mips::a0 + n]);
}

// `offset` is in bytes from sp. The first 16 bytes are the space o32 reserves for a0 to a3, so 16
// is the fifth argument word, 20 the sixth, 24 the seventh and 28 the eighth.
std::uint32_t stack_arg(std::uint8_t* rdram, RegisterContext* ctx, int offset) {
    return mips::load_u32(rdram, ctx->r[mips::sp] + offset);
}

// The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// pair(1, 2) gives 0x100000002.
std::uint64_t pair(std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// A block flag of 1 blocks; anything else does not.
std::int32_t block_flag(RegisterContext* ctx, int n) {
    // Compares with 1 and does not test for nonzero, so a flag of 2 or -1 gives 0.
    return arg(ctx, n) == 1 ? 1 : 0;
}

// OSMesgQueue fields set when a queue is created.
constexpr std::int64_t queue_capacity = 0x10;
constexpr std::int64_t queue_buffer = 0x14;
// A halfword of buttons, two stick bytes and the error byte; the sixth byte is not written here.
constexpr std::int64_t pad_record_size = 6;

}  // namespace

void osAiSetFrequency_vantor(std::uint8_t*, RegisterContext* ctx) {
    // The game reads back the rate it asked for.
    set_v0(ctx, uarg(ctx, 0));
    veskor::change_audio_rate(uarg(ctx, 0));
}

void osAiSetNextBuffer_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::append_audio_buffer(rdram, uarg(ctx, 0), uarg(ctx, 1));
    // Reports 0 whatever the audio queue holds, so the game does not see the -1 that the console
    // gives when its queue is full.
    set_v0(ctx, 0);
}

void osContStartQuery_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::input_start_query(rdram, arg(ctx, 0)));
}

void osContGetQuery_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::input_get_query(rdram, arg(ctx, 0));
}

void osContStartReadData_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::input_start_read(rdram, arg(ctx, 0)));
}

void osContGetReadData_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    // The runtime fills host records, which are then stored field by field, because RDRAM keeps
    // its bytes in a different order from a host struct.
    veskor::OSContPad pads[4] = {};
    veskor::input_get_read_data(pads);
    const std::int64_t base = arg(ctx, 0);
    for (int i = 0; i < 4; ++i) {
        const std::int64_t record = base + pad_record_size * i;
        if (pads[i].error != 0) {
            // As the console does: the port's error byte says no response; the
            // rest of the record keeps what the game had there.
            mips::sb(rdram, record + 4, pads[i].error);
            continue;
        }
        mips::sh(rdram, record, pads[i].buttons);
        mips::sb(rdram, record + 2, pads[i].stick_x);
        mips::sb(rdram, record + 3, pads[i].stick_y);
        // Clears an error left in the record by an earlier read, when the port did not respond.
        mips::sb(rdram, record + 4, 0);
    }
    // Runs after all four records are stored, so the hook sees the input the game is about to read
    // and can change it. The acquire pairs with the release in install_input_tick_hook, which
    // makes whatever the installer wrote before it visible here.
    if (vantor::InputTickHook* hook = input_tick_hook.load(std::memory_order_acquire)) {
        hook(rdram, mips::lo32(base));
    }
}

void osContInit_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    std::uint8_t pattern = 0;
    std::int32_t result = veskor::input_controller_init(rdram, arg(ctx, 0), &pattern, arg(ctx, 2));
    // The runtime wrote the pattern to a host byte; the store helper puts it where the game will
    // find it in RDRAM.
    mips::sb(rdram, arg(ctx, 1), pattern);
    set_v0(ctx, result);
}

void osCreateMesgQueue_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::int64_t queue = arg(ctx, 0);
    // Zeroes the four words below the capacity, so the queue starts with no messages. For a queue
    // at 0x80001000 these are 0x80001000 to 0x8000100C; the capacity then goes to 0x80001010 and
    // the buffer address to 0x80001014.
    for (std::int64_t word = 0; word < queue_capacity; word += 4) {
        mips::sw(rdram, queue + word, 0);
    }
    mips::sw(rdram, queue + queue_capacity, arg(ctx, 2));
    mips::sw(rdram, queue + queue_buffer, arg(ctx, 1));
}

void osCreateThread_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    // Six arguments: the last two, the stack pointer and the priority, no longer fit the registers
    // and come from sp+16 and sp+20. The priority is turned back into a signed value.
    veskor::make_thread(rdram, arg(ctx, 0), arg(ctx, 1), uarg(ctx, 2), uarg(ctx, 3), stack_arg(rdram, ctx, 16),
                        static_cast<std::int32_t>(stack_arg(rdram, ctx, 20)));
}

void osDestroyThread_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::kill_thread(rdram, arg(ctx, 0));
}

void osGetTime_vantor(std::uint8_t*, RegisterContext* ctx) {
    // o32 returns a 64-bit value in two registers, high word in v0 and low word in v1, each
    // sign-extended. A count of 0x180000000 gives v0 = 1 and v1 = 0xFFFFFFFF80000000.
    std::uint64_t ticks = veskor::tick_count64();
    ctx->r[mips::v0] = mips::sx32(static_cast<std::uint32_t>(ticks >> 32));
    ctx->r[mips::v1] = mips::sx32(static_cast<std::uint32_t>(ticks));
}

void osGetCount_vantor(std::uint8_t*, RegisterContext* ctx) {
    // Zero-extended, unlike the other 32-bit results.
    set_v0(ctx, veskor::tick_count32());
}

void osJamMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::post_message_first(rdram, arg(ctx, 0), uarg(ctx, 1), block_flag(ctx, 2)));
}

void osMotorAccess_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::input_set_rumble(rdram, arg(ctx, 0), arg(ctx, 1) != 0));
}

void osMotorInit_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::input_set_pak_channel(rdram, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)));
}

void osRecvMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::take_message(rdram, arg(ctx, 0), arg(ctx, 1), block_flag(ctx, 2)));
}

void osSendMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    set_v0(ctx, veskor::post_message(rdram, arg(ctx, 0), uarg(ctx, 1), block_flag(ctx, 2)));
}

void osSetEventMesg_vantor(std::uint8_t*, RegisterContext* ctx) {
    veskor::bind_event_queue(uarg(ctx, 0), arg(ctx, 1), uarg(ctx, 2));
}

void osSetThreadPri_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::change_thread_priority(rdram, arg(ctx, 0), arg(ctx, 1));
}

void osSetTimer_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    // a1 is skipped: o32 starts a 64-bit argument at an even register, so the countdown lies in a2
    // and a3, high word first. The interval follows at sp+16 and sp+20, the queue at sp+24 and the
    // message at sp+28.
    const std::uint64_t countdown = pair(uarg(ctx, 2), uarg(ctx, 3));
    const std::uint64_t interval = pair(stack_arg(rdram, ctx, 16), stack_arg(rdram, ctx, 20));
    set_v0(ctx, veskor::arm_timer(rdram, arg(ctx, 0), countdown, interval,
                                  static_cast<std::int32_t>(stack_arg(rdram, ctx, 24)), stack_arg(rdram, ctx, 28)));
}

void osSpTaskStartGo_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::dispatch_rsp_task(rdram, arg(ctx, 0));
}

void osStartThread_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::launch_thread(rdram, arg(ctx, 0));
}

void osStopThread_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::halt_thread(rdram, arg(ctx, 0));
}

void osViBlack_vantor(std::uint8_t*, RegisterContext* ctx) {
    veskor::set_vi_black(uarg(ctx, 0) != 0);
}

void osViSetEvent_vantor(std::uint8_t*, RegisterContext* ctx) {
    veskor::set_vi_event(arg(ctx, 0), uarg(ctx, 1), uarg(ctx, 2));
}

void osViSetMode_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::set_vi_mode(rdram, arg(ctx, 0));
}

void osViSetSpecialFeatures_vantor(std::uint8_t*, RegisterContext* ctx) {
    veskor::set_vi_special_features(uarg(ctx, 0));
}

void osViSwapBuffer_vantor(std::uint8_t*, RegisterContext* ctx) {
    veskor::set_vi_framebuffer(uarg(ctx, 0));
}

void yield_to_peers_vantor(std::uint8_t* rdram, RegisterContext*) {
    veskor::yield_to_peers(rdram);
}

void osInitialize_vantor(std::uint8_t*, RegisterContext*) {}
// Empty bodies leave v0 as it was. What a caller saves from here and hands to osRestoreInt does
// not matter, because that routine ignores its argument.
void osDisableInt_vantor(std::uint8_t*, RegisterContext*) {}
void osRestoreInt_vantor(std::uint8_t*, RegisterContext*) {}
void osInvalDCache_vantor(std::uint8_t*, RegisterContext*) {}
void osInvalICache_vantor(std::uint8_t*, RegisterContext*) {}
void osCreatePiManager_vantor(std::uint8_t*, RegisterContext*) {}
void osSpTaskLoad_vantor(std::uint8_t*, RegisterContext*) {}
void unused_sp_task_routine_vantor(std::uint8_t*, RegisterContext*) {}
void osSpTaskYield_vantor(std::uint8_t*, RegisterContext*) {}
void osCreateViManager_vantor(std::uint8_t*, RegisterContext*) {}
void osWritebackDCache_vantor(std::uint8_t*, RegisterContext*) {}
void osWritebackDCacheAll_vantor(std::uint8_t*, RegisterContext*) {}

// The osPfs routines here all answer 1, and the game takes anything but 0 as an error, so
// Controller Pak file calls fail at once without touching memory.
void osPfsAllocateFile_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void osPfsDeleteFile_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void osPfsFindFile_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void osPfsInitPak_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void osPfsReadWriteFile_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void osPfsRepairId_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }
void osSetIntMask_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 0); }
// Says that the task did not yield, in keeping with the empty osSpTaskYield above.
void osSpTaskYielded_vantor(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 0); }
void os_return_one_unbound(std::uint8_t*, RegisterContext* ctx) { set_v0(ctx, 1); }

void osVirtualToPhysical_vantor(std::uint8_t*, RegisterContext* ctx) {
    // Zero-extended: a physical address is never negative.
    set_v0(ctx, vantor::virtual_to_physical(mips::lo32(ctx->r[mips::a0])));
}

// The feature request has no visible effect in this system.
void set_vi_feature_flags(std::uint8_t*, RegisterContext*) {}

namespace vantor {

// Replaces the hook set before; null takes it off. A controller read already under way may still
// call the old one, so its code must stay in place beyond this call.
void install_input_tick_hook(InputTickHook* hook) {
    input_tick_hook.store(hook, std::memory_order_release);
}

}  // namespace vantor
