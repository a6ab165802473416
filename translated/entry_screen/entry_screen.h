#pragma once
// The entry selection screen: its set-up and tear-down, the light beams of
// its backdrop, its icon pictures and their layout, the information line of
// the details view and the arrows beside the entry's name.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 controller index (low byte), a1 bit of the first entry shown, a2 mask
// of selectable entries, a3 the first entry's index (not read).
[[gnu::noinline]] void ovl1_func_8009FCE0(std::uint8_t* rdram, RegisterContext* ctx);
// One frame of the screen: v0 0xFFFFFF while it runs, else the chosen
// entry or 0xFFFFFE for back.
[[gnu::noinline]] void ovl1_func_800A0440(std::uint8_t* rdram, RegisterContext* ctx);
// The choice between entries, the picture change, the details view and the camera.
[[gnu::noinline]] void ovl1_func_800A072C(std::uint8_t* rdram, RegisterContext* ctx);
// The light beams' matrices and levels; pushes them on the view's object list.
[[gnu::noinline]] void ovl1_func_800A11D0(std::uint8_t* rdram, RegisterContext* ctx);
// The B button: back to browsing, or out with 0xFFFFFE.
[[gnu::noinline]] void ovl1_func_800A16D8(std::uint8_t* rdram, RegisterContext* ctx);
// The name panel's slide out of the description's way and back.
[[gnu::noinline]] void ovl1_func_800A187C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame step: the picture's layers, light 2, the models, the icons and
// the information line.
[[gnu::noinline]] void ovl1_func_800A197C(std::uint8_t* rdram, RegisterContext* ctx);
// Builds the seven light-beam triangles.
[[gnu::noinline]] void ovl1_func_800A2520(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the draw list: loads the nine icon pictures and enters their sprites.
[[gnu::noinline]] void ovl1_func_800A274C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 entry index (low byte): places, colours and shows the
// entry's icons.
[[gnu::noinline]] void ovl1_func_800A28FC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 entry index (low byte): composes and places the information line.
[[gnu::noinline]] void ovl1_func_800A2AE0(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame step: the description box's step and the entry's speech.
[[gnu::noinline]] void ovl1_func_800A2C78(std::uint8_t* rdram, RegisterContext* ctx);
// a0 current index (not read): lays out the arrow and key glyph lines.
[[gnu::noinline]] void ovl1_func_800A2E74(std::uint8_t* rdram, RegisterContext* ctx);
// a0 current, a1 previous index (low bytes), a2 highlight level (float
// bits): keeps the arrows and key glyphs beside both name elements.
[[gnu::noinline]] void ovl1_func_800A3014(std::uint8_t* rdram, RegisterContext* ctx);
// Stops the screen's sound, fade and picture job and the speech player.
[[gnu::noinline]] void ovl1_func_800A35F4(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame step: the entry's speech, forgotten once it has ended.
[[gnu::noinline]] void ovl1_func_800A3650(std::uint8_t* rdram, RegisterContext* ctx);
// Leaving: music and sounds fade, the screen fades to black.
[[gnu::noinline]] void ovl1_func_800A3694(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> entry_screen_functions();

}  // namespace translated
