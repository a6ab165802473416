#pragma once
// The audio driver group: start-up and shutdown, the audio thread, the audio
// lock, and the small routines the whole audio engine shares (cross
// product, sine, random numbers, memory through the engine's callbacks,
// binary search, voice-clock conversions).
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/audio.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// Start-up entry points: a0 rate, a1 voices, a2 music and a3 effect voice
// limits, sp+16 delay ms, sp+20 flags; v0 0 once started. The first start,
// the start again after a stop that kept the thread; the two stops.
[[gnu::noinline]] void func_80087100(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80087214(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800871D8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800872EC(std::uint8_t* rdram, RegisterContext* ctx);

// The driver's start-up (a0 = address of the rate, rewritten with the rate
// obtained; a1 voices, a2 delay ms, a3 flags or mode) and its parts.
[[gnu::noinline]] void func_80080D38(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800814A0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80080AE4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007E670(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007E8F0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007EF84(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007F1D8(std::uint8_t* rdram, RegisterContext* ctx);
// Shutdown with the audio thread, and keeping it.
[[gnu::noinline]] void func_80080EA0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008106C(std::uint8_t* rdram, RegisterContext* ctx);
// The audio thread: the output ring, one buffer queued per event.
[[gnu::noinline]] void func_8007E280(std::uint8_t* rdram, RegisterContext* ctx);

// The frame function; the voices' position latch; one record per block
// (a0 output buffer, a1 the block's sample offset); the task of the
// previous call's records.
[[gnu::noinline]] void func_80080604(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008057C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80080280(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void build_audio_task(std::uint8_t* rdram, RegisterContext* ctx);
// The delay effect: a0 = AudioEffectParams, made active (directly and for
// the sound API); the active one released.
[[gnu::noinline]] void func_8007E494(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081868(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081884(std::uint8_t* rdram, RegisterContext* ctx);

// The audio lock: its token queue, take and give back (nesting on the
// holding thread); the frame function's own take and give.
[[gnu::noinline]] void func_80081458(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081380(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800813C8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081408(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081430(std::uint8_t* rdram, RegisterContext* ctx);

// Synthesis, one entry a sounding voice a block: a0 = SynthVoice, a2 =
// entry slot (a1 unused); the envelope step (a0 voice, a1 samples, a2 byte
// that gets 0 when the release has ended); the position advance (a0 voice,
// a1 samples); f12 -> f0 truncated to an unsigned word, as a double; the
// write-back walk (a0 line, a1 end; v0 the next line cursor).
[[gnu::noinline]] void func_8007F914(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007EC28(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007EDB4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081F08(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80095030(std::uint8_t* rdram, RegisterContext* ctx);

// The sample caches: a0 = SamplePieces, a1 = source, a2 = bytes, a3 = key;
// a block node taken (v0); a0 = sample base, v0 = its header's buffer.
[[gnu::noinline]] void func_8007F380(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007F2E8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007F094(std::uint8_t* rdram, RegisterContext* ctx);

// The voice controls, a voice named by its index in a0: set-up (a1
// SampleDescriptor, a2 reset-envelope byte), sounding?, the idle test,
// release (a1 at once), envelope (a1 EnvelopeParams), key on, key off,
// pitch (a1), the four gains (a1 X, a2 Y, a3 Z, sp+16 W) and their law,
// cut off, stop with a fade, the previous frame's position.
[[gnu::noinline]] void func_800811F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081554(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081580(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081588(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800815E0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081640(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081694(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800816C4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081724(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081A50(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081790(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800817D8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800818C0(std::uint8_t* rdram, RegisterContext* ctx);
// Write-backs of sample buffers (no effect here); the four-sample
// look-ahead past a ring's end (a0 buffer, a1 n); an address the driver
// can use (a0 -> v0); four empty entries; the feed suspend (v0 1).
[[gnu::noinline]] void func_800818EC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081908(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081950(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081994(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008199C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800819A4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800819AC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800819B4(std::uint8_t* rdram, RegisterContext* ctx);
// Conversions: a rate (a0 -> v0), a note over a packed root (a0 note, a1
// root note << 24 | sample rate; v0 pitch), one semitone up (a0 -> v0).
[[gnu::noinline]] void func_800819D0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081DA4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081EAC(std::uint8_t* rdram, RegisterContext* ctx);
// Stops every music player.
[[gnu::noinline]] void func_8007E170(std::uint8_t* rdram, RegisterContext* ctx);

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

}  // namespace translated
