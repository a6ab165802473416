// The homing shots' small routines on the game's task system: the shared
// voices' reset, the ground mark's light parameters, and the two path
// sweeps against the blocker list's spheres and models with box and
// cylinder parts (the landed segment tests).
#include "shots/tests/shots_fixture.h"

#include "records/collision.h"
#include "records/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace shots_test;
using B = ProjectileBlock;
using G = ProjectileGlobals;
using C = ProjectileBlockConstants;
using L = LightParameters;

class HomingSmall : public ShotsTest {
protected:
    static constexpr float drop = 6.5f, radius = 45.0f, speed = 1.75f, scratch_length = 10.0f;
    static constexpr std::uint32_t colour_word = 0x80654320u, hit = 0x80600400u, object = 0x80600500u, out = 0x80600600u;

    void isolate() override {
        stand_ins.add_in_place_of_landed(
            {"light", LightTaskData::handler, translated::section_main, 0, {{2, L::size}}, {}, {},
             [](std::uint8_t*, translated::testing::StandInRegisters& r) { r.set_v0(1); }},
            "the mark's tests read the light parameters it hands its light, not the terrain's cells");
    }
    void SetUp() override {
        ShotsTest::SetUp();
        write_float(C::mark_drop, drop);
        write_float(C::mark_radius, radius);
        write_float(C::mark_speed, speed);
        write_float(C::scratch_ray_length, scratch_length);
        write_u32(ShotGlobals::light_colour_table, colour_word);
    }

    std::uint32_t blockers_head() const { return read_u16(CameraGlobals::camera_blocker_list); }

    // The sweep of the point at `block + 4` moving with v for dt.
    std::uint32_t sweep(V at, V v, float dt, std::uint32_t skip, std::uint32_t skip2, std::uint32_t head) {
        put(block + B::position, at);
        put(block + B::velocity, v);
        set_args({block + B::position, skip, bits(dt), skip2});
        set_stack_arg(0, head);
        set_stack_arg(1, hit);
        call(func_800562FC);
        return v0();
    }
    // The first task of the blocker list, in list order, among `among`.
    std::uint32_t first_in_list_order(const std::vector<std::uint32_t>& among) const {
        for (std::uint32_t h : tasks_along(blockers_head()))
            if (std::find(among.begin(), among.end(), h) != among.end()) return h;
        return no_task;
    }
};

TEST_F(HomingSmall, TheVoiceResetLeavesAllFourFree) {
    write_u8(G::free_voice_count, 1);
    for (std::uint32_t v = 0; v < 4; ++v) write_u8(G::free_voice_stack + v, 0xEE);
    write_u8(G::free_voice_stack + 4, 0x5A);
    call_v0(func_80057F44, {});
    EXPECT_EQ(read_u8(G::free_voice_count), 4u);
    for (std::uint32_t v = 0; v < 4; ++v) EXPECT_EQ(read_u8(G::free_voice_stack + v), v);
    EXPECT_EQ(read_u8(G::free_voice_stack + 4), 0x5Au) << "the byte past the stack";
}

TEST_F(HomingSmall, TheGroundMarkHandsItsLightTheDroppedPointAndTheColourTable) {
    put(block, {12.5, -40.0, 300.25});
    const std::uint32_t h = call_v0(func_80056438, {block});
    ASSERT_NE(h, no_task);
    const auto* c = last("light");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->a[1], task_msg_create);
    const std::vector<std::uint8_t>& p = c->records[0];
    EXPECT_EQ(float_of(p, 0), 12.5f);
    EXPECT_EQ(float_of(p, 1), -40.0f - drop);
    EXPECT_EQ(float_of(p, 2), 300.25f);
    EXPECT_EQ(float_of(p, L::radius / 4), radius);
    EXPECT_EQ((p[L::flags] << 8) | p[L::flags + 1], 0x300);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(float_of(p, L::colour / 4)), colour_word);
    EXPECT_EQ(p[L::first], 0u);
    EXPECT_EQ(p[L::end], 16u);
    EXPECT_EQ(float_of(p, L::speed / 4), speed);
    EXPECT_EQ(read_u8(record_of(h) + GameTaskRecord::priority), 15u);
    EXPECT_EQ(read_u32(record_of(h) + GameTaskRecord::handler), LightTaskData::handler);
}

TEST_F(HomingSmall, TheSweepOfAnEmptyListMeetsNothing) {
    EXPECT_EQ(sweep({0, 0, 0}, {0, 0, 100}, 0.1f, no_task, no_task, blockers_head()), no_task);
    EXPECT_EQ(calls.segment_tests, 0u);
}

// The segment (0,0,0) to (0,0,10) passes a sphere at z = 3 and one at z = 7;
// a task without a model on the path and one beside it are never met.
TEST_F(HomingSmall, TheSweepAnswersTheFirstTaskInListOrderThatItMeets) {
    const std::uint32_t bare = blocker(0, 50, {0, 0, 5}, 0);
    const std::uint32_t near = blocker(1, 10, {0, 0, 3}, 1);
    const std::uint32_t far = blocker(2, 40, {0, 0, 7}, 1);
    const std::uint32_t aside = blocker(3, 45, {50, 0, 5}, 1);
    struct Case {
        const char* what;
        std::uint32_t skip, skip2;
        std::vector<std::uint32_t> met;
    };
    const Case cases[] = {
        {"none skipped", no_task, no_task, {near, far}},
        {"the near one as a1", near, no_task, {far}},
        {"the far one as a3", no_task, far, {near}},
        {"both skipped", near, far, {}},
        {"the model-less one skipped", bare, no_task, {near, far}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.segment_tests = 0;
        const std::uint32_t h = sweep({0, 0, 0}, {0, 0, 100}, 0.1f, c.skip, c.skip2, blockers_head());
        EXPECT_EQ(h, first_in_list_order(c.met));
        if (h != no_task) {
            const float t = read_float(hit + CollisionHit::t);
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, 1.0f);
        }
    }
    // The bare task is never handed to the segment test: with everything
    // else skipped only the one beside the path is tested.
    calls.segment_tests = 0;
    EXPECT_EQ(sweep({0, 0, 0}, {0, 0, 100}, 0.1f, near, far, blockers_head()), no_task);
    EXPECT_EQ(calls.segment_tests, 1u);
    (void)aside;
}

// The ray is the velocity times the step: too short a step stops before
// the sphere.
TEST_F(HomingSmall, TheSweepsRayIsTheVelocityTimesTheStep) {
    const std::uint32_t near = blocker(1, 10, {0, 0, 3}, 1);
    EXPECT_EQ(sweep({0, 0, 0}, {0, 0, 100}, 0.01f, no_task, no_task, blockers_head()), no_task);
    EXPECT_EQ(sweep({0, 0, 0}, {0, 0, 100}, 0.05f, no_task, no_task, blockers_head()), near);
    EXPECT_EQ(sweep({0, 0, 0}, {0, 0, -100}, 0.05f, no_task, no_task, blockers_head()), no_task);
}

// Models with collision parts: the path (0,0,0) to (0,0,10) crosses the
// bounding sphere of each, but only the parts decide. The box about z = 7
// spans z 5 to 9, the cylinder about z = 3 (axis along y) has radius 1; the
// box about z = 2 lies beside the path though its sphere reaches it.
class HomingSweepParts : public HomingSmall {
protected:
    using Part = translated::testing::CollisionModelPart;
    static constexpr Part box_on_path{CollisionPart::box, 0, {-1, -1, -2}, {1, 1, 2}};
    static constexpr Part box_beside{CollisionPart::box, 0, {2.5f, -1, -1}, {4.5f, 1, 1}};
    static constexpr Part cylinder_on_path{CollisionPart::cylinder, 0, {0, -2, 0}, {4, 1, 0}};
    static constexpr float box_face = 5.0f, cylinder_side = 2.0f;
};

// The list runs from the highest priority down: the box beside the path,
// the box on it, the nearer cylinder, the sphere. The box on the path wins
// over the nearer cylinder.
TEST_F(HomingSweepParts, TheFirstTaskInListOrderWhosePartsItMeetsWins) {
    const std::uint32_t bare = blocker(0, 50, {0, 0, 4}, 0);
    const std::uint32_t beside = blocker(1, 40, {0, 0, 2}, 6, {box_beside});
    const std::uint32_t box = blocker(2, 30, {0, 0, 7}, 3, {box_on_path});
    const std::uint32_t cylinder = blocker(3, 20, {0, 0, 3}, 3, {cylinder_on_path});
    const std::uint32_t sphere = blocker(4, 10, {0, 0, 8}, 1);
    const std::vector<std::uint32_t> models = {beside, box, cylinder, sphere};
    std::vector<std::uint32_t> order;
    for (std::uint32_t t : tasks_along(blockers_head()))
        if (t == bare || std::find(models.begin(), models.end(), t) != models.end()) order.push_back(t);
    ASSERT_EQ(order, (std::vector<std::uint32_t>{bare, beside, box, cylinder, sphere}));
    struct Case {
        const char* what;
        std::uint32_t skip, skip2, want;
        float z;            // where the path meets it
        std::size_t tests;  // segment tests asked for: the ones missed before it, and it
    };
    const Case cases[] = {
        {"none skipped", no_task, no_task, box, box_face, 2},
        {"the box as a1", box, no_task, cylinder, cylinder_side, 2},
        {"the cylinder as a3", no_task, cylinder, box, box_face, 2},
        {"box and cylinder skipped", box, cylinder, sphere, 7.0f, 2},
        {"the beside one and the box skipped", beside, box, cylinder, cylinder_side, 1},
        {"the model-less one skipped", bare, no_task, box, box_face, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.segment_tests = 0;
        ASSERT_EQ(sweep({0, 0, 0}, {0, 0, 100}, 0.1f, c.skip, c.skip2, blockers_head()), c.want);
        EXPECT_NEAR(read_float(hit + CollisionHit::point + 8), c.z, 1e-4f);
        EXPECT_NEAR(read_float(hit + CollisionHit::t), c.z / 10, 1e-5f);
        EXPECT_EQ(calls.segment_tests, c.tests);
    }
}

// A path through the bounding sphere that passes beside the box, or above
// the cylinder, meets nothing; one through the parts meets each.
TEST_F(HomingSweepParts, TheSphereAloneDoesNotMakeAHit) {
    const std::uint32_t beside = blocker(1, 5, {0, 0, 5}, 6, {box_beside});
    const std::uint32_t cylinder = blocker(2, 10, {0, 0, 5}, 3, {cylinder_on_path});
    struct Case {
        const char* what;
        V from;
        std::uint32_t want;
        float z;
    };
    const Case cases[] = {
        {"between the parts", {1.5, 0, 0}, no_task, 0},
        {"above the cylinder, inside both spheres", {0, -2.5, 0}, no_task, 0},
        {"through the box", {3.5, 0, 0}, beside, 4.0f},
        {"through the cylinder", {0, 1.5, 0}, cylinder, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t h = sweep(c.from, {0, 0, 100}, 0.1f, no_task, no_task, blockers_head());
        EXPECT_EQ(h, c.want);
        if (h != no_task) {
            EXPECT_NEAR(read_float(hit + CollisionHit::point + 8), c.z, 1e-4f);
        }
    }
}

TEST_F(HomingSweepParts, TheScratchSweepCopiesTheDirectionOfThePartItMeets) {
    const std::uint32_t beside = blocker(1, 5, {0, 0, 2}, 6, {box_beside});
    blocker(2, 10, {0, 0, 7}, 3, {box_on_path});
    put(object + 0x04, {0, 0, 0});
    put(object + 0x10, {0, 0, 1});
    write_u16(object + 0xB6, no_task);
    put(out, {9, 9, 9});
    EXPECT_EQ(call_v0(func_80056578, {object, 0, out, blockers_head()}), 1u);
    EXPECT_NEAR(read_float(G::sweep_hit + CollisionHit::point + 8), box_face, 1e-4f);
    const V d = vec(out), surface = vec(G::sweep_hit + CollisionHit::direction);
    EXPECT_EQ(d.x, surface.x);
    EXPECT_EQ(d.y, surface.y);
    EXPECT_EQ(d.z, surface.z);
    EXPECT_NEAR(std::fabs(d.z), 1.0, 1e-6) << "the box's near face";
    // Its own task skipped the box beside the path does not count either.
    put(object + 0x04, {3.5, 0, 0});
    write_u16(object + 0xB6, static_cast<std::uint16_t>(beside));
    put(out, {9, 9, 9});
    EXPECT_EQ(call_v0(func_80056578, {object, 0, out, blockers_head()}), 0u);
    EXPECT_EQ(vec(out).x, 9.0);
}

TEST_F(HomingSmall, TheScratchSweepWithAZeroDirectionReturnsZeroWithoutWalking) {
    blocker(1, 10, {0, 0, 3}, 1);
    put(object + 0x04, {0, 0, 0});
    put(object + 0x10, {0, 0, 0});
    write_u16(object + 0xB6, no_task);
    put(out, {9, 9, 9});
    EXPECT_EQ(call_v0(func_80056578, {object, 0, out, blockers_head()}), 0u);
    EXPECT_EQ(calls.segment_tests, 0u);
    EXPECT_EQ(vec(out).x, 9.0);
}

TEST_F(HomingSmall, TheScratchSweepSkipsItsOwnTaskAndCopiesTheSurfaceDirection) {
    const std::uint32_t near = blocker(1, 10, {0, 0, 3}, 1);
    blocker(2, 40, {0, 0, 7}, 1);
    put(object + 0x04, {0, 0, 0});
    put(object + 0x10, {0, 0, 1});
    write_u16(object + 0xB6, static_cast<std::uint16_t>(near));
    put(out, {9, 9, 9});
    EXPECT_EQ(call_v0(func_80056578, {object, 0, out, blockers_head()}), 1u);
    const V ray = vec(G::sweep_ray);
    EXPECT_EQ(ray.z, scratch_length);
    const V d = vec(out), surface = vec(G::sweep_hit + CollisionHit::direction);
    EXPECT_EQ(d.x, surface.x);
    EXPECT_EQ(d.y, surface.y);
    EXPECT_EQ(d.z, surface.z);
    // The far sphere's near face, met head on: its normal points back at the start.
    EXPECT_NEAR(read_float(G::sweep_hit + CollisionHit::point + 8), 6.0f, 1e-3f);
    write_u16(object + 0xB6, 0);
    put(object + 0x10, {1, 0, 0});
    EXPECT_EQ(call_v0(func_80056578, {object, 0, out, blockers_head()}), 0u);
}

}  // namespace
