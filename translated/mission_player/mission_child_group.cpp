// The end of an object's group of attached child tasks: every member ended
// and the group's list freed.
#include "mission_player/mission_player.h"

#include "common/routine_support.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

std::uint32_t handle(gpr v) { return mips::lo32(v) & 0xFFFF; }

}  // namespace

namespace translated::mission_player {

// Each pass ends the first member after `from`. Ending a task unlinks it, so
// the next pass finds the next one; a busy task (the end comes from inside
// its own message) is only marked and stays, so the walk moves `from` to its
// entry and goes on with the member after it. The task system ends the
// marked ones once their message returns.
void end_child_group(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group) {
    group &= 0xFFFF;
    if (group == no_task) return;
    support::Frame frame(ctx, 8);
    const gpr cursor = frame.slot(0);
    std::uint32_t from = group;
    for (;;) {
        const std::uint32_t h = handle(support::call(rdram, ctx, func_800375E8, {from}));
        if (h == no_task) break;
        support::call(rdram, ctx, func_80036144, {h});
        if (handle(support::call(rdram, ctx, func_800375E8, {from})) != h) continue;
        // Still there: its entry is the slot after `from`. The cursor walk
        // starts at `from` itself when it holds a task, at the member after
        // it when it is the group's head.
        support::call(rdram, ctx, func_80036FF8, {from, cursor});
        const std::uint32_t current = mips::load_u16(rdram, cursor + GameTaskCursor::current);
        const std::uint32_t entry = current == from ? mips::load_u16(rdram, cursor + GameTaskCursor::next) : current;
        if (entry == no_task || entry == from) break;
        from = entry;
    }
    support::call(rdram, ctx, func_80036498, {group});
}

}  // namespace translated::mission_player
