/*
 * Carries out file reads in small steps: each call moves the read in the current loader slot a
 * little further and returns 0 until it is finished, then 1. Progress lives in the slot's flags
 * and counters and in the inflate stream, so nothing in the local Read outlasts a call. Raw files
 * are copied from the cartridge straight to the destination, while compressed ones are fetched
 * into an input block and inflated, with output before the wanted offset discarded. Transfers are
 * started in one call and polled in later ones.
 */
#include "system/system_calls.h"
#include "heap/heap.h"
#include "inflate/inflate.h"
#include "system/system_dma.h"
#include "system/system_files.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;
using namespace translated::records;

namespace {

constexpr std::int32_t frame_size = 40;
constexpr std::uint32_t input_block_size = 4096;
constexpr std::uint32_t bounce_block_size = 16;
constexpr std::uint32_t bounce_transfer = 8;
// Caps the output room offered to the decoder at one time, which bounds the work of a single step.
constexpr std::uint32_t window_limit = 4096;
constexpr std::uint32_t heap_options_fs = 9;
constexpr std::uint32_t inflate_flush = 1;

// The read in the current loader slot, and what it reads.
struct Read {
    gpr slot;
    gpr request;
    gpr stream;
    std::uint32_t first;  // cartridge address of the file's first stored byte
    std::uint32_t offset;
    std::uint32_t count;
    gpr destination;
    std::uint32_t stored;
    bool raw;
};

// Follows slot, request, handle and directory entry afresh on each call, so changes a step makes
// to the request show in the next one. Slot and archive numbers are wrapped into their tables, but
// a handle number out of range stops.
Read current_read(std::uint8_t* rdram) {
    static constexpr const char* routine = "fs_read_compressed_guess";
    Read r{};
    r.slot = addr(FsLoaderSlot::base +
                  FsLoaderSlot::record_size * (mips::load_u32(rdram, addr(FsGlobals::current_slot)) % FsLoaderSlot::count));
    r.stream = r.slot + FsLoaderSlot::stream;
    r.request = checked(routine, mips::lw(rdram, r.slot + FsLoaderSlot::request), FsRequest::record_size);
    const std::uint32_t h = mips::load_u32(rdram, r.request + FsRequest::target);
    if (h >= FsHandle::count) stop(routine, "no file handle has the number", h);
    const gpr handle = addr(FsHandle::base + FsHandle::record_size * h);
    const gpr entry = checked(routine, mips::lw(rdram, handle + FsHandle::entry), FsDirEntry::record_size);
    const std::uint32_t archive = mips::load_u32(rdram, handle + FsHandle::archive) % FsArchive::count;
    // The directory offset is relative to the archive: a start of 0x100000 and an offset of 0x2340
    // give 0x102340.
    r.first = mips::load_u32(rdram, addr(FsArchive::base + FsArchive::record_size * archive + FsArchive::start)) +
              mips::load_u32(rdram, entry + FsDirEntry::data_offset);
    r.offset = mips::load_u32(rdram, r.request + FsRequest::place);
    r.count = mips::load_u32(rdram, r.request + FsRequest::amount);
    r.destination = mips::lw(rdram, r.request + FsRequest::destination);
    r.stored = mips::load_u32(rdram, entry + FsDirEntry::stored_size);
    r.raw = r.stored == stored_raw || (mips::lbu(rdram, entry + FsDirEntry::flags) & dir_flag_raw) != 0;
    return r;
}

std::uint32_t word(std::uint8_t* rdram, gpr base, std::uint32_t field) { return mips::load_u32(rdram, base + field); }
void set_word(std::uint8_t* rdram, gpr base, std::uint32_t field, std::uint32_t v) {
    mips::store_u32(rdram, base + field, v);
}
std::uint32_t flags(std::uint8_t* rdram, const Read& r) {
    return static_cast<std::uint32_t>(mips::lhu(rdram, r.slot + FsLoaderSlot::flags));
}
void set_flags(std::uint8_t* rdram, const Read& r, std::uint32_t v) { mips::sh(rdram, r.slot + FsLoaderSlot::flags, v); }

void start_transfer(std::uint8_t* rdram, RegisterContext* ctx, const Read& r, std::uint32_t cartridge, gpr destination,
                    std::uint32_t size) {
    const gpr slot = call(rdram, ctx, fs_dma_start_guess, {mips::sx32(cartridge), destination, mips::sx32(size)});
    // The slot remembers a single transfer for transfer_done to poll, so a second one must not
    // start before the first has ended.
    mips::sw(rdram, r.slot + FsLoaderSlot::dma_slot, slot);
}

bool transfer_done(std::uint8_t* rdram, RegisterContext* ctx, const Read& r) {
    return call(rdram, ctx, func_80003F54, {mips::lw(rdram, r.slot + FsLoaderSlot::dma_slot)}) != 0;
}

gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t size) {
    return call(rdram, ctx, func_800020C0, {size, heap_options_fs});
}

// Fetches 8 bytes into a block of their own, of which raw_step copies just the first. Sent
// directly to the destination, the transfer would write past the end of the caller's buffer.
void start_bounce(std::uint8_t* rdram, RegisterContext* ctx, const Read& r, std::uint32_t offset) {
    const gpr bounce = allocate(rdram, ctx, bounce_block_size);
    mips::sw(rdram, r.slot + FsLoaderSlot::block, bounce);
    set_flags(rdram, r, flags(rdram, r) | read_in_flight | read_bounce_started);
    start_transfer(rdram, ctx, r, r.first + offset, bounce, bounce_transfer);
}

// Even parts go straight into the destination; an odd last byte comes
// through a bounce block.
gpr raw_step(std::uint8_t* rdram, RegisterContext* ctx, const Read& r) {
    // A count of 7 at offset 0 goes like this: one call starts 6 bytes, a later one sees them done
    // and sets read_odd_next, the next moves place and destination on by 6 and starts the bounce,
    // and the last copies one byte and returns 1.
    const std::uint32_t f = flags(rdram, r);
    if ((f & read_in_flight) != 0) {
        if (!transfer_done(rdram, ctx, r)) return 0;
        if (mips::lbu(rdram, r.slot + FsLoaderSlot::odd) == 0) return 1;
        if ((f & read_bounce_started) != 0) {
            const gpr bounce = mips::lw(rdram, r.slot + FsLoaderSlot::block);
            mips::sb(rdram, checked("fs_read_compressed_guess", r.destination, 1), mips::lbu(rdram, bounce));
            call(rdram, ctx, func_8000227C, {bounce});
            mips::sw(rdram, r.slot + FsLoaderSlot::block, 0);
            return 1;
        }
        set_flags(rdram, r, (f & 0x73FF) | read_odd_next);
        return 0;
    }
    if ((f & read_odd_next) != 0) {
        const std::uint32_t step = r.count - 1;
        // The request itself is moved to the last byte, so the step that completes the bounce
        // finds the right destination through current_read.
        set_word(rdram, r.request, FsRequest::place, r.offset + step);
        set_word(rdram, r.request, FsRequest::destination, lo32(r.destination) + step);
        start_bounce(rdram, ctx, r, r.offset + step);
        return 0;
    }
    const std::uint32_t odd = r.count & 1;
    mips::sb(rdram, r.slot + FsLoaderSlot::odd, odd);
    // A single byte has no even part, so it goes to the bounce block at once.
    if (r.count == 1) {
        start_bounce(rdram, ctx, r, r.offset);
        return 0;
    }
    set_flags(rdram, r, f | read_in_flight);
    start_transfer(rdram, ctx, r, r.first + r.offset, r.destination, r.count - odd);
    return 0;
}

// Runs once per read, guarded by read_compressed_set_up, and must precede any decoding because it
// resets the counters and initialises the stream.
void set_up_compressed(std::uint8_t* rdram, RegisterContext* ctx, const Read& r) {
    std::uint32_t f = flags(rdram, r) | read_compressed_set_up;
    set_flags(rdram, r, f);
    mips::sw(rdram, r.slot + FsLoaderSlot::block, allocate(rdram, ctx, input_block_size));
    set_word(rdram, r.slot, FsLoaderSlot::cartridge, r.first);
    set_word(rdram, r.slot, FsLoaderSlot::fetched, 0);
    mips::sb(rdram, r.slot + FsLoaderSlot::odd, r.stored & 1);
    set_word(rdram, r.slot, FsLoaderSlot::chunk, 0);
    set_word(rdram, r.slot, FsLoaderSlot::decoded, 0);
    set_word(rdram, r.slot, FsLoaderSlot::previous_total, 0);
    // Transfers have even sizes: 101 stored bytes are fetched as 102, and the odd byte set above
    // records that one is padding.
    set_word(rdram, r.slot, FsLoaderSlot::to_fetch, (r.stored + 1) & ~1u);
    set_word(rdram, r.slot, FsLoaderSlot::to_deliver, r.count);
    // With offset 0 there is nothing to skip, so delivery_step is told at once to aim the output
    // at the destination.
    set_flags(rdram, r, f | (r.offset == 0 ? read_skip_over : read_offset_nonzero));
    // zlib reads these three fields when the stream is initialised, and null routines select its
    // own allocator, so they are cleared before the call.
    set_word(rdram, r.stream, InflateStream::alloc_routine, 0);
    set_word(rdram, r.stream, InflateStream::release_routine, 0);
    set_word(rdram, r.stream, InflateStream::opaque, 0);
    call(rdram, ctx, func_8002104C, {r.stream, addr(game_version_text), InflateStream::record_size});
}

// stuck: the decoder asked for input and produced nothing.
gpr input_action(std::uint8_t* rdram, RegisterContext* ctx, const Read& r, bool stuck = false) {
    const std::uint32_t f = flags(rdram, r);
    if ((f & read_in_flight) != 0) {
        if (!transfer_done(rdram, ctx, r)) return 0;
        // The arrival of the input is only noted here; decoding begins with the next call.
        set_flags(rdram, r, (f & 0x5FFF) | read_input_ready);
        return 0;
    }
    const std::uint32_t to_fetch = word(rdram, r.slot, FsLoaderSlot::to_fetch);
    // Once everything is fetched, empty fetches let the decoder flush what it
    // holds; but a stream stuck for input past the stored bytes would keep
    // the loader fetching nothing forever, so that broken file stops the port.
    if (to_fetch == 0 && stuck && word(rdram, r.stream, InflateStream::avail_in) == 0) {
            stop("fs_read_compressed_guess", "compressed file ends before its stream; stored size", r.stored);
    }
    set_flags(rdram, r, f | read_in_flight);
    std::uint32_t chunk = to_fetch < input_block_size ? to_fetch : input_block_size;
    const std::uint32_t fetched = word(rdram, r.slot, FsLoaderSlot::fetched);
    const gpr block = mips::lw(rdram, r.slot + FsLoaderSlot::block);
    start_transfer(rdram, ctx, r, word(rdram, r.slot, FsLoaderSlot::cartridge) + fetched, block, chunk);
    set_word(rdram, r.slot, FsLoaderSlot::to_fetch, to_fetch - chunk);
    // For 4097 stored bytes, 4098 are fetched: a chunk of 4096, then one of 2, which is cut to 1
    // here so that the decoder never sees the padding byte.
    if (to_fetch - chunk == 0 && mips::lbu(rdram, r.slot + FsLoaderSlot::odd) != 0) chunk -= 1;
    set_word(rdram, r.slot, FsLoaderSlot::chunk, chunk);
    set_word(rdram, r.slot, FsLoaderSlot::fetched, fetched + chunk);
    // Each chunk lands in the same block, so the input pointer returns to its start.
    mips::sw(rdram, r.stream + InflateStream::next_in, block);
    set_word(rdram, r.stream, InflateStream::avail_in, chunk);
    return 0;
}

// One decoding call; n gets the bytes it produced.
std::int32_t decode(std::uint8_t* rdram, RegisterContext* ctx, const Read& r, std::uint32_t& n) {
    const auto result = static_cast<std::int32_t>(call(rdram, ctx, zlib_inflate_guess, {r.stream, inflate_flush}));
    const std::uint32_t total = word(rdram, r.stream, InflateStream::total_out);
    // total_out runs over the whole stream, so the yield of one call is a difference: 6000 after
    // 4096 makes n 1904.
    n = total - word(rdram, r.slot, FsLoaderSlot::previous_total);
    set_word(rdram, r.slot, FsLoaderSlot::decoded, word(rdram, r.slot, FsLoaderSlot::decoded) + n);
    set_word(rdram, r.slot, FsLoaderSlot::previous_total, total);
    return result;
}

// In zlib 0 means progress and 1 the end of the stream. Other results, such as -5 for no progress
// possible, send the caller to input_action.
bool more_to_do(std::int32_t result) { return result == 0 || result == 1; }

// Decodes and discards the bytes before the offset; false: go on with input
// (produced gets the bytes decoded).
bool skip_step(std::uint8_t* rdram, RegisterContext* ctx, const Read& r, std::uint32_t& produced) {
    std::uint32_t f = flags(rdram, r);
    // In this path read_odd_next means that the input ran out with the window partly filled, so
    // the stream keeps its output pointer and remaining room instead of getting a new window.
    if ((f & read_odd_next) != 0) {
        set_flags(rdram, r, f & ~read_odd_next);
    } else {
        // Skipped bytes are decoded into the destination as scratch space, so the window may not
        // exceed count, nor pass the offset. For offset 10000 and count 3000 the windows are 3000,
        // 3000, 3000 and 1000.
        std::uint32_t window = r.offset - word(rdram, r.slot, FsLoaderSlot::decoded);
        if (window > r.count) window = r.count;
        if (window > window_limit) window = window_limit;
        set_word(rdram, r.slot, FsLoaderSlot::window, window);
        set_word(rdram, r.stream, InflateStream::avail_out, window);
        mips::sw(rdram, r.stream + InflateStream::next_out, r.destination);
    }
    std::uint32_t& n = produced;
    if (!more_to_do(decode(rdram, ctx, r, n))) return false;
    f = flags(rdram, r);
    if (word(rdram, r.stream, InflateStream::avail_in) == 0) {
        if (word(rdram, r.stream, InflateStream::avail_out) != 0) f |= read_odd_next;
        f &= ~read_input_ready;
    }
    if (word(rdram, r.stream, InflateStream::avail_out) == 0) {
        // Room is renewed even after the last window, and the first delivery then uses it; being
        // at most count, it still fits the destination.
        set_word(rdram, r.stream, InflateStream::avail_out, word(rdram, r.slot, FsLoaderSlot::window));
        mips::sw(rdram, r.stream + InflateStream::next_out, r.destination);
    }
    if (word(rdram, r.slot, FsLoaderSlot::decoded) >= r.offset) f |= read_skip_over;
    set_flags(rdram, r, f);
    return true;
}

// Decodes into the destination; result 1 when the stream has ended, 0 when
// not yet, -1: go on with input (produced gets the bytes decoded).
gpr delivery_step(std::uint8_t* rdram, RegisterContext* ctx, const Read& r, std::uint32_t& produced) {
    std::uint32_t f = flags(rdram, r);
    if ((f & read_skip_over) != 0) {
        // The flag is cleared so that the output pointer is set once; later calls continue where
        // zlib left it.
        set_flags(rdram, r, f & ~read_skip_over);
        mips::sw(rdram, r.stream + InflateStream::next_out, r.destination);
    }
    if (word(rdram, r.stream, InflateStream::avail_out) == 0) {
        const std::uint32_t left = word(rdram, r.slot, FsLoaderSlot::to_deliver);
        // The room follows what is still to deliver: 5000 bytes are offered as 4096 and then 904.
        set_word(rdram, r.stream, InflateStream::avail_out, left < window_limit ? left : window_limit);
    }
    std::uint32_t& n = produced;
    const std::int32_t result = decode(rdram, ctx, r, n);
    set_word(rdram, r.slot, FsLoaderSlot::to_deliver, word(rdram, r.slot, FsLoaderSlot::to_deliver) - n);
    if (!more_to_do(result)) return -1;
    // Used-up input clears the ready flag, which makes the next compressed_step fetch more.
    if (word(rdram, r.stream, InflateStream::avail_in) == 0) set_flags(rdram, r, flags(rdram, r) & ~read_input_ready);
    if (result == 1) {
        call(rdram, ctx, func_80020DD4, {r.stream});
        return 1;
    }
    return 0;
}

gpr compressed_step(std::uint8_t* rdram, RegisterContext* ctx, const Read& r) {
    // The first call falls through from set-up into starting the first fetch.
    if ((flags(rdram, r) & read_compressed_set_up) == 0) set_up_compressed(rdram, ctx, r);
    if ((flags(rdram, r) & read_input_ready) == 0) return input_action(rdram, ctx, r);
    std::uint32_t produced = 0;
    if (word(rdram, r.slot, FsLoaderSlot::decoded) < r.offset) {
        // A step that could not go on turns to input in the same call; having produced nothing, it
        // also reports the decoder as stuck, which input_action needs to recognise a truncated
        // file.
        return skip_step(rdram, ctx, r, produced) ? 0 : input_action(rdram, ctx, r, produced == 0);
    }
    const gpr delivered = delivery_step(rdram, ctx, r, produced);
    return delivered >= 0 ? delivered : input_action(rdram, ctx, r, produced == 0);
}

}  // namespace

[[gnu::noinline]] void fs_read_compressed_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("fs_read_compressed_guess");
    Frame frame(ctx, frame_size);
    // The byte a0 points to is cleared on every call, whichever path follows.
    mips::sb(rdram, checked("fs_read_compressed_guess", ctx->r[mips::a0], 1), 0);
    const Read r = current_read(rdram);
    ctx->r[mips::v0] = r.raw ? raw_step(rdram, ctx, r) : compressed_step(rdram, ctx, r);
}
