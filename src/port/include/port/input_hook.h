#pragma once
// Called after the controller read routine has written the game's pad
// records, so input can be recorded or replayed over them.
#include <cstdint>

struct RegisterContext;

namespace tollan64 {

// ctx->a0 holds the address of the game's four pad records. Recording and
// replay come with the diagnostics; until then the records pass unchanged.
void input_tick_hook(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace tollan64
