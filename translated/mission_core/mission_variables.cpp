// The mission script's primitives on its state: the numbered byte and word
// variables (through the one bounded accessor every group shares, so that
// a script's stray number never reaches the records beside them; number 0
// keeps the primitives' own answers), the enabling bytes, the float slots,
// the two flag bytes, the setting index, the first-try byte, the script
// value, a random draw and the script's float.
#include "mission_core/mission_core.h"

#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "level_objects/mission_variables.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/shots.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
namespace vars = translated::level_objects;

namespace {

// The division by the caller's n breaks here when n is 0.
constexpr std::uint32_t random_zero_break = 0x800B90C4;

// The address of float slot k, 4 bytes apart: slot 3 lies 12 bytes in.
gpr float_slot(const char* routine, gpr k) {
    return support::checked(routine, mips::addu(addr(MissionScript::float_slots), mips::sll(k, 2)), 4);
}

// Flag n (1..8) as a bit; 0 for any other n, compared unsigned after the 1 is taken off.
std::uint32_t flag_bit(gpr n) {
    // n = 1 gives 0x01 and n = 8 gives 0x80. n = 0 wraps to 0xFFFFFFFF and fails the comparison
    // just as n = 9 does, so callers can treat a 0 result as no such flag.
    const std::uint32_t bit = lo32(n) - 1;
    return bit < MissionScript::flag_count ? 1u << bit : 0;
}

}  // namespace

// Writes byte variable a0 and returns its former value. Number 0 stores nothing and answers 1, the
// same answer ovl0_func_800B8E68 gives when it reads number 0.
void ovl0_func_800B8E0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8E0C");
    static constexpr const char* routine = "ovl0_func_800B8E0C";
    const gpr i = ctx->r[mips::a0];
    if (lo32(i) == 0) {
        ctx->r[mips::v0] = 1;
        return;
    }
    // Read before the write below, which would otherwise replace the value to be returned.
    const std::uint32_t old = vars::mission_byte(rdram, routine, i);
    vars::set_mission_byte(rdram, routine, i, static_cast<std::uint8_t>(ctx->r[mips::a1] & 0xFF));
    ctx->r[mips::v0] = old;
}

// Gives one value to every byte variable in the list of numbers at a0. The list is made of bytes
// and ends at the first 0: 4, 9, 0 sets variables 4 and 9, and a list that starts with 0 sets
// none.
void ovl0_func_800B8E34(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8E34");
    static constexpr const char* routine = "ovl0_func_800B8E34";
    const std::uint8_t value = static_cast<std::uint8_t>(ctx->r[mips::a1] & 0xFF);
    for (gpr at = ctx->r[mips::a0];; at = mips::addu(at, 1)) {
        // Checked byte by byte, as the length is unknown until the 0 turns up.
        const gpr i = mips::lbu(rdram, support::checked(routine, at, 1));
        if (i == 0) break;
        vars::set_mission_byte(rdram, routine, i, value);
    }
}

// The plain read of a byte variable, where a condition on number 0 always finds 1.
void ovl0_func_800B8E68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8E68");
    const gpr i = ctx->r[mips::a0];
    ctx->r[mips::v0] = lo32(i) == 0 ? 1 : vars::mission_byte(rdram, "ovl0_func_800B8E68", i);
}

// The word counterpart of ovl0_func_800B8E0C, also returning the former value, but number 0
// answers 0 here instead of 1.
void ovl0_func_800B8E8C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8E8C");
    static constexpr const char* routine = "ovl0_func_800B8E8C";
    const gpr i = ctx->r[mips::a0];
    if (lo32(i) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Held as a signed number, so a negative word reaches v0 with its sign.
    const std::int32_t old = vars::mission_word(rdram, routine, i);
    vars::set_mission_word(rdram, routine, i, ctx->r[mips::a1]);
    ctx->r[mips::v0] = old;
}

// Returns the value after the addition, unlike the exchange above, which returns the one before: a
// variable at 5 with -2 added answers 3. Number 0 is left alone and answers 0.
void ovl0_func_800B8EB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8EB8");
    static constexpr const char* routine = "ovl0_func_800B8EB8";
    const gpr i = ctx->r[mips::a0];
    if (lo32(i) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    vars::add_mission_word(rdram, routine, i, ctx->r[mips::a1]);
    ctx->r[mips::v0] = vars::mission_word(rdram, routine, i);
}

void ovl0_func_800B8EE8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8EE8");
    const gpr i = ctx->r[mips::a0];
    ctx->r[mips::v0] = lo32(i) == 0 ? 0 : vars::mission_word(rdram, "ovl0_func_800B8EE8", i);
}

// Exchanges an enabling byte for the low 8 bits of a1. Index 0 is an ordinary entry here, without
// the special answer of the numbered variables.
void ovl0_func_800B8F14(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8F14");
    const gpr at = support::checked("ovl0_func_800B8F14", mips::addu(addr(MissionScript::enabling_bytes), ctx->r[mips::a0]), 1);
    const gpr old = mips::lbu(rdram, at);
    mips::sb(rdram, at, ctx->r[mips::a1]);
    ctx->r[mips::v0] = old;
}

void ovl0_func_800B8FAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8FAC");
    mips::lwc1(rdram, ctx, 0, float_slot("ovl0_func_800B8FAC", ctx->r[mips::a0]));
}

// Exchanges a float slot: the old value goes to f0 before the new one is stored. The new float
// arrives as raw bits in a1, as the MIPS calling convention passes a float that follows an integer
// argument, so it is stored as a word without conversion.
void ovl0_func_800B8FC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8FC8");
    const gpr at = float_slot("ovl0_func_800B8FC8", ctx->r[mips::a0]);
    mips::lwc1(rdram, ctx, 0, at);
    mips::sw(rdram, at, ctx->r[mips::a1]);
}

// Sets flag a1 when a0 is nonzero and clears it when a0 is 0. Clearing flag 3 (bit 0x04) in 0x05
// leaves 0x01. A number outside 1 to 8 changes nothing.
void ovl0_func_800B8F2C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8F2C");
    const std::uint32_t bit = flag_bit(ctx->r[mips::a1]);
    if (bit == 0) return;
    const gpr at = addr(GamePlayState::address + GamePlayState::mission_flag_byte_b);
    const gpr flags = mips::lbu(rdram, at);
    mips::sb(rdram, at, lo32(ctx->r[mips::a0]) != 0 ? (flags | bit) : (flags & ~static_cast<gpr>(bit)));
}

// Works on the other flag byte and can only set. The flag number is in a0 here, not a1.
void ovl0_func_800B8F7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8F7C");
    const std::uint32_t bit = flag_bit(ctx->r[mips::a0]);
    if (bit == 0) return;
    const gpr at = addr(GamePlayState::address + GamePlayState::mission_flag_byte_a);
    mips::sb(rdram, at, mips::lbu(rdram, at) | bit);
}

void ovl0_func_800B8DE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8DE0");
    ctx->r[mips::v0] = mips::lw(rdram, addr(mission_setting_index));
}

// Inverts the byte: 0 answers 1, and any other value answers 0.
void ovl0_func_800B906C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B906C");
    ctx->r[mips::v0] = mips::lbu(rdram, addr(mission_first_try)) == 0 ? 1 : 0;
}

void ovl0_func_800B907C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B907C");
    const std::int32_t value = static_cast<std::int32_t>(lo32(ctx->r[mips::a0]));
    const std::int32_t most = static_cast<std::int32_t>(MissionScript::script_value_most);
    // Limited as a signed number before the byte store: -1 becomes 0, and a large value becomes
    // the limit instead of losing its upper bits.
    const std::int32_t held = value < 0 ? 0 : (value > most ? most : value);
    mips::sb(rdram, addr(mission_statistics_record + MissionStatistics::script_value), held);
}

void ovl0_func_800B909C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B909C");
    // Kept before the call, which need not preserve a0.
    const gpr n = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    const gpr drawn = support::call(rdram, ctx, func_80003B60, {});
    // Only the low 16 bits of the draw count, taken as signed: 0x0007 is 7, 0xFFFF is -1.
    const gpr r = static_cast<std::int16_t>(drawn & 0xFFFF);
    // The remainder is the result: a draw of 7 with n = 3 answers 1.
    ctx->r[mips::v0] = mips::div_checked(r, n, random_zero_break).hi;
}

// There is one slot for this float, so each call replaces the value of the one before.
void ovl0_func_800B95B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B95B8");
    mips::swc1(rdram, ctx, 12, addr(ShotGlobals::spare_float));
}
