#pragma once
// The mission's HUD and the craft drawn in the cockpit view: the quads named
// model parts are drawn through, and the view model task with its sway, its
// countdown, its blinking lights and the small routines other code reaches
// it by.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 HudQuad, a1 the named part's entry (a word that points to the part's
// mesh), a2 byte: non-zero draws the quad translucent. Binds the part to
// the quad; the quad starts hidden.
[[gnu::noinline]] void ovl0_func_800B1540(std::uint8_t* rdram, RegisterContext* ctx);
// a0 HudQuad, a1 u16 picture handle (0xFFFF: only hide), a2 four colour
// bytes at any alignment.
[[gnu::noinline]] void ovl0_func_800B58EC(std::uint8_t* rdram, RegisterContext* ctx);

// The view model's task handler: a0 task record, a1 message, a2 argument;
// v0 = 1.
[[gnu::noinline]] void ovl0_func_800B8150(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ViewModelBlock, a1 craft type byte: one quad per light part found.
[[gnu::noinline]] void ovl0_func_800B7D60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ViewModelBlock, a1 craft type byte, a2 frame time bits: the lights'
// phases, alpha and pictures.
[[gnu::noinline]] void ovl0_func_800B7E7C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object record, a1 direction (3 floats): kicks the sway of that
// object's view model.
[[gnu::noinline]] void ovl0_func_800B88C4(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1 two floats to fill with the view model pass's published values.
[[gnu::noinline]] void ovl0_func_800B89E8(std::uint8_t* rdram, RegisterContext* ctx);
// f0 = the published countdown.
[[gnu::noinline]] void ovl0_func_800B8AF4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 part name: v0 = the current view model's named-part entry or 0.
[[gnu::noinline]] void ovl0_func_800B8B04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 48 bytes: the current view model's 4x3 matrix copied there.
[[gnu::noinline]] void ovl0_func_800B8B30(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> mission_hud_functions();

}  // namespace translated

// The mission menu. a0 controller, a1 action 0..6 (up, down, left, right,
// back, start, accept): v0 = 1 when the action is present.
[[gnu::noinline]] void ovl0_func_800B33F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the HUD controller's block, a1 frame time (float bits): the menu's
// frame, opening it when the pause asks for it.
[[gnu::noinline]] void ovl0_func_800B35C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the draw record of the HUD's message 4, a1 the HUD controller's block:
// the menu's lines, backdrop and model into the draw lists.
[[gnu::noinline]] void ovl0_func_800B4218(std::uint8_t* rdram, RegisterContext* ctx);
// The radar. a0 the word that receives the draw node, a1 the word that
// receives the placement matrix: v0 = the new radar record (also in
// radar_record_ptr), 0 when the heap has no room.
[[gnu::noinline]] void ovl0_func_800B5D80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 cell column (any integer): that column of the picture
// redrawn from the map grid around the centre row.
[[gnu::noinline]] void ovl0_func_800B5A60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 cell row (any integer): that row redrawn around the
// centre column.
[[gnu::noinline]] void ovl0_func_800B5C0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record: the radar's frame, ending with the picture's upload.
[[gnu::noinline]] void ovl0_func_800B7840(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 the player's frame, a2/a3 heading x/z (float bits),
// sp+16 the opacity: the disc's texture coordinates and alpha.
[[gnu::noinline]] void ovl0_func_800B663C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 the player's frame, a2 its forward vector (unread),
// a3 the opacity: the target marker, the arc's angle, width and intensity.
[[gnu::noinline]] void ovl0_func_800B6E30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 the player's frame (unread), a2/a3 heading x/z: the
// arc's triangles below the disc's.
[[gnu::noinline]] void ovl0_func_800B71C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 the player's frame: the blips painted with their
// restore entries and the proximity counts.
[[gnu::noinline]] void ovl0_func_800B6A90(std::uint8_t* rdram, RegisterContext* ctx);

// The HUD controller. Its task handler: a0 task record, a1 message, a2
// argument; v0 = 1.
[[gnu::noinline]] void ovl0_func_800B1724(std::uint8_t* rdram, RegisterContext* ctx);
// a0 hud_block: the label and colour indexes from the craft's weapon mode.
[[gnu::noinline]] void ovl0_func_800B1464(std::uint8_t* rdram, RegisterContext* ctx);
// a0 hud_block, a1 frame time (float bits): the gauge's colours.
[[gnu::noinline]] void ovl0_func_800B0E30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state record index: f0 its value over its maximum, 0 when none is left.
[[gnu::noinline]] void ovl0_func_800B5938(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record, a1 frame time (float bits): the target's time grows.
[[gnu::noinline]] void ovl0_func_800B7D18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 radar record: v0 1 when it has the view model's fan.
[[gnu::noinline]] void ovl0_func_800B7D48(std::uint8_t* rdram, RegisterContext* ctx);
// Creates the controller, its handle in hud_task_handle.
[[gnu::noinline]] void ovl0_func_800B57FC(std::uint8_t* rdram, RegisterContext* ctx);
// The controller's restart: the pop-up again and the radar re-centred.
[[gnu::noinline]] void ovl0_func_800B5878(std::uint8_t* rdram, RegisterContext* ctx);
// The radar's picture rebuilt around the player's cell, no target.
[[gnu::noinline]] void ovl0_func_800B7C70(std::uint8_t* rdram, RegisterContext* ctx);
// a0 four colour bytes at any alignment, a1 rate (float bits): a wipe.
[[gnu::noinline]] void ovl0_func_800B58A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 path buffer, a1 path to copy there or 0, a2 digit: the last component's
// first character made the digit; v0 1 and kept when the mission archive
// holds that file, else 0 and restored.
[[gnu::noinline]] void ovl0_func_800B5984(std::uint8_t* rdram, RegisterContext* ctx);
// a0 list number (byte): v0 the proximity count of its blip entry, 0 none.
[[gnu::noinline]] void ovl0_func_800B7B74(std::uint8_t* rdram, RegisterContext* ctx);
// Empties the list of mission markers.
[[gnu::noinline]] void ovl0_func_800B7BE4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a kind-58 record: listed (up to 32), its name resolved to an entry.
[[gnu::noinline]] void ovl0_func_800B7BF0(std::uint8_t* rdram, RegisterContext* ctx);
