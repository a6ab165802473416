/*
 * Reads a texture file whole into one heap block, counts the image chunks in it, steps between
 * them and turns the offsets in image headers into addresses. The FileBlock that read_file fills
 * is what the later checks measure against, so callers pass it along unchanged. A missing file or
 * a full heap comes back as a block of 0, while content that reaches outside the block ends the
 * process through file_stop. Nothing is kept between calls except what lies in rdram and the
 * register context.
 */
#include "texture_files/texture_files_support.h"

#include <cstdio>

#include "common/game_text.h"
#include "common/routine_support.h"
#include "halden/console_rdram.h"
#include "halden/fatal.h"
#include "heap/heap.h"
#include "records/game_progress.h"
#include "records/heap_block.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "system/system_files.h"

namespace translated::texture_files {

using mips::gpr;
using translated::support::call;
using namespace translated::records;

namespace {

// The header words a relocation adds the base to: the eight level words,
// the palette source and the name.
constexpr std::uint32_t relocated_words[] = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C,
                                             TextureSourceHeader::palette_source, TextureSourceHeader::name_address};

}  // namespace

std::string file_name(std::uint8_t* rdram, gpr name) { return translated::support::game_text(rdram, name, 63); }

void file_stop(const char* routine, const std::string& file, const char* what, std::uint32_t value) {
    std::printf("[aesk] %s: file \"%s\": %s 0x%08X\n", routine, file.c_str(), what, value);
    // Flushed by hand because the process ends on the next line, and a line still in the buffer
    // could be lost with it.
    std::fflush(stdout);
    vantor::fatal_end(1);
}

void report_missing(const char* routine, const std::string& file) {
    std::printf("[aesk] %s: no file \"%s\"\n", routine, file.c_str());
    std::fflush(stdout);
}

ReadFile read_file(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const std::string& file, gpr name,
                   std::uint32_t first, std::uint32_t second, bool read_length_is_size) {
    ReadFile out;
    const gpr set = mips::lw(rdram, mips::addr(game_mission_file));
    const std::uint32_t size = mips::lo32(call(rdram, ctx, func_8000548C, {set, name}));
    std::uint32_t length = size;
    if (!read_length_is_size) length = mips::lo32(call(rdram, ctx, func_80005864, {set, name}));
    // The length routines give 0 for a file that is not there.
    if (size == 0 || length == 0) {
        report_missing(routine, file);
        // The flag tells this case from a failed allocation below, which also returns a block of 0
        // but leaves missing false.
        out.missing = true;
        return out;
    }
    // Reading more bytes than were allocated would write past the block, so this is settled before
    // the heap is touched.
    if (length > size) file_stop(routine, file, "a length larger than the room the file system gives it:", length);
    gpr block = call(rdram, ctx, func_800020C0, {size, first});
    // A retry is made only when the second option differs from the first.
    if (block == 0 && second != first) block = call(rdram, ctx, func_800020C0, {size, second});
    if (!translated::support::allocated(routine, block, size)) return out;
    const gpr job = mips::lw(rdram, mips::addr(main_job_id));
    // The handle made here is used by the read and then handed to func_800053A0, so these three
    // calls depend on their order.
    const gpr handle = call(rdram, ctx, func_800051DC, {job, 0, set, name}, {0});
    call(rdram, ctx, func_800055A0, {job, 0, handle, 0}, {length, block});
    call(rdram, ctx, func_800053A0, {job, handle});
    // The block is bounded by the bytes read, not the bytes allocated: with size 0x110 and length
    // 0x104, the last 12 bytes count as outside.
    out.block = {block, length};
    return out;
}

std::uint32_t count_chunks(std::uint8_t* rdram, const char* routine, const std::string& file, const FileBlock& block) {
    if (block.size <= TextureBankChunk::trailer) return 0;
    std::uint32_t count = 0;
    std::uint64_t off = 0;
    // 64-bit offsets: a length word near 2^32 jumps past the end instead of
    // wrapping back into the file.
    while (block.size - off > TextureBankChunk::trailer) {
        const gpr chunk = block.start + static_cast<std::uint32_t>(off);
        // Tested before the chunk is counted, so a caller that visits only counted chunks finds a
        // whole header in each.
        if (!block.holds(mips::lo32(chunk), TextureBankChunk::header + TextureSourceHeader::size)) {
            file_stop(routine, file, "a chunk whose image header runs past the end of the file, at offset",
                      static_cast<std::uint32_t>(off));
        }
        ++count;
        // Rounds the length up to a multiple of 4 and adds 4: length 0x10 steps 0x14, 0x11 steps
        // 0x18. Length 0 still steps 4, so the loop cannot stand still.
        off += (static_cast<std::uint64_t>(mips::load_u32(rdram, chunk + TextureBankChunk::length)) + 7) & ~3ull;
        // Keeps block.size - off from going below zero, which as an unsigned value would be huge
        // and keep the loop running.
        if (off > block.size) break;
    }
    return count;
}

// Checks no bounds itself, so a walk has to end by the number count_chunks gave.
gpr next_chunk(std::uint8_t* rdram, gpr chunk) {
    return chunk + TextureBankChunk::step(mips::load_u32(rdram, chunk + TextureBankChunk::length));
}

// Works in place and only once per header: a second pass would add the base to finished addresses.
// With h at 0x80300000, the word 0x34 becomes 0x80300034.
void relocate_header(std::uint8_t* rdram, const char* routine, const std::string& file, gpr h, const FileBlock& block) {
    if (!block.holds(mips::lo32(h), TextureSourceHeader::size)) {
        file_stop(routine, file, "an image header past the end of the file, at", mips::lo32(h));
    }
    for (std::uint32_t w : relocated_words) {
        const std::uint32_t offset = mips::load_u32(rdram, h + w);
        // A word of 0 means the part is absent. It has to stay 0, since header_name and
        // require_header_in_block both test for that.
        if (offset == 0) continue;
        // Summed in 64 bits so that an offset such as 0xFFFFFFF0 lands beyond the block instead of
        // wrapping to just below h.
        const std::uint64_t target = static_cast<std::uint64_t>(mips::lo32(h)) + offset;
        if (!block.holds(target, 1)) file_stop(routine, file, "an image offset past the end of the file:", offset);
        mips::store_u32(rdram, h + w, static_cast<std::uint32_t>(target));
    }
}

// Runs after the addresses are made, so a stop reports the finished address, where relocate_header
// reports the raw offset.
void require_header_in_block(std::uint8_t* rdram, const char* routine, const std::string& file, gpr h,
                             const FileBlock& block) {
    for (std::uint32_t w : relocated_words) {
        const std::uint32_t address = mips::load_u32(rdram, h + w);
        if (address != 0 && !block.holds(address, 1)) {
            file_stop(routine, file, "an image offset past the end of the file, making", address);
        }
    }
}

// Meant for a header already relocated; before that the word is still an offset from h.
gpr header_name(std::uint8_t* rdram, const char* routine, const std::string& file, gpr h) {
    const gpr name = mips::lw(rdram, h + TextureSourceHeader::name_address);
    if (name == 0) file_stop(routine, file, "an image without a name, header at", mips::lo32(h));
    return name;
}

std::uint32_t heap_block_size(std::uint8_t* rdram, gpr block) {
    // The header sits directly below the body, so block must be the body's address. The header's
    // range is checked before its size word is read.
    translated::support::checked("heap block", block - HeapBlock::header_size, HeapBlock::header_size);
    return mips::load_u32(rdram, block - HeapBlock::header_size + HeapBlock::size);
}

}  // namespace translated::texture_files
