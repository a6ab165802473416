// Once a frame a moving mission object's handler runs its motion mode.
#include "mission_motion/mission_motion.h"

#include "common/routine_support.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

void ovl0_func_800EB59C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EB59C");
    const gpr block = support::checked("ovl0_func_800EB59C", ctx->r[mips::a0], MissionObjectBlock::size);
    const gpr step = ctx->r[mips::a1];
    // Compared, not indexed: a mode byte no enter routine sets runs nothing.
    const std::uint32_t mode = mips::lbu(rdram, block + MissionObjectBlock::motion_mode);
    GeneratedFunction* routine = nullptr;
    if (mode == MotionMode::path) {
        routine = ovl0_func_800E5C24;
    } else if (mode == MotionMode::wander_centre) {
        routine = ovl0_func_800E69C4;
    } else if (mode == MotionMode::wander_box) {
        routine = ovl0_func_800E6EF4;
    } else if (mode == MotionMode::pursuit) {
        routine = ovl0_func_800E9F18;
    } else {
        return;
    }
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, routine, {block, step});
}
