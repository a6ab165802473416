// The play-area limit over positions on, inside and beyond each edge, the
// turn back toward the centre against the host's arcsine, the bank and
// heading that leave the yaw alone, and the records that stop it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/mission_ground.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;
using G = translated::testing::MissionGroundData;
using R = ObjectStateRecord;

constexpr std::uint32_t record = R::at(0);
constexpr std::uint32_t S = record + R::start_block;
constexpr std::uint16_t other_flags = R::camera_buttons_allowed | R::control_hidden;
constexpr float yaw_before = 7.0f;  // the step the flight stored: a kept one shows

class AreaLimit : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant_mission_ground_game_data(rdram);
        write_float(MissionAreaBounds::at(MissionAreaBounds::min_x), -100.0f);
        write_float(MissionAreaBounds::at(MissionAreaBounds::max_x), 100.0f);
        write_float(MissionAreaBounds::at(MissionAreaBounds::min_z), -50.0f);
        write_float(MissionAreaBounds::at(MissionAreaBounds::max_z), 50.0f);
        write_float(PlayAreaCentre::x, 10.0f);
        write_float(PlayAreaCentre::z, -5.0f);
        place(0, 0, 0);
        bank(0);
    }
    void place(float x, float z, float heading_degrees) {
        write_float(record + R::position, x);
        write_float(record + R::position + 4, -20.0f);
        write_float(record + R::position + 8, z);
        const double h = heading_degrees * M_PI / 180;
        // Whole quarter turns exactly, so that facing straight away gives s = 0.
        const auto exact = [](double v) { return std::fabs(v) < 1e-9 ? 0.0f : static_cast<float>(v); };
        write_float(record + R::forward, exact(std::sin(h)));
        write_float(record + R::forward + 4, 0.0f);
        write_float(record + R::forward + 8, exact(std::cos(h)));
        write_u16(record + R::camera_flags, other_flags);
        write_float(record + R::attitude_step, yaw_before);
    }
    // The lateral axis rolled by the angle about the forward axis: the
    // matrix's first column.
    void bank(float degrees) {
        const double r = degrees * M_PI / 180;
        write_float(record + R::matrix, static_cast<float>(std::cos(r)));
        write_float(record + R::matrix + 12, static_cast<float>(std::sin(r)));
        write_float(record + R::matrix + 24, 0.0f);
    }
    void limit(float dt) {
        set_args({S, std::bit_cast<std::uint32_t>(dt)});
        call_game(ovl0_func_8009F8A4);
    }
    bool outside() const { return (read_u16(record + R::camera_flags) & R::camera_buttons_held_off) != 0; }
    float yaw() const { return read_float(record + R::attitude_step); }
};

struct EdgeCase {
    const char* what;
    float x, z;
    bool outside;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

class AreaEdges : public AreaLimit, public ::testing::WithParamInterface<EdgeCase> {};

// On an edge is inside; a hair beyond is outside, corners included. Facing
// the centre, the yaw step stays as the flight stored it either way.
TEST_P(AreaEdges, OnAnEdgeIsInsideBeyondIsOutside) {
    const EdgeCase& c = GetParam();
    place(c.x, c.z, 0);
    write_float(PlayAreaCentre::x, c.x);  // straight ahead: already heading inward
    write_float(PlayAreaCentre::z, c.z + 10.0f);
    write_u16(record + R::camera_flags, other_flags | R::camera_buttons_held_off);
    limit(0.5f);
    EXPECT_EQ(outside(), c.outside);
    EXPECT_EQ(read_u16(record + R::camera_flags) & ~R::camera_buttons_held_off, other_flags) << "the other flags kept";
    EXPECT_EQ(yaw(), yaw_before);
}

const float beyond_x = std::nextafter(100.0f, 200.0f), beyond_z = std::nextafter(50.0f, 100.0f);
INSTANTIATE_TEST_SUITE_P(Edges, AreaEdges,
                         ::testing::Values(EdgeCase{"on the low x edge", -100.0f, 0.0f, false},
                                           EdgeCase{"on the high x edge", 100.0f, 0.0f, false},
                                           EdgeCase{"on the low z edge", 0.0f, -50.0f, false},
                                           EdgeCase{"on the high z edge", 0.0f, 50.0f, false},
                                           EdgeCase{"on a corner", 100.0f, -50.0f, false},
                                           EdgeCase{"inside", 3.0f, 4.0f, false},
                                           EdgeCase{"beyond the low x edge", -beyond_x, 0.0f, true},
                                           EdgeCase{"beyond the high x edge", beyond_x, 0.0f, true},
                                           EdgeCase{"beyond the low z edge", 0.0f, -beyond_z, true},
                                           EdgeCase{"beyond the high z edge", 0.0f, beyond_z, true},
                                           EdgeCase{"beyond a corner", -beyond_x, beyond_z, true},
                                           EdgeCase{"beyond x only, on the z edge", beyond_x, 50.0f, true},
                                           EdgeCase{"a NaN position", std::nanf(""), std::nanf(""), false},
                                           EdgeCase{"infinitely far", std::numeric_limits<float>::infinity(), 0.0f, true}),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) {
                             std::string n = i.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The turn back: the angle off the centre's direction over the frame, to
// the side the centre lies on; s = 0 (facing straight away) turns with the
// negative increment.
TEST_F(AreaLimit, TheTurnBackIsTheAngleOffTheCentre) {
    struct Case {
        float x, z, heading;
    };
    const Case cases[] = {
        {150, -5, 0},    {150, -5, 90},  {150, -5, 180}, {150, -5, -90}, {150, -5, 45},  {150, -5, -120},
        {-130, 20, 10},  {-130, 20, 100}, {40, 80, 0},   {40, 80, 170},  {40, 80, -30},  {-150, -70, 200},
        {150, -5, 60},   {150, -5, -60}, {0, -60, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z << " heading " << c.heading);
        place(c.x, c.z, c.heading);
        const float dt = 0.25f;
        limit(dt);
        EXPECT_TRUE(outside());
        // The host's reckoning in double.
        const double tx = 10.0 - c.x, tz = -5.0 - c.z, tl = std::hypot(tx, tz);
        const double fx = read_float(record + R::forward), fz = read_float(record + R::forward + 8), fl = std::hypot(fx, fz);
        const double d = (fx * tx + fz * tz) / (fl * tl);
        const double s = (fz * tx - fx * tz) / (fl * tl);
        if (d >= G::heading_limit) {
            EXPECT_EQ(yaw(), yaw_before) << "heading inward already";
            continue;
        }
        const double turn = (G::turn_offset - std::asin(d) * 180 / M_PI) * dt;
        // The game's arcsine series is good to a twentieth of a degree.
        EXPECT_NEAR(yaw(), s < 0 ? turn : -turn, 0.1 * dt) << "s " << s;
    }
}

// Steeply banked either way, the yaw is the flight's; the flag is set all
// the same.
TEST_F(AreaLimit, ABankAtTheLimitKeepsTheYaw) {
    struct Case {
        float bank;
        bool steers;
    };
    for (const Case c : {Case{0.0f, true}, Case{9.5f, true}, Case{-9.5f, true}, Case{10.5f, false}, Case{-10.5f, false},
                         Case{60.0f, false}, Case{-90.0f, false}}) {
        SCOPED_TRACE(c.bank);
        place(150, -5, 0);
        bank(c.bank);
        limit(1.0f);
        EXPECT_TRUE(outside());
        if (c.steers) {
            EXPECT_NEAR(yaw(), G::turn_offset, 1e-3) << "a quarter turn off the centre";
        } else {
            EXPECT_EQ(yaw(), yaw_before);
        }
    }
}

// A NaN heading or bank compares false: no turn back, and no host fault.
TEST_F(AreaLimit, NanHeadingsAndBanksLeaveTheYaw) {
    place(150, -5, 90);
    write_float(record + R::forward, std::nanf(""));
    limit(1.0f);
    EXPECT_TRUE(outside());
    EXPECT_EQ(yaw(), yaw_before);
    place(150, -5, 90);
    write_float(record + R::matrix + 12, std::nanf(""));
    limit(1.0f);
    EXPECT_EQ(yaw(), yaw_before);
}

TEST_F(AreaLimit, AnObjectOutsideRdramStopsWithTheRoutinesName) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFF00u, 0});
            call_game(ovl0_func_8009F8A4);
        },
        "ovl0_func_8009F8A4");
}

}  // namespace
