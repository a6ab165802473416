#pragma once
// The main menu's routines that its screen and the later screens share: its
// sound set-up, background models, label and tear-down, and the small
// routines the menu's pages call (picture wipes, the character wheel, code
// submission, the level bar, the slot texts' alpha, the pending title, the
// profile pictures) with the two reached only by address: the value callback
// of the menu text and the loader job of the extras screen.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- the screen ---------------------------------------------------------------------------

// a0 controller (low byte), a1 mode (low byte): the main menu until the
// player leaves it.
[[gnu::noinline]] void ovl1_func_800AB350(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the front end's scene and the header pictures ------------------------------------

// The view record, draw lists, text groups and field, shading textures and
// the picture job that the main menu and the outcome screen share.
[[gnu::noinline]] void ovl1_func_800AFF68(std::uint8_t* rdram, RegisterContext* ctx);
// The title picture with its shadow and the insignia of the highest rank reached.
[[gnu::noinline]] void ovl1_func_800AEEEC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- 3D model pieces ---------------------------------------------------------------------

// a0 0 for one emblem instance, else three; a1 1 to prepare the named part.
[[gnu::noinline]] void ovl1_func_800B01E8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view (not read), a1 visibility (float bits): emblems over the empty slots.
[[gnu::noinline]] void ovl1_func_800B0AAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 visibility, a2 time (float bits): the outcome screen's emblem and light.
[[gnu::noinline]] void ovl1_func_800B07F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 visibility, a2 time, a3 level (float bits): five parts of the first background.
[[gnu::noinline]] void ovl1_func_800B05A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view, a1 visibility (float bits): four parts of the second background, in two passes.
[[gnu::noinline]] void ovl1_func_800B033C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- set-up and tear-down ---------------------------------------------------------------

// a0 release flag (byte): waits for the pending picture job; with the flag,
// stops the audio player and releases the data the sound set-up loaded.
[[gnu::noinline]] void ovl1_func_800BB4A0(std::uint8_t* rdram, RegisterContext* ctx);
// The screen's sound banks, data file 1, the two channel levels, the echo.
[[gnu::noinline]] void ovl1_func_800BB4D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 buffer: the two-part label of the pad layout.
[[gnu::noinline]] void ovl1_func_800BB740(std::uint8_t* rdram, RegisterContext* ctx);
// Both background models and the emblem's three instances.
[[gnu::noinline]] void ovl1_func_800BB914(std::uint8_t* rdram, RegisterContext* ctx);
// The second background model.
[[gnu::noinline]] void ovl1_func_800BB97C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- small routines ---------------------------------------------------------------------

// a0 wipe record, a1 not read, a2 picture shown, a3 incoming picture.
[[gnu::noinline]] void ovl1_func_800BBB74(std::uint8_t* rdram, RegisterContext* ctx);
// a0 wheel record, a1 height, a2 tilt (float bits).
[[gnu::noinline]] void ovl1_func_800BBBD4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the entered code's text.
[[gnu::noinline]] void ovl1_func_800BBBF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 s16 number: v0 the shown gallery entry's value below its bound, else 0.
[[gnu::noinline]] void ovl1_func_800BBC5C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the ranking view record, its two bytes and word cleared.
[[gnu::noinline]] void ovl1_func_800BBCA4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 priority byte: builds the level bar.
[[gnu::noinline]] void ovl1_func_800BBCBC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 picture widget, a1 x, a2 y (s16): v0 a new level bar record.
[[gnu::noinline]] void ovl1_func_800BBD78(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 fade, a2 y (float bits), a3 level byte: shows the bar.
[[gnu::noinline]] void ovl1_func_800BBE9C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 fade: the current profile slot's three texts get its alpha.
[[gnu::noinline]] void ovl1_func_800BC394(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel record, a1 title text: kept as pending unless a change runs.
[[gnu::noinline]] void ovl1_func_800BC428(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot byte, a1 picture name: the slot shows that picture.
[[gnu::noinline]] void ovl1_func_800BC448(std::uint8_t* rdram, RegisterContext* ctx);
// The loader job's body: a0 its argument (the job id first). Never returns.
[[gnu::noinline]] void ovl1_func_800BC5B8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the profile picture slots ------------------------------------------------------------

// Every slot field but the profile's name back to its reset value.
[[gnu::noinline]] void ovl1_func_800AF3D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot byte, a1 picture name: the slot asks for that picture; a1 0, a2
// frame step (float bits): the slots' per-frame fades, loads and opacity.
[[gnu::noinline]] void ovl1_func_800AF450(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the profile carousel ---------------------------------------------------------------

// The slots from the saved profiles, their pictures asked for, the carousel placed.
[[gnu::noinline]] void ovl1_func_800AF1C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel, a1 frame step (float bits): the running turn, its text fade and switch.
[[gnu::noinline]] void ovl1_func_800AF81C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 phase: the three slot pictures' places, depths and scales.
[[gnu::noinline]] void ovl1_func_800AFB64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 19 unpacked grades or 0: the counts line and its caption in group 8.
[[gnu::noinline]] void ovl1_func_800AFDAC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the profile erase confirmation ----------------------------------------------------

// a0 1 resets, 0 a frame; a1 v0 while it goes on; a2 frame step (float
// bits); a3 panel; sp+16 visibility (float); sp+20 controller (low byte):
// v0 0 after a reset, a1, 0xFFFF while asked, or 9 after the decision.
[[gnu::noinline]] void ovl1_func_800B50E0(std::uint8_t* rdram, RegisterContext* ctx);

// a0 panel: items 0 to 3 the current profile's texts, the counts line
// rebuilt; v0 the slot in front.
[[gnu::noinline]] void ovl1_func_800AFA1C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the menu panel's lines ------------------------------------------------------------

// a0 panel, a1 frame step, a2 fade, a3 1 for the items' alphas, sp+16 1
// for the slide-in (float bits): the panel's colours, fades and shadows.
[[gnu::noinline]] void ovl1_func_800B2078(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel, a1 frame step: runs a pending title change.
[[gnu::noinline]] void ovl1_func_800B2740(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel, a1 fade (float bits): the page-0 status labels.
[[gnu::noinline]] void ovl1_func_800AECC8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 page, a1 flag-word index of the option items, a2 flags (bit 3: page
// 9 without its last item): builds the page; v0 the panel.
[[gnu::noinline]] void ovl1_func_800B0D04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flag-word index, a1 panel, a2 option group, a3 first item, sp+16
// variant (low bytes): the group's option items; v0 the index after them.
[[gnu::noinline]] void ovl1_func_800B1F18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel, a1 kind of item 0, a2 flag: the profile page's three-text row.
[[gnu::noinline]] void ovl1_func_800B2AB4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel: saved, and a three-item question over its first items; v0 the copy.
[[gnu::noinline]] void ovl1_func_800B2C64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel: the profile page's usual items back.
[[gnu::noinline]] void ovl1_func_800B2E30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel, a1 flag-word index: the option items' texts after a switch.
[[gnu::noinline]] void ovl1_func_800B2FAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 variant, a1 fade (float bits): the hint line while input is off.
[[gnu::noinline]] void ovl1_func_800B63DC(std::uint8_t* rdram, RegisterContext* ctx);
// f12 fade, a1 the slots, a2 lines 2..4, a3 the current slot, sp+16 leave the others.
[[gnu::noinline]] void ovl1_func_800BB7C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel: no items, no mask.
[[gnu::noinline]] void ovl1_func_800BBA04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 panel, a1 item mask, a2 hide flag: the items' lines in group 5.
[[gnu::noinline]] void ovl1_func_800BBA10(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> main_menu_functions();

}  // namespace translated

// ---- the ranking table --------------------------------------------------------------------

// a0 the ten ranking entries, a1 view record, a2 controller, a3 dt (float
// bits), stack +0x10 visibility (float), +0x14 input enabled (low byte).
[[gnu::noinline]] void ovl1_func_800B56F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 title index: v0 its title text, 0 when none. Reached only by address.
[[gnu::noinline]] void ovl1_func_800BB484(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the marker map -----------------------------------------------------------------------

// v0 the fourteen markers' block.
[[gnu::noinline]] void ovl1_func_800B3B14(std::uint8_t* rdram, RegisterContext* ctx);
// a0 marker block, a1 assignment (byte): the labels, merged into group 8's entry 0.
[[gnu::noinline]] void ovl1_func_800B3F5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 marker block, a2 visibility (float bits).
[[gnu::noinline]] void ovl1_func_800B42F4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the picture wipe --------------------------------------------------------------------

// a0 wipe record, a1 frame step (float bits): the edge rebuilt, the position
// advanced, the columns it passed exchanged; v0 1 when the wipe is over.
[[gnu::noinline]] void ovl1_func_800B3150(std::uint8_t* rdram, RegisterContext* ctx);
// v0 a new wipe record with its edge mesh; its other fields as the heap gave them.
[[gnu::noinline]] void ovl1_func_800BBB3C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 a new edge mesh: 48 quads of the incoming picture's colour over 192 vertices.
[[gnu::noinline]] void ovl1_func_800B33D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 wipe record: the edge's quads, vertices, texture coordinates and alphas
// for the wipe's position.
[[gnu::noinline]] void ovl1_func_800B3518(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the character wheel -----------------------------------------------------------------

// v0 a new wheel: both meshes' quads, every character placed at scale 1,
// reset at height 0.65 and tilt -14.
[[gnu::noinline]] void ovl1_func_800B4514(std::uint8_t* rdram, RegisterContext* ctx);
// a0 wheel record, a1 character byte, a2 scale (float bits): the character's
// quad on the ring, facing outwards.
[[gnu::noinline]] void ovl1_func_800B47D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 wheel, a2 controller byte, a3 visibility (float bits);
// stack: dt (float), input enabled, sub-state (u16), pulse enabled. One
// frame of the wheel: v0 the selected character 0..28.
[[gnu::noinline]] void ovl1_func_800B49E0(std::uint8_t* rdram, RegisterContext* ctx);
