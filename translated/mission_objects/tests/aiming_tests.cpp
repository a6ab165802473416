// The aiming layer over the real math, task, ground and segment routines:
// the lead point, the steering turn and the turns and cone tests toward a
// point against GLM, the random spread's draws, the sort against std::sort,
// the ray query and line of fire over spheres planted as model instances
// (and a planted plain as terrain), and the sensor ranking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/collision_models.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "ground/ground.h"
#include "records/ground.h"
#include "records/math_constants.h"

namespace {

using namespace mission_objects_testing;
using translated::testing::CameraWorld;
using L = TargetLink;
using Q = RayQuery;
using S = SensorQuery;
using W = WeaponRecord;

// The addresses from here to groups_at are spaced so that one test can use several of them
// together. The frame ends at 0x2030, before the point, and the two outputs are 16 bytes apart,
// enough for a 12-byte vector.
constexpr std::uint32_t frame_at = MissionTest::scratch_start + 0x2000;   // a 48-byte frame
constexpr std::uint32_t point_at = MissionTest::scratch_start + 0x2040;
constexpr std::uint32_t out_at = MissionTest::scratch_start + 0x2060;
constexpr std::uint32_t out2_at = MissionTest::scratch_start + 0x2070;
constexpr std::uint32_t query_at = MissionTest::scratch_start + 0x2100;
// The longest sort, 33 floats, takes 0x84 bytes and ends well before handles_at.
constexpr std::uint32_t keys_at = MissionTest::scratch_start + 0x2200;
// 33 handles and the guard after them take 0x44 bytes of the 0x80 up to groups_at.
constexpr std::uint32_t handles_at = MissionTest::scratch_start + 0x2300;
constexpr std::uint32_t groups_at = MissionTest::scratch_start + 0x2380;
constexpr std::uint32_t instances_at = MissionTest::scratch_start + 0x10000;  // 0x200 apart


glm::vec3 vec(Point p) { return {p.x, p.y, p.z}; }

// Base of the suites here. It adds the collision constants to FightTest, and short helpers that
// place a frame, call a routine and read back its vectors.
class Aiming : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked before anything more is planted.
        if (HasFatalFailure()) return;
        translated::testing::plant_collision_game_data(rdram);
    }
    // The cameras' planted plain at height 1000 (y grows down into it) with
    // the ground queries' constants, under the overlay's own constants.
    void plant_ground() {
        // The order matters, because later data lies over earlier data. The overlay's constants go
        // in after the camera's, and the collision data is planted again last because the copy
        // from SetUp went in before both.
        translated::testing::plant_camera_game_data(rdram);
        world_.plant_terrain(rdram);
        plant_constants();
        translated::testing::plant_collision_game_data(rdram);
    }
    // The hit distance the landed terrain test gives for a segment.
    float terrain_distance(Point from, Point along) {
        // Point, vector and hit record sit 0x10 apart, away from the addresses the tests use, so a
        // test can call this between its own steps without losing its inputs.
        const std::uint32_t p = scratch_start + 0x2E00, v = p + 0x10, hit = p + 0x20;
        put(p, from);
        put(v, along);
        // The stack pointer is lowered for this call and put back after it, so what the callee
        // stores just above it does not land on stack arguments a test has set.
        ctx.r[mips::sp] -= 0x20;
        set_args({p, v, CameraGlobals::terrain_query, hit});
        call(func_8005D7A0);
        ctx.r[mips::sp] += 0x20;
        // This expectation is not fatal. If the terrain is missed, the test goes on and the
        // distance below is not a real one.
        EXPECT_EQ(v0(), 1u) << "the terrain is met";
        return read_float(hit + GroundHit::distance);
    }
    Point get(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    // Writes only these four fields. The rest of the body keeps what it held, which is why tests
    // for an untouched frame compare its whole bytes before and after.
    void frame(Point p, Point forward, Point up = {0, 1, 0}, Point velocity = {0, 0, 0}) {
        put(frame_at + ObjectBody::position, p);
        put(frame_at + ObjectBody::forward, forward);
        put(frame_at + ObjectBody::up, up);
        put(frame_at + ObjectBody::velocity, velocity);
    }
    // Fills the argument registers and returns v0. Arguments beyond the fourth go in through
    // set_stack_arg before this call, and float results are read with f0() after it.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    // Spheres of the world as the model instances of pool tasks.
    std::uint32_t solid(std::uint32_t g, Point at, float radius, std::uint32_t side = 3) {
        // The instance address follows from the number of spheres so far, so it must be worked out
        // before push_back: the first sphere gets instances_at and the second 0x200 more. The
        // instances are then planted again for the whole world.
        const std::uint32_t t = candidate(g, at, side);
        const std::uint32_t instance = instances_at + 0x200 * static_cast<std::uint32_t>(world_.spheres.size());
        world_.spheres.push_back({instance, at.x, at.y, at.z, radius});
        write_u32(record_of(t) + GameTaskRecord::instance, instance);
        world_.plant_instances(rdram);
        return t;
    }
    CameraWorld world_;
};

// EXPECT_NEAR accepts a difference equal to the tolerance, so a tolerance of 0 asks for equal
// values.
void expect_near(Point got, glm::vec3 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// ---- lead point and turns ----

TEST_F(Aiming, TheLeadPointLeadsByTheFlightTime) {
    frame({30, 40, 0}, {1, 0, 0}, {0, 1, 0}, {2, -1, 0.5f});
    put(point_at, {0, 0, 0});
    for (float speed : {10.0f, 0.0f, -5.0f}) {
        run(ovl0_func_800E45B0, {point_at, frame_at, fbits(speed), out_at});
        // The point lies 50 units away, so speed 10 gives 5 time units and a lead point of (40,
        // 35, 2.5). Speeds of 0 and below give no lead, and the result is the position itself.
        const float t = speed > 0 ? glm::length(glm::vec3(30, 40, 0)) / speed : 0.0f;
        expect_near(get(out_at), glm::vec3(30, 40, 0) + glm::vec3(2, -1, 0.5f) * t, 1e-4f, "speed " + std::to_string(speed));
    }
}

struct TurnCase {
    Point forward, point;
};

// Each case runs both turn routines on the same frame and point, with the frame at (1, 2, 3) so
// that a routine using the point without subtracting the position would fail.
class Turns : public Aiming, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, GiveTheAngleAndUnitAxisGlmDoes) {
    const TurnCase& k = GetParam();
    frame({1, 2, 3}, k.forward);
    put(point_at, k.point);
    const glm::vec3 f = vec(k.forward), d = vec(k.point) - glm::vec3(1, 2, 3);
    // The factor turns radians into degrees, the unit the routine returns in f0. Both vectors are
    // normalised first because one of the cases has a forward axis of length 2.
    const float angle = std::acos(glm::dot(glm::normalize(f), glm::normalize(d))) * 57.29578f;
    const glm::vec3 axis = glm::normalize(glm::cross(f, d));
    run(ovl0_func_800E402C, {frame_at, point_at, out_at});
    // The game's arcsine series, planted as a mission holds it, is good to a
    // tenth of a degree near its reflection at 45.
    EXPECT_NEAR(f0(), angle, 0.1f);
    expect_near(get(out_at), axis, 1e-5f, "axis");
    // Set to a value no distance can have, so that the check below fails if nothing is written.
    write_float(out2_at, -1.0f);
    run(ovl0_func_800E4134, {frame_at, point_at, out_at, out2_at});
    // The second routine returns twice the angle, so the tolerance is doubled with it. A right
    // angle comes back as about 180.
    EXPECT_NEAR(f0(), 2 * angle, 0.2f);
    EXPECT_NEAR(read_float(out2_at), glm::length(d), 1e-4f);
}

// The first case turns by 90 degrees. The second turns by 45, where the arcsine series is weakest,
// with a forward axis that is not a unit vector. The third turns by more than 90, and the last
// turns by 90 from another axis.
INSTANTIATE_TEST_SUITE_P(Points, Turns,
                         ::testing::Values(TurnCase{{0, 0, 1}, {11, 2, 3}}, TurnCase{{0, 0, 2}, {1, 12, 13}},
                                           TurnCase{{0.6f, 0, 0.8f}, {-4, 7, 2}}, TurnCase{{1, 0, 0}, {1, 2, 40}}));

// With forward and direction parallel the cross product is zero and has no direction. The output
// starts as (9, 9, 9), so the test shows that the zero vector is really written and not divided by
// its length.
TEST_F(Aiming, ATurnTowardAPointOnTheAxisLeavesTheAxisUnnormalised) {
    frame({0, 0, 0}, {0, 0, 1});
    put(point_at, {0, 0, 5});
    put(out_at, {9, 9, 9});
    run(ovl0_func_800E402C, {frame_at, point_at, out_at});
    EXPECT_NEAR(f0(), 0.0f, 0.05f);
    expect_near(get(out_at), {0, 0, 0}, 0, "a zero cross product stays zero");
}

// near_or_cone is the answer expected of ovl0_func_800E3CF4, which has a near limit, and cone that
// of the two routines without one.
struct PointConeCase {
    const char* what;
    Point point;
    float range, cosine;
    std::uint32_t near_or_cone, cone;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const PointConeCase& k, std::ostream* os) { *os << k.what; }

class PointCones : public Aiming, public ::testing::WithParamInterface<PointConeCase> {};

// Near limit 4 (squared), so 2 units.
TEST_P(PointCones, TestRangeNearLimitAndCosine) {
    const PointConeCase& k = GetParam();
    frame({0, 0, 0}, {0, 0, 1});
    put(point_at, k.point);
    EXPECT_EQ(run(ovl0_func_800E3CF4, {frame_at, fbits(k.range), fbits(k.cosine), point_at}), k.near_or_cone) << k.what;
    // The value -1 shows whether a distance was written, since a real one cannot be negative.
    write_float(out_at, -1.0f);
    set_stack_arg(0, out_at);
    EXPECT_EQ(run(ovl0_func_800E3DFC, {frame_at, fbits(k.range), fbits(k.cosine), point_at}), k.cone) << k.what;
    const glm::vec3 d = vec(k.point);
    if (k.cone) EXPECT_NEAR(read_float(out_at), glm::length(d), 1e-5f);
    else EXPECT_EQ(read_float(out_at), -1.0f) << "no distance written outside";
    // This routine gives the turn axis through its second stack argument. The first is filled with
    // a number that is not an output address of this test.
    put(out2_at, {7, 7, 7});
    set_stack_arg(0, 0xDEAD);
    set_stack_arg(1, out2_at);
    EXPECT_EQ(run(ovl0_func_800E3EE4, {frame_at, fbits(k.range), fbits(k.cosine), point_at}), k.cone) << k.what;
    // A point straight ahead or at the frame's own position gives a zero cross product. GLM would
    // divide by zero when normalising it, so the axis is compared only for the other points.
    if (k.cone && glm::length(glm::cross(glm::vec3(0, 0, 1), d)) > 0) {
        expect_near(get(out2_at), glm::normalize(glm::cross(glm::vec3(0, 0, 1), d)), 1e-5f, k.what);
    }
}

// The limits count as inside: 20 passes a range of 20, and (0, 3, 4) has a cosine of exactly 4 /
// 5. The point (1, 0, 0.5) has a squared distance of 1.25, below 4, and passes by nearness with a
// cosine of only about 0.45. At the frame's position the cosine is 0 / 0, and the NaN passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointCones,
    ::testing::Values(PointConeCase{"ahead", {0, 3, 10}, 20, 0.9f, 1, 1}, PointConeCase{"past the range", {0, 0, 20.01f}, 20, 0.9f, 0, 0},
                      PointConeCase{"at the range", {0, 0, 20}, 20, 0.9f, 1, 1},
                      PointConeCase{"at the cosine", {0, 3, 4}, 20, 0.8f, 1, 1},
                      PointConeCase{"near and in front, outside the cone", {1, 0, 0.5f}, 20, 0.99f, 1, 0},
                      PointConeCase{"near and behind", {1, 0, -0.5f}, 20, 0.99f, 0, 0},
                      PointConeCase{"at the frame's position", {0, 0, 0}, 20, 0.99f, 1, 1}));

// ---- steering ----

class Steering : public Aiming {
protected:
    // Builds a link by hand, without a selection: a pool task gets a body and a velocity, then a
    // slot on the owner's target list through func_80035A54. The slot, the handle and the linked
    // byte are set together, as a real link has them.
    std::uint32_t link_target(Point at, Point velocity = {0, 0, 0}) {
        const std::uint32_t t = pool_.at(used_++);
        give_body(t, at, {1, 0, 0});
        put(body_of(t) + ObjectBody::velocity, velocity);
        write_u16(link_ + L::link_slot, static_cast<std::uint16_t>(call_v0(func_80035A54, {read_u16(link_ + L::target_list), record_of(t)})));
        write_u16(link_ + L::target_handle, static_cast<std::uint16_t>(t));
        write_u8(link_ + L::linked, 1);
        return t;
    }
};

TEST_F(Steering, ALargeTurnIsClampedAndRotatesForwardAndUp) {
    link_target({10, 0, 0});
    frame({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // A speed of 0 gives no lead, so the turn goes toward the target's position. The last argument
    // is the largest turn in degrees.
    run(ovl0_func_800E2A60, {block_, frame_at, fbits(0.0f), fbits(30.0f)});
    // 90 degrees toward +x about +y, clamped to 30.
    const glm::quat q = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    // Forward should be about (0.5, 0, 0.87). Up is the axis of this turn and so has to stay as it
    // was.
    expect_near(get(frame_at + ObjectBody::forward), q * glm::vec3(0, 0, 1), 1e-4f, "forward");
    expect_near(get(frame_at + ObjectBody::up), glm::vec3(0, 1, 0), 1e-4f, "up");
}

TEST_F(Steering, ATurnBelowTheLeastLeavesTheFrame) {
    link_target({0.05f, 0, 10});  // about 0.29 degrees, below 0.5
    frame({0, 0, 0}, {0, 0, 1});
    // The whole body is compared byte by byte, so even a tiny rotation or a renormalised axis
    // would fail the test.
    const auto before = read_bytes(frame_at, ObjectBody::size);
    run(ovl0_func_800E2A60, {block_, frame_at, fbits(0.0f), fbits(30.0f)});
    EXPECT_EQ(read_bytes(frame_at, ObjectBody::size), before);
}

TEST_F(Steering, ItTurnsTowardTheLeadPoint) {
    link_target({0, 0, 20}, {10, 0, 0});
    frame({0, 0, 0}, {0, 0, 1});
    // The turn needed is about 26.6 degrees, below the limit of 90, so forward must reach the lead
    // direction fully and is not clamped.
    run(ovl0_func_800E2A60, {block_, frame_at, fbits(20.0f), fbits(90.0f)});
    // Lead: t = 20 / 20 = 1, so the point (10, 0, 20).
    expect_near(get(frame_at + ObjectBody::forward), glm::normalize(glm::vec3(10, 0, 20)), 1e-4f, "forward");
}

TEST_F(Steering, WithoutALinkTheFrameIsLeftUnturned) {
    // Here the target list exists but is empty. The second half of the test takes the list itself
    // away, and both have to leave the frame alone.
    frame({0, 0, 0}, {0, 0, 1});
    const auto before = read_bytes(frame_at, ObjectBody::size);
    run(ovl0_func_800E2A60, {block_, frame_at, fbits(0.0f), fbits(30.0f)});
    EXPECT_EQ(read_bytes(frame_at, ObjectBody::size), before);
    write_u16(link_ + L::target_list, static_cast<std::uint16_t>(none));
    run(ovl0_func_800E2A60, {block_, frame_at, fbits(0.0f), fbits(30.0f)});
    EXPECT_EQ(read_bytes(frame_at, ObjectBody::size), before) << "nor with no list slot";
}

// ---- random spread ----

TEST_F(Aiming, AZeroSpreadDrawsNothingAndLeavesAll) {
    write_u8(block_ + B::weapon(0) + W::spread, 0);
    frame({0, 0, 0}, {0, 0, 1});
    // The angle and the seed get known values, so the test can tell that neither was written and
    // that no random number was used.
    write_float(AimingData::spread_side_angle, 1.5f);
    write_u32(random_seed, 77);
    const auto before = read_bytes(frame_at, ObjectBody::size);
    run(ovl0_func_800E48B4, {block_, frame_at, 0});
    EXPECT_EQ(read_bytes(frame_at, ObjectBody::size), before);
    EXPECT_EQ(read_float(AimingData::spread_side_angle), 1.5f);
    EXPECT_EQ(read_u32(random_seed), 77u);
}

TEST_F(Aiming, TheSpreadDrawsTwoAnglesAndTurnsTheFrameByThem) {
    // The spread is a signed byte, and a negative one mirrors the angles.
    write_u8(block_ + B::weapon(0) + W::spread, static_cast<std::uint8_t>(-20));
    frame({0, 0, 0}, {0, 0, 1});
    constexpr std::uint32_t seed = 0x600D5EEDu;
    write_u32(random_seed, seed);
    // The last argument asks for reuse of the stored angles when its low byte is not zero. 0x100
    // has a low byte of 0, so new angles are drawn.
    run(ovl0_func_800E48B4, {block_, frame_at, 0x100});  // only the low byte counts
    const std::vector<std::uint32_t> r = model_draws(seed, 2);
    // w is -10 here. The low 7 bits of a draw, less 64, run from -64 to 63, so an angle runs from
    // 10 down to about -9.8 degrees. The divisions are written so that the floats match exactly,
    // which EXPECT_EQ needs.
    const float w = 0.5f * -20.0f;
    const float side = (static_cast<float>(r[0] & 0x7F) - 64.0f) / (64.0f / w);
    const float up = (static_cast<float>(r[1] & 0x7F) - 64.0f) / (64.0f / w);
    EXPECT_EQ(read_float(AimingData::spread_side_angle), side);
    EXPECT_EQ(read_float(AimingData::spread_up_angle), up);
    // The side axis is up x forward: +x here.
    const glm::quat q = glm::angleAxis(glm::radians(up), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(side), glm::vec3(1, 0, 0));
    // In the quaternion product the right factor acts first, so the side turn comes before the
    // turn about up. Swapping them would give another direction.
    const Point turned = get(frame_at + ObjectBody::forward);
    expect_near(turned, q * glm::vec3(0, 0, 1), 1e-4f, "forward");
    // Reused: the same turn again from the new frame, no draws.
    const std::uint32_t seed_after = read_u32(random_seed);
    run(ovl0_func_800E48B4, {block_, frame_at, 1});
    // An unchanged seed shows that the second call used the stored angles and drew nothing.
    EXPECT_EQ(read_u32(random_seed), seed_after);
    EXPECT_EQ(read_float(AimingData::spread_side_angle), side);
}

// ---- the sort ----

class Sort : public Aiming, public ::testing::WithParamInterface<int> {};

TEST_P(Sort, OrdersKeysWithTheirHandlesAsStdSort) {
    const int n = GetParam();
    // A fixed seed for each length repeats the same sequence of random numbers on each run.
    std::mt19937 gen(1234u + static_cast<unsigned>(n));
    std::vector<float> keys(static_cast<std::size_t>(n));
    // The keys are distinct, from -10.5 in steps of 1.5, so the order of the handles is fully
    // determined and the result does not depend on how equal keys are treated.
    std::iota(keys.begin(), keys.end(), -7.0f);
    for (float& k : keys) k *= 1.5f;
    std::shuffle(keys.begin(), keys.end(), gen);
    std::vector<std::pair<float, std::uint32_t>> want;
    for (int i = 0; i < n; ++i) {
        write_float(keys_at + 4 * i, keys[i]);
        write_u16(handles_at + 2 * i, static_cast<std::uint16_t>(0x100 + i));
        want.push_back({keys[i], 0x100u + i});
    }
    // A guard after the last handle, to catch a write past the end.
    write_u16(handles_at + 2 * n, 0xBEEF);
    std::sort(want.begin(), want.end());
    // The last argument is the index of the last element, not a count. For a length of 0 it wraps
    // to 0xFFFFFFFF, which is -1 as a signed number, and the routine has to leave memory alone.
    run(ovl0_func_800E2C68, {keys_at, handles_at, 0, static_cast<std::uint32_t>(n - 1)});
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(read_float(keys_at + 4 * i), want[i].first) << i;
        EXPECT_EQ(read_u16(handles_at + 2 * i), want[i].second) << i;
    }
    EXPECT_EQ(read_u16(handles_at + 2 * n), 0xBEEFu) << "nothing past the last index";
}

// Lengths 0 and 1 leave nothing to swap, and 2 and 3 are the smallest real sorts.
INSTANTIATE_TEST_SUITE_P(Lengths, Sort, ::testing::Values(0, 1, 2, 3, 33));

// ---- ray query and line of fire ----

class Rays : public Aiming {
protected:
    std::uint32_t query(float length, std::uint32_t group) {
        // ray_length is input and output: terrain can shorten it. It is therefore written before
        // each call and not left from the last one.
        write_float(query_at + Q::ray_length, length);
        return run(ovl0_func_800E2DE0, {frame_at, heads_[group], query_at});
    }
    std::vector<std::uint32_t> hits() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < read_u16(query_at + Q::hit_count); ++i) out.push_back(read_u16(query_at + Q::hit_handles + 2 * i));
        return out;
    }
};

TEST_F(Rays, HitsComeNearestFirstAndAMemberWithoutAModelIsSkipped) {
    frame({0, 0, 0}, {0, 0, 1});
    // The far sphere is added before the near one, so the list order differs from the order by
    // distance and the test would notice a missing sort.
    const std::uint32_t far = solid(14, {0, 0, 60}, 2);
    const std::uint32_t near = solid(14, {0, 0, 20}, 2);
    candidate(14, {0, 0, 10});  // no model instance
    solid(14, {30, 0, 40}, 2);  // off the ray
    // Half a unit off the axis with a radius of 2 still meets the ray, while the sphere at x = 30
    // does not.
    const std::uint32_t mid = solid(14, {0.5f, 0, 40}, 2);
    EXPECT_EQ(query(100, 14), 3u);
    EXPECT_EQ(hits(), (std::vector<std::uint32_t>{near, mid, far}));
    EXPECT_EQ(read_u16(query_at + Q::list_done), 1u);
    EXPECT_EQ(read_float(query_at + Q::ray_length), 100.0f) << "no terrain";
    expect_near(get(query_at + Q::ray_vector), {0, 0, 100}, 0, "the ray");
    EXPECT_LT(read_float(query_at + Q::hit_distances), read_float(query_at + Q::hit_distances + 4));
}

TEST_F(Rays, AtMostEightHitsAndAFullListIsNotDone) {
    frame({0, 0, 0}, {0, 0, 1});
    for (int i = 0; i < 8; ++i) solid(14, {0, 0, 10.0f + 5 * i}, 1);
    EXPECT_EQ(query(100, 14), 8u);
    // The list has ended here too, but a full result reports it as not done. A caller can take 1
    // to mean that nothing was left out, but not 0 to mean that something was.
    EXPECT_EQ(read_u16(query_at + Q::list_done), 0u) << "exactly eight hits";
    solid(14, {0, 0, 90}, 1);
    EXPECT_EQ(query(100, 14), 8u);
    EXPECT_EQ(read_u16(query_at + Q::list_done), 0u);
}

TEST_F(Rays, TheTerrainShortensTheRay) {
    plant_ground();
    // Down into the plain (y grows into it) at a slant: it is met after
    // 100 / 0.6 units.
    frame({0, 900, 0}, {0, 0.6f, 0.8f});
    // Placed on the line of the uncut ray, which reaches y = 1060 at z = 213.3. It would be met if
    // the ray were not cut at the plain.
    const std::uint32_t beyond = solid(14, {0, 1060, 213.3f}, 5);
    EXPECT_EQ(query(400, 14), 0u) << "the object below the ground is not met";
    EXPECT_NEAR(read_float(query_at + Q::ray_length), 100.0f / 0.6f, 0.05f);
    // 400 units along (0, 0.6, 0.8) is (0, 240, 320). Both sides come from the same terrain
    // routine, so they are compared exactly.
    EXPECT_EQ(read_float(query_at + Q::ray_length), terrain_distance({0, 900, 0}, {0, 240, 320}))
        << "the length the terrain test gives";
    const Point v = get(query_at + Q::ray_vector);
    EXPECT_NEAR(v.y, 100.0f, 0.05f);
    EXPECT_NEAR(v.z, 133.33f, 0.1f);
    (void)beyond;
}

// One combination of sides, with the answer ovl0_func_800E3340 should give for it.
struct VerdictCase {
    std::int16_t shooter_side;
    std::uint8_t target_on_side0;
    std::uint32_t hit_side;
    std::uint32_t verdict;
};

void PrintTo(const VerdictCase& k, std::ostream* os) {
    *os << "shooter " << k.shooter_side << ", side-0 target " << int(k.target_on_side0) << ", hit side " << k.hit_side;
}

class Verdicts : public Rays, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdicts, FollowTheSidesOfTheNearestHit) {
    const VerdictCase& k = GetParam();
    set_own_side(k.shooter_side);
    write_u8(link_ + L::target_on_side0, k.target_on_side0);
    // fire_range is stored in tenths of a unit, so 1000 gives the ray of 100 that clear_distance
    // shows below.
    write_u16(block_ + B::weapon(0) + W::fire_range, 1000);  // 100 units
    frame({0, 0, 0}, {0, 0, 1});
    solid(14, {0, 0, 30}, 2, k.hit_side);
    // For a shooter that is not on side 1, this sphere would turn the verdict around if it were
    // used, because one of the two is on side 1 and the other is not.
    solid(14, {0, 0, 60}, 2, k.hit_side == 1 ? 0 : 1);  // farther, never decides
    write_float(out_at, -1.0f);
    EXPECT_EQ(run(ovl0_func_800E3340, {block_, frame_at, 0, out_at}), k.verdict);
    // The value was -1 before the call, so 0 here has been written by the routine and means that
    // no terrain was met.
    EXPECT_EQ(read_float(out_at), 0.0f) << "not cut by the terrain";
    EXPECT_EQ(read_u8(block_ + B::weapon(0) + W::fire_blocked), 0u);
    EXPECT_EQ(read_float(block_ + B::weapon(0) + W::clear_distance), 100.0f);
}

std::vector<VerdictCase> verdict_cases() {
    std::vector<VerdictCase> out;
    for (std::int16_t shooter : {0, 1, 2, 3})
        for (std::uint8_t side0 : {0, 1})
            for (std::uint32_t hit : {0u, 1u, 2u, 3u}) {
                // A shooter that is not on side 1 is clear only when the hit is on side 1. A
                // side-1 shooter with a side-0 target needs a hit on side 0, and otherwise accepts
                // a hit on any side but 1. A side-1 shooter meeting side 2 thus gets 1 without a
                // side-0 target and 0 with one.
                const std::uint32_t v = shooter != 1 ? hit == 1 : side0 != 0 ? hit == 0 : hit != 1;
                out.push_back({shooter, side0, hit, v});
            }
    return out;
}

// Four shooter sides, two target flags and four hit sides make 32 cases.
INSTANTIATE_TEST_SUITE_P(Sides, Verdicts, ::testing::ValuesIn(verdict_cases()));

TEST_F(Rays, OnlyTheShootersOwnModelCountsAsClear) {
    set_own_side(3);
    write_u16(block_ + B::weapon(1) + W::fire_range, 500);
    frame({0, 0, 0}, {0, 0, 1});
    // The owner's own model on the ray.
    const std::uint32_t instance = instances_at + 0x1F000;
    // This address is far beyond those solid() gives out from the sphere count, so the owner's
    // model and the later sphere do not share one.
    world_.spheres.push_back({instance, 0, 0, 5, 2});
    world_.plant_instances(rdram);
    write_u32(record_of(owner_) + GameTaskRecord::instance, instance);
    join(14, owner_);
    // With only the shooter's own model on the ray the line counts as clear. The output pointer is
    // 0 here, so the routine must do without it.
    EXPECT_EQ(run(ovl0_func_800E3340, {block_, frame_at, 1, 0}), 1u);
    solid(14, {0, 0, 30}, 2, 0);
    EXPECT_EQ(run(ovl0_func_800E3340, {block_, frame_at, 1, 0}), 0u) << "the next hit decides";
    // Takes the model away from the owner again, so that its record ends the test as it was
    // before.
    write_u32(record_of(owner_) + GameTaskRecord::instance, 0);
}

TEST_F(Rays, ATerrainCutReturnsOneWithTheDistanceAndTheBlockedByte) {
    plant_ground();
    // The third argument can be a weapon index, as in the tests above, or the address of a weapon
    // record, as here. The results are then written to that record.
    const std::uint32_t w = scratch_start + 0x2600;  // a weapon sub-record of the handler's own
    write_u16(w + W::fire_range, 4000);             // 400 units
    frame({0, 900, 0}, {0, 0.6f, 0.8f});
    write_float(out_at, -1.0f);
    // A ray cut by the ground still returns 1. The cut shows only in the output distance, the
    // blocked byte and clear_distance.
    EXPECT_EQ(run(ovl0_func_800E3340, {block_, frame_at, w, out_at}), 1u);
    const float cut = terrain_distance({0, 900, 0}, {0, 240, 320});
    EXPECT_NEAR(cut, 100.0f / 0.6f, 0.05f);
    EXPECT_EQ(read_float(out_at), cut);
    EXPECT_EQ(read_u8(w + W::fire_blocked), 1u);
    EXPECT_EQ(read_float(w + W::clear_distance), cut);
}

TEST_F(Rays, TheMuzzleTestStartsAheadOfTheFrame) {
    set_own_side(3);
    write_u16(block_ + B::weapon(0) + W::fire_range, 1000);
    frame({0, 0, 0}, {0, 0, 1});
    // The sphere spans z = 8 to 12. A ray that starts at 20 leaves it behind and is clear, while
    // one that starts at 0 meets it, and side 0 blocks a side-3 shooter.
    solid(14, {0, 0, 10}, 2, 0);  // behind a muzzle 20 ahead
    const auto before = read_bytes(frame_at, ObjectBody::size);
    set_stack_arg(0, 0);
    EXPECT_EQ(run(ovl0_func_800E49FC, {block_, frame_at, fbits(20.0f), 0}), 1u);
    EXPECT_EQ(read_bytes(frame_at, ObjectBody::size), before) << "the frame is copied, not moved";
    // The stack argument is set again before the second call, so the test does not depend on the
    // first call leaving it unchanged.
    set_stack_arg(0, 0);
    EXPECT_EQ(run(ovl0_func_800E49FC, {block_, frame_at, fbits(0.0f), 0}), 0u);
}

// A muzzle inside an object's sphere meets that object at once: its entry
// lies behind the start (a negative parameter), so it is the nearest hit and
// decides before anything farther along the ray.
TEST_F(Rays, ASphereAroundTheMuzzleIsTheNearestHitAndDecides) {
    set_own_side(3);
    write_u16(block_ + B::weapon(0) + W::fire_range, 1000);  // 100 units
    frame({0, 0, 0}, {0, 0, 1});
    const std::uint32_t around = solid(14, {0, 0, 25}, 30, 0);  // holds the muzzle 20 ahead
    // On side 1 this sphere would give a clear line for a side-3 shooter, so the 0 below can only
    // come from the sphere around the muzzle.
    const std::uint32_t ahead = solid(14, {0, 0, 80}, 2, 1);   // a target beyond
    set_stack_arg(0, 0);
    EXPECT_EQ(run(ovl0_func_800E49FC, {block_, frame_at, fbits(20.0f), 0}), 0u) << "blocked by the sphere around it";
    // The query starts from the frame itself at z = 0, which the large sphere also holds, since it
    // spans -5 to 55. Hit distances are fractions of the ray, so -5 of 100 gives -0.05.
    EXPECT_EQ(query(100, 14), 2u);
    EXPECT_EQ(hits(), (std::vector<std::uint32_t>{around, ahead}));
    // (25 - sqrt(25^2 + 30^2 - 25^2)) / 100: the entry 5 units behind the start.
    EXPECT_FLOAT_EQ(read_float(query_at + Q::hit_distances), -0.05f);
}

// ---- sensor ranking ----

class Sensor : public Aiming {
protected:
    void sensor(float half_angle, float max_range, float min_range, std::vector<std::uint8_t> groups, std::uint32_t skip = 0xFFFF,
                bool skip_flagged = false) {
        put(query_at + S::position, {0, 0, 0});
        put(query_at + S::axis, {0, 0, 1});
        write_float(query_at + S::half_angle, half_angle);
        write_float(query_at + S::max_range, max_range);
        write_float(query_at + S::min_range, min_range);
        // The group list ends with 0xFF. The vector is passed by value, so adding the end mark
        // does not change the caller's list.
        groups.push_back(0xFF);
        for (std::size_t i = 0; i < groups.size(); ++i) write_u8(groups_at + static_cast<std::uint32_t>(i), groups[i]);
        write_u32(query_at + S::groups, groups_at);
        // 0xFFFF, the default, leaves nobody out by handle.
        write_u16(query_at + S::skip_handle, static_cast<std::uint16_t>(skip));
        write_u8(query_at + S::skip_flagged, skip_flagged ? 1 : 0);
    }
    // Reads the first n entries whatever the routine returned, so a test has to check the count
    // first.
    std::vector<std::uint32_t> found(std::uint32_t n) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < n; ++i) out.push_back(read_u16(query_at + S::found + 2 * i));
        return out;
    }
    std::uint32_t rank() { return run(ovl0_func_800E3088, {query_at}); }
};

TEST_F(Sensor, RanksByAngleAndDistanceInsideTheBounds) {
    const std::uint32_t a = candidate(3, {0, 0, 50});        // score 0 * 100 + 50
    const std::uint32_t b = candidate(3, {0, 3, 4});         // (1 - 0.8) * 100 + 5 = 25
    candidate(3, {0, 0, 4});                                 // nearer than the minimum
    candidate(3, {0, 0, 80});                                // past the maximum
    const std::uint32_t c = candidate(4, {0, 0, 20});        // 20
    candidate(4, {20, 0, 1});                                // outside the cone
    const std::uint32_t flagged = candidate(4, {0, 0, 30});  // 30, until flagged tasks are left out
    sensor(60.0f, 60.0f, 4.5f, {3, 4});
    // The score is (1 - cosine) * 100 plus the distance, and the smallest comes first. The order
    // 20, 25, 30, 50 mixes the two groups, so the ranking covers the whole list and not each group
    // by itself.
    EXPECT_EQ(rank(), 4u);
    EXPECT_EQ(found(4), (std::vector<std::uint32_t>{c, b, flagged, a}));
    // Sets the flag bit and keeps the others. With flagged tasks left out and c skipped by its
    // handle, only b and a remain of the four.
    write_u16(record_of(flagged) + GameTaskRecord::flags, static_cast<std::uint16_t>(read_u16(record_of(flagged) + GameTaskRecord::flags) | 0x100));
    sensor(60.0f, 60.0f, 4.5f, {3, 4}, c, true);
    EXPECT_EQ(rank(), 2u);
    EXPECT_EQ(found(2), (std::vector<std::uint32_t>{b, a}));
}

TEST_F(Sensor, TheBoundsThemselvesCount) {
    const std::uint32_t at_min = candidate(3, {0, 0, 5});
    const std::uint32_t at_max = candidate(3, {0, 0, 40});
    // One candidate is exactly at the minimum of 5 and the other exactly at the maximum of 40, and
    // both are to be found.
    sensor(30.0f, 40.0f, 5.0f, {3});
    EXPECT_EQ(rank(), 2u);
    EXPECT_EQ(found(2), (std::vector<std::uint32_t>{at_min, at_max}));
}

TEST_F(Sensor, NothingFoundLeavesTheFirstHandleNone) {
    candidate(3, {0, 0, -10});
    sensor(30.0f, 40.0f, 0.0f, {3});
    // The first entry starts as 7, so the check below shows that the routine writes none there and
    // does not merely return 0.
    write_u16(query_at + S::found, 7);
    EXPECT_EQ(rank(), 0u);
    EXPECT_EQ(read_u16(query_at + S::found), none);
}

TEST_F(Sensor, TheScanEndsAtThirtyTwo) {
    // 18 candidates go into each group, 36 in all, on the axis at distances from 10 to 45, so the
    // count alone can leave one out.
    for (std::uint32_t i = 0; i < 36; ++i) candidate(i < 18 ? 3 : 4, {0, 0, 10.0f + i});
    write_u16(query_at + S::found + 2 * 32, 0xBEEF);
    sensor(30.0f, 100.0f, 0.0f, {3, 4});
    EXPECT_EQ(rank(), 32u);
    const std::vector<std::uint32_t> got = found(32);
    // The scan takes 18 from group 3 and the first 14 from group 4. Distance grows with the index,
    // so the ranking keeps the order in which they were made.
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(got[i], pool_[i]) << i;
    // The guard sits right after the 32nd entry and would show a 33rd being written.
    EXPECT_EQ(read_u16(query_at + S::found + 2 * 32), 0xBEEFu);
}

}  // namespace
