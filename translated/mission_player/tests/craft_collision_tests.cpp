// The craft's collision step on the landed segment tests: a planted ground
// grid, an object whose model has a bounding sphere, the craft's six test
// points at its named points; the resolutions against GLM rotations, the
// passes' bound, the height limit, the messages and the strike's strength.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/craft_game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "ground/ground.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/craft_collision.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "records/math_constants.h"
#include "records/mission_level.h"
#include "records/mission_motion.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using K = translated::testing::CraftCollisionValues;
using R = ObjectStateRecord;
using glm::dvec3;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class CraftCollision : public translated::testing::MissionTest {
protected:
    static constexpr std::uint32_t record = R::at(0), S = record + R::start_block;
    static constexpr std::uint32_t instance = scratch_start + 0x100, model = scratch_start + 0x200, points = scratch_start + 0x300;
    static constexpr std::uint32_t camera = scratch_start + 0x500, rates = scratch_start + 0x600, class_byte = scratch_start + 0x610;
    static constexpr std::uint32_t object_instance = scratch_start + 0x700, object_model = scratch_start + 0x800;
    static constexpr std::uint32_t sample = scratch_start + 0x900;
    static constexpr float dt = 0.5f;

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::trig_game_data());
        translated::testing::plant_craft_collision_game_data(rdram);
        translated::testing::plant_collision_game_data(rdram);
        translated::testing::plant_ground_game_data(rdram);
        for (const AxisRotationConstants& c : set_rotation_constants) {
            write_float(c.degrees_to_radians, 0.017453292f);
            write_float(c.diagonal_one, 1.0f);
        }
        write_float(identity43_one, 1.0f);
        translated::testing::plant_ground_grid(rdram, translated::testing::GroundGrid::distinct(4, 4));
        write_float(MissionAreaBounds::at(MissionAreaBounds::low), -1000.0f);
        for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) write_u16(ObjectListHeads::at(i), none);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, 0);
        // The craft: its task, its model's part 0 placed at its position,
        // its five named points around it.
        own = create(5);
        translated::testing::plant_craft(rdram, own, instance, model, points, {{{0, 0, 2}, {-2, 0, 0}, {2, 0, 0}, {0, 0, -2}, {0, -0.5f, 0}}});
        place({4, -1, 4});
        orient({0, 0, 1}, {0, -1, 0});
        put(record + R::velocity, {0, 0, 0});
        write_float(record + R::speed, 0.0f);
        put(record + R::attitude_step, {0, 0, 0});
        write_float(rates, 1.0f);
        write_float(rates + 4, 2.0f);
        write_u8(class_byte, 0xAA);
        // The object struck: a sphere model, answering its messages.
        for (std::uint32_t k = 0; k < 8; ++k) write_u8(InstanceSlots::free_stack + k, static_cast<std::uint8_t>(8 - k));
        write_u16(InstanceSlots::free_top, 7);
        write_u32(object_instance + ModelInstance::model, object_model);
        write_u32(object_instance + ModelInstance::part(0) + ModelNode::parent, 0);
        for (int e = 0; e < 12; ++e) write_float(object_instance + ModelInstance::part(0) + ModelNode::matrix + 4 * e, e % 4 == 0 && e < 9 ? 1.0f : 0.0f);
        write_u32(object_model + ModelRecord::collision_parts, 0);
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
            if (message == task_msg_query && answer >= 0) write_u16(argument + ShotQuery::answer, static_cast<std::uint16_t>(answer));
            if (message == task_msg_touched) {
                touches.push_back(read_u16(argument + CraftTouch::sender));
                if (take_touch) write_u8(argument + CraftTouch::taken, 1);
            }
            if (message == task_msg_hit) {
                hits.push_back({read_u16(argument + HitRecord::marker), read_u16(argument + HitRecord::owner),
                                read_u16(argument + HitRecord::kind), read_u16(argument + HitRecord::amount)});
            }
            return 1;
        };
        keep_heap_use();
    }
    void put(std::uint32_t at, dvec3 v) {
        for (int i = 0; i < 3; ++i) write_float(at + 4 * i, static_cast<float>(v[i]));
    }
    dvec3 vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    void name_points(const translated::testing::CraftPointOffsets& offsets) {
        translated::testing::plant_craft_points(rdram, model, points, offsets);
    }
    // The craft and its model's part 0 at p.
    void place(dvec3 p) {
        put(record + R::position, p);
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        for (int e = 0; e < 9; ++e) write_float(m + 4 * e, e % 4 == 0 ? 1.0f : 0.0f);
        put(m + 36, p);
    }
    void orient(dvec3 forward, dvec3 up) {
        put(record + R::forward, forward);
        put(record + R::up, up);
    }
    // The object's sphere of squared radius r2 about c, in list 3.
    std::uint32_t object_at(dvec3 c, float r2) {
        write_float(object_model + ModelRecord::bounds, r2);
        put(object_model + ModelRecord::reference_point, {0, 0, 0});
        put(object_instance + ModelInstance::part(0) + ModelNode::matrix + 36, c);
        const std::uint32_t h = create(5);
        write_u32(record_of(h) + GameTaskRecord::instance, object_instance);
        write_u16(ObjectListHeads::at(K::test_list), call_v0(func_80037558, {0, h}));
        return h;
    }
    std::uint32_t step(float frame_time = dt) {
        write_u32(ctx.r[mips::sp] - 0x20 + 16, rates + 8);
        write_u32(ctx.r[mips::sp] - 0x20 + 20, class_byte);
        ctx.r[mips::sp] -= 0x20;
        set_args({S, bits(frame_time), rates, rates + 4});
        call_game(ovl0_func_800F0AD0);
        ctx.r[mips::sp] += 0x20;
        return static_cast<std::uint32_t>(ctx.r[mips::v0]);
    }
    // The ground's normal under (x, z).
    dvec3 ground_normal(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        set_args({0, 0, CameraGlobals::terrain_query, sample});
        call_game(func_8005C7E0);
        return vec(sample + GroundSample::normal);
    }

    struct Hit {
        std::uint32_t marker, owner, kind, amount;
        bool operator==(const Hit&) const = default;
    };
    std::uint32_t own = 0;
    std::int32_t answer = -1;
    bool take_touch = false;
    std::vector<std::uint32_t> touches;
    std::vector<Hit> hits;
};

TEST_F(CraftCollision, ZeroFrameTimeDoesNothingAtAll) {
    put(record + R::velocity, {0, 4, 0});
    std::vector<std::uint8_t> before(R::size);
    for (std::uint32_t i = 0; i < R::size; ++i) before[i] = read_u8(record + i);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    EXPECT_EQ(step(0.0f), 0u);
    recorder.trace(false);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].name, "ovl0_func_800F0AD0");
    for (std::uint32_t i = 0; i < R::size; ++i) ASSERT_EQ(read_u8(record + i), before[i]) << "byte " << i;
    EXPECT_EQ(read_float(rates), 1.0f);
    EXPECT_EQ(read_float(rates + 4), 2.0f);
    EXPECT_EQ(read_u8(class_byte), 0xAAu);
}

// Every point meets the ground at the same parameter but the top one: the
// nose point (0) wins the tie, and nose first into the ground the craft
// crashes there.
TEST_F(CraftCollision, HeadOnIntoTheGroundCrashesAtTheLowerPointOfATie) {
    const dvec3 n = ground_normal(4, 4);
    ASSERT_NEAR(std::fabs(n.y), 1.0, 1e-6);
    orient(n, {0, 0, 1});
    put(record + R::velocity, {0, 4, 0});
    write_float(record + R::speed, 4.0f);
    EXPECT_EQ(step(), CraftContactResult::crash);
    const dvec3 p = vec(record + R::position);
    EXPECT_NEAR(p.x, 4.0, 1e-5);
    EXPECT_NEAR(p.y, 0.0, 1e-5) << "on the ground";
    EXPECT_NEAR(p.z, 4.0, 1e-5);
    EXPECT_EQ(vec(record + R::velocity), dvec3(0, 0, 0));
    EXPECT_EQ(read_float(record + R::speed), 0.0f);
    EXPECT_EQ(read_u8(class_byte), CraftContact::terrain);
    EXPECT_TRUE(touches.empty());
}

// One wing point below the ground: a slide, turning the craft about its
// own x axis by dt x the slide's rate, its rate and its rising input too.
TEST_F(CraftCollision, AWingOnTheGroundSlidesAndTurnsAboutTheCraftsAxis) {
    name_points({{{0, 0, 2}, {-2, 0.9f, 0}, {2, 0, 0}, {0, 0, -2}, {0, -0.5f, 0}}});
    // Climbing just enough for the wing point to cross the ground; the turn
    // takes it off.
    const dvec3 f0 = glm::normalize(dvec3(0.0, 0.3, 1.0)), u0 = glm::normalize(glm::cross(dvec3(1, 0, 0), f0));
    orient(f0, u0);
    write_float(record + R::speed, 0.766f);
    put(record + R::velocity, 0.766 * f0);
    write_float(record + R::attitude_step + 4, 0.75f);
    EXPECT_EQ(step(), CraftContactResult::contact);
    const double angle = glm::radians(-double(dt) * K::slide_turn);
    const dvec3 axis = glm::normalize(glm::cross(u0, f0));
    const dvec3 f = vec(record + R::forward), u = vec(record + R::up);
    const dvec3 fw = glm::rotate(f0, angle, axis), uw = glm::rotate(u0, angle, axis);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i], fw[i], 1e-5) << i;
        EXPECT_NEAR(u[i], uw[i], 1e-5) << i;
    }
    EXPECT_EQ(vec(record + R::position), dvec3(4, -1, 4)) << "only the nose point's slide moves the craft";
    EXPECT_EQ(read_float(rates), 1.0f - dt * K::slide_turn);
    EXPECT_EQ(read_float(rates + 4), 2.0f);
    EXPECT_EQ(read_float(record + R::attitude_step + 4), 0.0f) << "a rising input is cleared";
    EXPECT_EQ(read_u8(class_byte), CraftContact::terrain);
    const std::uint32_t m = record + R::matrix;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(read_float(m + 4 * (3 * i + 2)), f[i], 1e-6) << "the matrix from the frame";
}

// A large object ahead, met by the nose point (point 1) whatever the turns:
// five resolutions, each raising the pitch rate, the fifth applied.
TEST_F(CraftCollision, AContactInEveryPassStopsAfterTheFifthResolution) {
    place({4, -20, 4});
    const std::uint32_t h = object_at({4, -20, 17}, 100.0f);
    orient({0, 0, 1}, {0, 1, 0});
    put(record + R::velocity, {0, 0, 8});
    write_float(record + R::speed, 8.0f);
    EXPECT_EQ(step(), CraftContactResult::contact);
    EXPECT_FLOAT_EQ(read_float(rates), 1.0f + 5 * dt * K::rate_1);
    EXPECT_EQ(touches.size(), 1u) << "one report for the frame";
    const dvec3 f = vec(record + R::forward);
    const dvec3 fw = glm::rotate(dvec3(0, 0, 1), glm::radians(5.0 * dt * K::turn_1), dvec3(glm::cross(dvec3(0, 1, 0), dvec3(0, 0, 1))));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[i], fw[i], 1e-5) << "five turns about x";
    end(h);
}

// Above the higher of the ground (0 here) and the play area's limit (2)
// the craft is set on the limit, a margin along the normal, and turned
// half the way from its movement towards the normal.
TEST_F(CraftCollision, AboveTheLimitTheCraftIsPlacedOnItAndTurned) {
    const dvec3 n = ground_normal(4, 4);
    write_float(MissionAreaBounds::at(MissionAreaBounds::low), 2.0f);
    place({4, 4, 4});
    const dvec3 f0 = glm::normalize(dvec3(0.3, 0.2, 1.0)), u0 = glm::normalize(glm::cross(f0, dvec3(1, 0, 0)));
    orient(f0, u0);
    write_float(record + R::speed, 2.0f);
    put(record + R::velocity, {1.0, 0.5, 0});
    EXPECT_EQ(step(), 0u);
    const dvec3 p = vec(record + R::position);
    EXPECT_NEAR(p.x, 4.0 + 0.5 - n.x * K::limit_offset, 1e-5);
    EXPECT_NEAR(p.y, 2.0 - n.y * K::limit_offset, 1e-5);
    EXPECT_NEAR(p.z, 4.0 - n.z * K::limit_offset, 1e-5);
    const dvec3 d = glm::normalize(dvec3(0.5, 0.25, 0));
    const double angle = K::limit_turn * std::acos(glm::dot(d, n));
    const dvec3 axis = glm::normalize(glm::cross(d, n));
    const dvec3 fw = glm::rotate(f0, angle, axis), uw = glm::rotate(u0, angle, axis);
    const dvec3 f = vec(record + R::forward), u = vec(record + R::up);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i], fw[i], 1e-4) << i;
        EXPECT_NEAR(u[i], uw[i], 1e-4) << i;
    }
    const dvec3 v = vec(record + R::velocity);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], 2.0 * f[i], 1e-5) << "velocity = forward x speed";
    EXPECT_EQ(read_u8(class_byte), 0xAAu) << "no contact, no report";
}

// A craft standing still above the limit is placed on it and keeps its
// directions: there is no movement to turn from.
TEST_F(CraftCollision, AStationaryCraftAboveTheLimitKeepsItsDirections) {
    const dvec3 n = ground_normal(4, 4);
    write_float(MissionAreaBounds::at(MissionAreaBounds::low), 2.0f);
    place({4, 4, 4});
    const dvec3 f0 = glm::normalize(dvec3(0.3, 0.2, 1.0)), u0 = glm::normalize(glm::cross(f0, dvec3(1, 0, 0)));
    orient(f0, u0);
    EXPECT_EQ(step(), 0u);
    EXPECT_NEAR(vec(record + R::position).y, 2.0 - n.y * K::limit_offset, 1e-5);
    const dvec3 f = vec(record + R::forward), u = vec(record + R::up);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i], f0[i], 1e-6) << i;
        EXPECT_NEAR(u[i], u0[i], 1e-6) << i;
    }
}

// An object struck: the touch with the player's task, then the strike of
// (base - size) x scale clamped; a crash strikes 500; an object that takes
// the touch gets no strike; one that answers the query with 4096 is passed.
TEST_F(CraftCollision, TheObjectStruckIsTouchedThenStruckByTheShapesSize) {
    struct Case {
        const char* what;
        float r2;
        std::int32_t answer;
        bool take, head_on;
        std::uint32_t result;
        std::vector<Hit> hits;
    };
    const float measure_1 = translated::testing::CollisionModelData::sphere_size * 1.0f;
    const std::uint32_t s1 = static_cast<std::uint32_t>((K::strike_base - measure_1) * K::strike_scale);
    const Case cases[] = {
        {"a glancing contact", 1.0f, -1, false, false, 1, {{none, none, 0, s1}}},
        {"a small shape: the most", 0.25f, -1, false, false, 1, {{none, none, 0, 400}}},
        {"a large shape: the least", 4.0f, -1, false, false, 1, {{none, none, 0, 5}}},
        {"answered 4095", 1.0f, 4095, false, false, 1, {{none, none, 0, s1}}},
        {"answered 4096: not tested", 1.0f, 4096, false, false, 0, {}},
        {"the touch taken", 1.0f, -1, true, false, 1, {}},
        {"head on into a large shape", 4.0f, -1, false, true, 2, {{none, none, 0, 500}}},
    };
    // The nose point 0 ahead of the others.
    name_points({{{0, 0, -1}, {-2, 0, -1}, {2, 0, -1}, {0, 0, -2}, {0, -0.5f, -1}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        touches.clear();
        hits.clear();
        answer = c.answer;
        take_touch = c.take;
        place({4, -20, 4});
        write_float(rates, 1.0f);
        const std::uint32_t h = object_at({4, -20, 7}, c.r2);
        // Moving along +z into the sphere; head on, forward points at its
        // centre along the surface normal, else the craft climbs past it.
        if (c.head_on) {
            orient({0, 0, 1}, {0, 1, 0});
        } else {
            orient(glm::normalize(dvec3(0, 0.7, 0.7)), glm::normalize(dvec3(0, 0.7, -0.7)));
        }
        put(record + R::velocity, {0, 0, 8});
        write_float(record + R::speed, 8.0f);
        EXPECT_EQ(step(), c.result);
        if (c.result != 0) {
            EXPECT_EQ(read_u8(class_byte), CraftContact::object);
            EXPECT_EQ(touches, std::vector<std::uint32_t>{own}) << "the player's task";
        } else {
            EXPECT_TRUE(touches.empty());
        }
        EXPECT_EQ(hits, c.hits);
        write_u16(ObjectListHeads::at(K::test_list), none);
        end(h);
    }
}

TEST_F(CraftCollision, BadRecordsStopNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::object_index, 1);
            step();
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800F0AD0: object index outside the object state table 0x00000001");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80800000u, bits(dt), rates, rates + 4});
            call_game(ovl0_func_800F0AD0);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800F0AD0: record outside RDRAM at 0x80800000");
}

}  // namespace
