// The terrain clearance and the line of sight, on the planted ground that
// grows downward (a plain at y = 1000 below the camera) with a cliff where a
// case raises one, and instances with bounding spheres for the solid
// objects of the blocker list.
#include "camera/tests/camera_fixture.h"

#include <cmath>
#include <vector>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "records/assets.h"
#include "tasks/tasks.h"

namespace {

using namespace camera_test;

class Obstruction : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        set_matrix(target_at, glm::dmat3(1), {0, 900, 500});
    }
    void raise_cliff(float from, float to) {
        world.raise_terrain(from, to);
        world.plant_terrain(rdram);
    }
    // A cliff from x = 50 on, its foot at x = 50 exactly at the sight
    // lines' height of 900 (height step 4): the sight line from the target
    // at x = 0 to the camera at 100 goes into it there.
    void cliff_at_fifty() {
        world.terrain = translated::testing::CameraWorld::plain_terrain(1000.0f, 4.0f);
        world.raise_terrain(50.0f, 50.0f, -25);
        world.raise_terrain(50.5f, 1.0e9f);
        world.plant_terrain(rdram);
    }

    glm::dvec3 vec_of(const std::vector<std::uint8_t>& bytes) const {
        glm::dvec3 v;
        for (int i = 0; i < 3; ++i) {
            std::uint32_t w = 0;
            for (int b = 0; b < 4; ++b) w = (w << 8) | bytes[4 * i + b];
            v[i] = std::bit_cast<float>(w);
        }
        return v;
    }
    void clear_terrain(std::uint32_t c) {
        set_args({c});
        call(func_800440D0);
    }
    void line_of_sight(std::uint32_t c, float dt) {
        set_args({c, bits(dt)});
        call(func_80045038);
    }
    // A camera at `at`, looking at the target point.
    std::uint32_t watcher(glm::dvec3 at) {
        const std::uint32_t c = current();
        set_flags(c, CameraRecord::flag_line_of_sight);
        write_u32(c + CameraRecord::target, target_at);
        set_vec(c + CameraRecord::position, at);
        set_vec(c + CameraRecord::translation, at);
        return c;
    }
};

// The world's queries answer as the routines they stand for do, and the
// planted ground as the ground routines sample it: a record of 0 is none and
// nothing is written through it.
TEST_F(Obstruction, TheWorldsQueriesWriteNoRecordWhenGivenNone) {
    const std::vector<std::uint8_t> low(0x40, 0x5A);
    write_bytes(0x80000000u, low);
    world.spheres = {{0x80610000u, 0, 1000, 100, 10}};
    world.plant_instances(rdram);
    const std::uint32_t point = 0x80620000u, vector = 0x80620010u;
    set_vec(point, {0, 1000, 0});
    set_vec(vector, {0, 0, 200});
    mips::set_fpr_s(&ctx, 12, 3.0f);
    mips::set_fpr_s(&ctx, 14, 4.0f);
    ctx.r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx.r[mips::a3] = 0;
    translated::support::call(rdram, &ctx, func_8005C7E0, {});
    EXPECT_EQ(mips::fpr_s(&ctx, 0), 1000.0f) << "the plain";
    EXPECT_EQ(mips::lo32(translated::support::call(rdram, &ctx, func_8005F388, {mips::addr(0x80610000u), mips::addr(point), mips::addr(vector), 0})), 1u);
    set_vec(point, {0, 900, 0});  // above the ground, which y grows into
    set_vec(vector, {0, 200, 0});
    EXPECT_EQ(mips::lo32(translated::support::call(rdram, &ctx, func_8005D7A0,
                                                   {mips::addr(point), mips::addr(vector), mips::addr(CameraGlobals::terrain_query), 0})),
              1u);
    EXPECT_EQ(read_bytes(0x80000000u, 0x40), low);
}

TEST_F(Obstruction, TheListenerResetGivesTheViewersZ) {
    set_vec(current() + CameraRecord::translation, {1, 2, 3.5});
    EXPECT_EQ(mips::lo32(translated::support::call(rdram, &ctx, func_8005B4A0, {})), bits(3.5f));
    EXPECT_EQ(vec(CameraGlobals::camera_position_copies), glm::dvec3(1, 2, 3.5));
    EXPECT_EQ(vec(CameraGlobals::camera_position_copies_second), glm::dvec3(1, 2, 3.5));
}

TEST_F(Obstruction, ACameraThatIsNotCurrentGetsOnlyGroundClearance) {
    const std::uint32_t c = preset(1);
    set_vec(c + CameraRecord::position, {0, 990, 0});
    set_vec(c + CameraRecord::translation, {0, 990, 0});
    clear_terrain(c);
    EXPECT_TRUE(calls().empty()) << "no corners, and the ground asked directly";
    EXPECT_EQ(field(c, CameraRecord::position + 4), 1000.0f - D::preset_set[7]);
    EXPECT_EQ(field(c, CameraRecord::translation + 4), 1000.0f - D::preset_set[7]);
    stand_ins.clear();
    set_vec(c + CameraRecord::translation, {0, 900, 0});
    set_vec(c + CameraRecord::position, {0, 900, 0});
    clear_terrain(c);
    EXPECT_EQ(field(c, CameraRecord::position + 4), 900.0f) << "high enough already";
}

TEST_F(Obstruction, TheCurrentCamerasCornersArePushedOutOneAfterAnother) {
    const std::uint32_t c = current();
    set_matrix(c + CameraRecord::matrix, glm::dmat3(1), {0, 0, 0});
    set_vec(c + CameraRecord::position, {0, 0, 0});
    // A cliff left of x = -5, reaching up past the camera.
    raise_cliff(-1.0e9f, -5.0f);
    clear_terrain(c);
    // The first corner lies at negative x, through the cliff: the camera
    // goes back from the hit, away from the corner; the next two, at
    // positive x, are clear from there; the last one, at negative x again,
    // pushes it once more.
    EXPECT_EQ(count("normalise"), 3u) << "the corner direction, then each hit";
    const glm::dvec3 pushed = vec(c + CameraRecord::position);
    EXPECT_GT(pushed.x, -5.0);
    EXPECT_LT(pushed.z, 0.0) << "back, away from the corners";
    EXPECT_EQ(vec(c + CameraRecord::translation), pushed);
    // Without the cliff the plain lies far below the corners: nothing moves.
    world.terrain = translated::testing::CameraWorld::plain_terrain(1000.0f);
    world.plant_terrain(rdram);
    stand_ins.clear();
    set_vec(c + CameraRecord::position, {0, 0, 0});
    set_vec(c + CameraRecord::translation, {0, 0, 0});
    clear_terrain(c);
    EXPECT_EQ(count("normalise"), 1u);
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(0, 0, 0));
}

TEST_F(Obstruction, TheCornerDirectionSpansTheNearVolume) {
    const std::uint32_t c = current();
    clear_terrain(c);
    const auto& first = stand_ins.log().front();
    ASSERT_EQ(first.name, "normalise");
    const glm::dvec3 d = vec_of(first.records[0]);
    const double half_angle = D::field_of_view / 2 * M_PI / 180;
    EXPECT_NEAR(d.x, -320.0 / 224 / 2, 1e-6);
    EXPECT_NEAR(d.y, -0.5, 1e-6);
    EXPECT_NEAR(d.z, 1 / std::tan(half_angle), 1e-4);
}

struct QuietCase {
    const char* name;
    std::uint32_t mission;
    std::uint16_t current_mode, mode;
    std::uint16_t flags;
    bool checked_corners, checked_ground;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class Quiet : public Obstruction, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(Quiet, MissionTenAndModeThreeLeaveTheCameraAlone) {
    const QuietCase& k = GetParam();
    write_u32(CameraGlobals::game_mission_number, k.mission);
    const std::uint32_t c = current();
    set_kind(c, 0, k.current_mode);
    set_flags(c, k.flags);
    const std::uint32_t subject = k.mode == k.current_mode ? c : preset(1);
    if (subject != c) set_kind(subject, 0, k.mode);
    // 10 under the plain's clearance of 20: the ground check lifts it.
    set_field(subject, CameraRecord::ground_clearance, 20.0f);
    set_vec(subject + CameraRecord::translation, {0, 990, 0});
    set_vec(subject + CameraRecord::position, {0, 990, 0});
    clear_terrain(subject);
    // Only the corners normalise their direction.
    EXPECT_EQ(count("normalise") > 0, k.checked_corners);
    EXPECT_EQ(field(subject, CameraRecord::translation + 4) != 990.0f, k.checked_ground);
}

INSTANTIATE_TEST_SUITE_P(Cases, Quiet,
                         ::testing::Values(QuietCase{"mission_ten", 10, 0, 0, 0, false, false},
                                           QuietCase{"other_mission", 9, 0, 0, 0, true, true},
                                           QuietCase{"current_in_mode_three", 0, 3, 3, 0, false, false},
                                           QuietCase{"another_while_the_current_is_in_mode_three", 0, 3, 0, 0, false, false},
                                           QuietCase{"timed_switch_skips_the_corners", 0, 0, 0, CameraRecord::flag_timed_switch, false, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Obstruction, ALineOfSightBlockedForExactlyTheLimitWaits) {
    cliff_at_fifty();
    const std::uint32_t c = watcher({100, 900, 500});
    // No near-volume check after the jump: the blocking point itself shows.
    set_flags(c, CameraRecord::flag_line_of_sight | CameraRecord::flag_timed_switch);
    set_field(c, CameraRecord::blocked_time, D::terrain_blocked_limit - 0.25f);
    line_of_sight(c, 0.25f);
    EXPECT_EQ(field(c, CameraRecord::blocked_time), D::terrain_blocked_limit);
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(100, 900, 500));
    line_of_sight(c, 0.25f);
    EXPECT_EQ(field(c, CameraRecord::blocked_time), 0.0f) << "reset after the jump";
    EXPECT_NEAR(vec(c + CameraRecord::position).x, 50.0, 1e-3) << "at the blocking point";
    EXPECT_TRUE(published());
}

TEST_F(Obstruction, ObjectsKeepTheCameraClimbingEveryFrame) {
    const std::uint32_t list = call_v0(func_80037558, {0, create(5)});
    const std::uint32_t task = chain(list)[1];
    const std::uint32_t instance = 0x80620000u;
    write_u32(record_of(task) + GameTaskRecord::instance, instance);
    write_u16(CameraGlobals::camera_blocker_list, static_cast<std::uint16_t>(list));
    world.spheres.push_back({instance, 50, 900, 500, 10});
    world.plant_instances(rdram);
    const std::uint32_t c = watcher({100, 900, 500});
    std::vector<float> heights;
    for (int i = 0; i < 4; ++i) {
        line_of_sight(c, 0.125f);
        heights.push_back(field(c, CameraRecord::position + 4));
    }
    EXPECT_EQ(heights, (std::vector<float>{900, 900, 899.875f, 899.75f})) << "past the limit, up every frame";
    EXPECT_EQ(field(c, CameraRecord::blocked_time), 0.5f) << "never reset while blocked";
    EXPECT_EQ(field(c, CameraRecord::translation + 4), 899.75f);
    world.spheres[0].y = 2000;  // moved off the line
    world.plant_instances(rdram);
    line_of_sight(c, 0.125f);
    EXPECT_EQ(field(c, CameraRecord::blocked_time), 0.0f) << "clear again";
}

TEST_F(Obstruction, ThePlayersOwnObjectAndTasksWithoutAnInstanceNeverBlock) {
    const std::uint32_t own = create(9), bare = create(8), far = create(7);
    const std::uint32_t list = call_v0(func_80037558, {0, own});
    for (std::uint32_t t : {bare, far}) call_v0(func_80035A54, {list, record_of(t)});
    write_u32(record_of(own) + GameTaskRecord::instance, 0x80620000u);
    write_u32(record_of(far) + GameTaskRecord::instance, 0x80620100u);
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(own));
    write_u16(CameraGlobals::camera_blocker_list, static_cast<std::uint16_t>(list));
    world.spheres.push_back({0x80620000u, 50, 900, 500, 10});
    world.spheres.push_back({0x80620100u, 50, 2000, 500, 10});  // off the line
    world.plant_instances(rdram);
    const std::uint32_t c = watcher({100, 900, 500});
    set_field(c, CameraRecord::blocked_time, 3.0f);
    line_of_sight(c, 0.125f);
    EXPECT_EQ(field(c, CameraRecord::blocked_time), 0.0f);
    // A tested object's sphere took a slot.
    EXPECT_EQ(read_u8(0x80620000u + ModelInstance::slot), 0u) << "the player's own object is not tested";
    EXPECT_NE(read_u8(0x80620100u + ModelInstance::slot), 0u) << "only the other object with an instance";
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, 0xFFFF);
    line_of_sight(c, 0.125f);
    EXPECT_EQ(field(c, CameraRecord::blocked_time), 0.125f) << "not the player's: it blocks";
}

TEST_F(Obstruction, TheLineOfSightRestsInMissionTenAtTheEndAndWithoutATarget) {
    cliff_at_fifty();
    const std::uint32_t c = watcher({100, 900, 500});
    write_u32(CameraGlobals::game_mission_number, 10);
    line_of_sight(c, 1.0f);
    write_u32(CameraGlobals::game_mission_number, 0);
    write_u32(CameraGlobals::mission_end_code, 5);
    line_of_sight(c, 1.0f);
    write_u32(CameraGlobals::mission_end_code, 0);
    write_u32(c + CameraRecord::target, 0);
    line_of_sight(c, 1.0f);
    EXPECT_TRUE(stand_ins.log().empty());
    EXPECT_EQ(field(c, CameraRecord::blocked_time), 0.0f);
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(100, 900, 500)) << "never moved to the cliff";
}

}  // namespace
