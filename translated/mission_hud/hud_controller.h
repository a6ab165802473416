#pragma once
// What the HUD controller's task handler shares with its frame: the block
// of a task, the per-frame update and draw, and the bounded text walk.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::mission_hud {

// The task's hud_block, 0 when its set-up found no room.
mips::gpr hud_block_of(std::uint8_t* rdram, const char* routine, mips::gpr task);
// Message 3: a0 block, the frame time's address.
void hud_update(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr block, mips::gpr time);
// Message 4: a0 block, the frame's draw record.
void hud_draw(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr block, mips::gpr draw);
// The length of the zero-terminated text at a; every byte of it inside
// RDRAM, else the port stops naming the routine.
std::uint32_t checked_text(std::uint8_t* rdram, const char* routine, mips::gpr a);

}  // namespace translated::mission_hud
