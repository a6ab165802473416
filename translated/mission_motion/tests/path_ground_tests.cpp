// The last two steps of a path follower's frame over a sloping map grid
// read by the real ground queries: the height kept above the ground and the
// alignment of the smoothed normal and of the body's axes with it (flags
// 0x04 and 0x10, each set of constants told apart), and the pitch
// manoeuvre's angle step and turn about the side axis, against glm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/ground_grid.h"
#include "ground/ground.h"
#include "mission_motion/tests/path_follow_fixture.h"
#include "records/camera.h"
#include "records/ground.h"

namespace {

using namespace mission_motion_testing;

glm::vec3 v3(Point p) { return {p.x, p.y, p.z}; }

void expect_near(glm::vec3 got, glm::vec3 want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

float angle_between(glm::vec3 a, glm::vec3 b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

// Each test's expectations come from the axes the frame step builds from
// the curve's angles (columns 1 and 2 of Ry(heading) Rx(pitch) Rz(bank),
// checked against the routine by the path following tests).
struct Axes {
    glm::vec3 up, forward;
};

class PathGround : public PathFollow {
protected:
    static constexpr float clearance = 2.0f;

    void SetUp() override {
        PathFollow::SetUp();
        if (HasFatalFailure()) return;
        plant_ground_game_data(rdram);
        // The terrain rises along x, flat along z, over a 16 x 16 unit grid
        // from the origin: half a unit a unit along x.
        GroundGrid grid = GroundGrid::distinct(8, 8);
        grid.height_step = 0.25f;
        for (int i = 0; i <= 32; ++i)
            for (int k = 0; k <= 32; ++k) grid.set_vertex(i, k, static_cast<std::int8_t>(i));
        plant_ground_grid(rdram, grid);
        write_float(F::clearance_scale, 1.5f);
        write_float(F::aligned_clearance_scale, 0.5f);
        // The two sets of alignment constants told apart: angles in
        // radians, the with-height set's steps a third of the other's.
        plant_alignment(F::with_height, 0.02f, 0.05f);
        plant_alignment(F::alone, 0.02f, 0.15f);
    }
    void plant_alignment(const F::Alignment& k, float limit, float step) {
        write_float(k.normal_angle_scale, 1.0f);
        write_float(k.normal_limit, limit);
        write_float(k.normal_step, step);
        write_float(k.axes_angle_scale, 1.0f);
        write_float(k.axes_limit, limit);
    }
    // A straight node along z across the slope at x = 6, flown from inside.
    void enter_slope() {
        make_node({6, 0, 2}, {6, 0, 14}, 100.0f);
        set_args({block, node, fbits(10.0f), fbits(2.0f)});
        set_stack_arg(2, fbits(0.0f));
        call_game(ovl0_func_800EB1FC);
        put(field(PM::curve_position), get(body + ObjectBody::position));
        for (std::uint32_t f : {PM::sway_amplitude_base, PM::sway_amplitude_override, PM::sway_amplitude,
                                PM::kick_strength, PM::radial_offset, PM::loop_angle, PM::loop_rate})
            write_float(field(f), 0.0f);
        write_float(field(PM::ground_clearance), clearance);
    }
    // The smoothed query's height and normal at x, z.
    float terrain(float x, float z, glm::vec3* normal = nullptr) {
        constexpr std::uint32_t sample = scratch_start + 0xF00;
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
        ctx.r[mips::a3] = mips::sx32(sample);
        call(func_8005CBD0);
        if (normal != nullptr) *normal = v3(get(sample + GroundSample::normal));
        return f0();
    }
    // The axes before the frame's turns, from the angles the curve gave.
    Axes curve_axes() const {
        const glm::mat4 r =
            glm::rotate(glm::mat4(1.0f), motion_float(PM::heading), glm::vec3(0, 1, 0)) *
            glm::rotate(glm::mat4(1.0f), motion_float(PM::pitch), glm::vec3(1, 0, 0)) *
            glm::rotate(glm::mat4(1.0f), motion_float(PM::bank), glm::vec3(0, 0, 1));
        return {glm::vec3(r[1]), glm::vec3(r[2])};
    }
};

// One frame under each combination of the ground flags, the smoothed
// normal starting upright, 0.64 radians from the slope's: the height kept
// (flat query and 1.5 x clearance, or the normal's query and 0.5 x), the
// normal's turn limited to dt x the step of its own set of constants, and
// the axes turned after it about up x normal.
struct GroundCase {
    const char* name;
    std::uint16_t flags;
    bool aligned;
    float step;     // the normal's turn per unit of time; 0 for none
    float lowered;  // the clearance's scale; 0 for no height
    bool flat;      // the height from the flat query
};

TEST_F(PathGround, EachFlagCombinationKeepsItsHeightAndAlignment) {
    const GroundCase cases[] = {
        {"0x04 alone: the flat height, no alignment", ObjectFlags::ground_height, false, 0.0f, 1.5f, true},
        {"0x04 with 0x10: the normal's height, its own step", ObjectFlags::ground_height | ObjectFlags::ground_align,
         true, 0.05f, 0.5f, false},
        {"0x10 alone: no height, the other step", ObjectFlags::ground_align, true, 0.15f, 0.0f, false},
        {"neither", 0, false, 0.0f, 0.0f, false},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        enter_slope();
        write_u16(block + B::object_flags, c.flags);
        const glm::vec3 start(0, 1, 0);
        put(field(PM::ground_normal), {start.x, start.y, start.z});
        for (float dt : {1.0f, 2.0f}) {
            SCOPED_TRACE(dt);
            const glm::vec3 was = v3(get(field(PM::ground_normal)));
            step(dt);
            const Point p = get(body + ObjectBody::position);
            ASSERT_TRUE(p.x > 0 && p.x < 16 && p.z > 0 && p.z < 16) << "on the grid";
            glm::vec3 n;
            const float h = terrain(p.x, p.z, &n);
            const float curve_y = get(field(PM::curve_position)).y;
            if (c.lowered == 0.0f) {
                EXPECT_EQ(p.y, curve_y);
            } else {
                EXPECT_FLOAT_EQ(p.y, (c.flat ? flat_ground(p.x, p.z) : h) - c.lowered * clearance);
            }
            const glm::vec3 normal = v3(get(field(PM::ground_normal)));
            const Axes before = curve_axes();
            const Point u = get(body + ObjectBody::up), f = get(body + ObjectBody::forward);
            if (!c.aligned) {
                EXPECT_EQ(normal, was) << "the smoothed normal is left";
                expect_near(v3(u), before.up, 1e-4f, "up as the curve gave it");
                expect_near(v3(f), before.forward, 1e-4f, "forward as the curve gave it");
                continue;
            }
            const glm::vec3 want = glm::angleAxis(dt * c.step, glm::normalize(glm::cross(was, n))) * was;
            expect_near(normal, want, 1e-3f, "the normal turned by its limit");
            EXPECT_NEAR(angle_between(was, n) - angle_between(normal, n), dt * c.step, 1e-4f);
            const float b = angle_between(before.up, normal);
            ASSERT_GT(b, 0.02f) << "past the axes' limit";
            const glm::quat q = glm::angleAxis(b, glm::normalize(glm::cross(before.up, normal)));
            expect_near(v3(u), q * before.up, 1e-3f, "up");
            expect_near(v3(f), q * before.forward, 1e-3f, "forward");
            expect_near(v3(u), normal, 1e-3f, "up is now the smoothed normal");
        }
    }
}

// A smoothed normal within the limit of the slope's takes it at once; the
// axes then turn onto it in one frame, and on a later frame, already on it
// within the axes' limit, keep the curve's.
TEST_F(PathGround, ANearNormalIsTakenAtOnceAndTheAxesFollowIt) {
    plant_alignment(F::with_height, 0.7f, 0.05f);
    write_float(F::with_height.axes_limit, 0.02f);
    enter_slope();
    write_u16(block + B::object_flags, ObjectFlags::ground_height | ObjectFlags::ground_align);
    put(field(PM::ground_normal), {0, 1, 0});
    step(1.0f);
    const Point p = get(body + ObjectBody::position);
    glm::vec3 n;
    terrain(p.x, p.z, &n);
    ASSERT_GT(angle_between(glm::vec3(0, 1, 0), n), 0.6f) << "a slope that shows";
    EXPECT_EQ(v3(get(field(PM::ground_normal))), n) << "taken as the query gave it";
    expect_near(v3(get(body + ObjectBody::up)), n, 1e-4f, "up on the normal");
    const glm::vec3 f = v3(get(body + ObjectBody::forward));
    EXPECT_NEAR(glm::dot(f, n), 0.0f, 1e-4f) << "forward stays square to up";
    EXPECT_NEAR(glm::length(f), 1.0f, 1e-4f);

    // Now the axes' limit is past the angle the curve's up makes with it.
    write_float(F::with_height.axes_limit, 0.7f);
    step(1.0f);
    const Axes before = curve_axes();
    expect_near(v3(get(body + ObjectBody::up)), before.up, 1e-4f, "within the axes' limit: the curve's up");
}

// Frame by frame the smoothed normal closes on the slope's by dt x step,
// and each frame the body's up is turned onto the smoothed normal.
TEST_F(PathGround, TheSmoothedNormalClosesOnTheSlopeFrameByFrame) {
    enter_slope();
    write_u16(block + B::object_flags, ObjectFlags::ground_align);
    put(field(PM::ground_normal), {0, 1, 0});
    glm::vec3 n;
    terrain(6.0f, 8.0f, &n);
    const float start = angle_between(glm::vec3(0, 1, 0), n);
    for (int frame = 1; frame <= 4; ++frame) {
        step(0.5f);
        const glm::vec3 normal = v3(get(field(PM::ground_normal)));
        EXPECT_NEAR(angle_between(normal, n), start - 0.075f * frame, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
        expect_near(v3(get(body + ObjectBody::up)), normal, 1e-3f, "up on the smoothed normal");
    }
}

// The pitch manoeuvre: the angle's step with its limit and its floor, and
// the turn of both axes about the side axis by
// c_a8 x acos(cos(angle x c_98)) x c_9c, or negated with c_a0, c_a4 on a
// node whose variant is set (c_98, c_9c 1; c_a0 0.5, c_a4 2; c_a8 0.25;
// the limit 5 radians).
struct LoopCase {
    float angle, rate, dt;
    std::uint32_t variant;
    bool held;
    float angle_after, rate_after;
};

std::ostream& operator<<(std::ostream& o, const LoopCase& c) {
    return o << "angle " << c.angle << " rate " << c.rate << " dt " << c.dt << " variant " << c.variant
             << (c.held ? " held" : "");
}

TEST_F(PathGround, ThePitchManoeuvreStepsItsAngleAndTurnsAboutTheSide) {
    for (auto [at, v] : {std::pair{F::loop_limit, 5.0f}, {F::loop_cos_scale, 1.0f}, {F::loop_acos_scale, 1.0f},
                         {F::variant_loop_cos_scale, 0.5f}, {F::variant_loop_acos_scale, 2.0f}, {F::loop_scale, 0.25f}})
        write_float(at, v);
    const LoopCase cases[] = {
        {0.0f, 1.0f, 1.0f, 0, false, 1.0f, 1.0f},
        {1.0f, 1.0f, 0.5f, 0, false, 1.5f, 1.0f},
        {4.5f, 1.0f, 1.0f, 0, false, 5.0f, 0.0f},    // stopped at the limit
        {1.0f, -0.5f, 1.0f, 0, false, 0.5f, -0.5f},
        {0.3f, -0.5f, 1.0f, 0, false, 0.0f, 0.0f},   // stopped at 0: no turn
        {2.0f, 0.0f, 1.0f, 0, false, 2.0f, 0.0f},    // held at its angle, still turned
        {4.0f, 0.0f, 1.0f, 0, false, 4.0f, 0.0f},    // the cosine folds it back below half a turn
        {1.0f, 0.0f, 1.0f, 1, false, 1.0f, 0.0f},
        {3.0f, 1.0f, 1.0f, 1, false, 4.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 0, true, 2.0f, 1.0f},     // a waiting object still manoeuvres
        {0.0f, 0.0f, 1.0f, 0, false, 0.0f, 0.0f},    // none
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        enter_slope();
        write_u32(node + PathRecord::node_variant, c.variant);
        write_float(field(PM::loop_angle), c.angle);
        write_float(field(PM::loop_rate), c.rate);
        if (c.held) write_float(field(PM::hold_time), 10.0f);
        const float param_before = param();
        step(c.dt);
        EXPECT_EQ(param() == param_before, c.held);
        EXPECT_FLOAT_EQ(motion_float(PM::loop_angle), c.angle_after);
        EXPECT_EQ(motion_float(PM::loop_rate), c.rate_after);
        const double folded = c.variant != 0 ? -2.0 * std::acos(std::cos(0.5 * c.angle_after))
                                             : std::acos(std::cos(static_cast<double>(c.angle_after)));
        const float a = static_cast<float>(0.25 * folded);
        const Axes before = curve_axes();
        const glm::vec3 side = glm::cross(before.up, before.forward);
        const glm::quat q = glm::angleAxis(a, side);
        expect_near(v3(get(body + ObjectBody::forward)), q * before.forward, 1e-3f, "forward");
        expect_near(v3(get(body + ObjectBody::up)), q * before.up, 1e-3f, "up");
    }
}
}  // namespace
