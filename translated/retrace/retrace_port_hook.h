#pragma once
// The port's hook inside the retrace thread, in its least form.
#include <cstdint>

#include "vantor/context.h"

namespace tollan64 {

// Sets v0 to 0 where the retrace thread computes its status byte, so that
// the byte is always 0.
void clear_v0_hook(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace tollan64
