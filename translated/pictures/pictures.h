#pragma once
// The front end's pictures: descriptors of pictures cut into tiles (made
// empty, like another, or solid from one shared white tile) and their small
// accessors, the drop shadows that follow a picture, and the full-screen
// fade.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- descriptors -----------------------------------------------------------------------

// a0 model descriptor, a1 width, a2 height, a3 flags, sp+16 reference
// width, sp+20 reference height: v0 a descriptor of the model's tiles, or 0.
[[gnu::noinline]] void ovl1_func_800A3BC8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the name printed into the file name, a1 tile width, a2 tile height,
// a3 flag byte: v0 a descriptor of the tiled picture file, cut into textures.
[[gnu::noinline]] void ovl1_func_800A3E80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 width, a1 height: v0 a solid picture of 64 x 16 tiles drawing one texture, or 0.
[[gnu::noinline]] void ovl1_func_800A4424(std::uint8_t* rdram, RegisterContext* ctx);
// Gives the last picture letter back: v0 the counter, as a signed byte.
[[gnu::noinline]] void ovl1_func_800A4DF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor, a1 x, a2 y (s16 each): places its sprite.
[[gnu::noinline]] void ovl1_func_800A4E04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor: v0 its sprite.
[[gnu::noinline]] void ovl1_func_800A4E38(std::uint8_t* rdram, RegisterContext* ctx);
// a0 pixel format code, a1 tile width, a2 tile height, a3 flags: v0 an
// empty descriptor, or 0.
[[gnu::noinline]] void ovl1_func_800A5428(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination, a1 source, a2 first source tile: copies the tile handles.
[[gnu::noinline]] void ovl1_func_800A54E0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- opening and tiles ----------------------------------------------------------------

// a0 descriptor, a1 build record, a2 file name, a3 job id: opens the picture
// (and its mask), sizing the grid on the first opening.
[[gnu::noinline]] void ovl1_func_800A3760(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name, a1 pixel format, a2 tile width, a3 tile height, sp+16
// flags, sp+20 job id: v0 a new descriptor with every tile built.
[[gnu::noinline]] void ovl1_func_800A4C2C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor, a1 file name, a2 job id: opens, builds every tile, closes.
[[gnu::noinline]] void ovl1_func_800A4DA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor, a1 build record, a2 tile count: builds that many tiles.
[[gnu::noinline]] void ovl1_func_800A4E44(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor, a1 build record: closes the picture.
[[gnu::noinline]] void ovl1_func_800A4F8C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file name: v0 the mask picture's name (a buffer of the overlay), 0
// when it does not fit.
[[gnu::noinline]] void ovl1_func_800A5548(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the picture job -------------------------------------------------------------------

// The job's body: a0 its job record. Never returns.
[[gnu::noinline]] void ovl1_func_800A4780(std::uint8_t* rdram, RegisterContext* ctx);
// a0 priority: creates and starts the job.
[[gnu::noinline]] void ovl1_func_800A4FE8(std::uint8_t* rdram, RegisterContext* ctx);
// Stops the job and drains the requester's queue: v0 -1.
[[gnu::noinline]] void ovl1_func_800A5030(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor, a1 file name: posts a request; v0 its ticket's low byte.
[[gnu::noinline]] void ovl1_func_800A5078(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte address: v0 1 and the ticket's low byte there when a reply came.
[[gnu::noinline]] void ovl1_func_800A512C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the fade --------------------------------------------------------------------------

// a0 draw list, a1 record with the size to cover, a2 speed (float bits).
[[gnu::noinline]] void ovl1_func_800A519C(std::uint8_t* rdram, RegisterContext* ctx);
// a2 frame time (float bits): v0 1 once opaque for 7 steps.
[[gnu::noinline]] void ovl1_func_800A52BC(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 while a fade runs.
[[gnu::noinline]] void ovl1_func_800A53B8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list: ends the running fade.
[[gnu::noinline]] void ovl1_func_800A53C8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- drop shadows ----------------------------------------------------------------------

// f12 highest level: the two gradient textures; v0 the second handle.
[[gnu::noinline]] void ovl1_func_800A4954(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 descriptor, a2 size (float bits), a3 priority: attaches a shadow.
[[gnu::noinline]] void ovl1_func_800A55E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 parent's list, a1 strips' list, a2 descriptor, a3 offset (float bits).
[[gnu::noinline]] void ovl1_func_800A5624(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 shadow record, a2 parent sprite, a3 width, sp+16
// height, sp+20 size (float bits), sp+24 priority: makes the strips.
[[gnu::noinline]] void ovl1_func_800A5640(std::uint8_t* rdram, RegisterContext* ctx);
// a0 parent's list, a1 strips' list, a2 shadow record, a3 offset (float bits).
[[gnu::noinline]] void ovl1_func_800A576C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> pictures_functions();

}  // namespace translated
