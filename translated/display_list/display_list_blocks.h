#pragma once
// Walking and moving chains of display-list blocks, for every routine that
// does so inline. Block addresses come from RDRAM that game code and mods
// write, so every link is checked before it is followed, and a walk that
// outlasts any pool RDRAM could hold has met a cycle.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"
#include "records/display_list.h"

namespace translated::display_list {

mips::gpr block_next(std::uint8_t* rdram, const char* routine, mips::gpr block);
void set_block_next(std::uint8_t* rdram, const char* routine, mips::gpr block, mips::gpr next);
mips::gpr block_previous(std::uint8_t* rdram, const char* routine, mips::gpr block);
void set_block_previous(std::uint8_t* rdram, const char* routine, mips::gpr block, mips::gpr previous);

// The block of the chain whose next word is 0.
mips::gpr last_block(std::uint8_t* rdram, const char* routine, mips::gpr chain);

// The whole chain goes to the front of the free list in its own order; a
// chain of 0 leaves everything as it is.
void release_chain(std::uint8_t* rdram, const char* routine, mips::gpr chain);

// A block off the front of the free list, evicting the oldest cached
// texture-load list first when the list is empty. With nothing to evict the
// pool is exhausted: that stops with a message rather than handing out
// address 0.
mips::gpr take_block(std::uint8_t* rdram, RegisterContext* ctx, const char* routine);

// A record word in the current block of a side chain of records (64 a
// block): a full block is replaced by a fresh one from the chain's
// allocator first.
void append_record(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const records::RecordBlock& records,
                   GeneratedFunction* allocator, mips::gpr word);

}  // namespace translated::display_list
