// Streamed voices: the start, the mix and the stop under the audio lock,
// and the per-frame refill and guard copy that the audio driver's frame
// function runs while it holds the lock.
#include "sound/sound_streams.h"

#include <cstdio>

#include "audio_driver/audio_driver.h"
#include "halden/reported_once.h"
#include "sound/sound.h"
#include "sound/sound_support.h"
#include "halden/sections.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioDriver;
using translated::records::SampleDescriptor;
using translated::records::StreamVoiceRecord;
using namespace translated::sound;
namespace support = translated::support;

namespace {

// The result for no voice. Results are compared with it as whole registers, so a 32-bit word has
// to go through sx32 before the comparison, as func_8008510C does with its slot.
constexpr gpr failed = -1;

gpr stream_record(std::uint32_t slot) { return addr(StreamVoiceRecord::at(slot)); }

bool audio_initialised(std::uint8_t* rdram) { return u8_at(rdram, addr(AudioDriver::initialised)) != 0; }

// The ring's samples and the guard behind them.
std::uint32_t buffer_bytes(std::uint32_t length) { return length * 2 + StreamVoiceRecord::guard_bytes; }

// The four mix bytes as the voice's levels.
void set_levels(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot, const std::uint32_t (&mix)[4]) {
    // Each byte moves to the upper halfword, so 127 becomes 0x7F0000. Three levels follow the slot
    // in the argument registers and the fourth goes on the stack.
    support::call(rdram, ctx, func_80081724, {slot, mix[0] << 16, mix[1] << 16, mix[2] << 16}, {mix[3] << 16});
}

// A stream whose ring does not lie in RDRAM would have the synthesiser and
// the refills read and write outside it.
bool ring_usable(gpr buffer, std::uint32_t length) {
    // The length test has to come first: it keeps the doubling in buffer_bytes within 32 bits.
    // Without it a length of 0x80000000 would double to 0 and the ring would be measured as its
    // guard alone.
    return length <= 0x7FFFFFFBu / 2 && mips::in_rdram(buffer, buffer_bytes(length));
}

// A refill routine the lookup does not know would end the process in the
// middle of the audio frame: its stream is offered nothing, said once.
bool refill_known(std::uint32_t refill) {
    if (vantor::function_bound(refill)) return true;
    // One static for all slots, since this test runs for each moving stream in every audio frame
    // and a line each time would flood stderr.
    static vantor::ReportedOnce said;
    if (said.first("unknown refill")) {
        std::fprintf(stderr, "[aesk] func_80084D80: stream refill routine 0x%08X is no known function; not called\n", refill);
    }
    return false;
}

gpr start_locked(std::uint8_t* rdram, RegisterContext* ctx, gpr descriptor, std::uint32_t priority, gpr buffer,
                 std::uint32_t length, std::uint32_t rate, const std::uint32_t (&mix)[4], std::uint32_t refill,
                 std::uint32_t client);

}  // namespace

// Rejects a start before anything is touched: without audio, or with a ring outside RDRAM, v0 is
// -1 and neither the lock nor a voice has been taken. The stack arguments are read before the
// Frame is set up, while the stack pointer is still the caller's.
[[gnu::noinline]] void func_80084EBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084EBC");
    if (!audio_initialised(rdram)) {
        ctx->r[mips::v0] = failed;
        return;
    }
    const std::uint32_t priority = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    // Sign-extended because RDRAM addresses from 0x80000000 up are negative as 32-bit words, and
    // the register form keeps that sign.
    const gpr buffer = mips::sx32(mips::lo32(ctx->r[mips::a1]));
    const std::uint32_t length = mips::lo32(ctx->r[mips::a2]);
    const std::uint32_t rate = mips::lo32(ctx->r[mips::a3]);
    std::uint32_t mix[4];
    for (int k = 0; k < 4; ++k) mix[k] = mips::lo32(support::stack_arg(rdram, ctx, k)) & 0xFF;
    const std::uint32_t refill = mips::lo32(support::stack_arg(rdram, ctx, 4));
    const std::uint32_t client = mips::lo32(support::stack_arg(rdram, ctx, 5));
    if (!ring_usable(buffer, length)) {
        std::fprintf(stderr, "[aesk] func_80084EBC: stream ring 0x%08X of %u samples lies outside RDRAM; not started\n",
                     mips::lo32(buffer), length);
        ctx->r[mips::v0] = failed;
        return;
    }
    support::Frame frame(rdram, ctx, 0x50, 0x4C);
    // The lock's release sets v0 of its own: the slot is the result after it.
    gpr result = failed;
    {
        AudioLock lock(rdram, ctx);
        // The sample descriptor is scratch space in this routine's own frame, at 0x20. When no
        // voice is free, start_locked returns early and the lock is still released at the end of
        // this scope.
        result = start_locked(rdram, ctx, frame.slot(0x20), priority, buffer, length, rate, mix, refill, client);
    }
    ctx->r[mips::v0] = result;
}

namespace {

// Must run under the audio lock, because the stream record becomes active before the voice has its
// sample, pitch and levels. The per-frame refill would otherwise meet a half-started stream.
gpr start_locked(std::uint8_t* rdram, RegisterContext* ctx, gpr descriptor, std::uint32_t priority, gpr buffer,
                 std::uint32_t length, std::uint32_t rate, const std::uint32_t (&mix)[4], std::uint32_t refill,
                 std::uint32_t client) {
    // Nothing has been written yet, so a failure here leaves the records as they were.
    const gpr taken = support::call(rdram, ctx, func_8008A6F0, {priority});
    if (taken == failed) return failed;
    const std::uint32_t slot = mips::lo32(taken);
    const gpr record = stream_record(slot);
    put32(rdram, record + StreamVoiceRecord::buffer, mips::lo32(buffer));
    put32(rdram, record + StreamVoiceRecord::length, length);
    // Zero matches the descriptor's start. Refills only replace what has been played, so the first
    // lap plays what the client put in the ring before the start.
    put32(rdram, record + StreamVoiceRecord::position, 0);
    put32(rdram, record + StreamVoiceRecord::refill, refill);
    // State 1 is what the refill, the guard copy and the stop look for; slots in another state are
    // passed over.
    put8(rdram, record + StreamVoiceRecord::state, 1);
    put32(rdram, record + StreamVoiceRecord::client, client);

    // The synthesiser plays the ring from its start and loops over all of it.
    put32(rdram, descriptor, rate);
    put32(rdram, descriptor + SampleDescriptor::base, mips::lo32(buffer));
    put32(rdram, descriptor + SampleDescriptor::start, 0);
    put32(rdram, descriptor + SampleDescriptor::length, length);
    put32(rdram, descriptor + SampleDescriptor::loop_start, 0);
    put32(rdram, descriptor + SampleDescriptor::loop_length, length);
    put8(rdram, descriptor + SampleDescriptor::format, 0);
    support::call(rdram, ctx, func_800811F4, {slot, descriptor, 1});

    // K × (rate / output rate), both read unsigned, in single precision.
    const double correction = support::image_double(rdram, StreamVoiceRecord::rate_correction);
    // The divisor is the output rate that func_80083CD0 stores at start-up, so that routine has to
    // run before a stream starts. A stream at the output rate gives K, one at half of it K / 2.
    const float ratio = support::image_float(rdram, StreamVoiceRecord::pitch_scale) *
                        (mips::cvt_s_u(rate, correction) /
                         mips::cvt_s_u(u32_at(rdram, addr(AudioDriver::voice_output_rate)), correction));
    // The fraction is dropped, not rounded, and the low 16 bits go on: 4096.9 is passed as 4096.
    const std::uint32_t pitch =
        mips::trunc_u_s(ratio, support::image_float(rdram, StreamVoiceRecord::pitch_threshold)) & 0xFFFF;
    support::call(rdram, ctx, func_800816C4, {slot, pitch});
    set_levels(rdram, ctx, slot, mix);
    support::call(rdram, ctx, func_80081640, {slot});
    return slot;
}

}  // namespace

// A slot of -1 is ignored quietly, so the result of a failed start may be passed on unchecked. The
// stream's state is not consulted, so the caller has to name a slot it still owns.
[[gnu::noinline]] void func_8008510C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008510C");
    const gpr slot = mips::sx32(mips::lo32(ctx->r[mips::a0]));
    if (!audio_initialised(rdram) || slot == failed) return;
    const std::uint32_t mix[4] = {mips::lo32(ctx->r[mips::a1]) & 0xFF, mips::lo32(ctx->r[mips::a2]) & 0xFF,
                                  mips::lo32(ctx->r[mips::a3]) & 0xFF,
                                  mips::lo32(support::stack_arg(rdram, ctx, 0)) & 0xFF};
    // A slot past the voices names no synthesiser voice.
    if (static_cast<std::uint64_t>(slot) >= voices_in_use(rdram)) return;
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    AudioLock lock(rdram, ctx);
    set_levels(rdram, ctx, mips::lo32(slot), mix);
}

// The slot is compared as an unsigned word, so -1 becomes 0xFFFFFFFF and falls out with the other
// slots past the table.
[[gnu::noinline]] void func_8008509C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8008509C");
    const std::uint32_t slot = mips::lo32(ctx->r[mips::a0]);
    if (!audio_initialised(rdram) || slot >= translated::records::SoundVoiceRecord::slots) return;
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    AudioLock lock(rdram, ctx);
    const gpr record = stream_record(slot);
    // Tested under the lock, so that a second stop of the same slot finds state 0 and does not
    // give the voice back twice. The return releases the lock through its destructor.
    if (u8_at(rdram, record + StreamVoiceRecord::state) != 1) return;
    put8(rdram, record + StreamVoiceRecord::state, 0);
    support::call(rdram, ctx, func_8008AA60, {slot});
}

[[gnu::noinline]] void func_80085090(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80085090");
    // Pure arithmetic, without the audio-initialised test, so a client can size its buffer before
    // audio is up: 1000 samples need 2000 bytes plus the guard.
    ctx->r[mips::v0] = mips::sx32(buffer_bytes(mips::lo32(ctx->r[mips::a0])));
}

// For each active stream the voice's present position p is compared with the position q of the
// last frame, and the client is offered the samples from q up to p, the part already played. It
// takes no AudioLock of its own and relies on the caller holding it.
[[gnu::noinline]] void func_80084D80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80084D80");
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const std::uint32_t count = voices_in_use(rdram);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const gpr record = stream_record(slot);
        if (u8_at(rdram, record + StreamVoiceRecord::state) != 1) continue;
        const std::uint32_t p = mips::lo32(support::call(rdram, ctx, func_800818C0, {slot}));
        const std::uint32_t q = u32_at(rdram, record + StreamVoiceRecord::position);
        // Equal positions are read as no progress. The ring therefore has to be longer than what
        // the voice plays between two frames, or a whole lap would go unnoticed.
        if (p == q) continue;
        const std::uint32_t buffer = u32_at(rdram, record + StreamVoiceRecord::buffer);
        const std::uint32_t length = u32_at(rdram, record + StreamVoiceRecord::length);
        const std::uint32_t refill = u32_at(rdram, record + StreamVoiceRecord::refill);
        const std::uint32_t client = u32_at(rdram, record + StreamVoiceRecord::client);
        // Positions past the ring (a record changed behind the engine's
        // back) would hand the client pieces outside it: such a frame
        // offers nothing and only takes the position over.
        if (p <= length && q <= length && refill_known(refill)) {
            const gpr tail = mips::sx32(buffer + 2 * q);
            // The voice moved on without wrapping. With q = 100 and p = 260 the client gets one
            // piece of 160 samples at buffer + 200 bytes, and a second piece of address 0 and
            // length 0.
            if (q < p) {
                const gpr written = support::call(rdram, ctx, vantor::get_function(refill), {tail, p - q, 0, 0}, {client});
                if (mips::lo32(written) != 0) support::call(rdram, ctx, func_800818EC, {tail, p - q});
            } else {
                // The voice passed the ring's end. With length 1000, q = 900 and p = 50 the pieces
                // are 100 samples at buffer + 1800 bytes and 50 at the buffer's start. When p is 0
                // the second piece is empty.
                const gpr written = support::call(rdram, ctx, vantor::get_function(refill),
                                                  {tail, length - q, mips::sx32(buffer), p}, {client});
                // A refill that returns 0 has written nothing, so func_800818EC is run on the
                // pieces only for a nonzero answer.
                if (mips::lo32(written) != 0) {
                    support::call(rdram, ctx, func_800818EC, {tail, length - q});
                    support::call(rdram, ctx, func_800818EC, {mips::sx32(buffer), p});
                }
            }
        }
        // Taken over even when the refill wrote nothing: the same samples are not offered again
        // until the voice has come round, and the ring keeps its old contents there.
        put32(rdram, record + StreamVoiceRecord::position, p);
    }
}

// Like the refill, this runs without a lock of its own, under the one its caller holds.
[[gnu::noinline]] void func_800851E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800851E8");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t count = voices_in_use(rdram);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const gpr record = stream_record(slot);
        if (u8_at(rdram, record + StreamVoiceRecord::state) != 1) continue;
        const gpr buffer = mips::sx32(u32_at(rdram, record + StreamVoiceRecord::buffer));
        const std::uint32_t length = u32_at(rdram, record + StreamVoiceRecord::length);
        // Checked again although the start did so, because buffer and length are read back from
        // the record in RDRAM and may have changed since.
        if (!ring_usable(buffer, length)) continue;
        support::call(rdram, ctx, func_80081908, {buffer, length});
    }
}

// Only clears the states; no voice is given back. It covers the slots in use, so the engine's
// voice count has to be stored before this runs.
[[gnu::noinline]] void func_800851B0(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_800851B0");
    const std::uint32_t count = voices_in_use(rdram);
    for (std::uint32_t slot = 0; slot < count; ++slot) put8(rdram, stream_record(slot) + StreamVoiceRecord::state, 0);
}

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80084D80, section_main, 0x80084D80, 0x13C},
    {func_80084EBC, section_main, 0x80084EBC, 0x1D4},
    {func_80085090, section_main, 0x80085090, 0xC},
    {func_8008509C, section_main, 0x8008509C, 0x70},
    {func_8008510C, section_main, 0x8008510C, 0xA4},
    {func_800851B0, section_main, 0x800851B0, 0x38},
    {func_800851E8, section_main, 0x800851E8, 0x60},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const FunctionEntry> sound_stream_functions() { return functions; }

}  // namespace translated
