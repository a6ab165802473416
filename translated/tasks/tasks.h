#pragma once
// The task system: every object of the game is a task whose handler answers
// the messages it is sent. Handles are slot indexes (no_task = none); only
// their low 16 bits count.
#include <cstdint>
#include <span>

#include "records/game_tasks.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- slots, records and lists ----
// Slot table init: the free chain 2..2047 and the run list 0 -> 1.
[[gnu::noinline]] void func_80035930(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the slot table.
[[gnu::noinline]] void func_80036FC8(std::uint8_t* rdram, RegisterContext* ctx);
// Record pool init; both data-page lists empty.
[[gnu::noinline]] void func_80037124(std::uint8_t* rdram, RegisterContext* ctx);
// Ends every task, then frees the data pages and the record pool.
[[gnu::noinline]] void func_800371A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record or 0; v0 an unlinked slot (entered in a0's links) or no_task.
[[gnu::noinline]] void func_800359C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a slot of the list, a1 record or 0; v0 the new entry, linked by priority, or no_task.
[[gnu::noinline]] void func_80035A54(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle, a1 record: drops a0 from a1's links and frees the slot, only when it was there.
[[gnu::noinline]] void func_80035BA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle: frees every slot from a0 to the end of its list.
[[gnu::noinline]] void func_80036498(std::uint8_t* rdram, RegisterContext* ctx);
// a1 task handle; v0 the head of a new list holding the task, or no_task.
[[gnu::noinline]] void func_80037558(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle; v0 the slot's record word.
[[gnu::noinline]] void func_8003750C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle; v0 the object pointer of the slot's record, 0 without one.
[[gnu::noinline]] void func_8003752C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle; v0 the own handle of the following entry's task, or no_task.
[[gnu::noinline]] void func_800375E8(std::uint8_t* rdram, RegisterContext* ctx);
// Cursor start: a0 handle, a1 cursor or 0; v0 the own handle of the first task from a0.
[[gnu::noinline]] void func_80036FF8(std::uint8_t* rdram, RegisterContext* ctx);
// Cursor next: a0 cursor; v0 the own handle of the next task, or no_task.
[[gnu::noinline]] void func_800362C4(std::uint8_t* rdram, RegisterContext* ctx);
// Ends the task of the last run-list entry that is not busy.
[[gnu::noinline]] void func_8003765C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- creation, messages and ending ----
// a0 handler, a1 argument of the create message, a2 flags, a3 priority; v0 own handle or no_task.
[[gnu::noinline]] void func_800373BC(std::uint8_t* rdram, RegisterContext* ctx);
// The same, first message task_msg_spawn.
[[gnu::noinline]] void func_8003726C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 start handle, a1 message, a2 argument: the walk; v0 = 1.
[[gnu::noinline]] void func_80035CAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 any handle of a task: ends it, or marks it to end once no call of it runs.
[[gnu::noinline]] void func_80036144(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle: func_80036144 of its low 16 bits.
[[gnu::noinline]] void func_800390BC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- data-block pools ----
// a0 record: gives it a data block by its flags.
[[gnu::noinline]] void func_80035E1C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record: releases its data block.
[[gnu::noinline]] void func_80035FE0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> tasks_functions();

}  // namespace translated
