#pragma once
// The front end's text core: font ids 0..11 and element indexes 0..19 as the
// game passes them (low 16 bits unless a routine says otherwise); an id or
// index outside the tables stops with the routine's name.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- loading ---------------------------------------------------------------------

// a0 draw list or 0, a1 font, a2 elements to create (at most 20), a3 glyph
// capacity of each: loads the font's glyph textures and makes its elements.
[[gnu::noinline]] void func_80077130(std::uint8_t* rdram, RegisterContext* ctx);
// a0 single-variant flag (low byte): loads the six inline pictures.
[[gnu::noinline]] void func_800777F8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- layout and scaling ------------------------------------------------------

// a0 font, a1 element, a2 capacity (not read), a3 string, sp+16 x, sp+20 y:
// lays the string out into the element's glyphs; word wrap may turn a space
// of the string into a line feed.
[[gnu::noinline]] void func_80077E78(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 element index, a2 scale (float bits): scales the element
// about the fixed point of its box; f0 = the shift it gave the element's y.
[[gnu::noinline]] void func_80077CA4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- cross-fading pairs ---------------------------------------------------------

// a0 font, a1 string, a2 speed (low byte), a3 element i, sp+16 x, sp+20 y:
// the string in elements i and i + 1; v0 = the new menu_text_fader.
[[gnu::noinline]] void func_80078334(std::uint8_t* rdram, RegisterContext* ctx);
// a0 fader, a1 brightness, a2 time step (float bits): moves the fade and
// gives both elements their alphas.
[[gnu::noinline]] void func_80078874(std::uint8_t* rdram, RegisterContext* ctx);
// a0 fader, a1 new string: v0 = the element that now holds it; the fade
// toward it begins.
[[gnu::noinline]] void func_800785C4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the typewriter box ----------------------------------------------------------

// a0 font, a1 rate (low byte), a2 element (low byte), a3 x, sp+16 y, sp+20
// trail alpha, sp+24 trail scale (float bits): v0 = the new box.
[[gnu::noinline]] void func_800789EC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 width, a1 height: v0 = a new cursor block with a solid texture.
[[gnu::noinline]] void func_80079638(std::uint8_t* rdram, RegisterContext* ctx);
// a0 box, a1 text, a2 trail length (low byte): the reveal of the text
// begins, unless the box is scrolling out.
[[gnu::noinline]] void func_80078C4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 box, a1 time step (float bits): v0 = 0 nothing, 1 the reveal has
// begun, 2 the whole text is out, 3 the scroll-out has begun, 4 a line has
// gone, 5 the scroll-out is over.
[[gnu::noinline]] void func_80078DE0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- element alpha and glyph advance ------------------------------------------

// a0 font, a1 element, a2 alpha (low byte): stores the alpha, switches the
// glyphs to the solid textures when fully opaque (the blended ones otherwise)
// and shows the element in the draw list while it has glyphs and alpha.
[[gnu::noinline]] void func_800779E4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 texture handle: v0 = its glyph's or picture's advance, 0 none.
[[gnu::noinline]] void func_800797DC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the reset and the accessors --------------------------------------------------

// Resets every font's run-time state and the layout options.
[[gnu::noinline]] void func_800798CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font: forgets its map, handles and laid-out elements.
[[gnu::noinline]] void func_80079960(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font (low byte): v0 = its character map, 0 when not loaded.
[[gnu::noinline]] void func_8007998C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 element: v0 = the element's address.
[[gnu::noinline]] void func_800799B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 priority (low byte): enters the font's elements in its draw list.
[[gnu::noinline]] void func_800799E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 string, a2 element, a3 x, sp+16 y: lays the string out into the element.
[[gnu::noinline]] void func_80079A70(std::uint8_t* rdram, RegisterContext* ctx);
// a0 layout flags, a1 align width, a2 wrap limit.
[[gnu::noinline]] void func_80079BA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the line-indent routine's address.
[[gnu::noinline]] void func_80079BBC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 element, a2 three bytes red, green, blue.
[[gnu::noinline]] void func_80079BC8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 tab stops (s16 x each), a2 count (low byte).
[[gnu::noinline]] void func_80079C0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font: no tab stops.
[[gnu::noinline]] void func_80079C34(std::uint8_t* rdram, RegisterContext* ctx);
// a0 address: v0 = 1 when the byte at a0 + 1 is not 0.
[[gnu::noinline]] void func_80079C58(std::uint8_t* rdram, RegisterContext* ctx);
// a0 element reference: v0 = element base + offset of its font.
[[gnu::noinline]] void func_80079C64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 element reference: v0 = element offset - base + 1 of its font.
[[gnu::noinline]] void func_80079C9C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 typewriter box: stops the reveal and starts scrolling out, once.
[[gnu::noinline]] void func_80079CF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 typewriter box: v0 = 1 when it neither reveals nor scrolls out.
[[gnu::noinline]] void func_80079D10(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 character code (low byte): v0 = its glyph's "S" handle, 0xFFFF none.
[[gnu::noinline]] void func_80079D28(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 character code (low byte): v0 = its "A" handle, pictures for codes 1..6.
[[gnu::noinline]] void func_80079D9C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font, a1 character code (low byte): v0 = its glyph's advance byte, 0 none.
[[gnu::noinline]] void func_80079E58(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font: v0 = its glyph height.
[[gnu::noinline]] void func_80079EC8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 font: v0 = its line advance.
[[gnu::noinline]] void func_80079F64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 line y: v0 = the line's first x from the indent routine, 0 without one.
[[gnu::noinline]] void func_80079FBC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> menu_text_functions();

namespace menu_text {

// Gives back the heap blocks the font loader took for font id: its
// character map, both handle arrays, its elements and their shared position
// and handle areas. The loader takes new blocks on every call and leaves a
// reload policy to its caller; a caller that loads a font once per scene
// hands them back at the scene's end with this. Each word is cleared, so a
// second release frees nothing twice.
void release_font_blocks(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t id);

}  // namespace menu_text
}  // namespace translated
