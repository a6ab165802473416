#pragma once
// What a sound handle does to every voice of its chain: the release, the
// loudness, and the channel controllers the voices' modulation slots follow.
#include <cstdint>

#include "halden/context.h"

// a0 handle: v0 0 when a voice was asked to release, else -1.
[[gnu::noinline]] void func_80083E50(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle: v0 the first voice's last volume, 0 for none.
[[gnu::noinline]] void func_80084194(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle, a1 7-bit value: controllers 7 (volume), 10 (pan) and 0x83;
// v0 0, or -1 when the handle's first voice is gone.
[[gnu::noinline]] void func_80083694(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800832AC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80083384(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle, a1 14-bit value: the pairs 0x84/0x85 and 0x80/0x81.
[[gnu::noinline]] void func_8008345C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80083578(std::uint8_t* rdram, RegisterContext* ctx);
