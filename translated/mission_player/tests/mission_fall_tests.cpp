// The fall step of the player's object: the nose pull and its cap, the spin
// about the forward axis against GLM, the motion at a dying speed, the
// contacts by result, code and ground mark, the spin growing toward its
// caps, and the fall timer that ends the object only past 0.
#include "mission_player/tests/mission_flight_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/ground.h"
#include "records/level.h"
#include "records/mission_end.h"

namespace {

using namespace translated::records;
using mission_flight_test::Vec;
using translated::testing::RecordedCall;
using K = FallConstants;

constexpr float pull = 0.5f, pull_up = 2.0f, cap = 0.9f, decay = 0.5f, rise = 0.25f, most = 2.0f, fall_step = 0.5f, least = -3.0f;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

class Falling : public mission_flight_test::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        warm_up_crash_effect();
        plant();
    }
    void plant() {
        end_spawned();
        const std::pair<std::uint32_t, float> constants[] = {
            {K::nose_pull, pull},          {K::nose_pull_up, pull_up},   {K::nose_cap, cap},
            {K::speed_decay, decay},       {K::contact_volume, 0.1f},    {K::coded_volume, 0.2f},
            {K::contact_level, 1.0f},      {K::crash_volume, 0.3f},      {K::coded_crash_volume, 0.4f},
            {K::crash_level, 1.0f},        {K::spin_rise, rise},         {K::spin_most, most},
            {K::spin_fall, fall_step},     {K::spin_least, least},
        };
        for (const auto& [a, v] : constants) write_float(a, v);
        write_u16(record + R::camera_flags, R::control_falling);
        set_field(R::spin_a_decay, 0.0f);
        set_field(R::fall_timer, 5.0f);
    }
    // One frame of the fall, the routines it enters recorded.
    void fall(float dt) {
        stand_ins.clear();
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({S, bits(dt)});
        call_game(ovl0_func_800A2080);
        recorder.trace(false);
        calls = recorder.calls;
    }
    std::vector<RecordedCall> named(std::initializer_list<std::string_view> names) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls)
            for (std::string_view n : names)
                if (c.name == n) out.push_back(c);
        return out;
    }
    // The object's ends the frame began.
    std::vector<RecordedCall> ends() const { return named({"ovl0_func_800A1638"}); }
    std::vector<RecordedCall> calls;
    void aim(Vec f) {
        put(record + R::forward, f);
        put(record + R::up, {0, 1, 0});
    }
};

// The nose is pulled down (y grows) at one rate below 0 and another at or
// above it, to a cap, and the forward vector renormalised.
TEST_F(Falling, TheNoseIsPulledToItsCap) {
    struct Case {
        float y, dt, pulled;
    };
    const Case cases[] = {{-0.4f, 0.1f, -0.4f + 0.1f * pull_up}, {0.0f, 0.1f, 0.1f * pull}, {0.3f, 0.5f, 0.3f + 0.5f * pull},
                          {0.8f, 0.5f, cap}, {-0.5f, 1.0f, -0.5f + pull_up > cap ? cap : -0.5f + pull_up}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        plant();
        aim({0.6f, c.y, 0.8f});
        fall(c.dt);
        const glm::vec3 want = glm::normalize(glm::vec3(0.6f, c.pulled, 0.8f));
        const Vec f = vec(record + R::forward);
        EXPECT_NEAR(f.x, want.x, 1e-6);
        EXPECT_NEAR(f.y, want.y, 1e-6);
        EXPECT_NEAR(f.z, want.z, 1e-6);
    }
}

// The up vector turns about the forward axis by dt x the spin (radians).
TEST_F(Falling, TheSpinTurnsUpAboutForwardAsGlmDoes) {
    for (const float w : {0.7f, -1.3f, 0.0f}) {
        SCOPED_TRACE(w);
        write_float(K::nose_pull, 0.0f);
        write_float(K::nose_pull_up, 0.0f);
        const glm::vec3 f = glm::normalize(glm::vec3(0.6f, 0.0f, 0.8f));
        aim({f.x, f.y, f.z});
        set_field(R::spin_a_decay, w);
        contact_result = 1;  // a contact: the spin does not grow before it is read back
        fall(0.5f);
        const glm::vec3 want = glm::normalize(glm::angleAxis(0.5f * w, f) * glm::vec3(0, 1, 0));
        const Vec u = vec(record + R::up);
        EXPECT_NEAR(u.x, want.x, 2e-6);
        EXPECT_NEAR(u.y, want.y, 2e-6);
        EXPECT_NEAR(u.z, want.z, 2e-6);
        plant();
    }
}

// Velocity is the forward vector times the old speed, the speed dies away
// and the position moves by dt x velocity.
TEST_F(Falling, TheMotionKeepsTheOldSpeedWhileItDies) {
    write_float(K::nose_pull, 0.0f);
    aim({0.0f, 0.0f, 1.0f});
    put(record + R::position, {1.0f, -50.0f, 1.0f});
    set_field(R::speed, 8.0f);
    fall(0.25f);
    const Vec v = vec(record + R::velocity), p = vec(record + R::position);
    EXPECT_EQ(v.z, 8.0f);
    EXPECT_EQ(field(R::speed), 8.0f * decay);
    EXPECT_EQ(p.z, 1.0f + 0.25f * 8.0f);
    EXPECT_EQ(vec(record + R::translation).z, p.z);
}

// A contact (1) or a crash (2): its sound by the code, the levelling and the
// crash effect only for a code over unmarked ground, then the end of the
// object with the code. Any other result grows the spin instead.
TEST_F(Falling, ContactsEndTheFallBySoundCodeAndGround) {
    struct Case {
        std::uint32_t r;
        std::uint8_t code;
        bool marked;
        float range, volume;
        bool levels;
    };
    const Case cases[] = {
        {1, 0, false, 20.0f, 0.1f, false}, {2, 0, false, 20.0f, 0.3f, false}, {1, 4, false, 24.0f, 0.2f, true},
        {2, 4, false, 24.0f, 0.4f, true},  {1, 4, true, 24.0f, 0.2f, false},  {2, 4, true, 24.0f, 0.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " code " << int(c.code) << " marked " << c.marked);
        plant();
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(1, 1);
        grid.tiles[0].flags = c.marked ? TerrainTileDescriptor::reaches_surface : 0;
        translated::testing::plant_ground_grid(rdram, grid);
        aim({0.0f, 0.6f, 0.8f});
        set_field(R::spin_a_decay, 0.5f);
        contact_result = c.r;
        contact_code_byte = c.code;
        fall(0.1f);
        const std::vector<RecordedCall> sounds = named({"func_800864BC"});
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].a[3], bits(c.range));
        EXPECT_EQ(sounds[0].stack[0], bits(c.volume));
        ASSERT_EQ(ends().size(), 1u);
        EXPECT_EQ(ends()[0].a[0], S);
        EXPECT_EQ(ends()[0].a[1], c.code);
        EXPECT_EQ(named({"func_80061124"}).size(), c.levels ? 1u : 0u);
        if (c.levels) {
            end_crash_effect();
            EXPECT_NEAR(vec(record + R::forward).y, 0.0f, 1e-6);
            EXPECT_NEAR(vec(record + R::up).y, 1.0f, 1e-6);
        } else {
            EXPECT_GT(vec(record + R::forward).y, 0.5f);
        }
        EXPECT_EQ(field(R::spin_a_decay), 0.0f) << "no growth on a contact, and the end stops the spin";
    }
}

// Without a contact the spin grows away from 0 to its caps.
TEST_F(Falling, WithoutAContactTheSpinGrowsToItsCaps) {
    struct Case {
        std::uint32_t r;
        float w, grown;
    };
    const Case cases[] = {{0, 0.5f, 0.5f + rise}, {0, 1.9f, most}, {3, 0.5f, 0.5f + rise}, {0, 0.0f, -fall_step},
                          {0, -1.0f, -1.0f - fall_step}, {0xFF00, -2.8f, least}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        plant();
        aim({0.0f, 0.0f, 1.0f});
        set_field(R::spin_a_decay, c.w);
        contact_result = c.r;
        fall(0.1f);
        EXPECT_EQ(field(R::spin_a_decay), c.grown);
        EXPECT_TRUE(ends().empty());
    }
}

// Only a running timer counts down, and only one that goes past 0 ends the
// object; a timer that lands exactly on 0 stops there and the fall goes on
// until a contact ends it.
TEST_F(Falling, TheTimerEndsTheFallOnlyPastZero) {
    struct Case {
        float timer, dt, after;
        bool ends;
    };
    const Case cases[] = {{1.0f, 0.25f, 0.75f, false}, {0.1f, 0.25f, 0.0f, true}, {1.0f, 1.0f, 0.0f, false},
                          {0.0f, 0.25f, 0.0f, false}, {-1.0f, 0.25f, -1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        plant();
        aim({0.0f, 0.0f, 1.0f});
        set_field(R::fall_timer, c.timer);
        fall(c.dt);
        EXPECT_EQ(field(R::fall_timer), c.after);
        ASSERT_EQ(ends().size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(ends()[0].a[1], 0u);
        }
    }
    // Four quarter steps from 1.0 land on 0 exactly: never an end.
    plant();
    set_field(R::fall_timer, 1.0f);
    for (int i = 0; i < 8; ++i) {
        fall(0.25f);
        EXPECT_TRUE(ends().empty()) << i;
    }
    EXPECT_EQ(field(R::fall_timer), 0.0f);
}

TEST_F(Falling, BadRecordsStopWithTheRoutinesName) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFFF0u, 0});
            call_game(ovl0_func_800A2080);
        },
        "ovl0_func_800A2080");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::model_instance, 0x80900000u);
            fall(0.1f);
        },
        "ovl0_func_800A2080");
}

}  // namespace
