/*
 * Drives the decoding of a zlib stream whose records live in emulated RDRAM: opening, resetting,
 * feeding, priming with a dictionary, resynchronising and closing. The stream record points to a
 * decoder state, which in turn points to a block decoder that does the actual decompression.
 * zlib_inflate_guess is a state machine over the state's mode word, so input may arrive in pieces
 * of any size and decoding resumes where it stopped. func_80020E4C must succeed before the other
 * stream routines accept a record, and func_80020DD4 ends its use. Arguments and results travel in
 * the emulated registers, with v0 carrying the result code.
 */
#include "inflate/inflate_internal.h"
#include "sdk/sdk_routines.h"

using namespace translated::inflate;
using namespace translated::records;

namespace {

// The first byte the version text must have.
constexpr std::uint32_t version_letter = 0x66;
// Marker counts a bad stream starts its resynchronisation scan with.
constexpr std::uint32_t marker_header = 5;
// The scan in func_80021638 runs while the count is below 4. Starting from 0 it searches for the
// marker; starting from 5 it does not run at all and the routine answers data_error.
constexpr std::uint32_t marker_data = 0;

gpr state_of(std::uint8_t* rdram, gpr z) { return pointer(rdram, z + InflateStream::state); }

// The method word has three uses in turn: the header's first byte, then the Adler-32 computed over
// the output, and in mode_bad the marker count. Entering mode_bad therefore destroys the earlier
// value.
void set_bad(std::uint8_t* rdram, gpr st, std::uint32_t marker) {
    set_word(rdram, st + InflateState::mode, mode_bad);
    set_word(rdram, st + InflateState::method, marker);
}

// The call leaves its own result in v0, so a caller that wants to report an error has to set its
// code afterwards.
void end_stream(std::uint8_t* rdram, RegisterContext* ctx, gpr z) {
    ctx->r[mips::a0] = z;
    func_80020DD4(rdram, ctx);
}

void reset_stream(std::uint8_t* rdram, RegisterContext* ctx, gpr z) {
    ctx->r[mips::a0] = z;
    func_80020D70(rdram, ctx);
}

// Only the low 32 bits decide whether the pointer is null, as the register itself is wider.
bool stream_in_rdram(gpr z) { return lo32(z) != 0 && mips::in_rdram(z, InflateStream::record_size); }

// A stream record in RDRAM with a decoder state: what every routine after
// initialisation asks for before it does anything.
bool has_state(std::uint8_t* rdram, gpr z) {
    return stream_in_rdram(z) && word(rdram, z + InflateStream::state) != 0;
}

// An empty area is never touched, wherever it points.
bool area_in_rdram(gpr p, std::uint32_t size) { return size == 0 || mips::in_rdram(p, size); }

}  // namespace

// a0 stream, a1 window bits (negative for raw data), a2 version text, a3 size of the caller's
// stream record. Allocates the state and then the block decoder; a failure after the first
// allocation goes through end_stream, which releases what exists so far.
[[gnu::noinline]] void func_80020E4C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80020E4C");
    const gpr z = ctx->r[mips::a0];
    std::int32_t w = static_cast<std::int32_t>(ctx->r[mips::a1]);
    const gpr version = ctx->r[mips::a2];
    const std::uint32_t size = lo32(ctx->r[mips::a3]);
    Frame frame(ctx, 32);
    auto give = [&](std::int32_t code) { ctx->r[mips::v0] = code; };

    // Version and record size are compared before the stream is touched, because a caller built
    // with another record layout would have its fields misread.
    if (lo32(version) == 0 || !mips::in_rdram(version, 1) || mips::lbu(rdram, version) != version_letter ||
        size != InflateStream::record_size) {
        return give(version_error);
    }
    if (!stream_in_rdram(z)) return give(stream_error);
    set_word(rdram, z + InflateStream::message, 0);
    // opaque is cleared only together with the default allocator; a caller's own allocator keeps
    // the value it came with.
    if (word(rdram, z + InflateStream::alloc_routine) == 0) {
        set_word(rdram, z + InflateStream::alloc_routine, default_alloc_routine);
        set_word(rdram, z + InflateStream::opaque, 0);
    }
    if (word(rdram, z + InflateStream::release_routine) == 0) {
        set_word(rdram, z + InflateStream::release_routine, default_release_routine);
    }
    const gpr st = stream_alloc(rdram, ctx, z, 1, InflateState::record_size);
    // Stored before the null test, so a failed allocation leaves 0 here and has_state turns later
    // calls away.
    set_word(rdram, z + InflateStream::state, lo32(st));
    if (st == 0) return give(memory_error);
    // Must be zero before any path to end_stream, since func_80020DD4 hands every non-zero blocks
    // pointer to func_800225A8.
    set_word(rdram, st + InflateState::blocks, 0);
    set_word(rdram, st + InflateState::raw, 0);
    // The sign selects the format: -15 becomes 15 with raw set, which means no header and no
    // checksum trailer.
    if (w < 0) {
        w = -w;
        set_word(rdram, st + InflateState::raw, 1);
    }
    if (w < 8 || w > 15) {
        end_stream(rdram, ctx, z);
        return give(stream_error);
    }
    set_word(rdram, st + InflateState::window_bits, static_cast<std::uint32_t>(w));
    const bool raw = word(rdram, st + InflateState::raw) != 0;
    // Raw data gets a null check routine because no trailer will be compared. The third argument
    // is the window size in bytes: 15 bits give 1 << 15 = 32768.
    call(rdram, ctx, func_80021894, {z, raw ? 0 : addr(adler32_routine), gpr{1} << w, 0});
    const gpr blocks = ctx->r[mips::v0];
    set_word(rdram, st + InflateState::blocks, lo32(blocks));
    if (blocks == 0) {
        end_stream(rdram, ctx, z);
        return give(memory_error);
    }
    reset_stream(rdram, ctx, z);
    give(ok);
}

// Opens a stream with the largest window, 15 bits. Version and size arrive in a1 and a2 and move
// up to a2 and a3 to make room for it.
[[gnu::noinline]] void func_8002104C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002104C");
    Frame frame(ctx, 24);
    call(rdram, ctx, func_80020E4C, {ctx->r[mips::a0], 15, ctx->r[mips::a1], ctx->r[mips::a2]});
}

// Readies an open stream for new data while keeping its allocations. Raw streams start directly at
// the blocks, the others at the header's first byte.
[[gnu::noinline]] void func_80020D70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80020D70");
    const gpr z = ctx->r[mips::a0];
    Frame frame(ctx, 32);
    if (!has_state(rdram, z)) {
        ctx->r[mips::v0] = stream_error;
        return;
    }
    const gpr st = state_of(rdram, z);
    set_word(rdram, z + InflateStream::total_in, 0);
    set_word(rdram, z + InflateStream::total_out, 0);
    set_word(rdram, z + InflateStream::message, 0);
    set_word(rdram, st + InflateState::mode, word(rdram, st + InflateState::raw) != 0 ? mode_blocks : mode_method);
    // The old check value lands in a frame word and is dropped.
    call(rdram, ctx, func_800217C0, {pointer(rdram, st + InflateState::blocks), z, frame.slot(24), 0});
    ctx->r[mips::v0] = ok;
}

// Releases the block decoder before the state, because the pointer to it is stored in the state.
// Zeroing the state word makes a second call return stream_error instead of releasing twice.
[[gnu::noinline]] void func_80020DD4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80020DD4");
    const gpr z = ctx->r[mips::a0];
    Frame frame(ctx, 32);
    if (!has_state(rdram, z) ||
        word(rdram, z + InflateStream::release_routine) == 0) {
        ctx->r[mips::v0] = stream_error;
        return;
    }
    const gpr st = state_of(rdram, z);
    const gpr blocks = pointer(rdram, st + InflateState::blocks);
    // Zero when initialisation failed before the block decoder existed; then only the state is
    // released.
    if (lo32(blocks) != 0) {
        call(rdram, ctx, func_800225A8, {blocks, z, frame.slot(24), 0});
    }
    stream_release(rdram, ctx, z, st);
    set_word(rdram, z + InflateStream::state, 0);
    ctx->r[mips::v0] = ok;
}

// a0 stream, a1 flush, which is only tested for being negative. Runs until input or output is
// exhausted, a dictionary is needed, the stream ends or an error appears. Position and partial
// values are kept in the records, so the next call continues in the same mode.
[[gnu::noinline]] void zlib_inflate_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("zlib_inflate_guess");
    const gpr z = ctx->r[mips::a0];
    const std::int32_t flush = static_cast<std::int32_t>(ctx->r[mips::a1]);
    Frame frame(ctx, 32);
    auto give = [&](std::int32_t code) { ctx->r[mips::v0] = code; };

    if (!stream_in_rdram(z)) return give(stream_error);
    const gpr st = state_of(rdram, z);
    const gpr next_in = pointer(rdram, z + InflateStream::next_in);
    if (lo32(st) == 0 || lo32(next_in) == 0 || flush < 0) return give(stream_error);
    // Records and areas the decoder will touch must lie in RDRAM.
    if (!mips::in_rdram(st, InflateState::record_size) ||
        !area_in_rdram(next_in, word(rdram, z + InflateStream::avail_in)) ||
        !area_in_rdram(pointer(rdram, z + InflateStream::next_out), word(rdram, z + InflateStream::avail_out))) {
        return give(stream_error);
    }
    const gpr blocks = pointer(rdram, st + InflateState::blocks);
    if (lo32(blocks) != 0 && !mips::in_rdram(blocks, BlockState::record_size)) return give(stream_error);

    // Holds the answer for running out of input: buffer_error until this call has taken a byte, ok
    // afterwards, so a caller can tell no progress from some.
    std::int32_t r = buffer_error;
    std::uint32_t byte = 0;
    auto take = [&] {
        const std::uint32_t avail = word(rdram, z + InflateStream::avail_in);
        if (avail == 0) return false;
        r = ok;
        const gpr p = pointer(rdram, z + InflateStream::next_in);
        byte = static_cast<std::uint32_t>(mips::lbu(rdram, p));
        set_word(rdram, z + InflateStream::next_in, lo32(p) + 1);
        set_word(rdram, z + InflateStream::avail_in, avail - 1);
        set_word(rdram, z + InflateStream::total_in, word(rdram, z + InflateStream::total_in) + 1);
        return true;
    };
    auto set_mode = [&](std::uint32_t mode) { set_word(rdram, st + InflateState::mode, mode); };
    // One byte of a four-byte value, most significant first, in modes
    // first .. first + 3; true when the fourth has come.
    auto assemble = [&](std::uint32_t mode, std::uint32_t first) {
        // The shifts run 24, 16, 8, 0. Bytes 12 34 56 78 build 0x12000000, 0x12340000, 0x12345600
        // and 0x12345678; the first byte ignores the old word, so nothing has to be cleared
        // beforehand.
        const std::uint32_t shift = 8 * (first + 3 - mode);
        const std::uint32_t so_far = mode == first ? 0 : word(rdram, st + InflateState::expected);
        set_word(rdram, st + InflateState::expected, so_far + (byte << shift));
        if (mode != first + 3) set_mode(mode + 1);
        return mode == first + 3;
    };

    for (;;) {
        const std::uint32_t mode = word(rdram, st + InflateState::mode);
        switch (mode) {
        case mode_method:
            if (!take()) return give(r);
            set_word(rdram, st + InflateState::method, byte);
            // The low four bits must be 8 (deflate), and the high four plus 8 give the window bits
            // the data needs. 0x78 needs 7 + 8 = 15 and is refused by a state opened with 14.
            if ((byte & 15) != 8 || (byte >> 4) + 8 > word(rdram, st + InflateState::window_bits)) {
                set_bad(rdram, st, marker_header);
            } else {
                set_mode(mode_flag);
            }
            break;
        case mode_flag:
            if (!take()) return give(r);
            // Both header bytes read as one big-endian number must divide by 31: 0x78 0x9C is
            // 30876 = 31 * 996. Bit 0x20 of the second byte announces a dictionary checksum; it is
            // clear in 0x9C, so the blocks follow at once.
            if ((word(rdram, st + InflateState::method) * 256 + byte) % 31 != 0) {
                set_bad(rdram, st, marker_header);
            } else {
                set_mode((byte & 0x20) != 0 ? mode_dict4 : mode_blocks);
            }
            break;
        case mode_dict4:
        case mode_dict3:
        case mode_dict2:
        case mode_dict1: {
            if (!take()) return give(r);
            if (!assemble(mode, mode_dict4)) break;
            // Publishes the checksum of the wanted dictionary. The caller should pass that
            // dictionary to func_8002156C, which is accepted only in mode_dict0.
            set_word(rdram, z + InflateStream::check, word(rdram, st + InflateState::expected));
            set_mode(mode_dict0);
            return give(need_dictionary);
        }
        // Reached when decoding is called again without the dictionary. The stream turns bad, but
        // with a marker count of 0 it can still be resynchronised.
        case mode_dict0:
            set_bad(rdram, st, marker_data);
            return give(stream_error);
        case mode_blocks:
            // The progress code goes in as the third argument, so the block decoder can return it
            // if it is unable to advance.
            call(rdram, ctx, zlib_inflate_blocks_guess, {blocks, z, r, 0});
            r = result(ctx);
            if (r == data_error) {
                set_bad(rdram, st, marker_data);
                break;
            }
            if (r != stream_end) return give(r);
            // The blocks have ended, so if input runs out before the trailer is complete the
            // answer is ok and not stream_end.
            r = ok;
            // The reset leaves the output's Adler-32 in the state for the trailer.
            call(rdram, ctx, func_800217C0, {blocks, z, st + InflateState::method, 0});
            set_mode(word(rdram, st + InflateState::raw) != 0 ? mode_done : mode_check4);
            break;
        case mode_check4:
        case mode_check3:
        case mode_check2:
        case mode_check1: {
            if (!take()) return give(r);
            if (!assemble(mode, mode_check4)) break;
            // Compares the trailer with the Adler-32 that the block reset wrote to the method
            // word. A mismatch uses marker_header, which rules out a resynchronisation.
            if (word(rdram, st + InflateState::expected) != word(rdram, st + InflateState::method)) {
                set_bad(rdram, st, marker_header);
            } else {
                set_mode(mode_done);
            }
            break;
        }
        case mode_done:
            // The mode does not change, so further calls return stream_end again without taking
            // input.
            return give(stream_end);
        case mode_bad:
            return give(data_error);
        default:
            return give(stream_error);
        }
    }
}

// a0 stream, a1 dictionary, a2 length. Valid only while the stream waits in mode_dict0; the
// dictionary fills the window so that the first blocks can refer back into it.
[[gnu::noinline]] void func_8002156C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8002156C");
    const gpr z = ctx->r[mips::a0];
    gpr dictionary = ctx->r[mips::a1];
    const std::uint32_t length = lo32(ctx->r[mips::a2]);
    Frame frame(ctx, 32);
    if (!has_state(rdram, z) ||
        word(rdram, state_of(rdram, z) + InflateState::mode) != mode_dict0) {
        ctx->r[mips::v0] = stream_error;
        return;
    }
    const gpr st = state_of(rdram, z);
    // An Adler-32 starts from 1. On a mismatch mode and check stay as they are, so the caller can
    // try another dictionary.
    call(rdram, ctx, func_80020B80, {1, dictionary, length, 0});
    if (lo32(ctx->r[mips::v0]) != word(rdram, z + InflateStream::check)) {
        ctx->r[mips::v0] = data_error;
        return;
    }
    set_word(rdram, z + InflateStream::check, 1);
    const std::uint32_t window = 1u << word(rdram, st + InflateState::window_bits);
    std::uint32_t used = length;
    // Only the tail fits, at most one byte less than the window: with 32768 and a length of 40000,
    // the last 32767 bytes are used and the pointer moves on by 7233.
    if (length >= window) {
        used = window - 1;
        dictionary = addu(dictionary, length - used);
    }
    call(rdram, ctx, func_800226A4, {pointer(rdram, st + InflateState::blocks), dictionary, used, 0});
    set_word(rdram, st + InflateState::mode, mode_blocks);
    ctx->r[mips::v0] = ok;
}

// Skips damaged input up to the next marker and restarts decoding at the block after it. A marker
// may be split between calls: the count stays in the method word, so 00 00 at the end of one
// buffer and FF FF at the start of the next are found.
[[gnu::noinline]] void func_80021638(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80021638");
    const gpr z = ctx->r[mips::a0];
    Frame frame(ctx, 32);
    if (!has_state(rdram, z)) {
        ctx->r[mips::v0] = stream_error;
        return;
    }
    const gpr st = state_of(rdram, z);
    // A stream that is already bad keeps its count, which is either the progress of an earlier
    // scan or the 5 that forbids scanning.
    if (word(rdram, st + InflateState::mode) != mode_bad) set_bad(rdram, st, marker_data);
    std::uint32_t n = word(rdram, z + InflateStream::avail_in);
    if (n == 0) {
        ctx->r[mips::v0] = buffer_error;
        return;
    }
    gpr p = pointer(rdram, z + InflateStream::next_in);
    if (!area_in_rdram(p, n)) {
        ctx->r[mips::v0] = stream_error;
        return;
    }
    // Looks for the length words 00 00 FF FF of an empty stored block.
    std::uint32_t m = word(rdram, st + InflateState::method);
    while (n != 0 && m < 4) {
        const std::uint32_t byte = static_cast<std::uint32_t>(mips::lbu(rdram, p));
        if (byte == (m < 2 ? 0u : 0xFFu)) {
            ++m;
        } else if (byte != 0) {
            m = 0;
        } else {
            // A zero where FF was expected can still belong to a marker. After 00 00 the count
            // stays 4 - 2 = 2, as the last two zeros count; after 00 00 FF it becomes 4 - 3 = 1,
            // for this zero alone.
            m = 4 - m;
        }
        p = addu(p, 1);
        --n;
    }
    const std::uint32_t scanned = lo32(p) - word(rdram, z + InflateStream::next_in);
    set_word(rdram, z + InflateStream::total_in, word(rdram, z + InflateStream::total_in) + scanned);
    set_word(rdram, z + InflateStream::next_in, lo32(p));
    set_word(rdram, z + InflateStream::avail_in, n);
    set_word(rdram, st + InflateState::method, m);
    if (m != 4) {
        ctx->r[mips::v0] = data_error;
        return;
    }
    // The reset clears both totals, so they are saved here and put back to keep counting over the
    // skipped part.
    const std::uint32_t total_in = word(rdram, z + InflateStream::total_in);
    const std::uint32_t total_out = word(rdram, z + InflateStream::total_out);
    reset_stream(rdram, ctx, z);
    set_word(rdram, z + InflateStream::total_in, total_in);
    set_word(rdram, z + InflateStream::total_out, total_out);
    // The reset chose mode_method for a stream with a header, but the data continues at a block
    // boundary, so the mode is overridden.
    set_word(rdram, st + InflateState::mode, mode_blocks);
    ctx->r[mips::v0] = ok;
}

// Ignores a0 and passes a1 and a2 on as the first two arguments. The result of func_800059AC stays
// in v0.
[[gnu::noinline]] void func_80023EA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80023EA0");
    Frame frame(ctx, 24);
    call(rdram, ctx, func_800059AC, {ctx->r[mips::a1], ctx->r[mips::a2], 0, 0});
}

// Ignores a0 and passes a1 on to func_8000598C as its first argument.
[[gnu::noinline]] void alSndpDelete(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("alSndpDelete");
    Frame frame(ctx, 24);
    call(rdram, ctx, func_8000598C, {ctx->r[mips::a1], 0, 0, 0});
}

namespace translated {

namespace {

// Each row holds the host function, its section, its guest address and its length in bytes:
// 0x80020D70 + 100 = 0x80020DD4, the next row's address. Rows are in ascending order and do not
// overlap.
constexpr FunctionEntry functions[] = {
    {func_80020B80, section_main, 0x80020B80, 488},
    {func_80020D70, section_main, 0x80020D70, 100},
    {func_80020DD4, section_main, 0x80020DD4, 120},
    {func_80020E4C, section_main, 0x80020E4C, 512},
    {func_8002104C, section_main, 0x8002104C, 44},
    {zlib_inflate_guess, section_main, 0x80021078, 1268},
    {func_8002156C, section_main, 0x8002156C, 204},
    {func_80021638, section_main, 0x80021638, 392},
    {func_800217C0, section_main, 0x800217C0, 212},
    {func_80021894, section_main, 0x80021894, 340},
    {zlib_inflate_blocks_guess, section_main, 0x800219E8, 3008},
    {func_800225A8, section_main, 0x800225A8, 252},
    {func_800226A4, section_main, 0x800226A4, 72},
    {func_800226F0, section_main, 0x800226F0, 124},
    {func_8002276C, section_main, 0x8002276C, 1936},
    {func_80022EFC, section_main, 0x80022EFC, 44},
    {func_80022F30, section_main, 0x80022F30, 888},
    {func_800232B0, section_main, 0x800232B0, 1472},
    {func_80023870, section_main, 0x80023870, 124},
    {zlib_inflate_trees_a_guess, section_main, 0x800238EC, 328},
    {zlib_inflate_trees_b_guess, section_main, 0x80023A34, 516},
    {func_80023C38, section_main, 0x80023C38, 128},
    {func_80023CB8, section_main, 0x80023CB8, 44},
    {func_80023CF0, section_main, 0x80023CF0, 416},
    {func_80023EA0, section_main, 0x80023EA0, 36},
    {alSndpDelete, section_main, 0x80023EC4, 32},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const FunctionEntry> inflate_functions() {
    return functions;
}

}  // namespace translated
