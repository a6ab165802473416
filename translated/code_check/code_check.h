#pragma once
// The check of a code the player types on the front end: its digest looked
// up among the game's expected digests, and the code's bit in the progress
// record set, cleared or read; and the list of codes the save keeps.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 the 8 code bytes, a1 mode (low byte: 0 set, 1 clear, other read),
// a2 result byte: v0 = 0 no match (or code 4), 1 the code's bit is on
// afterwards, 2 it is off; the byte is 1 when the matched code is kept.
[[gnu::noinline]] void func_80076E00(std::uint8_t* rdram, RegisterContext* ctx);
// a0 code index (low byte): v0 = 1 when the save keeps the code, else 0.
[[gnu::noinline]] void func_80077014(std::uint8_t* rdram, RegisterContext* ctx);
// a0 table, a1 data, a2 length: v0 = the digest of the data.
[[gnu::noinline]] void func_80077054(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = a new 1024-byte digest table on the heap, 0 when it has no room.
[[gnu::noinline]] void func_800770A0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> code_check_functions();

}  // namespace translated
