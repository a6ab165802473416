// Wander inside a box: the side code of the look-ahead point and its wall
// normal from the planted table, the mirror at that wall, a point outside
// only in y counting as inside, and a new return turn at once when far
// outside during a turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "mission_motion/tests/wander_fixture.h"
#include "records/addresses.h"

namespace {

using namespace mission_motion_testing;

class WanderBox : public WanderTest {
protected:
    void SetUp() override {
        WanderTest::SetUp();
        if (HasFatalFailure()) return;
        enter(MotionMode::wander_box);
    }
    // The planted float at a table address.
    static float wall_at(std::uint32_t address) { return wall[(address - wall_first) / 4]; }
};

struct SideCase {
    std::uint32_t code;
    glm::vec3 position;  // of the look-ahead point; the box spans x -10..10, z -20..20
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << "code " << c.code; }

class WanderWalls : public WanderBox, public ::testing::WithParamInterface<SideCase> {};

// The first return turn mirrors the heading at the wall: minus the forward
// axis turned a half turn about the wall normal (x, 0, z) as it stands in
// the table, through the same quaternion product as glm's.
TEST_P(WanderWalls, TheSideCodeTakesItsWallNormal) {
    const SideCase& c = GetParam();
    const glm::vec3 f = glm::normalize(glm::vec3(0.3f, 0.1f, 0.9f));
    set_body(c.position, f, glm::normalize(glm::cross(f, glm::vec3(1, 0, 0))));
    set_turn(0, 0);
    frame();
    float x = 0.0f, z = 0.0f;
    for (const WB::WallNormal& w : WB::wall_normals)
        if (w.code == c.code) {
            x = w.x != 0 ? wall_at(w.x) : 0.0f;
            z = w.z != 0 ? wall_at(w.z) : 0.0f;
        }
    const glm::quat q(std::cos(glm::radians(90.0f)), std::sin(glm::radians(90.0f)) * glm::vec3(x, 0, z));
    const glm::quat r = q * glm::quat(0, f) * glm::conjugate(q);
    expect_near(desired(), -glm::vec3(r.x, r.y, r.z), 1e-4f, "mirrored at the wall");
    EXPECT_EQ(turning(), 1u);
    EXPECT_EQ(motion_float(WM::wander_turn_rate), 30.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, WanderWalls,
    ::testing::Values(SideCase{WB::x_below, {-12, 0, 0}}, SideCase{WB::x_above, {12, 0, 0}},
                      SideCase{WB::z_below, {0, 0, -22}}, SideCase{WB::z_above, {0, 0, 22}},
                      SideCase{WB::x_below | WB::z_below, {-12, 0, -22}},
                      SideCase{WB::x_above | WB::z_below, {12, 0, -22}},
                      SideCase{WB::x_below | WB::z_above, {-12, 0, 22}},
                      SideCase{WB::x_above | WB::z_above, {12, 3, 22}}),
    [](const auto& info) { return "code" + std::to_string(info.param.code); });

// Above or below the box but inside it in x and z: inside. The random
// turns' timer runs and the completed turn is forgotten.
TEST_F(WanderBox, OutsideOnlyInYCountsAsInside) {
    for (float y : {-40.0f, 40.0f}) {
        SCOPED_TRACE(y);
        random_turns(2.0f, 1.0f, 10.0f, 10.0f, 20.0f);
        write_float(field(WM::turn_timer), 1.0f);
        set_body({0, y, 0}, {0, 0, 1}, {0, 1, 0});
        set_desired({9, 9, 9});
        set_turn(0, 1);
        frame();
        EXPECT_FLOAT_EQ(motion_float(WM::turn_timer), 0.9f);
        EXPECT_EQ(turn_done(), 0u);
        EXPECT_EQ(turning(), 0u);
        EXPECT_EQ(desired(), glm::vec3(9, 9, 9));
    }
}

struct FarCase {
    const char* name;
    glm::vec3 position;
    bool far;
};
void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }

class WanderFar : public WanderBox, public ::testing::WithParamInterface<FarCase> {};

// During a turn, a look-ahead point beyond a wall by more than the margins
// (6 below, 7 above) begins a new return turn at once: forward turned about
// n x forward by the constant angle less a, n the way from the box's centre.
TEST_P(WanderFar, FarOutsideDuringATurnTurnsBackAtOnce) {
    const FarCase& c = GetParam();
    const glm::vec3 f = glm::normalize(glm::vec3(0.5f, 0.0f, 0.8f));
    set_body(c.position, f, {0, 1, 0});
    set_desired({0, 0, -1});
    write_float(field(WM::wander_turn_rate), 0.0f);
    set_turn(1, 1);
    frame();
    EXPECT_EQ(turning(), 1u);
    if (c.far) {
        const glm::vec3 n = glm::normalize(c.position);  // the box's centre is the origin
        const float a = glm::degrees(std::acos(std::clamp(glm::dot(n, f), -1.0f, 1.0f)));
        expect_near(desired(), turned(f, box_second_from - a, glm::cross(n, f)), 1e-3f, "the new return turn");
        EXPECT_EQ(turn_done(), 0u);
        EXPECT_EQ(motion_float(WM::wander_turn_rate), 30.0f);
    } else {
        EXPECT_EQ(desired(), glm::vec3(0, 0, -1)) << "the running turn goes on";
        EXPECT_EQ(turn_done(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, WanderFar,
                         ::testing::Values(FarCase{"x_below_far", {-16.5f, 0, 0}, true},
                                           FarCase{"x_below_near", {-15.5f, 0, 0}, false},
                                           FarCase{"x_above_far", {17.5f, 0, 0}, true},
                                           FarCase{"x_above_near", {16.5f, 0, 0}, false},
                                           FarCase{"z_below_far", {0, 0, -26.5f}, true},
                                           FarCase{"z_above_far", {0, 0, 27.5f}, true},
                                           FarCase{"z_above_near", {0, 0, 26.5f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a completed turn, outside: a further turn while the object points
// outward by less than the limit, otherwise nothing.
TEST_F(WanderBox, AfterATurnOnlyAnOutwardHeadingTurnsFurther) {
    for (float off : {20.0f, 49.0f, 51.0f, 100.0f}) {
        SCOPED_TRACE(off);
        const glm::vec3 n(1, 0, 0);
        const glm::vec3 f = turned(n, off, {0, 1, 0});
        set_body({12, 0, 0}, f, {0, 1, 0});
        set_desired({9, 9, 9});
        set_turn(0, 1);
        frame();
        EXPECT_EQ(turning(), off < box_second_limit ? 1u : 0u);
        if (off < box_second_limit)
            expect_near(desired(), turned(f, box_second_from - off, glm::cross(n, f)), 1e-3f, "the further turn");
        else
            EXPECT_EQ(desired(), glm::vec3(9, 9, 9));
    }
}

// ---- through the dispatcher, nothing stood in ----

TEST_F(WanderBox, ThreeHundredFramesStayNearTheBox) {
    set_body({-3, 0, 4}, glm::normalize(glm::vec3(1, 0, 2)), {0, 1, 0});
    enter(MotionMode::wander_box, 10.0f, 90.0f);
    random_turns(0.5f, 1.0f, 10.0f, 40.0f, 60.0f);
    float widest_x = 0.0f, widest_z = 0.0f;
    for (int i = 0; i < 300; ++i) {
        frame(1.0f / 30);
        const glm::vec3 p = position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << i;
        widest_x = std::max(widest_x, std::fabs(p.x));
        widest_z = std::max(widest_z, std::fabs(p.z));
        ASSERT_NEAR(glm::length(forward()), 1.0f, 1e-3f) << i;
    }
    EXPECT_LT(widest_x, 10.0f + 20.0f);
    EXPECT_LT(widest_z, 20.0f + 20.0f);
    EXPECT_NE(read_u32(random_seed), 0x2468ACE1u) << "random turns were drawn";
    EXPECT_EQ(mode(), MotionMode::wander_box);
}

}  // namespace
