#pragma once
// The memory-plan group: where framebuffers, the depth buffer and the
// game's buffers go, and the display-mode switch.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/boot_config.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// Memory plan: a0 range record, a1 heap-end word, a2 width, a3 height,
// sp+16 bits per pixel, sp+20 low byte 1 = with depth buffer;
// v0 = 1 when the range record was written, 0 when the heap-end word was.
[[gnu::noinline]] void func_800015B8(std::uint8_t* rdram, RegisterContext* ctx);
// Display-mode switch: a0 display-mode record, a1 buffer block, a2 audio
// block; v0 = 1 on success, 0 on failure.
[[gnu::noinline]] void func_80001AC8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> memory_plan_functions();

namespace memory_plan {

inline constexpr std::uint32_t top_gap_size = 0x100000;

}  // namespace memory_plan
}  // namespace translated
