#pragma once
// The music group: eight players that each play one sequence on the voice
// layer, the pool of note nodes they share, the per-tick sequencer, and the
// control of running players with the transitions from one music to the
// next. The bank side of starting a song lives beside it in its own files.
#include <cstdint>
#include <span>

#include "records/music.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- players ---------------------------------------------------------------

// a0 melodic InstrumentEntry table, a1 percussion table, a2 ProgramSet (0
// none), a3 SequenceHeader, sp+16 PlayerStartParams (0 none): v0 the new
// player's handle, -1 when all eight are allocated. Runs under the audio lock.
[[gnu::noinline]] void func_8007B670(std::uint8_t* rdram, RegisterContext* ctx);
// All players free, the node pool threaded, the handle counter at 0.
[[gnu::noinline]] void func_8007DBF8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the sequencer, once per sequencer tick --------------------------------

// Advances every active player.
[[gnu::noinline]] void func_8007D914(std::uint8_t* rdram, RegisterContext* ctx);
// On the current player: track lists (v0 1 while any track had a cursor),
// note streams (v0 1 while any had a cursor), bend and modulation streams,
// pattern clocks, note ends (v0 1 when the sounding list was not empty).
[[gnu::noinline]] void func_8007C5AC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007BC78(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007C244(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007C3F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007C0B8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007C130(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ticks: the current player's tempo map rewound to that time.
[[gnu::noinline]] void func_8007C8E4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- control, with the audio lock already held -----------------------------

// a0 handle (bit 31: the request waiting in that player): stop, pause, play.
[[gnu::noinline]] void func_8007CC48(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007CA48(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007CF60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle, a1 mask of tracks 0-31, a2 of tracks 32-63.
[[gnu::noinline]] void func_8007D024(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle, a1 speed 8.8; takes the audio lock itself.
[[gnu::noinline]] void func_8007CE60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level, a1 ms, a2 handle, a3 end action: the player's buses faded.
[[gnu::noinline]] void func_8007D0F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 TransitionRequest, a1 address for the resulting handle (0 none), a2
// mode (0 game code, 1 a marker, which runs without taking the lock).
[[gnu::noinline]] void func_8007D2FC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- entry points for game code --------------------------------------------

// Under the audio lock, nothing while audio is not initialised: stop (a0),
// play (a0), track masks (a0, a1, a2), fade (a0 level, a1 ms, a2 handle, a3
// end action), transition (a0 request, a1 result address).
[[gnu::noinline]] void func_8007DC6C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007DCF4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007DD38(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007DF44(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007E0F8(std::uint8_t* rdram, RegisterContext* ctx);
// Without the lock: the loop count (a0; v0 u16), the loop switch (a0, a1 0
// stops at the loop; v0 1 done), whether a handle is allocated (v0), a
// track's bus (a0 handle, a1 track, a2 bus).
[[gnu::noinline]] void func_8007DD9C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007DE34(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007DED4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8007E048(std::uint8_t* rdram, RegisterContext* ctx);
// a0 address of a handle variable: v0 1 when the transition it waits for
// has run (the signed word is -1 or more).
[[gnu::noinline]] void func_8007E150(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> music_functions();

}  // namespace translated
