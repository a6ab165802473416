// The vector operations against the RSP's documented results, and the host
// vector forms against the lane-by-lane reference on random operands.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "rsp/vector_unit.h"

namespace {

using namespace tollan64::rsp;

// Two kinds of check work on a VectorState, which an op reads and writes in place. The
// VectorUnitBoth tests run once with the vu forms and once with the vu_scalar forms, setting up
// registers, accumulator and flags by hand and expecting fixed values. The last test instead walks
// the op table, gives both forms the same random state and compares everything they leave behind.
// That comparison shows only that the two forms agree; the fixed values are what tie them to
// expected results.
struct OpPair {
    const char* name;
    VectorOp* vector;
    VectorOp* scalar;
};

// The random comparison covers exactly the ops listed here. Each entry gives the vector form first
// and the scalar form second; the name only labels failures.
const OpPair all_ops[] = {
    {"vmulf", vu::vmulf, vu_scalar::vmulf}, {"vmulu", vu::vmulu, vu_scalar::vmulu},
    {"vmudl", vu::vmudl, vu_scalar::vmudl}, {"vmudm", vu::vmudm, vu_scalar::vmudm},
    {"vmudn", vu::vmudn, vu_scalar::vmudn}, {"vmudh", vu::vmudh, vu_scalar::vmudh},
    {"vmacf", vu::vmacf, vu_scalar::vmacf}, {"vmacu", vu::vmacu, vu_scalar::vmacu},
    {"vmadl", vu::vmadl, vu_scalar::vmadl}, {"vmadm", vu::vmadm, vu_scalar::vmadm},
    {"vmadn", vu::vmadn, vu_scalar::vmadn}, {"vmadh", vu::vmadh, vu_scalar::vmadh},
    {"vadd", vu::vadd, vu_scalar::vadd},    {"vsub", vu::vsub, vu_scalar::vsub},
    {"vabs", vu::vabs, vu_scalar::vabs},    {"vaddc", vu::vaddc, vu_scalar::vaddc},
    {"vsubc", vu::vsubc, vu_scalar::vsubc}, {"vlt", vu::vlt, vu_scalar::vlt},
    {"veq", vu::veq, vu_scalar::veq},       {"vne", vu::vne, vu_scalar::vne},
    {"vge", vu::vge, vu_scalar::vge},       {"vmrg", vu::vmrg, vu_scalar::vmrg},
    {"vand", vu::vand, vu_scalar::vand},    {"vnand", vu::vnand, vu_scalar::vnand},
    {"vor", vu::vor, vu_scalar::vor},       {"vnor", vu::vnor, vu_scalar::vnor},
    {"vxor", vu::vxor, vu_scalar::vxor},    {"vnxor", vu::vnxor, vu_scalar::vnxor},
    {"vsar", vu::vsar, vu_scalar::vsar},    {"vmov", vu::vmov, vu_scalar::vmov},
};

void fill(Lanes& lanes, std::uint16_t value) {
    for (auto& lane : lanes.lane) lane = value;
}

// Joins one lane's three 16-bit slices into a signed 48-bit value, so that tests can compare it
// with ordinary negative numbers.
std::int64_t accumulator(const VectorState& st, unsigned lane) {
    std::int64_t raw = (std::int64_t{st.acc_high.lane[lane]} << 32) | (std::int64_t{st.acc_mid.lane[lane]} << 16) |
                       st.acc_low.lane[lane];
    // Bit 47 is the sign. Slices 0xFFFF, 0x8000, 0 join to 0xFFFF80000000, which is at least 2^47,
    // so subtracting 2^48 gives -0x80000000.
    return raw >= (std::int64_t{1} << 47) ? raw - (std::int64_t{1} << 48) : raw;
}

// The inverse of accumulator(), giving all lanes the same value. Only the low 48 bits are kept:
// -0x80000000 is stored as 0xFFFF, 0x8000, 0.
void set_accumulator(VectorState& st, std::int64_t value) {
    auto raw = static_cast<std::uint64_t>(value);
    fill(st.acc_high, static_cast<std::uint16_t>(raw >> 32));
    fill(st.acc_mid, static_cast<std::uint16_t>(raw >> 16));
    fill(st.acc_low, static_cast<std::uint16_t>(raw));
}

// One documented case: every lane of v1 holds s, of v2 holds t, the
// accumulator and carry start as given; the op writes v3.
struct Row {
    // More than a label: the test also picks its carry and not-equal checks by this text, so
    // renaming a row can drop them.
    const char* what;
    VectorOp* op;
    std::uint16_t s, t;
    std::int64_t acc_before;
    bool carry_before;
    std::uint16_t result;
    std::int64_t acc_after;          // the whole 48-bit accumulator, or
    // Wider than a lane so that -1 stays distinct from 0xFFFF, which is a valid low slice.
    std::int32_t low_after;          // only the low slice when acc_after is unset (-1 = not checked)
    // When true, acc_after is compared and low_after is ignored; when false, acc_after is ignored.
    bool check_whole_acc;
};

// The parameter is true for the scalar forms and false for the vector forms.
class VectorUnitBoth : public ::testing::TestWithParam<bool> {};

TEST_P(VectorUnitBoth, GivesTheDocumentedResults) {
    const bool scalar = GetParam();
    auto pick = [scalar](VectorOp* vector_form, VectorOp* scalar_form) { return scalar ? scalar_form : vector_form; };
    // Worked rows: vmulf of 0x4000 by 0x4000 doubles 0x10000000 and adds 0x8000, giving
    // 0x20008000, whose middle slice 0x2000 is the result. vmadh of 1 by 1 adds 0x10000 to
    // 0x7FFF0000; the accumulator keeps 0x80000000 while the result clamps to 0x7FFF. vadd of
    // 32767, 1 and the carry leaves the unclamped 0x8001 in the low slice but returns 32767.
    const Row rows[] = {
        {"vmulf overflow", pick(vu::vmulf, vu_scalar::vmulf), 0x8000, 0x8000, 0, false, 0x7FFF, 0x80008000, -1, true},
        {"vmulf half", pick(vu::vmulf, vu_scalar::vmulf), 0x4000, 0x4000, 0, false, 0x2000, 0x20008000, -1, true},
        {"vmadh past 2^31", pick(vu::vmadh, vu_scalar::vmadh), 1, 1, 0x7FFF0000, false, 0x7FFF, 0x80000000, -1, true},
        {"vmadh below -2^31", pick(vu::vmadh, vu_scalar::vmadh), 0xFFFF, 1, -0x80000000ll, false, 0x8000, -0x80010000ll, -1, true},
        {"vmadh in range", pick(vu::vmadh, vu_scalar::vmadh), 0xFFFF, 1, 0x7FFF0000, false, 0x7FFE, 0x7FFE0000, -1, true},
        {"vmudn 65535 by 1", pick(vu::vmudn, vu_scalar::vmudn), 0xFFFF, 1, 0x123456789A, false, 0xFFFF, 0xFFFF, -1, true},
        {"vmadn at 2^31", pick(vu::vmadn, vu_scalar::vmadn), 0, 0, 0x80000000ll, false, 0xFFFF, 0x80000000ll, -1, true},
        {"vmadn below -2^31", pick(vu::vmadn, vu_scalar::vmadn), 1, 0xFFFF, -0x80000000ll, false, 0x0000, -0x80000001ll, -1, true},
        {"vmadn in range", pick(vu::vmadn, vu_scalar::vmadn), 2, 3, 0x7FFF0000, false, 0x0006, 0x7FFF0006, -1, true},
        {"vmulu 0x4000 squared", pick(vu::vmulu, vu_scalar::vmulu), 0x4000, 0x4000, 0, false, 0x2000, 0x20008000, -1, true},
        {"vmulu -1 by 1", pick(vu::vmulu, vu_scalar::vmulu), 0xFFFF, 1, 0, false, 0x0000, -2 + 0x8000, -1, true},
        {"vmulu large", pick(vu::vmulu, vu_scalar::vmulu), 0x7FFF, 0x7FFF, 0, false, 0x7FFE, 0x7FFE0002 + 0x8000, -1, true},
        {"vmacu over", pick(vu::vmacu, vu_scalar::vmacu), 0x7FFF, 0x7FFF, 0x40000000, false, 0xFFFF, 0x40000000 + 0x7FFE0002ll, -1, true},
        {"vadd with carry", pick(vu::vadd, vu_scalar::vadd), 32767, 1, 0, true, 32767, 0, 0x8001, false},
        {"vadd low with carry", pick(vu::vadd, vu_scalar::vadd), 0x8000, 0xFFFF, 0, true, 0x8000, 0, 0x8000, false},
        {"vsub with carry", pick(vu::vsub, vu_scalar::vsub), 0x8000, 1, 0, true, 0x8000, 0, 0x7FFE, false},
        {"vaddc carry", pick(vu::vaddc, vu_scalar::vaddc), 0xFFFF, 1, 0, false, 0, 0, 0, false},
        {"vabs of -32768", pick(vu::vabs, vu_scalar::vabs), 0xFFFF, 0x8000, 0, false, 32767, 0, 0x8000, false},
        {"vabs positive", pick(vu::vabs, vu_scalar::vabs), 5, 0xFFF0, 0, false, 0xFFF0, 0, 0xFFF0, false},
        {"vabs zero", pick(vu::vabs, vu_scalar::vabs), 0, 0x1234, 0, false, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        // A fresh state for each row keeps flags and accumulator from leaking into the next case.
        VectorState st{};
        fill(st.vr[1], row.s);
        fill(st.vr[2], row.t);
        set_accumulator(st, row.acc_before);
        fill(st.vco_carry, row.carry_before ? 0xFFFF : 0);
        // Set beforehand so that the later checks for 0 prove that the op cleared it.
        fill(st.vco_ne, 0xFFFF);
        // The arguments are destination, first source, second source and element field; 0 takes
        // the second source's lanes unchanged.
        row.op(st, 3, 1, 2, 0);
        for (unsigned lane = 0; lane < 8; ++lane) {
            EXPECT_EQ(st.vr[3].lane[lane], row.result) << row.what;
            if (row.check_whole_acc) {
                EXPECT_EQ(accumulator(st, lane), row.acc_after) << row.what;
            } else if (row.low_after >= 0) {
                EXPECT_EQ(st.acc_low.lane[lane], row.low_after) << row.what;
            }
        }
        // The trailing space in each prefix matters: without it, the "vaddc carry" row would match
        // too and fail, since vaddc sets the carry.
        if (std::string(row.what).rfind("vadd ", 0) == 0 || std::string(row.what).rfind("vsub ", 0) == 0) {
            EXPECT_EQ(st.vco_carry.lane[0], 0) << row.what;
            EXPECT_EQ(st.vco_ne.lane[0], 0) << row.what;
        }
        // 0xFFFF + 1 wraps to 0, and the lost bit must appear as a full 0xFFFF mask in the carry
        // flag.
        if (std::string(row.what) == "vaddc carry") {
            EXPECT_EQ(st.vco_carry.lane[0], 0xFFFF);
            EXPECT_EQ(st.vco_ne.lane[0], 0);
        }
    }
}

TEST_P(VectorUnitBoth, ComparesUseTheCarryAndNotEqualFlags) {
    const bool scalar = GetParam();
    VectorOp* vlt = scalar ? vu_scalar::vlt : vu::vlt;
    VectorOp* vge = scalar ? vu_scalar::vge : vu::vge;
    VectorState st{};
    // Equal operands leave the decision to the flags: vlt holds only where carry and not-equal are
    // both set, and vge holds in the other lanes.
    fill(st.vr[1], 7);
    fill(st.vr[2], 7);
    // Lanes 0-3: both flags; 4, 5: one each; 6, 7: none.
    for (unsigned lane = 0; lane < 8; ++lane) {
        st.vco_carry.lane[lane] = (lane < 4 || lane == 4) ? 0xFFFF : 0;
        st.vco_ne.lane[lane] = (lane < 4 || lane == 5) ? 0xFFFF : 0;
        // Preset so that the check after vlt can see it being cleared.
        st.vcc_clip.lane[lane] = 0xFFFF;
    }
    VectorState before = st;
    vlt(st, 3, 1, 2, 0);
    for (unsigned lane = 0; lane < 8; ++lane) {
        EXPECT_EQ(st.vcc_comp.lane[lane], lane < 4 ? 0xFFFF : 0) << lane;
        EXPECT_EQ(st.vcc_clip.lane[lane], 0);
        EXPECT_EQ(st.vco_carry.lane[lane], 0);
        EXPECT_EQ(st.vco_ne.lane[lane], 0);
    }
    // vlt has cleared the flags that vge needs as input, so the starting state is put back first.
    st = before;
    vge(st, 3, 1, 2, 0);
    for (unsigned lane = 0; lane < 8; ++lane) {
        EXPECT_EQ(st.vcc_comp.lane[lane], lane < 4 ? 0 : 0xFFFF) << lane;
    }
}

TEST_P(VectorUnitBoth, ElementFieldsSelectAsTabulated) {
    const bool scalar = GetParam();
    VectorOp* vor = scalar ? vu_scalar::vor : vu::vor;
    for (unsigned e = 0; e < 16; ++e) {
        VectorState st{};
        for (unsigned i = 0; i < 8; ++i) {
            st.vr[2].set_element(i, static_cast<std::uint16_t>(100 + i));
        }
        // Register 0 is zero in the fresh state, so the OR passes the selected elements of v2
        // through unchanged.
        vor(st, 3, 0, 2, e);
        for (unsigned i = 0; i < 8; ++i) {
            // Fields 0 and 1 select each element itself, 2 and 3 one of each pair, 4 to 7 one of
            // each group of four, and 8 to 15 a single element for all. For example, e 3 at
            // element 4 reads 5, and e 6 at element 5 reads 4 + 2 = 6.
            unsigned expected = e < 2 ? i : e < 4 ? (i & 6) + (e & 1) : e < 8 ? (i & 4) + (e & 3) : e & 7;
            EXPECT_EQ(st.vr[3].element(i), 100 + expected) << "e " << e << " element " << i;
        }
    }
    // Element 9 broadcasts element 1.
    VectorState st{};
    st.vr[4].set_element(1, 5);
    vor(st, 5, 0, 4, 9);
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(st.vr[5].element(i), 5);
}

TEST_P(VectorUnitBoth, MoveAndAccumulatorReadsTouchOnlyTheirTargets) {
    const bool scalar = GetParam();
    VectorOp* vmov = scalar ? vu_scalar::vmov : vu::vmov;
    VectorOp* vsar = scalar ? vu_scalar::vsar : vu::vsar;
    VectorState st{};
    for (unsigned i = 0; i < 8; ++i) {
        st.vr[2].set_element(i, static_cast<std::uint16_t>(10 + i));
        // A marker value that differs from everything in v2, so any stray write shows.
        st.vr[3].set_element(i, 0xEEEE);
    }
    vmov(st, 3, 5, 2, 8 + 6);  // element 5 of v3 gets element 6 of v2
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(st.vr[3].element(i), i == 5 ? 16 : 0xEEEE) << i;
    }
    fill(st.acc_high, 0x1111);
    fill(st.acc_mid, 0x2222);
    fill(st.acc_low, 0x3333);
    // Fields 8, 9 and 10 read the high, middle and low slices; field 0 selects no slice and must
    // give 0.
    for (const auto& [e, expected] : {std::pair{8u, 0x1111}, std::pair{9u, 0x2222}, std::pair{10u, 0x3333}, std::pair{0u, 0}}) {
        vsar(st, 6, 0, 0, e);
        EXPECT_EQ(st.vr[6].lane[0], expected) << e;
        EXPECT_EQ(st.acc_low.lane[0], 0x3333);
    }
}

INSTANTIATE_TEST_SUITE_P(VectorAndScalar, VectorUnitBoth, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scalar" : "Vector"; });

// Operand values that reach the clamps and carries often: the edges of both
// 16-bit ranges, next to random values.
std::uint16_t operand(std::mt19937& rng) {
    static const std::uint16_t edges[] = {0, 1, 2, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF, 0x4000, 0xC000};
    // About one draw in four comes from the edge list.
    if (rng() % 4 == 0) {
        return edges[rng() % std::size(edges)];
    }
    return static_cast<std::uint16_t>(rng());
}

void randomise(VectorState& st, std::mt19937& rng) {
    for (auto& reg : st.vr) {
        for (auto& lane : reg.lane) lane = operand(rng);
    }
    for (Lanes* slice : {&st.acc_high, &st.acc_mid, &st.acc_low}) {
        for (auto& lane : slice->lane) lane = operand(rng);
    }
    for (Lanes* flag : {&st.vco_carry, &st.vco_ne, &st.vcc_comp, &st.vcc_clip, &st.vce}) {
        // Flag lanes are whole masks, 0xFFFF or 0, so random states keep to those two values.
        for (auto& lane : flag->lane) lane = (rng() & 1) ? 0xFFFF : 0;
    }
}

TEST(VectorUnit, HostVectorFormsEqualTheLaneByLaneReference) {
    // The fixed seed repeats the same run each time. The generator is shared by all ops, so
    // inserting a table entry changes the operands of those after it.
    std::mt19937 rng(0x5EED);
    // The element field is the round modulo 16, so each of its 16 values gets 2500 rounds per op.
    constexpr int rounds = 40000;
    for (const OpPair& op : all_ops) {
        for (int round = 0; round < rounds; ++round) {
            VectorState vector_state;
            randomise(vector_state, rng);
            VectorState scalar_state = vector_state;
            // Small register numbers make destination/source overlaps common.
            unsigned vd = rng() % 4, vs = rng() % 4, vt = rng() % 4, e = static_cast<unsigned>(round) % 16;
            // With four registers to choose from, the destination is also a source in about 7 of
            // 16 rounds, which catches a form that writes a lane before it has finished reading.
            op.vector(vector_state, vd, vs, vt, e);
            op.scalar(scalar_state, vd, vs, vt, e);
            // Comparing the whole state also catches wrong flags, accumulator slices or writes to
            // other registers.
            if (std::memcmp(&vector_state, &scalar_state, sizeof(VectorState)) != 0) {
                // FAIL returns from the test, so the first mismatch ends the run and later ops are
                // not compared.
                FAIL() << op.name << " differs: vd " << vd << " vs " << vs << " vt " << vt << " e " << e;
            }
        }
    }
}

}  // namespace
