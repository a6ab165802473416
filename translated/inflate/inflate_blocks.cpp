/*
 * Decodes deflate blocks into a circular window and hands the finished bytes to the stream's
 * output. The decoder is a state machine whose mode is kept in the block state, so a call can
 * leave when input or output runs out and the next one resumes at the same step. While it runs,
 * the bit buffer, input position and write position sit in Locals; they must be stored before a
 * routine that works on the records and loaded again afterwards. The words sub, index and lengths
 * change meaning with the mode, so the reset chooses what to release by the mode.
 */
#include "inflate/inflate_internal.h"
#include "sdk/sdk_routines.h"

using namespace translated::inflate;
using namespace translated::records;

namespace translated::inflate {

// The flush takes the write position from the record, so a caller that holds it in Locals stores
// it first. The code that comes back replaces r.
std::int32_t flush_window(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr z, std::int32_t r) {
    call(rdram, ctx, func_80023CF0, {s, z, r, 0});
    return result(ctx);
}

// Finds room for at least one byte: first by wrapping to the window's start, then by flushing and
// trying the wrap once more. On false the window is still full and the caller has to leave with r,
// which the flush may have changed.
bool need_output(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr z, Locals& l, std::int32_t& r) {
    auto wrap = [&] {
        // Equal read and write positions mean an empty window. If read still stands at the
        // window's start, wrapping q onto it would make a full window look empty and lose its
        // bytes, so q stays at the end.
        if (word(rdram, s + BlockState::window_end) == lo32(l.q) &&
            word(rdram, s + BlockState::read) != word(rdram, s + BlockState::window)) {
            l.q = pointer(rdram, s + BlockState::window);
            l.m = window_space(rdram, s, l.q);
        }
    };
    wrap();
    if (l.m != 0) return true;
    set_word(rdram, s + BlockState::write, lo32(l.q));
    r = flush_window(rdram, ctx, s, z, r);
    // The flush may have moved the write position from the window's end to its start, so the copy
    // in Locals is out of date here.
    l.q = pointer(rdram, s + BlockState::write);
    l.m = window_space(rdram, s, l.q);
    wrap();
    return l.m != 0;
}

}  // namespace translated::inflate

namespace {

void copy_block(std::uint8_t* rdram, RegisterContext* ctx, gpr to, gpr from, std::uint32_t count) {
    call(rdram, ctx, func_80013944, {to, from, count, 0});
}

void release_chain(std::uint8_t* rdram, RegisterContext* ctx, gpr chain, gpr z) {
    call(rdram, ctx, func_80023C38, {chain, z, 0, 0});
}

// What a dynamic block owns while its lengths are read: the code-length
// array, and from mode 5 on the code-length table (its word is 0 once the
// table is released).
void release_length_records(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr z, bool with_table) {
    if (with_table) release_chain(rdram, ctx, pointer(rdram, s + BlockState::length_table), z);
    set_word(rdram, s + BlockState::length_table, 0);
    stream_release(rdram, ctx, z, pointer(rdram, s + BlockState::lengths));
    set_word(rdram, s + BlockState::lengths, 0);
}

void reset_blocks(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr z, gpr check_word) {
    call(rdram, ctx, func_800217C0, {s, z, check_word, 0});
}

}  // namespace

// Allocates the state and then its window; if the second allocation fails the first is given back,
// so a result of 0 leaves nothing allocated.
[[gnu::noinline]] void func_80021894(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80021894");
    const gpr z = ctx->r[mips::a0];
    const std::uint32_t check = lo32(ctx->r[mips::a1]);
    const std::uint32_t size = lo32(ctx->r[mips::a2]);
    Frame frame(ctx, 32);
    const gpr s = stream_alloc(rdram, ctx, z, 1, BlockState::record_size);
    if (s == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr window = stream_alloc(rdram, ctx, z, 1, size);
    if (window == 0) {
        stream_release(rdram, ctx, z, s);
        ctx->r[mips::v0] = 0;
        return;
    }
    set_word(rdram, s + BlockState::window, lo32(window));
    // The end is exclusive: the last usable byte is at window_end - 1.
    set_word(rdram, s + BlockState::window_end, lo32(window) + size);
    set_word(rdram, s + BlockState::check_routine, check);
    // The mode has to be set before the reset, which reads it to decide what to release. A
    // leftover value such as block_codes would make it release addresses that were never
    // allocated.
    set_word(rdram, s + BlockState::mode, block_type);
    // The state's own check word serves as the receiver, so the old value is merely written back
    // onto itself before the initial one replaces it.
    reset_blocks(rdram, ctx, s, z, s + BlockState::check);
    ctx->r[mips::v0] = s;
}

[[gnu::noinline]] void func_800217C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800217C0");
    const gpr s = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    const gpr check_word = ctx->r[mips::a2];
    Frame frame(ctx, 32);
    const gpr check = pointer(rdram, s + BlockState::check_routine);
    // The old check value goes out before it is overwritten below, and only if there is a check
    // routine and a nonzero address to receive it.
    if (lo32(check) != 0 && lo32(check_word) != 0) {
        set_word(rdram, check_word, word(rdram, s + BlockState::check));
    }
    const std::uint32_t mode = word(rdram, s + BlockState::mode);
    // Ownership follows the mode. In block_btree and block_dtree the lengths word is the array of
    // code lengths; in block_codes it is the code state, while index and sub hold the distance and
    // literal tables. The other modes own no allocation besides the window.
    if (mode == block_btree || mode == block_dtree) {
        release_length_records(rdram, ctx, s, z, mode == block_dtree);
    } else if (mode == block_codes) {
        call(rdram, ctx, func_80022EFC, {pointer(rdram, s + BlockState::lengths), z, 0, 0});
        release_chain(rdram, ctx, pointer(rdram, s + BlockState::index), z);
        release_chain(rdram, ctx, pointer(rdram, s + BlockState::sub), z);
    }
    // Going back to block_type also marks those allocations as gone, so a second reset does not
    // release them again.
    set_word(rdram, s + BlockState::mode, block_type);
    set_word(rdram, s + BlockState::bit_count, 0);
    set_word(rdram, s + BlockState::bit_buffer, 0);
    const std::uint32_t window = word(rdram, s + BlockState::window);
    set_word(rdram, s + BlockState::read, window);
    set_word(rdram, s + BlockState::write, window);
    if (lo32(check) != 0) {
        // With address 0 the check routine yields its initial value; func_80020B80, for example,
        // returns 1. The state and the stream both keep a copy.
        const std::uint32_t initial = run_check(rdram, ctx, check, 0, 0, 0);
        set_word(rdram, s + BlockState::check, initial);
        set_word(rdram, z + InflateStream::check, initial);
    }
}

[[gnu::noinline]] void func_800225A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800225A8");
    const gpr s = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    const gpr check_word = ctx->r[mips::a2];
    Frame frame(ctx, 32);
    // The order matters: the reset needs the mode and addresses in the state, and the window's
    // address is read from there too, so the state itself goes last.
    reset_blocks(rdram, ctx, s, z, check_word);
    stream_release(rdram, ctx, z, pointer(rdram, s + BlockState::window));
    stream_release(rdram, ctx, z, s);
    ctx->r[mips::v0] = 0;
}

[[gnu::noinline]] void func_800226A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800226A4");
    const gpr s = ctx->r[mips::a0];
    const gpr from = ctx->r[mips::a1];
    const std::uint32_t count = lo32(ctx->r[mips::a2]);
    Frame frame(ctx, 24);
    const gpr window = pointer(rdram, s + BlockState::window);
    copy_block(rdram, ctx, window, from, count);
    // Read and write both end up just past the copied bytes. The preset therefore serves as
    // history for later distances but is not pending output, so a flush does not hand it over. The
    // count must fit within the window.
    set_word(rdram, s + BlockState::read, lo32(window) + count);
    set_word(rdram, s + BlockState::write, lo32(window) + count);
}

// Pending bytes form one stretch when read <= write and two when the data wraps, so there are at
// most two copies. With a window from 0x1000 to 0x9000, read at 0x8F00 and write at 0x1200, the
// first copy takes 0x100 bytes and the second 0x200, given enough output space.
[[gnu::noinline]] void func_80023CF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80023CF0");
    const gpr s = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    std::int32_t r = static_cast<std::int32_t>(ctx->r[mips::a2]);
    Frame frame(ctx, 48);
    const gpr check = pointer(rdram, s + BlockState::check_routine);
    gpr p = pointer(rdram, z + InflateStream::next_out);
    gpr q = pointer(rdram, s + BlockState::read);

    // Hands over the bytes from q up to `limit`, as many as the output takes.
    auto hand_over = [&](std::uint32_t limit) {
        std::uint32_t n = limit - lo32(q);
        const std::uint32_t space = word(rdram, z + InflateStream::avail_out);
        if (n > space) n = space;
        // Handing over even one byte counts as progress, so a pending buffer_error is withdrawn;
        // other codes pass through unchanged.
        if (n != 0 && r == buffer_error) r = ok;
        set_word(rdram, z + InflateStream::avail_out, space - n);
        set_word(rdram, z + InflateStream::total_out, word(rdram, z + InflateStream::total_out) + n);
        if (lo32(check) != 0) {
            // The check covers exactly the n bytes that go out now, so bytes still waiting in the
            // window are not yet part of it.
            const std::uint32_t value = run_check(rdram, ctx, check, word(rdram, s + BlockState::check), q, n);
            set_word(rdram, s + BlockState::check, value);
            set_word(rdram, z + InflateStream::check, value);
        }
        copy_block(rdram, ctx, p, q, n);
        p = addu(p, n);
        q = addu(q, n);
    };

    const std::uint32_t write = word(rdram, s + BlockState::write);
    const std::uint32_t end = word(rdram, s + BlockState::window_end);
    hand_over(lo32(q) <= write ? write : end);
    // This is reached only if the first copy got as far as the window's end; when the output fills
    // up earlier, read stays inside the stretch and the next flush continues from there.
    if (lo32(q) == end) {
        q = pointer(rdram, s + BlockState::window);
        // If write also stood at the end, it moves to the start along with read. The window is
        // then empty and the second copy has a count of 0.
        if (word(rdram, s + BlockState::write) == end) set_word(rdram, s + BlockState::write, lo32(q));
        hand_over(word(rdram, s + BlockState::write));
    }
    set_word(rdram, z + InflateStream::next_out, lo32(p));
    set_word(rdram, s + BlockState::read, lo32(q));
    ctx->r[mips::v0] = r;
}

[[gnu::noinline]] void zlib_inflate_blocks_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("zlib_inflate_blocks_guess");
    const gpr s = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    std::int32_t r = static_cast<std::int32_t>(ctx->r[mips::a2]);
    Frame frame(ctx, 112);
    // Words the table routines fill: widths and root tables of the block's codes.
    const gpr literal_width = frame.slot(0x40);
    const gpr distance_width = frame.slot(0x44);
    const gpr literal_table = frame.slot(0x48);
    const gpr distance_table = frame.slot(0x4C);

    Locals l;
    l.load(rdram, s, z);
    // Storing comes before flushing because the flush reads the write position from the record.
    // The flush's result, not r itself, is what the caller receives.
    auto leave = [&] {
        l.store(rdram, s, z);
        ctx->r[mips::v0] = flush_window(rdram, ctx, s, z, r);
    };
    auto need_bits = [&](std::uint32_t bits) { return l.need(rdram, bits, r); };
    auto set_mode = [&](std::uint32_t mode) { set_word(rdram, s + BlockState::mode, mode); };
    auto bad = [&] {
        set_mode(block_bad);
        r = data_error;
        leave();
    };
    auto after_block = [&] { set_mode(word(rdram, s + BlockState::last) != 0 ? block_dry : block_type); };
    auto new_codes = [&](std::uint32_t lw, std::uint32_t dw, std::uint32_t lt, std::uint32_t dt) {
        // The table words are sign-extended to form register addresses again.
        return call(rdram, ctx, func_800226F0, {lw, dw, mips::sx32(lt), mips::sx32(dt)}, {z});
    };

    for (;;) {
        switch (word(rdram, s + BlockState::mode)) {
        case block_type: {
            if (!need_bits(3)) return leave();
            const std::uint32_t t = l.b & 7;
            // Bit 0 marks the last block and the next two bits give the type. For example, t = 5
            // is a last block of type 2, one with dynamic tables.
            set_word(rdram, s + BlockState::last, t & 1);
            switch (t >> 1) {
            case 0:
                l.drop(3);
                // A stored block starts on a byte boundary, so the rest of the current byte is
                // discarded. With 13 bits held, 10 remain after the type and this drops 2 more,
                // leaving 8.
                l.drop(l.k & 7);
                set_mode(block_lens);
                break;
            case 1: {
                call(rdram, ctx, zlib_inflate_trees_b_guess,
                     {literal_width, distance_width, literal_table, distance_table});
                const gpr c = new_codes(word(rdram, literal_width), word(rdram, distance_width),
                                        word(rdram, literal_table), word(rdram, distance_table));
                // The three type bits have not been dropped yet, so after a failed allocation a
                // later call can read the same block header again.
                if (c == 0) {
                    r = memory_error;
                    return leave();
                }
                // The fixed tables belong to no block and are never released.
                set_word(rdram, s + BlockState::sub, 0);
                set_word(rdram, s + BlockState::index, 0);
                set_word(rdram, s + BlockState::lengths, lo32(c));
                l.drop(3);
                set_mode(block_codes);
                break;
            }
            case 2:
                l.drop(3);
                set_mode(block_table);
                break;
            default:
                l.drop(3);
                return bad();
            }
            break;
        }
        case block_lens:
            if (!need_bits(32)) return leave();
            // The upper half must be the complement of the length in the lower half. A length of 5
            // arrives as 0xFFFA0005, and inverting and shifting it gives 5 again.
            if (((~l.b) >> 16) != (l.b & 0xFFFF)) return bad();
            set_word(rdram, s + BlockState::sub, l.b & 0xFFFF);
            // All 32 bits are used up. They are cleared directly because C++ does not define
            // shifting a 32-bit value by 32.
            l.b = 0;
            l.k = 0;
            if ((word(rdram, s + BlockState::sub)) != 0) {
                set_mode(block_stored);
            } else {
                after_block();
            }
            break;
        case block_stored: {
            if (l.n == 0) return leave();
            if (l.m == 0 && !need_output(rdram, ctx, s, z, l, r)) return leave();
            r = ok;
            std::uint32_t t = word(rdram, s + BlockState::sub);
            // The copy is limited by the bytes left in the block, the input and the free window
            // space. With 1000, 300 and 200 of these, 200 bytes move, 800 stay in sub and the mode
            // remains block_stored for another round.
            if (t > l.n) t = l.n;
            if (t > l.m) t = l.m;
            copy_block(rdram, ctx, l.q, l.p, t);
            l.p = addu(l.p, t);
            l.n -= t;
            l.q = addu(l.q, t);
            l.m -= t;
            const std::uint32_t left = word(rdram, s + BlockState::sub) - t;
            set_word(rdram, s + BlockState::sub, left);
            if (left == 0) after_block();
            break;
        }
        case block_table: {
            if (!need_bits(14)) return leave();
            const std::uint32_t t = l.b & 0x3FFF;
            set_word(rdram, s + BlockState::sub, t);
            // The two fields give 257 to 286 literal/length codes and 1 to 30 distance codes;
            // field values of 30 and 31 are rejected. Both sets of lengths share one array, with
            // at most 316 entries.
            if ((t & 0x1F) > 29 || ((t >> 5) & 0x1F) > 29) return bad();
            std::uint32_t count = 258 + (t & 0x1F) + ((t >> 5) & 0x1F);
            const gpr lengths = stream_alloc(rdram, ctx, z, count < 19 ? 19 : count, 4);
            if (lengths == 0) {
                r = memory_error;
                return leave();
            }
            set_word(rdram, s + BlockState::lengths, lo32(lengths));
            // The bits go only after the allocation has succeeded, so a retry sees the same
            // counts. Sub keeps them for the next two modes.
            l.drop(14);
            set_word(rdram, s + BlockState::index, 0);
            set_mode(block_btree);
            [[fallthrough]];
        }
        case block_btree: {
            const std::uint32_t t = word(rdram, s + BlockState::sub);
            const gpr lengths = pointer(rdram, s + BlockState::lengths);
            std::uint32_t index = word(rdram, s + BlockState::index);
            // The top four bits of t give 4 to 19 lengths of three bits each, stored in the
            // sequence of length_order. Index is saved on leaving, so a resumed call skips those
            // already read.
            for (; index < 4 + (t >> 10); ++index) {
                if (!need_bits(3)) {
                    set_word(rdram, s + BlockState::index, index);
                    return leave();
                }
                set_word(rdram, lengths + 4 * word(rdram, addr(length_order) + 4 * index), l.b & 7);
                l.drop(3);
            }
            // Lengths that were not sent count as 0; the builder takes all 19, so none may keep
            // what the allocation held.
            for (; index < 19; ++index) set_word(rdram, lengths + 4 * word(rdram, addr(length_order) + 4 * index), 0);
            set_word(rdram, s + BlockState::index, index);
            set_word(rdram, s + BlockState::length_width, 7);
            call(rdram, ctx, func_80023870, {lengths, s + BlockState::length_width, s + BlockState::length_table, z});
            const std::int32_t built = result(ctx);
            if (built != ok) {
                // A table that failed is already released; its word is left to no one.
                set_word(rdram, s + BlockState::length_table, 0);
                // Only bad data ends the block here. After another failure the mode stays
                // block_btree and the lengths stay owned, so a reset releases them, and a later
                // call, finding index at 19, goes straight to building again.
                if (built == data_error) {
                    release_length_records(rdram, ctx, s, z, false);
                    set_mode(block_bad);
                }
                r = built;
                return leave();
            }
            set_word(rdram, s + BlockState::index, 0);
            set_mode(block_dtree);
            [[fallthrough]];
        }
        case block_dtree: {
            const std::uint32_t t = word(rdram, s + BlockState::sub);
            const std::uint32_t total = 258 + (t & 0x1F) + ((t >> 5) & 0x1F);
            const gpr lengths = pointer(rdram, s + BlockState::lengths);
            std::uint32_t index = word(rdram, s + BlockState::index);
            while (index < total) {
                const std::uint32_t width = word(rdram, s + BlockState::length_width);
                if (!need_bits(width)) {
                    set_word(rdram, s + BlockState::index, index);
                    return leave();
                }
                const gpr e = pointer(rdram, s + BlockState::length_table) + HuffEntry::size * (l.b & mask(rdram, width));
                const std::uint32_t bits = entry_bits(word(rdram, e));
                const std::uint32_t c = word(rdram, e + HuffEntry::base);
                // Symbols 0 to 15 are lengths themselves. Symbol 16 repeats the previous length 3
                // to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to 138 zeros.
                if (c < 16) {
                    l.drop(bits);
                    set_word(rdram, lengths + 4 * index, c);
                    ++index;
                    continue;
                }
                const std::uint32_t extra = c == 18 ? 7 : c - 14;
                std::uint32_t repeat = c == 18 ? 11 : 3;
                // Symbol and extra bits must both be present before either is dropped; otherwise a
                // call resuming here would take the extra bits for a new symbol.
                if (!need_bits(bits + extra)) {
                    set_word(rdram, s + BlockState::index, index);
                    return leave();
                }
                l.drop(bits);
                repeat += l.b & mask(rdram, extra);
                l.drop(extra);
                // A run may cross from the literal lengths into the distance lengths but not past
                // the total: at index 250 of 258, a run of 11 is refused. Symbol 16 at index 0 has
                // no previous length to repeat.
                if (index + repeat > total || (c == 16 && index < 1)) {
                    release_length_records(rdram, ctx, s, z, true);
                    return bad();
                }
                const std::uint32_t value = c == 16 ? word(rdram, lengths + 4 * (index - 1)) : 0;
                for (; repeat != 0; --repeat) set_word(rdram, lengths + 4 * index++, value);
            }
            set_word(rdram, s + BlockState::index, index);
            release_chain(rdram, ctx, pointer(rdram, s + BlockState::length_table), z);
            set_word(rdram, s + BlockState::length_table, 0);
            set_word(rdram, literal_width, 9);
            set_word(rdram, distance_width, 6);
            call(rdram, ctx, zlib_inflate_trees_a_guess,
                 {257 + (t & 0x1F), 1 + ((t >> 5) & 0x1F), lengths, literal_width},
                 {distance_width, literal_table, distance_table, z});
            const std::int32_t built = result(ctx);
            if (built != ok) {
                // As with the code-length table, a failure other than bad data leaves the mode and
                // the lengths array in place. Index already equals the total, so a later call
                // decodes no further lengths and only builds the tables.
                if (built == data_error) {
                    release_length_records(rdram, ctx, s, z, false);
                    set_mode(block_bad);
                }
                r = built;
                return leave();
            }
            const gpr c = new_codes(word(rdram, literal_width), word(rdram, distance_width), word(rdram, literal_table),
                                    word(rdram, distance_table));
            // The block state does not refer to the new tables yet, so a reset could not find them
            // and they have to be released here.
            if (c == 0) {
                release_chain(rdram, ctx, pointer(rdram, distance_table), z);
                release_chain(rdram, ctx, pointer(rdram, literal_table), z);
                r = memory_error;
                return leave();
            }
            // The array is released before the lengths word is given to the code state, since
            // afterwards nothing would hold its address.
            stream_release(rdram, ctx, z, lengths);
            set_word(rdram, s + BlockState::sub, word(rdram, literal_table));
            set_word(rdram, s + BlockState::index, word(rdram, distance_table));
            set_word(rdram, s + BlockState::lengths, lo32(c));
            set_mode(block_codes);
            [[fallthrough]];
        }
        case block_codes: {
            // The decoder works on the records, so the Locals are written out first and read back
            // once it reports the end of the block.
            l.store(rdram, s, z);
            call(rdram, ctx, func_8002276C, {s, z, r, 0});
            r = result(ctx);
            if (r != stream_end) {
                // This exit bypasses leave() on purpose: the decoder has already updated the
                // records, and storing the older Locals would undo its progress.
                ctx->r[mips::v0] = flush_window(rdram, ctx, s, z, r);
                return;
            }
            r = ok;
            call(rdram, ctx, func_80022EFC, {pointer(rdram, s + BlockState::lengths), z, 0, 0});
            release_chain(rdram, ctx, pointer(rdram, s + BlockState::index), z);
            release_chain(rdram, ctx, pointer(rdram, s + BlockState::sub), z);
            l.load(rdram, s, z);
            if (word(rdram, s + BlockState::last) == 0) {
                set_mode(block_type);
                break;
            }
            // The trailer follows the last block: a whole byte still in the
            // buffer goes back to the input.
            if (l.k > 7) {
                l.k -= 8;
                ++l.n;
                l.p = addu(l.p, -1);
            }
            set_mode(block_dry);
            [[fallthrough]];
        }
        case block_dry:
            set_word(rdram, s + BlockState::write, lo32(l.q));
            r = flush_window(rdram, ctx, s, z, r);
            // Leaving stores the Locals again, so without this reload a write position moved by
            // the flush would be overwritten with the old one.
            l.q = pointer(rdram, s + BlockState::write);
            l.m = window_space(rdram, s, l.q);
            // The end is reported only once the window is empty; until then each call comes back
            // to this mode and flushes more.
            if (word(rdram, s + BlockState::read) != word(rdram, s + BlockState::write)) return leave();
            set_mode(block_done);
            [[fallthrough]];
        case block_done:
            // The mode stays block_done, so further calls give the same answer until a reset.
            r = stream_end;
            return leave();
        case block_bad:
            r = data_error;
            return leave();
        default:
            r = stream_error;
            return leave();
        }
    }
}
