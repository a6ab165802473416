#pragma once
// What the texture file routines share: the file read whole into a heap
// block, the file's name for messages, the stop that names the routine and
// the file, the chunk count of bank and frame files, and the relocation of
// an image header held to the block it was read into. Texture files are
// outside input (mods bring them), so every offset, length and count they
// hold is checked against the block before it is used.
#include <cstdint>
#include <string>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::texture_files {

// The bytes of a heap block the routine may read: the file's contents.
struct FileBlock {
    mips::gpr start = 0;
    std::uint32_t size = 0;
    bool holds(std::uint64_t address, std::uint64_t bytes) const {
        const std::uint64_t s = mips::lo32(start);
        return address >= s && address + bytes <= s + size;
    }
};

// The NUL-terminated file name at name, at most 63 characters, for messages.
std::string file_name(std::uint8_t* rdram, mips::gpr name);

// One line naming the routine, the file and what is wrong with it; the
// process ends.
[[noreturn]] void file_stop(const char* routine, const std::string& file, const char* what, std::uint32_t value);
// One line naming the routine and the missing file; the routine goes on
// with nothing made.
void report_missing(const char* routine, const std::string& file);

// The file read into a new heap block: func_8000548C's size allocated with
// option `first` (then `second` when that gives 0), read_length bytes read
// (the file's length, or the allocated size when read_length_is_size) from
// offset 0. A missing file gives a block of 0 (and no read); a heap that has
// no block gives 0 after the allocation check's line.
struct ReadFile {
    FileBlock block;
    bool missing = false;
};
ReadFile read_file(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const std::string& file,
                   mips::gpr name, std::uint32_t first, std::uint32_t second, bool read_length_is_size);

// The chunks of a bank or frame file of len bytes at block: none for 16
// bytes or less; else the first, and one more for each step that leaves 17
// bytes or more. A step that jumps past the end ends the count; a counted
// chunk whose header runs past the end stops.
std::uint32_t count_chunks(std::uint8_t* rdram, const char* routine, const std::string& file, const FileBlock& block);
// The first byte of the chunk after the one at chunk.
mips::gpr next_chunk(std::uint8_t* rdram, mips::gpr chunk);

// The header at h relocated with base h, as func_8004CC88 does it; every
// address it makes must lie in the block.
void relocate_header(std::uint8_t* rdram, const char* routine, const std::string& file, mips::gpr h,
                     const FileBlock& block);
// A header relocated by func_8004CC88 itself: its addresses must lie in the block.
void require_header_in_block(std::uint8_t* rdram, const char* routine, const std::string& file, mips::gpr h,
                             const FileBlock& block);

// The address of the name a relocated header names; a header without one
// stops.
mips::gpr header_name(std::uint8_t* rdram, const char* routine, const std::string& file, mips::gpr h);

// The heap block's body size, from its header.
std::uint32_t heap_block_size(std::uint8_t* rdram, mips::gpr block);

}  // namespace translated::texture_files
