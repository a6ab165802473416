#pragma once
// The throttle of the kinds whose limits scale with K (the block's second
// word): the decelerate step, a floor, the accelerate button's analog boost,
// a cruise below a threshold and a cap, the speed following the target;
// then the per-frame control and the player's camera with the speed scale.
// Also the cockpit camera test the kinds' shots make.
#include <cstdint>

#include "halden/context.h"
#include "mission_kinds/kind_motion.h"
#include "records/mission_kinds.h"

namespace translated::mission_kinds {

// The accelerate button's analog entry of the object's player, 0 while the
// action is unbound (a mask of 0 has no bit, and entry 0 is another
// button's).
mips::gpr accelerate_analog_entry(std::uint8_t* rdram, RegisterContext* ctx, const KindObject& k);

// A scaled-throttle kind's update (a0 block, a1 dt bits), with its
// constants; the block starts with the object index and K.
void scaled_throttle_update(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t block_size,
                            const records::ScaledThrottle& c);

// True when player i looks through the cockpit camera (mode 3).
bool cockpit_camera(std::uint8_t* rdram, const char* routine, std::uint32_t i);

}  // namespace translated::mission_kinds
