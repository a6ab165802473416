#pragma once
// The sound API game code calls: entry points that do nothing (and answer
// their default) while the audio is not initialised and otherwise call one
// engine routine under the audio lock, the bus fades they and the music
// control share, and the few entries without that pattern.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"

// Bus fades, the caller holding the lock: a0 level (0-255), a1 ms (0 counts
// as 1), a2 bus 0-31 or class selector 0xFA-0xFF; level A also a3 end
// action and sp+16 the end action's handle (a class keeps its actions).
[[gnu::noinline]] void func_8008376C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80083A38(std::uint8_t* rdram, RegisterContext* ctx);

// Locked entries. Level A fade (a0 level, a1 ms, a2 bus or selector); the
// music and effect master buses (a2, a3 flags); level B fade.
[[gnu::noinline]] void func_8008D91C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008D988(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008DA34(std::uint8_t* rdram, RegisterContext* ctx);
// An effect started (a0 id, a1 volume, a2 pan; v0 handle, -1); a handle's
// voices released (v0 0, -1), its pitch bend (a1 14-bit) and volume (a1).
[[gnu::noinline]] void func_8008DB88(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008DC34(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008DD50(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008DE18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 effect id, a1 bus (0xFE: bus 31): the mix bus its voices start on.
[[gnu::noinline]] void func_8008DE7C(std::uint8_t* rdram, RegisterContext* ctx);
// Every player, emitter and voice stopped; the delay effect released.
[[gnu::noinline]] void func_8008DA98(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008DFAC(std::uint8_t* rdram, RegisterContext* ctx);

// v0 1 while no synthesizer voice is busy (or the audio is not running).
[[gnu::noinline]] void func_8008DAE0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 AudioEffectParams: the delay effect made, once the audio runs.
[[gnu::noinline]] void func_8008DF84(std::uint8_t* rdram, RegisterContext* ctx);
// a0 eight words: the engine's callback table; a0 the mono byte; the feed
// suspended.
[[gnu::noinline]] void func_8008D8B0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008DA28(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008D900(std::uint8_t* rdram, RegisterContext* ctx);
// a0 index (low 4 bits), a1 value: v0 the sound-script variable it replaced.
[[gnu::noinline]] void func_8008DF28(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle: v0 a0 while a voice of it exists, else -1 (the caller holds
// the lock).
[[gnu::noinline]] void func_8008DBFC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> sound_api_functions();

}  // namespace translated
