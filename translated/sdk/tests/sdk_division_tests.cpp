/*
 * Checks the 64-bit divide and remainder routines against the host's own operators, and the two
 * routines that write a record against game_ldiv, a host model of their adjustment. Both groups
 * run through the same tables of dividends and divisors. Operands are split into 32-bit halves,
 * high half first, and results are joined the same way. Pairs the host cannot divide are skipped
 * in the loops and tested with literal values or as process exits.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "sdk/sdk_routines.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using namespace translated::records;

class SdkDivisionTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t record = 0x80300000u;

    // Calls a routine with a0:a1 / a2:a3 and returns v0:v1.
    std::uint64_t call_pair(GeneratedFunction* fn, std::uint64_t a, std::uint64_t b) {
        set_args({static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b >> 32),
                  static_cast<std::uint32_t>(b)});
        call(fn);
        // v0() gives the low word only, so these two checks cover the upper half of each register.
        EXPECT_EQ(ctx.r[mips::v0], mips::sx32(v0())) << "v0 sign-extended";
        EXPECT_EQ(ctx.r[mips::v1], mips::sx32(v1())) << "v1 sign-extended";
        return (std::uint64_t{v0()} << 32) | v1();
    }

    std::uint64_t read_u64(std::uint32_t address) const {
        return (std::uint64_t{read_u32(address)} << 32) | read_u32(address + 4);
    }
};

// What ldiv_vantor and lldiv_vantor compute: C division, then a negative
// quotient with a positive remainder moves one step toward zero.
template <typename T>
std::pair<T, T> game_ldiv(T n, T d) {
    T q = n / d;
    T r = n - d * q;
    // The remainder has the sign of n, so this case means n > 0 and d < 0. For 7 / -2, q = -3 and
    // r = 1 become q = -2 and r = 3, and d * q + r is still 7.
    if (q < 0 && r > 0) {
        q += 1;
        r -= d;
    }
    return {q, r};
}

// INT64_MIN itself is absent, since dividing it by -1 overflows on the host; that pair is checked
// with literals after the loops.
const std::int64_t dividends[] = {0, 1, 7, -7, 123456789, -123456789, 0x7FFFFFFF, -0x7FFFFFFF - 1,
                                  0x180000000, -0x180000000, 0x123456789ABCDEF, INT64_MIN + 1, INT64_MAX};
const std::int64_t divisors[] = {1, -1, 2, -2, 8, 10, 16, 3, -10, 0x100000000, -0x7FFFFFFFFFFF};

TEST_F(SdkDivisionTest, SixtyFourBitDivisionMatchesTheHost) {
    for (std::int64_t a : dividends) {
        for (std::int64_t b : divisors) {
            SCOPED_TRACE(::testing::Message() << a << " / " << b);
            EXPECT_EQ(static_cast<std::int64_t>(call_pair(func_80025DC0, a, b)), a / b);
            EXPECT_EQ(static_cast<std::int64_t>(call_pair(func_80025DF0, a, b)), a % b);
            auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
            EXPECT_EQ(call_pair(func_80007BF0, ua, ub), ua / ub);
        }
    }
    // ~0ull is -1 when signed: the quotient wraps back to the dividend and the remainder is 0.
    EXPECT_EQ(call_pair(func_80025DC0, 0x8000000000000000ull, ~0ull), 0x8000000000000000ull);
    EXPECT_EQ(call_pair(func_80025DF0, 0x8000000000000000ull, ~0ull), 0u);
    // The dividend's only set bit is in the high half, so the quotient has to carry it down into
    // v1.
    EXPECT_EQ(call_pair(func_80007BF0, 0x100000000ull, 2), 0x80000000u);
    call_pair(func_80025DC0, 5, 0);  // no host fault; any value
    call_pair(func_80007BF0, 5, 0);
}

TEST_F(SdkDivisionTest, LdivAdjustsNegativeQuotients) {
    for (std::int64_t wide_a : dividends) {
        for (std::int64_t wide_b : divisors) {
            auto a = static_cast<std::int32_t>(wide_a), b = static_cast<std::int32_t>(wide_b);
            // Narrowing to 32 bits turns 0x100000000 into 0 and 0x180000000 into INT32_MIN, so
            // both pairs do occur here. They end the process, as the next test expects.
            if (b == 0 || (a == INT32_MIN && b == -1)) continue;
            SCOPED_TRACE(::testing::Message() << a << " / " << b);
            set_args({record, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
            call(ldiv_vantor);
            auto [q, r] = game_ldiv<std::int64_t>(a, b);
            EXPECT_EQ(static_cast<std::int32_t>(read_u32(record)), q);
            EXPECT_EQ(static_cast<std::int32_t>(read_u32(record + 4)), r);
            EXPECT_EQ(ctx.r[mips::v0], mips::addr(record));
            EXPECT_EQ(ctx.r[mips::sp], mips::addr(default_stack_top));
        }
    }
    struct Case {
        std::int32_t n, d, q, r;
    };
    // Covers the four sign combinations; only 7 / -2 is adjusted.
    for (const Case& c : {Case{7, 2, 3, 1}, Case{-7, 2, -3, -1}, Case{-7, -2, 3, -1}, Case{7, -2, -2, 3}}) {
        set_args({record, static_cast<std::uint32_t>(c.n), static_cast<std::uint32_t>(c.d)});
        call(ldiv_vantor);
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(record)), c.q) << c.n << "/" << c.d;
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(record + 4)), c.r) << c.n << "/" << c.d;
    }
}

TEST_F(SdkDivisionTest, LdivBreaksOnZeroAndOverflow) {
    // The statement runs in a child process, and the pattern is matched against its stderr, so
    // stdout is redirected there first. The address in the message tells the zero break from the
    // overflow break.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({record, 5, 0});
            call(ldiv_vantor);
        },
        ::testing::ExitedWithCode(1), "0x8002E09C");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({record, 0x80000000u, 0xFFFFFFFFu});
            call(ldiv_vantor);
        },
        ::testing::ExitedWithCode(1), "0x8002E0B4");
}

TEST_F(SdkDivisionTest, LldivTakesTheNumeratorInA2A3AndTheDenominatorOnTheStack) {
    for (std::int64_t a : dividends) {
        for (std::int64_t b : divisors) {
            if (a == INT64_MIN && b == -1) continue;
            SCOPED_TRACE(::testing::Message() << a << " / " << b);
            // 0xDEAD fills a1, which the routine must ignore: the 64-bit numerator starts at a2,
            // and the last two words go on the stack.
            set_args({record, 0xDEAD, static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) >> 32),
                      static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(static_cast<std::uint64_t>(b) >> 32),
                      static_cast<std::uint32_t>(b)});
            call(lldiv_vantor);
            auto [q, r] = game_ldiv<std::int64_t>(a, b);
            EXPECT_EQ(static_cast<std::int64_t>(read_u64(record)), q);
            EXPECT_EQ(static_cast<std::int64_t>(read_u64(record + 8)), r);
            EXPECT_EQ(ctx.r[mips::v0], mips::addr(record));
            EXPECT_EQ(ctx.r[mips::sp], mips::addr(default_stack_top));
        }
    }
    // The numerator is 0x180000000, or 6442450944, so dividing by 10 leaves 4 and uses both halves
    // of the pair.
    set_args({record, 0, 1, 0x80000000u, 0, 10});
    call(lldiv_vantor);
    EXPECT_EQ(read_u64(record), 644245094u);
    EXPECT_EQ(read_u64(record + 8), 4u);
}

}  // namespace
