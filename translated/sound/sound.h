#pragma once
// The sound group: the data registries a bank announces its contents in,
// the channel controllers and modulation slots, the voice table with the
// starts of plain, key-mapped, layered and legato sounds, and the allocator
// with its priority lists and sound handles. The macros that drive the
// voices, the voice update with the mix buses, the handle operations and
// positional sound have headers of their own: sound_macros.h, sound_mix.h,
// sound_handles.h, sound_positional.h.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/sound.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// Registries. Adds: a0 id, a1 address (a2 the sample's second word, the
// layer count); v0 1 for a new entry. Releases: a0 id; v0 1 when taken out
// (macros 0 always). Finds: a0 id; v0 the address, 0 for none.
[[gnu::noinline]] void func_8008918C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089378(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800894F8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088EB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089048(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sample id, a1 SoundSampleDescriptor: v0 0 filled, -1 not registered.
[[gnu::noinline]] void func_80089774(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088C40(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088DB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089830(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088740(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008889C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089890(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008899C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088B28(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id, a1 address of a u16 that gets the layer count.
[[gnu::noinline]] void func_800898F0(std::uint8_t* rdram, RegisterContext* ctx);
// Effect tables: add (a0 id, a1 table, a2 entries), remove (a0 id), find
// an effect entry by its id in all tables (v0 EffectEntry).
[[gnu::noinline]] void func_80089594(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089690(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089970(std::uint8_t* rdram, RegisterContext* ctx);
// Empties all registries.
[[gnu::noinline]] void func_80089A10(std::uint8_t* rdram, RegisterContext* ctx);
// The binary search's comparators: a0 key record, a1 element; v0 key - element.
[[gnu::noinline]] void func_80089A80(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089A90(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089AA0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089AB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089AC0(std::uint8_t* rdram, RegisterContext* ctx);

// Controllers: read (a0 controller, a1 channel, a2 player; v0 14-bit),
// write (a3 14-bit value), write one byte (a3 7-bit), reset a channel (a0
// channel, a1 player); last key and legato byte, set (a2) and read.
[[gnu::noinline]] void func_80087C48(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80087360(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088194(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80087654(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008821C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088264(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800882B4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800882FC(std::uint8_t* rdram, RegisterContext* ctx);
// Modulation slots: defaults (a0 voice), evaluation (a0 voice, a1 slot;
// v0 0..0x3FFF), the nine slot values (a0 voice) in slot order.
[[gnu::noinline]] void func_8008834C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80087F14(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088408(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088428(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088448(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088468(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088488(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800884A8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800884C8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800884E8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088508(std::uint8_t* rdram, RegisterContext* ctx);
// A macro's source code made a source; a controller read (a0 voice, a1
// code) and write (a2 value) for a macro.
[[gnu::noinline]] void func_80088528(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088588(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80088664(std::uint8_t* rdram, RegisterContext* ctx);

// The voice table: reset (a0 output rate); start a sound of any kind (a0
// packed id << 16 | priority << 8 | instance limit, a1 note byte, a2
// volume, a3 pan, sp+16 channel, player, macro entry, volume category, start
// argument, priority offset); the layered start; the legato retrigger (a0
// note, a1 channel, a2 player); an effect by id (a0, a1 volume, a2 pan);
// legato only; the stop entries' empty step.
[[gnu::noinline]] void func_80083CD0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800824C4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008216C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80081F70(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80083FBC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008420C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80086B00(std::uint8_t* rdram, RegisterContext* ctx);

// One voice started (a0 packed word, a1 requested id, a2 note byte, a3
// volume, sp+16 pan, channel, player, macro entry, volume category, handle
// flag, start argument); the allocator (a0 priority, a1 instance limit, a2
// requested id, a3 kind 1 effect; v0 voice index or -1).
[[gnu::noinline]] void func_8008D144(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089FE4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 voice record: into the priority list of a1, out of its list, freed,
// out of its chain and channel, given a handle (v0).
[[gnu::noinline]] void func_80089E08(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089D00(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008A52C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089AD0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80089C30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle: its chain's first voice id; stopped at once (v0 0, -1 none).
[[gnu::noinline]] void func_8008AA04(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008A7B0(std::uint8_t* rdram, RegisterContext* ctx);
// Stops every voice (a0 0) or the music voices.
[[gnu::noinline]] void func_8008A8E4(std::uint8_t* rdram, RegisterContext* ctx);
// A voice reserved for a stream (a0 priority; v0 index) and given back (a0).
[[gnu::noinline]] void func_8008A6F0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008AA60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 voice record takes and gives up its channel.
[[gnu::noinline]] void func_8008D46C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008D3F0(std::uint8_t* rdram, RegisterContext* ctx);
// Resets of the voice lists and of the handle pool.
[[gnu::noinline]] void func_8008A5FC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8008A9B0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> sound_functions();

}  // namespace translated
