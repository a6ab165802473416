// The aiming step with a live target linked to the emplacement's record:
// the error thresholds and the turning sound, the limited turn against
// glm's rotation, the yaw and pitch against atan2 with their signs in each
// quadrant, a full turn that leaves no error, and both elevation limits.
#include "mission_object_kinds/tests/emplacement_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "math/math.h"

namespace {

using namespace emplacement_test;
using L = TargetLink;

constexpr float degrees = AimValues::degrees, still = AimValues::still,
                noisy = AimValues::noisy, rate_scale = AimValues::rate_scale,
                full = AimValues::full, shape = AimValues::shape;

class EmplacementAim : public Emplacement {
protected:
    static constexpr std::uint32_t target_body = scratch_start + 0x3000;

    void SetUp() override {
        Emplacement::SetUp();
        if (HasFatalFailure()) return;
        plant_aim_world();
        h_ = spawn(plant(13));
        b_ = block_of(h_);
        target_ = TaskTest::create(60, 0);
        link_target({0, 0, 20});
    }
    void TearDown() override {
        if (h_ != 0) {
            end(h_);
            end(target_);
        }
        Emplacement::TearDown();
    }

    // The target at an offset from the emplacement (10, 20, 30).
    void link_target(glm::vec3 offset) {
        const float at[3] = {10.0f + offset.x, 20.0f + offset.y, 30.0f + offset.z};
        Emplacement::link_target(h_, target_, target_body, at);
    }
    void aim(float seconds = 1.0f / 30.0f) {
        set_args({b_, std::bit_cast<std::uint32_t>(seconds)});
        call_game(ovl0_func_800BA238);
    }
    // The error the step finds: the arccosine of the dot it hands the
    // landed arccosine, in degrees, measured by a step that cannot turn, on
    // a gun made silent for it (the small-error branch then touches
    // nothing) and given its sound byte back.
    float error() {
        const std::uint8_t plays = read_u8(b_ + B::turning_plays);
        write_u8(b_ + B::turning_plays, 0);
        const float y = read_float(b_ + B::yaw), p = read_float(b_ + B::pitch);
        const float kept = read_float(D::aim_still);
        write_float(D::aim_still, 1e9f);
        float dot = 0.0f;
        {
            CallRecorder rec(rdram, ctx);
            rec.trace(true);
            aim();
            rec.trace(false);
            const auto calls = rec.named({"func_80017DE4"});
            EXPECT_FALSE(calls.empty()) << "no error was measured";
            if (!calls.empty()) dot = calls[0].f12;
        }
        write_float(D::aim_still, kept);
        write_u8(b_ + B::turning_plays, plays);
        EXPECT_EQ(read_float(b_ + B::yaw), y);
        EXPECT_EQ(read_float(b_ + B::pitch), p);
        mips::set_fpr_s(&ctx, 12, dot);
        call_game(func_80017DE4);
        return f0() * degrees;
    }
    glm::vec3 barrel() const {
        const double y = glm::radians(static_cast<double>(read_float(b_ + B::yaw)));
        const double p = glm::radians(static_cast<double>(read_float(b_ + B::pitch)));
        return glm::vec3(static_cast<float>(std::cos(p) * std::sin(y)), static_cast<float>(-std::sin(p)),
                         static_cast<float>(std::cos(p) * std::cos(y)));
    }
    std::uint32_t h_ = 0, b_ = 0, target_ = 0;
};

// The yaw and pitch a barrel direction n has: the turn about Y from +z,
// negative toward -x, and the elevation, negative upward.
struct Angles {
    double yaw, pitch;
};
Angles angles_of(glm::dvec3 n) {
    return {glm::degrees(std::atan2(n.x, n.z)), -glm::degrees(std::atan2(n.y, std::hypot(n.x, n.z)))};
}

struct TurnRow {
    const char* name;
    glm::vec3 offset;
    bool limited;  // the turn rate's step is below the error
};
constexpr TurnRow turn_rows[] = {
    {"right_above", {10, 5, 20}, true},    {"left_above", {-10, 5, 20}, true},  {"right_below", {10, -5, 20}, true},
    {"left_below", {-10, -5, 20}, true},   {"behind_right", {5, 2, -20}, true}, {"right_above_full", {10, 5, 20}, false},
    {"left_below_full", {-10, -5, 20}, false}, {"behind_left_full", {-6, 3, -20}, false},
};

void PrintTo(const TurnRow& r, std::ostream* o) { *o << r.name; }

class EmplacementTurns : public EmplacementAim, public ::testing::WithParamInterface<TurnRow> {};

// One step from rest: the barrel (0, 0, 1) turns toward the target by
// min(e, dt x rate x scale) about a x d, as glm rotates it; the stored yaw
// and pitch are that direction's atan2 angles with their signs.
TEST_P(EmplacementTurns, TurnsTowardTheTargetAsGlmRotatesWithAtan2Angles) {
    const TurnRow& row = GetParam();
    link_target(row.offset);
    if (!row.limited) write_float(b_ + B::turn_rate, 1e6f);
    const glm::dvec3 a(0, 0, 1), d = glm::normalize(glm::dvec3(row.offset));
    const double e = glm::degrees(std::acos(glm::dot(a, d)));
    const double step = row.limited ? (1.0 / 30.0) * rate_scale * 7.0 : e;
    ASSERT_GT(e, step * (row.limited ? 1.0 : 0.0)) << "a limited row needs more error than one step";
    const glm::dquat q = glm::angleAxis(glm::radians(step), glm::normalize(glm::cross(a, d)));
    const glm::dvec3 n = q * a;
    const Angles want = angles_of(n);
    aim();
    EXPECT_NEAR(read_float(b_ + B::yaw), want.yaw, 2e-3);
    EXPECT_NEAR(read_float(b_ + B::pitch), want.pitch, 2e-3);
    EXPECT_EQ(std::signbit(read_float(b_ + B::yaw)), row.offset.x < 0);
    EXPECT_EQ(std::signbit(read_float(b_ + B::pitch)), row.offset.y > 0) << "upward is a negative pitch";
    // The barrel the handler builds from the new angles is n.
    const glm::vec3 now = barrel();
    EXPECT_NEAR(glm::degrees(std::acos(std::min(1.0, glm::dot(glm::dvec3(now), n)))), 0.0, 2e-2);
    if (!row.limited) {
        EXPECT_LE(error(), still) << "a full turn leaves the barrel on the target";
    }
}

INSTANTIATE_TEST_SUITE_P(Quadrants, EmplacementTurns, ::testing::ValuesIn(turn_rows),
                         [](const ::testing::TestParamInfo<TurnRow>& i) { return std::string(i.param.name); });

// Step after step at the limited rate, the gun reaches the target and then
// stays.
TEST_F(EmplacementAim, LimitedStepsReachTheTargetAndStop) {
    link_target({-8, 6, 12});
    int steps = 0;
    while (error() > still && steps < 40) {
        aim();
        ++steps;
    }
    EXPECT_LT(steps, 40);
    EXPECT_GE(steps, 2) << "more than one step of 7 degrees";
    const float y = read_float(b_ + B::yaw), p = read_float(b_ + B::pitch);
    aim();
    EXPECT_EQ(read_float(b_ + B::yaw), y);
    EXPECT_EQ(read_float(b_ + B::pitch), p);
}

// The turning sound follows the error: above the noisy threshold it starts
// once; between the thresholds the gun turns and a playing sound stops; at
// the still threshold nothing turns and the sound stops; a lost target
// leaves it playing.
TEST_F(EmplacementAim, TheTurningSoundFollowsTheErrorsThresholds) {
    link_target({10, 5, 20});
    const float e = error();
    ASSERT_GT(e, noisy);
    {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        aim();
        aim();
        rec.trace(false);
        const auto started = rec.named({"func_800866C0"});
        ASSERT_EQ(started.size(), 1u) << "started once while noisy";
        EXPECT_EQ(started[0].a[0], b_ + B::turning_sound);
        EXPECT_EQ(started[0].a[1], b_ + ObjectBody::position);
        EXPECT_EQ(started[0].a[2], b_ + ObjectBody::velocity);
        EXPECT_EQ(started[0].a[3], std::bit_cast<std::uint32_t>(8.0f));
        EXPECT_EQ(std::vector<std::uint32_t>(started[0].words, started[0].words + 6),
                  (std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(shape), 7, 38, 1, 100, 40}));
        EXPECT_TRUE(rec.named({"func_800868BC"}).empty());
    }
    EXPECT_EQ(read_u8(b_ + B::turning_plays), 1u);
    EXPECT_EQ(read_u16(b_ + B::turning_voice), 0x2000u);

    // The target lost: nothing turns and the sound plays on.
    write_u8(combat_of(h_) + M::target_link + L::linked, 0);
    const float y = read_float(b_ + B::yaw);
    aim();
    EXPECT_EQ(read_float(b_ + B::yaw), y);
    EXPECT_EQ(read_u8(b_ + B::turning_plays), 1u);
    write_u8(combat_of(h_) + M::target_link + L::linked, 1);

    // Between the thresholds: a turn, and the sound stops. (The audio is
    // not running here: the emitter's start and stop are the calls alone.)
    const float between = error();
    write_float(D::aim_noisy, between);
    {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        aim();
        rec.trace(false);
        EXPECT_EQ(rec.named({"func_800868BC"}).size(), 1u);
        EXPECT_TRUE(rec.named({"func_800866C0"}).empty());
    }
    EXPECT_NE(read_float(b_ + B::yaw), y) << "it turned";
    EXPECT_EQ(read_u8(b_ + B::turning_plays), 0u);

    // An error exactly at the still threshold: no turn and the sound
    // stops; one float below it the gun turns again.
    const float at = error();
    ASSERT_GT(at, still);
    write_u8(b_ + B::turning_plays, 1);
    write_float(D::aim_still, at);
    const float y2 = read_float(b_ + B::yaw), p2 = read_float(b_ + B::pitch);
    {
        CallRecorder rec(rdram, ctx);
        rec.trace(true);
        aim();
        rec.trace(false);
        EXPECT_EQ(rec.named({"func_800868BC"}).size(), 1u);
    }
    EXPECT_EQ(read_float(b_ + B::yaw), y2);
    EXPECT_EQ(read_float(b_ + B::pitch), p2);
    EXPECT_EQ(read_u8(b_ + B::turning_plays), 0u);
    write_float(D::aim_still, std::nextafter(at, 0.0f));
    aim();
    EXPECT_NE(read_float(b_ + B::yaw), y2) << "one float under the error turns";
    EXPECT_EQ(read_u8(b_ + B::turning_plays), 0u) << "not noisy: no sound";
    write_float(D::aim_still, still);
    write_float(D::aim_noisy, noisy);
}

struct LimitRow {
    const char* name;
    glm::vec3 offset;
    float up, down, want;  // want: the stored pitch; NAN keeps the computed one
};
const LimitRow limit_rows[] = {
    {"below_clamped_by_up", {0, -5, 20}, 340.0f, 0.0f, full - 340.0f},
    {"below_past_no_limit", {0, -5, 20}, full, 0.0f, NAN},
    {"slightly_above_raised_to_down", {0, 1, 20}, full, 5.0f, -5.0f},
    {"well_above_kept", {0, 10, 20}, full, 5.0f, NAN},
};

void PrintTo(const LimitRow& r, std::ostream* o) { *o << r.name; }

class EmplacementLimits : public EmplacementAim, public ::testing::WithParamInterface<LimitRow> {};

TEST_P(EmplacementLimits, ThePitchIsHeldByTheVariantsLimits) {
    const LimitRow& row = GetParam();
    aim_limits(0, row.up, row.down);
    link_target(row.offset);
    write_float(b_ + B::turn_rate, 1e6f);
    const Angles free = angles_of(glm::normalize(glm::dvec3(row.offset)));
    aim();
    if (std::isnan(row.want))
        EXPECT_NEAR(read_float(b_ + B::pitch), free.pitch, 2e-3);
    else
        EXPECT_EQ(read_float(b_ + B::pitch), row.want);
    EXPECT_NEAR(read_float(b_ + B::yaw), free.yaw, 2e-3) << "the yaw is never limited";
}

INSTANTIATE_TEST_SUITE_P(Elevation, EmplacementLimits, ::testing::ValuesIn(limit_rows),
                         [](const ::testing::TestParamInfo<LimitRow>& i) { return std::string(i.param.name); });

}  // namespace
