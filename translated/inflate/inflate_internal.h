#pragma once
// What the decoder's routines share: calls through the stream's routine
// words, and the local copies of the input, bit buffer and window position
// that the block and code decoders work on.
#include <cstdint>

#include "inflate/inflate.h"
#include "common/routine_support.h"
#include "halden/translated.h"

namespace translated::inflate {

using namespace records;

using mips::addr;
using mips::addu;
using mips::gpr;
using mips::lo32;
using mips::sx32;

// The decoder's calls set all four argument registers, the ones a callee
// does not take to 0.
using support::call;
using support::call_address;
using support::Frame;

inline std::uint32_t word(std::uint8_t* rdram, gpr address) { return mips::load_u32(rdram, address); }
inline void set_word(std::uint8_t* rdram, gpr address, std::uint32_t value) { mips::store_u32(rdram, address, value); }
inline gpr pointer(std::uint8_t* rdram, gpr address) { return mips::lw(rdram, address); }

inline std::int32_t result(RegisterContext* ctx) { return static_cast<std::int32_t>(ctx->r[mips::v0]); }

// The stream's allocation routine: (opaque, count, size) -> block or 0.
inline gpr stream_alloc(std::uint8_t* rdram, RegisterContext* ctx, gpr z, std::uint32_t count, std::uint32_t size) {
    const gpr block = call_address(rdram, ctx, lo32(pointer(rdram, z + InflateStream::alloc_routine)),
                                   {pointer(rdram, z + InflateStream::opaque), count, size, 0});
    return sx32(lo32(block));
}

// The stream's release routine: (opaque, block).
inline void stream_release(std::uint8_t* rdram, RegisterContext* ctx, gpr z, gpr block) {
    call_address(rdram, ctx, lo32(pointer(rdram, z + InflateStream::release_routine)),
                 {pointer(rdram, z + InflateStream::opaque), block, 0, 0});
}

// The block state's check routine: (value, bytes, count) -> new value.
inline std::uint32_t run_check(std::uint8_t* rdram, RegisterContext* ctx, gpr routine, std::uint32_t value, gpr bytes,
                               std::uint32_t count) {
    return lo32(call_address(rdram, ctx, lo32(routine), {sx32(value), bytes, count, 0}));
}

inline std::uint32_t mask(std::uint8_t* rdram, std::uint32_t bits) { return word(rdram, addr(bit_masks) + 4 * bits); }

// A table entry's first word: operation in the top byte, bit count below it.
inline std::uint32_t entry_operation(std::uint32_t head) { return head >> 24; }
inline std::uint32_t entry_bits(std::uint32_t head) { return (head >> 16) & 0xFF; }

// Bytes at or after the write pointer that may be filled now.
inline std::uint32_t window_space(std::uint8_t* rdram, gpr s, gpr q) {
    std::uint32_t read = word(rdram, s + BlockState::read);
    return lo32(q) < read ? read - lo32(q) - 1 : word(rdram, s + BlockState::window_end) - lo32(q);
}

// The local copies both decoders work on between loads and stores.
struct Locals {
    gpr p;            // next input byte
    std::uint32_t n;  // input bytes left
    std::uint32_t b;  // bit buffer
    std::uint32_t k;  // bits in it
    gpr q;            // window write pointer
    std::uint32_t m;  // window space at q

    void load(std::uint8_t* rdram, gpr s, gpr z) {
        p = pointer(rdram, z + InflateStream::next_in);
        n = word(rdram, z + InflateStream::avail_in);
        b = word(rdram, s + BlockState::bit_buffer);
        k = word(rdram, s + BlockState::bit_count);
        q = pointer(rdram, s + BlockState::write);
        m = window_space(rdram, s, q);
    }

    void store(std::uint8_t* rdram, gpr s, gpr z) const {
        set_word(rdram, s + BlockState::bit_buffer, b);
        set_word(rdram, s + BlockState::bit_count, k);
        set_word(rdram, z + InflateStream::avail_in, n);
        gpr old = pointer(rdram, z + InflateStream::next_in);
        set_word(rdram, z + InflateStream::total_in, word(rdram, z + InflateStream::total_in) + (lo32(p) - lo32(old)));
        set_word(rdram, z + InflateStream::next_in, lo32(p));
        set_word(rdram, s + BlockState::write, lo32(q));
    }

    // One input byte into the bit buffer; false when the input is used up.
    bool pull(std::uint8_t* rdram) {
        if (n == 0) return false;
        --n;
        b |= static_cast<std::uint32_t>(mips::lbu(rdram, p)) << k;
        p = addu(p, 1);
        k += 8;
        return true;
    }

    // At least `bits` bits in the buffer; false when the input ran out first.
    // A byte taken is progress: r becomes 0.
    bool need(std::uint8_t* rdram, std::uint32_t bits, std::int32_t& r) {
        while (k < bits) {
            if (!pull(rdram)) return false;
            r = ok;
        }
        return true;
    }

    void drop(std::uint32_t bits) {
        b = bits >= 32 ? 0 : b >> bits;
        k -= bits;
    }

    // A code ends with whole bytes still in the buffer: they go back to the
    // input, but only those taken since `start`. An earlier byte may belong
    // to a chunk the caller has since replaced (the game's reader refills one
    // input block), so it stays in the buffer instead.
    void give_back_bytes(gpr start) {
        std::uint32_t c = k >> 3;
        const std::uint32_t taken = lo32(p) - lo32(start);
        if (c > taken) c = taken;
        n += c;
        p = addu(p, -static_cast<gpr>(c));
        k -= c << 3;
    }
};

// A table entry looked up by the next `width` bits, its bits dropped.
struct Entry {
    std::uint32_t operation;
    std::uint32_t base;
};

inline Entry take_entry(std::uint8_t* rdram, Locals& l, gpr table, std::uint32_t width) {
    const gpr t = table + HuffEntry::size * (l.b & mask(rdram, width));
    const std::uint32_t head = word(rdram, t);
    l.drop(entry_bits(head));
    return {entry_operation(head), word(rdram, t + HuffEntry::base)};
}

// Runs the window flush with (s, z, r) and gives its result.
std::int32_t flush_window(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr z, std::int32_t r);

// Makes room at the write pointer as both decoders do: wrap, then flush and
// wrap again. False when the caller's output area is full too.
bool need_output(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr z, Locals& l, std::int32_t& r);

}  // namespace translated::inflate
