#pragma once
// Positional sound: the listeners sound is heard through, the 3D model that
// gives a source its volume, doppler ratio and direction from their view,
// and the emitters that game objects start sounds at, followed every frame
// and limited to the loudest of each group.
#include <cstdint>

#include "halden/context.h"

// Listeners. Add: a0 record, a1 position, a2 velocity, a3 forward (vector
// addresses), sp+16 up vector, front distance, back distance, speed of
// sound (floats), flags, volume byte; update: a0..a3 as add, sp+16 up,
// volume byte; remove: a0. v0 1, or 0 while the audio does not run.
[[gnu::noinline]] void func_80086074(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086234(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800863B8(std::uint8_t* rdram, RegisterContext* ctx);

// The 3D model: a0 emitter, a1..a3 and sp+16, sp+20 the addresses of its
// volume, doppler ratio, side, height and front value; the four
// controllers of its sound from them (a0 emitter, a1 volume, a2 side, a3
// height, sp+16 front value, sp+20 doppler, as float bits).
[[gnu::noinline]] void func_80085270(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80085634(std::uint8_t* rdram, RegisterContext* ctx);

// 3 x 4 transforms: a point transformed (a0 transform, a1 point, a2
// result), an affine inverse (a0 result, a1 source); a vector normalised
// in place (a0).
[[gnu::noinline]] void func_80086D20(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086B10(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086DCC(std::uint8_t* rdram, RegisterContext* ctx);

// Emitter starts: a0 record or 0 for a one-shot, a1 position, a2 velocity,
// a3 maximum distance, sp+16 roll-off, flags, effect id, then loud and
// quiet volume bytes (the keyed start has its group key before them). v0
// the one-shot's handle, else -1.
[[gnu::noinline]] void func_800864BC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800866C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 emitter: moved (a1 position, a2 velocity, a3 loud byte), stopped, its
// handle while registered (else -1), whether registered. v0 as each says.
[[gnu::noinline]] void func_80086958(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800868BC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086458(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086434(std::uint8_t* rdram, RegisterContext* ctx);
// Every emitter stopped; both lists emptied (start-up).
[[gnu::noinline]] void func_80086A24(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086AEC(std::uint8_t* rdram, RegisterContext* ctx);

// The frame's update of every emitter, and its group steps: a playing
// emitter entered (a0, a1 volume), a waiting one entered (a0, a1 volume,
// a2 side, a3 height, sp+16 front value, sp+20 doppler; v0 1, 0 when the
// tables are full), the waiting ones started.
[[gnu::noinline]] void func_80085D48(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80085880(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800859F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80085BA4(std::uint8_t* rdram, RegisterContext* ctx);
