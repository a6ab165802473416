#pragma once
// What the front end's screens share: speech sequences that speak a run of
// clips with pauses, the grading of a play-through's statistics against the
// grade table, the caption of a marked-up text, and the rotation of a pair
// of model parts in opposite senses.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- speech sequences ------------------------------------------------------------------

// a0 sequence or 0, a1 elapsed frame time (float bits): v0 1 when the
// sequence has ended and its block is freed (or a0 was 0), else 0.
[[gnu::noinline]] void ovl1_func_800AAD70(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip ids ended by 0xFFFF, a1 pause (float bits), a2 volume byte: v0 a
// new sequence, 0 when the heap has no block for it.
[[gnu::noinline]] void ovl1_func_800AAED0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sequence: asks it to stop, fading out a clip that plays.
[[gnu::noinline]] void ovl1_func_800AAF9C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- grading ---------------------------------------------------------------------------

// Loads the grade table whole.
[[gnu::noinline]] void ovl1_func_800AAFB0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 index byte, a1 statistics: v0 the grade met, 3 to 0.
[[gnu::noinline]] void ovl1_func_800AAFE0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 19 grade bytes: v0 the rank, 0 to 15.
[[gnu::noinline]] void ovl1_func_800AB118(std::uint8_t* rdram, RegisterContext* ctx);
// a0 index byte, a1 grade byte: fills the threshold record; v0 its address.
[[gnu::noinline]] void ovl1_func_800AB170(std::uint8_t* rdram, RegisterContext* ctx);
// a0 threshold record, a1 statistics: v0 five bits, one per threshold met.
[[gnu::noinline]] void ovl1_func_800AB220(std::uint8_t* rdram, RegisterContext* ctx);
// a0 statistics: v0 the hit percentage, at most 100.
[[gnu::noinline]] void ovl1_func_800AB2E4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- captions and parts ----------------------------------------------------------------

// a0 marked-up text: v0 the caption buffer holding its visible part.
[[gnu::noinline]] void ovl1_func_8009F838(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1 the two parts, a2, a3 their tree nodes, sp+16 angle (float bits):
// rebuilds both matrices, the first turned by +angle, the second by -angle.
[[gnu::noinline]] void ovl1_func_8009F89C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> frontend_shared_functions();

namespace frontend_shared {

// The menu screens' sound set and data file (read for the job given), and
// their two voice channels.
void open_menu_sounds(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t sound_set, std::uint32_t job,
                      std::uint32_t data_file);
// Fills the echo record at `record` as the menus hear it, with the screen's
// own tap and level, and starts it.
void start_menu_echo(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t record, std::uint32_t tap_ms,
                     std::uint32_t level);

}  // namespace frontend_shared

}  // namespace translated
