#pragma once
// What the object kinds' handlers share beyond the protocol's steps: the
// one-shot sound at the object, the task's end of itself and the
// placement's per-setting words.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/context.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

namespace translated::mission_object_kinds {

// A one-shot sound at the object's position, moving with its velocity,
// with no emitter record: its id, volumes near and far, the distance and
// the falloff shape (a float of the overlay's data).
inline void object_sound(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr block, std::uint32_t id, std::uint32_t near,
                         std::uint32_t far, float distance, std::uint32_t shape) {
    using records::ObjectBody;
    support::call(rdram, ctx, func_800864BC,
                  {0, block + ObjectBody::position, block + ObjectBody::velocity, support::float_gpr(distance)},
                  {mips::lw(rdram, mips::addr(shape)), 0, id, near, far});
}

// The handler's own task ended (after the handler returns).
inline void end_own_task(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, record + records::GameTaskRecord::own)});
}

// The address of the placement's per-setting word at field (+4 x the
// mission's setting), checked: a placement is level data.
inline mips::gpr per_setting_at(std::uint8_t* rdram, const char* routine, mips::gpr placement, std::uint32_t field) {
    const mips::gpr s = 4 * static_cast<mips::gpr>(mips::lo32(mips::lw(rdram, mips::addr(records::mission_setting_index))));
    return support::checked(routine, placement + field + s, 4);
}

// The placement's per-setting word itself.
inline mips::gpr per_setting(std::uint8_t* rdram, const char* routine, mips::gpr placement, std::uint32_t field) {
    return mips::lw(rdram, per_setting_at(rdram, routine, placement, field));
}

}  // namespace translated::mission_object_kinds
