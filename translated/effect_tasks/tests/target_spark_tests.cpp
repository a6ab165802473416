// The target spark on the real task system, on a target with an object
// frame and a model box: the heap block's fixed words, draws and sizes at
// creation, the end before any point when the target is already gone, the
// fade up to the cycle's limit and the new cycle beyond it with its new
// size, the picture by the counter, the point kept in the target's frame
// while the target moves and turns, the draw onto the view's draw list,
// the end with the target, and the block the heap cannot give.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effect_tasks/tests/mips/effect_tasks_reference_cases.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "records/math_records.h"

namespace {

using namespace effect_tasks_test;
using K = TargetSparkData;
using D = TargetSparkBlock;
using A = TargetSparkArgs;
using S = MeshSprite;
using Eigen::Vector3d;

constexpr std::uint32_t basis = 0x80594000u, instance = 0x80594100u, model = 0x80594400u, viewer = 0x80594800u;
constexpr std::uint32_t args_at = 0x80595000u;

// The image's words: distinct, the timer of up to 2 over a cycle of 1.
constexpr float first_alpha = 200.0f, size_centre = 64.0f, size_scale = 0.03125f, first_drawn = 0.5f, start = -7.0f,
                timer_divisor = 128.0f, first_counter = 3.0f, full_alpha = 255.0f, counter_rate = 6.0f, cycle = 1.0f,
                cycle_centre = 32.0f, cycle_scale = 0.0625f;
constexpr double first_base = 1.25, cycle_base = 0.75;

// The sparks follow one planted target, which the tests move by rewriting its frame. They steer a
// spark by writing the timer or counter in its block, so a tick starts from a known moment of the
// cycle.
class Sparks : public EffectTasksTest {
protected:
    std::uint32_t target = 0;

    void SetUp() override {
        EffectTasksTest::SetUp();
        translated::testing::plant(rdram, aim_game_data());
        const std::pair<std::uint32_t, float> values[] = {
            {K::first_alpha, first_alpha}, {K::size_centre, size_centre}, {K::size_scale, size_scale},
            {K::first_drawn, first_drawn}, {K::start, start}, {K::timer_divisor, timer_divisor},
            {K::first_counter, first_counter}, {K::alpha, full_alpha}, {K::counter_rate, counter_rate},
            {K::cycle, cycle}, {K::two31, 2147483648.0f}, {K::cycle_centre, cycle_centre},
            {K::cycle_scale, cycle_scale}};
        for (const auto& [at, v] : values) write_float(at, v);
        write_float(translation43_one, 1.0f);
        write_double(K::first_base, first_base);
        write_double(K::cycle_base, cycle_base);
        target = create(20);
        // The task record's two pointers lead to the frame and the instance, and the instance
        // leads to the model with the box. The frame and part 0's matrix are both planted at (0,
        // 0, 100), so the two agree on where the target is.
        write_u32(record_of(target) + GameTaskRecord::object, basis);
        write_u32(record_of(target) + GameTaskRecord::instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u32(AimPointData::current_viewer, viewer);
        set_frame({0, 0, 100}, {0, 0, 1}, {0, 1, 0});
        put_matrix(instance + ModelInstance::part(0) + ModelNode::matrix, Eigen::Matrix3d::Identity(), {0, 0, 100});
        put(model + ModelRecord::box_min, {-1, -2, -3});
        put(model + ModelRecord::box_max, {4, 5, 6});
        put_matrix(viewer + AimPointData::viewer_matrix, Eigen::Matrix3d::Identity(), {0, 0, 0});
    }
    void put(std::uint32_t a, const Vector3d& v) {
        for (int k = 0; k < 3; ++k) write_float(a + 4 * k, static_cast<float>(v[k]));
    }
    Vector3d get(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    void put_matrix(std::uint32_t a, const Eigen::Matrix3d& m, const Vector3d& t) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) write_float(a + mtx43::element(3 * i + j), static_cast<float>(m(i, j)));
        put(a + mtx43::translation(0), t);
    }
    // Only the lengths are corrected here. The caller must pass forward and up at right angles, as
    // (0, 0.6, 0.8) and (0, 0.8, -0.6) are.
    void set_frame(const Vector3d& p, const Vector3d& f, const Vector3d& u) {
        put(basis + EffectBasisRecord::position, p);
        put(basis + EffectBasisRecord::forward, f.normalized());
        put(basis + EffectBasisRecord::up, u.normalized());
    }
    // Creates the task and returns its number, also when the spark ended at once, which is why the
    // tests ask alive() afterwards. The sparks share the args block at args_at, which is rewritten
    // on every call.
    std::uint32_t spark(std::uint32_t on, float base = 2.0f) {
        write_float(args_at + A::point_scale, 0.5f);
        write_float(args_at + A::base_size, base);
        write_u16(args_at + A::target, on);
        return call_v0(func_800373BC, {K::handler, args_at, K::task_flags, K::priority});
    }
    float f(std::uint32_t h, std::uint32_t at) const { return read_float(block(h) + at); }
    // The spread is worked out in single precision and only the sum and the product in double,
    // with one rounding to float at the end. The tests compare with EXPECT_EQ, so this order must
    // stay. With r & 127 = 0 at creation, 0.03125 * (0 - 64) = -2 is made 2, and (1.25 + 2) * 2 =
    // 6.5.
    static float size_of(std::uint32_t r, float centre, float scale, double base, float base_size) {
        const float p = std::fabs(scale * (static_cast<float>(r & 127) - centre));
        return static_cast<float>((base + static_cast<double>(p)) * static_cast<double>(base_size));
    }
};

TEST_F(Sparks, TheCreateMessageFillsTheBlockAndItsDraws) {
    const std::uint32_t seed = 0x2468ACE1u;
    write_u32(random_seed, seed);
    const std::uint32_t h = spark(target);
    ASSERT_TRUE(alive(h));
    const std::uint32_t B = block(h);
    EXPECT_EQ(read_u32(B + D::node + ModelNode::meshes), B + D::mesh);
    EXPECT_EQ(read_u32(B + D::mesh + ModelMesh::flags), K::mesh_flags);
    EXPECT_EQ(read_u32(B + D::mesh + ModelMesh::geometry), B + D::sprite);
    for (const std::uint32_t w : {D::node + ModelNode::parent, D::node + ModelNode::first_child, D::node + ModelNode::meshes + 4,
                                  D::mesh + ModelMesh::next, D::mesh + ModelMesh::previous, D::mesh + ModelMesh::shared,
                                  D::mesh + ModelMesh::lights, D::mesh + ModelMesh::vertex_count, D::mesh_word, D::sprite,
                                  D::sprite + 4}) {
        EXPECT_EQ(read_u32(B + w), 0u) << std::hex << w;
    }
    // The order of the draws is part of what is tested: the first gives the flag bits, the second
    // the size and the third the timer.
    const std::uint32_t r1 = translated::testing::RandomDraws::draw(seed, 1), r2 = translated::testing::RandomDraws::draw(seed, 2),
                        r3 = translated::testing::RandomDraws::draw(seed, 3);
    EXPECT_EQ(read_u16(B + D::sprite + S::flags), K::sprite_flags | (r1 & 0x1C00));
    EXPECT_EQ(read_u32(B + D::sprite + S::colour) >> 8, 0xFFFFFFu);
    EXPECT_EQ(read_u16(B + D::sprite + S::material), read_u16(K::pictures));
    const float z = size_of(r2, size_centre, size_scale, first_base, 2.0f);
    EXPECT_EQ(f(h, D::growth), z);
    EXPECT_EQ(f(h, D::growth_rate), z);
    // The drawn size has first_drawn added to it at creation, while growth and growth_rate hold
    // the bare z.
    EXPECT_EQ(f(h, D::sprite + S::width), first_drawn + z);
    EXPECT_EQ(f(h, D::sprite + S::height), first_drawn + z);
    // u lies between 0 and 0.5: a draw of 0 gives 64 / 128 = 0.5 and one of 64 gives 0. At 0.5 the
    // counter starts at 1.5 and the alpha at 200 - 2 * 100 = 0; at 0 they start at 0 and 200.
    const float u = std::fabs((static_cast<float>(r3 & 127) - size_centre) / timer_divisor);
    EXPECT_EQ(f(h, D::timer), u);
    EXPECT_EQ(f(h, D::counter), first_counter * u);
    EXPECT_EQ(f(h, D::alpha), first_alpha - 2.0f * (u * first_alpha));
    EXPECT_EQ(f(h, D::base_size), 2.0f);
    EXPECT_EQ(f(h, D::point_scale), 0.5f);
    EXPECT_EQ(read_u16(B + D::target), target);
    EXPECT_NE(read_u16(B + D::target_list), no_task);
    EXPECT_GT(translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed)), 3) << "then the first point";
}

TEST_F(Sparks, ATargetGoneAtCreationEndsTheSparkBeforeAnyPointAndItNeverDraws) {
    const std::uint32_t seed = 0x13572468u;
    write_u32(random_seed, seed);
    // With no_task in the args the target is gone from the start. The three creation draws are
    // still made; choosing a point would have taken more of them.
    const std::uint32_t h = spark(no_task);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed)), 3) << "no point was chosen";
    // The list head is emptied first, so a push during draw() would leave a node's address in it.
    write_u32(view, 0);
    draw();
    EXPECT_EQ(read_u32(view), 0u);
}

TEST_F(Sparks, TheTimerAtTheLimitStillFadesAndTheNextTickBeginsANewCycleWithANewSize) {
    const std::uint32_t h = spark(target);
    // 0.5 plus a step of 0.5 is exactly 1, with no rounding, so the tick lands on the limit itself
    // and shows that the limit still belongs to the old cycle.
    write_float(block(h) + D::timer, 0.5f);
    update(0.5f);  // exactly at the limit
    EXPECT_EQ(f(h, D::timer), cycle);
    EXPECT_EQ(f(h, D::counter), counter_rate * cycle);
    // Below 0 the alpha converts as the game's code does: truncated, then its low byte.
    const auto a = static_cast<std::uint32_t>(static_cast<std::int32_t>(full_alpha - 2.0f * (cycle * full_alpha)));
    // The alpha is 255 - 2 * 255 = -255, whose low byte is 0x01. The cast goes through the signed
    // type because converting a negative float straight to an unsigned one is undefined.
    EXPECT_EQ(read_u8(block(h) + D::sprite + S::colour + 3), a & 0xFF);
    EXPECT_EQ(f(h, D::sprite + S::width), 2.0f) << "the base size on a fading tick";
    const std::uint32_t seed = read_u32(random_seed);
    update(0.25f);  // beyond it
    // The timer had reached 1.25. It goes back to 0 and not to the 0.25 left over, and the counter
    // restarts with it.
    EXPECT_EQ(f(h, D::timer), 0.0f);
    EXPECT_EQ(f(h, D::counter), 0.0f);
    EXPECT_EQ(f(h, D::alpha), full_alpha);
    // The new point draws first, then the size: the last draw is the size's.
    const int n = translated::testing::RandomDraws::draws_between(seed, read_u32(random_seed));
    // The draws are counted from the seed instead of being fixed here. There must be more than
    // one, because the point takes at least one before the size.
    ASSERT_GT(n, 1);
    // A new cycle has its own centre, scale and base: a draw of 0 gives 0.0625 * 32 = 2 and then
    // (0.75 + 2) * 2 = 5.5.
    const float z = size_of(translated::testing::RandomDraws::draw(seed, static_cast<std::uint32_t>(n)), cycle_centre, cycle_scale,
                            cycle_base, 2.0f);
    EXPECT_EQ(f(h, D::sprite + S::width), z);
    EXPECT_EQ(f(h, D::sprite + S::height), z);
    EXPECT_EQ(f(h, D::growth), z);
    update(0.25f);
    EXPECT_EQ(f(h, D::sprite + S::width), 2.0f) << "and the base size again";
}

TEST_F(Sparks, ThePictureCyclesTheEightEntriesAsTheCounterGrows) {
    const std::uint32_t h = spark(target);
    for (const float c : {0.0f, 0.5f, 0.999f, 1.0f, 3.7f, 7.99f, 8.0f, 13.2f, 100.5f}) {
        // No tick comes between this write and the draw, so the draw alone picks the picture. It
        // cuts the fraction and takes the remainder by 8: 7.99 gives entry 7, 8 gives entry 0,
        // 13.2 gives entry 5 and 100.5 gives entry 4.
        write_float(block(h) + D::counter, c);
        draw();
        EXPECT_EQ(read_u16(block(h) + D::sprite + S::material), 0x400u + (static_cast<std::uint32_t>(c) % 8)) << c;
    }
}

TEST_F(Sparks, TheSparkMovesAndTurnsWithItsTarget) {
    const std::uint32_t h = spark(target);
    // The spark's offset from the target, as its parts along forward and up and its full length.
    // These stay the same when the frame carries the spark along rigidly, so they can be compared
    // across moves and turns.
    const auto relative = [&] {
        const Vector3d p = get(basis + EffectBasisRecord::position), fw = get(basis + EffectBasisRecord::forward),
                       up = get(basis + EffectBasisRecord::up), s = get(block(h) + D::position) - p;
        return Vector3d(s.dot(fw), s.dot(up), s.norm());
    };
    // From 0 the three steps of 0.125 reach only 0.375, short of the cycle's 1, so no new point is
    // chosen while the offsets are compared.
    write_float(block(h) + D::timer, 0.0f);
    update(0.125f);
    const Vector3d at = get(block(h) + D::point);
    const Vector3d first = relative();
    EXPECT_GT(first.z(), 0.0) << "the point is off the target's origin";
    set_frame({30, -5, 80}, Vector3d(1, 0, 1), Vector3d(0, 1, 0));
    update(0.125f);
    EXPECT_EQ(get(block(h) + D::point), at) << "the same point within a cycle";
    EXPECT_LT((relative() - first).norm(), 1e-4);
    set_frame({-10, 20, 60}, Vector3d(0, 0.6, 0.8), Vector3d(0, 0.8, -0.6));
    update(0.125f);
    EXPECT_LT((relative() - first).norm(), 1e-4);
}

// A target whose task publishes no object frame (a mod's bare task): the
// spark keeps its last position and lives on, and follows again once the
// frame is back.
TEST_F(Sparks, ATargetWithoutAnObjectFrameLeavesTheSparkWhereItWas) {
    const std::uint32_t h = spark(target);
    write_float(block(h) + D::timer, 0.0f);
    update(0.125f);
    const Vector3d placed = get(block(h) + D::position), point = get(block(h) + D::point);
    // The pointer is cleared and the frame moved before the same tick. A spark that still read the
    // frame would move, so standing still cannot come from a target at rest.
    write_u32(record_of(target) + GameTaskRecord::object, 0);
    set_frame({30, -5, 80}, Vector3d(1, 0, 1), Vector3d(0, 1, 0));
    testing::internal::CaptureStdout();
    update(0.125f);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(alive(h));
    EXPECT_EQ(get(block(h) + D::position), placed);
    EXPECT_EQ(get(block(h) + D::point), point);
    EXPECT_NE(said.find("[aesk] func_80069844: target " + std::to_string(target) + " has no object frame"), std::string::npos)
        << said;
    write_u32(record_of(target) + GameTaskRecord::object, basis);
    update(0.125f);
    const Vector3d moved = get(block(h) + D::position) - get(basis + EffectBasisRecord::position);
    // The frame has turned since, so the offset itself differs. Only its length can be compared,
    // measured for the earlier tick from the old target position (0, 0, 100).
    EXPECT_LT(std::fabs(moved.norm() - (placed - Vector3d(0, 0, 100)).norm()), 1e-4) << "back on the target, as far off it";
}

TEST_F(Sparks, TheDrawPlacesTheNodeAtThePositionAndPushesItOntoTheViewsList) {
    const std::uint32_t a = spark(target), b = spark(target);
    update(0.125f);
    write_u32(view, 0);
    draw();
    // The list head is the view record's first word; the later push is first.
    const std::uint32_t first = read_u32(view);
    ASSERT_NE(first, 0u);
    const std::uint32_t second = read_u32(first + ModelNode::next);
    const std::vector<std::uint32_t> nodes = {block(a) + D::node, block(b) + D::node};
    // Either order of the two pushes passes. The temporary vector lives until the end of the full
    // expression, long enough for the call that reads it.
    EXPECT_TRUE(std::is_permutation(nodes.begin(), nodes.end(), std::vector<std::uint32_t>({first, second}).begin()));
    EXPECT_EQ(read_u32(second + ModelNode::next), 0u);
    EXPECT_EQ(read_u32(first + ModelNode::previous), 0u);
    EXPECT_EQ(read_u32(second + ModelNode::previous), first);
    const std::uint32_t M = block(a) + D::matrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(read_float(M + mtx43::element(3 * i + j)), i == j ? 1.0f : 0.0f);
        EXPECT_EQ(read_float(M + mtx43::translation(i)), f(a, D::position + 4 * i));
    }
}

TEST_F(Sparks, TheSparkEndsWithItsTarget) {
    // A target that ended before the spark's first update.
    const std::uint32_t early = spark(target);
    EXPECT_TRUE(alive(early));
    const std::uint32_t h = spark(target);
    update(0.125f);
    EXPECT_TRUE(alive(h));
    // The spark has already lived through a tick with its target there, so its end on the next one
    // comes from the target's.
    end(target);
    update(0.125f);
    EXPECT_FALSE(alive(h));
}

TEST_F(Sparks, WithoutItsBlockTheSparkEndsBeforeWritingAnything) {
    // Take the heap until it can give no more.
    for (const std::uint32_t size : {0x4000u, 0x400u, 0x40u, 0x10u}) {
        // Each size is taken until the heap refuses it. Going down to 0x10 also uses up gaps too
        // small for the larger requests.
        while (call_v0(func_800020C0, {size, 0}) != 0) {
        }
    }
    const std::uint32_t seed = read_u32(random_seed);
    const std::uint32_t h = spark(target);
    EXPECT_FALSE(alive(h));
    EXPECT_EQ(read_u32(random_seed), seed) << "ended before its first draw";
}

class SparkReference : public aesk_testing::MipsReferenceTest<Sparks> {
protected:
    SparkReference() : MipsReferenceTest(QEMU_MIPS, EFFECT_TASKS_REFERENCE_ELF, "the effect tasks'") {}
};

// The creation's size draw on each case's words, from a seed whose second
// draw has the case's byte.
TEST_F(SparkReference, TheSizeDrawIsGccsMixedSingleAndDoubleComputation) {
    for (int i = 0; i < SPARK_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const unsigned int* c = spark_cases[i];
        write_u32(K::size_scale, c[1]);
        write_u32(K::size_centre, c[2]);
        // The double is written as two words, the one at the lower address from c[3], so the case
        // fixes all 64 bits.
        write_u32(K::first_base, c[3]);
        write_u32(K::first_base + 4, c[4]);
        // The search walks the odd seeds upwards from 1. It can end only for a case value of 0 to
        // 127, because the draw is masked with 0x7F.
        std::uint32_t seed = 1;
        while ((translated::testing::RandomDraws::draw(seed, 2) & 0x7F) != c[0]) seed += 2;
        write_u32(random_seed, seed);
        const std::uint32_t h = spark(target, std::bit_cast<float>(c[5]));
        EXPECT_EQ(read_u32(block(h) + D::growth), ref("spark" + std::to_string(i)));
        end(h);
    }
}

}  // namespace
