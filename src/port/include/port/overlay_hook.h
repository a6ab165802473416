#pragma once
// The hook at the entry of the game's load_overlay: keeps the function lookup
// in step with the overlay about to be loaded into the shared overlay area,
// tells the render context whether a front-end overlay is active, and starts
// a new input segment at every load of the missions overlay.
#include <cstdint>

#include "halden/context.h"

namespace tollan64 {

// a0 holds the overlay index (0 missions, 1 front end, 2 cutscenes); an index
// above 2 does nothing.
void register_overlay_hook(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace tollan64
