#pragma once
// The texture group: texture memory with its image records and palette
// slots (set-up, release with compaction of both areas, flag layouts), the
// loading of source headers into texel layouts, the palettes, and the
// texture slots that game code holds (fill, reload, unload, find, save,
// rebuild and restore); the texture-load commands of a record and the
// cached lists that hold them.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/render_state.h"
#include "records/textures.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- texture memory ---------------------------------------------------------------

// a0 record count, a1 palette-slot count: the arrays from the game heap, all
// free, both cursors at the ends of texture memory.
[[gnu::noinline]] void func_80018A80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record index: releases the record and closes its gap in the image area.
[[gnu::noinline]] void func_80018FDC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 palette id, a1 record flags (16 or 256 colours): releases the palette
// and closes its gap in the palette area.
[[gnu::noinline]] void func_80018EF8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 source flags: v0 = record flags; a0 record flags: v0 = source flags.
[[gnu::noinline]] void func_80019258(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8001917C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- loading ----------------------------------------------------------------------------

// a0 header (its level array), a1 palette source, a2 width, a3 height,
// sp+16 source flags, +20 level count, +24 second-image shift, +28 record to
// reload in place or 0xFFFF, +32 colour-key address or 0, +36 name address:
// v0 = record index, 0xFFFF when none can be had.
[[gnu::noinline]] void func_8001A19C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination, a1 source flags, a2 width, a3 height, sp+16 level count,
// +20 level address array, +24 colour-key address: v0 = the end written.
[[gnu::noinline]] void func_8001933C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 8-byte aligned destination, a1 source, a2 width, a3 pitch, sp+16
// height: one format-0 level 8 bytes at a time; v0 = the end written.
[[gnu::noinline]] void func_8001EA50(std::uint8_t* rdram, RegisterContext* ctx);

// ---- palettes ---------------------------------------------------------------------------

// a0 palette id or 0xFFFF for a new one, a1 palette source, a2 palette
// flags, a3 key address: v0 = palette id or 0xFFFF.
[[gnu::noinline]] void func_80018DBC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination, a1 palette flags, a2 colours, a3 count, sp+16 key
// address: v0 = destination + 2 x count.
[[gnu::noinline]] void func_80018B78(std::uint8_t* rdram, RegisterContext* ctx);
// a0 colours, a1 entry count (16 or 256), a2 RGBA flag, a3 key: a new palette.
[[gnu::noinline]] void func_8001D2F4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 palette id, a1 colours, a2 entry count, a3 RGBA flag, sp+16 key: rewrite.
[[gnu::noinline]] void func_8001D344(std::uint8_t* rdram, RegisterContext* ctx);
// a0 palette id, a1 colours, a2 first entry, a3 count, sp+16 RGBA flag,
// sp+20 key: rewrites a run of entries; v0 = 1.
[[gnu::noinline]] void func_8001D5A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 palette id, a1 first entry, a2 count, a3 bit 7 = down: rotates the run
// by one entry; v0 = 1.
[[gnu::noinline]] void func_8001D62C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 palette id: v0 = its first entry's address.
[[gnu::noinline]] void func_8001D76C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- texture slots ----------------------------------------------------------------------

// a0 slot, a1 descriptor, a2 source header or 0, a3 reset flag, sp+16
// reload-in-place flag: v0 = slot or 0xFFFF.
[[gnu::noinline]] void func_8001CAB8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 descriptor, a1 header or 0, a2 reset flag: fills the first free slot.
[[gnu::noinline]] void func_8001D284(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot, a1 descriptor, a2 header or 0, a3 reset flag: reloads, in place
// when the size and flags are unchanged.
[[gnu::noinline]] void func_8001CC38(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: v0 = 1 when it was in use and is now free.
[[gnu::noinline]] void func_8001CA04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name address: v0 = slot or 0xFFFF.
[[gnu::noinline]] void func_8001CDA4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot, a1 save record: describe; v0 = 1 when loaded.
[[gnu::noinline]] void func_8001D474(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot, a1 save record, a2 buffer word: the texels copied out; v0 = 1 or 0.
[[gnu::noinline]] void func_8001CEA8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 save record, a1 buffer word, a2 level array, a3 palette source: the
// texels written anew into the buffer; v0 = 1 or 0.
[[gnu::noinline]] void func_8001CF94(std::uint8_t* rdram, RegisterContext* ctx);
// a0 save record, a1 buffer: the buffer copied back; v0 = 1 when loaded.
[[gnu::noinline]] void func_8001D520(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: v0 = its record's data_address.
[[gnu::noinline]] void func_8001D728(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: v0 = its record's palette id, 0xFFFF when not loaded.
[[gnu::noinline]] void func_8001D794(std::uint8_t* rdram, RegisterContext* ctx);
// Notices after the game wrote texels or colours itself: v0 = 1.
[[gnu::noinline]] void func_8001D764(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8001D78C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- texture-load commands --------------------------------------------------------------

// a0 write pointer, a1 record index, a2 mode word (bits 0-2), a3 address of
// the byte that receives the texture mode byte: the whole texture set-up;
// v0 = the write pointer after it.
[[gnu::noinline]] void func_8001C104(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write pointer, a1 record address, a2 shift, a3 first tile, sp+16
// first-call flag, +20 address of the u16 TMEM position, +24 address of the
// u32 texel address: the loads of one image; both positions written back.
[[gnu::noinline]] void func_8001A534(std::uint8_t* rdram, RegisterContext* ctx);

// ---- cached texture-load lists -------------------------------------------------------------

// a0 write pointer, a1 record index, a2 mode word: binds the texture, by a
// call of its cached list when one matches; v0 = the write pointer after it.
[[gnu::noinline]] void func_8001C8C4(std::uint8_t* rdram, RegisterContext* ctx);
// The same, making the cached list (or writing the commands inline).
[[gnu::noinline]] void func_8001C644(std::uint8_t* rdram, RegisterContext* ctx);
// Every record's list emptied, the whole pool threaded into the free list.
[[gnu::noinline]] void func_8001C4CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record index: its lists dropped, their blocks freed; v0 = 1.
[[gnu::noinline]] void func_8001D82C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> textures_functions();

}  // namespace translated
