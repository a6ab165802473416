/*
 * Gives the mission script routines one common shape, so that they can be entered by address:
 * rdram is the memory a script reads and writes, ctx the registers that carry arguments and
 * answers. A set-up routine registers its events by numeric address, as 0x800F603C in script 7,
 * not by C++ name; the per-frame routine then tests the script's words and bytes, and event
 * routines may alter them. The noinline attribute keeps each routine a function of its own instead
 * of letting it merge into a caller. Within a block the declarations run in address order, so the
 * trailing notes, not the position, tell the roles.
 */
#pragma once
// The missions' scripts: each mission's set-up, resume, end and per-frame
// routines (named by the overlay's routine table) and the routines of the
// events they register, all called through the lookup with no arguments
// (the per-frame routine gets the frame time in f12); and the two readers
// of the first weapon aim record that the cameras and the HUD ask.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- the first weapon aim record's readers ----
// v0 1 while the impact mode's state is not 0, else 0.
[[gnu::noinline]] void ovl0_func_800F0A98(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the uses left.
[[gnu::noinline]] void ovl0_func_800F0AC0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- mission script 1 ----
[[gnu::noinline]] void ovl0_func_800F2C50(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
// The frame time in f12 is not visible in the signature: a caller has to place it in ctx before
// the call.
[[gnu::noinline]] void ovl0_func_800F2D5C(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
[[gnu::noinline]] void ovl0_func_800F34AC(std::uint8_t* rdram, RegisterContext* ctx);  // word 20 reached 1
[[gnu::noinline]] void ovl0_func_800F34F4(std::uint8_t* rdram, RegisterContext* ctx);  // word 1 reached 21
[[gnu::noinline]] void ovl0_func_800F3514(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F351C(std::uint8_t* rdram, RegisterContext* ctx);  // the result

// ---- mission script 2 ----
[[gnu::noinline]] void ovl0_func_800F3560(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F3698(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F36B8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F36F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F3714(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F3734(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F3758(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F3778(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F37A4(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F37AC(std::uint8_t* rdram, RegisterContext* ctx);  // the result
// Stands last because its address is the highest of the block; the order of declarations says
// nothing about the order of calls.
[[gnu::noinline]] void ovl0_func_800F3808(std::uint8_t* rdram, RegisterContext* ctx);  // per frame

// ---- mission script 3 ----
[[gnu::noinline]] void ovl0_func_800F3890(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F3AB4(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
[[gnu::noinline]] void ovl0_func_800F428C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F42AC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F42CC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F42EC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F430C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F432C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F434C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F436C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F43B0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F43F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4438(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4470(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F44B4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F44F8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F451C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F455C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4580(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F45C0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F45E4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4624(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F462C(std::uint8_t* rdram, RegisterContext* ctx);  // the result

// ---- mission script 4 ----
[[gnu::noinline]] void ovl0_func_800F4660(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F48C8(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
[[gnu::noinline]] void ovl0_func_800F4A10(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4AF4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4B18(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4BB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4BD0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4C0C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4C78(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4CB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4CD0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4CFC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4D20(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4D84(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4DEC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4E08(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4E28(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4E48(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4E74(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4EB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4F00(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4F20(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4F44(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4FAC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F4FE4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5004(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5024(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F505C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5080(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F50A4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F50C8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F50E8(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F50F0(std::uint8_t* rdram, RegisterContext* ctx);  // the result

// ---- mission script 5 ----
[[gnu::noinline]] void ovl0_func_800F5140(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F52E0(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
[[gnu::noinline]] void ovl0_func_800F5554(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5570(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F55C0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5610(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5630(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5650(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5670(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F56F4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5748(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F577C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F57B0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F57D0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F57F0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5800(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5810(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5834(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5858(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F587C(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F5884(std::uint8_t* rdram, RegisterContext* ctx);  // the result

// ---- mission script 6 ----
[[gnu::noinline]] void ovl0_func_800F58D0(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F5A1C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5B0C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5B28(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5B48(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5B68(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5B88(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5BF0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5C40(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5C70(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5C90(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5CB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F5CD0(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F5CD8(std::uint8_t* rdram, RegisterContext* ctx);  // the result
// As in script 2, the per-frame routine has the highest address of its block.
[[gnu::noinline]] void ovl0_func_800F5D1C(std::uint8_t* rdram, RegisterContext* ctx);  // per frame

// ---- mission script 7 ----
[[gnu::noinline]] void ovl0_func_800F5DD0(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
// Declared after the per-frame routine, yet it is what registers the four events of this block.
[[gnu::noinline]] void ovl0_func_800F5F8C(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
// Leaves the script's memory untouched and only answers zero.
[[gnu::noinline]] void ovl0_func_800F602C(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F6034(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
// Entered when word 20 reaches 1; makes two speech requests, 99 and then 257.
[[gnu::noinline]] void ovl0_func_800F603C(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 21 reaches 1; a single line with no change to words or bytes.
[[gnu::noinline]] void ovl0_func_800F606C(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 13 reaches 1, again for a single line.
[[gnu::noinline]] void ovl0_func_800F6088(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 127 becomes 1; the one event of this script that asks a sound sequence instead
// of speech.
[[gnu::noinline]] void ovl0_func_800F60A4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- mission script 8 ----
[[gnu::noinline]] void ovl0_func_800F6690(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
// The per-frame routine calls this last, after putting the frame time back into f12. It returns at
// once until the first proximity has set zone_watched.
[[gnu::noinline]] void ovl0_func_800F68BC(std::uint8_t* rdram, RegisterContext* ctx);  // the zone watch (f12 the frame time)
// Registers three events on bytes and one on word 5, and leaves the zone watch off by calling
// 0x800F6B5C.
[[gnu::noinline]] void ovl0_func_800F697C(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
// Puts the zone back to inactive without turning the watch off, so the sequence can be asked again
// from inside the zone.
[[gnu::noinline]] void ovl0_func_800F6A54(std::uint8_t* rdram, RegisterContext* ctx);  // the zone's sequence ended
// Counts down from 6 as word 6 rises: 0 gives 6, and 6 gives 0.
[[gnu::noinline]] void ovl0_func_800F6A8C(std::uint8_t* rdram, RegisterContext* ctx);  // the result
// Entered when byte 10 becomes 1.
[[gnu::noinline]] void ovl0_func_800F6AB8(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 12 becomes 1.
[[gnu::noinline]] void ovl0_func_800F6AD4(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 14 becomes 1.
[[gnu::noinline]] void ovl0_func_800F6AF0(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 5 reaches 2, on the way to the 7 that brings the goal; it also sends the
// steering message with 0.5.
[[gnu::noinline]] void ovl0_func_800F6B0C(std::uint8_t* rdram, RegisterContext* ctx);
// Clears zone_active and zone_watched through rdram alone, so it needs nothing from ctx. Set-up
// calls it; only the first proximity turns the watch on again.
[[gnu::noinline]] void ovl0_func_800F6B5C(std::uint8_t* rdram, RegisterContext* ctx);  // the zone watch off

// ---- mission script 9 ----
[[gnu::noinline]] void ovl0_func_800F6B70(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
// Handles the loss, the goal and the three comments in that order, none of them ending the call
// early, so one frame can give all of them.
[[gnu::noinline]] void ovl0_func_800F6DBC(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
// Entered when word 1 reaches 1; sets a group of bytes, among them byte 33, which later events
// clear.
[[gnu::noinline]] void ovl0_func_800F6EF4(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 2 reaches 1; speech only.
[[gnu::noinline]] void ovl0_func_800F6F8C(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 3 reaches 1; does no more than start the one-second wait for 0x800F6FDC.
[[gnu::noinline]] void ovl0_func_800F6FB8(std::uint8_t* rdram, RegisterContext* ctx);
// Reached by timer, not by a condition. On success it starts a second timer, for 0x800F7054.
[[gnu::noinline]] void ovl0_func_800F6FDC(std::uint8_t* rdram, RegisterContext* ctx);
// The end of the word 3 path: entered only after 0x800F6FDC passed its tests, and it does not
// check bytes 2 and 6 again.
[[gnu::noinline]] void ovl0_func_800F7054(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 4 reaches 1; starts the four-second wait for 0x800F70B0.
[[gnu::noinline]] void ovl0_func_800F708C(std::uint8_t* rdram, RegisterContext* ctx);
// Reached by timer. It needs byte 2 at 1, where 0x800F6FDC needs 0, so for one and the same state
// of byte 2 at most one of them goes on.
[[gnu::noinline]] void ovl0_func_800F70B0(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 7 becomes 1; marks byte 121 and asks sequence 5.
[[gnu::noinline]] void ovl0_func_800F711C(std::uint8_t* rdram, RegisterContext* ctx);
// The same answer for byte 8, told apart by its mark, byte 122.
[[gnu::noinline]] void ovl0_func_800F715C(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 9 becomes 1; marks byte 123 and asks sequence 5.
[[gnu::noinline]] void ovl0_func_800F719C(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 10 becomes 1.
[[gnu::noinline]] void ovl0_func_800F71D0(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 11 becomes 1; marks byte 124 and asks sequence 7 instead of 5.
[[gnu::noinline]] void ovl0_func_800F71F0(std::uint8_t* rdram, RegisterContext* ctx);
// Shares its condition, word 7 at 3, with 0x800F727C. A loss silences this line but does not hold
// back chain A.
[[gnu::noinline]] void ovl0_func_800F7224(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when word 8 reaches 1. Its first line, 11, is also the clip of the first threshold
// comment.
[[gnu::noinline]] void ovl0_func_800F7250(std::uint8_t* rdram, RegisterContext* ctx);
// Starts chain A without a line of its own, unlike the starts of the other three chains.
[[gnu::noinline]] void ovl0_func_800F727C(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 16; like the other links it adds 1 instead of storing 1, so entering it twice would
// count twice.
[[gnu::noinline]] void ovl0_func_800F72A0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 19 ahead of 17 and 18, then waits 13 seconds, where chains B and C wait 15 at this
// point.
[[gnu::noinline]] void ovl0_func_800F72D0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 17, with one second to the next link.
[[gnu::noinline]] void ovl0_func_800F7300(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 18 and holds 15 seconds before the chain's end.
[[gnu::noinline]] void ovl0_func_800F7330(std::uint8_t* rdram, RegisterContext* ctx);
// Ends chain A by setting byte 20; it starts no further timer.
[[gnu::noinline]] void ovl0_func_800F7360(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7380(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 20, which is not the byte 20 that ends chain A.
[[gnu::noinline]] void ovl0_func_800F73B0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 23, the highest word of this chain, as its second step.
[[gnu::noinline]] void ovl0_func_800F73E0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 21, with one second to the next link.
[[gnu::noinline]] void ovl0_func_800F7410(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 22 and holds 22 seconds before the chain's end.
[[gnu::noinline]] void ovl0_func_800F7440(std::uint8_t* rdram, RegisterContext* ctx);
// Ends chain B by setting byte 21.
[[gnu::noinline]] void ovl0_func_800F7470(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7490(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 24 one second after the chain's start.
[[gnu::noinline]] void ovl0_func_800F74C0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 27, then waits 15 seconds.
[[gnu::noinline]] void ovl0_func_800F74F0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 25, with one second to the next link.
[[gnu::noinline]] void ovl0_func_800F7520(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 26 and holds 19 seconds before the chain's end.
[[gnu::noinline]] void ovl0_func_800F7550(std::uint8_t* rdram, RegisterContext* ctx);
// Ends chain C by setting byte 22.
[[gnu::noinline]] void ovl0_func_800F7580(std::uint8_t* rdram, RegisterContext* ctx);
// Starts chain D when word 14 reaches 3, with the same line as chain C.
[[gnu::noinline]] void ovl0_func_800F75A0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 28 one second after the chain's start.
[[gnu::noinline]] void ovl0_func_800F75D0(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 31, then waits 30 seconds, the longest pause at this step in the four chains.
[[gnu::noinline]] void ovl0_func_800F7600(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 29, with one second to the next link.
[[gnu::noinline]] void ovl0_func_800F7630(std::uint8_t* rdram, RegisterContext* ctx);
// Raises word 30 and holds 38 seconds, the longest single wait of the chains.
[[gnu::noinline]] void ovl0_func_800F7660(std::uint8_t* rdram, RegisterContext* ctx);
// Ends chain D by setting byte 23.
[[gnu::noinline]] void ovl0_func_800F7690(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 35 becomes 1; speech only.
[[gnu::noinline]] void ovl0_func_800F76B0(std::uint8_t* rdram, RegisterContext* ctx);
// Entered when byte 2 becomes 1; its one effect is to set byte 120.
[[gnu::noinline]] void ovl0_func_800F76D0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F76F0(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
// Also stores the sum of words 37 and 38 in memory. A sum of 0 gives 38, and a sum above 38 gives
// a negative result.
[[gnu::noinline]] void ovl0_func_800F76F8(std::uint8_t* rdram, RegisterContext* ctx);  // the result

// ---- mission script 10 ----
[[gnu::noinline]] void ovl0_func_800F7750(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F7A18(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7A34(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7A50(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7A6C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7A88(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7AA4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7AC0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7AE8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7B10(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7B38(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7B60(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7B88(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7BB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7BCC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7BE8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7C04(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7C24(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7C40(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7C5C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7C78(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7CA4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7CD0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F7CF0(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F7CF8(std::uint8_t* rdram, RegisterContext* ctx);  // the result
// Another block whose per-frame routine stands last by address.
[[gnu::noinline]] void ovl0_func_800F7D24(std::uint8_t* rdram, RegisterContext* ctx);  // per frame

// ---- mission script 12 ----
[[gnu::noinline]] void ovl0_func_800F87E0(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F892C(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
// Takes its time from f12 as script 8's zone watch does, so the register must hold the frame time
// at the moment of the call.
[[gnu::noinline]] void ovl0_func_800F8A84(std::uint8_t* rdram, RegisterContext* ctx);  // the proximity watch (f12 the frame time)
[[gnu::noinline]] void ovl0_func_800F8B70(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8BB4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8BE4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8C08(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8C60(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8C84(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8CB8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8CE0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8D14(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8D4C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8D80(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8DB8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8DD8(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F8DE0(std::uint8_t* rdram, RegisterContext* ctx);  // the result

// ---- mission script 13 ----
[[gnu::noinline]] void ovl0_func_800F8E10(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800F8E80(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800F8E88(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
// Follows the set-up and the two routines that do nothing; here too the note, not the place, marks
// the role.
[[gnu::noinline]] void ovl0_func_800F8E90(std::uint8_t* rdram, RegisterContext* ctx);  // per frame
[[gnu::noinline]] void ovl0_func_800F8F28(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800F8F44(std::uint8_t* rdram, RegisterContext* ctx);

// ---- mission script 17 ----
[[gnu::noinline]] void ovl0_func_800FB180(std::uint8_t* rdram, RegisterContext* ctx);  // set-up
[[gnu::noinline]] void ovl0_func_800FB1BC(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800FB1C4(std::uint8_t* rdram, RegisterContext* ctx);  // nothing
[[gnu::noinline]] void ovl0_func_800FB1CC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

// A span views the entries without owning them, so their storage has to outlive each use of it;
// the const element type keeps callers from changing an entry.
std::span<const FunctionEntry> mission_scripts_functions();

}  // namespace translated
