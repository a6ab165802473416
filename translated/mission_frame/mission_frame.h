#pragma once
// The mission's frame: the table of the events a mission's script arms for
// later, walked once in every frame whose update runs, and what the mission
// holds from its set-up to its tear-down.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- the mission's entries ----
// The set-up: every service the mission needs built, its globals cleared,
// the view made ready and the player created. A progress record whose
// selection, mission or setting is past the mission's tables stops here.
[[gnu::noinline]] void ovl0_func_800EBE10(std::uint8_t* rdram, RegisterContext* ctx);
// a0 one s32 per player, its selection: the play area's centre, the
// player's models and tasks (or the scene mission's).
[[gnu::noinline]] void ovl0_func_800ED280(std::uint8_t* rdram, RegisterContext* ctx);
// The mission's frame loop: one frame after another until mission_flags
// asks it to end, then the display's last frame taken back.
[[gnu::noinline]] void ovl0_func_800EC264(std::uint8_t* rdram, RegisterContext* ctx);
// The tear-down: the elapsed time kept, the music faded, every service released.
[[gnu::noinline]] void ovl0_func_800ED590(std::uint8_t* rdram, RegisterContext* ctx);

// ---- events ----
// a0 callback, a1 byte variable, a2 its value, a3 word variable (low bytes),
// sp+16 threshold, sp+20 compare mode (low byte): v0 1 when armed, 0 when full.
[[gnu::noinline]] void ovl0_func_800EBD1C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 callback, a1 the delay's float bits: v0 1 when armed, 0 when full.
[[gnu::noinline]] void ovl0_func_800EBD9C(std::uint8_t* rdram, RegisterContext* ctx);
// Every slot disarmed: v0 1.
[[gnu::noinline]] void ovl0_func_800EBCF4(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame step: the timers counted down, the events that have come fired; v0 1.
[[gnu::noinline]] void ovl0_func_800EBB90(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the mission's blocks and effect sets ----
// The animation slots cleared and the data-file table emptied: v0 1.
[[gnu::noinline]] void ovl0_func_800EBAEC(std::uint8_t* rdram, RegisterContext* ctx);
// The data files' blocks freed, the animation slots cleared: v0 1.
[[gnu::noinline]] void ovl0_func_800EBB2C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 effect set (low byte): its state cleared and every task it lists ended.
[[gnu::noinline]] void ovl0_func_800F2154(std::uint8_t* rdram, RegisterContext* ctx);

// ---- phase steps (f12 frame step) ----
// Phase 0: the pause button asks for the pause; the debug position text.
[[gnu::noinline]] void ovl0_func_800EC9AC(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 1: the re-entry after a try lost, back to play at its end.
[[gnu::noinline]] void ovl0_func_800ED810(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 3: result 1 reported once the last spoken line has ended.
[[gnu::noinline]] void ovl0_func_800ED708(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 4: the same with result 2.
[[gnu::noinline]] void ovl0_func_800ED6AC(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 5, the pause: nothing.
[[gnu::noinline]] void ovl0_func_800ED764(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 6: the closing countdown, its fade to black, the end of the run loop.
[[gnu::noinline]] void ovl0_func_800ED76C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- request handlers (a0 bit number, a1 frame step bits; v0 1 done, 0 again) ----
// The player lost, or a result is handed over (bits 2 and 3).
[[gnu::noinline]] void ovl0_func_800ECD50(std::uint8_t* rdram, RegisterContext* ctx);
// The pause begins, once the pause screen has its display-list blocks.
[[gnu::noinline]] void ovl0_func_800ECACC(std::uint8_t* rdram, RegisterContext* ctx);
// The pause ends.
[[gnu::noinline]] void ovl0_func_800ECC1C(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 7 begins: the scripted camera letterboxed, the markers hidden.
[[gnu::noinline]] void ovl0_func_800ECEB8(std::uint8_t* rdram, RegisterContext* ctx);
// Phase 7 ends: back to play, to a result or to the re-entry.
[[gnu::noinline]] void ovl0_func_800ED070(std::uint8_t* rdram, RegisterContext* ctx);
// The closing countdown begins.
[[gnu::noinline]] void ovl0_func_800ED90C(std::uint8_t* rdram, RegisterContext* ctx);
// The re-entry sequence moves on with the music faded out.
[[gnu::noinline]] void ovl0_func_800ED990(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::mission_frame {

// Effect set `set`'s group A state := `state`, then every task its two
// handle arrays list ended and the slot emptied; `routine` names the stop on
// a record outside RDRAM.
void end_effect_set(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t set, std::uint32_t state);

}  // namespace translated::mission_frame

namespace translated {

std::span<const FunctionEntry> mission_frame_functions();

}  // namespace translated
