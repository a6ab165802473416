#pragma once
// The command write that every writer of the game's graphics does inline:
// the block-end test, the link to a fresh main block, and the store.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"
#include "records/display_list_commands.h"

namespace translated::display_list {

// wp, or the first slot of a new main block when a command of `size` bytes
// does not fit below dl_block_end at wp: then the link goes at wp first. An
// 8-byte command fits while wp is below the end; a longer one needs its
// last 8 bytes to start below it, so it never reaches the link slot.
mips::gpr make_room(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr wp, std::uint32_t size);

// Stores the command's words at wp (checked); returns wp + 8.
mips::gpr put_command(std::uint8_t* rdram, const char* routine, mips::gpr wp, records::commands::Words words);

// make_room and put_command at wp; returns the pointer after the command.
mips::gpr write_command(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr wp,
                        records::commands::Words words);

// The same for a command of several words (sizes 16 to 40 bytes).
mips::gpr write_long_command(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr wp,
                             const std::uint32_t* words, std::uint32_t count);

// The writers that keep their pointer in dl_write_ptr: one command there,
// and dl_write_ptr moved past it.
void write_at_dl_write_ptr(std::uint8_t* rdram, RegisterContext* ctx, const char* routine,
                           records::commands::Words words);

}  // namespace translated::display_list
