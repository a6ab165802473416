#pragma once
// The speech group: the player that streams one clip at a time from the
// cartridge into a PCM ring played as a streamed voice, its stream's decoder
// service, and the frame decoder that turns the game's stored GSM 06.10
// bitstream (and two other layouts of the same parameters) into 160-sample
// frames, with the native steps of rsp/gsm_steps.h doing the inner filters.
#include <cstdint>
#include <span>

#include "records/speech.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- the frame decoder -----------------------------------------------------

// a0 SpeechStream, a1 address for 160 samples: the next frame of the stored
// bitstream (a speech frame or a silent one) from the stream's input ring,
// read_bit advanced; v0 0.
[[gnu::noinline]] void func_80090850(std::uint8_t* rdram, RegisterContext* ctx);
// a0 decoder state, a1 LARc[8], a2 the 160 residual samples, a3 address for
// 160 samples: the LARs decoded into the current set, the short-term
// synthesis, the set index toggled.
[[gnu::noinline]] void func_80090270(std::uint8_t* rdram, RegisterContext* ctx);
// a0 decoder state, a1 a 33-octet RTP GSM frame, a2 address for 160
// samples; v0 0.
[[gnu::noinline]] void func_80090484(std::uint8_t* rdram, RegisterContext* ctx);
// a0 decoder state, a1 LARc[8], a2 Nc[4], a3 bc[4], sp+16 Mc[4], xmaxc[4],
// xMc[52], address for 160 samples (all 16-bit).
[[gnu::noinline]] void func_800917D0(std::uint8_t* rdram, RegisterContext* ctx);
// Register-level: a0 decoder state, t3 a coefficient routine called per LAR
// pair (t2 current, t4 previous; the coefficient back in t2); t6..t9 the
// eight coefficients two to a register, high half first; ra kept in t5.
[[gnu::noinline]] void func_80091D68(std::uint8_t* rdram, RegisterContext* ctx);
// Register-level lattice and de-emphasis: t1 input, t0 output, t3 count - 1,
// t6..t9 coefficients, s0..s7 lattice memory, a3 de-emphasis memory, all
// left advanced.
[[gnu::noinline]] void func_80091A50(std::uint8_t* rdram, RegisterContext* ctx);

// ---- a stream's decoder ---------------------------------------------------

// a0 SpeechStream, a1 clip source, a2 PCM ring, a3 its samples, sp+16 the
// chunk reader: the decoder cleared for a new clip, priming when there is a
// source and a reader.
[[gnu::noinline]] void func_80090118(std::uint8_t* rdram, RegisterContext* ctx);
// a0 SpeechStream: a primed decoder starts playing; others stay.
[[gnu::noinline]] void func_800901E4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 SpeechStream: the decoder is finished.
[[gnu::noinline]] void func_80090200(std::uint8_t* rdram, RegisterContext* ctx);

// a0 SpeechStream, a1 samples the voice consumed: v0 those accounted, at
// most what the ring holds; a playing decoder's drain runs down to its end.
[[gnu::noinline]] void func_8009020C(std::uint8_t* rdram, RegisterContext* ctx);
// The streamed voice's refill routine: a1 + a3 samples consumed by the
// voice of stream sp+16; v0 0.
[[gnu::noinline]] void func_8008FD4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 SpeechStream: one service of its decoder: the chunk that arrived taken,
// the next one asked for, up to two frames decoded (or silent ones written
// after the clip's end), the priming's end noted.
[[gnu::noinline]] void func_8008FE10(std::uint8_t* rdram, RegisterContext* ctx);
// The chunk reader: a0 clip address, a1 destination, a2 bytes, a3 queue told
// once the copy is done.
[[gnu::noinline]] void func_8008FDD8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the player ------------------------------------------------------------

// Creates the player: the lock, the PCM block, the service registered with
// the graphics thread's per-pass callbacks.
[[gnu::noinline]] void func_8008FB70(std::uint8_t* rdram, RegisterContext* ctx);
// a0 directory place (an RDRAM address, else an open file's handle), a1 the
// file client: v0 1 loaded, 0 not.
[[gnu::noinline]] void func_8008FA08(std::uint8_t* rdram, RegisterContext* ctx);
// Stops everything, waits until the stream is free, destroys the player.
[[gnu::noinline]] void func_8008FC94(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip, a1 rate (0: the directory's), a2 priority, a3 volume, sp+16 pan,
// sp+20 effect level, sp+24 send level: v0 the stream id, -1 not started.
[[gnu::noinline]] void func_8008F018(std::uint8_t* rdram, RegisterContext* ctx);
// a0 stream index: v0 a fresh id for it.
[[gnu::noinline]] void static_0_8008EF30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 stream index: stopped (a playing one ends over the next services).
[[gnu::noinline]] void func_8008F238(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: v0 1 when an active stream had it and is stopped.
[[gnu::noinline]] void func_8008F30C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: v0 1 when an active stream has it.
[[gnu::noinline]] void func_8008F39C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id, a1 volume, a2 pan, a3 effect level, sp+16 send level: v0 1 found.
[[gnu::noinline]] void func_8008F434(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id, a1 address of a float: f0 seconds played; the clip's duration
// written when the id is found.
[[gnu::noinline]] void func_8008F878(std::uint8_t* rdram, RegisterContext* ctx);
// The service, once a pass of the graphics thread.
[[gnu::noinline]] void func_8008F578(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> speech_functions();

}  // namespace translated
