#pragma once
// The native port hook the visibility test calls. It belongs to the port
// layer, which does not exist yet; this is the least of it that the
// translated code needs, to be moved there with the render context.
#include <atomic>
#include <cstdint>

#include "port/port_state.h"
#include "vantor/context.h"

namespace tollan64 {

// Multiplies f2 (single precision) by the widening ratio when it is above 1,
// unless the environment variable AESK_NO_CULL_WIDEN is set (read once, on
// the first call). Touches no other register and no RDRAM.
void widen_cull_limit(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace tollan64
