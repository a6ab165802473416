#pragma once
// Sound banks: a bank of a bank file installed by entering what it names
// into the sound data registries, on a stack of 128 that removal pops; the
// song start through an installed music bank's instruments and program sets.
#include <cstdint>
#include <span>

#include "records/sound_banks.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// Install: a0 bank file, a1 bank id, a2 sample base, a3 sample directory,
// sp+16 object pool; v0 1 installed, 0 not. Remove the most recent: v0 1
// removed, 0 none. The caller holds the audio lock around either.
[[gnu::noinline]] void func_80084290(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084624(std::uint8_t* rdram, RegisterContext* ctx);
// Song start: a0 bank id, a1 program-set id, a2 SequenceHeader, a3
// PlayerStartParams (0 none); v0 the player's handle, -1 for none. The
// first takes the audio lock; the second only when the byte at sp+16 is 0.
[[gnu::noinline]] void func_800847E8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084914(std::uint8_t* rdram, RegisterContext* ctx);
// No bank installed (audio start-up).
[[gnu::noinline]] void func_80084908(std::uint8_t* rdram, RegisterContext* ctx);
// An install's steps one by one: curves, key maps, layer lists (a0 id list,
// a1 object pool); samples (a0 id list, a1 sample base, a2 directory); an
// effect table added (a0 bank id, a1 table) and removed (a0 bank id).
[[gnu::noinline]] void func_80084A60(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084B10(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084BC0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084C74(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084D3C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80084D60(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> music_bank_functions();

}  // namespace translated
