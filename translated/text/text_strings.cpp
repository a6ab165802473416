// The string file in use: its header read, then either the current
// language's block loaded whole and unscrambled (resident) or only its
// offset table loaded with the file kept open, each string read, unscrambled
// and put in capitals when it is shown (streamed). String files are outside
// input: their counts and offsets are held to the file.
#include <cstdio>
#include <string>

#include "common/game_text.h"
#include "common/routine_support.h"
#include "halden/fatal.h"
#include "heap/heap.h"
#include "records/game_progress.h"
#include "records/text.h"
#include "system/system_files.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::records;

#ifndef AESK_STRING_KEY
#error "the text group is built with AESK_STRING_KEY (translated/text/CMakeLists.txt)"
#endif

namespace translated::text {
// Loads a string file into game memory and hands out its strings by index. func_8004CEA0 checks
// the header and the current language's block, then fills one of two sets of globals: string_block
// for the resident mode, or string_offset_table, string_block_offset and string_file_handle for
// the streamed one. func_8004D09C looks up in the first; func_8004D178 reads through the second
// into a shared buffer whose address func_8004D220 gives. Both lookups check string_count, which
// the load sets to 0 when it gets no file or no memory. func_8004D0D4 releases both sets and has
// to run before another load, which overwrites the pointers without freeing them.
const std::uint8_t string_key = AESK_STRING_KEY;
}  // namespace translated::text

namespace {

// The two wrappers below pass one of these in a1; it decides which globals the load fills and so
// which lookup has strings afterwards.
constexpr std::uint32_t resident = 0, streamed = 1;

// Does not return, so the code after each check in the load can rely on what was tested. The flush
// puts the message out before the run ends.
[[noreturn]] void file_stop(const char* routine, const std::string& file, const char* what, std::uint32_t value) {
    std::printf("[aesk] %s: string file \"%s\": %s 0x%08X\n", routine, file.c_str(), what, value);
    std::fflush(stdout);
    vantor::fatal_end(1);
}

// Reads the header's copy in game memory, so it holds good only after func_8004CEA0 has read the
// file's first bytes there.
std::uint32_t header_word(std::uint8_t* rdram, std::uint32_t offset) {
    return mips::load_u32(rdram, addr(string_file_header + offset));
}

// A length of 0 makes no call and leaves the target as it was; an empty streamed string comes
// through here that way.
void read(std::uint8_t* rdram, RegisterContext* ctx, gpr handle, std::uint32_t offset, std::uint32_t length, gpr to) {
    if (length == 0) return;
    const gpr job = mips::lw(rdram, addr(main_job_id));
    call(rdram, ctx, func_800055A0, {job, 0, handle, offset}, {length, to});
}

void close(std::uint8_t* rdram, RegisterContext* ctx, gpr handle) {
    call(rdram, ctx, func_800053A0, {mips::lw(rdram, addr(main_job_id)), handle});
}

// The end of the streamed block: the offset after the block's own in the
// header, the block being the language whose offset the open kept.
std::uint32_t streamed_block_end(std::uint8_t* rdram) {
    // Matching the stored offset keeps the end right even if text_language has changed since the
    // file was opened.
    const std::uint32_t start = mips::load_u32(rdram, addr(string_block_offset));
    const std::uint32_t languages = mips::load_u16(rdram, addr(string_file_header + StringFileHeader::language_count));
    for (std::uint32_t l = 0; l < languages && l < StringFileHeader::most_languages; ++l) {
        if (header_word(rdram, StringFileHeader::block_offset(l)) == start) {
            return header_word(rdram, StringFileHeader::block_offset(l + 1));
        }
    }
    // With no match the block counts as empty: the caller subtracts the same start, gets an end of
    // 0 and shows its last string as empty.
    return start;
}

}  // namespace

// Takes the file's name in a0 and the mode in a1. It returns 1 on every path that returns, also
// when nothing was loaded, so the result does not tell whether there are strings; string_count
// does.
void func_8004CEA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004CEA0");
    constexpr const char* routine = "func_8004CEA0";
    const gpr name = ctx->r[mips::a0];
    const std::uint32_t mode = mips::lo32(ctx->r[mips::a1]);
    Frame frame(rdram, ctx, 0x28, 0x24);
    const std::string file = translated::support::game_text(rdram, name, 63);
    const gpr set = mips::lw(rdram, addr(game_mission_file));
    // The file's length holds its offsets; 0: the file is not there.
    const std::uint32_t length = mips::lo32(call(rdram, ctx, func_80005864, {set, name}));
    ctx->r[mips::v0] = 1;
    if (length < StringFileHeader::size) {
        if (length == 0) {
            std::printf("[aesk] %s: no string file \"%s\"\n", routine, file.c_str());
            std::fflush(stdout);
            // No strings: every lookup gives none.
            mips::sh(rdram, addr(string_count), 0);
            ctx->r[mips::v0] = 1;
            return;
        }
        file_stop(routine, file, "a file shorter than its header, bytes", length);
    }
    const gpr job = mips::lw(rdram, addr(main_job_id));
    const gpr h = call(rdram, ctx, func_800051DC, {job, 0, set, name}, {1});
    read(rdram, ctx, h, 0, StringFileHeader::size, addr(string_file_header));
    const std::uint32_t n = mips::load_u16(rdram, addr(string_file_header + StringFileHeader::string_count));
    mips::sh(rdram, addr(string_count), n);
    const std::uint32_t languages = mips::load_u16(rdram, addr(string_file_header + StringFileHeader::language_count));
    if (languages == 0 || languages > StringFileHeader::most_languages) {
        file_stop(routine, file, "a language count the header cannot hold:", languages);
    }
    // The reset is written back, so it outlasts this load: language 5 with a file of 3 languages
    // becomes 0 for later readers of text_language too.
    if (mips::lbu(rdram, addr(text_language)) >= languages) mips::sb(rdram, addr(text_language), 0);
    const std::uint32_t L = mips::lbu(rdram, addr(text_language));
    const std::uint32_t start = header_word(rdram, StringFileHeader::block_offset(L));
    const std::uint32_t end = header_word(rdram, StringFileHeader::block_offset(L + 1));
    // A block runs from its own offset to the next one, so the header holds one offset more than
    // it has languages. With start <= end and end <= length, start is inside the file as well.
    if (end < start || end > length) file_stop(routine, file, "a language block past the end of the file, ending at", end);
    const std::uint32_t size = end - start;
    // The block opens with one 16-bit offset per string; 100 strings need at least 200 bytes
    // before any text. This check also keeps the loops below, which begin at or run up to 2 * n,
    // inside the block.
    if (size < 2 * n) file_stop(routine, file, "more strings than the language block holds:", n);
    if (mode == resident) {
        const gpr B = call(rdram, ctx, func_800020C0, {size, 0});
        mips::sw(rdram, addr(string_block), B);
        if (!translated::support::allocated(routine, B, size)) {
            close(rdram, ctx, h);
            // A count of 0 makes func_8004D09C refuse every index, whatever string_block holds.
            mips::sh(rdram, addr(string_count), 0);
            ctx->r[mips::v0] = 1;
            return;
        }
        read(rdram, ctx, h, start, size, B);
        close(rdram, ctx, h);
        // Each byte is XORed with the stored byte before it, and only the first with string_key.
        // With a key of 0x20, stored 0x61 0x23 gives 0x41 0x42. One chain runs through all strings
        // of the block; the offset table in front is not scrambled.
        std::uint32_t key = translated::text::string_key;
        for (std::uint32_t k = 2 * n; k < size; ++k) {
            // The stored byte is kept before it is overwritten in place, since it is the key for
            // the next one.
            const std::uint32_t stored = mips::lbu(rdram, B + k);
            mips::sb(rdram, B + k, key ^ stored);
            key = stored;
        }
        // Every string must lie in the block and end there: the callers read
        // each to its NUL.
        if (n > 0 && mips::lbu(rdram, B + size - 1) != 0) file_stop(routine, file, "a last string without its end, block bytes", size);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t o = mips::lhu(rdram, B + StringBlock::offset(i));
            // Offsets count from the start of the block, table included. With 3 strings in a block
            // of 40 bytes, 6 to 39 are accepted; together with the NUL in the last byte this stops
            // any reader inside the block.
            if (o < 2 * n || o >= size) file_stop(routine, file, "a string offset outside its language block:", o);
        }
    } else if (mode == streamed) {
        // Stored before the table is allocated, so that func_8004D0D4 can still close the file if
        // the allocation fails.
        mips::sw(rdram, addr(string_file_handle), h);
        const gpr T = call(rdram, ctx, func_800020C0, {2 * n, 0});
        mips::sw(rdram, addr(string_offset_table), T);
        if (!translated::support::allocated(routine, T, 2 * n)) {
            mips::sh(rdram, addr(string_count), 0);
            ctx->r[mips::v0] = 1;
            return;
        }
        read(rdram, ctx, h, start, 2 * n, T);
        mips::store_u32(rdram, addr(string_block_offset), start);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t o = mips::lhu(rdram, T + StringBlock::offset(i));
            // An offset equal to the size is let through here, unlike in the resident mode: it
            // gives a string of length 0, for which nothing is read.
            if (o < 2 * n || o > size) file_stop(routine, file, "a string offset outside its language block:", o);
        }
    }
    ctx->r[mips::v0] = 1;
}

void func_8004D080(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D080");
    Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8004CEA0, {ctx->r[mips::a0], resident});
}

void func_8004D15C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D15C");
    Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8004CEA0, {ctx->r[mips::a0], streamed});
}

// Returns the string's address inside the resident block, or 0 for an index outside 0..count-1 or
// with no block loaded. The index is compared signed, so a negative one is refused too. The
// address is good until func_8004D0D4 frees the block.
void func_8004D09C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D09C");
    const std::int32_t i = static_cast<std::int32_t>(mips::lo32(ctx->r[mips::a0]));
    const std::int32_t n = static_cast<std::int32_t>(mips::lhu(rdram, addr(string_count)));
    const gpr B = mips::lw(rdram, addr(string_block));
    if (i < 0 || i >= n || B == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    ctx->r[mips::v0] = mips::addu(B, mips::lhu(rdram, B + StringBlock::offset(static_cast<std::uint32_t>(i))));
}

// Returns no address: the text is left in string_stream_buffer, and the next call overwrites it,
// so a caller that needs it longer has to copy it.
void func_8004D178(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D178");
    const std::uint32_t i = mips::lo32(ctx->r[mips::a0]);
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr buffer = addr(string_stream_buffer);
    const gpr T = mips::lw(rdram, addr(string_offset_table));
    const std::uint32_t n = mips::lhu(rdram, addr(string_count));
    const gpr handle = mips::lw(rdram, addr(string_file_handle));
    // No such string (or no streamed file): an empty one.
    if (T == 0 || i >= n || mips::lo32(handle) == no_string_file) {
        mips::sb(rdram, buffer, 0);
        return;
    }
    const std::uint32_t base = mips::load_u32(rdram, addr(string_block_offset));
    const std::uint32_t o = mips::lhu(rdram, T + StringBlock::offset(i));
    // The last string ends with its block.
    const std::uint32_t e = i + 1 < n ? mips::lhu(rdram, T + StringBlock::offset(i + 1)) : streamed_block_end(rdram) - base;
    // Offsets 10 and 16 give 6 bytes. Offsets that do not rise give 0, where the unsigned
    // difference would wrap to a huge length.
    std::uint32_t length = e > o ? e - o : 0;
    // One byte is kept back for the closing NUL; a longer string is cut.
    if (length > string_stream_buffer_size - 1) length = string_stream_buffer_size - 1;
    read(rdram, ctx, handle, base + o, length, buffer);
    // The key starts afresh for each string here, as each is read on its own, while the resident
    // load carries it on from string to string.
    std::uint32_t key = translated::text::string_key;
    std::uint32_t k = 0;
    for (; k < length; ++k) {
        const std::uint32_t stored = mips::lbu(rdram, buffer + k);
        std::uint32_t plain = (key ^ stored) & 0xFF;
        key = stored;
        // Only a to z change, 0x61 becoming 0x41. The key was already taken from the stored byte,
        // so the capitals do not disturb the chain.
        if (plain >= 'a' && plain <= 'z') plain -= 0x20;
        mips::sb(rdram, buffer + k, plain);
        if (plain == 0) return;
    }
    // A string that does not end within what was read ends here.
    mips::sb(rdram, buffer + k, 0);
}

void func_8004D220(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D220");
    (void)rdram;
    ctx->r[mips::v0] = addr(string_stream_buffer);
}

// May be called with either mode loaded, with none, or twice: each part is released only if its
// global is set, and the global is then reset. string_count stays, but both lookups also test
// their pointer and so give no string.
void func_8004D0D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004D0D4");
    Frame frame(rdram, ctx, 0x18, 0x14);
    if (mips::lw(rdram, addr(string_block)) != 0) call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(string_block))});
    if (mips::lw(rdram, addr(string_offset_table)) != 0) {
        call(rdram, ctx, func_8000227C, {mips::lw(rdram, addr(string_offset_table))});
    }
    if (mips::load_u32(rdram, addr(string_file_handle)) != no_string_file) {
        close(rdram, ctx, mips::lw(rdram, addr(string_file_handle)));
        mips::store_u32(rdram, addr(string_file_handle), no_string_file);
    }
    mips::sw(rdram, addr(string_block), 0);
    mips::sw(rdram, addr(string_offset_table), 0);
}
