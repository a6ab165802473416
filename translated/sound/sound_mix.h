#pragma once
// The per-tick voice update and the mix buses: every voice's macro tick,
// LFOs, ramps, envelopes and glide turned into synthesizer pitch and gains,
// then the 32 buses' fades; the tempo table and the bus accessors.
#include <cstdint>

#include "halden/context.h"

// The tick entry (frame step from samples per tick and rate); the voices
// and buses themselves.
[[gnu::noinline]] void func_80084078(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800828A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 voice record: its glide prepared as the glide switch turns on.
[[gnu::noinline]] void func_80084124(std::uint8_t* rdram, RegisterContext* ctx);
// Tempo: a0 tempo, a1 player (0xFF none) stored; a0 voice record, v0 the
// tempo of its player.
[[gnu::noinline]] void func_80083EE0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800840F0(std::uint8_t* rdram, RegisterContext* ctx);
// Buses: a0 bus, a1 class set; a0 bus, v0 1 while its level A fades down.
[[gnu::noinline]] void func_80083F34(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80083F6C(std::uint8_t* rdram, RegisterContext* ctx);
