#pragma once
// The sky of a mission: the sky task (its dome around the camera, the
// billboards facing it, the sectors drawn around the view heading), the
// dome's preparation into sectors and rim quads, the fill rectangles below
// the dome's rim, and the scrolling cloud layers of one mission.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// Task handler: a0 task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_80053510(std::uint8_t* rdram, RegisterContext* ctx);
// a0 orientation frame, a1 sky data: chains the sectors in view into the dome.
[[gnu::noinline]] void func_80052BE4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sky data: sorts the dome's polygons into sectors and builds the rims.
[[gnu::noinline]] void func_800523B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw context, a1 sky data, a2 orientation frame: two fill rectangles.
[[gnu::noinline]] void func_80052D5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sky data: builds the cloud block.
[[gnu::noinline]] void func_800519A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw-list head word, a1 view camera, a2 sky data, a3 frame, sp+16 dome
// centre: scrolls the cloud layers and queues their visible tiles.
[[gnu::noinline]] void func_80051D34(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> sky_functions();

}  // namespace translated
