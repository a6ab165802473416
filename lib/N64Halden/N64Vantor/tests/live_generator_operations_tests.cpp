// The data operations of the live generator, run for real on RDRAM and a
// register context and compared with the MIPS rules written out once below in
// host C (and, where the machine manual gives a number, with that number).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "N64Vantor/live_generator.h"
#include "vantor/context.h"
#include "vantor/testing/rdram_fixture.h"

namespace N64Vantor {
namespace {

using I64 = std::int64_t;
using U64 = std::uint64_t;
using U32 = std::uint32_t;
using U = UnaryOpType;
using O = Operand;

// ---- MIPS rules in host C ------------------------------------------------
I64 s32(U64 v) { return static_cast<std::int32_t>(static_cast<U32>(v)); }
U32 u32(I64 v) { return static_cast<U32>(v); }
I64 simm(std::uint16_t imm) { return static_cast<std::int16_t>(imm); }

std::uint32_t section_addresses[3] = {0x80345678, 0x80208000, 0};

LiveGeneratorInputs ops_inputs() {
    LiveGeneratorInputs in;
    in.reference_section_addresses = section_addresses;
    in.section_addresses = section_addresses;
    return in;
}

BinaryOp binary(BinaryOpType type, O out, O a, O b, U m1 = U::None, U m2 = U::None) {
    BinaryOp op;
    op.type = type;
    op.output = out;
    op.operand1 = a;
    op.operand2 = b;
    op.modifier1 = m1;
    op.modifier2 = m2;
    return op;
}

UnaryOp unary(UnaryOpType type, O out, O in) {
    UnaryOp op;
    op.type = type;
    op.output = out;
    op.input = in;
    return op;
}

// GPRs the rows use: rs, rt and the destination.
constexpr int RS = 4, RT = 5, RD = 6;

InstructionContext fields(std::uint16_t imm16 = 0, int sa = 0) {
    InstructionContext in;
    in.rs = RS;
    in.rt = RT;
    in.rd = RD;
    in.imm16 = imm16;
    in.sa = sa;
    return in;
}

struct AluRow;

class OperationsTest : public vantor::testing::RdramTest {
protected:
    // Translates the steps as one function. False when no code came out.
    bool build(const std::function<void(LiveGenerator&)>& body) {
        LiveGenerator g(1, inputs);
        g.function_start("ops", 0);
        body(g);
        g.function_return(mod, 0);
        g.function_end();
        out = g.finish();
        return out.ok;
    }

    void run() { call(out.entry_points[0]); }
    // Each row against its rule for every pair of values and every field.
    void run_rows(const std::vector<AluRow>& rows);

    LiveGeneratorInputs inputs = ops_inputs();
    Context mod;
    LiveGeneratorOutput out;
};

const I64 values[] = {
    0, 1, -1, 5, 0x7FFFFFFF, s32(0x80000000), 0x00000000FFFFFFFFll, 0x0000000080000000ll,
    0x123456789ABCDEF0ll, std::numeric_limits<I64>::min(), static_cast<I64>(0xFFFFFFFF0000FFFFull),
};
const std::uint16_t immediates[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF};
const int shift_amounts[] = {0, 1, 4, 31};

// ---- integer ALU -----------------------------------------------------------

enum class Field { None, Imm, Sa };

struct AluRow {
    const char* name;
    BinaryOp op;
    Field field;
    std::function<I64(I64 rs, I64 rt, std::uint16_t imm, int sa)> mips;
};

const std::vector<AluRow> alu_rows = {
    {"addu", binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return s32(u32(s) + u32(t)); }},
    {"subu", binary(BinaryOpType::Sub32, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return s32(u32(s) - u32(t)); }},
    {"daddu", binary(BinaryOpType::Add64, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return static_cast<I64>(U64(s) + U64(t)); }},
    {"dsubu", binary(BinaryOpType::Sub64, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return static_cast<I64>(U64(s) - U64(t)); }},
    {"and", binary(BinaryOpType::And64, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return s & t; }},
    {"or", binary(BinaryOpType::Or64, O::Rd, O::Rs, O::Rt), Field::None, [](I64 s, I64 t, auto, int) { return s | t; }},
    {"xor", binary(BinaryOpType::Xor64, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return s ^ t; }},
    {"nor", binary(BinaryOpType::Nor64, O::Rd, O::Rs, O::Rt), Field::None,
     [](I64 s, I64 t, auto, int) { return ~(s | t); }},
    {"slt", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToS64, U::ToS64), Field::None,
     [](I64 s, I64 t, auto, int) { return I64(s < t); }},
    {"sltu", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToU64, U::ToU64), Field::None,
     [](I64 s, I64 t, auto, int) { return I64(U64(s) < U64(t)); }},
    {"addiu", binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return s32(u32(s) + u32(simm(i))); }},
    {"daddiu", binary(BinaryOpType::Add64, O::Rt, O::Rs, O::ImmS16), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return static_cast<I64>(U64(s) + U64(simm(i))); }},
    {"andi", binary(BinaryOpType::And64, O::Rt, O::Rs, O::ImmU16), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return s & I64(i); }},
    {"ori", binary(BinaryOpType::Or64, O::Rt, O::Rs, O::ImmU16), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return s | I64(i); }},
    {"xori", binary(BinaryOpType::Xor64, O::Rt, O::Rs, O::ImmU16), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return s ^ I64(i); }},
    {"slti", binary(BinaryOpType::Less, O::Rt, O::Rs, O::ImmS16, U::ToS64), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return I64(s < simm(i)); }},
    {"sltiu", binary(BinaryOpType::Less, O::Rt, O::Rs, O::ImmS16, U::ToU64), Field::Imm,
     [](I64 s, I64, std::uint16_t i, int) { return I64(U64(s) < U64(simm(i))); }},
};

// Shifts: 32-bit forms work on the low word and sign-extend; sra shifts the
// whole register, so a register that is not a sign-extended word shows it.
const std::vector<AluRow> shift_rows = {
    {"sll", binary(BinaryOpType::Sll32, O::Rd, O::Rt, O::Sa), Field::Sa,
     [](I64, I64 t, auto, int sa) { return s32(u32(t) << sa); }},
    {"srl", binary(BinaryOpType::Srl32, O::Rd, O::Rt, O::Sa, U::ToU32), Field::Sa,
     [](I64, I64 t, auto, int sa) { return s32(u32(t) >> sa); }},
    {"sra", binary(BinaryOpType::Sra32, O::Rd, O::Rt, O::Sa, U::ToS64), Field::Sa,
     [](I64, I64 t, auto, int sa) { return s32(U64(t >> sa)); }},
    {"sllv", binary(BinaryOpType::Sll32, O::Rd, O::Rt, O::Rs, U::None, U::Mask5), Field::None,
     [](I64 s, I64 t, auto, int) { return s32(u32(t) << (s & 31)); }},
    {"srlv", binary(BinaryOpType::Srl32, O::Rd, O::Rt, O::Rs, U::ToU32, U::Mask5), Field::None,
     [](I64 s, I64 t, auto, int) { return s32(u32(t) >> (s & 31)); }},
    {"srav", binary(BinaryOpType::Sra32, O::Rd, O::Rt, O::Rs, U::ToS64, U::Mask5), Field::None,
     [](I64 s, I64 t, auto, int) { return s32(U64(t >> (s & 31))); }},
    {"dsll", binary(BinaryOpType::Sll64, O::Rd, O::Rt, O::Sa), Field::Sa,
     [](I64, I64 t, auto, int sa) { return static_cast<I64>(U64(t) << sa); }},
    {"dsll32", binary(BinaryOpType::Sll64, O::Rd, O::Rt, O::SaPlus32), Field::Sa,
     [](I64, I64 t, auto, int sa) { return static_cast<I64>(U64(t) << (sa + 32)); }},
    {"dsrl", binary(BinaryOpType::Srl64, O::Rd, O::Rt, O::Sa, U::ToU64), Field::Sa,
     [](I64, I64 t, auto, int sa) { return static_cast<I64>(U64(t) >> sa); }},
    {"dsrl32", binary(BinaryOpType::Srl64, O::Rd, O::Rt, O::SaPlus32, U::ToU64), Field::Sa,
     [](I64, I64 t, auto, int sa) { return static_cast<I64>(U64(t) >> (sa + 32)); }},
    {"dsra", binary(BinaryOpType::Sra64, O::Rd, O::Rt, O::Sa, U::ToS64), Field::Sa,
     [](I64, I64 t, auto, int sa) { return t >> sa; }},
    {"dsra32", binary(BinaryOpType::Sra64, O::Rd, O::Rt, O::SaPlus32, U::ToS64), Field::Sa,
     [](I64, I64 t, auto, int sa) { return t >> (sa + 32); }},
    {"dsllv", binary(BinaryOpType::Sll64, O::Rd, O::Rt, O::Rs, U::None, U::Mask6), Field::None,
     [](I64 s, I64 t, auto, int) { return static_cast<I64>(U64(t) << (s & 63)); }},
    {"dsrlv", binary(BinaryOpType::Srl64, O::Rd, O::Rt, O::Rs, U::ToU64, U::Mask6), Field::None,
     [](I64 s, I64 t, auto, int) { return static_cast<I64>(U64(t) >> (s & 63)); }},
    {"dsrav", binary(BinaryOpType::Sra64, O::Rd, O::Rt, O::Rs, U::ToS64, U::Mask6), Field::None,
     [](I64 s, I64 t, auto, int) { return t >> (s & 63); }},
};

void OperationsTest::run_rows(const std::vector<AluRow>& rows) {
    for (const AluRow& row : rows) {
        std::vector<int> field_values = {0};
        if (row.field == Field::Imm) field_values.assign(std::begin(immediates), std::end(immediates));
        if (row.field == Field::Sa) field_values.assign(std::begin(shift_amounts), std::end(shift_amounts));
        int out_reg = row.op.output == O::Rt ? RT : RD;
        for (int f : field_values) {
            InstructionContext in = fields(static_cast<std::uint16_t>(f), f);
            if (out_reg == RT) in.rt = RD;  // the I-forms write rt; keep the inputs apart
            ASSERT_TRUE(build([&](LiveGenerator& g) { g.binary_op(row.op, in); })) << row.name;
            for (I64 s : values) {
                for (I64 v : values) {
                    ctx.r[RS] = s;
                    ctx.r[RT] = v;
                    ctx.r[RD] = 0x5A5A5A5A5A5A5A5All;
                    run();
                    EXPECT_EQ(ctx.r[RD], row.mips(s, v, static_cast<std::uint16_t>(f), f))
                        << row.name << " rs=" << std::hex << s << " rt=" << v << " field=" << f;
                }
            }
        }
    }
}

TEST_F(OperationsTest, IntegerAluMatchesTheMipsRules) {
    run_rows(alu_rows);
}

TEST_F(OperationsTest, ShiftsMatchTheMipsRules) {
    run_rows(shift_rows);
}

// Rows with the numbers the machine manual gives.
TEST_F(OperationsTest, IntegerEdgeRows) {
    struct Row {
        const char* name;
        BinaryOp op;
        InstructionContext in;
        I64 rs, rt, expected;
    };
    auto f = [](std::uint16_t imm, int sa) { return fields(imm, sa); };
    InstructionContext imm_form = fields(0xFFFF);
    imm_form.rt = RD;
    const Row rows[] = {
        {"addu", binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt), f(0, 0), 0x7FFFFFFF, 1,
         static_cast<I64>(0xFFFFFFFF80000000ull)},
        {"daddu", binary(BinaryOpType::Add64, O::Rd, O::Rs, O::Rt), f(0, 0), 0x7FFFFFFF, 1, 0x0000000080000000ll},
        {"sll 0", binary(BinaryOpType::Sll32, O::Rd, O::Rt, O::Sa), f(0, 0), 0, 0x00000000FFFFFFFFll, -1},
        {"srl 4", binary(BinaryOpType::Srl32, O::Rd, O::Rt, O::Sa, U::ToU32), f(0, 4), 0,
         static_cast<I64>(0xFFFFFFFF80000000ull), 0x0000000008000000ll},
        {"sra 4", binary(BinaryOpType::Sra32, O::Rd, O::Rt, O::Sa, U::ToS64), f(0, 4), 0,
         static_cast<I64>(0xFFFFFFFF80000000ull), static_cast<I64>(0xFFFFFFFFF8000000ull)},
        {"srav 36", binary(BinaryOpType::Sra32, O::Rd, O::Rt, O::Rs, U::ToS64, U::Mask5), f(0, 0), 36,
         static_cast<I64>(0xFFFFFFFF80000000ull), static_cast<I64>(0xFFFFFFFFF8000000ull)},
        {"dsll32 0", binary(BinaryOpType::Sll64, O::Rd, O::Rt, O::SaPlus32), f(0, 0), 0, 0x12345678,
         0x1234567800000000ll},
        {"slt", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToS64, U::ToS64), f(0, 0), -1, 1, 1},
        {"sltu", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToU64, U::ToU64), f(0, 0), -1, 1, 0},
        {"sltiu 0xFFFF", binary(BinaryOpType::Less, O::Rt, O::Rs, O::ImmS16, U::ToU64), imm_form, -2, 0, 1},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(build([&](LiveGenerator& g) { g.binary_op(row.op, row.in); })) << row.name;
        ctx.r[RS] = row.rs;
        ctx.r[RT] = row.rt;
        run();
        EXPECT_EQ(ctx.r[RD], row.expected) << row.name;
    }
}

TEST_F(OperationsTest, WritesToGpr0AndLuiAreHandled) {
    InstructionContext in = fields(0x8001);
    in.rd = 0;
    in.rt = RD;
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        g.binary_op(binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt), in);
        g.unary_op(unary(U::Lui, O::Rt, O::ImmU16), in);
    }));
    ctx.r[RS] = 3;
    run();
    EXPECT_EQ(ctx.r[0], 0);
    EXPECT_EQ(ctx.r[RD], static_cast<I64>(0xFFFFFFFF80010000ull));
}

TEST_F(OperationsTest, UnsupportedRecordsYieldNoCode) {
    InstructionContext in = fields();
    InstructionContext hi16 = fields();
    hi16.reloc_type = 5;
    InstructionContext import_lo16 = fields(0x10);
    import_lo16.reloc_type = 6;
    import_lo16.reloc_tag_as_reference = true;
    import_lo16.reloc_section_index = SectionImport;
    InstructionContext event_hi16 = import_lo16;
    event_hi16.reloc_type = 5;
    event_hi16.reloc_section_index = SectionEvent;
    StoreOp store;
    const std::vector<std::pair<const char*, std::function<void(LiveGenerator&)>>> cases = {
        {"True", [&](LiveGenerator& g) { g.binary_op(binary(BinaryOpType::True, O::Rd, O::Rs, O::Rt), in); }},
        {"Mask5 first", [&](LiveGenerator& g) {
             g.binary_op(binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt, U::Mask5), in);
         }},
        {"ToU32 second", [&](LiveGenerator& g) {
             g.binary_op(binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt, U::None, U::ToU32), in);
         }},
        {"word input", [&](LiveGenerator& g) { g.binary_op(binary(BinaryOpType::Add32, O::Rd, O::FsWord, O::Rt), in); }},
        {"high word", [&](LiveGenerator& g) { g.unary_op(unary(U::None, O::Rd, O::FsWordHigh), in); }},
        {"word to word", [&](LiveGenerator& g) { g.unary_op(unary(U::None, O::FdWord, O::FsWord), in); }},
        {"Mask6 unary", [&](LiveGenerator& g) { g.unary_op(unary(U::Mask6, O::Rd, O::Rs), in); }},
        {"lui of a register", [&](LiveGenerator& g) { g.unary_op(unary(U::Lui, O::Rd, O::Rs), in); }},
        {"relocated ToS32", [&](LiveGenerator& g) { g.unary_op(unary(U::ToS32, O::Rd, O::Rs), hi16); }},
        {"lo16 of an import", [&](LiveGenerator& g) {
             g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), import_lo16);
         }},
        {"hi16 of an event", [&](LiveGenerator& g) { g.unary_op(unary(U::Lui, O::Rt, O::ImmU16), event_hi16); }},
        {"store to an import", [&](LiveGenerator& g) { g.store_op(store, import_lo16); }},
    };
    for (const auto& [name, body] : cases) {
        EXPECT_FALSE(build(body)) << name;
    }
}

// A lui/addiu pair relocated against a section whose address is read when
// the code runs; the low half 0x8000 or more makes lui carry.
TEST_F(OperationsTest, RelocatedLuiAddiuPairsYieldTheFullAddress) {
    struct Row {
        std::uint32_t section;
        bool reference;
        std::uint32_t offset;
    };
    const Row rows[] = {{0, false, 0}, {0, true, 0x9000}, {1, false, 0x7FF8}, {1, true, 0x10}};
    for (const Row& row : rows) {
        InstructionContext hi = fields();
        hi.rt = RD;
        hi.reloc_type = 5;
        hi.reloc_section_index = row.section;
        hi.reloc_tag_as_reference = row.reference;
        hi.reloc_target_section_offset = row.offset;
        InstructionContext lo = hi;
        lo.rs = RD;
        lo.reloc_type = 6;
        InstructionContext lw = lo;
        lw.rt = 7;
        ASSERT_TRUE(build([&](LiveGenerator& g) {
            g.unary_op(unary(U::Lui, O::Rt, O::ImmU16), hi);
            g.binary_op(binary(BinaryOpType::LoadWord, O::Rt, O::Rs, O::ImmS16), lw);
            g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), lo);
        }));
        std::uint32_t address = section_addresses[row.section] + row.offset;
        write_u32(address, 0xCAFEF00D);
        run();
        EXPECT_EQ(ctx.r[RD], s32(address)) << std::hex << address;
        EXPECT_EQ(ctx.r[7], s32(0xCAFEF00D)) << std::hex << address;
    }
}

// ---- multiplication and division ------------------------------------------

struct HiLo {
    I64 hi, lo;
    bool operator==(const HiLo&) const = default;
};

std::ostream& operator<<(std::ostream& os, const HiLo& v) {
    return os << std::hex << "HI " << v.hi << " LO " << v.lo;
}

// The MIPS rules for a divisor that is not zero: 32-bit forms work on the
// sign- or zero-extended words and keep both results sign-extended.
HiLo mips_mul_div(InstrId id, I64 rs, I64 rt) {
    using I128 = __int128;
    using U128 = unsigned __int128;
    switch (id) {
        case InstrId::mult: {
            I64 p = s32(rs) * s32(rt);
            return {s32(U64(p) >> 32), s32(p)};
        }
        case InstrId::multu: {
            U64 p = U64(u32(rs)) * u32(rt);
            return {s32(p >> 32), s32(p)};
        }
        case InstrId::dmult: {
            I128 p = I128(rs) * rt;
            return {static_cast<I64>(p >> 64), static_cast<I64>(p)};
        }
        case InstrId::dmultu: {
            U128 p = U128(U64(rs)) * U64(rt);
            return {static_cast<I64>(p >> 64), static_cast<I64>(p)};
        }
        case InstrId::div: return {s32(s32(rs) % s32(rt)), s32(s32(rs) / s32(rt))};
        case InstrId::divu: return {s32(u32(rs) % u32(rt)), s32(u32(rs) / u32(rt))};
        case InstrId::ddiv:
            if (rs == std::numeric_limits<I64>::min() && rt == -1) return {0, rs};
            return {rs % rt, rs / rt};
        case InstrId::ddivu: return {static_cast<I64>(U64(rs) % U64(rt)), static_cast<I64>(U64(rs) / U64(rt))};
        default: return {};
    }
}

class MulDivTest : public OperationsTest {
protected:
    bool build_mul_div(InstrId id) {
        return build([&](LiveGenerator& g) {
            g.mul_div(id, RS, RT);
            InstructionContext to6 = fields(), to7 = fields();
            to7.rd = 7;
            g.unary_op(unary(U::None, O::Rd, O::Hi), to6);
            g.unary_op(unary(U::None, O::Rd, O::Lo), to7);
        });
    }
    HiLo run_with(I64 rs, I64 rt) {
        ctx.r[RS] = rs;
        ctx.r[RT] = rt;
        run();
        return {ctx.r[RD], ctx.r[7]};
    }
};

const InstrId mul_div_ids[] = {InstrId::mult, InstrId::multu, InstrId::dmult, InstrId::dmultu,
                               InstrId::div,  InstrId::divu,  InstrId::ddiv,  InstrId::ddivu};

TEST_F(MulDivTest, MatchTheMipsRulesForEveryPairOfValues) {
    for (InstrId id : mul_div_ids) {
        ASSERT_TRUE(build_mul_div(id)) << instruction_name(id);
        for (I64 s : values) {
            for (I64 t : values) {
                bool wide = id == InstrId::ddiv || id == InstrId::ddivu;
                bool divides = id >= InstrId::div && id <= InstrId::ddivu && id != InstrId::dmult && id != InstrId::dmultu;
                if (divides && (wide ? t == 0 : u32(t) == 0)) continue;  // the zero rows are below
                EXPECT_EQ(run_with(s, t), mips_mul_div(id, s, t))
                    << instruction_name(id) << std::hex << " rs=" << s << " rt=" << t;
            }
        }
    }
}

TEST_F(MulDivTest, EdgeRows) {
    struct Row {
        InstrId id;
        I64 rs, rt;
        HiLo expected;
    };
    const I64 min64 = std::numeric_limits<I64>::min();
    const Row manual[] = {
        {InstrId::mult, 0x40000000, 4, {1, 0}},
        {InstrId::multu, 0xFFFFFFFFll, 2, {1, static_cast<I64>(0xFFFFFFFFFFFFFFFEull)}},
        {InstrId::ddiv, min64, -1, {0, min64}},
        {InstrId::div, s32(0x80000000), -1, {0, s32(0x80000000)}},
    };
    // Division by zero gives what this runtime has always given, not what
    // the hardware leaves: HI the dividend, LO -1 (+1 for a negative signed
    // dividend).
    const Row by_zero[] = {
        {InstrId::div, 7, 0, {7, -1}},
        {InstrId::div, -7, 0, {-7, 1}},
        {InstrId::divu, 7, 0, {7, -1}},
        {InstrId::divu, -7, 0, {-7, -1}},
        {InstrId::ddiv, -7, 0, {-7, 1}},
        {InstrId::ddivu, 0x123456789ll, 0, {0x123456789ll, -1}},
        {InstrId::div, 7, 0x100000000ll, {7, -1}},  // only the low word of the divisor counts
    };
    for (const auto& table : {std::vector<Row>(std::begin(manual), std::end(manual)),
                              std::vector<Row>(std::begin(by_zero), std::end(by_zero))}) {
        for (const Row& row : table) {
            ASSERT_TRUE(build_mul_div(row.id));
            EXPECT_EQ(run_with(row.rs, row.rt), row.expected)
                << instruction_name(row.id) << std::hex << " rs=" << row.rs << " rt=" << row.rt;
        }
    }
}

TEST_F(MulDivTest, OtherInstructionsEmitNothingAndGpr0ReadsAsZero) {
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        g.mul_div(InstrId::mult, RS, RT);
        g.mul_div(InstrId::addu, RS, RT);
        g.mul_div(InstrId::div, 0, RT);
        InstructionContext to6 = fields(), to7 = fields();
        to7.rd = 7;
        g.unary_op(unary(U::None, O::Rd, O::Hi), to6);
        g.unary_op(unary(U::None, O::Rd, O::Lo), to7);
    }));
    EXPECT_EQ(run_with(9, 4), (HiLo{0, 0}));
}

}  // namespace
}  // namespace N64Vantor
