// The wreck step of the player's object: the slide that only a positive x,
// or else a positive z, starts, its damping to rest, the height kept over
// the terrain, the view roll of an orbiting camera settling to 0, the
// publication by class, and the timer's end that finishes the wreck once
// and tells the mission only while it runs.
#include "mission_player/tests/mission_flight_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "ground/ground.h"
#include "mission_player/mission_player.h"
#include "records/camera.h"
#include "records/ground.h"
#include "records/mission_end.h"

namespace {

using namespace translated::records;
using mission_flight_test::Vec;
using K = WreckConstants;
using M = MissionEndGlobals;

constexpr float rearmed = 9.0f, done_margin = 0.5f, rest = 0.3f, slide_margin = 0.25f, rise = 0.2f, fall = 0.3f;

class Wreck : public mission_flight_test::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        write_float(K::timer_rearmed, rearmed);
        write_float(K::done_margin, done_margin);
        write_float(K::slide_rest, rest);
        write_float(K::slide_margin, slide_margin);
        write_float(K::roll_rise, rise);
        write_float(K::roll_fall, fall);
        write_u16(record + R::camera_flags, R::control_wrecked | R::control_ground_hidden);
        set_field(R::state_timer, 5.0f);
        write_u32(M::mission_requests, 0x40);
        write_u8(M::wrecked_channel, 0xEE);
        write_u32(record + R::object_index, 0);
    }
    void wreck(float dt) {
        set_args({S, std::bit_cast<std::uint32_t>(dt)});
        call_game(ovl0_func_800A261C);
    }
    float terrain(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a3] = 0;
        call(func_8005C7E0);
        return f0();
    }
};

// Only a positive x, or failing that a positive z, slides the wreck: its
// position moves by the velocity over dt, the velocity is damped to three
// quarters; a slower slide than the rest speed stops, speed and all.
TEST_F(Wreck, OnlyAPositiveXOrZSlides) {
    struct Case {
        Vec v;
        bool slides, rests;
    };
    const Case cases[] = {
        {{2.0f, 1.0f, -3.0f}, true, false}, {{-2.0f, 1.0f, 3.0f}, true, false}, {{-2.0f, 1.0f, -3.0f}, false, false},
        {{0.0f, 5.0f, 0.0f}, false, false}, {{0.2f, 0.0f, 0.1f}, true, true},   {{std::nanf(""), 0.0f, 1.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.z);
        SetUp();
        put(record + R::position, {1.0f, terrain(1.0f, 1.0f) - 10.0f, 1.0f});
        put(record + R::velocity, c.v);
        set_field(R::speed, 7.0f);
        wreck(0.5f);
        const Vec p = vec(record + R::position), v = vec(record + R::velocity);
        if (!c.slides) {
            EXPECT_EQ(p.x, 1.0f);
            EXPECT_EQ(p.z, 1.0f);
            EXPECT_EQ(v.x, c.v.x);
            EXPECT_EQ(v.y, c.v.y);
            EXPECT_EQ(field(R::speed), 7.0f);
            continue;
        }
        if (std::isnan(c.v.x)) {
            EXPECT_TRUE(std::isnan(p.x));
            continue;
        }
        EXPECT_EQ(p.x, 1.0f + c.v.x * 0.5f);
        EXPECT_EQ(p.z, 1.0f + c.v.z * 0.5f);
        if (c.rests) {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(field(R::speed), 0.0f);
        } else {
            EXPECT_EQ(v.x, c.v.x * 0.75f);
            EXPECT_EQ(v.y, c.v.y * 0.75f);
            EXPECT_EQ(v.z, c.v.z * 0.75f);
            EXPECT_EQ(field(R::speed), 7.0f);
        }
    }
}

// A wreck at or under the terrain is set the slide's margin above it; one
// above it keeps its height.
TEST_F(Wreck, TheSlideKeepsAboveTheTerrain) {
    const float h = terrain(1.0f, 1.0f);
    for (const float y : {h, h + 1.0f}) {
        put(record + R::position, {1.0f, y, 1.0f});
        put(record + R::velocity, {0, 0, 0});
        set_field(R::state_timer, 5.0f);
        wreck(0.1f);
        EXPECT_EQ(vec(record + R::position).y, h - slide_margin);
    }
    put(record + R::position, {1.0f, h - 1.0f, 1.0f});
    wreck(0.1f);
    EXPECT_EQ(vec(record + R::position).y, h - 1.0f);
}

// An orbiting camera's view roll moves toward 0 by its step and stops at 0
// exactly, from either side; other camera modes keep theirs.
TEST_F(Wreck, TheOrbitingViewsRollSettlesToZero) {
    put(record + R::position, {1.0f, terrain(1.0f, 1.0f) - 10.0f, 1.0f});
    write_u16(camera_at + CameraRecord::mode, CameraRecord::mode_orbit);
    for (const float start : {0.7f, -0.5f, 0.1f, -0.1f}) {
        SCOPED_TRACE(start);
        write_float(camera_at + CameraRecord::yaw_rate, start);
        float expected = start;
        for (int frame = 0; frame < 6; ++frame) {
            set_field(R::state_timer, 5.0f);
            wreck(0.1f);
            if (expected >= 0.0f) {
                expected = expected - fall < 0.0f ? 0.0f : expected - fall;
            } else {
                expected = expected + rise > 0.0f ? 0.0f : expected + rise;
            }
            EXPECT_EQ(read_float(camera_at + CameraRecord::yaw_rate), expected) << frame;
        }
        EXPECT_EQ(read_u32(camera_at + CameraRecord::yaw_rate), 0u) << "a positive zero";
    }
    write_u16(camera_at + CameraRecord::mode, CameraRecord::mode_snap);
    write_float(camera_at + CameraRecord::yaw_rate, 0.7f);
    wreck(0.1f);
    EXPECT_EQ(read_float(camera_at + CameraRecord::yaw_rate), 0.7f);
}

// The running wreck publishes its matrices with the class's drawing scale.
TEST_F(Wreck, TheWreckIsPublishedByClass) {
    for (const auto& [code, scale] : {std::pair{0u, 0x3C4CCCCDu}, std::pair{5u, 0x3CB33333u}}) {
        SCOPED_TRACE(code);
        write_u16(record + R::camera_set, static_cast<std::uint16_t>(code));
        put(record + R::position, {1.0f, terrain(1.0f, 1.0f) - 10.0f, 1.0f});
        set_field(R::state_timer, 5.0f);
        wreck(0.1f);
        const float s = std::bit_cast<float>(scale);
        const Vec p = vec(record + R::position);
        EXPECT_EQ(vec(record + R::translation).y, p.y);
        for (std::uint32_t i = 0; i < 9; ++i)
            EXPECT_NEAR(read_float(instance_at + 0x28 + 4 * i), read_float(record + R::matrix + 4 * i) * s, 1e-7) << i;
        EXPECT_EQ(vec(instance_at + 0x28 + 36).y, p.y) << "the translation row unscaled";
        EXPECT_EQ(read_u32(record + R::angles), read_u32(record + R::attitude));
    }
}

// The timer's end: the wreck done (flags 0x1, 0x8, 0x10 cleared, 0x20 set,
// 0x100 kept or set), energy 0, the timer re-armed, the height kept over the
// terrain, and the mission told the channel, only while it runs. A second
// end only sets 0x100.
TEST_F(Wreck, TheTimersEndFinishesTheWreckOnce) {
    for (const std::uint32_t end_code : {0u, 3u}) {
        SCOPED_TRACE(end_code);
        SetUp();
        write_u32(CameraGlobals::mission_end_code, end_code);
        const float h = terrain(1.0f, 1.0f);
        put(record + R::position, {1.0f, h, 1.0f});
        write_u16(record + R::camera_flags, 0x1 | 0x8 | R::control_wrecked | R::control_ground_hidden | 0x4000);
        write_u32(record + R::object_index, 0);
        write_u8(record + R::vibration_channel, 0);
        set_field(R::state_timer, 0.25f);
        wreck(0.25f);
        EXPECT_EQ(flags(), 0x4000u | R::control_ground_hidden | R::control_hidden | R::control_ended);
        EXPECT_EQ(field(R::energy), 0.0f);
        EXPECT_EQ(field(R::state_timer), rearmed);
        EXPECT_EQ(vec(record + R::position).y, h - done_margin);
        EXPECT_EQ(read_u32(M::mission_requests), end_code == 0 ? 0x42u : 0x40u);
        EXPECT_EQ(read_u8(M::wrecked_channel), end_code == 0 ? 0u : 0xEEu);

        write_u16(record + R::camera_flags, R::control_ended);
        write_u32(M::mission_requests, 0x40);
        set_field(R::energy, 3.0f);
        set_field(R::state_timer, 0.0f);
        wreck(0.25f);
        EXPECT_EQ(flags(), R::control_ended | R::control_hidden);
        EXPECT_EQ(field(R::energy), 3.0f);
        EXPECT_EQ(field(R::state_timer), -0.25f);
        EXPECT_EQ(read_u32(M::mission_requests), 0x40u);
    }
}

TEST_F(Wreck, BadRecordsStopWithTheRoutinesName) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFFF0u, 0});
            call_game(ovl0_func_800A261C);
        },
        "ovl0_func_800A261C");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::object_index, 3);
            set_field(R::state_timer, 0.0f);
            wreck(0.1f);
        },
        "ovl0_func_800A261C: object index outside the object state table 0x00000003");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x80900000u);
            wreck(0.1f);
        },
        "ovl0_func_800A261C");
}

}  // namespace
