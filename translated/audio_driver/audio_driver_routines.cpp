// The small routines the audio engine shares.
#include <bit>
#include "audio_driver/audio_driver.h"
#include "sound/sound_mix.h"
#include "common/routine_support.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using translated::records::AudioCallbackTable;
using translated::records::AudioDriver;
namespace support = translated::support;

namespace {

// The table word is loaded at each call, so a callback bound later is picked up without any
// caching here.
gpr callback(std::uint8_t* rdram, std::uint32_t slot) {
    return mips::lw(rdram, addr(AudioDriver::callbacks + AudioCallbackTable::slot(slot)));
}

}  // namespace

// Cross product r = u x v of three floats each: u = (1, 0, 0) and v = (0, 1, 0) give r = (0, 0,
// 1).
void func_80086E4C(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr r = ctx->r[mips::a0], u = ctx->r[mips::a1], v = ctx->r[mips::a2];
    const auto f = [&](gpr vector, int i) {
        return std::bit_cast<float>(mips::load_u32(rdram, vector + 4 * i));
    };
    const auto put = [&](int i, float value) { mips::store_u32(rdram, r + 4 * i, std::bit_cast<std::uint32_t>(value)); };
    // Each component from the inputs as they stand when it is written.
    put(0, f(u, 1) * f(v, 2) - f(u, 2) * f(v, 1));
    put(1, f(u, 2) * f(v, 0) - f(u, 0) * f(v, 2));
    put(2, f(u, 0) * f(v, 1) - f(u, 1) * f(v, 0));
}

// Sine of a 12-bit angle, 4096 steps to the turn, from a table of 1024 halfwords that covers one
// quarter. Higher bits of the angle are dropped, so it wraps.
void func_80086EB0(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t p = mips::lo32(ctx->r[mips::a0]) & 0xFFF, q = p & 0x3FF;
    // The second and fourth quarters read the table backwards: p = 0x500 has q = 0x100 and reads
    // entry 0x2FF.
    const std::uint32_t index = (p & 0x400) ? 0x3FF - q : q;
    const gpr value = mips::lh(rdram, addr(AudioDriver::sine_table + 2 * index));
    // The second half of the turn is the first half negated: p = 0xC00 reads entry 0x3FF and flips
    // its sign.
    ctx->r[mips::v0] = p < 0x800 ? value : mips::sx32(static_cast<std::uint32_t>(-static_cast<std::int32_t>(value)));
}

// Multiplies the state modulo 2^32 and returns its bits 6 to 21, a value from 0 to 0xFFFF. From
// state 1 the answer is 0xD475. With no added term, a state of 0 stays 0 and returns 0 each time.
void func_80086F4C(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t state = mips::load_u32(rdram, addr(AudioDriver::random_state)) * 0xA8351D63u;
    mips::store_u32(rdram, addr(AudioDriver::random_state), state);
    ctx->r[mips::v0] = (state >> 6) & 0xFFFF;
}

// Passes on the allocator's answer unchecked, so a caller has to handle an address of 0 itself;
// the start-up code's allocate stops instead. The second argument, 0, is the alignment.
void func_80086F74(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    ctx->r[mips::v0] = support::call_address(rdram, ctx, mips::lo32(callback(rdram, AudioCallbackTable::allocate)),
                                             {ctx->r[mips::a0], 0});
}

void func_80086F98(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 16);
    support::call_address(rdram, ctx, mips::lo32(callback(rdram, AudioCallbackTable::release)), {ctx->r[mips::a0]});
}

// Binary search: returns the address of an element the comparator calls equal, or 0. The array
// must be sorted in the comparator's order; among equal elements whichever is probed first is
// returned.
void func_80086FBC(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr key = ctx->r[mips::a0], base = ctx->r[mips::a1];
    const std::uint32_t count = mips::lo32(ctx->r[mips::a2]), size = mips::lo32(ctx->r[mips::a3]);
    // The fifth argument lies at the caller's stack pointer, so it is read before the Frame is set
    // up.
    const std::uint32_t comparator = mips::lo32(support::stack_arg(rdram, ctx, 0));
    support::Frame frame(rdram, ctx, 40, 16);
    ctx->r[mips::v0] = 0;
    if (count == 0) return;
    // Bounds from 1, as the game keeps them: a negative answer puts the key
    // before the element.
    std::int32_t lo = 1, hi = static_cast<std::int32_t>(count);
    while (hi >= lo) {
        const std::int32_t mid = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo + hi) >> 1);
        // Positions count from 1 and addresses from 0: with five elements the first probe is mid =
        // 3, at base + 2 * size.
        const gpr element = mips::addu(base, mips::sx32(static_cast<std::uint32_t>(mid - 1) * size));
        support::checked("func_80086FBC", element, size);
        const auto order = static_cast<std::int32_t>(support::call_address(rdram, ctx, comparator, {key, element}));
        if (order == 0) {
            ctx->r[mips::v0] = element;
            return;
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    // The comparator answers through v0, so the 0 set at the top has to be written again.
    ctx->r[mips::v0] = 0;
}

// Shifts the word at a0 left by 8 in place and returns it, so 0x12 becomes 0x1200; the top eight
// bits are lost. func_800870F4 shifts the other way, on a value instead of an address.
void func_80087084(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr at = ctx->r[mips::a0];
    const gpr value = mips::sll(mips::lw(rdram, at), 8);
    mips::sw(rdram, at, value);
    ctx->r[mips::v0] = value;
}

// Replaces the word at a0 by ((word << 16) / tempo * 1000) >> 5, where tempo is what func_800840F0
// returns for a1. A word of 1 with a tempo of 64 gives 1024, then 1024000, then 32000.
void func_80087094(std::uint8_t* rdram, RegisterContext* ctx) {
    support::Frame frame(rdram, ctx, 24, 20);
    const gpr at = ctx->r[mips::a0];
    mips::sw(rdram, frame.slot(16), at);
    const gpr tempo = support::call(rdram, ctx, func_800840F0, {ctx->r[mips::a1]});
    // The compiler's zero check before the division; the image's break
    // address is not known here, so the routine's own entry names it.
    if (mips::lo32(tempo) == 0) mips::break_at(0x80087094);
    const gpr stored_at = mips::lw(rdram, frame.slot(16));
    // Each step is cut to 32 bits: a word above 0xFFFF loses its top bits in the shift, and a
    // quotient above 4294967 wraps when multiplied by 1000.
    const std::uint32_t quotient = mips::lo32(mips::divu(mips::sll(mips::lw(rdram, stored_at), 16), tempo).lo);
    const gpr value = mips::srl(mips::sx32(quotient * 1000u), 5);
    mips::sw(rdram, stored_at, value);
    ctx->r[mips::v0] = value;
}

void func_800870F4(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[mips::v0] = mips::srl(ctx->r[mips::a0], 8);
}
