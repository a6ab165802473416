// The spinner's pieces: the launch record's tilt from straight down and its
// defaults, and the piece's task one priority above its owner with the
// owner's handle and the part's name.
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/spinner.h"
#include "spinner/spinner.h"

namespace {

using namespace effect_tasks_test;
using A = DetachedPartArgs;
using K = SpinnerPieceData;

constexpr std::uint32_t args = 0x80596000u, name = 0x80596080u;

struct Values {
    static constexpr float acceleration = 9.5f, speed = 6.0f, spin = 3.25f, bounce = 0.375f, timer = 2.5f, pivot_up = -1.5f;
};

class SpinnerPieces : public EffectTasksTest {
protected:
    translated::testing::StandIns stand_ins;
    std::vector<std::vector<std::uint32_t>> created;  // the args block's words at each create message

    void SetUp() override {
        EffectTasksTest::SetUp();
        using V = Values;
        const std::pair<std::uint32_t, float> values[] = {{K::acceleration, V::acceleration}, {K::speed, V::speed},
                                                          {K::spin_speed, V::spin},           {K::bounce_ratio, V::bounce},
                                                          {K::timer, V::timer},               {K::pivot_up, V::pivot_up}};
        for (const auto& [at, v] : values) write_float(at, v);
        stand_ins.add_in_place_of_landed(
            {"piece", DetachedPartData::handler, translated::section_main, 0, {}, {}, {},
             [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                 r.set_v0(1);
                 if ((mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                 const mips::gpr a = r.record(2, A::size);
                 std::vector<std::uint32_t> w;
                 for (std::uint32_t k = 0; k < A::size; k += 4) w.push_back(mips::load_u32(rd, a + k));
                 created.push_back(w);
             }},
            "the tests read the block the piece is created from; the piece's own tests run it");
        stand_ins.bind();
    }
};

TEST_F(SpinnerPieces, TheLaunchTiltsFromStraightDownByTheFirstDrawModulo45) {
    using V = Values;
    for (const std::uint32_t seed : {0x2468ACE1u, 0x13579BDFu, 0x0000FFFFu, 0x8000F00Du}) {
        SCOPED_TRACE(seed);
        write_u32(random_seed, seed);
        call_v0(func_8006E5E4, {args});
        const std::int32_t tilt = static_cast<std::int16_t>(RandomDraws::draw(seed, 1)) % 45;
        const double a = tilt * radians_per_unit;
        const Eigen::Vector3d v(read_float(args + A::velocity), read_float(args + A::velocity + 4),
                                read_float(args + A::velocity + 8));
        EXPECT_NEAR(v.norm(), V::speed, 1e-4) << "within the game sine's error";
        // A turn about the vertical keeps the angle with it.
        EXPECT_NEAR(v.y(), -std::cos(a) * V::speed, 1e-4) << "tilt " << tilt;
        EXPECT_EQ(RandomDraws::draws_between(seed, read_u32(random_seed)), 2);
        EXPECT_EQ(read_float(args + A::acceleration), V::acceleration);
        EXPECT_EQ(read_float(args + A::timer), V::timer);
        EXPECT_EQ(read_float(args + A::bounce_ratio), V::bounce);
        EXPECT_EQ(read_float(args + A::pivot), 0.0f);
        EXPECT_EQ(read_float(args + A::pivot + 4), V::pivot_up);
        EXPECT_EQ(read_float(args + A::pivot + 8), 0.0f);
        EXPECT_EQ(read_float(args + A::spin_speed), V::spin);
    }
}

TEST_F(SpinnerPieces, ThePieceIsCreatedOnePriorityAboveItsOwner) {
    struct Case {
        std::uint32_t owner_priority, piece_priority;
    };
    for (const Case c : {Case{20, 21}, Case{255, 0}}) {
        SCOPED_TRACE(c.owner_priority);
        created.clear();
        const std::uint32_t owner = call_v0(func_800373BC, {DetachedPartData::handler, args, 2, c.owner_priority});
        created.clear();
        const std::uint32_t h = call_v0(func_8006E718, {args, record_of(owner), name});
        ASSERT_NE(h, none);
        EXPECT_EQ(read_u8(record_of(h) + GameTaskRecord::priority), c.piece_priority);
        EXPECT_EQ(read_u16(record_of(h) + GameTaskRecord::flags) & DetachedPartData::task_flags, DetachedPartData::task_flags);
        EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::handler), DetachedPartData::handler);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(read_u16(args + A::owner), owner);
        EXPECT_EQ(read_u32(args + A::part_name), name);
    }
}

TEST(SpinnerFunctions, TheRoutinesAnswerAtTheirAddresses) {
    translated::testing::CodeBinder binder;
    binder.install();
    EXPECT_EQ(vantor::get_function(0x8006E5E4u), &func_8006E5E4);
    EXPECT_EQ(vantor::get_function(0x8006E718u), &func_8006E718);
}

}  // namespace
