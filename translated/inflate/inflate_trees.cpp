/*
 * Builds the lookup tables that the code decoder walks, from lists of code lengths. func_800232B0
 * does the work for the code-length, dynamic and fixed sets; the routines around it choose the
 * symbol ranges and decide which results are acceptable. Each table sits behind a spare head entry
 * that links it to the next one allocated, and func_80023C38 follows those links to release a
 * whole set. The fixed tables are built once, from a static pool handed out by func_80023CB8, and
 * shared by later calls.
 */
#include "inflate/inflate_internal.h"

using namespace translated::inflate;
using namespace translated::records;

namespace {

constexpr int max_bits = 15;
constexpr std::uint32_t max_symbols = 288;

// The layout entry_operation and entry_bits take apart: operation 3 and 9 bits make 0x03090000. In
// a link, operation is the next table's index width and base its address.
void write_entry(std::uint8_t* rdram, gpr entry, std::uint32_t operation, std::uint32_t bits, std::uint32_t base) {
    set_word(rdram, entry, (operation << 24) | (bits << 16));
    set_word(rdram, entry + HuffEntry::base, base);
}

// The stack words go into the calling routine's own frame, which it has opened.
std::int32_t build(std::uint8_t* rdram, RegisterContext* ctx, gpr lengths, std::uint32_t n, std::uint32_t s, gpr bases,
                   gpr extra, gpr root_word, gpr width_word, gpr z) {
    call(rdram, ctx, func_800232B0, {lengths, n, s, bases}, {extra, root_word, width_word, z});
    return result(ctx);
}

void release_chain(std::uint8_t* rdram, RegisterContext* ctx, gpr chain, gpr z) {
    call(rdram, ctx, func_80023C38, {chain, z, 0, 0});
}

}  // namespace

// Counts the lengths, sorts the symbols by them, then assigns codes in ascending length and fills
// tables of at most l index bits, opening a linked one when a code is longer. data_error is
// returned before anything is allocated. With incomplete_code the tables are finished and the
// caller has to release them.
[[gnu::noinline]] void func_800232B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800232B0");
    const gpr lengths = ctx->r[mips::a0];
    const std::uint32_t n = lo32(ctx->r[mips::a1]);
    const std::uint32_t s = lo32(ctx->r[mips::a2]);
    const gpr bases = ctx->r[mips::a3];
    const gpr caller_sp = ctx->r[mips::sp];
    const gpr extra = mips::lw(rdram, caller_sp + 16);
    const gpr root_word = mips::lw(rdram, caller_sp + 20);
    const gpr width_word = mips::lw(rdram, caller_sp + 24);
    const gpr z = mips::lw(rdram, caller_sp + 28);
    // Counts, sorted symbols and the table stack are frame data nothing else reads.
    Frame frame(ctx, 1488);
    auto give = [&](std::int32_t code) { ctx->r[mips::v0] = code; };

    if (n > max_symbols || !mips::in_rdram(lengths, 4ull * n)) return give(data_error);
    int count[max_bits + 1] = {};
    for (std::uint32_t sym = 0; sym < n; ++sym) {
        std::uint32_t len = word(rdram, lengths + 4 * sym);
        if (len > max_bits) return give(data_error);
        ++count[len];
    }
    // No symbol has a code. This counts as ok with a root of 0, so callers that need a table must
    // test the root word. It also guarantees that the two searches below find a non-zero count.
    if (static_cast<std::uint32_t>(count[0]) == n) {
        set_word(rdram, root_word, 0);
        set_word(rdram, width_word, 0);
        return give(ok);
    }

    int l = static_cast<std::int32_t>(word(rdram, width_word));
    int k = 1;
    while (count[k] == 0) ++k;
    int j = k;
    if (l < j) l = j;
    int longest = max_bits;
    while (count[longest] == 0) --longest;
    const int g = longest;
    // The wanted width is held between the shortest and longest length in use: 9 becomes 7 if no
    // code is longer than 7 bits.
    if (l > g) l = g;
    // The decoder must index the root table with this width and not the one asked for.
    set_word(rdram, width_word, static_cast<std::uint32_t>(l));

    // Code space: a negative remainder is an over-subscribed set; what is left
    // over becomes invalid entries of the longest length.
    int y = 1 << j;
    for (; j < g; ++j, y <<= 1) {
        if ((y -= count[j]) < 0) return give(data_error);
    }
    if ((y -= count[g]) < 0) return give(data_error);
    // The main loop then runs through the y unassigned codes as well, so their table slots are
    // also written. Thirty 5-bit codes leave y = 2.
    count[g] += y;

    int offset[max_bits + 2] = {};
    for (int len = 1, sum = 0; len < g; ++len) {
        sum += count[len];
        // Lengths 1, 2, 2 put the 1-bit symbol at 0 and the 2-bit ones from 1.
        offset[len + 1] = sum;
    }
    std::uint32_t sorted[max_symbols];
    for (std::uint32_t sym = 0; sym < n; ++sym) {
        std::uint32_t len = word(rdram, lengths + 4 * sym);
        // Symbols of equal length stay in ascending order, which is the order Deflate assigns
        // codes in.
        if (len != 0) sorted[offset[len]++] = sym;
    }
    // Filling the list has moved offset[g] past its last symbol, so it now equals the number of
    // symbols with a code.
    const int symbols = offset[g];

    gpr table_of_level[max_bits + 1] = {};
    int prefix_of_level[max_bits + 1] = {};
    int code = 0;    // the current code, bit-reversed
    int next = 0;    // next sorted symbol
    int level = -1;  // current table level
    // Starting at -l makes the first code open the root table, which brings level and covered to
    // 0.
    int covered = -l;  // bits decoded by the levels above the current table
    gpr table = 0;
    int table_size = 0;
    gpr link_word = root_word;  // where the next table's address goes
    for (; k <= g; ++k) {
        for (int left = count[k]; left-- > 0;) {
            while (k > covered + l) {
                ++level;
                covered += l;
                int limit = g - covered;
                if (limit > l) limit = l;
                j = k - covered;
                // j begins just wide enough for a k-bit code. With j = 1 and one such code left, f
                // is 2 - 1 = 1 and doubles to 2 at the next length; if two codes have that length,
                // the table stops at j = 2 with its four slots used up.
                int f = 1 << j;
                if (f > left + 1) {
                    // Grow the table while the codes still to come leave patterns empty.
                    f -= left + 1;
                    int len = k;
                    if (j < limit) {
                        while (++j < limit) {
                            f <<= 1;
                            if (f <= count[++len]) break;
                            f -= count[len];
                        }
                    }
                }
                table_size = 1 << j;
                // The additional entry is the head in front of the table, whose base word holds
                // the chain link.
                gpr block = stream_alloc(rdram, ctx, z, static_cast<std::uint32_t>(table_size) + 1, HuffEntry::size);
                if (block == 0) {
                    // The chain starts at the root table and holds every table made so far,
                    // including those already backed out of. At level 0 there is nothing to
                    // release yet.
                    if (level != 0) release_chain(rdram, ctx, table_of_level[0], z);
                    return give(memory_error);
                }
                table = addu(block, HuffEntry::size);
                set_word(rdram, link_word, lo32(table));
                link_word = block + HuffEntry::base;
                set_word(rdram, link_word, 0);
                table_of_level[level] = table;
                if (level != 0) {
                    prefix_of_level[level] = code;
                    // The l bits above the parent's own prefix choose the parent slot that links
                    // here. With l = 9, a 12-bit code reaches its table through the slot given by
                    // its low 9 bits.
                    int index = code >> (covered - l);
                    write_entry(rdram, table_of_level[level - 1] + HuffEntry::size * index, static_cast<std::uint32_t>(j),
                                static_cast<std::uint32_t>(l), lo32(table));
                }
            }

            std::uint32_t operation;
            std::uint32_t base = 0;
            // The real symbols are used up; what remains are the codes added to count[g].
            if (next >= symbols) {
                operation = op_invalid;
            } else if (sorted[next] < s) {
                // With s at 257 the only plain symbol that is not a literal is 256, the end of the
                // block.
                operation = sorted[next] < 256 ? op_literal : op_no_link | op_end_of_block;
                base = sorted[next++];
            } else {
                // Symbols from s on index the base and extra lists: with s = 257, symbol 265 uses
                // item 8.
                std::uint32_t i = sorted[next++] - s;
                operation = word(rdram, extra + 4 * i) + op_base + op_no_link;
                base = word(rdram, bases + 4 * i);
            }
            // The code fills each slot whose low bits match it, whatever bits follow. A 3-bit code
            // in a 5-bit table has step 8 and takes 4 of the 32 slots.
            const int step = 1 << (k - covered);
            for (int index = code >> covered; index < table_size; index += step) {
                write_entry(rdram, table + HuffEntry::size * index, operation, static_cast<std::uint32_t>(k - covered),
                            base);
            }
            // Adds one to the bit-reversed code, carrying from the top bit downwards: for k = 3,
            // binary 100 becomes 010, then 110.
            int bit = 1 << (k - 1);
            for (; code & bit; bit >>= 1) code ^= bit;
            code ^= bit;
            // Back up over finished tables; a deeper one is always opened
            // again before the next entry is written, because codes come in
            // ascending length.
            while ((code & ((1 << covered) - 1)) != prefix_of_level[level]) {
                // Stops at level 0 at the latest, where the mask and the prefix are both 0.
                --level;
                covered -= l;
            }
        }
    }
    // A single 1-bit code leaves y = 1 but is accepted, since g is 1.
    give(y != 0 && g != 1 ? incomplete_code : ok);
}

// Builds the table for the code lengths' own code. With s equal to the symbol count, 19, all
// symbols are plain values, so the base and extra lists are never read and can be 0.
[[gnu::noinline]] void func_80023870(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80023870");
    const gpr lengths = ctx->r[mips::a0];
    const gpr width_word = ctx->r[mips::a1];
    const gpr table_word = ctx->r[mips::a2];
    const gpr z = ctx->r[mips::a3];
    Frame frame(ctx, 40);
    std::int32_t r = build(rdram, ctx, lengths, 19, 19, 0, 0, table_word, width_word, z);
    if (r == incomplete_code) {
        release_chain(rdram, ctx, pointer(rdram, table_word), z);
        r = data_error;
    } else if (r == ok && word(rdram, table_word) == 0) {
        // All 19 lengths zero: no table to look codes up in.
        r = data_error;
    }
    ctx->r[mips::v0] = r;
}

// The distance lengths follow the literal/length ones directly in the same array. Both width words
// hold the wanted width on entry and the width used on return. On failure neither set of tables
// stays allocated.
[[gnu::noinline]] void zlib_inflate_trees_a_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("zlib_inflate_trees_a_guess");
    const std::uint32_t literal_count = lo32(ctx->r[mips::a0]);
    const std::uint32_t distance_count = lo32(ctx->r[mips::a1]);
    const gpr lengths = ctx->r[mips::a2];
    const gpr literal_width = ctx->r[mips::a3];
    const gpr caller_sp = ctx->r[mips::sp];
    const gpr distance_width = mips::lw(rdram, caller_sp + 16);
    const gpr literal_table = mips::lw(rdram, caller_sp + 20);
    const gpr distance_table = mips::lw(rdram, caller_sp + 24);
    const gpr z = mips::lw(rdram, caller_sp + 28);
    Frame frame(ctx, 72);

    std::int32_t r = build(rdram, ctx, lengths, literal_count, 257, addr(length_bases), addr(length_extra),
                           literal_table, literal_width, z);
    if (r == ok && word(rdram, literal_table) == 0) {
        // No literal/length code at all, not even the end of the block.
        r = data_error;
    }
    if (r != ok) {
        // Only incomplete_code leaves tables to release: build frees its own when memory runs out,
        // and a data_error comes before the first allocation.
        if (r == incomplete_code) {
            release_chain(rdram, ctx, pointer(rdram, literal_table), z);
            r = data_error;
        }
        ctx->r[mips::v0] = r;
        return;
    }
    // A distance table of all zero lengths stays 0: the data may be all
    // literals, and the code decoder refuses a length code without it.
    r = build(rdram, ctx, lengths + 4 * literal_count, distance_count, 0, addr(distance_bases), addr(distance_extra),
              distance_table, distance_width, z);
    if (r != ok) {
        if (r == incomplete_code) {
            release_chain(rdram, ctx, pointer(rdram, distance_table), z);
            r = data_error;
        }
        // The literal tables were complete, but the caller gets an error and will not use them.
        release_chain(rdram, ctx, pointer(rdram, literal_table), z);
    }
    ctx->r[mips::v0] = r;
}

// Gives out the fixed tables, building them on the first call only. They live in the pool and not
// in the caller's stream, so they must not be passed to func_80023C38.
[[gnu::noinline]] void zlib_inflate_trees_b_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("zlib_inflate_trees_b_guess");
    const gpr targets[4] = {ctx->r[mips::a0], ctx->r[mips::a1], ctx->r[mips::a2], ctx->r[mips::a3]};
    Frame frame(ctx, 1272);
    if (word(rdram, addr(fixed_built)) == 0) {
        // The frame holds the 288 lengths, a stream record whose allocation
        // routine carves the pool, and the pool's counter.
        const gpr lengths = frame.slot(32);
        const gpr stream = lengths + 4 * 288;
        const gpr counter = stream + InflateStream::record_size;
        set_word(rdram, stream + InflateStream::alloc_routine, pool_alloc_routine);
        set_word(rdram, stream + InflateStream::release_routine, 0);
        set_word(rdram, stream + InflateStream::opaque, lo32(counter));
        set_word(rdram, counter, fixed_pool_entries);
        for (std::uint32_t sym = 0; sym < 288; ++sym) {
            // 24 codes of 7 bits, 152 of 8 and 112 of 9 fill the code space exactly.
            std::uint32_t len = sym < 144 ? 8 : sym < 256 ? 9 : sym < 280 ? 7 : 8;
            set_word(rdram, lengths + 4 * sym, len);
        }
        // The width has to be set before the build, which reads it as the wanted root size. At 7
        // bits the 8- and 9-bit codes go into linked tables.
        set_word(rdram, addr(fixed_literal_width), 7);
        build(rdram, ctx, lengths, 288, 257, addr(length_bases), addr(length_extra), addr(fixed_literal_table),
              addr(fixed_literal_width), stream);
        for (std::uint32_t sym = 0; sym < 30; ++sym) set_word(rdram, lengths + 4 * sym, 5);
        set_word(rdram, addr(fixed_distance_width), 5);
        // The result is not tested because incomplete_code is expected: 30 of the 32 five-bit
        // patterns are used, and the other two become invalid entries.
        build(rdram, ctx, lengths, 30, 0, addr(distance_bases), addr(distance_extra), addr(fixed_distance_table),
              addr(fixed_distance_width), stream);
        set_word(rdram, addr(fixed_built), 1);
    }
    // The order must match the four argument registers: both widths, then both tables.
    const std::uint32_t sources[4] = {fixed_literal_width, fixed_distance_width, fixed_literal_table,
                                      fixed_distance_table};
    for (int i = 0; i < 4; ++i) set_word(rdram, targets[i], word(rdram, addr(sources[i])));
    ctx->r[mips::v0] = 0;
}

// Releases every table of a set, given its root; a root of 0 releases nothing.
[[gnu::noinline]] void func_80023C38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80023C38");
    gpr table = ctx->r[mips::a0];
    const gpr z = ctx->r[mips::a1];
    Frame frame(ctx, 32);
    // Turn the chain around so that the root, made first, is released last.
    gpr reversed = 0;
    while (lo32(table) != 0) {
        gpr link = table - HuffEntry::size + HuffEntry::base;
        gpr next = pointer(rdram, link);
        set_word(rdram, link, lo32(reversed));
        reversed = table;
        table = next;
    }
    while (lo32(reversed) != 0) {
        gpr next = pointer(rdram, reversed - HuffEntry::size + HuffEntry::base);
        // The block begins at the head entry, one entry before the table address. The next link
        // was read first because it lies inside this block.
        stream_release(rdram, ctx, z, reversed - HuffEntry::size);
        reversed = next;
    }
    ctx->r[mips::v0] = 0;
}

// Hands out the pool from its top end downwards, counting in entries. With 100 left, a request for
// 33 leaves 67 and returns the address of entry 67, so the block covers entries 67 to 99.
[[gnu::noinline]] void func_80023CB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80023CB8");
    const gpr counter = ctx->r[mips::a0];
    const std::uint32_t left = word(rdram, counter) - lo32(ctx->r[mips::a1]);
    set_word(rdram, counter, left);
    ctx->r[mips::v0] = addr(fixed_pool + HuffEntry::size * left);
}
