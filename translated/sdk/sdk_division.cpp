/*
 * Divides 64-bit numbers passed as pairs of 32-bit registers, and fills quotient-and-remainder
 * records in emulated memory for the two div-style routines. pair and return_pair convert between
 * register pairs and host 64-bit values. lldiv_vantor gets its quotient from func_80025DC0 and
 * works out the remainder from 32-bit halves; both record routines return the record's address in
 * v0.
 */
#include "sdk/sdk_routines.h"

#include "common/routine_support.h"
#include "halden/translated.h"

using mips::gpr;
using translated::support::Frame;
using namespace translated::records;

namespace {

// A 64-bit operand from an even/odd register pair, high word in the even one.
gpr pair(RegisterContext* ctx, int high) {
    // Shifting the low word up and back down strips its sign extension. For high 1 and low
    // 0x80000000 the sum is 0x180000000; with the extension left in, it would take 1 from the high
    // word.
    return mips::daddu(mips::dsll32(ctx->r[high], 0), mips::dsrl32(mips::dsll32(ctx->r[high + 1], 0), 0));
}

// A 64-bit result as v0 (high word) and v1 (low word).
void return_pair(RegisterContext* ctx, gpr value) {
    // Both halves are sign-extended, as 32-bit values are held in registers: 0x180000000 returns
    // v0 = 1 and v1 = 0xFFFFFFFF80000000, which pair turns back into the same number.
    ctx->r[mips::v0] = mips::dsra32(value, 0);
    ctx->r[mips::v1] = mips::sll(value, 0);
}

}  // namespace

[[gnu::noinline]] void func_80025DC0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80025DC0");
    return_pair(ctx, mips::ddiv(pair(ctx, mips::a0), pair(ctx, mips::a2)).lo);
}

[[gnu::noinline]] void func_80025DF0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80025DF0");
    return_pair(ctx, mips::ddiv(pair(ctx, mips::a0), pair(ctx, mips::a2)).hi);
}

[[gnu::noinline]] void func_80007BF0(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80007BF0");
    return_pair(ctx, mips::ddivu(pair(ctx, mips::a0), pair(ctx, mips::a2)).lo);
}

[[gnu::noinline]] void ldiv_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ldiv_vantor");
    gpr record = ctx->r[mips::a0];
    gpr num = ctx->r[mips::a1];
    gpr den = ctx->r[mips::a2];
    const Frame frame(ctx, DivResult::frame_size);
    const gpr sp = frame.slot(0);
    mips::HiLo d = mips::div_checked(num, den, ldiv_break_zero, ldiv_break_overflow);
    gpr quot = d.lo;
    gpr rem = mips::subu(num, mips::mult(den, quot).lo);
    if (quot < 0 && rem > 0) {
        quot = mips::addu(quot, 1);
        rem = mips::subu(rem, den);
    }
    mips::sw(rdram, sp + DivResult::quotient, quot);
    mips::sw(rdram, sp + DivResult::remainder, rem);
    mips::sw(rdram, record + DivResult::quotient, mips::lw(rdram, sp + DivResult::quotient));
    mips::sw(rdram, record + DivResult::remainder, mips::lw(rdram, sp + DivResult::remainder));
    ctx->r[mips::v0] = record;
}

[[gnu::noinline]] void lldiv_vantor(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("lldiv_vantor");
    gpr record = ctx->r[mips::a0];
    std::uint32_t num_hi = mips::lo32(ctx->r[mips::a2]);
    std::uint32_t num_lo = mips::lo32(ctx->r[mips::a3]);
    // The denominator is the third 64-bit quantity of the call and lies in the caller's stack
    // words. It is read before this routine opens its own Frame.
    std::uint32_t den_hi = mips::lo32(translated::support::stack_arg(rdram, ctx, 0));
    std::uint32_t den_lo = mips::lo32(translated::support::stack_arg(rdram, ctx, 1));

    const Frame frame(ctx, LongDivResult::frame_size);
    const gpr sp = frame.slot(0);
    // Stores s0 to s4, then ra, in the frame. Nothing loads them back, because the code here does
    // not change those registers.
    for (int i = 0; i < 5; ++i) {
        mips::sw(rdram, sp + LongDivResult::frame_saves + 4 * i, ctx->r[mips::s0 + i]);
    }
    mips::sw(rdram, sp + LongDivResult::frame_saves + 20, ctx->r[mips::ra]);

    ctx->r[mips::a0] = mips::sx32(num_hi);
    ctx->r[mips::a1] = mips::sx32(num_lo);
    ctx->r[mips::a2] = mips::sx32(den_hi);
    ctx->r[mips::a3] = mips::sx32(den_lo);
    func_80025DC0(rdram, ctx);
    std::uint32_t q_hi = mips::lo32(ctx->r[mips::v0]);
    std::uint32_t q_lo = mips::lo32(ctx->r[mips::v1]);

    // numerator - denominator * quotient from 32-bit halves: the low product
    // unsigned, the cross products into its high word, then a subtraction
    // with borrow.
    mips::HiLo low = mips::multu(den_lo, q_lo);
    // The cross products belong to the high word, so just their low 32 bits count, and den_hi *
    // q_hi lies wholly above 64 bits.
    std::uint32_t prod_hi = mips::lo32(low.hi) + mips::lo32(mips::multu(den_hi, q_lo).lo) +
                            mips::lo32(mips::multu(den_lo, q_hi).lo);
    std::uint32_t prod_lo = mips::lo32(low.lo);
    std::uint32_t r_lo = num_lo - prod_lo;
    // For 0x100000000 / 10 the quotient is 0x19999999 and the product 0xFFFFFFFA: r_lo = 0 -
    // 0xFFFFFFFA wraps to 6, the borrow is 1, and r_hi = 1 - 0 - 1 = 0.
    std::uint32_t r_hi = num_hi - prod_hi - (num_lo < prod_lo ? 1u : 0u);

    bool rem_positive = static_cast<std::int32_t>(r_hi) > 0 || (r_hi == 0 && r_lo != 0);
    if (static_cast<std::int32_t>(q_hi) < 0 && rem_positive) {
        q_lo += 1;
        q_hi += q_lo == 0 ? 1u : 0u;
        std::uint32_t borrow = r_lo < den_lo ? 1u : 0u;
        r_lo -= den_lo;
        r_hi = r_hi - den_hi - borrow;
    }

    gpr frame_record = sp + LongDivResult::frame_record;
    // The high word is stored first, so a caller can fetch the quotient with one 64-bit load, as
    // func_8002E250 does.
    mips::store_u32(rdram, frame_record + LongDivResult::quotient, q_hi);
    mips::store_u32(rdram, frame_record + LongDivResult::quotient + 4, q_lo);
    mips::store_u32(rdram, frame_record + LongDivResult::remainder, r_hi);
    mips::store_u32(rdram, frame_record + LongDivResult::remainder + 4, r_lo);
    for (std::uint32_t offset = 0; offset < 16; offset += 4) {
        mips::store_u32(rdram, record + offset, mips::load_u32(rdram, frame_record + offset));
    }
    ctx->r[mips::v0] = record;
}
