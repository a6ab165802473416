// A point given in an object's own axes moved into the world, and the calls
// of the four routines the overlay's data assigns to each mission.
#include "mission_core/mission_core.h"

#include "common/routine_support.h"
#include "math/math.h"
#include "records/game_progress.h"
#include "records/mission_core.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

// Three 4-byte floats, in the order x, y, z.
constexpr std::uint32_t vector_size = 12;

// The mission's routine of that slot, with every register as the caller
// left it: its results are the caller's.
void call_mission_routine(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t slot) {
    const std::uint32_t mission = support::load(rdram, mission_number);
    // Each mission has a 16-byte row of four routine pointers: mission 5, slot 2 lies 5 * 16 + 2 *
    // 4 = 88 bytes into the table.
    const gpr entry = mips::addu(addr(MissionRoutineTable::address),
                                 mips::addu(mips::sll(mission, 4), 4 * slot));
    const gpr target = mips::lw(rdram, support::checked(routine, entry, 4));
    // No stack frame is opened around this call, so stack arguments also stay where the routine
    // expects them.
    mips::call_by_address(rdram, ctx, target);
}

}  // namespace

// Adds to the point at a0 the offset at a1, measured along the axes of the record at a2. The
// record supplies up and forward; right is worked out from them into a stack slot. With forward
// (1, 0, 0), an offset of (0, 0, 10) adds 10 to the world x.
void ovl0_func_800B8A04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8A04");
    static constexpr const char* routine = "ovl0_func_800B8A04";
    const gpr position = support::checked(routine, ctx->r[mips::a0], vector_size);
    const gpr offset = support::checked(routine, ctx->r[mips::a1], vector_size);
    const gpr frame_record = support::checked(routine, ctx->r[mips::a2], OffsetFrame::up + vector_size);
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    const gpr right = frame.slot(0x10);
    const gpr up = frame_record + OffsetFrame::up;
    const gpr forward = frame_record + OffsetFrame::forward;
    support::call(rdram, ctx, func_80013F98, {right, up, forward});
    // All three components are read before the loop writes, so offset and position may be the same
    // vector.
    const float x = support::load_float(rdram, offset), y = support::load_float(rdram, offset + 4);
    const float z = support::load_float(rdram, offset + 8);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const gpr at = position + 4 * k;
        // Keep this order of additions: floats round at each step, so regrouping can change the
        // last bits.
        const float moved = (y * support::load_float(rdram, up + 4 * k) + x * support::load_float(rdram, right + 4 * k)) +
                            z * support::load_float(rdram, forward + 4 * k);
        support::store_float(rdram, at, support::load_float(rdram, at) + moved);
    }
}

// The four routines from here on differ only in the slot they pass.
void ovl0_func_800B8B80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8B80");
    call_mission_routine(rdram, ctx, "ovl0_func_800B8B80", 0);
}

void ovl0_func_800B8BB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8BB8");
    call_mission_routine(rdram, ctx, "ovl0_func_800B8BB8", 1);
}

void ovl0_func_800B8BF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8BF0");
    call_mission_routine(rdram, ctx, "ovl0_func_800B8BF0", 2);
}

// Slot 3 ends the row; a slot 4 would read the next mission's first pointer.
void ovl0_func_800B8C28(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8C28");
    call_mission_routine(rdram, ctx, "ovl0_func_800B8C28", 3);
}
