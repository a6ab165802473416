// Wander around a centre: straight flight without random turns, the
// random turns' timers and angles from the generator, the two return turns
// at the edge, a running turn kept to the margin, the turn limited per
// frame against glm, and the ground flag's flat turns and height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mission_motion/tests/wander_fixture.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "records/addresses.h"

namespace {

using namespace mission_motion_testing;

class WanderCentre : public WanderTest {
protected:
    void SetUp() override {
        WanderTest::SetUp();
        if (HasFatalFailure()) return;
        enter(MotionMode::wander_centre);
    }
};

TEST_F(WanderCentre, WithoutAnIntervalItFliesStraightUntilTheEdge) {
    // From (10, 0, -5) along z: the look-ahead point (one velocity ahead)
    // leaves the radius 20 round (5, 0, -5) once z + 10 passes about 14.4.
    const glm::vec3 f(0, 0, 1);
    set_body({10, 0, -5}, f, {0, 1, 0});
    write_float(field(WM::turn_timer), 3.0f);
    int frames = 0;
    while (true) {
        const glm::vec3 ahead = position() + v3(get(body + ObjectBody::velocity)) - glm::vec3(5, 0, -5);
        if (glm::length(ahead) >= 20.0f) break;
        const glm::vec3 was = position();
        frame();
        ++frames;
        ASSERT_LT(frames, 40);
        EXPECT_EQ(forward(), f);
        EXPECT_EQ(turning(), 0u);
        EXPECT_NEAR(position().z, was.z + 1.0f, 1e-5f);
        EXPECT_EQ(position().x, 10.0f);
    }
    EXPECT_GE(frames, 10);
    EXPECT_EQ(read_u32(random_seed), 0x2468ACE1u) << "no draws";
    EXPECT_EQ(motion_float(WM::turn_timer), 3.0f) << "the timer does not run";
    const glm::vec3 n = glm::normalize(position() + v3(get(body + ObjectBody::velocity)) - glm::vec3(5, 0, -5));
    frame();
    EXPECT_EQ(turning(), 1u) << "the first return turn";
    expect_near(desired(), glm::reflect(f, n), 1e-4f, "the heading mirrored at the plane normal to n");
}

// A look-ahead point on the centre: the outward direction is d over the
// constant, so every vector stays a number (over 0 they would all be NaN).
TEST_F(WanderCentre, OnTheCentreTheDirectionIsDividedByTheConstant) {
    write_float(area + WanderArea::radius, 0.0f);  // outside even there
    set_body({5, 0, -5}, {0, 0, 1}, {0, 1, 0});
    frame();
    EXPECT_EQ(turning(), 1u);
    for (float c : {desired().x, desired().y, desired().z, forward().x, forward().y, forward().z})
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_NEAR(glm::length(desired()), 0.0f, 1e-6f) << "a half turn about a zero axis";
    EXPECT_EQ(forward(), glm::vec3(0, 0, 1));
}

struct MarginCase {
    const char* name;
    float distance;  // of the look-ahead point from the centre
    bool keeps_turning;
};
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

class WanderMargin : public WanderCentre, public ::testing::WithParamInterface<MarginCase> {};

// A random turn towards +x runs slowly; the object is put at the case's
// distance straight along +z from the centre.
TEST_P(WanderMargin, ARunningTurnGoesOnUpToTheMargin) {
    const MarginCase& c = GetParam();
    set_body(glm::vec3(5, 0, -5 + c.distance), {0, 0, 1}, {0, 1, 0});
    set_desired({1, 0, 0});
    write_float(field(WM::wander_turn_rate), 1.0f);
    set_turn(1, 0);
    frame();
    EXPECT_EQ(turning(), c.keeps_turning ? 1u : 0u);
    EXPECT_EQ(turn_done(), 0u);
    EXPECT_EQ(desired(), glm::vec3(1, 0, 0)) << "the turn's direction is kept";
    if (c.keeps_turning) {
        expect_near(forward(), turned({0, 0, 1}, 0.1f, {0, 1, 0}), 1e-5f, "a tenth of a degree towards +x");
    } else {
        EXPECT_EQ(forward(), glm::vec3(0, 0, 1));
        frame();
        EXPECT_EQ(turning(), 1u) << "the next frame begins the first return turn";
        expect_near(desired(), {0, 0, -1}, 1e-4f, "straight back");
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, WanderMargin,
                         ::testing::Values(MarginCase{"inside", 19.0f, true}, MarginCase{"at_the_radius", 20.0f, true},
                                           MarginCase{"within_the_margin", 24.5f, true},
                                           MarginCase{"at_the_margin", 25.0f, false},
                                           MarginCase{"beyond_the_margin", 31.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ground flag: the desired direction loses its y and is made unit each
// frame, so the object turns only about the vertical, and its height is the
// ground's under it.
TEST_F(WanderCentre, TheGroundFlagFlattensTheDesiredDirectionEveryFrame) {
    plant_ground_game_data(rdram);
    GroundGrid grid = GroundGrid::distinct(8, 8);
    grid.height_step = 0.25f;
    for (int i = 0; i <= 32; ++i)
        for (int k = 0; k <= 32; ++k) grid.set_vertex(i, k, static_cast<std::int8_t>(i + k / 2));
    plant_ground_grid(rdram, grid);
    write_u16(block + B::object_flags, ObjectFlags::ground_height);
    set_body({6, 0, 2}, {0, 0, 1}, {0, 1, 0});
    write_float(field(WM::wander_speed), 1.0f);
    write_float(field(WM::wander_turn_rate), 40.0f);
    set_turn(1, 0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        set_desired(glm::vec3(0.6f, 0.8f, 0.0f));
        frame();
        EXPECT_EQ(desired().y, 0.0f);
        EXPECT_NEAR(desired().x, 1.0f, 1e-6f);
        EXPECT_NEAR(forward().y, 0.0f, 1e-6f) << "turned about the vertical only";
        EXPECT_NEAR(up().y, 1.0f, 1e-5f);
        EXPECT_EQ(position().y, flat_ground(position().x, position().z));
    }
    expect_near(forward(), turned({0, 0, 1}, 24.0f, {0, 1, 0}), 1e-4f, "four degrees a frame");
}

// ---- the random turns against the generator's model ----

struct DrawCase {
    std::uint32_t seed;
    float interval, interval_spread, angle, angle_spread;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class WanderDraws : public WanderCentre, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(WanderDraws, TheTimerAndAngleComeFromThreeDraws) {
    const DrawCase& c = GetParam();
    random_turns(c.interval, c.interval_spread, c.angle, c.angle_spread, 45.0f);
    set_body({5, 0, -5}, {0, 0, 1}, {0, 1, 0});
    write_float(field(WM::turn_timer), 0.05f);
    write_u32(random_seed, c.seed);
    const std::vector<std::uint32_t> r = mission_objects_testing::model_draws(c.seed, 3);
    frame();
    // Each sum formed in double from single-precision parts.
    auto drawn = [](std::uint32_t draw, float base, float spread) {
        const float part = std::fabs((static_cast<float>(draw & 0x7F) - 64.0f) / (64.0f / spread));
        return static_cast<float>(static_cast<double>(base) + static_cast<double>(part));
    };
    EXPECT_EQ(motion_float(WM::turn_timer), drawn(r[0], c.interval, c.interval_spread));
    const float angle = drawn(r[1], c.angle, c.angle_spread) * ((r[2] & 1) != 0 ? 1.0f : -1.0f);
    expect_near(desired(), turned({0, 0, 1}, angle, {0, 1, 0}), 1e-4f, "forward turned about up");
    EXPECT_EQ(turning(), 1u);
    EXPECT_EQ(motion_float(WM::wander_turn_rate), 45.0f) << "the random turn's rate";
}

INSTANTIATE_TEST_SUITE_P(Seeds, WanderDraws,
                         ::testing::Values(DrawCase{1, 2.0f, 1.0f, 10.0f, 30.0f},
                                           DrawCase{0x1234567, 0.5f, 3.0f, 20.0f, 90.0f},
                                           DrawCase{0x89ABCDEF, 1.0f, 0.25f, 5.0f, 10.0f},
                                           DrawCase{42, 3.0f, 8.0f, 45.0f, 60.0f},
                                           DrawCase{0xFFFFFFFF, 0.1f, 0.1f, 15.0f, 1.0f}),
                         [](const auto& info) { return "seed" + std::to_string(info.index); });

TEST_F(WanderCentre, NoTurnBeginsBeforeTheTimerRunsOut) {
    random_turns(1.0f, 1.0f, 10.0f, 10.0f, 45.0f);
    set_body({5, 0, -5}, {0, 0, 1}, {0, 1, 0});
    write_float(field(WM::turn_timer), 0.25f);
    frame();
    EXPECT_FLOAT_EQ(motion_float(WM::turn_timer), 0.15f);
    EXPECT_EQ(turning(), 0u);
    EXPECT_EQ(read_u32(random_seed), 0x2468ACE1u);
}

// ---- the turns ----

// A turn of more than the frame's limit turns both axes by the limit about
// forward x desired, then the frame is made orthonormal again; one of less
// ends at the desired direction the next frame.
TEST_F(WanderCentre, TheTurnIsLimitedPerFrameAndTheAxesStayOrthonormal) {
    const glm::vec3 f = glm::normalize(glm::vec3(0.2f, 0.3f, 0.9f));
    const glm::vec3 u = glm::normalize(glm::cross(f, glm::cross(glm::vec3(0, 1, 0), f)));
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1.0f, -0.2f));
    const glm::vec3 d = turned(f, 60.0f, glm::cross(f, axis));
    set_body({5, 0, -5}, f, u);
    set_desired(d);
    write_float(field(WM::wander_turn_rate), 100.0f);  // 10 degrees at 0.1
    set_turn(1, 0);
    frame();
    const glm::vec3 about = glm::cross(f, d);
    expect_near(forward(), turned(f, 10.0f, about), 1e-4f, "forward");
    expect_near(up(), turned(u, 10.0f, about), 1e-4f, "up");
    EXPECT_NEAR(glm::length(forward()), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::length(up()), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::dot(forward(), up()), 0.0f, 1e-6f);
    expect_near(v3(get(body + ObjectBody::velocity)), forward() * 10.0f, 1e-5f, "velocity along the new heading");
    // The last 5 degrees of a 10-degree limit: turned by 5, then ended.
    set_desired(turned(forward(), 5.0f, about));
    const glm::vec3 target = desired();
    frame();
    EXPECT_EQ(turning(), 1u);
    expect_near(forward(), target, 1e-4f, "the remaining angle, not the limit");
    frame();
    EXPECT_EQ(turning(), 0u);
    EXPECT_EQ(turn_done(), 1u);
    EXPECT_EQ(forward(), desired()) << "copied at the end";
}

// Outside after a completed turn: while the object still points outward by
// less than the limit it turns further, about n x forward, by the rest of
// the constant angle; pointing inward it goes on.
TEST_F(WanderCentre, TheSecondReturnTurnOnlyWhileStillPointingOutward) {
    for (float off : {30.0f, 59.0f, 61.0f, 120.0f}) {
        SCOPED_TRACE(off);
        const glm::vec3 n(0, 0, 1);
        const glm::vec3 f = turned(n, off, {0, 1, 0});
        set_body(glm::vec3(5, 0, 18), f, {0, 1, 0});
        set_desired({9, 9, 9});
        write_float(field(WM::wander_turn_rate), 0.0f);
        set_turn(0, 1);
        frame();
        if (off < centre_second_limit) {
            EXPECT_EQ(turning(), 1u);
            EXPECT_EQ(turn_done(), 0u);
            expect_near(desired(), turned(f, centre_second_from - off, glm::cross(n, f)), 1e-3f, "the further turn");
            EXPECT_EQ(motion_float(WM::wander_turn_rate), 30.0f) << "the return rate";
        } else {
            EXPECT_EQ(turning(), 0u);
            EXPECT_EQ(turn_done(), 1u);
            EXPECT_EQ(desired(), glm::vec3(9, 9, 9));
        }
    }
}

// ---- through the dispatcher, nothing stood in ----

TEST_F(WanderCentre, ThreeHundredFramesStayNearTheAreaAndTurnAtRandom) {
    set_body({0, 0, -5}, glm::normalize(glm::vec3(1, 0, 2)), {0, 1, 0});
    enter(MotionMode::wander_centre, 10.0f, 90.0f);
    random_turns(0.5f, 1.0f, 10.0f, 40.0f, 60.0f);
    float farthest = 0.0f;
    int outside = 0;
    glm::vec3 first = forward();
    float widest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        frame(1.0f / 30);
        const float r = glm::length(position() - glm::vec3(5, 0, -5));
        ASSERT_TRUE(std::isfinite(r)) << i;
        farthest = std::max(farthest, r);
        if (r > 20.0f) ++outside;
        ASSERT_NEAR(glm::length(forward()), 1.0f, 1e-3f) << i;
        widest = std::max(widest, std::acos(std::clamp(glm::dot(first, forward()), -1.0f, 1.0f)));
    }
    EXPECT_LT(farthest, 20.0f + 25.0f) << "turned back at the edge";
    EXPECT_GT(widest, 1.5f) << "it wandered";
    EXPECT_NE(read_u32(random_seed), 0x2468ACE1u) << "random turns were drawn";
    EXPECT_EQ(mode(), MotionMode::wander_centre);
}

}  // namespace
