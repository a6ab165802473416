#pragma once
// Who speaks when, and what the sound engine has loaded: the eight speech
// voices on a ring of slots and their levels, the queue of speech requests
// with its delays, holds, captions, music ducking and fade, the files kept
// in memory under a key, the sound sets' data, and the listener that
// follows view 0's camera.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- the voices ---------------------------------------------------------------------

// a0 source (0 the speech file streamed, n bank n loaded whole), a1 level
// byte: the player started, the queue and the slots reset; v0 a0.
[[gnu::noinline]] void func_8005B4E0(std::uint8_t* rdram, RegisterContext* ctx);
// The player stopped and the source released; v0 1.
[[gnu::noinline]] void func_8005C334(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip, a1 level byte: started on the next slot; v0 the slot 1..8, 0 none.
[[gnu::noinline]] void func_8005B650(std::uint8_t* rdram, RegisterContext* ctx);
// f12 master level: the playing slots' levels sent again.
[[gnu::noinline]] void func_8005B7DC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level byte: the base level.
[[gnu::noinline]] void func_8005C54C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot 1..8: v0 1 while its voice plays, else 0.
[[gnu::noinline]] void func_8005C58C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot 1..8: its voice stopped.
[[gnu::noinline]] void func_8005C5E0(std::uint8_t* rdram, RegisterContext* ctx);
// Every slot stopped, the ring back at 0.
[[gnu::noinline]] void func_8005C65C(std::uint8_t* rdram, RegisterContext* ctx);
// The slot started last stopped, the ring stepped back.
[[gnu::noinline]] void func_8005C6F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 float address or 0: v0 the clip the queue's voice plays, -1 none; the
// time left written to a0.
[[gnu::noinline]] void func_8005C420(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the request queue ----------------------------------------------------------------

// a0 clip, a1 level byte, a2 delay (float bits), a3 the speech_* flags:
// appended, or pushed in front of the next request.
[[gnu::noinline]] void func_8005B934(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8005BB58(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame time: the queue advanced, once a frame.
[[gnu::noinline]] void func_8005BD50(std::uint8_t* rdram, RegisterContext* ctx);
// The voice stopped, the queue emptied and further requests ignored; v0 1.
[[gnu::noinline]] void func_8005C270(std::uint8_t* rdram, RegisterContext* ctx);
// The queue emptied, the exclusive flag set, the voice faded out; v0 1.
[[gnu::noinline]] void func_8005C388(std::uint8_t* rdram, RegisterContext* ctx);
// Requests accepted again.
[[gnu::noinline]] void func_8005C3E0(std::uint8_t* rdram, RegisterContext* ctx);
// The queue held, the voice faded out; and the hold released.
[[gnu::noinline]] void func_8005C3F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8005C414(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 when the read and write indexes meet and the queue's voice is quiet.
[[gnu::noinline]] void func_8005C4D0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- keyed data slots and the sound data ---------------------------------------------

// a0 file request record, a1 key: v0 1 once the key's file is in a slot, 0 not.
[[gnu::noinline]] void func_8005AFCC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 key: v0 its block, 0 none.
[[gnu::noinline]] void func_8005B468(std::uint8_t* rdram, RegisterContext* ctx);
// a0 key, -1 every key: the blocks freed and the slots marked free.
[[gnu::noinline]] void func_8005B3B0(std::uint8_t* rdram, RegisterContext* ctx);
// Sound start-up: the slots free, the three description files, the sample
// file open, sound set 36.
[[gnu::noinline]] void func_8005AE00(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sound set: loaded; v0 1.
[[gnu::noinline]] void func_8005B368(std::uint8_t* rdram, RegisterContext* ctx);
// Sound shut-down: everything stopped, idle waited for, the files freed.
[[gnu::noinline]] void func_8005B300(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the listener ----------------------------------------------------------------------

// The listener placed at view 0's camera and registered.
[[gnu::noinline]] void func_8005AF08(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame time: moved with the camera.
[[gnu::noinline]] void func_8005B12C(std::uint8_t* rdram, RegisterContext* ctx);
// The previous and current positions set to the camera's; v0 its z (float bits).
[[gnu::noinline]] void func_8005B4A0(std::uint8_t* rdram, RegisterContext* ctx);
// The listener removed.
[[gnu::noinline]] void func_8005B2E0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> speech_queue_functions();

}  // namespace translated
