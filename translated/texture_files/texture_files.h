#pragma once
// The texture files group: image files read from the game's file system,
// their headers relocated and their images registered in the texture table
// (one image, the environment texture, a bank of images, a tall image cut
// into strips); flip-book animations of a registered texture from a frame
// file, and palette cycling of a texture's palette.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- texture files ------------------------------------------------------------------------

// a0 image header, a1 base: every non-zero offset of the header gets the base.
[[gnu::noinline]] void func_8004CC88(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name, a1 texture name or 0, a2 format flags: v0 = texture index.
[[gnu::noinline]] void func_8004CCD8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name: v0 = env_map_texture, the environment texture's index.
[[gnu::noinline]] void func_8004BBF8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name, a1 name prefix or 0, a2 u16 array or 0, a3 format flags,
// sp+16 group size: v0 = the array of texture indexes.
[[gnu::noinline]] void func_8004C6F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name, a1 name prefix, a2 strip height, a3 u16 array, sp+16 most
// strips, sp+20 format flags.
[[gnu::noinline]] void func_8004C9D8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- texture animations -----------------------------------------------------------------

// a0 entries: sets up the animation table.
[[gnu::noinline]] void func_8004C218(std::uint8_t* rdram, RegisterContext* ctx);
// Frees every allocated entry's frames and the table.
[[gnu::noinline]] void func_8004C27C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 texture name, a1 frame file name: v0 = entry index, 0xFFFF when none.
[[gnu::noinline]] void func_8004BFC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 entry, a1 rate (float bits), a2 flags: sets the entry running.
[[gnu::noinline]] void func_8004C30C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 entry, a1 rate (float bits): changes the rate.
[[gnu::noinline]] void func_8004C3A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 entry: v0 = its current frame.
[[gnu::noinline]] void func_8004C418(std::uint8_t* rdram, RegisterContext* ctx);
// f12 time step: advances every running animation.
[[gnu::noinline]] void func_8004BE50(std::uint8_t* rdram, RegisterContext* ctx);

// ---- palette cycling --------------------------------------------------------------------

// Frees all palette cycling slots.
[[gnu::noinline]] void func_8004C454(std::uint8_t* rdram, RegisterContext* ctx);
// a0 texture name, a1 first entry, a2 entry count, a3 rate (float bits),
// sp+16 flags: v0 = slot, 0xFFFF when none.
[[gnu::noinline]] void func_8004C47C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 time step: advances every slot in use.
[[gnu::noinline]] void func_8004C5C8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {
std::span<const FunctionEntry> texture_files_functions();
}  // namespace translated
