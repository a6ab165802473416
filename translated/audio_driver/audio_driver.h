#pragma once
// The audio driver group: the audio lock and the small routines the whole
// audio engine shares (cross product, sine, random numbers, memory through
// the engine's callbacks, binary search, voice-clock conversions).
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/audio.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// The audio lock: its token queue, take and give back (nesting on the
// holding thread); the frame function's own take and give.
[[gnu::noinline]] void func_80081458(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081380(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800813C8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081408(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081430(std::uint8_t* rdram, RegisterContext* ctx);

// a0 = result, a1 = u, a2 = v (three floats each): result = u × v.
[[gnu::noinline]] void func_80086E4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = phase, 4096 steps a period; v0 = the sine as a signed 16-bit value.
[[gnu::noinline]] void func_80086EB0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the next 16-bit random value.
[[gnu::noinline]] void func_80086F4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = size: v0 = a block from the engine's allocator; a0 = block: releases it.
[[gnu::noinline]] void func_80086F74(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086F98(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = key, a1 = table, a2 = count, a3 = element size, sp+16 = comparator
// address: v0 = the matching element, 0 for none.
[[gnu::noinline]] void func_80086FBC(std::uint8_t* rdram, RegisterContext* ctx);
// Voice-clock units (1/256 ms): a0 = address of milliseconds, made units;
// a0 = address of musical time, a1 = voice, made units; a0 = units, v0 = ms.
[[gnu::noinline]] void func_80087084(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80087094(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800870F4(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> audio_driver_functions();

namespace audio_driver {

// The voice layer's tempo of a voice, which musical time is counted in.
inline constexpr std::uint32_t voice_tempo_routine = 0x800840F0;

}  // namespace audio_driver
}  // namespace translated
