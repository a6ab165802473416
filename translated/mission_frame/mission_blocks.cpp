// What a mission holds between its set-up and its tear-down: the data files
// it loads once (their blocks returned at the end, so that the next mission
// starts with none) and the tasks of its effect sets.
#include "mission_frame/mission_frame.h"

#include "animation/animation.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/craft_effect_set.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

constexpr std::uint32_t no_handle = 0xFFFF;

}  // namespace

void ovl0_func_800EBAEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBAEC");
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    support::call(rdram, ctx, func_8007A2B0, {});
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) mips::sw(rdram, addr(DataFileCache::at(i)) + DataFileCache::data, 0);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EBB2C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBB2C");
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) {
        const gpr entry = addr(DataFileCache::at(i)) + DataFileCache::data;
        const gpr block = mips::sx32(mips::lw(rdram, entry));
        if (block != 0) support::call(rdram, ctx, func_8000227C, {block});
        mips::sw(rdram, entry, 0);
    }
    support::call(rdram, ctx, func_8007A2B0, {});
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800F2154(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800F2154";
    mips::prologue(routine);
    const std::uint32_t set = ctx->r[mips::a0] & 0xFF;
    if (set >= CraftEffectSet::count) support::stop(routine, "an effect set index past its table:", set);
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    translated::mission_frame::end_effect_set(rdram, ctx, routine, set, 0);
}

void translated::mission_frame::end_effect_set(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t set,
                                              std::uint32_t state) {
    const gpr record = addr(CraftEffectSet::at(set));
    mips::sb(rdram, record + CraftEffectSet::state, state);
    for (const std::uint32_t array : {CraftEffectSet::first_handles, CraftEffectSet::second_handles}) {
        const gpr handles = mips::sx32(mips::lw(rdram, record + array));
        // A set the heap gave no arrays has nothing to end.
        if (handles == 0) continue;
        const gpr descriptor = mips::sx32(mips::lw(rdram, record + CraftEffectSet::descriptor));
        // The count is read again for every handle, as a task ended may
        // change it.
        for (std::uint32_t i = 0; i < mips::lbu(rdram, support::checked(routine, descriptor, 1)); ++i) {
            const gpr handle = support::checked(routine, handles + 2 * i, 2);
            if (mips::lhu(rdram, handle) == no_handle) continue;
            support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, handle)});
            mips::sh(rdram, handle, no_handle);
        }
    }
}
