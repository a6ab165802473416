#pragma once
// The speech group: the frame decoder that turns the game's stored GSM 06.10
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

namespace translated {

std::span<const FunctionEntry> speech_functions();

}  // namespace translated
