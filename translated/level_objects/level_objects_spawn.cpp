// A placed record's kind chooses its task: the handler, the data block its
// flags ask the task system for and its priority in the main run list. The
// new task has made itself from the record before its handle is stored in
// the record, and then gets one step of its own.
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "tasks/tasks.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace translated::level_objects {

KindSpawn kind_spawn(std::uint32_t k) {
    using H = KindHandlers;
    switch (k) {
    case 12: case 18: case 19: case 41: case 67: return {H::craft, 2, 85};
    case 13: case 30: case 40: case 65: case 66: return {H::ground_unit, 2, 80};
    case 14: return {H::kind14, 4, 85};
    case 15: return {H::kind15, 2, 85};
    case 16: return {H::kind16, 1, 100};
    case 20: return {H::destructible, 1, 40};
    case 25: return {H::generator, 1, 100};
    case 31: return {H::kind31, 2, 85};
    case 33: return {H::kind33, 4, 85};
    case 36: case 44: case 72: case 77: return {H::turret, 2, 85};
    case 37: return {H::kind37, 2, 85};
    case 39: return {H::kind39, 2, 90};
    case 42: return {H::kind42, 2, 90};
    case 43: case 45: case 46: return {H::kind43, 2, 90};
    case 47: case 48: case 49: case 52: case 53: return {H::kind47, 2, 100};
    case 50: return {H::lit, 4, 100};
    case 51: case 54: case 68: case 75: case 79: return {H::scenery, 1, 40};
    case 55: return {H::large, 4, 85};
    case 59: case 60: case 61: case 80: return {H::kind59, 2, 85};
    case 62: return {H::kind62, 4, 85};
    case 64: return {H::kind62, 4, 90};
    case 70: return {H::kind70, 2, 40};
    case 71: return {H::kind71, 2, 85};
    case 74: return {H::spinner, 4, 100};
    case 76: return {H::kind76, 1, 100};
    default: return plain_spawn;
    }
}

std::uint32_t generator_handler(std::uint32_t k) {
    using H = KindHandlers;
    switch (k) {
    case 12: case 18: case 19: case 41: case 67: return H::craft;
    case 31: return H::kind31;
    case 33: return H::kind33;
    case 36: case 44: case 72: case 77: return H::turret;
    case 59: case 60: case 61: case 80: return H::kind59;
    default: return 0;
    }
}

namespace {

// The stack slot 16 bytes above the spawner's stack pointer holds the
// first step's time.
constexpr std::int32_t frame_size = 32;
constexpr std::int32_t ra_slot = 28;
constexpr std::int32_t step_slot = 16;

// The step that follows creation, to the new task alone; v0 its handle.
void first_step(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr R, std::uint32_t handle,
                std::uint32_t step_word) {
    mips::sw(rdram, frame.slot(step_slot), mips::lw(rdram, addr(step_word)));
    if (handle != no_task) {
        mips::sh(rdram, R + LevelRecord::task, handle);
        call(rdram, ctx, func_80035CAC, {handle, task_msg_step, frame.slot(step_slot)});
    }
    ctx->r[mips::v0] = handle;
}

}  // namespace

}  // namespace translated::level_objects

using namespace translated::level_objects;

[[gnu::noinline]] void func_80059DD4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80059DD4");
    constexpr const char* routine = "func_80059DD4";
    const gpr R = checked(routine, ctx->r[mips::a0], LevelRecord::task + 2);
    const translated::support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const std::uint32_t k = lo32(mips::lhu(rdram, R + LevelRecord::kind));
    KindSpawn spawn = kind_spawn(k);
    if (k == LevelObjectRecord::kind_destructible) {
        checked(routine, R, LevelObjectRecord::kind_fields_end);
        // Only the two bits of the side: a larger value would reach the
        // task system's own flag bits (a heap block, an end requested).
        const std::uint32_t side = lo32(mips::lhu(rdram, R + LevelObjectRecord::side)) & 3;
        spawn.flags = ((192 - 64 * side) & 0xFFFF) + 1;
    }
    const std::uint32_t handle =
        lo32(call(rdram, ctx, func_800373BC, {addr(spawn.handler), R, spawn.flags, spawn.priority})) & 0xFFFF;
    first_step(rdram, ctx, frame, R, handle, LevelObjectData::spawn_step);
}

[[gnu::noinline]] void func_8005A0D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005A0D4");
    constexpr const char* routine = "func_8005A0D4";
    const gpr request = checked(routine, ctx->r[mips::a0], ObjectSpawnRequest::placement + 4);
    const gpr R = checked(routine, mips::lw(rdram, request + ObjectSpawnRequest::placement), LevelRecord::task + 2);
    const translated::support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const std::uint32_t handler = generator_handler(lo32(mips::lhu(rdram, R + LevelRecord::kind)));
    std::uint32_t handle = no_task;
    if (handler != 0) handle = lo32(call(rdram, ctx, func_8003726C, {addr(handler), request, 0x22, 85})) & 0xFFFF;
    if (handler == 0) {
        mips::sw(rdram, frame.slot(step_slot), mips::lw(rdram, addr(LevelObjectData::generator_step)));
        ctx->r[mips::v0] = no_task;
        return;
    }
    first_step(rdram, ctx, frame, R, handle, LevelObjectData::generator_step);
}
