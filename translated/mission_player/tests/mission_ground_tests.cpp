// The ground routine of the player's object over a sloping map grid read by
// the real ground queries: the looping sound's launch, update and stop, the
// ground effects by class code, the vertical limits' bands and turn against
// GLM's rotation, the terrain following's normals, targets and weights
// against the host's arcsine, and the records that stop it.
#include "mission_player/tests/mission_flight_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/ground.h"
#include "records/level.h"
#include "records/mission_ground.h"
#include "records/mission_level.h"
#include "records/sound.h"
#include "halden/translated.h"

namespace {

using namespace translated::records;
using mission_flight_test::Vec;
using translated::testing::StandIns;
using G = translated::testing::MissionGroundData;
using R = ObjectStateRecord;

struct WatchedCall {
    std::string name;
    std::uint32_t a[4];
    std::uint32_t stack[5];
};

class GroundTest : public mission_flight_test::FlightTest {
public:
    static constexpr std::uint32_t angles_at = 0x80620000u;  // yaw, pitch, roll
    static constexpr std::uint32_t pitch_byte = 0x80620010u, roll_byte = 0x80620011u;
    static constexpr std::uint16_t owner = 0x0102;

protected:
    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        prepare();
        active = this;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        FlightTest::TearDown();
    }
    // The terrain rises along x, flat along z, over a 16 x 16 unit grid from
    // the origin: a height step more at each quad vertex along x.
    static translated::testing::GroundGrid sloped_grid() {
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(8, 8);
        grid.height_step = 0.25f;  // two quads a unit: 0.5 a unit along x
        for (int i = 0; i <= 32; ++i)
            for (int k = 0; k <= 32; ++k) grid.set_vertex(i, k, static_cast<std::int8_t>(i));
        return grid;
    }
    void prepare() {
        translated::testing::plant_ground_grid(rdram, sloped_grid());
        write_u8(AudioDriver::initialised, 1);
        write_u16(record + R::owner_task, owner);
        hover(6.0f, 8.0f, 20.0f);
        level_forward({0, 0, 1});
        set_field(R::speed, 4.0f);
        write_u8(pitch_byte, 1);
        write_u8(roll_byte, 1);
        watched_calls.clear();
    }
    void restart() {
        reset();
        prepare();
    }
    void ground(float dt, float yaw = 0, float pitch = 0, float roll = 0) {
        write_float(angles_at, yaw);
        write_float(angles_at + 4, pitch);
        write_float(angles_at + 8, roll);
        stand_ins.clear();
        watched_calls.clear();
        set_args({S, std::bit_cast<std::uint32_t>(dt), angles_at + 4, angles_at, angles_at + 8, pitch_byte, roll_byte});
        call_game(ovl0_func_800A0334);
    }
    // The smoothed query's height and normal at x, z.
    float terrain(float x, float z, Vec* normal = nullptr) {
        constexpr std::uint32_t sample = 0x80620100u;
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a3] = mips::sx32(sample);
        call(func_8005CBD0);
        if (normal != nullptr) *normal = vec(sample + GroundSample::normal);
        return read_float(sample + GroundSample::y);
    }
    float flat_terrain(float x, float z) {
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a3] = 0;
        call(func_8005C7E0);
        return f0();
    }
    // The object at x, z, height over the flat query's terrain under it.
    void hover(float x, float z, float height) { put(record + R::position, {x, flat_terrain(x, z) - height, z}); }
    void level_forward(Vec f) {
        put(record + R::forward, f);
        put(record + R::up, {0, 1, 0});
    }
    std::size_t sounds(const std::string& name) const {
        std::size_t n = 0;
        for (const WatchedCall& c : watched_calls) n += c.name == name ? 1 : 0;
        return n;
    }
    const WatchedCall* last_sound(const std::string& name) const {
        const WatchedCall* found = nullptr;
        for (const WatchedCall& c : watched_calls)
            if (c.name == name) found = &c;
        return found;
    }
    float pitch() const { return read_float(angles_at + 4); }
    float roll() const { return read_float(angles_at + 8); }
    bool linked() const { return read_u8(record + R::looping_sound_linked) != 0; }
    void running_sound() { write_u8(record + R::looping_sound_linked, 1); }
    // The ground-effect spawner's calls as it was entered.
    std::vector<const WatchedCall*> spawns() const {
        std::vector<const WatchedCall*> out;
        for (const WatchedCall& c : watched_calls)
            if (c.name == "func_8006BD80") out.push_back(&c);
        return out;
    }

    std::vector<WatchedCall> watched_calls;

private:
    static void on_routine(const char* name) {
        if (active == nullptr) return;
        for (const char* watched : {"func_800864BC", "func_80086958", "func_800868BC", "func_8006BD80"}) {
            if (std::strcmp(name, watched) != 0) continue;
            const RegisterContext& c = active->ctx;
            WatchedCall call{name, {}, {}};
            for (int i = 0; i < 4; ++i) call.a[i] = mips::lo32(c.r[mips::a0 + i]);
            for (int i = 0; i < 5; ++i) call.stack[i] = active->read_u32(mips::lo32(c.r[mips::sp]) + 16 + 4 * i);
            active->watched_calls.push_back(call);
        }
    }
    static inline GroundTest* active = nullptr;
};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// ---- the looping ground sound and the ground effects ----

class GroundEffects : public GroundTest {};

// Each class code reads its own clearance and parameters; codes 9 and
// above those of 0 and 1. Just below the clearance: one burst and the
// sound launched; at it: neither, and a running sound stopped.
TEST_F(GroundEffects, EachClassCodeReadsItsOwnClearanceAndParameters) {
    struct Row {
        std::uint16_t code;
        float clearance, first, second;
    };
    const Row rows[] = {
        {0, G::clearance, G::effect_first, G::effect_second},     {1, G::clearance, G::effect_first, G::effect_second},
        {2, G::clearance, G::effect_first_2, G::effect_second},   {3, G::clearance_3, G::effect_first, G::effect_second},
        {5, G::clearance_5, G::effect_first_5, G::effect_second_5}, {6, G::clearance, G::effect_first_6, G::effect_second_6},
        {7, G::clearance_7, G::effect_first_7, G::effect_second_7}, {8, G::clearance, G::effect_8, G::effect_8},
        {9, G::clearance, G::effect_first, G::effect_second},     {0xFFFF, G::clearance, G::effect_first, G::effect_second},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        restart();
        write_u16(record + R::camera_set, r.code);
        // Class 3 follows the terrain: keep it clear of the vertical limits.
        hover(6.0f, 8.0f, std::nextafter(r.clearance, 0.0f));
        ground(0.1f);
        const std::vector<const WatchedCall*> s = spawns();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0]->a[0], owner);
        EXPECT_EQ(s[0]->a[1], S + R::in_state(R::position));
        EXPECT_EQ(s[0]->a[2], bits(r.first));
        EXPECT_EQ(s[0]->a[3], bits(10.0f));
        EXPECT_EQ(s[0]->stack[0], bits(G::burst_turn));
        EXPECT_EQ(s[0]->stack[1], bits(G::burst_size));
        EXPECT_EQ(s[0]->stack[2], bits(G::burst_rate));
        EXPECT_EQ(s[0]->stack[4], bits(r.second));
        EXPECT_EQ(sounds("func_800864BC"), 1u);
        EXPECT_TRUE(linked());

        hover(6.0f, 8.0f, r.clearance);
        ground(0.1f);
        EXPECT_TRUE(spawns().empty());
        EXPECT_EQ(sounds("func_800868BC"), 1u) << "the running sound stopped";
        EXPECT_FALSE(linked());
        EXPECT_EQ(sounds("func_800864BC"), 0u);
    }
}

// The spawner's vector argument is cleared on the routine's own frame.
TEST_F(GroundEffects, TheSpawnersVectorIsCleared) {
    std::vector<std::uint32_t> vector;
    hover(6.0f, 8.0f, 1.0f);
    write_u16(record + R::camera_set, 0);
    // The words under the frame poisoned: a vector left uncleared shows.
    for (std::uint32_t a = mips::lo32(ctx.r[mips::sp]) - 0x200; a < mips::lo32(ctx.r[mips::sp]); a += 4) write_u32(a, poison_word);
    ground(0.1f);
    const std::vector<const WatchedCall*> s = spawns();
    ASSERT_EQ(s.size(), 1u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u32(s[0]->stack[3] + 4 * i), 0u) << i;
}

// Class 4 below both of its clearances: two bursts and one launch; between
// them only the second.
TEST_F(GroundEffects, ClassFourRaisesTwoBurstsWhenVeryLow) {
    write_u16(record + R::camera_set, 4);
    hover(6.0f, 8.0f, 1.0f);
    ground(0.1f);
    std::vector<const WatchedCall*> s = spawns();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->a[2], bits(G::effect_first_4));
    EXPECT_EQ(s[0]->a[3], bits(4.0f));
    EXPECT_EQ(s[0]->stack[0], bits(G::burst_4_turn));
    EXPECT_EQ(s[0]->stack[1], bits(G::burst_4_size));
    EXPECT_EQ(s[0]->stack[2], bits(G::effect_second_4));
    EXPECT_EQ(s[0]->stack[4], bits(G::effect_second_4));
    EXPECT_EQ(s[1]->a[2], bits(G::effect_first_4));
    EXPECT_EQ(s[1]->a[3], bits(10.0f));
    EXPECT_EQ(s[1]->stack[2], bits(G::burst_rate));
    EXPECT_EQ(s[1]->stack[4], bits(G::effect_second_4));
    EXPECT_EQ(sounds("func_800864BC"), 1u);

    // Between the two clearances the first stage is the high branch: the
    // sound it stops is launched again by the second.
    hover(6.0f, 8.0f, (G::clearance_4_near + G::clearance_4) / 2);
    ground(0.1f);
    s = spawns();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->a[3], bits(10.0f));
    EXPECT_EQ(sounds("func_800868BC"), 1u);
    EXPECT_EQ(sounds("func_800864BC"), 1u);
    EXPECT_TRUE(linked());
}

// Player 0's cockpit camera shows no ground effects, but the sound runs.
TEST_F(GroundEffects, TheCockpitCameraRaisesNoEffectsButTheSound) {
    write_u16(camera_at + CameraRecord::mode, CameraRecord::mode_cockpit);
    hover(6.0f, 8.0f, 1.0f);
    ground(0.1f);
    EXPECT_TRUE(spawns().empty());
    EXPECT_EQ(sounds("func_800864BC"), 1u);
    write_u16(camera_at + CameraRecord::mode, CameraRecord::mode_orbit);
    write_u8(record + R::looping_sound_linked, 0);
    ground(0.1f);
    EXPECT_EQ(spawns().size(), 1u);
}

// The launch's arguments by the map flag under the object.
TEST_F(GroundEffects, TheLaunchTakesItsSoundAndRollOffFromTheMapFlag) {
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged);
        restart();
        if (flagged) {
            translated::testing::GroundGrid grid = sloped_grid();
            for (auto& t : grid.tiles) t.flags = TerrainTileDescriptor::reaches_surface;
            translated::testing::plant_ground_grid(rdram, grid);
        }
        hover(6.0f, 8.0f, 1.0f);
        ground(0.1f);
        const WatchedCall* c = last_sound("func_800864BC");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->a[0], S + R::in_state(R::looping_sound));
        EXPECT_EQ(c->a[1], S + R::in_state(R::position));
        EXPECT_EQ(c->a[2], S + R::in_state(R::velocity));
        EXPECT_EQ(c->a[3], bits(18.0f));
        EXPECT_EQ(c->stack[0], bits(flagged ? G::sound_roll_off_flagged : G::sound_roll_off));
        EXPECT_EQ(c->stack[1], 15u);
        EXPECT_EQ(c->stack[2], flagged ? 126u : 125u);
        EXPECT_EQ(c->stack[3], 125u);
        EXPECT_EQ(c->stack[4], 80u);
        // The sound service keeps what it was asked for.
        EXPECT_EQ(read_u16(record + R::looping_sound + SoundEmitter::effect_id), flagged ? 126u : 125u);
        EXPECT_EQ(read_float(record + R::looping_sound + SoundEmitter::max_distance), 18.0f);
    }
}

// While the sound runs, each call moves it with the forward axis as its
// velocity and the loud byte 125; only while the mission goes on and the
// player has control.
TEST_F(GroundEffects, ARunningSoundIsMovedWhileAllowed) {
    struct Case {
        std::uint32_t end_code;
        std::uint16_t flags;
        bool moved;
    };
    for (const Case c : {Case{0, R::camera_buttons_allowed, true}, Case{3, R::camera_buttons_allowed, false},
                         Case{0, R::control_hidden, false}}) {
        SCOPED_TRACE(c.end_code);
        restart();
        hover(6.0f, 8.0f, 1.0f);
        ground(0.1f);
        ASSERT_TRUE(linked());
        write_u32(CameraGlobals::mission_end_code, c.end_code);
        write_u16(record + R::camera_flags, c.flags);
        ground(0.1f);
        ASSERT_EQ(sounds("func_80086958"), c.moved ? 1u : 0u);
        if (c.moved) {
            const WatchedCall* m = last_sound("func_80086958");
            EXPECT_EQ(m->a[0], S + R::in_state(R::looping_sound));
            EXPECT_EQ(m->a[1], S + R::in_state(R::position));
            EXPECT_EQ(m->a[2], S + R::in_state(R::forward));
            EXPECT_EQ(m->a[3], 125u);
        }
        EXPECT_EQ(sounds("func_800864BC"), 0u) << "launched once only";
    }
}

// A mission that has ended launches nothing, but a running sound is still
// stopped once the object rises; a NaN clearance counts as high.
TEST_F(GroundEffects, AnEndedMissionLaunchesNothingButStopsTheSound) {
    write_u32(CameraGlobals::mission_end_code, 1);
    hover(6.0f, 8.0f, 1.0f);
    ground(0.1f);
    EXPECT_EQ(spawns().size(), 1u);
    EXPECT_EQ(sounds("func_800864BC"), 0u);
    EXPECT_FALSE(linked());
    running_sound();
    hover(6.0f, 8.0f, 20.0f);
    ground(0.1f);
    EXPECT_EQ(sounds("func_800868BC"), 1u);
    EXPECT_FALSE(linked());

    write_u32(CameraGlobals::mission_end_code, 0);
    running_sound();
    write_float(record + R::position + 4, std::nanf(""));
    ground(0.1f);
    EXPECT_TRUE(spawns().empty());
    EXPECT_EQ(sounds("func_800868BC"), 1u);
    EXPECT_FALSE(linked());
}

// ---- the vertical limits ----

struct BandCase {
    const char* what;
    std::uint32_t mission;
    float altitude;
    Vec forward;
    float speed;
    bool turns;
    float f;            // the damping, when it turns
    float pulled;       // the change of y
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.what; }

class VerticalLimits : public GroundTest, public ::testing::WithParamInterface<BandCase> {
protected:
    void SetUp() override {
        GroundTest::SetUp();
        if (HasFatalFailure()) return;
        // Class 0: the limits are the mission's own, altitude 100 down to -100.
        write_float(MissionAreaBounds::at(MissionAreaBounds::low), -100.0f);
        write_float(MissionAreaBounds::at(MissionAreaBounds::high), 100.0f);
    }
};

// The turn by f with constant k: forward's vertical part scaled and the
// result renormalised, then both axes turned from the old forward toward
// it by k times the angle between them.
void expect_turned(Vec before, Vec up_before, Vec after, Vec up_after, float f, float k) {
    const glm::dvec3 o(before.x, before.y, before.z);
    const glm::dvec3 n = glm::normalize(glm::dvec3(o.x, o.y * f, o.z));
    const glm::dvec3 axis = glm::cross(o, n);
    const double angle = k * std::acos(std::clamp(glm::dot(o, n), -1.0, 1.0));
    glm::dvec3 want = o, want_up(up_before.x, up_before.y, up_before.z);
    if (glm::length(axis) > 1e-12) {
        const glm::dquat q = glm::angleAxis(angle, glm::normalize(axis));
        want = q * o;
        want_up = q * want_up;
    }
    EXPECT_NEAR(after.x, want.x, 2e-4);
    EXPECT_NEAR(after.y, want.y, 2e-4);
    EXPECT_NEAR(after.z, want.z, 2e-4);
    EXPECT_NEAR(up_after.x, want_up.x, 2e-4);
    EXPECT_NEAR(up_after.y, want_up.y, 2e-4);
    EXPECT_NEAR(up_after.z, want_up.z, 2e-4);
}

TEST_P(VerticalLimits, TheBandsDampTurnAndPull) {
    const BandCase& c = GetParam();
    write_u32(mission_number, c.mission);
    put(record + R::position, {6.0f, -c.altitude, 8.0f});
    level_forward(c.forward);
    set_field(R::speed, c.speed);
    const float step = c.forward.y < 0 ? -2.0f : 2.0f;  // heading toward the limit
    set_field(R::attitude_step + 4, step);
    ground(0.1f, 0, 10.0f);
    EXPECT_EQ(field(R::altitude), c.altitude);
    EXPECT_FLOAT_EQ(field(R::position + 4), -c.altitude + c.pulled);
    const float k = c.mission == mission_lower_band_inside ? G::lower_turn_inside
                    : c.forward.y < 0                      ? G::upper_turn
                                                           : G::lower_turn;
    if (c.turns) {
        EXPECT_FLOAT_EQ(pitch(), 10.0f * c.f);
        EXPECT_FLOAT_EQ(field(R::attitude_step + 4), step * c.f);
        expect_turned(c.forward, {0, 1, 0}, vec(record + R::forward), vec(record + R::up), c.f, k);
    } else {
        EXPECT_EQ(pitch(), 10.0f);
        EXPECT_EQ(field(R::attitude_step + 4), step);
        const Vec f = vec(record + R::forward);
        EXPECT_EQ(f.y, c.forward.y);
    }
    const Vec t = vec(record + R::translation);
    EXPECT_EQ(t.y, field(R::position + 4)) << "the translation row follows";
}

const Vec climbing{0.0f, -0.6f, 0.8f}, descending{0.0f, 0.6f, 0.8f};
INSTANTIATE_TEST_SUITE_P(
    Bands, VerticalLimits,
    ::testing::Values(BandCase{"at the upper band's edge", 0, 90.0f, climbing, 4.0f, true, G::upper_full, 0.0f},
                      BandCase{"inside the upper band", 0, 95.0f, climbing, 4.0f, true, G::upper_full - 0.5f, 0.0f},
                      BandCase{"below the upper band", 0, 89.5f, climbing, 4.0f, false, 0, 0.0f},
                      BandCase{"at the top", 0, 100.0f, climbing, 4.0f, true, 0.0f, 0.0f},
                      BandCase{"beyond the top", 0, 104.0f, climbing, 4.0f, true, 0.0f, G::upper_pull * 4.0f},
                      BandCase{"beyond the top, descending", 0, 104.0f, descending, 4.0f, false, 0, G::upper_pull * 4.0f},
                      BandCase{"in the upper band, descending", 0, 95.0f, descending, 4.0f, false, 0, 0.0f},
                      BandCase{"in the upper band, not moving", 0, 95.0f, climbing, 0.0f, false, 0, 0.0f},
                      BandCase{"in the upper band, backing", 0, 95.0f, climbing, -1.0f, false, 0, 0.0f},
                      BandCase{"at the lower band's edge", 0, -110.0f, descending, 4.0f, false, 0, 0.0f},
                      BandCase{"beyond the lower band", 0, -112.0f, descending, 4.0f, true,
                               G::lower_full - 12.0f / G::margin, 0.0f},
                      BandCase{"beyond the lower band, climbing", 0, -112.0f, climbing, 4.0f, false, 0, 0.0f},
                      BandCase{"the inner band's edge", 10, -90.0f, descending, 4.0f, false, 0, 0.0f},
                      BandCase{"inside the inner band", 10, -95.0f, descending, 4.0f, true, 0.5f, 0.0f},
                      BandCase{"at the bottom, inner band", 10, -100.0f, descending, 4.0f, true, 0.0f, 0.0f},
                      BandCase{"beyond the bottom, inner band", 10, -104.0f, descending, 4.0f, true, 0.0f,
                               -G::lower_pull * 4.0f},
                      BandCase{"beyond the bottom, inner band, climbing", 10, -104.0f, climbing, 4.0f, false, 0,
                               -G::lower_pull * 4.0f}),
    [](const ::testing::TestParamInfo<BandCase>& i) {
        std::string n = i.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Limits that are infinite or NaN give what the comparisons give, never a
// host fault: a top infinitely low pulls the object infinitely far down, a
// NaN bottom fails every comparison and its pull makes the height NaN.
TEST_F(GroundTest, InfiniteAndNanLimitsGiveWhatTheComparisonsGive) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float lo : {inf, -inf, std::nanf("")}) {
        for (const std::uint16_t code : {0, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << lo << " class " << code);
            restart();
            write_u16(record + R::camera_set, code);
            write_float(MissionAreaBounds::at(MissionAreaBounds::low), lo);
            write_float(MissionAreaBounds::at(MissionAreaBounds::high), -lo);
            level_forward(climbing);
            const float before = field(R::position + 4);
            ground(0.1f, 0, 10.0f);
            const float y = field(R::position + 4);
            if (code != 0) continue;
            if (lo == inf) {
                EXPECT_EQ(y, inf);
            } else if (lo == -inf) {
                EXPECT_EQ(y, before);
            } else {
                EXPECT_TRUE(std::isnan(y));
            }
        }
    }
}

// ---- the terrain following ----

class TerrainFollowing : public GroundTest {
protected:
    void SetUp() override {
        GroundTest::SetUp();
        if (HasFatalFailure()) return;
        write_u16(record + R::camera_set, 3);
        set_field(R::ceiling, 1000.0f);
        set_field(R::speed, 4.0f);
    }
    // The object over (6, 8), the height over the terrain at the near probe.
    void above_probe(float height, float dt) {
        const float reach = 4.0f * dt;
        const float g1 = terrain(6.0f, 8.0f + reach);
        put(record + R::position, {6.0f, g1 - height, 8.0f});
    }
};

TEST_F(TerrainFollowing, AboveTheStartNothingFollows) {
    write_float(TerrainFollowGlobals::pitch_weight, 0.3f);
    write_float(TerrainFollowGlobals::roll_weight, 0.4f);
    above_probe(std::nextafter(G::follow_start_3, 10.0f), 0.5f);
    ground(0.5f, 30, 5, 6);
    EXPECT_EQ(read_u8(record + R::normals_held), 0u);
    EXPECT_EQ(read_float(TerrainFollowGlobals::pitch_weight), 0.3f);
    EXPECT_EQ(read_float(TerrainFollowGlobals::roll_weight), 0.4f);
    EXPECT_EQ(pitch(), 5.0f);
    EXPECT_EQ(roll(), 6.0f);
    EXPECT_EQ(read_u8(pitch_byte), 1u);
}

// The targets over the slope, the weights' growth toward f at their rates,
// and the two bytes cleared; f from the height between the two marks.
TEST_F(TerrainFollowing, PitchAndRollBlendTowardTheSlope) {
    const float dt = 0.5f, yaw = 30.0f, h = 3.25f;
    above_probe(h, dt);
    const float y = field(R::position + 4);
    set_field(R::attitude_step + 4, 3.0f);
    ground(dt, yaw, 5, 6);
    Vec n{};
    terrain(6.0f, 10.0f, &n);
    // The kept normals are the probes' at the first pass.
    EXPECT_EQ(read_u8(record + R::normals_held), 1u);
    const Vec n1 = vec(record + R::near_normal), n2 = vec(record + R::far_normal);
    EXPECT_EQ(n1.x, n.x);
    EXPECT_EQ(n1.y, n.y);
    EXPECT_EQ(n2.x, n.x);
    // A unit normal leaning along x, the same everywhere on the plane.
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5);
    EXPECT_NE(n.x, 0.0f);
    EXPECT_EQ(n.z, 0.0f);

    const double th = yaw * M_PI / 180;
    const double p = -std::asin(n.x * std::sin(th) + n.z * std::cos(th)) * 180 / M_PI;
    const double r = -std::asin(n.x * std::cos(th) - n.z * std::sin(th)) * 180 / M_PI;
    const double f = (G::follow_start_3 - h) / (G::follow_start_3 - G::follow_full_3);
    const double b = dt * G::pitch_weight_rise, w = std::min<double>(dt, f);
    EXPECT_FLOAT_EQ(read_float(TerrainFollowGlobals::pitch_weight), static_cast<float>(b));
    EXPECT_FLOAT_EQ(read_float(TerrainFollowGlobals::roll_weight), static_cast<float>(w));
    // The game's arcsine is good to a twentieth of a degree.
    EXPECT_NEAR(pitch(), 5 * (1 - b) + b * p, 0.05);
    EXPECT_NEAR(roll(), 6 * (1 - w) + w * -r, 0.05);
    EXPECT_EQ(read_u8(pitch_byte), 0u);
    EXPECT_EQ(read_u8(roll_byte), 0u);
    EXPECT_EQ(field(R::attitude_step + 4), 0.0f) << "a downward pitch step stopped";
    EXPECT_EQ(field(R::position + 4), y) << "no push below the full weight";
}

// The targets weigh the kept near and far normals by their shares: at the
// full weight the angles are the targets themselves, over a turn of yaws.
TEST_F(TerrainFollowing, TheTargetsWeighTheNearAndFarNormals) {
    const float dt = 0.001f;  // the kept normals barely move toward the probes
    for (const float yaw : {0.0f, 30.0f, 75.0f, 150.0f, -60.0f, -135.0f}) {
        SCOPED_TRACE(yaw);
        restart();
        write_u16(record + R::camera_set, 3);
        set_field(R::speed, 4.0f);
        above_probe(1.0f, dt);
        write_u8(record + R::normals_held, 1);
        put(record + R::near_normal, {0.3f, 0.9f, -0.3162278f});
        put(record + R::far_normal, {-0.5f, 0.8f, 0.3316625f});
        write_float(TerrainFollowGlobals::pitch_weight, 1.0f);
        write_float(TerrainFollowGlobals::roll_weight, 1.0f);
        ground(dt, yaw, 5, 6);
        const Vec a = vec(record + R::near_normal), b = vec(record + R::far_normal);
        const double th = yaw * M_PI / 180, sn = std::sin(th), cs = std::cos(th);
        const auto slope = [](Vec n, double dx, double dz) { return -std::asin(n.x * dx + n.z * dz) * 180 / M_PI; };
        const double pitch_target = G::near_share * slope(a, sn, cs) + G::far_share * slope(b, sn, cs);
        const double roll_target = -(G::near_share * slope(a, cs, -sn) + G::far_share * slope(b, cs, -sn));
        EXPECT_NEAR(pitch(), pitch_target, 0.05);
        EXPECT_NEAR(roll(), roll_target, 0.05);
    }
}

// The weights persist across calls and objects, approach f at their rates
// and never pass it, and fall back when f drops.
TEST_F(TerrainFollowing, TheWeightsMoveTowardFNeverPastIt) {
    struct Step {
        float h, dt, pitch_weight, roll_weight;
    };
    // f = 0.5 at h 3.25, 0.2 at h 4.0.
    const Step steps[] = {
        {3.25f, 0.5f, 0.25f, 0.5f}, {3.25f, 0.5f, 0.5f, 0.5f}, {3.25f, 0.5f, 0.5f, 0.5f},
        {4.0f, 0.4f, 0.4f, 0.2f},   {4.0f, 0.4f, 0.3f, 0.2f},  {4.0f, 2.0f, 0.2f, 0.2f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.h << " dt " << s.dt);
        above_probe(s.h, s.dt);
        ground(s.dt, 0, 0, 0);
        EXPECT_NEAR(read_float(TerrainFollowGlobals::pitch_weight), s.pitch_weight, 1e-6);
        EXPECT_NEAR(read_float(TerrainFollowGlobals::roll_weight), s.roll_weight, 1e-6);
        // A fresh object starts from the shared weights, not from 0.
        write_u8(record + R::normals_held, 0);
    }
}

// A stick outside its band resets its weight and leaves its angle; a NaN
// stick lets both blends run.
TEST_F(TerrainFollowing, TheStickOutsideItsBandResetsItsWeight) {
    struct Case {
        float x, y;
        bool pitch_blends, roll_blends;
    };
    for (const Case c : {Case{0, -0.6f, false, true}, Case{0, -0.5f, true, true}, Case{0.6f, 0, true, false},
                         Case{-0.6f, 0, true, false}, Case{0.5f, 0, true, true}, Case{std::nanf(""), std::nanf(""), true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        restart();
        write_u16(record + R::camera_set, 3);
        set_field(R::speed, 4.0f);
        write_float(TerrainFollowGlobals::pitch_weight, 0.1f);
        write_float(TerrainFollowGlobals::roll_weight, 0.1f);
        stick(c.x, c.y);
        above_probe(3.25f, 0.5f);
        ground(0.5f, 30, 5, 6);
        EXPECT_EQ(read_float(TerrainFollowGlobals::pitch_weight) == 0.0f, !c.pitch_blends);
        EXPECT_EQ(pitch() == 5.0f, !c.pitch_blends);
        EXPECT_EQ(read_u8(pitch_byte), c.pitch_blends ? 0u : 1u);
        EXPECT_EQ(read_float(TerrainFollowGlobals::roll_weight) == 0.0f, !c.roll_blends);
        EXPECT_EQ(roll() == 6.0f, !c.roll_blends);
        EXPECT_EQ(read_u8(roll_byte), c.roll_blends ? 0u : 1u);
    }
}

// Later passes move each kept component toward the probe's by dt times the
// rate, never past it, and renormalise.
TEST_F(TerrainFollowing, TheKeptNormalsFollowTheProbesAtARate) {
    const float dt = 0.05f;
    above_probe(3.25f, dt);
    Vec n{};
    terrain(6.0f, 8.0f + 4.0f * dt, &n);
    const Vec kept[] = {{0.0f, 0.0f, 1.0f}, {n.x + 0.05f, n.y, n.z - 0.05f}};
    put(record + R::near_normal, kept[0]);
    put(record + R::far_normal, kept[1]);
    write_u8(record + R::normals_held, 1);
    ground(dt, 0, 0, 0);
    const double most = dt * G::normal_rate;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Vec k = kept[i];
        const auto move = [&](double v, double goal) { return v < goal ? std::min(v + most, goal) : std::max(v - most, goal); };
        const glm::dvec3 want = glm::normalize(glm::dvec3(move(k.x, n.x), move(k.y, n.y), move(k.z, n.z)));
        const Vec got = vec(record + (i == 0 ? R::near_normal : R::far_normal));
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
        EXPECT_NEAR(got.z, want.z, 1e-5);
    }
}

// At the full weight the object is pushed up off the terrain ahead; class
// 4 starts and holds lower than class 3.
TEST_F(TerrainFollowing, TheFullWeightPushesTheObjectUp) {
    struct Case {
        std::uint16_t code;
        float h;
        bool follows, pushed;
        float full;
    };
    for (const Case c : {Case{3, 1.0f, true, true, G::follow_full_3}, Case{3, G::follow_full_3, true, true, G::follow_full_3},
                         Case{3, 2.5f, true, false, 0}, Case{4, 1.0f, true, true, G::follow_full_4},
                         Case{4, 2.0f, true, false, 0}, Case{4, 4.25f, false, false, 0}, Case{3, 4.25f, true, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << "class " << c.code << " h " << c.h);
        restart();
        write_u16(record + R::camera_set, c.code);
        set_field(R::speed, 4.0f);
        above_probe(c.h, 0.5f);
        const float y = field(R::position + 4);
        ground(0.5f, 0, 0, 0);
        EXPECT_EQ(read_u8(record + R::normals_held), c.follows ? 1u : 0u);
        if (c.pushed) {
            EXPECT_NEAR(field(R::position + 4), y - G::lower_pull * (c.full - c.h), 1e-5);
        } else {
            EXPECT_EQ(field(R::position + 4), y);
        }
    }
}

// The ceiling over the terrain ahead is the class's upper limit: the upper
// band then runs in place of the following.
TEST_F(TerrainFollowing, TheCeilingOverTheTerrainAheadIsTheTop) {
    const float dt = 0.5f;
    set_field(R::ceiling, 30.0f);
    level_forward(climbing);
    set_field(R::speed, 4.0f);
    // The altitude exactly at the band's edge, the top less the margin, the
    // top over the near probe's terrain.
    const float reach = 4.0f * dt;
    const float g = terrain(6.0f + reach * climbing.x, 8.0f + reach * climbing.z);
    put(record + R::position, {6.0f, -(30.0f - g - G::margin), 8.0f});
    ground(dt, 0, 10.0f, 0);
    EXPECT_FLOAT_EQ(pitch(), 10.0f * G::upper_full);
    EXPECT_EQ(read_u8(record + R::normals_held), 0u);
}

// States that level data and mods can make run through both routines
// without a host fault: any class code, NaN and infinite positions, speeds,
// axes, ceilings and sticks.
TEST_F(GroundTest, OddStatesRunThroughBothRoutines) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Odd {
        const char* what;
        std::uint32_t field;
        float value;
    };
    const Odd odds[] = {{"NaN height", R::position + 4, nan},  {"infinite height", R::position + 4, -inf},
                        {"NaN x", R::position, nan},           {"infinite z", R::position + 8, inf},
                        {"NaN speed", R::speed, nan},          {"infinite speed", R::speed, inf},
                        {"NaN forward", R::forward + 4, nan},  {"NaN ceiling", R::ceiling, nan},
                        {"NaN normal", R::near_normal, nan}};
    for (const std::uint16_t code : {0, 3, 4, 8, 9, 200, 0xFFFF}) {
        for (const Odd& o : odds) {
            SCOPED_TRACE(::testing::Message() << "class " << code << ", " << o.what);
            restart();
            write_u16(record + R::camera_set, code);
            hover(6.0f, 8.0f, 1.0f);
            write_u8(record + R::normals_held, 1);
            put(record + R::near_normal, {0, 1, 0});
            put(record + R::far_normal, {0, 1, 0});
            stick(nan, nan);
            set_field(o.field, o.value);
            ground(0.1f, nan, 1, 2);
            set_args({S, bits(0.1f)});
            call_game(ovl0_func_8009F8A4);
            EXPECT_EQ(read_u32(record + R::translation + 4), read_u32(record + R::position + 4));
        }
    }
}

// ---- records that stop it ----

TEST_F(GroundTest, BadRecordsStopWithTheRoutinesName) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            hover(6.0f, 8.0f, 1.0f);
            write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x80900000u);
            ground(0.1f);
        },
        "ovl0_func_800A0334");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFFF0u, 0});
            call_game(ovl0_func_800A0334);
        },
        "ovl0_func_800A0334");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFFF0u});
            call_game(ovl0_func_800A0238);
        },
        "ovl0_func_800A0238");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(record + R::object_index, 3);
            ground(0.1f);
        },
        "ovl0_func_800A0334: object index outside the object state table 0x00000003");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u16(record + R::camera_set, 3);
            stick(0, 0);
            put(record + R::position, {6.0f, terrain(6.0f, 8.0f) - 3.0f, 8.0f});
            set_args({S, bits(0.1f), 0x90000000u, angles_at, angles_at + 8, pitch_byte, roll_byte});
            call_game(ovl0_func_800A0334);
        },
        "ovl0_func_800A0334");
}

}  // namespace
