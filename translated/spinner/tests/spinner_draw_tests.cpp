// The spinner's drawing: each turning part rebuilt from its rest pose with
// its own turn, part C raised by the collapse, destroyed parts left alone,
// the second model only while its shrinking term is above 0, and the two
// collapse pieces drawn with the object.
#include <cmath>

#include "spinner/tests/spinner_fixture.h"

namespace {

using namespace spinner_test;
using translated::testing::CallRecorder;

// Plants eleven model nodes with a rest pose apiece and points the block at them, so a draw
// message leaves its matrices in memory where m() can read them. The inherited SetUp zeroes the
// block, so it has to run before these pointers are written.
class SpinnerDraw : public SpinnerTest {
protected:
    // Eleven nodes 0x80 apart end at 0x80603580, short of the rest poses at 0x80604000, so neither
    // group overwrites the other.
    static constexpr std::uint32_t nodes = 0x80603000u, rests = 0x80604000u;
    static constexpr std::uint32_t node(std::uint32_t k) { return nodes + 0x80 * k; }
    static constexpr std::uint32_t rest(std::uint32_t k) { return rests + 0x100 * k; }
    // Marks a matrix element the draw has not written. The matrices the tests expect hold cosines,
    // sines, 0, 1 and 0.5, so 77 cannot be mistaken for a result.
    static constexpr float poison = 77.0f;

    void SetUp() override {
        SpinnerTest::SetUp();
        // Rest poses without pivot, scale, rotation or offset: a part's
        // matrix is its own turn alone. Nodes 0..2 are A, B, C, 3.. the parts.
        for (std::uint32_t k = 0; k < 11; ++k) {
            for (std::uint32_t a = 0; a < ModelNode::size; a += 4) write_float(node(k) + a, poison);
            for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(rest(k) + a, 0);
        }
        const std::uint32_t named[3][2] = {{B::node_a, B::rest_a}, {B::node_b, B::rest_b}, {B::node_c, B::rest_c}};
        for (std::uint32_t j = 0; j < 3; ++j) {
            write_u32(D + named[j][0], node(j));
            write_u32(D + named[j][1], rest(j));
        }
        for (std::uint32_t i = 0; i < B::part_count; ++i) {
            write_u32(D + B::part(i), node(3 + i));
            write_u32(D + B::part_rest(i), rest(3 + i));
        }
        const float across = 1.5f, up = 2.0f;
        write_float(D + B::second_scale, across);
        write_float(D + B::second_scale + 4, up);
        write_float(D + B::second_scale + 8, across);
        write_float(D + B::draw_radius, 5.0f);
    }
    // Element e of node k's matrix: 0 to 8 are the turning part, 9 to 11 the offset, with 10 the
    // height.
    float m(std::uint32_t k, std::uint32_t e) const { return read_float(node(k) + ModelNode::matrix + 4 * e); }
    static float units(float a) { return static_cast<float>(a * effect_tasks_test::radians_per_unit); }
};

TEST_F(SpinnerDraw, PartsTurnByTheirAnglesAndPartCRisesWithTheCollapse) {
    write_float(D + B::angle_a, 1000.0f);
    write_float(D + B::angle_b, -3000.0f);
    write_float(D + B::angle_parts, 5000.0f);
    write_float(D + B::collapse, 0.25f);
    // A strength of 0 makes part index 4 count as destroyed, so node 7 must keep its poison.
    write_u32(D + B::strength(4), 0);
    message(task_msg_draw, context);
    const auto turned = [&](std::uint32_t k, float a) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(m(k, 0), std::cos(units(a)), 1e-3);
        // The sine is compared by magnitude, so the check holds whichever sign the matrix
        // convention gives element 2.
        EXPECT_NEAR(std::fabs(m(k, 2)), std::fabs(std::sin(units(a))), 1e-3);
        EXPECT_NEAR(m(k, 4), 1.0f, 1e-6);
        for (std::uint32_t e = 9; e < 12; ++e) EXPECT_EQ(m(k, e), 0.0f);
    };
    turned(0, 1000.0f);
    turned(1, -3000.0f);
    for (std::uint32_t i = 0; i < B::part_count; ++i) {
        if (i != 4) turned(3 + i, 5000.0f);
    }
    for (std::uint32_t e = 0; e < 12; ++e) EXPECT_EQ(m(3 + 4, e), poison) << "a destroyed part is not rebuilt";
    // Part C: unturned, raised by twice the eased progress.
    EXPECT_EQ(m(2, 0), 1.0f);
    EXPECT_EQ(m(2, 10), 0.5f);
}

TEST_F(SpinnerDraw, TheSecondModelShowsOnlyWhileItsTermIsAboveZero) {
    struct Case {
        float collapse;
        bool drawn;
    };
    // The factor is the base 1 minus collapse: 1, 0.25, 0 and -0.25 for the four cases. Exactly 0
    // already hides the model, so the limit is strict.
    for (const Case c : {Case{0.0f, true}, Case{0.75f, true}, Case{1.0f, false}, Case{1.25f, false}}) {
        SCOPED_TRACE(c.collapse);
        write_float(D + B::collapse, c.collapse);
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        message(task_msg_draw, context);
        calls.trace(false);
        const auto scaled = calls.named({"func_80051484"});
        const auto queued = calls.named({"func_8004F4F0"});
        ASSERT_EQ(scaled.size(), c.drawn ? 1u : 0u);
        // The object's own model is queued in either case, which is why the second model, when
        // shown, is entry 1.
        ASSERT_EQ(queued.size(), c.drawn ? 2u : 1u);
        if (!c.drawn) continue;
        EXPECT_EQ(scaled[0].a[0], second_instance + ModelInstance::matrix);
        EXPECT_EQ(scaled[0].a[1], D + B::reference);
        // For collapse 0.75 the factor is 0.25 and the three scales are 0.375, 0.5 and 0.375,
        // exact in binary, so plain equality works.
        const float s = Values::collapse_scale_base - c.collapse;
        const std::uint32_t v = scaled[0].a[2];
        EXPECT_EQ(read_float(v), s * 1.5f);
        EXPECT_EQ(read_float(v + 4), s * 2.0f);
        EXPECT_EQ(read_float(v + 8), s * 1.5f);
        EXPECT_EQ(queued[1].a[1], second_instance);
        EXPECT_EQ(queued[1].a[2], D + B::reference);
    }
}

TEST_F(SpinnerDraw, TheCollapsePiecesDrawWithTheObject) {
    // The names follow the slots: slot 0 holds part B's piece and slot 1 part A's, the order in
    // which the collapse stores them.
    const std::uint32_t b = create(20), a = create(20);
    write_u16(D + B::pieces, b);
    write_u16(D + B::pieces + 2, a);
    deliveries.clear();
    message(task_msg_draw, context);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (const Delivery& d : deliveries) got.emplace_back(d.task, d.message);
    // Comparing the whole list also shows that the draw sends no message to another task, such as
    // one of the eight children.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{b, DetachedPartData::msg_place}, {a, DetachedPartData::msg_place}}));
    EXPECT_EQ(deliveries[0].argument, context);
}

}  // namespace
