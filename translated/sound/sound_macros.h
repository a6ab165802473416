#pragma once
// The sound macro interpreter: one tick of a voice's macro (its pending
// start or cancel, a running wait, then up to 32 commands), the larger
// commands' handlers, and the reset of the channel owner tables.
#include <cstdint>

#include "halden/context.h"

// a0 voice record: one tick of its macro.
[[gnu::noinline]] void func_8008BCEC(std::uint8_t* rdram, RegisterContext* ctx);
// Every channel owner entry made 255 (none).
[[gnu::noinline]] void func_8008D380(std::uint8_t* rdram, RegisterContext* ctx);

// Command handlers: a0 voice record, a1 the command buffer; v0 non-zero when
// the macro stops for this tick. Wait; loop; a further voice into the chain;
// relative note and wait; sample; vibrato; note from a rate; volume envelope
// (a2 start value); random note; arithmetic (a2 operation 0-4); compare and
// branch (a2 0 equal, 1 less).
[[gnu::noinline]] void func_8008AAE0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008AC7C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008ADB4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008AF20(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008B05C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008B1AC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008B2EC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008B51C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008B6A0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008B8FC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008BB74(std::uint8_t* rdram, RegisterContext* ctx);
