#pragma once
// Overlay loading: the three code overlays share one load address; switching
// copies the chosen one in from the cartridge and clears its zero area.
#include <cstdint>

#include "records/addresses.h"
#include "records/file_system.h"
#include "halden/context.h"

// a0 overlay id.
[[gnu::noinline]] void load_overlay(std::uint8_t* rdram, RegisterContext* ctx);
// a0 segment list; v0 = 1.
[[gnu::noinline]] void dma_segment_list_guess(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::system {

}  // namespace translated::system
