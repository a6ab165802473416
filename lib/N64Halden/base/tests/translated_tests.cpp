// The helper layer of translated code against real MIPS results: the same
// cases run under qemu (tests/mips/reference.c) and through the helpers over
// RDRAM must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/translated.h"

namespace {

using namespace mips;

std::map<std::string, std::uint32_t> run_program(const std::string& elf) { return aesk_testing::mips_program_results(QEMU_MIPS, elf); }

std::map<std::string, std::uint32_t> run_reference() { return run_program(MIPS_REFERENCE_ELF); }

const std::map<std::string, std::uint32_t>& reference() {
    // The program runs once, on first use, and the map is kept for the later tests of this
    // process.
    static const std::map<std::string, std::uint32_t> results = run_reference();
    return results;
}

// Copies the bit pattern instead of converting the value, so 1.0f gives 0x3F800000. Results are
// compared this way because == would take 0.0 and -0.0 as equal and no NaN as equal to itself.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float from_bits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Compares helper results with the reference program's by name. An empty map is taken as a failed
// run and stops the test in SetUp, before each lookup could fail on its own.
class TranslatedHelpers : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        ASSERT_FALSE(reference().empty()) << "the MIPS reference program did not run under qemu";
    }

    // Compares one helper result with the reference; a 32-bit result must also
    // stand sign-extended in its 64-bit slot.
    void expect_ref(const std::string& name, gpr value) {
        auto it = reference().find(name);
        // ASSERT_NE returns from this function on a miss, so the end iterator is not dereferenced
        // below.
        ASSERT_NE(it, reference().end()) << name << " missing from the reference output";
        EXPECT_EQ(static_cast<std::uint32_t>(value), it->second) << name;
        // 0x80000000 must arrive as 0xFFFFFFFF80000000. The check above looks at the low 32 bits
        // alone and would pass a zero-extended value.
        EXPECT_EQ(value, sx32(static_cast<std::uint32_t>(value))) << name << " is not sign-extended";
    }

    // Divisible by 8, so doubles can stand here and at data + 8, and data + 0 to data + 3 are the
    // four byte positions of one word.
    static constexpr std::uint32_t data = 0x80102330u;
};

TEST_F(TranslatedHelpers, AddressMapping) {
    // Emulated 0x80000000 + x lies at base + x.
    EXPECT_EQ(host_address(rdram, addr(0x80102331)) - rdram, 0x102331);
    // 0x102331 ^ 3 = 0x102332. Words are kept in host order, so the bytes within a word lie in
    // reverse.
    rdram[0x102332] = 0x5A;
    EXPECT_EQ(lbu(rdram, addr(0x80102331)), 0x5A) << "byte reads go through XOR 3";
    std::uint16_t half = 0xBEEF;
    // Halfword address 0x12 is found at 0x12 ^ 2 = 0x10.
    std::memcpy(rdram + 0x10, &half, 2);
    EXPECT_EQ(lhu(rdram, addr(0x80000012)), 0xBEEF) << "halfword reads go through XOR 2";
    sw(rdram, addr(0x80000000), 0x12345678);
    EXPECT_EQ(lbu(rdram, addr(0x80000000)), 0x12) << "the lowest address holds the most significant byte";
    EXPECT_EQ(lhu(rdram, addr(0x80000002)), 0x5678);
}

TEST_F(TranslatedHelpers, ByteAndHalfLoadsMatchTheReference) {
    // Bytes with and without the top bit are mixed so that the signed and unsigned loads differ:
    // 0x81 at offset 1 loads as 0xFFFFFF81 with lb and as 0x81 with lbu.
    const std::uint8_t bytes[8] = {0x10, 0x81, 0x32, 0xF3, 0x84, 0x45, 0x76, 0xE7};
    write_bytes(data, bytes, sizeof(bytes));
    for (int k = 0; k < 4; ++k) {
        expect_ref("lb" + std::to_string(k), lb(rdram, addr(data + k)));
        expect_ref("lbu" + std::to_string(k), lbu(rdram, addr(data + k)));
    }
    expect_ref("lh0", lh(rdram, addr(data)));
    expect_ref("lh2", lh(rdram, addr(data + 2)));
    expect_ref("lh4", lh(rdram, addr(data + 4)));
    expect_ref("lhu4", lhu(rdram, addr(data + 4)));
    expect_ref("lw4", lw(rdram, addr(data + 4)));
}

TEST_F(TranslatedHelpers, UnalignedLoadsAndStoresMatchTheReference) {
    write_words(data, {0x11223344, 0x55667788});
    // The old register value must show through where no byte is loaded. At offset 1, lwl takes 22
    // 33 44 into the top and gives 0x223344DD, while lwr takes 11 22 into the bottom and gives
    // 0xAABB1122.
    const gpr old = sx32(0xAABBCCDD);
    for (int k = 0; k < 4; ++k) {
        expect_ref("lwl" + std::to_string(k), lwl(rdram, old, addr(data + k)));
        expect_ref("lwr" + std::to_string(k), lwr(rdram, old, addr(data + k)));
    }
    for (int k = 0; k < 4; ++k) {
        // Each store changes the word, so it is written afresh before the next one. At offset 1,
        // swl leaves 0x11AABBCC and swr leaves 0xCCDD3344.
        write_words(data, {0x11223344, 0x55667788});
        swl(rdram, addr(data + k), sx32(0xAABBCCDD));
        expect_ref("swl" + std::to_string(k), lw(rdram, addr(data)));
        // An unaligned store must stay within the aligned word that holds its address.
        EXPECT_EQ(read_u32(data + 4), 0x55667788u);
        write_u32(data, 0x11223344);
        swr(rdram, addr(data + k), sx32(0xAABBCCDD));
        expect_ref("swr" + std::to_string(k), lw(rdram, addr(data)));
    }
}

TEST_F(TranslatedHelpers, MultiplyAndDivideMatchTheReference) {
    struct Case { const char* name; HiLo (*op)(gpr, gpr); std::uint32_t a, b; };
    // The same bits go through the signed and unsigned forms: 0xFFFFFFFF times itself gives hi 0
    // and lo 1 in mult, but hi 0xFFFFFFFE and lo 1 in multu. In div_a the quotient 2^31 does not
    // fit in 32 bits, a case that is undefined for a plain C++ int division.
    const Case cases[] = {
        {"mult_a", mult, 0xFFFFFFFF, 0xFFFFFFFF},   {"multu_a", multu, 0xFFFFFFFF, 0xFFFFFFFF},
        {"mult_b", mult, 0x7FFFFFFF, 0x80000000},   {"multu_b", multu, 0x7FFFFFFF, 0x80000000},
        {"mult_c", mult, 12345678, static_cast<std::uint32_t>(-9876)},
        {"div_a", div, 0x80000000, 0xFFFFFFFF},     {"div_b", div, static_cast<std::uint32_t>(-7), 2},
        {"div_c", div, 7, static_cast<std::uint32_t>(-2)},
        {"divu_a", divu, 0xFFFFFFFF, 3},            {"divu_b", divu, 0x80000000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // Operands arrive sign-extended, as every 32-bit value in a GPR.
        HiLo r = c.op(sx32(c.a), sx32(c.b));
        expect_ref(std::string(c.name) + "H", r.hi);
        expect_ref(std::string(c.name) + "L", r.lo);
    }
}

TEST_F(TranslatedHelpers, DivisionByZeroDoesNotFault) {
    for (auto op : {div, divu}) {
        HiLo r = op(sx32(0x80000000), 0);
        // With a zero divisor the dividend is left in hi, sign-extended even for divu.
        EXPECT_EQ(r.hi, sx32(0x80000000));
        (void)r.lo;  // unspecified, but computed without a trap
    }
    HiLo r = ddiv(INT64_MIN, 0);
    EXPECT_EQ(r.hi, INT64_MIN);
}

TEST_F(TranslatedHelpers, ThirtyTwoBitOperationsMatchTheReference) {
    // The sum wraps to 0x80000000 without a trap and then has to be sign-extended like any 32-bit
    // result.
    expect_ref("addu", addu(0x7FFFFFFF, 1));
    expect_ref("subu", subu(0, 1));
    expect_ref("sll", sll(0x40000001, 1));
    // The shift must work on the low 32 bits, giving 0x08000000. Shifting the sign-extended slot
    // would bring ones in from above and give 0xF8000000.
    expect_ref("srl", srl(sx32(0x80000000), 4));
    expect_ref("sra", sra(sx32(0x80000000), 4));
    // Variable shifts use the low five bits of the count, so 33, 35 and 63 act as 1, 3 and 31.
    expect_ref("sllv", sllv(0x40000001, 33));
    expect_ref("srav", srav(sx32(0x80000000), 35));
    expect_ref("srlv", srlv(sx32(0x80000000), 63));
    expect_ref("lui", lui(0x8001));
    expect_ref("nor", nor(0x0F0F0000, 0x000000F0));
    expect_ref("slt_a", slt(sx32(0x80000000), 1));
    expect_ref("sltu_a", sltu(sx32(0x80000000), 1));
    expect_ref("slt_b", slt(sx32(0xFFFFFFFF), 0));
    expect_ref("sltu_b", sltu(sx32(0xFFFFFFFF), 0));
}

TEST_F(TranslatedHelpers, SixtyFourBitOperationsMatchHostArithmetic) {
    const std::int64_t values[] = {0, 1, -1, 0x123456789ABCDEF0ll, INT64_MIN, INT64_MAX, -0x7654321ll};
    for (std::int64_t a : values) {
        for (unsigned s : {0u, 1u, 17u, 31u}) {
            // The helper adds 32 to the count, which covers shifts of 32 to 63. The expected value
            // is shifted as unsigned so that bits leaving the top are well defined.
            EXPECT_EQ(dsll32(a, s), static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (s + 32)));
            EXPECT_EQ(dsrl32(a, s), static_cast<std::int64_t>(static_cast<std::uint64_t>(a) >> (s + 32)));
            EXPECT_EQ(dsra32(a, s), a >> (s + 32));
            EXPECT_EQ(dsll(a, s), static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << s));
        }
        for (std::int64_t b : values) {
            EXPECT_EQ(daddu(a, b), static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b)));
            // The host's own division below would be undefined for a zero divisor, which has a
            // test of its own.
            if (b == 0) continue;
            HiLo q = ddiv(a, b);
            // The quotient 2^63 does not fit, so a / b cannot be worked out on the host and the
            // expected pair is written out.
            if (a == INT64_MIN && b == -1) {
                EXPECT_EQ(q.lo, INT64_MIN);
                EXPECT_EQ(q.hi, 0);
            } else {
                EXPECT_EQ(q.lo, a / b);
                EXPECT_EQ(q.hi, a % b);
            }
            HiLo uq = ddivu(a, b);
            EXPECT_EQ(static_cast<std::uint64_t>(uq.lo), static_cast<std::uint64_t>(a) / static_cast<std::uint64_t>(b));
            EXPECT_EQ(static_cast<std::uint64_t>(uq.hi), static_cast<std::uint64_t>(a) % static_cast<std::uint64_t>(b));
        }
    }
}

TEST_F(TranslatedHelpers, SetOnLessThanComparesWholeSlots) {
    // A value that only 64-bit code makes: positive as 64 bits, negative as its low 32.
    const gpr wide = 0x00000000FFFFFFFFll;
    // -1 is less than 4294967295 over 64 bits. A comparison of the low halves would find them
    // equal and give 0.
    EXPECT_EQ(slt(sx32(0xFFFFFFFF), wide), 1);
    EXPECT_EQ(sltu(wide, sx32(0xFFFFFFFF)), 1);
}

TEST_F(TranslatedHelpers, DoubleLoadsPairRegistersInThirtyTwoBitMode) {
    write_words(data, {0x3FF00000, 0x00000000});
    // In this mode a double takes an even and odd pair, with the high word in the odd register.
    // 1.0 is 0x3FF0000000000000, so f12 reads as 0 and f13 as 0x3FF00000.
    ldc1(rdram, &ctx, 12, addr(data));
    EXPECT_EQ(fpr_d(&ctx, 12), 1.0);
    expect_ref("ldc1_f12", mfc1(&ctx, 12));
    expect_ref("ldc1_f13", mfc1(&ctx, 13));

    // Replaces the high half alone. The low half is still 0, so the pair becomes
    // 0x4000000000000000, which is 2.0.
    mtc1(&ctx, 13, 0x40000000);
    sdc1(rdram, &ctx, 12, addr(data + 8));
    expect_ref("f13_alias_hi", lw(rdram, addr(data + 8)));
    expect_ref("f13_alias_lo", lw(rdram, addr(data + 12)));
    EXPECT_EQ(fpr_d(&ctx, 12), 2.0);
}

TEST_F(TranslatedHelpers, OddRegistersMoveToTheirOwnSlotsInSixtyFourBitMode) {
    set_fpr_d(&ctx, 12, 1.0);
    // Writing the status word also updates ctx.mips3_float_mode, and from then on the same
    // accessors find f13 in its own slot.
    vantor::cop0_status_write(&ctx, vantor::status_fr_bit);
    EXPECT_EQ(ctx.mips3_float_mode, 1);
    set_fpr_w(&ctx, 13, 0x40000000);
    EXPECT_EQ(fpr_d(&ctx, 12), 1.0) << "f13 no longer aliases the high half of f12";
    EXPECT_EQ(ctx.f[13].u32, 0x40000000u);
    // The change of mode moves no register contents: f12 still holds 1.0, and its high word shows
    // through f13 again.
    vantor::cop0_status_write(&ctx, 0);
    EXPECT_EQ(ctx.mips3_float_mode, 0);
    EXPECT_EQ(fpr_w(&ctx, 13), 0x3FF00000u) << "back in the 32-bit mode f13 is f12's high half again";
}

TEST_F(TranslatedHelpers, ConversionsMatchTheReference) {
    // The last two are the ends of the signed range, where both still agree.
    const std::uint32_t inputs[] = {0x40200000, 0x40600000, 0xC0200000, 0x3F000000,
                                    0xC02CCCCD, 0x4B800001, 0x4EFFFFFF, 0xCF000000};
    // The halfway inputs tell the two helpers apart: cvt_w_s rounds to the nearest even integer,
    // so 2.5 gives 2 and 3.5 gives 4, while trunc_w_s gives 2 and 3.
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        float f = from_bits(inputs[i]);
        expect_ref("cvt_w_s" + std::to_string(i), sx32(cvt_w_s(f)));
        expect_ref("trunc_w_s" + std::to_string(i), sx32(trunc_w_s(f)));
    }
    // The float's bits are sign-extended to satisfy expect_ref, which checks the upper half of the
    // slot too.
    expect_ref("sqrt_s", sx32(bits(sqrt_s(2.0f))));
    expect_ref("cvt_s_w", sx32(bits(cvt_s_w(0x80000001))));
}

// The unsigned conversions and the checked division against gcc -O2's own
// idioms (tests/mips/conversions.c); the constants those idioms read are
// planted in RDRAM as an image's literal pool and read back from there.
class UnsignedConversions : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        ASSERT_FALSE(results().empty()) << "the MIPS conversions program did not run under qemu";
        // The pool holds a float at 0 and doubles at 8 and 16. The doubles are written high word
        // first, the order in which load_u64 reads them back.
        write_u32(pool, ref("threshold_s0"));
        write_words(pool + 8, {ref("threshold_dH0"), ref("threshold_dL0")});
        write_words(pool + 16, {ref("correctionH0"), ref("correctionL0")});
    }

    static const std::map<std::string, std::uint32_t>& results() {
        static const std::map<std::string, std::uint32_t> r = run_program(MIPS_CONVERSIONS_ELF);
        return r;
    }

    std::uint32_t ref(const std::string& name) {
        auto it = results().find(name);
        if (it == results().end()) {
            // A function that returns a value cannot use ASSERT, so the failure is recorded and 0
            // stands in for the missing result.
            ADD_FAILURE() << name << " missing from the conversions output";
            return 0;
        }
        return it->second;
    }

    float threshold_s() { return load_f32(pool); }
    double threshold_d() { return load_f64(pool + 8); }
    double correction() { return load_f64(pool + 16); }

    float load_f32(std::uint32_t address) { return from_bits(load_u32(rdram, addr(address))); }
    double load_f64(std::uint32_t address) {
        const std::uint64_t b = load_u64(rdram, addr(address));
        double d;
        std::memcpy(&d, &b, 8);
        return d;
    }

    static constexpr std::uint32_t pool = 0x80001000u;
};

TEST_F(UnsignedConversions, TruncationToUnsignedMatchesTheCompiler) {
    // 2^31 less one ulp, 2^31, 3e9 and the largest float below 2^32.
    const std::uint32_t floats[] = {0x4EFFFFFF, 0x4F000000, 0x4F32D05E, 0x4F7FFFFF};
    const std::uint64_t doubles[] = {0x41DFFFFFFFFFFFFF, 0x41E0000000000000, 0x41E65A0BC0000000, 0x41EFFFFFE0000000};
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        const std::string n = std::to_string(i);
        // From the threshold up, the value is lowered by 2^31, truncated as signed and given its
        // top bit back. For 3e9 that is 852516352, or 0x32D05E00, which becomes 0xB2D05E00.
        EXPECT_EQ(trunc_u_s(from_bits(floats[i]), threshold_s()), ref("f2u" + n)) << "float " << i;
        double d;
        std::memcpy(&d, &doubles[i], 8);
        EXPECT_EQ(trunc_u_d(d, threshold_d()), ref("d2u" + n)) << "double " << i;
    }
}

TEST_F(UnsignedConversions, UnsignedToFloatMatchesTheCompiler) {
    const std::uint32_t inputs[] = {0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFF};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        const std::string n = std::to_string(i);
        // An input with the top bit set converts as signed to a value 2^32 too small. 0x80000000
        // comes out as -2147483648, and the correction brings it to 2147483648.
        EXPECT_EQ(bits(cvt_s_u(inputs[i], correction())), ref("u2f" + n)) << std::hex << inputs[i];
        const double d = cvt_d_u(inputs[i], correction());
        std::uint64_t b;
        std::memcpy(&b, &d, 8);
        EXPECT_EQ(static_cast<std::uint32_t>(b >> 32), ref("u2dH" + n)) << std::hex << inputs[i];
        EXPECT_EQ(static_cast<std::uint32_t>(b), ref("u2dL" + n)) << std::hex << inputs[i];
    }
}

TEST_F(UnsignedConversions, CheckedDivisionMatchesTheCompiler) {
    // Quotients round toward zero and the remainder takes the dividend's sign: -7 / 2 gives -3 and
    // -1, while 7 / -2 gives -3 and 1.
    const std::int32_t cases[][2] = {{-7, 2}, {7, -2}, {static_cast<std::int32_t>(0x80000000u), 3}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        const HiLo r = div_checked(cases[i][0], cases[i][1], 0x80001234, 0x80001250);
        EXPECT_EQ(lo32(r.lo), ref("divQ" + n)) << cases[i][0] << " / " << cases[i][1];
        EXPECT_EQ(lo32(r.hi), ref("divR" + n)) << cases[i][0] << " % " << cases[i][1];
        // Leaving out the last address drops the overflow check and must not change the quotient.
        EXPECT_EQ(lo32(div_checked(cases[i][0], cases[i][1], 0x80001234).lo), ref("divQ" + n));
    }
}

TEST(UnsignedConversionRules, NanTakesTheSignedPathAndTruncatesToTheMinimumInteger) {
    // A NaN stays out of the comparison with the compiler's code: translated
    // code keeps its one rule for it.
    EXPECT_EQ(trunc_u_s(NAN, 2147483648.0f), 0x80000000u);
    // A comparison with NaN is false, so the threshold is not subtracted here either.
    EXPECT_EQ(trunc_u_d(NAN, 2147483648.0), 0x80000000u);
    // From 2^32 up the subtracted value is out of range as well.
    EXPECT_EQ(trunc_u_s(4294967296.0f, 2147483648.0f), 0x80000000u);
    // Below the threshold the signed result stands, and -1 is returned as its 32 bits.
    EXPECT_EQ(trunc_u_s(-1.0f, 2147483648.0f), 0xFFFFFFFFu);
}

TEST(CheckedDivisionDeathTest, EachCheckBreaksAtItsOwnAddress) {
    struct Case { std::int32_t a, b; const char* message; };
    // The two addresses tell which check fired. 0x80000000 / 0 breaks at the first one, so the
    // zero check comes into play before the overflow check.
    const Case cases[] = {
        {5, 0, "^Encountered break at original vram 0x80001234\n$"},
        {static_cast<std::int32_t>(0x80000000u), 0, "^Encountered break at original vram 0x80001234\n$"},
        {static_cast<std::int32_t>(0x80000000u), -1, "^Encountered break at original vram 0x80001250\n$"},
    };
    for (const Case& c : cases) {
        // EXPECT_EXIT matches its pattern against stderr alone, so the child sends its stdout
        // there before the call.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                div_checked(c.a, c.b, 0x80001234, 0x80001250);
            },
            testing::ExitedWithCode(1), c.message)
            << c.a << " / " << c.b;
    }
    // With only the zero check named, 0x80000000 / -1 goes through.
    EXPECT_EQ(lo32(div_checked(static_cast<std::int32_t>(0x80000000u), -1, 0x80001234).lo), 0x80000000u);
}

TEST(TranslatedConversions, TruncationOutOfRangeGivesTheMinimumInteger) {
    // The console's processor has no result here: it raises an unimplemented
    // operation exception. A MIPS that finishes the instruction (qemu-mips)
    // writes 0x7FFFFFFF for every one of these, the negative ones too.
    // Translated code, live and ahead of time alike, takes 0x80000000 for all.
    const float cases[] = {NAN, -NAN, INFINITY, -INFINITY, 2147483648.0f, -2147483904.0f, 1e10f};
    // Widening a float to double is exact, so the same values serve both helpers. 2147483648 is
    // the first float above the range and -2147483904 the first one below it.
    for (float f : cases) {
        EXPECT_EQ(trunc_w_s(f), 0x80000000u) << f;
        EXPECT_EQ(trunc_w_d(static_cast<double>(f)), 0x80000000u) << f;
    }
    // The range applies to the truncated value. -2147483648.9 becomes -2147483648 and 2147483647.9
    // becomes 2147483647, both of which fit, so a limit placed on the fraction as well would turn
    // the second into 0x80000000.
    EXPECT_EQ(trunc_w_d(-2147483648.9), 0x80000000u);
    EXPECT_EQ(trunc_w_d(2147483647.9), 0x7FFFFFFFu);
    EXPECT_EQ(trunc_w_s(-2147483648.0f), 0x80000000u);
}

TEST(TranslatedControlFlow, JumpTableIndexInRange) {
    EXPECT_EQ(jump_table_index(0, 84, "func_8002D000", 0x8002D1F8, 0x80001108), 0u);
    // The offset is in bytes with four to an entry, so 83 * 4 = 332 is the last one a table of 84
    // entries accepts.
    EXPECT_EQ(jump_table_index(83 * 4, 84, "func_8002D000", 0x8002D1F8, 0x80001108), 83u);
}

TEST(TranslatedControlFlowDeathTest, JumpTableIndexOutOfRangeIsFatal) {
    // A negative offset is a huge unsigned one and must not wrap into the table.
    for (gpr offset : {gpr{84 * 4}, gpr{-4}, sx32(0x80000000)}) {
        // 84 * 4 = 336 is the first offset past the table. The message names the function, the
        // jump and the table from the arguments, which are used for nothing else that the result
        // shows.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                jump_table_index(offset, 84, "func_8002D000", 0x8002D1F8, 0x80001108);
            },
            testing::ExitedWithCode(1),
            "^Switch-case out of bounds in func_8002D000 at 0x8002D1F8 for jump table at 0x80001108\n$")
            << offset;
    }
}

}  // namespace
