#pragma once
// The front end's main loop, its small routines, the mission availability
// it computes from the progress record, its frame time step and its text
// list screen.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 the selection fields (0x80121710), a1 the first state, a2 the mode.
[[gnu::noinline]] void ovl1_frontend_main_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mission: v0 the opening number 0..3, or 255.
[[gnu::noinline]] void ovl1_func_800BD6B8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mission, a1 option index, a2 flag word index: v0 (and a3) the option code.
[[gnu::noinline]] void ovl1_func_800BD4CC(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 0: the first cursor of text list kind 3.
[[gnu::noinline]] void ovl1_func_800BD4C4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 selection fields, a1 controller, a2 mission (the carousel's variant):
// the carousel scene; v0 1 chosen (its kind in the fields' byte 1), 0 cancelled.
[[gnu::noinline]] void ovl1_func_800BD60C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 selection fields, a1 0: the mission list; v0 1 chosen, 0 cancelled.
[[gnu::noinline]] void ovl1_func_800BCB20(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mission: v0 its availability flags with / without the progress count.
[[gnu::noinline]] void ovl1_func_800BCFB8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl1_func_800BD158(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the 19 best-grade bytes: the grade-completion flags.
[[gnu::noinline]] void ovl1_func_800BD26C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 5 when saved event bit 38 is set, else 4.
[[gnu::noinline]] void ovl1_func_800BD5DC(std::uint8_t* rdram, RegisterContext* ctx);
// f0 = the frame step; counts the front end's frames.
[[gnu::noinline]] void ovl1_func_800BD404(std::uint8_t* rdram, RegisterContext* ctx);
// a0 kind, a1 a title (unused): v0 the entry under the cursor at B or Start.
[[gnu::noinline]] void ovl1_func_800BCC7C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> frontend_functions();

namespace frontend {

// A frame time t rounded to whole display periods p: down when the
// remainder r (the game's float remainder of t by p) is below the fraction
// of a period, up otherwise; t itself when r is not above 0. Then a step
// of 0 or less becomes the lower limit and, when there is one, a step
// above the upper limit becomes it.
float rounded_frame_time(float t, float p, float r, float fraction, float lower);
float rounded_frame_time(float t, float p, float r, float fraction, float lower, float upper);

// The screen display record filled from the display table entry of a
// front-end state.
void fill_display_record(std::uint8_t* rdram, std::uint32_t state);

}  // namespace frontend

}  // namespace translated
