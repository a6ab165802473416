#pragma once
// Small services of the front end, the cutscene player and the asset
// loader: priority-sorted element lists and their draw chains, the held and
// pressed button words of the four controllers, and the in-place halving of
// 24-bit texture images.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- element lists ------------------------------------------------------------

// a0 capacity: v0 = a new list header (0 when the heap has no room).
[[gnu::noinline]] void func_80058FEC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header: frees the entry array and the header.
[[gnu::noinline]] void func_80059048(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header, a1 value, a2 priority (low byte): inserts, switched off.
[[gnu::noinline]] void func_80058CC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header, a1 value: removes the value's entry.
[[gnu::noinline]] void func_80058DE4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header, a1 value, a2 switch byte (low byte).
[[gnu::noinline]] void func_800590CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header, a1 value: v0 = the entry's switch byte, 0 when absent.
[[gnu::noinline]] void func_8005907C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header, a1 value, a2 new priority: moves it, keeping its switch byte.
[[gnu::noinline]] void func_80059118(std::uint8_t* rdram, RegisterContext* ctx);
// a0 header: links the switched-on visible sprite objects in list order;
// v0 = the first, 0 when none.
[[gnu::noinline]] void func_80058EA8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- controller button words (controller index in the low byte of a0) ---------

// Polls controllers 0..3 into the held and pressed words.
[[gnu::noinline]] void func_8006E830(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: v0 = its input word, buttons and stick bits.
[[gnu::noinline]] void func_8006E8A4(std::uint8_t* rdram, RegisterContext* ctx);
// Clears every held and pressed word.
[[gnu::noinline]] void func_8006EA00(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: v0 = 1 when it answered the last read.
[[gnu::noinline]] void func_8006EA44(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: v0 = its input word, 0 while input is off.
[[gnu::noinline]] void func_8006EA70(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: v0 = its pressed word.
[[gnu::noinline]] void func_8006EAA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: reads the controllers until none of its buttons is down; v0 = 0.
[[gnu::noinline]] void func_8006EAC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller, a1 mask: the mask's bits leave its pressed word.
[[gnu::noinline]] void func_8006EB28(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: f0 = its stick x, scaled.
[[gnu::noinline]] void func_8006EBB8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 controller: f0 = its stick y, scaled.
[[gnu::noinline]] void func_8006EBF8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- texture halving ----------------------------------------------------------

// a0 three u16 outputs, a1 RGB pixels, a2 row length, a3 x (float bits),
// sp+16 y (float): the 2 x 2 box average at (x, y).
[[gnu::noinline]] void func_8006EC40(std::uint8_t* rdram, RegisterContext* ctx);
// a0 texture record: v0 = 1 when its 24-bit image was halved in place.
[[gnu::noinline]] void func_8006EDB0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> menu_support_functions();

}  // namespace translated
