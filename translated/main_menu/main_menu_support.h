#pragma once
// What the group's routines share.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::main_menu {

// value, unless the engine gave 0 for the model, instance or part named at
// `name`: the game would draw through it, so the port stops naming both.
mips::gpr required(std::uint8_t* rdram, const char* routine, mips::gpr value, const char* what, std::uint32_t name);

// Item i's line of an edited page in group 5: at its offsets from the
// line's place, scaled, its rest kept; with `hidden`, made clear right
// after its scale.
void place_item(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr panel, std::uint32_t i, bool hidden);

// A float level as the compiler's unsigned conversion (below 2^31 signed,
// above it offset) leaves it, cut to a colour or alpha byte.
inline std::uint32_t colour_byte(float v) { return mips::trunc_u_s(v, 2147483648.0f) & 0xFF; }

// A hand-built model node's 4x3 matrix made the identity.
void identity_matrix(std::uint8_t* rdram, mips::gpr matrix);

// The game's float remainder of x by y (its fmodf).
float remainder(std::uint8_t* rdram, RegisterContext* ctx, float x, float y);

// A front-end sound at the centre pan.
void front_end_sound(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t id, std::uint32_t volume);

}  // namespace translated::main_menu
