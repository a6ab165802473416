// The audio lock: one token in a one-slot queue, taken by every sound-API
// call and held by the frame function for its whole body. Calls nest on the
// thread that holds it.
#include "audio_driver/audio_driver.h"
#include "common/routine_support.h"
#include "halden/translated.h"
#include "vantor/os_routines.h"
#include "veskor/threads.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
namespace support = translated::support;

namespace {

// The game keeps one nesting word for the whole program, so a second thread
// calling while the first holds the lock would pass without the token. The
// holder is kept beside the count: any other thread waits for the token.
// Only one game thread runs at a time, so a plain word serves.
std::int32_t lock_holder = 0;

}  // namespace

void func_80081458(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    support::call(rdram, ctx, osCreateMesgQueue_vantor,
                  {addr(AudioDriver::lock_queue), addr(AudioDriver::lock_buffer), 1});
    support::call(rdram, ctx, osSendMesg_vantor, {addr(AudioDriver::lock_queue), 0, 0});
    lock_holder = 0;
}

void func_80081380(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    const std::int32_t me = veskor::current_thread_record();
    const gpr count = mips::lw(rdram, addr(AudioDriver::lock_nesting));
    if (count == 0 || lock_holder != me) {
        support::take_lock(rdram, ctx, addr(AudioDriver::lock_queue));
        lock_holder = me;
    }
    mips::sw(rdram, addr(AudioDriver::lock_nesting), mips::addu(mips::lw(rdram, addr(AudioDriver::lock_nesting)), 1));
}

void func_800813C8(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    const auto count = static_cast<std::int32_t>(mips::lw(rdram, addr(AudioDriver::lock_nesting)));
    // A thread that does not hold the lock has nothing to give back.
    if (count <= 0 || lock_holder != veskor::current_thread_record()) return;
    if (count == 1) {
        mips::sw(rdram, addr(AudioDriver::lock_nesting), 0);
        lock_holder = 0;
        support::release_lock(rdram, ctx, addr(AudioDriver::lock_queue));
    } else {
        mips::sw(rdram, addr(AudioDriver::lock_nesting), count - 1);
    }
}

void func_80081408(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    support::take_lock(rdram, ctx, addr(AudioDriver::lock_queue));
}

void func_80081430(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    support::release_lock(rdram, ctx, addr(AudioDriver::lock_queue));
}
