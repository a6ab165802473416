#pragma once
// The game image's tables of ready drawing commands: the blender's render
// modes of the one-cycle surfaces (opaque with depth compare and update;
// translucent, blended by the incoming alpha with depth compare only), and
// for every texture mode its combine command (colour and alpha from the
// texel in both cycles) and mode byte (one cycle). Without the combine
// commands every textured surface and every glyph combines to nothing.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The cycle-1 and cycle-2 halves of the blender together.
inline constexpr std::uint32_t opaque_mode[2] = {0x0C082330u, 0x03022330u};
inline constexpr std::uint32_t translucent_mode[2] = {0x00404B50u, 0x00104B50u};
// Colour and alpha from the texel in both cycles.
inline constexpr std::uint32_t texel_combine[2] = {0xFCFFFFFFu, 0xFFFCF279u};

std::vector<GameDatum> render_mode_values();
std::vector<GameDatum> texture_mode_values();

}  // namespace translated::testing
