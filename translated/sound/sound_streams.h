#pragma once
// Streamed voices: a voice that loops over a client's ring of 16-bit
// samples, with the client's refill routine called each audio frame for
// the part the voice has played since the last.
#include <cstdint>
#include <span>

#include "records/sound.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// a0 priority, a1 buffer, a2 length in samples, a3 rate in Hz, sp+16..28
// the four mix bytes, sp+32 refill routine, sp+36 client argument: v0 the
// voice slot, -1 for none.
[[gnu::noinline]] void func_80084EBC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot (-1 none), a1..a3 and sp+16 the four mix bytes.
[[gnu::noinline]] void func_8008510C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: its stream stopped and its voice given back.
[[gnu::noinline]] void func_8008509C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 length in samples: v0 the buffer's bytes, the guard included.
[[gnu::noinline]] void func_80085090(std::uint8_t* rdram, RegisterContext* ctx);
// Per audio frame: the refills, and the guard copies behind each ring.
[[gnu::noinline]] void func_80084D80(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800851E8(std::uint8_t* rdram, RegisterContext* ctx);
// Every slot's stream stopped, at audio start-up.
[[gnu::noinline]] void func_800851B0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> sound_stream_functions();

}  // namespace translated
