#pragma once
// The hook at the entry of the game's load_overlay: keeps the function lookup
// in step with the overlay about to be loaded into the shared overlay area,
// tells the render context whether a front-end overlay is active, and starts
// a new input segment at every load of the missions overlay.
#include <cstdint>

#include "vantor/context.h"

namespace tollan64 {

struct OverlayImage {
    std::uint32_t rom;
    std::uint32_t size;
};

// All three overlays load at one address; index 0 missions (the largest),
// 1 front end, 2 cutscenes.
inline constexpr std::uint32_t overlay_area = 0x800960E0;
inline constexpr OverlayImage overlay_images[3] = {{0x96CE0, 0x671E0}, {0xFDEC0, 0x287A0}, {0x126660, 0xB840}};

// a0 holds the overlay index; an index above 2 does nothing.
void register_overlay_hook(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace tollan64
