#pragma once
// Keyframe animation of model part trees: the 32 animation slots, the
// relocation of a loaded animation set, seeking every track of an animation
// to a time and writing the parts' matrices from the enabled animations.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// Reset of the slot table; v0 = 1.
[[gnu::noinline]] void func_8007A2B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 part-matrix pointer array, a1 animation set, a2 part count; v0 slot handle or 0.
[[gnu::noinline]] void func_8007A310(std::uint8_t* rdram, RegisterContext* ctx);
// a0 part: stores its matrix address at the walk cursor, then walks its child and its next.
[[gnu::noinline]] void func_8007A4D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 root part, a1 animation set; v0 slot handle or 0, the slot owning its pointer array.
[[gnu::noinline]] void func_8007A540(std::uint8_t* rdram, RegisterContext* ctx);
// a0 loaded animation set, relocated in place.
[[gnu::noinline]] void func_8007A610(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot handle: frees the slot and what it allocated.
[[gnu::noinline]] void func_8007A73C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot handle, a1 animation index; v0 the animation's state handle or 0.
[[gnu::noinline]] void func_8007A858(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state handle: the animation is disabled.
[[gnu::noinline]] void func_8007A8E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot handle, a1 duration bits: every animation of the slot.
[[gnu::noinline]] void func_8007AC98(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot handle, a1 animation index, a2 normalised time bits: every track sought.
[[gnu::noinline]] void rspbootTextEnd(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state handle, a1 time bits: clamped to the duration, then sought.
[[gnu::noinline]] void func_8007A958(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot handle, a1 time bits: every animation clamped and sought.
[[gnu::noinline]] void func_8007AA48(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot handle: the enabled animations written into their parts' matrices.
[[gnu::noinline]] void func_8007AEA8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> animation_functions();

}  // namespace translated
