// The data operations of the live generator, run for real on RDRAM and a
// register context and compared with the MIPS rules written out once below in
// host C (and, where the machine manual gives a number, with that number).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "N64Vantor/live_generator.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "halden/context.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mips/operation_values.h"

namespace N64Vantor {
namespace {

using I64 = std::int64_t;
using U64 = std::uint64_t;
using U32 = std::uint32_t;
using U = UnaryOpType;
using O = Operand;

// ---- MIPS rules in host C ------------------------------------------------
I64 s32(U64 v) { return static_cast<std::int32_t>(static_cast<U32>(v)); }
// Keeps the low 32 bits as an unsigned value, so the sums built on it wrap instead of overflowing
// as signed numbers. The addu rule shows the pair at work: u32(0x7FFFFFFF) + u32(1) is 0x80000000,
// and s32 turns that into 0xFFFFFFFF80000000, the form in which a 64-bit register holds a word.
U32 u32(I64 v) { return static_cast<U32>(v); }
// The cast to a signed 16-bit type gives the sign extension: 0x7FFF stays 32767, 0x8000 becomes
// -32768 and 0xFFFF becomes -1. The unsigned immediates of andi, ori and xori skip this helper and
// widen with zeros.
I64 simm(std::uint16_t imm) { return static_cast<std::int16_t>(imm); }

// The relocation rows add their offsets to entries 0 and 1, so changing either number changes
// which rows carry from the low half into the high half. The length matters too: std::size of this
// array serves as the first section index out of range in the test of unsupported records.
std::uint32_t section_addresses[3] = {0x80345678, 0x80208000, 0};

// Both address tables point at the same array, so a relocation gives the same address whether or
// not it is tagged as a reference, and one formula for the expected value serves both. The array
// has static storage, so the pointers stay good for the whole run.
LiveGeneratorInputs ops_inputs() {
    LiveGeneratorInputs in;
    in.reference_section_addresses = section_addresses;
    in.reference_section_count = std::size(section_addresses);
    in.section_addresses = section_addresses;
    return in;
}

// modifier1 belongs to operand a and modifier2 to operand b. The modifiers carry much of the
// meaning: slt and sltu are both Less on the same registers and differ only in ToS64 against
// ToU64, so a row that leaves them out states another operation.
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

// With U::None as the type the record is a plain move, which is how the tests below read HI, LO
// and the FPU condition into a general register.
UnaryOp unary(UnaryOpType type, O out, O in) {
    UnaryOp op;
    op.type = type;
    op.output = out;
    op.input = in;
    return op;
}

// GPRs the rows use: rs, rt and the destination.
constexpr int RS = 4, RT = 5, RD = 6;

// Gives the records of a test one common register assignment. Callers overwrite single fields
// afterwards, often rt or rd, to send a result somewhere else; fields not set here keep the
// defaults of InstructionContext.
InstructionContext fields(std::uint16_t imm16 = 0, int sa = 0) {
    InstructionContext in;
    in.rs = RS;
    in.rt = RT;
    in.rd = RD;
    in.imm16 = imm16;
    in.sa = sa;
    return in;
}

// Declared ahead because the fixture below names a vector of rows in the signature of run_rows,
// while the row type itself is defined further down with its tables.
struct AluRow;

// Every operation runs in two forms: with its registers read from and written
// to the context (helper calls in a block that never runs make keeping them
// too dear), and inside a loop (never taken again), where the generator keeps
// them in host registers. Padding registers used in an inner loop take the
// first host registers, so with 0 to 4 of them the operation's own registers
// land in each of the others in turn.
constexpr int in_context = -1;
// Each entry becomes one instance of each test through the INSTANTIATE lines at the end, so each
// test body runs six times. The value -1 cannot be mistaken for a padding count, since the counts
// start at 0.
const int padding_counts[] = {in_context, 0, 1, 2, 3, 4};

// Fixture for one cycle that the tests repeat: build turns a list of generator calls into code
// held in out, the test puts operands into ctx, run executes the code, and the test reads ctx or
// RDRAM back. A second build replaces the code of the first, so the runs that belong to a build
// must come before the next one.
class OperationsTest : public vantor::testing::RdramTest, public ::testing::WithParamInterface<int> {
protected:
    // Translates the steps as one function. False when no code came out.
    bool build(const std::function<void(LiveGenerator&)>& body) {
        // The generator takes the fixture's inputs at this point, so a test that changes them, as
        // the one that sets get_function does, has to do so before it calls build.
        LiveGenerator g(1, inputs);
        g.function_start("ops", 0);
        const int padding = GetParam();
        if (padding == in_context) {
            // The sixteen calls sit in a block whose condition is false, so they shape the
            // generator's choice of registers without being executed. The block is closed before
            // the body starts, which keeps the body itself unconditional.
            begin_never_taken(g);
            for (int i = 0; i < 16; ++i) {
                g.write_fpu_control(0);
            }
            g.branch_end();
        } else {
            // Two nested loops are laid down here: the inner one holds only the padding and is
            // closed before the body, the outer one is closed after it. A body may therefore not
            // define L_outer or L_inner itself.
            g.place_label("L_outer");
            g.place_label("L_inner");
            for (int p = 0; p < padding; ++p) {
                InstructionContext pad;
                // The padding takes registers 20 to 23 at most. Each record ORs its register with
                // register 0 into itself, so a test finds those registers unchanged after the run.
                pad.rd = pad.rs = 20 + p;  // or with $zero: the value stays
                g.binary_op(binary(BinaryOpType::Or64, O::Rd, O::Rs, O::Rt), pad);
            }
            never_taken_jump(g, "L_inner");
        }
        body(g);
        // This jump comes after the body so that the body lies inside the outer loop. A body has
        // to fall through to its end for the loop to enclose it; the tests with jumps of their own
        // join their paths at a label or a closing branch_end first.
        if (padding != in_context) {
            never_taken_jump(g, "L_outer");
        }
        // The return has to be emitted before the function is ended, and finish comes last because
        // it yields the code. The ok flag is the one sign of a record the generator could not
        // translate, so callers check it before running anything.
        g.function_return(mod, 0);
        g.function_end();
        out = g.finish();
        return out.ok;
    }

    // Opens a block on the condition 0 != 0, which is false on each run although the generator is
    // given an ordinary compare and branch. The caller must close the block with branch_end.
    static void begin_never_taken(LiveGenerator& g) {
        ConditionalBranchOp op;
        op.comparison = BinaryOpType::NotEqual;
        op.operand1 = O::Zero;
        op.operand2 = O::Zero;
        g.branch_begin(op, InstructionContext{});
    }

    // The jump is what makes a loop out of a label placed earlier; the false condition around it
    // makes the loop run once. Calling jump_to_label without that guard would send the code round
    // without end.
    static void never_taken_jump(LiveGenerator& g, const std::string& label) {
        begin_never_taken(g);
        g.jump_to_label(label);
        g.branch_end();
    }

    // Valid only after a build that returned true, since it takes the entry point from out. ctx
    // keeps its contents from one run to the next, so tests set the registers they depend on again
    // before each call.
    void run() { call(out.entry_points[0]); }
    // Each row against its rule for every pair of values and every field.
    void run_rows(const std::vector<AluRow>& rows);

    // GoogleTest constructs a new fixture object for each test, so a change made to these inputs
    // in one test does not reach another.
    LiveGeneratorInputs inputs = ops_inputs();
    Context mod;
    // Holds the code that run executes. The qemu test moves it into a map to keep several
    // functions at once, and from then on calls them through the map instead of through run.
    LiveGeneratorOutput out;
};

// Rows run over each pair of these eleven values. Several are not sign-extended words, such as
// 0x00000000FFFFFFFF, 0x0000000080000000 and 0xFFFFFFFF0000FFFF: a 32-bit operation must use only
// their low half, while a 64-bit compare or logical operation must see the upper half too.
// Dropping them would let a mix-up of the two widths pass.
const I64 values[] = {
    0, 1, -1, 5, 0x7FFFFFFF, s32(0x80000000), 0x00000000FFFFFFFFll, 0x0000000080000000ll,
    0x123456789ABCDEF0ll, std::numeric_limits<I64>::min(), static_cast<I64>(0xFFFFFFFF0000FFFFull),
};
// The values lie on both sides of the sign bit. 0x7FFF reads as 32767 either way, but 0x8000 is
// -32768 as ImmS16 and 32768 as ImmU16, so an operand extended the wrong way shows up.
const std::uint16_t immediates[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF};
// The ends of the range and two amounts between them. The operations that use SaPlus32 turn 0 and
// 31 into 32 and 63, so the same list also covers the ends of the upper range of 64-bit shifts.
const int shift_amounts[] = {0, 1, 4, 31};

// ---- integer ALU -----------------------------------------------------------

enum class Field { None, Imm, Sa };

// One operation written twice: op is the record given to the generator, mips the expected result
// computed on the host. field says which instruction field to vary, and the output operand in op
// tells run_rows whether the operation writes rt or rd.
struct AluRow {
    const char* name;
    BinaryOp op;
    Field field;
    // Takes both registers and both fields for each kind of row, so that a single call site fits
    // the whole table; a rule ignores the arguments its instruction does not have.
    std::function<I64(I64 rs, I64 rt, std::uint16_t imm, int sa)> mips;
};

// The references add and subtract in unsigned types, because signed overflow is undefined in C++
// while MIPS wraps. In sltiu the immediate is first sign-extended and only then compared as
// unsigned: 0xFFFF stands for 2^64 - 1, so nearly each value is less than it, and 0x7FFF stands
// for 32767.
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

// Code is built once per row and field value, because the field is a constant inside the code, and
// then run for 121 pairs of register values. A row with an immediate thus needs five builds and
// 605 runs in each register form.
void OperationsTest::run_rows(const std::vector<AluRow>& rows) {
    for (const AluRow& row : rows) {
        // The single 0 gives rows without a field one pass through the loop below; with an empty
        // list they would be skipped without a word.
        std::vector<int> field_values = {0};
        if (row.field == Field::Imm) field_values.assign(std::begin(immediates), std::end(immediates));
        if (row.field == Field::Sa) field_values.assign(std::begin(shift_amounts), std::end(shift_amounts));
        // Decides where the result lands. Together with the change of rt below it brings the
        // result of both instruction shapes into RD, so that one comparison serves them all.
        int out_reg = row.op.output == O::Rt ? RT : RD;
        for (int f : field_values) {
            // The same number goes into the immediate and the shift amount. Only the operand named
            // in the row reads it, so the other copy has no effect.
            InstructionContext in = fields(static_cast<std::uint16_t>(f), f);
            if (out_reg == RT) in.rt = RD;  // the I-forms write rt; keep the inputs apart
            // A row that yields no code ends run_rows here, before run would reach for an entry
            // point that does not belong to this row.
            ASSERT_TRUE(build([&](LiveGenerator& g) { g.binary_op(row.op, in); })) << row.name;
            for (I64 s : values) {
                for (I64 v : values) {
                    ctx.r[RS] = s;
                    ctx.r[RT] = v;
                    // Overwrites the result of the previous pair, so that code which fails to
                    // write its destination cannot pass on a value left over from the last run.
                    ctx.r[RD] = 0x5A5A5A5A5A5A5A5All;
                    run();
                    EXPECT_EQ(ctx.r[RD], row.mips(s, v, static_cast<std::uint16_t>(f), f))
                        << row.name << " rs=" << std::hex << s << " rt=" << v << " field=" << f;
                }
            }
        }
    }
}

TEST_P(OperationsTest, IntegerAluMatchesTheMipsRules) {
    run_rows(alu_rows);
}

TEST_P(OperationsTest, ShiftsMatchTheMipsRules) {
    run_rows(shift_rows);
}

// A constant on the left of a compare and a register on the right: the
// compare runs the other way round, and the relation must follow.
TEST_P(OperationsTest, ComparesWithAConstantOnTheLeft) {
    // The constant sits in operand1, and many machines can only compare a register with a constant
    // on the right. Less then has to become Greater, not GreaterEq, while Equal and NotEqual stay
    // as they are; running the six relations catches a swap that forgets the equal case.
    const BinaryOpType types[] = {BinaryOpType::Equal, BinaryOpType::NotEqual, BinaryOpType::Less,
                                  BinaryOpType::LessEq, BinaryOpType::Greater, BinaryOpType::GreaterEq};
    for (BinaryOpType type : types) {
        for (U modifier : {U::ToS64, U::ToU64}) {
            for (std::uint16_t imm : immediates) {
                ASSERT_TRUE(build([&](LiveGenerator& g) {
                    // Both operands carry the same modifier, so the whole compare is signed or
                    // unsigned. The immediate is sign-extended in either case.
                    g.binary_op(binary(type, O::Rd, O::ImmS16, O::Rt, modifier, modifier), fields(imm));
                }));
                for (I64 v : values) {
                    ctx.r[RT] = v;
                    run();
                    const I64 a = simm(imm);
                    const bool s = modifier == U::ToS64;
                    // The order depends on the modifier although the bits are the same. With imm
                    // 0xFFFF and rt 5 the signed test is -1 < 5, which holds; unsigned it is 2^64
                    // - 1 < 5, which does not, so Less gives 0 and Greater gives 1.
                    const bool less = s ? a < v : U64(a) < U64(v);
                    const bool equal = a == v;
                    bool want = false;
                    // Integers have no unordered case, so less and equal are enough to derive the
                    // six relations. The default branch stands for GreaterEq, the one type in the
                    // list without a case of its own.
                    switch (type) {
                        case BinaryOpType::Equal: want = equal; break;
                        case BinaryOpType::NotEqual: want = !equal; break;
                        case BinaryOpType::Less: want = less; break;
                        case BinaryOpType::LessEq: want = less || equal; break;
                        case BinaryOpType::Greater: want = !less && !equal; break;
                        default: want = !less; break;
                    }
                    EXPECT_EQ(ctx.r[RD], want ? 1 : 0)
                        << static_cast<int>(type) << (s ? " signed" : " unsigned") << " imm=" << imm << " rt=" << v;
                }
            }
        }
    }
}

// What the generator knows of a register's value (here: that it is small,
// so a 32-bit negation needs no sign extension) holds on straight-line code
// only. A label that another path reaches, or a call that changes the
// register, must make it forget.
GeneratedFunction* lookup_setting_r9(std::uint32_t) {
    // Returns the same function for whatever address is looked up. The value it leaves in r9 is
    // the word that is its own 32-bit negation, which makes the difference visible when code after
    // the call still takes r9 for a small number.
    return [](std::uint8_t*, RegisterContext* ctx) { ctx->r[9] = s32(0x80000000); };
}

// The rows tell the two states apart by one negation. The masked value is 0x1234 & 0xFF = 0x34 and
// gives -0x34 with or without sign extension. The full word gives 0 - 0x80000000 = 0x80000000 in
// 32 bits, to be extended to 0xFFFFFFFF80000000; a 64-bit subtraction without that step would
// leave 0x0000000080000000.
TEST_P(OperationsTest, KnownSmallValuesEndAtLabelsAndCalls) {
    // Has to precede the builds below, since the row with the call needs a function for the
    // generated lookup to find.
    inputs.get_function = &lookup_setting_r9;
    // mask computes r9 = r4 & 0xFF and negate computes r10 = 0 - r9. Both use r9, so the negation
    // depends on what the generator believes about that register at that place.
    InstructionContext mask = fields(0xFF), negate = fields();
    mask.rt = 9;
    negate.rt = 9;
    negate.rd = 10;
    auto small = [&](LiveGenerator& g) { g.binary_op(binary(BinaryOpType::And64, O::Rt, O::Rs, O::ImmU16), mask); };
    auto negu = [&](LiveGenerator& g) { g.binary_op(binary(BinaryOpType::Sub32, O::Rd, O::Zero, O::Rt), negate); };
    // r5 == 0 jumps to the label with r9 as it came; else r9 is masked first.
    auto around_a_label = [&](LiveGenerator& g) {
        // Tests r5, the register named by rt in fields(). Only the path that falls through the
        // block executes the mask, so at L_use the value of r9 may be either of the two, and the
        // negation there has to be right for both.
        ConditionalBranchOp zero;
        zero.comparison = BinaryOpType::Equal;
        zero.operand1 = O::Rt;
        zero.operand2 = O::Zero;
        g.branch_begin(zero, fields());
        g.jump_to_label("L_use");
        g.branch_end();
        small(g);
        g.place_label("L_use");
        negu(g);
    };
    struct Row {
        const char* name;
        std::function<void(LiveGenerator&)> body;
        I64 r5, expected;
    };
    // r5 selects the path for the two label rows, and the same code shape must give both results.
    // The last row is the plain case in which the knowledge may be used; it shows that the short
    // form still computes the right number.
    const Row rows[] = {
        {"the label reached with a full word", around_a_label, 0, s32(0x80000000)},
        {"the label reached with the small value", around_a_label, 1, -0x34},
        {"a call in between",
         [&](LiveGenerator& g) {
             small(g);
             g.call_by_lookup(0x80001000);
             negu(g);
         },
         1, s32(0x80000000)},
        {"straight on", [&](LiveGenerator& g) { small(g); negu(g); }, 1, -0x34},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(build(row.body)) << row.name;
        // Set again for each row: the mask and the called function both write r9, and the row that
        // jumps to the label needs the full word in it at the start.
        ctx.r[RS] = 0x1234;
        ctx.r[RT] = row.r5;
        ctx.r[9] = s32(0x80000000);
        run();
        EXPECT_EQ(ctx.r[10], row.expected) << row.name;
    }
}

// Rows with the numbers the machine manual gives.
TEST_P(OperationsTest, IntegerEdgeRows) {
    // Unlike the tables above, these rows carry a literal result, so they do not depend on the
    // host formulas being right.
    struct Row {
        const char* name;
        BinaryOp op;
        InstructionContext in;
        I64 rs, rt, expected;
    };
    auto f = [](std::uint16_t imm, int sa) { return fields(imm, sa); };
    // The immediate form writes rt, so rt is pointed at RD to have the result where the loop looks
    // for it.
    InstructionContext imm_form = fields(0xFFFF);
    imm_form.rt = RD;
    // Some traces: srav by 36 shifts by 36 & 31 = 4, the same as the sra 4 row. sll by 0 is no
    // plain move, as it sign-extends the word 0xFFFFFFFF to -1. sltiu compares -2 with the
    // extended 0xFFFF, which is -1; unsigned, 0xFFFFFFFFFFFFFFFE is the smaller one, hence 1.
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

// Register 0 is the destination of the add and must still read 0 whatever the sum is. The lui puts
// 0x8001 into the upper half of the word, 0x80010000, whose top bit then fills the upper 32 bits
// of the register.
TEST_P(OperationsTest, WritesToGpr0AndLuiAreHandled) {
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

// Each case is a record the generator must refuse through out.ok instead of emitting something for
// it. The bodies are only built and not run, so no registers are prepared here.
TEST_P(OperationsTest, UnsupportedRecordsYieldNoCode) {
    InstructionContext in = fields();
    InstructionContext hi16 = fields();
    // Relocation type 5 marks the high half and 6 the low half of an address, matching the names
    // of the records. The later records are copies of earlier ones with a few fields changed, so
    // an edit to import_lo16 carries through to the event record and the one past the sections.
    hi16.reloc_type = 5;
    InstructionContext import_lo16 = fields(0x10);
    import_lo16.reloc_type = 6;
    import_lo16.reloc_tag_as_reference = true;
    import_lo16.reloc_section_index = SectionImport;
    InstructionContext event_hi16 = import_lo16;
    event_hi16.reloc_type = 5;
    event_hi16.reloc_section_index = SectionEvent;
    InstructionContext past_game_sections = event_hi16;
    // With three sections the valid indexes are 0 to 2, so the size itself is the nearest index
    // that must be refused.
    past_game_sections.reloc_section_index = std::size(section_addresses);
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
        {"hi16 past the game's sections", [&](LiveGenerator& g) {
             g.unary_op(unary(U::Lui, O::Rt, O::ImmU16), past_game_sections);
         }},
        {"lo16 past the game's sections", [&](LiveGenerator& g) {
             InstructionContext lo16 = past_game_sections;
             lo16.reloc_type = 6;
             g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), lo16);
         }},
    };
    // EXPECT lets the loop go on after a failure, so one run lists each case that wrongly yielded
    // code.
    for (const auto& [name, body] : cases) {
        EXPECT_FALSE(build(body)) << name;
    }
}

// A lui/addiu pair relocated against a section whose address is read when
// the code runs; the low half 0x8000 or more makes lui carry.
TEST_P(OperationsTest, RelocatedLuiAddiuPairsYieldTheFullAddress) {
    struct Row {
        std::uint32_t section;
        bool reference;
        std::uint32_t offset;
    };
    // In the second row 0x80345678 + 0x9000 is 0x8034E678. The low half 0xE678 counts as -0x1988
    // when added, so lui has to load 0x80350000 to land on the address. The first row, with low
    // half 0x5678, needs no carry, and the last two need one: 0x8020FFF8 is 0x80210000 - 8.
    const Row rows[] = {{0, false, 0}, {0, true, 0x9000}, {1, false, 0x7FF8}, {1, true, 0x10}};
    for (const Row& row : rows) {
        InstructionContext hi = fields();
        hi.rt = RD;
        hi.reloc_type = 5;
        hi.reloc_section_index = row.section;
        hi.reloc_tag_as_reference = row.reference;
        hi.reloc_target_section_offset = row.offset;
        // The low half shares the section and the offset of the high half, as both parts are cut
        // from one address. It reads its base from RD, the register lui wrote.
        InstructionContext lo = hi;
        lo.rs = RD;
        lo.reloc_type = 6;
        InstructionContext lw = lo;
        lw.rt = 7;
        ASSERT_TRUE(build([&](LiveGenerator& g) {
            // The order matters: the load uses RD while it still holds only the lui part, and the
            // addiu then overwrites RD with the full address. With the last two swapped, the load
            // would add the low half a second time.
            g.unary_op(unary(U::Lui, O::Rt, O::ImmU16), hi);
            g.binary_op(binary(BinaryOpType::LoadWord, O::Rt, O::Rs, O::ImmS16), lw);
            g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), lo);
        }));
        // Computed on the host by plain 32-bit addition. The marker word written at this address
        // shows that the load formed the same address as the addiu, since r7 gets the marker only
        // if the load hits it.
        std::uint32_t address = section_addresses[row.section] + row.offset;
        write_u32(address, 0xCAFEF00D);
        run();
        EXPECT_EQ(ctx.r[RD], s32(address)) << std::hex << address;
        EXPECT_EQ(ctx.r[7], s32(0xCAFEF00D)) << std::hex << address;
    }
}

// A branch on a set-on-compare's result, the compare's result register
// overwritten on both ways on, read on the taken way only, or the compare's
// operand changed in the delay slot. r11 tells the way taken.
TEST_P(OperationsTest, BranchesOnACompareResultTakeTheWayItGives) {
    struct Row {
        const char* name;
        BinaryOp op;
        std::function<bool(I64 rs, I64 rt, std::uint16_t imm)> mips;
    };
    // The register pair rows write r6, the immediate rows r5. The bool given by mips is both the
    // value expected in the result register and, with the sense of the branch, the way expected.
    const Row rows[] = {
        {"slt", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToS64, U::ToS64),
         [](I64 s, I64 t, auto) { return s < t; }},
        {"sltu", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToU64, U::ToU64),
         [](I64 s, I64 t, auto) { return U64(s) < U64(t); }},
        {"slti", binary(BinaryOpType::Less, O::Rt, O::Rs, O::ImmS16, U::ToS64),
         [](I64 s, I64, std::uint16_t i) { return s < simm(i); }},
        {"sltiu", binary(BinaryOpType::Less, O::Rt, O::Rs, O::ImmS16, U::ToU64),
         [](I64 s, I64, std::uint16_t i) { return U64(s) < U64(simm(i)); }},
    };
    // Three situations after the compare. Overwritten: no path reads the result register again, so
    // its value matters to the branch only. ReadWhenTaken: the taken path still needs it as a real
    // 0 or 1. SlotChangesRs: an operand of the compare changes before either path goes on.
    enum class Then { Overwritten, ReadWhenTaken, SlotChangesRs };
    // Loads a constant by ORing it with a source register left at its default, register 0. It
    // marks the end of each path and overwrites the result register.
    auto set = [](LiveGenerator& g, int reg, std::uint16_t value) {
        g.comment("ori");
        InstructionContext in;
        in.rt = reg;
        in.imm16 = value;
        g.binary_op(binary(BinaryOpType::Or64, O::Rt, O::Rs, O::ImmU16), in);
    };
    for (const Row& row : rows) {
        // The register the compare writes: r6 for slt and sltu, r5 for the immediate forms. In the
        // latter case the compare overwrites the register that holds rt, which those forms do not
        // read.
        const int result = row.op.output == O::Rd ? RD : RT;
        for (bool when_set : {true, false}) {
            for (Then then : {Then::Overwritten, Then::ReadWhenTaken, Then::SlotChangesRs}) {
                // With the immediate 2 and rs = 1 from the table, slti holds, but once the slot
                // has added 1 to rs it would not. A generator that worked out the compare again
                // from the changed register would take the wrong way. 0x8000 adds a negative
                // immediate, which separates slti from sltiu.
                for (std::uint16_t imm : {std::uint16_t{2}, std::uint16_t{0x8000}}) {
                    ASSERT_TRUE(build([&](LiveGenerator& g) {
                        g.comment("compare");
                        g.binary_op(row.op, fields(imm));
                        g.comment("branch");
                        ConditionalBranchOp on;
                        // The result is tested against zero, so NotEqual takes the branch when the
                        // compare gave 1 and Equal when it gave 0.
                        on.comparison = when_set ? BinaryOpType::NotEqual : BinaryOpType::Equal;
                        InstructionContext on_in;
                        on_in.rs = result;
                        g.branch_begin(on, on_in);
                        InstructionContext step = fields(1);
                        // Only SlotChangesRs lets the slot add 1 to an operand of the compare. The
                        // other two cases give it r12, which the rest of the code does not use, so
                        // the slot is present but harmless.
                        step.rt = then == Then::SlotChangesRs ? RS : 12;
                        step.rs = step.rt;
                        // The delay slot executes on both ways in MIPS, so it is emitted twice:
                        // once inside the block, ahead of the jump, and once after the block for
                        // the path that falls through. Each run passes through exactly one of the
                        // copies.
                        for (int copy = 0; copy < 2; ++copy) {
                            if (copy == 0) {
                                g.comment("slot");
                                g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), step);
                                g.jump_to_label("L_taken");
                                g.branch_end();
                            } else {
                                g.comment("slot");
                                g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), step);
                            }
                        }
                        set(g, 11, 1);
                        set(g, result, 7);
                        // Keeps the path not taken from running on into the code at L_taken, which
                        // would overwrite its marker in r11.
                        g.jump_to_label("L_end");
                        g.place_label("L_taken");
                        set(g, 11, 2);
                        // Here the result register is left alone on the taken path and copied to
                        // r13 as well. The other path still overwrites it, so the value is needed
                        // on one side of the branch only.
                        if (then == Then::ReadWhenTaken) {
                            InstructionContext copy;
                            copy.rs = result;
                            copy.rd = 13;
                            g.binary_op(binary(BinaryOpType::Or64, O::Rd, O::Rs, O::Rt), copy);
                        } else {
                            set(g, result, 9);
                        }
                        g.place_label("L_end");
                    })) << row.name;
                    for (I64 s : values) {
                        for (I64 t : values) {
                            ctx.r[RS] = s;
                            ctx.r[RT] = t;
                            ctx.r[12] = 0;
                            ctx.r[13] = 0x5A5A;
                            run();
                            const bool value = row.mips(s, t, imm);
                            // For bne (when_set true) the branch is taken on 1, for beq on 0, and
                            // comparing the two bools covers both. Example: slt with rs = 1 and rt
                            // = 5 gives 1, so bne ends with r11 = 2 and beq with r11 = 1.
                            const bool taken = value == when_set;
                            const std::string where = std::string(row.name) + (when_set ? " bne" : " beq") +
                                                      " then " + std::to_string(static_cast<int>(then));
                            EXPECT_EQ(ctx.r[11], taken ? 2 : 1) << where << std::hex << " rs=" << s << " rt=" << t;
                            if (then == Then::ReadWhenTaken && taken) {
                                EXPECT_EQ(ctx.r[13], I64(value)) << where;
                                EXPECT_EQ(ctx.r[result], I64(value)) << where;
                            } else {
                                // 9 is written on the taken path and 7 on the other, so the result
                                // register confirms the way that r11 reports.
                                EXPECT_EQ(ctx.r[result], taken ? 9 : 7) << where;
                            }
                            if (then == Then::SlotChangesRs && result != RS) {
                                // Checks that the slot ran once and as a 32-bit add: from
                                // 0x7FFFFFFF the register goes to 0xFFFFFFFF80000000, and two
                                // passes through the slot would show as an increase of 2.
                                EXPECT_EQ(ctx.r[RS], s32(u32(s) + 1)) << where;
                            }
                        }
                    }
                }
            }
        }
    }
}

// ---- multiplication and division ------------------------------------------

struct HiLo {
    // Signed 64-bit halves, so the sign extension of 32-bit results is part of each comparison.
    // The defaulted equality lets EXPECT_EQ compare both at once, and the stream operator below
    // makes a failure show both in hex.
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
    // The caller has to keep zero divisors out, and for the 32-bit forms that means a low word of
    // zero: rt = 0x100000000 would reach a division by 0 here.
    switch (id) {
        case InstrId::mult: {
            // s32 returns a 64-bit number, so the product is formed in 64 bits and its size of at
            // most 2^62 fits. 0x40000000 times 4 is 2^32: the upper word gives HI 1 and the lower
            // word LO 0.
            I64 p = s32(rs) * s32(rt);
            return {s32(U64(p) >> 32), s32(p)};
        }
        case InstrId::multu: {
            // The left factor is widened to 64 bits before the multiplication, or the upper half
            // would be lost. 0xFFFFFFFF times 2 is 0x1FFFFFFFE, so HI is 1 and LO is 0xFFFFFFFE,
            // kept sign-extended as 0xFFFFFFFFFFFFFFFE.
            U64 p = U64(u32(rs)) * u32(rt);
            return {s32(p >> 32), s32(p)};
        }
        case InstrId::dmult: {
            I128 p = I128(rs) * rt;
            return {static_cast<I64>(p >> 64), static_cast<I64>(p)};
        }
        case InstrId::dmultu: {
            // rs passes through U64 first. A direct conversion of a negative I64 to the 128-bit
            // type would fill the upper 64 bits with ones and spoil HI.
            U128 p = U128(U64(rs)) * U64(rt);
            return {static_cast<I64>(p >> 64), static_cast<I64>(p)};
        }
        // Because s32 yields 64-bit operands, 0x80000000 divided by -1 does not overflow: the
        // quotient is +2147483648, and the outer s32 brings it back to 0xFFFFFFFF80000000 with a
        // remainder of 0.
        case InstrId::div: return {s32(s32(rs) % s32(rt)), s32(s32(rs) / s32(rt))};
        case InstrId::divu: return {s32(u32(rs) % u32(rt)), s32(u32(rs) / u32(rt))};
        case InstrId::ddiv:
            // The one signed 64-bit quotient that does not fit. The division is undefined in C++
            // and may trap on the host, so the wrapped result is returned without dividing.
            if (rs == std::numeric_limits<I64>::min() && rt == -1) return {0, rs};
            return {rs % rt, rs / rt};
        case InstrId::ddivu: return {static_cast<I64>(U64(rs) % U64(rt)), static_cast<I64>(U64(rs) / U64(rt))};
        default: return {};
    }
}

// Adds the HI and LO side to the fixture. build_mul_div emits one operation, the moves of its
// results and copies of its operands; run_with supplies the operands and returns the pair. Tests
// with a program of their own call build directly but still use run_with, so they must also bring
// HI to r6 and LO to r7 if they use its return value.
class MulDivTest : public OperationsTest {
protected:
    // HI goes to RD, LO to r7; a half that nothing reads is not computed.
    bool build_mul_div(InstrId id, bool read_hi = true, bool read_lo = true) {
        // Tells run_with that r8 and r9 will hold copies of the operands. The flag stays set for
        // the rest of the test, so a test that uses r8 and r9 for something else must not call
        // this function first.
        operands_copied = true;
        return build([&](LiveGenerator& g) {
            g.mul_div(id, RS, RT);
            InstructionContext to6 = fields(), to7 = fields();
            to7.rd = 7;
            // A half that is not wanted gets no move at all, which leaves its register untouched.
            // EitherHalfAlone relies on this when it looks for the marker it put there.
            if (read_hi) g.unary_op(unary(U::None, O::Rd, O::Hi), to6);
            if (read_lo) g.unary_op(unary(U::None, O::Rd, O::Lo), to7);
            // The operands are read again afterwards: the host's product and
            // quotient registers must not have taken them.
            for (auto [from, to] : {std::pair{RS, 8}, std::pair{RT, 9}}) {
                InstructionContext copy;
                copy.rs = from;
                copy.rd = to;
                g.binary_op(binary(BinaryOpType::Or64, O::Rd, O::Rs, O::Rt), copy);
            }
        });
    }
    // Sets only the two operand registers; whatever else a program reads has to be in ctx before
    // the call. The returned pair is simply r6 and r7 after the run.
    HiLo run_with(I64 rs, I64 rt) {
        ctx.r[RS] = rs;
        ctx.r[RT] = rt;
        run();
        if (operands_copied) {
            EXPECT_EQ(ctx.r[8], rs);
            EXPECT_EQ(ctx.r[9], rt);
        }
        return {ctx.r[RD], ctx.r[7]};
    }
    bool operands_copied = false;
};

const InstrId mul_div_ids[] = {InstrId::mult, InstrId::multu, InstrId::dmult, InstrId::dmultu,
                               InstrId::div,  InstrId::divu,  InstrId::ddiv,  InstrId::ddivu};

TEST_P(MulDivTest, MatchTheMipsRulesForEveryPairOfValues) {
    for (InstrId id : mul_div_ids) {
        ASSERT_TRUE(build_mul_div(id)) << instruction_name(id);
        for (I64 s : values) {
            for (I64 t : values) {
                bool wide = id == InstrId::ddiv || id == InstrId::ddivu;
                // The range test leans on the order of the InstrId values. The two 64-bit products
                // are taken out by name, so the condition holds for the four divisions of the list
                // whether or not the products lie between them.
                bool divides = id >= InstrId::div && id <= InstrId::ddivu && id != InstrId::dmult && id != InstrId::dmultu;
                // For div and divu the smallest 64-bit number also counts as a zero divisor, since
                // its low word is 0, while for ddiv and ddivu it is an ordinary one. Leaving this
                // out would make the host reference divide by zero.
                if (divides && (wide ? t == 0 : u32(t) == 0)) continue;  // the zero rows are below
                EXPECT_EQ(run_with(s, t), mips_mul_div(id, s, t))
                    << instruction_name(id) << std::hex << " rs=" << s << " rt=" << t;
            }
        }
    }
}

// gcc reads only LO after a product (mul) and only HI after a division by a
// constant; each half alone still follows the rules, zero divisors too.
TEST_P(MulDivTest, EitherHalfAlone) {
    for (InstrId id : mul_div_ids) {
        for (bool hi : {true, false}) {
            // Exactly one half is read in each build: HI when hi is true, LO otherwise. That way
            // the generator meets each operation with one half of its result unused.
            ASSERT_TRUE(build_mul_div(id, hi, !hi)) << instruction_name(id);
            for (I64 s : values) {
                for (I64 t : values) {
                    bool wide = id == InstrId::ddiv || id == InstrId::ddivu;
                    bool divides = id >= InstrId::div && id <= InstrId::ddivu && id != InstrId::dmult &&
                                   id != InstrId::dmultu;
                    // Marks both result registers before the run. The one whose half is not read
                    // must keep the marker, which the last check of the loop looks for.
                    ctx.r[RD] = ctx.r[7] = 0x5A5A;
                    const HiLo got = run_with(s, t);
                    HiLo want;
                    if (divides && (wide ? t == 0 : u32(t) == 0)) {
                        // As the zero rows below: HI the dividend, LO -1 (+1 when signed and negative).
                        const I64 dividend = wide ? s : s32(s);
                        // The sign of the dividend matters for div and ddiv only. With a zero
                        // divisor and a dividend of -1, div gives LO 1, while divu, for which the
                        // same bits are a large positive number, gives LO -1.
                        const bool is_signed = id == InstrId::div || id == InstrId::ddiv;
                        want = {dividend, is_signed && dividend < 0 ? 1 : -1};
                    } else {
                        want = mips_mul_div(id, s, t);
                    }
                    EXPECT_EQ(hi ? got.hi : got.lo, hi ? want.hi : want.lo)
                        << instruction_name(id) << (hi ? " HI" : " LO") << std::hex << " rs=" << s << " rt=" << t;
                    EXPECT_EQ(hi ? got.lo : got.hi, 0x5A5A) << "the other half's register is left alone";
                }
            }
        }
    }
}

TEST_P(MulDivTest, EdgeRows) {
    struct Row {
        InstrId id;
        I64 rs, rt;
        HiLo expected;
    };
    const I64 min64 = std::numeric_limits<I64>::min();
    // The ddiv and div rows are the quotients that overflow: the smallest number divided by -1
    // comes back as itself with a remainder of 0, and no host trap may occur.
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
    // The two tables differ in length, so they are copied into vectors to run through one loop.
    // The build is repeated for each row, even where neighbouring rows share an operation.
    for (const auto& table : {std::vector<Row>(std::begin(manual), std::end(manual)),
                              std::vector<Row>(std::begin(by_zero), std::end(by_zero))}) {
        for (const Row& row : table) {
            ASSERT_TRUE(build_mul_div(row.id));
            EXPECT_EQ(run_with(row.rs, row.rt), row.expected)
                << instruction_name(row.id) << std::hex << " rs=" << row.rs << " rt=" << row.rt;
        }
    }
}

// The mult leaves 36 in LO for the operands 9 and 4. The addu given to mul_div must not disturb
// anything, and the division of register 0 by 4 must then replace both halves by 0, so a result of
// 36 would mean that the division was lost.
TEST_P(MulDivTest, OtherInstructionsEmitNothingAndGpr0ReadsAsZero) {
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

// Names its two operands explicitly and leaves the register to the caller, who sets rs in the
// record that goes with it.
ConditionalBranchOp unless_zero() {
    ConditionalBranchOp op;
    op.comparison = BinaryOpType::NotEqual;
    op.operand1 = O::Rs;
    op.operand2 = O::Zero;
    return op;
}

// A write of HI and LO that a later one overwrites on one way only is still
// seen on the other: past a block that may not run, a jump over the later
// write, and a loop whose next round reads what the last one wrote while
// the way out overwrites both.
TEST_P(MulDivTest, EachReadSeesTheWriteOnItsWay) {
    // first multiplies r4 by r5 and second r8 by r9, so the two writes of HI and LO use separate
    // operands and neither disturbs those of the other.
    InstructionContext first = fields(), second = fields();
    second.rs = 8;
    second.rt = 9;
    auto read_both = [&](LiveGenerator& g, int hi_to, int lo_to) {
        InstructionContext hi = fields(), lo = fields();
        hi.rd = hi_to;
        lo.rd = lo_to;
        g.unary_op(unary(U::None, O::Rd, O::Hi), hi);
        g.unary_op(unary(U::None, O::Rd, O::Lo), lo);
    };
    // Opens a block that runs when the register is not zero. The body of each program closes it
    // with branch_end, and some put a jump inside, which turns the block into a conditional jump.
    auto when = [&](LiveGenerator& g, int reg) {
        InstructionContext in;
        in.rs = reg;
        g.branch_begin(unless_zero(), in);
    };
    // Chosen so that the two products differ in HI as well as in LO; a read that sees the wrong
    // write is then noticed in either half.
    const I64 rs = 0x7654321, rt = -0x12345, r8 = 0xFFFFFFFF, r9 = 0x89ABCDEF;
    const HiLo by_first = mips_mul_div(InstrId::mult, rs, rt), by_second = mips_mul_div(InstrId::multu, r8, r9);
    struct Program {
        const char* name;
        std::function<void(LiveGenerator&)> body;
        std::function<HiLo(I64 r10)> expected;
    };
    const Program programs[] = {
        {"a block that may not run",
         [&](LiveGenerator& g) {
             // The first product is still needed when r10 is 0, because the block with the second
             // one is then skipped. Dropping the first write as overwritten would break just that
             // case.
             g.mul_div(InstrId::mult, first.rs, first.rt);
             when(g, 10);
             g.mul_div(InstrId::multu, second.rs, second.rt);
             g.branch_end();
             read_both(g, RD, 7);
         },
         [&](I64 r10) { return r10 != 0 ? by_second : by_first; }},
        {"a jump over the later write",
         [&](LiveGenerator& g) {
             // The mirror image of the program above: a nonzero r10 jumps past the second product,
             // so here the first one survives when r10 is not 0.
             g.mul_div(InstrId::mult, first.rs, first.rt);
             when(g, 10);
             g.jump_to_label("L_past");
             g.branch_end();
             g.mul_div(InstrId::multu, second.rs, second.rt);
             g.place_label("L_past");
             read_both(g, RD, 7);
         },
         [&](I64 r10) { return r10 != 0 ? by_first : by_second; }},
        {"a loop's next round",
         [&](LiveGenerator& g) {
             // With r10 = 2 the first round reads the mult result, writes the multu result and
             // counts down to 1; the second round reads the multu result and ends the loop. With
             // r10 = 1 there is only the first round, so r6 and r7 keep the mult result.
             g.mul_div(InstrId::mult, first.rs, first.rt);
             g.place_label("L_again");
             read_both(g, RD, 7);
             g.mul_div(InstrId::multu, second.rs, second.rt);
             InstructionContext count;
             count.rs = count.rt = 10;
             // As a signed immediate 0xFFFF is -1, so the add counts r10 down by one per round.
             count.imm16 = 0xFFFF;
             g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), count);
             when(g, 10);
             g.jump_to_label("L_again");
             g.branch_end();
             // Its source register is left at the default 0, so both moves write zero to HI and
             // LO. This makes the multu of the final round a write that is not read on the way
             // out, yet it must stay for the way back to L_again.
             InstructionContext zero;
             g.unary_op(unary(U::None, O::Hi, O::Rs), zero);
             g.unary_op(unary(U::None, O::Lo, O::Rs), zero);
             read_both(g, 11, 12);
         },
         [&](I64 r10) { return r10 == 2 ? by_second : by_first; }},
    };
    for (const Program& program : programs) {
        ASSERT_TRUE(build(program.body)) << program.name;
        for (I64 r10 : {1, 2, 0}) {
            // A count of 0 would drop to -1 before it is tested, and the loop would run about four
            // billion rounds before it came back to 0.
            if (r10 == 0 && std::string(program.name) == "a loop's next round") continue;
            ctx.r[8] = r8;
            ctx.r[9] = r9;
            ctx.r[10] = r10;
            ctx.r[11] = ctx.r[12] = 0x5A5A;
            EXPECT_EQ(run_with(rs, rt), program.expected(r10)) << program.name << " r10=" << r10;
            if (std::string(program.name) == "a loop's next round") {
                EXPECT_EQ((HiLo{ctx.r[11], ctx.r[12]}), (HiLo{0, 0})) << "the way out";
            }
        }
    }
}

// The 64-bit products and moves into LO leave all of LO as it is beside a
// 32-bit product in the same function, and a product fed back through LO
// in a loop comes out sign-extended.
TEST_P(MulDivTest, WordAndWholeWritesOfLoMeet) {
    // In the first program LO is written as a word by mult, read into r7, and then written whole,
    // either by dmultu or by a move from r8. Both reads are checked, so treating LO as a word
    // throughout would cut the second one short, and treating it as whole throughout must not lose
    // the sign extension of the first.
    for (bool by_product : {true, false}) {
        ASSERT_TRUE(build([&](LiveGenerator& g) {
            InstructionContext to = fields();
            g.mul_div(InstrId::mult, RS, RT);
            to.rd = 7;
            g.unary_op(unary(U::None, O::Rd, O::Lo), to);
            if (by_product) {
                g.mul_div(InstrId::dmultu, RS, RT);
            } else {
                InstructionContext from8;
                from8.rs = 8;
                g.unary_op(unary(U::None, O::Lo, O::Rs), from8);
            }
            to.rd = 11;
            g.unary_op(unary(U::None, O::Rd, O::Lo), to);
        }));
        for (I64 s : values) {
            for (I64 t : values) {
                // The upper half of this value is not the sign extension of its lower half, so a
                // move into LO that kept only the word would give 0xFFFFFFFF9ABCDEF0 instead.
                ctx.r[8] = 0x123456789ABCDEF0ll;
                run_with(s, t);
                EXPECT_EQ(ctx.r[7], mips_mul_div(InstrId::mult, s, t).lo) << std::hex << s << " " << t;
                EXPECT_EQ(ctx.r[11], by_product ? mips_mul_div(InstrId::dmultu, s, t).lo : 0x123456789ABCDEF0ll)
                    << (by_product ? "dmultu " : "mtlo ") << std::hex << s << " " << t;
            }
        }
    }
    // seed = seed * a + c, ten times: the seed is read only as a word inside.
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        // r24 is the seed, r5 the multiplier, r9 the addend and r10 the count. Per round the
        // program computes r24 = low word of r24 * r5, counts down, branches, and adds r9.
        InstructionContext seed = fields(), add = fields(), count;
        seed.rs = 24;
        seed.rt = RT;
        seed.rd = 24;
        add.rs = 24;
        add.rt = 9;
        add.rd = 24;
        count.rs = count.rt = 10;
        count.imm16 = 0xFFFF;
        g.place_label("L_seed");
        g.comment("mult");
        g.mul_div(InstrId::mult, seed.rs, seed.rt);
        g.comment("mflo");
        g.unary_op(unary(U::None, O::Rd, O::Lo), seed);
        g.comment("addiu");
        g.binary_op(binary(BinaryOpType::Add32, O::Rt, O::Rs, O::ImmS16), count);
        g.comment("bne");
        InstructionContext test;
        test.rs = 10;
        g.branch_begin(unless_zero(), test);
        g.comment("addu");
        // This add is the delay slot of the bne and stands on both ways, here before the jump back
        // and again after the block. Without the second copy the last of the ten rounds would miss
        // its addend.
        g.binary_op(binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt), add);
        g.jump_to_label("L_seed");
        g.branch_end();
        g.comment("addu");
        g.binary_op(binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt), add);
    }));
    for (I64 start : values) {
        I64 want = start;
        // The host does the ten rounds with mult as the reference. Only the low word of the start
        // value enters the first product, so starts such as 0x123456789ABCDEF0 need no special
        // handling. The sum wraps in 32 bits and is then sign-extended.
        for (int i = 0; i < 10; ++i) want = s32(u32(mips_mul_div(InstrId::mult, want, 1664525).lo) + 1013904223u);
        ctx.r[24] = start;
        ctx.r[9] = 1013904223;
        ctx.r[10] = 10;
        // Used only to put the multiplier into r5 and run. r4 is not read by this program, and the
        // returned pair has no meaning here, since r6 and r7 are not written.
        run_with(0, 1664525);
        EXPECT_EQ(ctx.r[24], want) << std::hex << start;
    }
}

// ---- loads and stores --------------------------------------------------------

constexpr std::uint32_t data_base = 0x80100000;
// Sixteen different bytes, so a byte fetched from the wrong place is noticed. Bytes, halfwords,
// words and doublewords each occur with the top bit set and clear, for example the words
// 0x108132F3 and 0x844576E7, which lets the signed and unsigned loads show their difference.
const std::vector<std::uint8_t> pattern = {0x10, 0x81, 0x32, 0xF3, 0x84, 0x45, 0x76, 0xE7,
                                           0x98, 0x29, 0xBA, 0x4B, 0xDC, 0x6D, 0xFE, 0x0F};

// Memory as the game sees it: big-endian bytes.
U64 be(const std::vector<std::uint8_t>& m, unsigned at, unsigned n) {
    U64 v = 0;
    // The byte at the lowest address ends up in the highest position: from the pattern, two bytes
    // at offset 0 give 0x10 << 8 | 0x81 = 0x1081.
    for (unsigned i = 0; i < n; ++i) v = v << 8 | m[at + i];
    return v;
}

// align is the step between the offsets the test visits, so ordinary loads are tried at their
// natural alignment only and the left and right forms at each byte. mips also receives the old rt,
// because the left and right forms merge memory into it.
struct LoadRow {
    const char* name;
    BinaryOpType type;
    unsigned align;
    std::function<I64(const std::vector<std::uint8_t>& m, unsigned a, I64 rt)> mips;
};

const std::vector<LoadRow> load_rows = {
    {"lb", BinaryOpType::LoadByte, 1, [](auto& m, unsigned a, I64) { return I64(std::int8_t(m[a])); }},
    {"lbu", BinaryOpType::LoadByteU, 1, [](auto& m, unsigned a, I64) { return I64(m[a]); }},
    {"lh", BinaryOpType::LoadHalf, 2, [](auto& m, unsigned a, I64) { return I64(std::int16_t(be(m, a, 2))); }},
    {"lhu", BinaryOpType::LoadHalfU, 2, [](auto& m, unsigned a, I64) { return I64(be(m, a, 2)); }},
    {"lw", BinaryOpType::LoadWord, 4, [](auto& m, unsigned a, I64) { return s32(be(m, a, 4)); }},
    {"lwu", BinaryOpType::LoadWordU, 4, [](auto& m, unsigned a, I64) { return I64(be(m, a, 4)); }},
    {"ld", BinaryOpType::LoadDword, 8, [](auto& m, unsigned a, I64) { return I64(be(m, a, 8)); }},
    // lwl: the bytes from A to the end of its word fill rt's word from the
    // top; lwr: the bytes from the word's start to A fill it from the bottom.
    {"lwl", BinaryOpType::LoadWordLeft, 1,
     [](auto& m, unsigned a, I64 rt) {
         // At offset 1 with rt = 0x0123456789ABCDEF the word is 0x108132F3. Shifted left by 8 it
         // becomes 0x8132F300, the lowest byte 0xEF of rt stays, and the result 0x8132F3EF is
         // sign-extended. The bytes kept are those the shift leaves empty.
         unsigned n = a & 3;
         U32 w = U32(be(m, a & ~3u, 4));
         U32 keep = n == 0 ? 0 : u32(rt) & ((1u << 8 * n) - 1);
         return s32((w << 8 * n) | keep);
     }},
    {"lwr", BinaryOpType::LoadWordRight, 1,
     [](auto& m, unsigned a, I64 rt) {
         // At offset 1 the two bytes 0x10 and 0x81 go to the bottom: with the same rt the result
         // is 0x0123456789AB1081. As long as the word is not filled to its top, the upper 32 bits
         // of rt stay as they were; only offset 3 writes the sign bit and so extends it.
         unsigned n = a & 3;
         U32 w = U32(be(m, a & ~3u, 4));
         if (n == 3) return s32(w);
         U64 filled = (U64(1) << 8 * (n + 1)) - 1;
         return static_cast<I64>((U64(rt) & ~filled) | (w >> 8 * (3 - n)));
     }},
    {"ldl", BinaryOpType::LoadDwordLeft, 1,
     [](auto& m, unsigned a, I64 rt) {
         // The same merge as lwl over eight bytes. The result already fills the register, so no
         // sign extension follows.
         unsigned n = a & 7;
         U64 d = be(m, a & ~7u, 8);
         U64 keep = n == 0 ? 0 : U64(rt) & ((U64(1) << 8 * n) - 1);
         return static_cast<I64>((d << 8 * n) | keep);
     }},
    {"ldr", BinaryOpType::LoadDwordRight, 1,
     [](auto& m, unsigned a, I64 rt) {
         unsigned n = a & 7;
         U64 d = be(m, a & ~7u, 8);
         // Returns before the mask is formed, because at offset 7 it would need a shift by 64
         // bits, which is undefined for a 64-bit type. At that offset the whole doubleword
         // replaces rt anyway.
         if (n == 7) return static_cast<I64>(d);
         U64 filled = (U64(1) << 8 * (n + 1)) - 1;
         return static_cast<I64>((U64(rt) & ~filled) | (d >> 8 * (7 - n)));
     }},
};

// mips changes a copy of the memory in place instead of returning a value, so the test can compare
// the whole area and see bytes written outside the target as well.
struct StoreRow {
    const char* name;
    StoreOpType type;
    unsigned align;
    std::function<void(std::vector<std::uint8_t>& m, unsigned a, U64 rt)> mips;
};

void put_be(std::vector<std::uint8_t>& m, unsigned a, U64 v, unsigned n) {
    // Takes the bytes from the top of the n-byte value downwards. For n = 2 and a value ending in
    // 0x9788 it writes 0x97 at a and 0x88 at a + 1.
    for (unsigned i = 0; i < n; ++i) m[a + i] = std::uint8_t(v >> 8 * (n - 1 - i));
}

const std::vector<StoreRow> store_rows = {
    {"sb", StoreOpType::StoreByte, 1, [](auto& m, unsigned a, U64 v) { put_be(m, a, v, 1); }},
    {"sh", StoreOpType::StoreHalf, 2, [](auto& m, unsigned a, U64 v) { put_be(m, a, v, 2); }},
    {"sw", StoreOpType::StoreWord, 4, [](auto& m, unsigned a, U64 v) { put_be(m, a, v, 4); }},
    {"sd", StoreOpType::StoreDword, 8, [](auto& m, unsigned a, U64 v) { put_be(m, a, v, 8); }},
    {"swl", StoreOpType::StoreWordLeft, 1,
     [](auto& m, unsigned a, U64 v) {
         // Writes from the address to the end of its word, starting with the top byte of the low
         // word. For a word 0xB5A69788 at offset 1, three bytes go out: 0xB5, 0xA6 and 0x97.
         for (unsigned i = 0; i <= 3 - (a & 3); ++i) m[a + i] = std::uint8_t(v >> (24 - 8 * i));
     }},
    {"swr", StoreOpType::StoreWordRight, 1,
     [](auto& m, unsigned a, U64 v) {
         // Runs from the address back to the start of its word, lowest byte first: at offset 1 the
         // word 0xB5A69788 leaves 0x88 at the address and 0x97 just before it.
         for (unsigned j = 0; j <= (a & 3); ++j) m[a - j] = std::uint8_t(v >> 8 * j);
     }},
    {"sdl", StoreOpType::StoreDwordLeft, 1,
     [](auto& m, unsigned a, U64 v) {
         // The doubleword form starts at bit 56. At offset 6 only two bytes remain before the end,
         // so the two highest bytes of rt are written.
         for (unsigned i = 0; i <= 7 - (a & 7); ++i) m[a + i] = std::uint8_t(v >> (56 - 8 * i));
     }},
    {"sdr", StoreOpType::StoreDwordRight, 1,
     [](auto& m, unsigned a, U64 v) {
         // Counts backwards as swr does, but as far as the doubleword boundary: at offset 2 three
         // bytes are written, at offset 7 all eight.
         for (unsigned j = 0; j <= (a & 7); ++j) m[a - j] = std::uint8_t(v >> 8 * j);
     }},
};

// The address is rs plus the sign-extended offset; both a positive and a
// negative offset reach each byte.
struct Addressing {
    I64 rs_minus_address;
    std::uint16_t imm16;
};
// In each entry the first number and the sign-extended second one add up to 0, so rs plus offset
// gives the byte wanted. 0xFFE0 is -0x20 and goes with +0x20. An entry that breaks this rule would
// make the tests look at the wrong address.
const Addressing addressings[] = {{0, 0}, {-0x10, 0x10}, {0x20, 0xFFE0}};

TEST_P(OperationsTest, LoadsReadBigEndianMemoryAsTheMipsRulesSay) {
    // Two different old contents of rt show which bits a partial load keeps; with a single value a
    // wrongly kept byte might happen to agree.
    const I64 old_values[] = {0x0123456789ABCDEFll, -1};
    for (const LoadRow& row : load_rows) {
        for (const Addressing& how : addressings) {
            InstructionContext in = fields(how.imm16);
            ASSERT_TRUE(build([&](LiveGenerator& g) {
                g.binary_op(binary(row.type, O::Rt, O::Rs, O::ImmS16), in);
            })) << row.name;
            for (unsigned a = 0; a < 16; a += row.align) {
                for (I64 old : old_values) {
                    write_bytes(data_base, pattern);
                    // The address is first made a sign-extended word, as MIPS code holds it, and
                    // then moved by the opposite of the offset that the instruction adds.
                    ctx.r[RS] = s32(data_base + a) + how.rs_minus_address;
                    ctx.r[RT] = old;
                    run();
                    EXPECT_EQ(ctx.r[RT], row.mips(pattern, a, old))
                        << row.name << " at +" << a << " imm " << how.imm16 << std::hex << " old " << old;
                }
            }
        }
    }
}

TEST_P(OperationsTest, StoresWriteBigEndianMemoryAsTheMipsRulesSay) {
    // Its eight bytes all differ, both from each other and in order, so a store that takes the
    // wrong part of the register or reverses the bytes is noticed.
    const U64 stored = 0xF1E2D3C4B5A69788ull;
    for (const StoreRow& row : store_rows) {
        for (const Addressing& how : addressings) {
            StoreOp op;
            op.type = row.type;
            op.value = O::Rt;
            InstructionContext in = fields(how.imm16);
            ASSERT_TRUE(build([&](LiveGenerator& g) { g.store_op(op, in); })) << row.name;
            for (unsigned a = 0; a < 16; a += row.align) {
                // The store of the previous offset changed this area, so it is reset each time;
                // the expected bytes start from the same pattern.
                write_bytes(data_base, pattern);
                ctx.r[RS] = s32(data_base + a) + how.rs_minus_address;
                ctx.r[RT] = static_cast<I64>(stored);
                run();
                std::vector<std::uint8_t> expected = pattern;
                row.mips(expected, a, stored);
                // All sixteen bytes are compared, so the neighbours of the stored bytes have to
                // keep the pattern.
                EXPECT_EQ(read_bytes(data_base, 16), expected) << row.name << " at +" << a << " imm " << how.imm16;
            }
        }
    }
}

TEST_P(OperationsTest, DoublewordsComeBackAndSplitIntoTheirWords) {
    // The doubleword goes to base + 8. In big-endian order its upper word lies at offset 8 and the
    // lower one at 12, which the two word loads check separately.
    InstructionContext sd = fields(8), ld = fields(8), lw_hi = fields(8), lw_lo = fields(12);
    ld.rt = RD;
    lw_hi.rt = 7;
    lw_lo.rt = 8;
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        StoreOp op;
        op.type = StoreOpType::StoreDword;
        g.store_op(op, sd);
        g.binary_op(binary(BinaryOpType::LoadDword, O::Rt, O::Rs, O::ImmS16), ld);
        g.binary_op(binary(BinaryOpType::LoadWord, O::Rt, O::Rs, O::ImmS16), lw_hi);
        g.binary_op(binary(BinaryOpType::LoadWord, O::Rt, O::Rs, O::ImmS16), lw_lo);
    }));
    ctx.r[RS] = s32(data_base);
    ctx.r[RT] = 0x8123456789ABCDEFll;
    run();
    EXPECT_EQ(ctx.r[RD], 0x8123456789ABCDEFll);
    EXPECT_EQ(ctx.r[7], s32(0x81234567));
    EXPECT_EQ(ctx.r[8], s32(0x89ABCDEF));
    // Reads the memory through the fixture, apart from the generated loads, so a store and a load
    // that were wrong in the same way could not hide each other.
    EXPECT_EQ(read_u32(data_base + 8), 0x81234567u);
}

// In the 32-bit FPU mode an odd register is the upper half of the even
// slot below it; word loads and stores touch only their own half.
TEST_P(OperationsTest, FpuWordLoadsAndStoresKeepThePartnerHalf) {
    write_u32(data_base, 0x3F800000);
    write_u32(data_base + 4, 0x40490FDB);
    // f5 has no slot of its own in this mode: its word is the upper half of ctx.f[4]. The
    // doubleword load at the same address as f2 covers both words at once and puts the one at the
    // lower address into the upper half of f8.
    InstructionContext even = fields(0), odd = fields(4), store_odd = fields(8), dword = fields(0);
    even.rt = even.ft = 2;
    odd.rt = odd.ft = 5;
    store_odd.ft = 5;
    dword.ft = 8;
    StoreOp swc1;
    swc1.type = StoreOpType::StoreWordFpu;
    swc1.value = O::FtWord;
    StoreOp sdc1;
    sdc1.type = StoreOpType::StoreDwordFpu;
    sdc1.value = O::FtDword;
    InstructionContext sdc1_at = fields(16);
    sdc1_at.ft = 8;
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        g.binary_op(binary(BinaryOpType::LoadWord, O::FtWord, O::Rs, O::ImmS16), even);
        g.binary_op(binary(BinaryOpType::LoadWord, O::FtWord, O::Rs, O::ImmS16), odd);
        g.store_op(swc1, store_odd);
        g.binary_op(binary(BinaryOpType::LoadDword, O::FtDword, O::Rs, O::ImmS16), dword);
        g.store_op(sdc1, sdc1_at);
    }));
    // Both slots start with known values in both halves. Loading f2 may change only the lower half
    // of its slot and loading f5 only the upper half of f[4], so 0xAAAAAAAA and 0x66666666 have to
    // survive.
    ctx.f[2].u64 = 0xAAAAAAAA55555555ull;
    ctx.f[4].u64 = 0xBBBBBBBB66666666ull;
    ctx.r[RS] = s32(data_base);
    run();
    EXPECT_EQ(ctx.f[2].u64, 0xAAAAAAAA3F800000ull) << "f3 kept";
    EXPECT_EQ(ctx.f[4].u64, 0x40490FDB66666666ull) << "f5 loaded, f4 kept";
    EXPECT_EQ(read_u32(data_base + 8), 0x40490FDBu);
    EXPECT_EQ(ctx.f[8].u64, 0x3F80000040490FDBull);
    EXPECT_EQ(read_u32(data_base + 16), 0x3F800000u);
    EXPECT_EQ(read_u32(data_base + 20), 0x40490FDBu);
}

// ---- floating point ----------------------------------------------------------

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();
// Picked for the corners of the format: both zeros, both infinities, NaN, 1e-40, which is
// subnormal as a single, 0.1, which is inexact, and 1e30, whose square overflows a single but not
// a double.
const double floats[] = {1.5, -2.25, 0.0, -0.0, 3.0, 1e30, 1e-40, inf_f, -inf_f, nan_f, 0.1};

// Even numbers, so in the 32-bit FPU mode each register has a slot to itself and the three do not
// share halves.
constexpr int FS = 2, FT = 4, FD = 6;

// The general registers from fields() stay set as well, so one record can name an FPU source and
// RD at once, as the moves from the FPU condition do.
InstructionContext fpu_fields() {
    InstructionContext in = fields();
    in.fs = FS;
    in.ft = FT;
    in.fd = FD;
    return in;
}

void set_fpr(RegisterContext& c, int n, double v, bool is_double) {
    if (is_double) {
        c.f[n].d = v;
    } else {
        // The order counts: the whole slot is filled first, then the single replaces its lower
        // half. The tests check afterwards that a single-precision result left 0xDEADBEEF in the
        // upper half of the destination.
        c.f[n].u64 = 0xDEADBEEF00000000ull;  // single values use the low half only
        c.f[n].fl = static_cast<float>(v);
    }
}

// Host arithmetic is the reference; results that are NaN only need to be NaN.
template <typename T>
void expect_same(T got, T want, const std::string& what) {
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what;
    } else {
        // Compares bits instead of using ==, because 0.0 == -0.0 holds while a lost sign on a zero
        // should fail.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << what << " got " << got << " want " << want;
    }
}

struct FloatArithRow {
    const char* name;
    BinaryOpType single_type, double_type;
    // Two references per row, because the .s form has to be computed and rounded in single
    // precision. The table holds both opcodes, and the test picks opcode, operands and reference
    // by the same flag.
    std::function<double(double, double)> as_double;
    std::function<float(float, float)> as_single;
};

TEST_P(OperationsTest, FloatingArithmeticMatchesTheHost) {
    const FloatArithRow rows[] = {
        {"add", BinaryOpType::AddFloat, BinaryOpType::AddDouble, [](double a, double b) { return a + b; },
         [](float a, float b) { return a + b; }},
        {"sub", BinaryOpType::SubFloat, BinaryOpType::SubDouble, [](double a, double b) { return a - b; },
         [](float a, float b) { return a - b; }},
        {"mul", BinaryOpType::MulFloat, BinaryOpType::MulDouble, [](double a, double b) { return a * b; },
         [](float a, float b) { return a * b; }},
        {"div", BinaryOpType::DivFloat, BinaryOpType::DivDouble, [](double a, double b) { return a / b; },
         [](float a, float b) { return a / b; }},
    };
    for (const FloatArithRow& row : rows) {
        for (bool d : {false, true}) {
            O fd = d ? O::FdDouble : O::Fd, fs = d ? O::FsDouble : O::Fs, ft = d ? O::FtDouble : O::Ft;
            ASSERT_TRUE(build([&](LiveGenerator& g) {
                g.binary_op(binary(d ? row.double_type : row.single_type, fd, fs, ft), fpu_fields());
            }));
            for (double a : floats) {
                for (double b : floats) {
                    // Both inputs are written again before each run, and the destination is reset
                    // too, so its upper half holds the known pattern for the single-precision
                    // check.
                    set_fpr(ctx, FS, a, d);
                    set_fpr(ctx, FT, b, d);
                    set_fpr(ctx, FD, 0, d);
                    run();
                    std::string what = std::string(row.name) + (d ? ".d " : ".s ") + std::to_string(a) + " " +
                                       std::to_string(b);
                    if (d) {
                        expect_same(ctx.f[FD].d, row.as_double(a, b), what);
                    } else {
                        expect_same(ctx.f[FD].fl, row.as_single(float(a), float(b)), what);
                        EXPECT_EQ(ctx.f[FD].u64 >> 32, 0xDEADBEEFu) << what;
                    }
                }
            }
        }
    }
}

// Every MIPS floating condition is one of these relations; c.un and the
// unordered forms hold for NaN, the ordered ones do not.
TEST_P(OperationsTest, FloatingRelationsTellNaNApart) {
    struct Row {
        const char* name;
        BinaryOpType single_type, double_type;
        std::function<bool(double, double)> holds;
    };
    // Apart from c.f and c.un the rows come in pairs of an ordered relation and its unordered
    // twin. The two differ on NaN only: c.olt of NaN and 1.5 gives 0, c.ult gives 1.
    const Row rows[] = {
        {"c.f", BinaryOpType::False, BinaryOpType::False, [](double, double) { return false; }},
        {"c.un", BinaryOpType::UnorderedFloat, BinaryOpType::UnorderedDouble,
         [](double a, double b) { return std::isunordered(a, b); }},
        {"c.eq", BinaryOpType::EqualFloat, BinaryOpType::EqualDouble, [](double a, double b) { return a == b; }},
        {"c.ueq", BinaryOpType::UnorderedEqualFloat, BinaryOpType::UnorderedEqualDouble,
         [](double a, double b) { return std::isunordered(a, b) || a == b; }},
        {"c.olt", BinaryOpType::LessFloat, BinaryOpType::LessDouble, [](double a, double b) { return a < b; }},
        {"c.ult", BinaryOpType::UnorderedLessFloat, BinaryOpType::UnorderedLessDouble,
         [](double a, double b) { return std::isunordered(a, b) || a < b; }},
        {"c.ole", BinaryOpType::LessEqFloat, BinaryOpType::LessEqDouble, [](double a, double b) { return a <= b; }},
        {"c.ule", BinaryOpType::UnorderedLessEqFloat, BinaryOpType::UnorderedLessEqDouble,
         [](double a, double b) { return std::isunordered(a, b) || a <= b; }},
    };
    for (const Row& row : rows) {
        for (bool d : {false, true}) {
            O fs = d ? O::FsDouble : O::Fs, ft = d ? O::FtDouble : O::Ft;
            ASSERT_TRUE(build([&](LiveGenerator& g) {
                // The compare leaves its answer in the FPU condition, which a test cannot read as
                // a register, so a second record moves it into RD as 0 or 1.
                g.binary_op(binary(d ? row.double_type : row.single_type, O::FpuCondition, fs, ft), fpu_fields());
                g.unary_op(unary(U::None, O::Rd, O::FpuCondition), fpu_fields());
            }));
            for (double a : floats) {
                for (double b : floats) {
                    set_fpr(ctx, FS, a, d);
                    set_fpr(ctx, FT, b, d);
                    // 7 is neither of the two possible answers, so a missing write of RD cannot
                    // pass.
                    ctx.r[RD] = 7;
                    run();
                    // The single-precision compare sees its inputs rounded to float, so the
                    // reference rounds them too. Widening a float back to double is exact and does
                    // not change any of the relations.
                    double x = d ? a : double(float(a)), y = d ? b : double(float(b));
                    EXPECT_EQ(ctx.r[RD], row.holds(x, y) ? 1 : 0)
                        << row.name << (d ? ".d " : ".s ") << a << " " << b;
                }
            }
        }
    }
}

TEST_P(OperationsTest, FloatingUnaryOperationsMatchTheHost) {
    struct Row {
        const char* name;
        UnaryOpType single_type, double_type;
        std::function<double(double)> as_double;
        std::function<float(float)> as_single;
    };
    // Negation has to flip the sign of zero as well, which the bit comparison checks: -(0.0) must
    // come out as -0.0. The square root of a negative number is NaN, where any NaN is accepted.
    const Row rows[] = {
        {"mov", U::None, U::None, [](double v) { return v; }, [](float v) { return v; }},
        {"neg", U::NegateFloat, U::NegateDouble, [](double v) { return -v; }, [](float v) { return -v; }},
        {"abs", U::AbsFloat, U::AbsDouble, [](double v) { return std::fabs(v); }, [](float v) { return std::fabs(v); }},
        {"sqrt", U::SqrtFloat, U::SqrtDouble, [](double v) { return std::sqrt(v); },
         [](float v) { return std::sqrt(v); }},
    };
    for (const Row& row : rows) {
        for (bool d : {false, true}) {
            ASSERT_TRUE(build([&](LiveGenerator& g) {
                g.unary_op(unary(d ? row.double_type : row.single_type, d ? O::FdDouble : O::Fd,
                                 d ? O::FsDouble : O::Fs),
                           fpu_fields());
            }));
            for (double a : floats) {
                set_fpr(ctx, FS, a, d);
                set_fpr(ctx, FD, 0, d);
                run();
                std::string what = std::string(row.name) + (d ? ".d " : ".s ") + std::to_string(a);
                if (d) {
                    expect_same(ctx.f[FD].d, row.as_double(a), what);
                } else {
                    expect_same(ctx.f[FD].fl, row.as_single(float(a)), what);
                    EXPECT_EQ(ctx.f[FD].u64 >> 32, 0xDEADBEEFu) << what;
                }
            }
        }
    }
}

// The host reference for conversions, computed in the rounding mode the
// generated code sets with ctc1.
struct ConversionRow {
    // set_input writes the source in the form the instruction reads, and matches compares the
    // destination with the host's conversion. matches must be called in the rounding mode under
    // test, because several of its host calls depend on that mode.
    const char* name;
    UnaryOpType type;
    O out, in;
    std::function<void(RegisterContext&, double)> set_input;
    std::function<bool(const RegisterContext&, double)> matches;
};

template <typename T>
bool same_bits(T got, T want) {
    // Bitwise on purpose: the conversions are held to the exact pattern, including the last bit,
    // which is where the rounding modes differ.
    return std::memcmp(&got, &want, sizeof got) == 0;
}

// These helpers stay out of line so that the conversion takes place in the call, under the
// rounding mode set around it, rather than being computed early or moved past the mode change.
[[gnu::noinline]] float s_from_i(I64 v) { return static_cast<float>(v); }
[[gnu::noinline]] double d_from_i(I64 v) { return static_cast<double>(v); }
[[gnu::noinline]] float s_from_d(double v) { return static_cast<float>(v); }

TEST_P(OperationsTest, ConversionsFollowTheRoundingModeSetByCtc1) {
    auto in_s = [](RegisterContext& c, double v) { c.f[FS].fl = static_cast<float>(v); };
    auto in_d = [](RegisterContext& c, double v) { c.f[FS].d = v; };
    auto in_w = [](RegisterContext& c, double v) { c.f[FS].u32 = static_cast<U32>(static_cast<std::int32_t>(v)); };
    auto in_l = [](RegisterContext& c, double v) { c.f[FS].u64 = static_cast<U64>(static_cast<I64>(v)); };
    auto word = [](const RegisterContext& c) { return static_cast<std::int32_t>(c.f[FD].u32); };
    auto dword = [](const RegisterContext& c) { return static_cast<I64>(c.f[FD].u64); };
    auto sf = [](double v) { return static_cast<float>(v); };
    using C = const RegisterContext&;
    const ConversionRow rows[] = {
        {"cvt.w.s", U::ConvertWFromS, O::FdWord, O::Fs, in_s, [&](C c, double v) { return word(c) == lrintf(sf(v)); }},
        {"cvt.w.d", U::ConvertWFromD, O::FdWord, O::FsDouble, in_d, [&](C c, double v) { return word(c) == lrint(v); }},
        {"cvt.l.s", U::ConvertLFromS, O::FdDword, O::Fs, in_s, [&](C c, double v) { return dword(c) == llrintf(sf(v)); }},
        {"cvt.l.d", U::ConvertLFromD, O::FdDword, O::FsDouble, in_d, [&](C c, double v) { return dword(c) == llrint(v); }},
        {"round.w.s", U::RoundWFromS, O::FdWord, O::Fs, in_s, [&](C c, double v) { return word(c) == lroundf(sf(v)); }},
        {"round.l.d", U::RoundLFromD, O::FdDword, O::FsDouble, in_d, [&](C c, double v) { return dword(c) == llround(v); }},
        {"ceil.w.s", U::CeilWFromS, O::FdWord, O::Fs, in_s, [&](C c, double v) { return word(c) == std::ceil(sf(v)); }},
        {"ceil.l.d", U::CeilLFromD, O::FdDword, O::FsDouble, in_d, [&](C c, double v) { return dword(c) == std::ceil(v); }},
        {"floor.w.d", U::FloorWFromD, O::FdWord, O::FsDouble, in_d, [&](C c, double v) { return word(c) == std::floor(v); }},
        {"floor.l.s", U::FloorLFromS, O::FdDword, O::Fs, in_s, [&](C c, double v) { return dword(c) == std::floor(sf(v)); }},
        {"trunc.w.s", U::TruncateWFromS, O::FdWord, O::Fs, in_s,
         [&](C c, double v) { return word(c) == static_cast<std::int32_t>(sf(v)); }},
        {"trunc.w.d", U::TruncateWFromD, O::FdWord, O::FsDouble, in_d,
         [&](C c, double v) { return word(c) == static_cast<std::int32_t>(v); }},
        {"trunc.l.s", U::TruncateLFromS, O::FdDword, O::Fs, in_s,
         [&](C c, double v) { return dword(c) == static_cast<I64>(sf(v)); }},
        {"trunc.l.d", U::TruncateLFromD, O::FdDword, O::FsDouble, in_d,
         [&](C c, double v) { return dword(c) == static_cast<I64>(v); }},
        {"cvt.s.w", U::ConvertSFromW, O::Fd, O::FsWord, in_w,
         [&](C c, double v) { return same_bits(c.f[FD].fl, s_from_i(static_cast<std::int32_t>(v))); }},
        {"cvt.d.w", U::ConvertDFromW, O::FdDouble, O::FsWord, in_w,
         [&](C c, double v) { return same_bits(c.f[FD].d, d_from_i(static_cast<std::int32_t>(v))); }},
        {"cvt.s.l", U::ConvertSFromL, O::Fd, O::FsDword, in_l,
         [&](C c, double v) { return same_bits(c.f[FD].fl, s_from_i(static_cast<I64>(v))); }},
        {"cvt.d.l", U::ConvertDFromL, O::FdDouble, O::FsDword, in_l,
         [&](C c, double v) { return same_bits(c.f[FD].d, d_from_i(static_cast<I64>(v))); }},
        {"cvt.s.d", U::ConvertSFromD, O::Fd, O::FsDouble, in_d,
         [&](C c, double v) { return same_bits(c.f[FD].fl, s_from_d(v)); }},
        {"cvt.d.s", U::ConvertDFromS, O::FdDouble, O::Fs, in_s,
         [&](C c, double v) { return same_bits(c.f[FD].d, static_cast<double>(sf(v))); }},
    };
    // Halfway cases, near-integers of both signs, and integers a float cannot hold.
    const double inputs_[] = {2.5, -2.5, 3.5, -0.5, 0.49999997, 7.6, -7.6, 1e9 + 0.5, 16777217.0, -16777219.0,
                              123456.75, 0.1, 9007199254740993.0};
    // Indexed by the number written with ctc1, so the order is fixed by MIPS: 0 nearest, 1 toward
    // zero, 2 up, 3 down. For 2.5, cvt.w.s gives 2, 2, 3 and 2 in that order, while round.w.s
    // gives 3 in each mode, since lroundf ignores the mode.
    const int fe_modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    for (const ConversionRow& row : rows) {
        InstructionContext in = fpu_fields();
        ASSERT_TRUE(build([&](LiveGenerator& g) {
            // The mode is set before the conversion from r4 and set back after it from register 0,
            // which means nearest. Without the last write the chosen mode would stay in force in
            // the host code that follows the call.
            g.write_fpu_control(RS);
            g.unary_op(unary(row.type, row.out, row.in), in);
            g.write_fpu_control(0);
        })) << row.name;
        for (int mode = 0; mode < 4; ++mode) {
            for (double given : inputs_) {
                // A single input is rounded once, here, so that the reference
                // below sees the very value the generated code does.
                double v = row.in == O::Fs ? static_cast<double>(static_cast<float>(given)) : given;
                bool to_word = row.out == O::FdWord;
                // A word holds at most 2147483647, so larger inputs have no defined host result to
                // compare with and are left out for word destinations. 1e9 + 0.5 still takes part.
                if (to_word && std::fabs(v) > 2e9) continue;
                ctx.r[RS] = mode;
                ctx.f[FD].u64 = 0;
                row.set_input(ctx, v);
                run();
                // The generated code has already run; this switches the host itself for the
                // reference only. The mode goes back to nearest before the check, so that the
                // printing of a failure and the next run start from the usual mode.
                std::fesetround(fe_modes[mode]);
                bool ok = row.matches(ctx, v);
                std::fesetround(FE_TONEAREST);
                EXPECT_TRUE(ok) << row.name << " of " << v << " in rounding mode " << mode << std::hex
                                << " gave 0x" << ctx.f[FD].u64;
            }
        }
    }
}

TEST_P(OperationsTest, ConversionEdgeRows) {
    struct Row {
        const char* name;
        UnaryOpType type;
        int mode;
        float input;
        std::int32_t expected;
    };
    const Row manual[] = {
        {"cvt.w.s nearest", U::ConvertWFromS, 0, 2.5f, 2},
        {"cvt.w.s upward", U::ConvertWFromS, 2, 2.5f, 3},
        {"trunc.w.s", U::TruncateWFromS, 0, -2.5f, -2},
    };
    // round.w rounds halfway cases away from zero here (the hardware rounds
    // them to even).
    const Row away_from_zero[] = {
        {"round.w.s 2.5", U::RoundWFromS, 0, 2.5f, 3},
        {"round.w.s -2.5", U::RoundWFromS, 0, -2.5f, -3},
    };
    // Both tables go through the same steps; they are separate only because their expected values
    // follow different rules for halfway cases.
    for (const auto& table : {std::vector<Row>(std::begin(manual), std::end(manual)),
                              std::vector<Row>(std::begin(away_from_zero), std::end(away_from_zero))}) {
        for (const Row& row : table) {
            // The destination is an odd register: after the helper call its
            // place is looked up again.
            InstructionContext in = fpu_fields();
            // f5 lies in the upper half of ctx.f[4], which is why the result is read with a shift
            // by 32 below and the lower half is seeded and checked as f4.
            in.fd = 5;
            ASSERT_TRUE(build([&](LiveGenerator& g) {
                g.write_fpu_control(RS);
                g.unary_op(unary(row.type, O::FdWord, O::Fs), in);
                g.write_fpu_control(0);
            }));
            ctx.r[RS] = row.mode;
            ctx.f[FS].fl = row.input;
            ctx.f[4].u64 = 0x1111111122222222ull;
            run();
            EXPECT_EQ(static_cast<std::int32_t>(ctx.f[4].u64 >> 32), row.expected) << row.name;
            EXPECT_EQ(static_cast<U32>(ctx.f[4].u64), 0x22222222u) << row.name << ": f4 kept";
            // Confirms that the generated code gave the host its rounding mode back, also in the
            // row that sets mode 2.
            EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        }
    }
}

// mtc1/mfc1 through an odd register, and a word read into a GPR sign-extends.
TEST_P(OperationsTest, WordMovesBetweenGprsAndOddFprs) {
    InstructionContext in = fpu_fields();
    // f7 is the upper half of ctx.f[6]. The move into it has to leave the lower half, 0x44444444,
    // unchanged.
    in.fs = 7;
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        g.unary_op(unary(U::None, O::FsWord, O::Rt), in);
        // The word is read back twice, once with ToInt32 and once as a plain move. Both have to
        // sign-extend, so 0x89ABCDEF arrives as 0xFFFFFFFF89ABCDEF in r6 and in r7.
        g.unary_op(unary(U::ToInt32, O::Rd, O::FsWord), in);
        InstructionContext via_none = in;
        via_none.rd = 7;
        g.unary_op(unary(U::None, O::Rd, O::FsWord), via_none);
    }));
    ctx.r[RT] = s32(0x89ABCDEF);
    ctx.f[6].u64 = 0x0000000044444444ull;
    run();
    EXPECT_EQ(ctx.f[6].u64, 0x89ABCDEF44444444ull);
    EXPECT_EQ(ctx.r[RD], s32(0x89ABCDEF));
    EXPECT_EQ(ctx.r[7], s32(0x89ABCDEF));
}

// An odd word register shares a slot with its even partner (32-bit mode) or
// is its own slot (64-bit mode); either way a kept partner sees the write.
TEST_P(OperationsTest, OddWordWritesReachTheirPartnerSlot) {
    struct Mode {
        const char* name;
        // Byte offset from the start of the register context to the place f_odd points at; it is
        // the one thing that differs between the modes here.
        std::size_t odd_offset;
        U64 slot0;  // f0 after mtc1 f0 then mtc1 f1
    };
    const Mode modes[] = {
        {"32-bit FPU mode", vantor::odd_fpr_offset_32bit_mode, 0x89ABCDEF01234567ull},
        {"64-bit FPU mode", vantor::odd_fpr_offset_64bit_mode, 0xAAAAAAAA01234567ull},
    };
    // low writes f0 from r5, high writes f1 from r4, and whole reads all of f0 into r6 afterwards.
    // The read comes last in the same function, so it has to reflect both writes.
    InstructionContext low = fpu_fields(), high = fpu_fields(), whole = fpu_fields();
    low.fs = 0;
    low.rt = RT;
    high.fs = 1;
    high.rt = RS;
    whole.fs = 0;
    whole.rt = RD;
    // Built once, before the loop, and run in both modes: the mode is not part of the code but is
    // found through ctx.f_odd when the code runs.
    ASSERT_TRUE(build([&](LiveGenerator& g) {
        g.unary_op(unary(U::None, O::FsWord, O::Rt), low);
        g.unary_op(unary(U::None, O::FsWord, O::Rt), high);
        g.unary_op(unary(U::None, O::Rt, O::FsDword), whole);  // dmfc1
    }));
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        ctx.f_odd = reinterpret_cast<std::uint8_t*>(&ctx) + mode.odd_offset;
        // In the 32-bit mode the write of f1 replaces the upper half, giving 0x89ABCDEF01234567.
        // In the 64-bit mode it goes elsewhere, so the 0xAAAAAAAA seeded here must still be there.
        ctx.f[0].u64 = 0xAAAAAAAABBBBBBBBull;
        ctx.f[1].u64 = 0xCCCCCCCCDDDDDDDDull;
        ctx.r[RT] = s32(0x01234567);
        ctx.r[RS] = s32(0x89ABCDEF);
        run();
        // Checked in the register and in the context, so a copy of f0 kept in a host register and
        // the stored slot have to agree.
        EXPECT_EQ(static_cast<U64>(ctx.r[RD]), mode.slot0);
        EXPECT_EQ(ctx.f[0].u64, mode.slot0);
    }
}

// ---- the 32-bit operations against qemu -------------------------------------

#if defined(QEMU_MIPS) && defined(MIPS_OPERATIONS_ELF)
struct QemuLine {
    // One line of the program's output: the operation's name, the indexes of its two operands in
    // the shared tables, and the 32-bit result. For cvt.w.s the second index is the rounding mode
    // instead.
    std::string name;
    unsigned i, j;
    U32 value;
};

std::vector<QemuLine> run_under_qemu() {
    std::vector<QemuLine> lines;
    std::string command = std::string(QEMU_MIPS) + " " + MIPS_OPERATIONS_ELF;
    std::istringstream out(aesk_testing::shell_output(command));
    std::string name;
    unsigned i, j, value;
    // The indexes are decimal and the result is hex. std::dec at the end sets the stream back;
    // otherwise the indexes of the next line would be read as hex. Reading stops at the first line
    // that does not fit, and the caller notices a list that is too short.
    while (out >> name >> i >> j >> std::hex >> value >> std::dec) {
        lines.push_back({name, i, j, value});
    }
    return lines;
}

std::optional<BinaryOpType> relation_of(const std::string& cond) {
    // Each signalling condition has the truth table of its quiet twin.
    static const std::map<std::string, BinaryOpType> table = {
        {"f", BinaryOpType::False}, {"sf", BinaryOpType::False},
        {"un", BinaryOpType::UnorderedFloat}, {"ngle", BinaryOpType::UnorderedFloat},
        {"eq", BinaryOpType::EqualFloat}, {"seq", BinaryOpType::EqualFloat},
        {"ueq", BinaryOpType::UnorderedEqualFloat}, {"ngl", BinaryOpType::UnorderedEqualFloat},
        {"olt", BinaryOpType::LessFloat}, {"lt", BinaryOpType::LessFloat},
        {"ult", BinaryOpType::UnorderedLessFloat}, {"nge", BinaryOpType::UnorderedLessFloat},
        {"ole", BinaryOpType::LessEqFloat}, {"le", BinaryOpType::LessEqFloat},
        {"ule", BinaryOpType::UnorderedLessEqFloat}, {"ngt", BinaryOpType::UnorderedLessEqFloat},
    };
    // An unknown name gives an empty result instead of a default relation, so the caller's
    // assertion stops the test rather than comparing with the wrong operation.
    auto found = table.find(cond);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

TEST_P(OperationsTest, ThirtyTwoBitOperationsMatchQemu) {
    const std::vector<QemuLine> lines = run_under_qemu();
    ASSERT_GT(lines.size(), 4000u) << "the MIPS operations program did not run under qemu";
    const std::map<std::string, BinaryOp> alu = {
        {"addu", binary(BinaryOpType::Add32, O::Rd, O::Rs, O::Rt)},
        {"subu", binary(BinaryOpType::Sub32, O::Rd, O::Rs, O::Rt)},
        {"and", binary(BinaryOpType::And64, O::Rd, O::Rs, O::Rt)},
        {"or", binary(BinaryOpType::Or64, O::Rd, O::Rs, O::Rt)},
        {"xor", binary(BinaryOpType::Xor64, O::Rd, O::Rs, O::Rt)},
        {"nor", binary(BinaryOpType::Nor64, O::Rd, O::Rs, O::Rt)},
        {"slt", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToS64, U::ToS64)},
        {"sltu", binary(BinaryOpType::Less, O::Rd, O::Rs, O::Rt, U::ToU64, U::ToU64)},
        // qemu's program passes the value first and the count second.
        {"sllv", binary(BinaryOpType::Sll32, O::Rd, O::Rs, O::Rt, U::None, U::Mask5)},
        {"srlv", binary(BinaryOpType::Srl32, O::Rd, O::Rs, O::Rt, U::ToU32, U::Mask5)},
        {"srav", binary(BinaryOpType::Sra32, O::Rd, O::Rs, O::Rt, U::ToS64, U::Mask5)},
        {"add.s", binary(BinaryOpType::AddFloat, O::Fd, O::Fs, O::Ft)},
        {"sub.s", binary(BinaryOpType::SubFloat, O::Fd, O::Fs, O::Ft)},
        {"mul.s", binary(BinaryOpType::MulFloat, O::Fd, O::Fs, O::Ft)},
        {"div.s", binary(BinaryOpType::DivFloat, O::Fd, O::Fs, O::Ft)},
    };
    const std::map<std::string, InstrId> mul_div = {
        {"mult", InstrId::mult}, {"multu", InstrId::multu}, {"div", InstrId::div}, {"divu", InstrId::divu}};
    // Keeps one translated function per key, since the output holds thousands of lines but few
    // distinct operations. The map owns the code and has to outlive the calls made through it.
    std::map<std::string, LiveGeneratorOutput> built;
    // Builds on first use and then runs the code at once, so the operands must be in ctx before
    // the call. The new code is moved out of the fixture's out, which frees that member for the
    // next build.
    auto code_for = [&](const std::string& key, const std::function<void(LiveGenerator&)>& body) -> bool {
        auto found = built.find(key);
        if (found == built.end()) {
            if (!build(body)) return false;
            found = built.emplace(key, std::move(out)).first;
        }
        call(found->second.entry_points[0]);
        return true;
    };
    InstructionContext in = fpu_fields();
    std::size_t compared = 0;
    for (const QemuLine& line : lines) {
        SCOPED_TRACE(line.name + " " + std::to_string(line.i) + " " + std::to_string(line.j));
        // The indexes of the floating-point lines refer to another table, so the remainder keeps
        // them within this one; those lines do not use a and b for their result. The words are
        // sign-extended because that is how 32-bit values sit in 64-bit registers.
        I64 a = s32(operation_words[line.i % OPERATION_WORD_COUNT]);
        I64 b = s32(operation_words[line.j % OPERATION_WORD_COUNT]);
        const std::string& name = line.name;
        // Cuts mult_hi and mult_lo down to mult. A name without an underscore is kept whole, as
        // find then returns npos.
        std::string base = name.substr(0, name.find('_'));
        bool is_float = name.find(".s") != std::string::npos;
        if (is_float) {
            ctx.f[FS].u32 = operation_floats[line.i];
            // The second operand is looked up only when j lies inside the table; otherwise the
            // register gets 0 instead of a read past the end.
            ctx.f[FT].u32 = line.j < OPERATION_FLOAT_COUNT ? operation_floats[line.j] : 0;
        }
        if (name.rfind("c.", 0) == 0) {
            // Takes off the leading c. and the trailing .s, four characters in all: c.ueq.s has
            // seven, so three are left and the name is ueq.
            std::optional<BinaryOpType> relation = relation_of(name.substr(2, name.size() - 4));
            ASSERT_TRUE(relation.has_value());
            ASSERT_TRUE(code_for(name, [&](LiveGenerator& g) {
                g.binary_op(binary(*relation, O::FpuCondition, O::Fs, O::Ft), in);
                g.unary_op(unary(U::None, O::Rd, O::FpuCondition), in);
            }));
            EXPECT_EQ(ctx.r[RD], I64(line.value));
        } else if (name == "cvt.w.s") {
            float v;
            std::memcpy(&v, &operation_floats[line.i], 4);
            // Out of the integer range the host's conversion decides (qemu
            // gives 0x7FFFFFFF); only values that fit are compared.
            if (!std::isfinite(v)) {
                // Counted although nothing is compared, because the final check expects the count
                // to match the number of lines.
                ++compared;
                continue;
            }
            ASSERT_TRUE(code_for(name, [&](LiveGenerator& g) {
                g.write_fpu_control(RS);
                g.unary_op(unary(U::ConvertWFromS, O::FdWord, O::Fs), in);
                g.write_fpu_control(0);
            }));
            // code_for has already run the code once, before r4 held the mode of this line. The
            // registers are therefore set here and the code is run again, and only this second
            // result is checked.
            ctx.r[RS] = line.j;
            ctx.f[FS].u32 = operation_floats[line.i];
            call(built.at(name).entry_points[0]);
            EXPECT_EQ(ctx.f[FD].u32, line.value);
        } else if (alu.count(name)) {
            ctx.r[RS] = a;
            ctx.r[RT] = b;
            ASSERT_TRUE(code_for(name, [&](LiveGenerator& g) { g.binary_op(alu.at(name), in); }));
            if (is_float) {
                float got = ctx.f[FD].fl, want;
                std::memcpy(&want, &line.value, 4);
                // MIPS and the host choose different NaN patterns.
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(got));
                } else {
                    EXPECT_EQ(ctx.f[FD].u32, line.value);
                }
            } else {
                EXPECT_EQ(ctx.r[RD], s32(line.value));
            }
        } else if (mul_div.count(base)) {
            ctx.r[RS] = a;
            ctx.r[RT] = b;
            // The key is the shortened name, so the _hi and the _lo line of an operation share one
            // function that delivers both halves.
            ASSERT_TRUE(code_for(base, [&](LiveGenerator& g) {
                g.mul_div(mul_div.at(base), RS, RT);
                g.unary_op(unary(U::None, O::Rd, O::Hi), in);
                InstructionContext lo = in;
                lo.rd = 7;
                g.unary_op(unary(U::None, O::Rd, O::Lo), lo);
            }));
            // HI was moved to r6 and LO to r7; the ending of the name says which one the line
            // holds. The size is tested first because substr would throw on a name shorter than
            // three characters.
            EXPECT_EQ(name.size() > 3 && name.substr(name.size() - 3) == "_hi" ? ctx.r[RD] : ctx.r[7], s32(line.value));
        } else {
            // sll4, srl31, sra0, ...: the shift amount is in the name.
            std::size_t digits = name.find_first_of("0123456789");
            // A name that matched none of the branches above and has no digit is not a shift, so
            // the test stops here instead of passing it on to the number parser.
            ASSERT_NE(digits, std::string::npos);
            std::string op = name.substr(0, digits);
            int sa = std::stoi(name.substr(digits));
            // srl31 splits into srl and 31. Anything other than sll or srl counts as sra, so a new
            // kind of line with a number in its name needs a branch of its own before this one.
            BinaryOpType type = op == "sll" ? BinaryOpType::Sll32 : op == "srl" ? BinaryOpType::Srl32 : BinaryOpType::Sra32;
            InstructionContext shift_in = fields(0, sa);
            ctx.r[RT] = a;
            ASSERT_TRUE(code_for(name, [&](LiveGenerator& g) { g.binary_op(binary(type, O::Rd, O::Rt, O::Sa), shift_in); }));
            EXPECT_EQ(ctx.r[RD], s32(line.value));
        }
        ++compared;
    }
    // Guards against lines that drop out of the loop without being handled: each path through it
    // has to raise the counter once.
    EXPECT_EQ(compared, lines.size());
}
#else
TEST_P(OperationsTest, ThirtyTwoBitOperationsMatchQemu) {
    // Fails instead of skipping, so a build without the tools cannot be taken for one in which the
    // comparison with qemu succeeded.
    FAIL() << "qemu-mips or the MIPS cross compiler was missing when this test was built";
}
#endif

// Gives each test of the fixture one run per register form, with the parameter read back through
// GetParam in build.
INSTANTIATE_TEST_SUITE_P(RegisterForms, OperationsTest, ::testing::ValuesIn(padding_counts));
// Needed in addition to the line above, because GoogleTest treats the derived fixture as a suite
// of its own. The tests of the base fixture are not repeated under it, only the multiplication and
// division tests run here.
INSTANTIATE_TEST_SUITE_P(RegisterForms, MulDivTest, ::testing::ValuesIn(padding_counts));

}  // namespace
}  // namespace N64Vantor
