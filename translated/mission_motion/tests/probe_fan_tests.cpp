// The probe fan and its ray cast over a planted ground (a plain with a
// cliff across the way) and objects of the probe groups planted as model
// instances, measured by the landed ground and shape tests; the fan's
// directions against glm's rotations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "mission_motion/tests/pursuit_fixture.h"

namespace {

using namespace mission_motion_testing;
using V = FanValues;

glm::vec3 to_glm(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

using ProbeFan = PursuitTest;

// The eleven directions of a fan that meets nothing, by glm's rotations.
TEST_F(ProbeFan, InOpenSkyEveryProbeIsCastInItsDirection) {
    const auto calls = fan();
    ASSERT_EQ(calls.size(), 11u);
    const glm::vec3 f(1, 0, 0), up(0, 1, 0), side = glm::cross(up, f);
    const auto about = [](glm::vec3 axis, float a) { return glm::angleAxis(a, axis); };
    const glm::quat q1 = about(up, V::yaw * V::terrain_yaw[1]), q2 = about(up, V::yaw * V::terrain_yaw[2]);
    const glm::quat qp = about(side, -V::pitch);
    const std::vector<glm::vec3> want = {f,
                                         q1 * f,
                                         q2 * f,
                                         qp * f,
                                         (q1 * qp) * f,
                                         (q2 * qp) * f,
                                         f,
                                         about(side, V::pitch) * f,
                                         about(side, -V::pitch) * f,
                                         about(up, V::yaw * V::object_yaw[3]) * f,
                                         about(up, V::yaw * V::object_yaw[4]) * f};
    for (std::size_t i = 0; i < want.size(); ++i) {
        const glm::vec3 got = to_glm(calls[i].at_a1);
        EXPECT_NEAR(glm::distance(got, want[i]), 0.0f, 1e-5f) << "probe " << i;
        EXPECT_EQ(to_glm(calls[i].at_a0), glm::vec3(0, 900, 200)) << "probe " << i << " from the body";
        EXPECT_EQ(calls[i].a[2], owner_) << "probe " << i;
        const bool terrain = i < 6;
        EXPECT_EQ(calls[i].words[4], terrain ? RayCast::terrain : RayCast::objects) << "probe " << i;
        EXPECT_EQ(calls[i].words[1], 0u) << "probe " << i << " stops at nothing";
        // An object probe looks as far as its clear cell allows.
        const float reach = terrain ? length : 255.0f * (length / V::object_scale[i - 6]);
        EXPECT_EQ(calls[i].stack[0], fbits(reach)) << "probe " << i;
    }
    EXPECT_EQ(get_grid(), filled(0xFF));
    EXPECT_EQ(read_u16(field(PU::ahead_handle)), no_task);
}

TEST_F(ProbeFan, WithBothProbesOffTheGridStaysClearAndTheChooserSeesAClearWay) {
    cliff_at(40.0f);
    objects({{0, 20, 900, 200, 5}});
    write_u16(block + B::object_flags, ObjectFlags::no_terrain_probes | ObjectFlags::no_object_probes);
    write_u16(field(PU::ahead_handle), 0x1234);
    set_grid(filled(7));
    EXPECT_TRUE(fan().empty());
    EXPECT_EQ(get_grid(), filled(0xFF));
    EXPECT_EQ(read_u16(field(PU::ahead_handle)), 0x1234u);
    set_args({block, fbits(1.0f / 30), pitch_out, yaw_out});
    call_game(ovl0_func_800E97F4);
    EXPECT_EQ(v0(), AvoidanceData::clear_way);
}

TEST_F(ProbeFan, ATerrainHitAheadLeavesTheLowerRowToTheEstimator) {
    cliff_at(60.0f);
    const float d = terrain_distance({0, 900, 200}, {length, 0, 0});
    ASSERT_GT(d, 50.0f);
    ASSERT_LT(d, 70.0f);
    const auto calls = fan({"ovl0_func_800E3610", "ovl0_func_800E78B4", "ovl0_func_800E84D4"});
    std::vector<std::string> names;
    for (const RecordedCall& c : calls) names.push_back(c.name);
    const std::string cast = "ovl0_func_800E3610";
    // Three level probes, the ahead one's estimate, the two lower side
    // probes (no lower one ahead), the five object probes.
    EXPECT_EQ(names, (std::vector<std::string>{cast, cast, cast, "ovl0_func_800E78B4", cast, cast, cast, cast, cast,
                                               cast, cast}));
    ASSERT_EQ(calls.size(), 11u);
    const RecordedCall& estimate = calls[3];
    EXPECT_EQ(estimate.a[0], 0u);
    EXPECT_EQ(estimate.a[2], fbits(d));
    EXPECT_EQ(estimate.a[3], params);
    // The same estimate on a grid of the ahead probe's cell alone.
    const Grid fanned = get_grid();
    Grid g = filled(0xFF);
    g[G::centre] = static_cast<std::uint8_t>(cell_value(d, V::terrain_scale[0]));
    set_grid(g);
    estimate_with(estimate);
    Grid want = get_grid();
    EXPECT_EQ(fanned, want);
    EXPECT_NE(want, g) << "the estimator filled cells around the hit";
    // The object probe ahead looked as far as the cliff.
    EXPECT_EQ(calls[6].stack[0], fbits(float(want[G::centre]) * (length / V::object_scale[0])));
}

TEST_F(ProbeFan, AnObjectBehindTheCliffIsNotFoundOneBeforeItIs) {
    cliff_at(60.0f);
    const auto entries = objects({{0, 80, 900, 200, 5}});
    fan();
    EXPECT_EQ(read_u16(field(PU::ahead_handle)), no_task);
    const float d = terrain_distance({0, 900, 200}, {length, 0, 0});
    EXPECT_EQ(read_u8(grid + G::centre), cell_value(d, V::terrain_scale[0]));

    world_.spheres.front().x = 30;
    world_.plant_instances(rdram);
    fan();
    EXPECT_EQ(read_u16(field(PU::ahead_handle)), entries[0]);
    // The cell by the landed sphere test's own answer for the probe.
    const std::uint32_t seg = out + 0x140;
    put(origin, {0, 900, 200});
    const float reach = float(cell_value(d, V::terrain_scale[0])) * (length / V::object_scale[0]);
    put(seg, {reach, 0, 0});
    set_args({world_.spheres.front().instance, origin, seg});
    call_game(func_8005F5B8);
    EXPECT_EQ(read_u8(grid + G::centre), cell_value(f0(), V::object_scale[0]));
}

TEST_F(ProbeFan, TheCastNeverReportsTheCallerNorTheTasksAfterIt) {
    const auto entries = objects({{0, 60, 900, 200, 5}, {0, 20, 900, 200, 5}, {0, 30, 900, 200, 5}});
    ASSERT_EQ(entries.size(), 3u);
    // In the walk's order (their making's): the caller second, a nearer
    // object after it.
    const Cast c = cast({0, 900, 200}, {1, 0, 0}, entries[1], length, 0.0f, RayCast::objects);
    EXPECT_EQ(c.flags, RayCast::objects);
    EXPECT_LT(c.result, length);
    EXPECT_EQ(c.handle, entries[0]);
    const Cast first = cast({0, 900, 200}, {1, 0, 0}, entries[0], length, 0.0f, RayCast::objects);
    EXPECT_EQ(first.flags, 0u);
    EXPECT_EQ(first.result, length);
    EXPECT_EQ(first.handle, entries[0]) << "the handle out keeps the caller's";
}

TEST_F(ProbeFan, ATerrainHitNearerThanTheLeastReportsTheLeast) {
    cliff_at(60.0f);
    const float d = terrain_distance({59.5f, 900, 200}, {length, 0, 0});
    ASSERT_GE(d, 0.0f);
    ASSERT_LT(d, V::least_terrain);
    const Cast c = cast({59.5f, 900, 200}, {1, 0, 0}, owner_, length, 0.0f, RayCast::terrain | RayCast::objects);
    EXPECT_EQ(c.result, V::least_terrain);
    EXPECT_EQ(c.distance, V::least_terrain);
    EXPECT_EQ(c.flags, RayCast::terrain);
    EXPECT_EQ(c.handle, no_task);
    const Cast far = cast({0, 900, 200}, {1, 0, 0}, owner_, length, 0.0f, RayCast::terrain);
    EXPECT_EQ(far.result, terrain_distance({0, 900, 200}, {length, 0, 0}));
    EXPECT_EQ(far.distance, far.result);
}

TEST_F(ProbeFan, APartsHitFillsItsWholeRecordAndTheWalkGoesOn) {
    // Kind 0: the objects' collision parts. The farther one first in the
    // walk, so the cast must go on past its 40-byte hit to the nearer.
    group_list({{probe_group, ProbeGroupList::parts_test}});
    const translated::testing::CollisionModelPart box{0, 0, {-4, -4, -4}, {4, 4, 4}};
    const auto entries = objects({{0, 70, 900, 200, 6, {box}}, {0, 70, 900, 200, 6, {box}}});
    ASSERT_EQ(entries.size(), 2u);
    // The entry walked second is the nearer one.
    const std::uint32_t near_instance = read_u32(call_v0(func_8003750C, {entries[1]}) + GameTaskRecord::instance);
    for (CameraWorld::Sphere& sp : world_.spheres)
        if (sp.instance == near_instance) sp.x = 40;
    world_.plant_instances(rdram);
    // The landed parts test's own answer for the nearer one.
    constexpr std::uint32_t hit = out + 0x100, seg = out + 0x140;
    put(origin, {0, 900, 200});
    put(seg, {length, 0, 0});
    ASSERT_NE(call_v0(func_8005F388, {near_instance, origin, seg, hit}), 0u);
    const float want = read_float(hit + CollisionHit::distance);
    const Cast c = cast({0, 900, 200}, {1, 0, 0}, owner_, length, 0.0f, RayCast::objects);
    EXPECT_EQ(c.flags, RayCast::objects);
    EXPECT_EQ(c.result, want);
    EXPECT_EQ(c.handle, entries[1]);
}

}  // namespace
