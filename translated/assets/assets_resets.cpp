// The resets before a scene is built: the model registry, the instance
// pool and the instance slots emptied; the single view's player state and
// the camera's set-up flags.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::records;

[[gnu::noinline]] void func_8004DBE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004DBE0");
    const char* routine = "func_8004DBE0";
    Frame frame(rdram, ctx, 0x18, 0x14);
    for (std::uint32_t i = 0; i < ModelRegistry::entry_count; ++i) {
        mips::sh(rdram, addr(ModelRegistry::entry(i) + ModelRegistry::next), i + 1);
    }
    mips::sh(rdram, addr(ModelRegistry::entry(ModelRegistry::entry_count - 1) + ModelRegistry::next), ModelRegistry::none);
    for (std::uint32_t h = ModelRegistry::bucket_count; h-- > 0;) mips::sh(rdram, addr(ModelRegistry::bucket(h)), ModelRegistry::none);
    for (std::uint32_t i = 0; i < InstanceSlots::slot_count; ++i) mips::sb(rdram, addr(InstanceSlots::free_stack + i), i + 1);
    mips::sh(rdram, addr(InstanceSlots::free_top), InstanceSlots::slot_count - 1);
    mips::sh(rdram, addr(ModelRegistry::free_head), 0);
    mips::sh(rdram, addr(DrawGroupCounts::odd), 0);
    mips::sh(rdram, addr(DrawGroupCounts::even), 0);
    // A pool the registry's emptying did not give back is kept: a screen
    // that never empties its registry may still draw instances from it, and
    // the next display set-up's heap reset takes it.
    const gpr pool = call(rdram, ctx, func_800020C0, {InstancePool::size, 0});
    mips::sw(rdram, addr(InstancePool::block), pool);
    for (std::uint32_t k = InstancePool::block_count; k-- > 0;) mips::sb(rdram, addr(InstancePool::free_stack + k), k);
    // Without a pool every instance comes from the heap.
    const bool have_pool = translated::support::allocated(routine, pool, InstancePool::size);
    mips::sb(rdram, addr(InstancePool::free_count), have_pool ? InstancePool::block_count : 0);
    mips::sw(rdram, addr(InstancePool::used_count), 0);
}

[[gnu::noinline]] void func_8004CDF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004CDF0");
    Frame frame(rdram, ctx, 0x18, 0x14);
    // The game's loop runs over one view.
    for (std::uint32_t view = 0; view < 1; ++view) {
        const std::uint32_t record = ObjectStateRecord::at(view);
        call(rdram, ctx, func_80017E0C, {addr(record + ObjectStateRecord::matrix)});
        mips::sb(rdram, addr(record + ObjectStateRecord::active), 0);
        mips::sw(rdram, addr(record + ObjectStateRecord::set_up_words), 0);
        mips::sw(rdram, addr(record + ObjectStateRecord::set_up_words + 4), 0);
    }
    mips::sb(rdram, addr(ObjectStateRecord::at(0) + ObjectStateRecord::active), 1);
    mips::sb(rdram, addr(CameraGlobals::camera_hold_flag), 0);
    mips::sb(rdram, addr(MissionSetUpBytes::first), 0);
    mips::sb(rdram, addr(CameraGlobals::free_camera_bytes), 0);
    mips::sh(rdram, addr(CameraGlobals::free_camera_flag), 0);
    mips::sb(rdram, addr(MissionSetUpBytes::third), 0);
    mips::sb(rdram, addr(MissionSetUpBytes::second), 0);
}
