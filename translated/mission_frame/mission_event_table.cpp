// The events a mission's script arms for later: a routine to call once
// given variables hold given values, or once a delay has run out. A slot is
// freed before its routine runs, so an event fires at most once and its
// routine may arm another in the slot it leaves.
#include "mission_frame/mission_frame.h"

#include "common/routine_support.h"
#include "level_objects/mission_variables.h"
#include "records/mission_core.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
namespace vars = translated::level_objects;

namespace {

using Slot = MissionEventSlot;

constexpr std::uint32_t compare_at_least = 0;
constexpr std::uint32_t compare_below = 1;

// The first free slot, or none (0) when every slot is armed; the slot is
// then armed with its kind and callback.
gpr arm(std::uint8_t* rdram, gpr callback, std::uint32_t type) {
    for (std::uint32_t i = 0; i < Slot::count; ++i) {
        const gpr slot = addr(Slot::at(i));
        if (mips::lbu(rdram, slot + Slot::active) != 0) continue;
        mips::sb(rdram, slot + Slot::active, 1);
        mips::sb(rdram, slot + Slot::drop, 0);
        mips::sb(rdram, slot + Slot::type, type);
        mips::sw(rdram, slot + Slot::callback, callback);
        return slot;
    }
    return 0;
}

bool condition_holds(std::uint8_t* rdram, gpr slot) {
    static constexpr const char* routine = "ovl0_func_800EBB90";
    const std::uint32_t byte_variable = mips::lbu(rdram, slot + Slot::byte_variable);
    if (byte_variable != 0 &&
        vars::mission_byte(rdram, routine, byte_variable) != mips::lbu(rdram, slot + Slot::byte_value)) {
        return false;
    }
    const std::uint32_t word_variable = mips::lbu(rdram, slot + Slot::word_variable);
    if (word_variable == 0) return true;
    const std::int32_t value = vars::mission_word(rdram, routine, word_variable);
    const std::int32_t threshold = static_cast<std::int32_t>(mips::lw(rdram, slot + Slot::threshold));
    switch (mips::lbu(rdram, slot + Slot::mode)) {
    case compare_at_least: return value >= threshold;
    case compare_below: return value < threshold;
    default: return true;
    }
}

}  // namespace

void ovl0_func_800EBD1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBD1C");
    const gpr slot = arm(rdram, ctx->r[mips::a0], Slot::type_condition);
    if (slot != 0) {
        mips::sb(rdram, slot + Slot::byte_variable, ctx->r[mips::a1] & 0xFF);
        mips::sb(rdram, slot + Slot::byte_value, ctx->r[mips::a2] & 0xFF);
        mips::sb(rdram, slot + Slot::word_variable, ctx->r[mips::a3] & 0xFF);
        mips::sb(rdram, slot + Slot::mode, support::stack_arg(rdram, ctx, 1) & 0xFF);
        mips::sw(rdram, slot + Slot::threshold, support::stack_arg(rdram, ctx, 0));
    }
    ctx->r[mips::v0] = slot != 0 ? 1 : 0;
}

void ovl0_func_800EBD9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBD9C");
    const gpr slot = arm(rdram, ctx->r[mips::a0], Slot::type_timed);
    if (slot != 0) mips::sw(rdram, slot + Slot::delay, ctx->r[mips::a1]);
    ctx->r[mips::v0] = slot != 0 ? 1 : 0;
}

void ovl0_func_800EBCF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBCF4");
    for (std::uint32_t i = 0; i < Slot::count; ++i) mips::sb(rdram, addr(Slot::at(i)) + Slot::active, 0);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800EBB90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EBB90");
    const float step = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    for (std::uint32_t i = 0; i < Slot::count; ++i) {
        const gpr slot = addr(Slot::at(i));
        if (mips::lbu(rdram, slot + Slot::active) != 1) continue;
        bool fires = false;
        switch (mips::lbu(rdram, slot + Slot::type)) {
        case Slot::type_timed: {
            const float delay = support::load_float(rdram, slot + Slot::delay) - step;
            support::store_float(rdram, slot + Slot::delay, delay);
            fires = !(delay > 0.0f);
            break;
        }
        case Slot::type_condition: fires = condition_holds(rdram, slot); break;
        default: break;
        }
        if (!fires) continue;
        mips::sb(rdram, slot + Slot::active, 0);
        // The callback takes the registers as the walk leaves them.
        if (mips::lbu(rdram, slot + Slot::drop) == 0) {
            support::call_address(rdram, ctx, mips::lw(rdram, slot + Slot::callback), {});
        }
    }
    ctx->r[mips::v0] = 1;
}
