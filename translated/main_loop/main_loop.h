#pragma once
// The game's main loop and the small routines beside it.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/game_progress.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// a0 the job record; never returns. Reached only through the lookup, from
// word +4 of the game-information record.
[[gnu::noinline]] void game_main_loop(std::uint8_t* rdram, RegisterContext* ctx);
// a0 overlay index: the memory behind that overlay becomes the heap's second list.
[[gnu::noinline]] void func_80035290(std::uint8_t* rdram, RegisterContext* ctx);
// The heap's second list becomes empty.
[[gnu::noinline]] void func_800352E8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 motor record: motor off / on; v0 = the answer, 0 = done.
[[gnu::noinline]] void func_800358EC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80035908(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> main_loop_functions();

}  // namespace translated
